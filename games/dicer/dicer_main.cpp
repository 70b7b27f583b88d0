// The dice puzzle module: the process start runs the engine's main, which calls AppMain.
#include "engine/system/vlibsystem.h"
#include "games/dicer/app/pspdicer.h"
#include "platform/kernel/module.h"

int AppMain(int argc, char** argv) { return DicerAppMain(argc, argv); }

const platform::ModuleRecord platformModule = {"dicer", 64, 0x4000, 256 * 1024, vlibMain};
