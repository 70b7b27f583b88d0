// The cube puzzle module: the process start runs the engine's main, which calls AppMain.
#include "engine/system/vlibsystem.h"
#include "games/cubist/app/cubist_app.h"
#include "platform/kernel/module.h"

int AppMain(int argc, char** argv) { return CubistAppMain(argc, argv); }

// A quit while the engine starts returns here with the quit flag raised, rather than ending the
// program at once.
bool vlibQuitReturnsToCaller() { return true; }

const platform::ModuleRecord platformModule = {"cubist", 64, 0x4000, 256 * 1024, vlibMain};
