// What every game's run checker shares: the counted checks it prints, the log read whole, the
// trace lines a module writes ("PREFIX vcount=N text"), and the screenshot probe that finds a
// placeholder cell showing text where the player should see a plain shape.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/headless/probes.h"

namespace headless {

// Prints the check with "ok" or "FAIL" (only failures when quiet, the first 30 of them) and
// counts the failures.
void check(bool ok, const std::string& what);
void checkQuietly(bool quiet);
int checkFailures();
// The checker's exit status: 0 when every check passed, else 1 after a summary line.
int checkStatus();

// The whole file, or "" when it cannot be read.
std::string readText(const std::string& path);

struct TraceLine {
  int vcount;  // vertical blanks
  std::string text;  // what follows "vcount=N "
};
// The lines of the log that begin with "PREFIX vcount=N ", in order.
std::vector<TraceLine> traceLines(const std::string& log, const std::string& prefix);

// True when every pixel of the rectangle has the colour of its first: a placeholder cell that
// shows a number or a name there is not flat.
bool flatRegion(const tools::pictures::PngPicture& shot, int x, int y, int width, int height);
// How many pixels of the rectangle are near the colour (0xRRGGBB): their channels' differences
// add up to less than 40.
int colourPixels(const tools::pictures::PngPicture& shot, int x, int y, int width, int height, std::uint32_t rgb);

// The small games' title screen: the background between the name pictures (whose bottom is at
// picturesBottom) and the menu whose first row is at rowY (but a rim of 8 pixels at the sides, 2
// below the pictures and 4 above the menu), the strip along the bottom (but its first two cells,
// under the name picture at (0, 254)) and the caps of the three menu boxes (x 168, 133 wide, rows
// 24 apart) show plain cells, no number or name.
void checkTitleScreen(const std::string& path, int rowY, int picturesBottom = 64);
// The three title menu boxes are plain between the left cap and a word of up to four wide
// characters (x 186, 14 wide): a label on the box's middle cell, stretched across the box, shows
// there as streaks.
void checkTitleBoxMiddles(const std::string& path, int rowY);

}  // namespace headless
