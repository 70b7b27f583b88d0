// The ad-hoc layer object's lifetime.
#include "table/engine/adhoc_manager.h"

AdhocManager::AdhocManager() = default;
AdhocManager::~AdhocManager() = default;
