// A headless engine module that plays the movie named by its launch argument (--argument PATH)
// with sound, shown, once; it polls the player's state every frame and, when it drops to 0, logs
// "movie_view: ended after F frames, shown S", then the number of sound blocks played.
#include "engine/movie/vlibmpeg.h"
#include "engine/movie/vlibmpegint.h"
#include "engine/system/vlibsystem.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"

namespace {
constexpr int kFrameLimit = 3000;  // frames (100 seconds)
}

int AppMain(int argc, char** argv) {
  vlibInitialize();
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') {
    platform::logf("movie_view: no movie given");
    return 0;
  }
  if (vlibMpegStart(argv[0], 1, 0, 1) != 1) platform::logf("movie_view: the movie was not started");
  int frames = 0;
  while (frames < kFrameLimit && vlibMpegGetState() == 2) {
    vlibFrameSync(2);
    ++frames;
  }
  platform::logf("movie_view: ended after %d frames, shown %d", frames, vlibMpegState.shown.load());
  platform::logf("movie_view: %d sound blocks played", vlibMpegState.soundOutput.load());
  return 0;
}

const platform::ModuleRecord platformModule = {"movie_view", 64, 0x4000, 64 * 1024, vlibMain};
