// A small engine module: the engine starts, the game runs 60 frames and hands over to the
// launcher with the empty argument. Started by a hand-over (its argument is the empty word), it
// says so and ends.
#include <cstring>

#include "engine/system/vlibsystem.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"

int AppMain(int argc, char** argv) {
  if (argc >= 1 && argv[0] && argv[0][0] == '\0') {
    platform::logf("engine_smoke: started with the empty argument");
    return 0;
  }
  vlibInitialize();
  for (int frame = 0; frame < 60; ++frame) vlibFrameSync(2);
  platform::logf("engine_smoke: %d frames shown", vlibGetFrameCount());
  vlibSoundTerminate();
  vlibReturnToLauncher();
  platform::logf("engine_smoke: the hand-over to the launcher was refused; the module ends");
  return 0;
}

const platform::ModuleRecord platformModule = {"engine_smoke", 64, 0x4000, 32 * 1024, vlibMain};
