// The run checkers' shared checks, log reading and screenshot probe.
#include "tools/headless/run_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace headless {
namespace {

// The one failure count for the process: check() raises it, and checkStatus() turns it into the
// printed summary and the exit status.
int gFailures = 0;
bool gQuiet = false;
constexpr int kQuietFailuresShown = 30;  // a quiet checker's failures beyond these are only counted

}  // namespace

void check(bool ok, const std::string& what) {
  // Counted before the quiet limit is tested, so the 30th failure still prints and the 31st is
  // only counted.
  if (!ok) ++gFailures;
  if (!gQuiet) std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  else if (!ok && gFailures <= kQuietFailuresShown) std::printf("FAIL %s\n", what.c_str());
}

void checkQuietly(bool quiet) { gQuiet = quiet; }

int checkFailures() { return gFailures; }

int checkStatus() {
  std::printf("%s\n", gFailures == 0 ? "all checks passed" : (std::to_string(gFailures) + " checks failed").c_str());
  return gFailures == 0 ? 0 : 1;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  // When the file could not be opened nothing is inserted, so the result is the empty string.
  s << in.rdbuf();
  return s.str();
}

std::vector<TraceLine> traceLines(const std::string& log, const std::string& prefix) {
  // The prefix becomes part of a scanf format, so it must hold no percent sign. %n stores how many
  // characters were consumed and does not add to sscanf's result. With prefix "ABC", the line "ABC
  // vcount=12 start" gives v 12 and used 14, which leaves "start".
  const std::string format = prefix + " vcount=%d %n";
  std::vector<TraceLine> out;
  std::istringstream in(log);
  for (std::string l; std::getline(in, l);) {
    int v = 0, used = 0;
    if (std::sscanf(l.c_str(), format.c_str(), &v, &used) == 1 && used > 0) out.push_back({v, l.substr(std::size_t(used))});
  }
  return out;
}

bool flatRegion(const tools::pictures::PngPicture& shot, int x, int y, int width, int height) {
  // A rectangle that leaves the picture counts as not flat, so a misplaced probe fails its check
  // instead of reading outside the pixels.
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > shot.width || y + height > shot.height) return false;
  const std::uint32_t first = shot.At(x, y);
  for (int j = y; j < y + height; ++j)
    for (int i = x; i < x + width; ++i)
      if (shot.At(i, j) != first) return false;
  return true;
}

int colourPixels(const tools::pictures::PngPicture& shot, int x, int y, int width, int height, std::uint32_t rgb) {
  int n = 0;
  // Unlike flatRegion, this clips the rectangle to the picture; what lies outside adds nothing.
  for (int j = std::max(y, 0); j < std::min(y + height, shot.height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + width, shot.width); ++i) {
      const std::uint32_t p = shot.At(i, j);  // red in the low byte
      // The shifts cross because the two colours hold red at opposite ends. Differences of 13, 13
      // and 13 add up to 39 and count; 14, 13 and 13 make 40 and do not.
      n += std::abs(int(p & 0xFF) - int(rgb >> 16 & 0xFF)) + std::abs(int(p >> 8 & 0xFF) - int(rgb >> 8 & 0xFF)) +
               std::abs(int(p >> 16 & 0xFF) - int(rgb & 0xFF)) <
           40;
    }
  return n;
}

void checkTitleScreen(const std::string& path, int rowY, int picturesBottom) {
  tools::pictures::PngPicture shot;
  const bool read = tools::pictures::readPng(path, &shot) && shot.width == 480 && shot.height == 272;
  check(read, "title screenshot " + path);
  if (!read) return;
  // The height makes the region end 4 pixels above the menu: with picturesBottom 64 and rowY 150
  // it covers rows 66 to 145.
  check(flatRegion(shot, 8, picturesBottom + 2, 464, rowY - 6 - picturesBottom), "title: the background above the menu is plain");
  // Cells are 32 wide and probed one pixel in from each side: cell 2 covers x 65 to 94, cell 14 x
  // 449 to 478.
  for (int i = 2; i < 15; ++i)
    check(flatRegion(shot, 32 * i + 1, 258, 30, 12), "title: strip cell " + std::to_string(i) + " is plain");
  // A box spans x 168 to 300, so the two 14-pixel caps, 169 to 182 and 286 to 299, leave its
  // outermost column out.
  for (int row = 0; row < 3; ++row)
    for (int x : {169, 286})
      check(flatRegion(shot, x, rowY + 24 * row + 2, 14, 20),
            "title: the cap of menu box " + std::to_string(row) + " at x " + std::to_string(x) + " is plain");
}

void checkTitleBoxMiddles(const std::string& path, int rowY) {
  tools::pictures::PngPicture shot;
  if (!tools::pictures::readPng(path, &shot)) return;  // checkTitleScreen says the shot is missing
  for (int row = 0; row < 3; ++row)
    check(flatRegion(shot, 186, rowY + 24 * row + 2, 14, 20), "title: menu box " + std::to_string(row) + " is plain left of its word");
}

}  // namespace headless
