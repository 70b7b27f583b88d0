// The record of the running module.
#include "games/framework/app/fwmodule.h"

namespace {
const FwModule* gModule = nullptr;
}  // namespace

const FwModule& fwModule() { return *gModule; }
void fwSetModule(const FwModule* module) { gModule = module; }
