// The small game's entry: the engine's main calls AppMain, which runs the module's record.
#include "engine/system/vlibsystem.h"
#include "games/framework/app/fwmodule.h"
#include "games/framework/app/shell.h"

int AppMain(int, char**) { return fwAppMain(fwModuleRecord); }
