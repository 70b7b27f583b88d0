// The shogi module: the application over the package carried in the module, and the module record.
#include "platform/kernel/module.h"
#include "table/shogi/game/shogi_app.h"

extern "C" const unsigned char kShogiPackage[];
extern "C" const unsigned int kShogiPackage_size;

namespace {

int ModuleMain(int, char**) { return shogi::ShogiModuleMain(kShogiPackage, kShogiPackage + kShogiPackage_size); }

}  // namespace

const platform::ModuleRecord platformModule = {"tgShogi", 32, 0, 256 * 1024, ModuleMain};
