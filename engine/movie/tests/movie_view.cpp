// A headless engine module that plays the movie named by its launch argument (--argument PATH)
// with sound, shown, once; it polls the player's state every frame and, when it drops to 0, logs
// "movie_view: ended after F frames, shown S", then the number of sound blocks played.
// The screen is probed at two frames against the pictures the test-movie writer draws: the picture
// number read from the screen, its moving square and the gradient beside it, and the whole screen
// on average; movie_view.png in the host folder is the first probed screen. The exit status is the
// number of failed probes.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/movie/vlibmpeg.h"
#include "engine/movie/vlibmpegint.h"
#include "engine/system/vlibsystem.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "platform/kernel/screen.h"
#include "tools/movie/movie_writer.h"

namespace {

constexpr int kFrameLimit = 3000;  // frames (100 seconds)
constexpr int kWidth = 480, kHeight = 272;
constexpr int kProbeFrames[] = {20, 40};  // engine frames, while the 60-picture movie plays
constexpr int kSquare = 48;               // pixels, the writer's moving square
constexpr int kTolerance = 24;            // per channel, for the encoder's losses

using Image = std::vector<std::uint8_t>;

// 0 when pixel (x, y) of the screen is within the tolerance of the colour, else 1 (logged).
int Probe(const Image& shot, const char* what, int x, int y, int r, int g, int b) {
  const std::uint8_t* p = &shot[(std::size_t(y) * kWidth + std::size_t(x)) * 4];
  const bool ok = std::abs(p[0] - r) <= kTolerance && std::abs(p[1] - g) <= kTolerance && std::abs(p[2] - b) <= kTolerance;
  platform::logf("movie_view: %-18s (%3d, %3d) %3d %3d %3d, want %3d %3d %3d %s", what, x, y, p[0], p[1], p[2], r, g,
                 b, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

// The writer's gradient at (x, y), outside the square and the number blocks.
int ProbeGradient(const Image& shot, const char* what, int x, int y) {
  return Probe(shot, what, x, y, x * 255 / kWidth, y * 255 / kHeight, 128);
}

// Probes the screen against the picture whose number it shows; the number goes to *picture.
int ProbePicture(const Image& shot, int* picture) {
  const int n = tools::movie::readFrameNumber(shot.data(), kWidth * 4);
  *picture = n;
  // Where the writer puts picture n's square: it moves 5 pixels a picture.
  const int sx = n * 5 % (kWidth - kSquare), sy = kHeight / 2;
  int failures = Probe(shot, "square", sx + kSquare / 2, sy + kSquare / 2, 240, 220, 40);
  failures += Probe(shot, "square's left", sx + 3, sy + 3, 240, 220, 40);
  failures += Probe(shot, "square's right", sx + kSquare - 4, sy + kSquare - 4, 240, 220, 40);
  if (sx >= 8) failures += ProbeGradient(shot, "left of the square", sx - 6, sy + kSquare / 2);
  failures += ProbeGradient(shot, "right of the square", sx + kSquare + 5, sy + kSquare / 2);
  failures += ProbeGradient(shot, "above the square", sx + kSquare / 2, sy - 6);
  failures += ProbeGradient(shot, "bottom right", kWidth - 8, kHeight - 8);
  // The whole screen on average: a shifted, scaled or swapped picture is far off.
  const Image want = tools::movie::testPicture(n, kWidth, kHeight);
  long sum = 0;
  for (std::size_t i = 0; i < want.size(); ++i)
    if (i % 4 != 3) sum += std::abs(int(shot[i]) - int(want[i]));
  const double mean = double(sum) / (double(kWidth) * kHeight * 3);
  const bool close = mean < 4.0;
  platform::logf("movie_view: picture %d differs by %.2f on average %s", n, mean, close ? "ok" : "FAILED");
  return failures + (close ? 0 : 1);
}

}  // namespace

int AppMain(int argc, char** argv) {
  platform::display::readsShownFrames();  // it probes its own screen
  vlibInitialize();
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') {
    platform::logf("movie_view: no movie given");
    return 0;
  }
  if (vlibMpegStart(argv[0], 1, 0, 1) != 1) platform::logf("movie_view: the movie was not started");
  int frames = 0, failures = 0, probed = 0;
  while (frames < kFrameLimit && vlibMpegGetState() == 2) {
    vlibFrameSync(2);
    ++frames;
    for (int probe : kProbeFrames) {
      if (frames != probe) continue;
      const Image shot = platform::display::frameRgba(platform::display::shownFrame());
      if (probed++ == 0) platform::display::writePng(platform::hostOptions().host + "/movie_view.png", shot, kWidth, kHeight);
      int picture = -1;
      failures += ProbePicture(shot, &picture);
      platform::logf("movie_view: picture %d at frame %d", picture, frames);
    }
  }
  platform::logf("movie_view: ended after %d frames, shown %d", frames, vlibMpegState.shown.load());
  platform::logf("movie_view: %d sound blocks played", vlibMpegState.soundOutput.load());
  if (probed != int(std::size(kProbeFrames))) ++failures;
  platform::logf("movie_view: %d failed probes", failures);
  std::exit(failures);
}

const platform::ModuleRecord platformModule = {"movie_view", 64, 0x4000, 64 * 1024, vlibMain};
