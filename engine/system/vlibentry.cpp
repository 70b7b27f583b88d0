// The program's main on the module's main thread: the engine starts, then the game runs.
#include "engine/system/vlibsystem.h"
#include "platform/kernel/kernel.h"

int vlibMain(int argc, char** argv) {
  sceKernelChangeCurrentThreadAttr(0, sce::kThreadAttrVfpu);
  vlibStartup();
  return AppMain(argc, argv);
}
