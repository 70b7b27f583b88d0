// A module's headless runs for the tests: a run directory with a copy of the built disc, stand-ins
// for the modules it hands over to, the installed module started with an input script and
// screenshots, and the counting probes those screenshots are checked with.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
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
// A colour as its three channels (0..255), for tests that name their colours.
struct RgbColour {
  int r, g, b;
};
// A colour written 0xRRGGBB, as the games' generators name theirs.
constexpr RgbColour Rgb(std::uint32_t rgb) { return {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)}; }
// Whether a pixel is near a colour written 0xRRGGBB: each channel at most `most` away.
inline bool NearRgb(const unsigned char* p, std::uint32_t rgb, int most) {
  const RgbColour c = Rgb(rgb);
  return Near(p, c.r, c.g, c.b, most + 1);
}
// Whether a pixel is near a colour by the sum of its channels' differences, at most `total`: a
// probe of flat grounds, where a drawing's faint tint in one channel must not pass for the ground.
inline bool NearSum(const unsigned char* p, RgbColour c, int total) {
  return std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b) <= total;
}
// The same at a pixel; a pixel outside the image is near no colour.
inline bool IsSum(const Image& image, int x, int y, RgbColour c, int total = 24) {
  return x >= 0 && y >= 0 && x < image.width && y < image.height && NearSum(image.At(x, y), c, total);
}
// Pixels of a box near a colour by that sum.
inline int CountNearSum(const Image& image, int x0, int y0, int x1, int y1, RgbColour c, int total = 24) {
  return Count(image, x0, y0, x1, y1, [=](const unsigned char* p) { return NearSum(p, c, total); });
}
// Pixels of a box that differ plainly from a colour (a drawing over a flat ground); the box's
// pixels outside the image count as differing.
inline int CountOffSum(const Image& image, int x0, int y0, int x1, int y1, RgbColour c, int total = 24) {
  return (x1 - x0) * (y1 - y0) - CountNearSum(image, x0, y0, x1, y1, c, total);
}
// The runs of columns of a box that hold a pixel passing a test (the glyphs of a word, the digits
// of a number), left to right, and the height of those pixels (their first row to their last).
struct InkRuns {
  std::vector<std::pair<int, int>> runs;  // first and last column of each run
  int height = 0;
};
template <typename Test>
InkRuns Runs(const Image& image, int x0, int y0, int x1, int y1, Test test) {
  InkRuns ink;
  int top = y1, bottom = y0 - 1;
  for (int x = x0; x < x1 && x < image.width; ++x) {
    bool column = false;
    for (int y = y0; y < y1 && y < image.height; ++y)
      if (test(image.At(x, y))) column = true, top = std::min(top, y), bottom = std::max(bottom, y);
    if (column && (ink.runs.empty() || ink.runs.back().second != x - 1)) ink.runs.push_back({x, x});
    else if (column) ink.runs.back().second = x;
  }
  ink.height = bottom - top + 1;
  return ink;
}
// Pixels between the centres of the first two runs.
inline int Pitch(const InkRuns& ink) {
  if (ink.runs.size() < 2) return 0;
  return (ink.runs[1].first + ink.runs[1].second - ink.runs[0].first - ink.runs[0].second) / 2;
}
// Whether the runs are the two digits of one number: one glyph pitch apart, their centres no
// further apart than a quarter more than they are high (set apart by more, "1 0" reads as two
// numbers).
inline bool OneNumber(const InkRuns& ink) { return ink.runs.size() == 2 && Pitch(ink) * 4 <= ink.height * 5; }

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white): their relative
// luminances, the lighter plus 0.05 over the darker plus 0.05, as the web's accessibility rules
// count it. A shape whose ratio against the ground around it is below 3 is hard to see.
inline double Luminance(RgbColour c) {
  const auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
inline double ContrastRatio(RgbColour a, RgbColour b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// A pixel's colour as "r,g,b", for a failed check's message.
inline std::string Colour(const Image& image, int x, int y) {
  const unsigned char* p = image.At(x, y);
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// The bytes of a file (none when it cannot be read).
std::vector<unsigned char> ReadBytes(const fs::path& file);

// A run directory in the test's temporary folder: the built disc and an empty Memory Stick and
// host folder. `modulePath` is the module's executable below the disc's PSP_GAME/USRDIR
// ("cubist/src/cubist.qmx.prx"), or the absolute path of a program the build keeps off the disc;
// `name` tells the runs of one test program apart. With `folders`, the run's disc holds only those
// folders of the built disc's PSP_GAME/USRDIR ("topmenu"), so that a hand-over to any other
// module finds none installed.
// The run's disc shares the built disc's files (hard links, where the folders allow them), so a
// test that changes a file of it takes its own copy first with DiscFile; the run fails if the
// built disc changed while it lived.
class ModuleRun {
 public:
  ModuleRun(const std::string& modulePath, const std::string& name, const std::vector<std::string>& folders = {});
  ~ModuleRun();
  ModuleRun(const ModuleRun&) = delete;
  ModuleRun& operator=(const ModuleRun&) = delete;
  // A file of the run's disc (a path below the disc, "PSP_GAME/USRDIR/..."), its own to write,
  // replace or truncate: shared with the built disc no more, its folders made when missing.
  fs::path DiscFile(const std::string& path) const;
  // Installs a stand-in module (below PSP_GAME/USRDIR) that logs the words it was started with.
  void StandIn(const std::string& modulePath, const std::string& name);
  // Installs a program of the build (below PSP_GAME/USRDIR) in a module's place.
  void StandInProgram(const std::string& modulePath, const fs::path& program);
  // The Memory Stick starts as a copy of a fixture folder.
  void StickFrom(const fs::path& fixture);
  // The screenshot file of a vertical blank.
  std::string Shot(int frame) const;
  // The last of `shots` the run wrote (0: none): the screen a module left on when it handed over.
  int LastShot(const std::vector<int>& shots) const;
  // Runs the module for `frames` vertical blanks with the script and screenshots at the vertical
  // blanks `shots`; returns its log.
  std::string Start(const std::string& script, int frames, const std::vector<int>& shots = {},
                    const std::string& argument = "");
  // The last start's wait status (WIFEXITED, WEXITSTATUS); -1 before the first.
  int status() const { return status_; }
  const fs::path& dir() const { return dir_; }
  // A host option added to every later start (for example "--audio-out FILE").
  void AddOption(const std::string& option) { options_.push_back(option); }

 private:
  fs::path dir_;
  fs::path executable_;
  std::int64_t builtDiscTime_;  // the built disc's newest change when the run began (ns)
  std::vector<std::string> options_;
  int status_ = -1;
};

}  // namespace headless
