// A module's headless runs for the tests: a run directory with a copy of the built disc, stand-ins
// for the modules it hands over to, the installed module started with an input script and
// screenshots, and the counting probes those screenshots are checked with.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/pictures/png_reader.h"

namespace headless {

namespace fs = std::filesystem;

using Image = tools::pictures::RgbaImage;
inline Image ReadPng(const std::string& file) { return tools::pictures::readRgbaPng(file); }

// Pixels of a box (x0..x1, y0..y1 exclusive) that pass a test.
template <typename Test>
int Count(const Image& image, int x0, int y0, int x1, int y1, Test test) {
  int n = 0;
  for (int y = y0; y < y1 && y < image.height; ++y)
    for (int x = x0; x < x1 && x < image.width; ++x) n += test(image.At(x, y)) ? 1 : 0;
  return n;
}

// Bright pixels of a box: text and lines on the games' dark screens.
inline int Lit(const Image& i, int x0, int y0, int x1, int y1) {
  return Count(i, x0, y0, x1, y1, [](const unsigned char* p) { return p[0] + p[1] + p[2] > 300; });
}

// Whether a pixel is near a colour: each channel less than `tolerance` away (pictures pass through
// filtering, blending and the movie codec, so a drawn colour comes back only close).
inline bool Near(const unsigned char* p, int r, int g, int b, int tolerance) {
  return std::abs(p[0] - r) < tolerance && std::abs(p[1] - g) < tolerance && std::abs(p[2] - b) < tolerance;
}
inline bool Is(const Image& image, int x, int y, int r, int g, int b, int tolerance = 40) {
  return Near(image.At(x, y), r, g, b, tolerance);
}
// Pixels of a box near a colour.
inline int CountNear(const Image& image, int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance = 40) {
  return Count(image, x0, y0, x1, y1, [=](const unsigned char* p) { return Near(p, r, g, b, tolerance); });
}
// A pixel's colour as "r,g,b", for a failed check's message.
inline std::string Colour(const Image& image, int x, int y) {
  const unsigned char* p = image.At(x, y);
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// A run directory in the test's temporary folder: the built disc and an empty Memory Stick and
// host folder. `modulePath` is the module's executable below the disc's PSP_GAME/USRDIR
// ("cubist/src/cubist.qmx.prx"); `name` tells the runs of one test program apart.
// The run's disc shares the built disc's files (hard links, where the folders allow them), so a
// test that changes a file of it takes its own copy first with DiscFile; the run fails if the
// built disc changed while it lived.
class ModuleRun {
 public:
  ModuleRun(const std::string& modulePath, const std::string& name);
  ~ModuleRun();
  ModuleRun(const ModuleRun&) = delete;
  ModuleRun& operator=(const ModuleRun&) = delete;
  // A file of the run's disc (a path below the disc, "PSP_GAME/USRDIR/..."), its own to write,
  // replace or truncate: shared with the built disc no more, its folders made when missing.
  fs::path DiscFile(const std::string& path) const;
  // Installs a stand-in module (below PSP_GAME/USRDIR) that logs the words it was started with.
  void StandIn(const std::string& modulePath, const std::string& name);
  // The screenshot file of a vertical blank.
  std::string Shot(int frame) const;
  // The last of `shots` the run wrote (0: none): the screen a module left on when it handed over.
  int LastShot(const std::vector<int>& shots) const;
  // Runs the module for `frames` vertical blanks with the script and screenshots at the vertical
  // blanks `shots`; returns its log.
  std::string Start(const std::string& script, int frames, const std::vector<int>& shots,
                    const std::string& argument = "");
  const fs::path& dir() const { return dir_; }
  // A host option added to every later start (for example "--audio-out FILE").
  void AddOption(const std::string& option) { options_.push_back(option); }

 private:
  fs::path dir_;
  fs::path executable_;
  std::int64_t builtDiscTime_;  // the built disc's newest change when the run began (ns)
  std::vector<std::string> options_;
};

}  // namespace headless
