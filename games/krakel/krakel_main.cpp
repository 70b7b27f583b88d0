// The action game module: the process start runs the engine's main, which calls AppMain.
#include "engine/system/vlibsystem.h"
#include "games/krakel/krakel_entry.h"
#include "platform/kernel/module.h"

int AppMain(int argc, char** argv) { return KrakelAppMain(argc, argv); }

// A quit while the engine starts returns here with the quit flag raised, rather than ending the
// program at once.
bool vlibQuitReturnsToCaller() { return true; }

const platform::ModuleRecord platformModule = {"krakel", 64, 0x4000, 256 * 1024, vlibMain};
