// Checks a headless run of the ninja module with no hole button pressed: the prologue's circles
// (ignored in the fade-in, then starting the fade-out), the battle lost on the frame the checker
// finds by its own race from the logged passes, with both positions as logged; the way back to
// the setup screens, through the how-to-play page and out to the launcher; the menu music in the
// recording before and after the battle; and the screenshots at named pixels.
//   veilrunner_check DIR    (DIR holds log.txt, audio.wav, title.png, setup.png, countdown.png, play.png,
//                            lost.png, prologue.png, controls.png)
// The play view's probes are the placeholder models under the easy play camera.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "games/veilrunner/data/veil_tunes.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/headless/run_check.h"
#include "tools/headless/wav_peak.h"
#include "tools/pictures/png_reader.h"

namespace {

using headless::check;
using headless::TraceLine;

constexpr int kTitleRowY = 135;  // the title menu's first row

std::vector<std::string> Lines(const std::string& log) {
  std::istringstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The index of the first line at or after `from` holding `text`; -1 when none.
int Find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (int i = from < 0 ? 0 : from; i < int(lines.size()); ++i)
    if (lines[std::size_t(i)].find(text) != std::string::npos) return i;
  return -1;
}

// The race as the rules tell it: both run 179 a tick; a pass puts the pursuers 7200 closer at
// once and 4 a tick faster from the next frame; the lord wins past 1468799, the pursuers catch
// him when they reach him, tested at the start of every play frame of 2 ticks.
struct Pass {
  int frame;
};
void CheckRace(const std::vector<TraceLine>& trace) {
  std::vector<Pass> passes;
  int lostFrame = -1, lord = 0, pursuers = 0;
  for (const TraceLine& line : trace) {
    Pass p{};
    int tick = 0, hole = 0, count = 0;
    const char* t = line.text.c_str();
    if (std::sscanf(t, "veil: pass on play frame %d (tick %d), hole %d, passes %d", &p.frame, &tick, &hole, &count) == 4) {
      check(count == int(passes.size()) + 1, "passes counted in order: " + line.text);
      passes.push_back(p);
    }
    std::sscanf(t, "veil: lost on play frame %d (tick %*d), lord %d, pursuers %d", &lostFrame, &lord, &pursuers);
    check(line.text.find("veil: strike") == std::string::npos, "no strike without a hole button: " + line.text);
  }
  check(lostFrame > 0, "the battle is lost");
  check(!passes.empty(), "enemies climbed out");
  for (int frame = 1; frame <= 5000; ++frame) {
    const long long ticks = 2LL * frame;
    const long long l = 504000 + 179 * ticks;
    long long q = 179 * ticks;
    for (const Pass& p : passes)
      if (p.frame < frame) q += 7200 + 4 * (ticks - 2LL * p.frame);
    if (l > 1468799) {
      check(false, "the lord would have won on frame " + std::to_string(frame));
      return;
    }
    if (q < l) continue;
    check(frame == lostFrame, "caught on frame " + std::to_string(frame) + ", logged " + std::to_string(lostFrame));
    check(l == lord && q == pursuers, "positions " + std::to_string(l) + ", " + std::to_string(q) + " as logged");
    return;
  }
}

void CheckFlow(const std::vector<std::string>& lines) {
  const int start = Find(lines, "veil: prologue starts");
  const int ignored = Find(lines, "veil: prologue circle on frame", start);
  check(ignored > 0 && lines[std::size_t(ignored)].find("state 4") != std::string::npos, "circle in the fade-in is ignored");
  const int cut = Find(lines, "veil: prologue circle on frame", ignored + 1);
  check(cut > 0 && lines[std::size_t(cut)].find("state 5") != std::string::npos, "circle later starts the fade-out");
  const int ends = Find(lines, "veil: prologue ends after", cut);
  int frames = 0, cutFrame = 0;
  if (ends > 0) std::sscanf(lines[std::size_t(ends)].c_str(), "vcount=%*d veil: prologue ends after %d", &frames);
  if (cut > 0) std::sscanf(lines[std::size_t(cut)].c_str(), "vcount=%*d veil: prologue circle on frame %d", &cutFrame);
  check(ends > 0 && frames == cutFrame + 11, "the fade-out lasts 10 frames after the circle");
  const char* const order[] = {"veil: battle starts, difficulty 0", "veil: lost on play frame", "veil: result after",
                               "veil: result left on result frame 120", "veil: battle ends, outcome 2",
                               "veil: menu sounds loaded", "enterSetupScene: veilrunner pages",
                               "vlibSoundPlay se 3 ",  // cross leaves the how-to-play page
                               "===== pspmgmenu end =====",
                               "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\""};
  int at = ends;
  for (const char* text : order) {
    const int found = Find(lines, text, at);
    check(found >= 0, std::string("in its place in the log: ") + text);
    if (found >= 0) at = found;
  }
}

// The first traced line starting with `text`; -1 when none.
int VcountOf(const std::vector<TraceLine>& trace, const std::string& text) {
  for (const TraceLine& line : trace)
    if (line.text.rfind(text, 0) == 0) return line.vcount;
  return -1;
}

// The loudest the menu tune's telling note gets over a stretch of the recording, a tenth of a
// second at a time (vertical blanks).
int MenuNote(const std::string& wav, int from, int to) {
  int loudest = 0;
  for (int v = from; v < to; v += 6) loudest = std::max(loudest, headless::ToneAfter(wav, v, kVeilTuneNotes[0][0]));
  return loudest;
}

// A note counts as heard when its amplitude in a tenth of a second passes this (the tunes' notes
// reach about 2300 in the recording; the battle's music and effects leak under 200 into its measure).
constexpr int kHeard = 1000;

// The menu music gives way to the battle's during play and is heard again on the setup screens
// after the battle (entry 24 reloaded with the menu tune), in the setup screens' first 7 seconds.
void CheckMusic(const std::string& wav, const std::vector<TraceLine>& trace) {
  const int starts = VcountOf(trace, "veil: battle starts"), lost = VcountOf(trace, "veil: lost on play frame");
  const int ends = VcountOf(trace, "veil: battle ends");
  check(starts > 0 && lost > starts && ends > lost, "the battle's start, loss and end traced");
  if (starts < 0 || lost < starts || ends < lost) return;
  const int before = MenuNote(wav, 60, starts), during = MenuNote(wav, starts + 120, lost);
  const int after = MenuNote(wav, ends + 30, ends + 450);
  check(before > kHeard, "the menu music before the battle: " + std::to_string(before));
  check(during >= 0 && during < kHeard, "no menu music in play: " + std::to_string(during));
  check(after > kHeard, "the menu music after the battle: " + std::to_string(after));
}

// A probe: the pixel at (x, y) of `shot` is near the colour 0xRRGGBB.
void Probe(const std::string& dir, const char* shot, int x, int y, unsigned rgb, const char* what) {
  tools::pictures::PngPicture picture;
  if (!tools::pictures::readPng(dir + "/" + shot, &picture)) {
    check(false, std::string("screenshot ") + shot);
    return;
  }
  const std::uint32_t p = picture.At(x, y);
  const int r = int(p & 0xFF), g = int(p >> 8 & 0xFF), b = int(p >> 16 & 0xFF);
  const int er = int(rgb >> 16 & 0xFF), eg = int(rgb >> 8 & 0xFF), eb = int(rgb & 0xFF);
  char got[64];
  std::snprintf(got, sizeof got, " at (%d, %d) is %02X%02X%02X", x, y, r, g, b);
  check(std::abs(r - er) + std::abs(g - eg) + std::abs(b - eb) < 60, std::string(what) + got);
}

// The runner icons on the road are figures, not labelled boxes: the lord's blue robe and the
// pursuers' red one each cover a figure's few pixels of the icon row, far from a 41 by 32 block.
void CheckRunnerIcons(const std::string& path) {
  tools::pictures::PngPicture shot;
  check(tools::pictures::readPng(path, &shot), "play screenshot " + path);
  int blue = 0, red = 0;
  for (int y = 226; y < 262; ++y)
    for (int x = 0; x < 480; ++x) {
      const std::uint32_t p = shot.At(x, y);
      const int r = int(p & 0xFF), g = int(p >> 8 & 0xFF), b = int(p >> 16 & 0xFF);
      blue += std::abs(r - 0x20) + std::abs(g - 0x60) + std::abs(b - 0xE0) < 60;
      red += std::abs(r - 0xB0) + std::abs(g - 0x20) + std::abs(b - 0x20) < 60;
    }
  check(blue >= 40 && blue <= 300 && red >= 40 && red <= 300,
        "play: the lord and the pursuers run as figures (" + std::to_string(blue) + ", " + std::to_string(red) + " pixels)");
}

// The setup pages' top page: the page title (cell 4 at (8, 0)) names the game and the frame's
// inner cell (5, 56 by 48 at (11, 53)) pictures the heroine: her red scarf and the moon.
void CheckSetupPage(const std::string& path) {
  tools::pictures::PngPicture shot;
  check(tools::pictures::readPng(path, &shot), "setup screenshot " + path);
  check(!headless::flatRegion(shot, 8, 0, 152, 40), "setup: the page title shows the game's name");
  const int scarf = headless::colourPixels(shot, 11, 53, 56, 48, 0xD02828);
  const int moon = headless::colourPixels(shot, 11, 53, 56, 48, 0xF4E8A0);
  check(scarf >= 20 && moon >= 8, "setup: the frame's picture shows the heroine's scarf (" + std::to_string(scarf) +
                                      " pixels) and the moon (" + std::to_string(moon) + ")");
}

// The how-to-play page: its background, the game's name plate, the heading and the ten button
// pictures in their two columns (cells 53..62, coloured as the framework's buttons 69..78, corners
// 38 apart from y 40).
void CheckControlsPage(const std::string& dir) {
  using tools::fwsheet::cellColour;
  constexpr unsigned kPageGround = 0x23406A;  // cell 17
  Probe(dir, "controls.png", 200, 130, kPageGround, "the controls page's background cell 17");
  Probe(dir, "controls.png", 332, 4, cellColour(4), "the name plate, cell 4");
  Probe(dir, "controls.png", 44, 12, cellColour(64), "the heading, cell 64");
  for (int row = 0; row < 10; ++row) {
    const int x = row < 6 ? 8 : 248, y = 40 + 38 * (row % 6);
    const std::string what = "button cell " + std::to_string(53 + row);
    Probe(dir, "controls.png", x + 2, y + 2, tools::fwsheet::frameworkColour(69 + row), what.c_str());
    // Its line of text stands below the button on the page's ground, not on the button.
    Probe(dir, "controls.png", x + 2, y + 30, kPageGround, (what + ": the text's line below it").c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: veilrunner_check DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // Only failures are printed: the race checks every logged line.
  headless::checkQuietly(true);
  const std::string log = headless::readText(dir + "/log.txt");
  CheckFlow(Lines(log));
  CheckRace(headless::traceLines(log, ""));
  CheckMusic(dir + "/audio.wav", headless::traceLines(log, ""));
  // The title menu: the name pictures (112 by 96) written on the background's own slate, and no
  // cell number or name anywhere a plain shape belongs.
  constexpr unsigned kTitleGround = 0x2A3A5A;
  Probe(dir, "title.png", 5, 120, kTitleGround, "title background cell 14");
  Probe(dir, "title.png", 60, 5, kTitleGround, "title picture cell 2");
  Probe(dir, "title.png", 316, 5, kTitleGround, "title picture cell 3");
  headless::checkTitleScreen(dir + "/title.png", kTitleRowY, 96);
  headless::checkTitleBoxMiddles(dir + "/title.png", kTitleRowY);
  CheckSetupPage(dir + "/setup.png");
  Probe(dir, "prologue.png", 20, 20, 0x1D3043, "the prologue's dimmed picture");
  Probe(dir, "countdown.png", 212, 62, 0xE04040, "the count-down picture of 3");
  Probe(dir, "play.png", 0, 0, 0x000000, "the play view's clear colour");
  Probe(dir, "play.png", 165, 88, 0xC23737, "hole 0's cover (circle, red)");
  Probe(dir, "play.png", 260, 95, 0x3753C2, "hole 1's cover (cross, blue)");
  Probe(dir, "play.png", 228, 108, 0x888892, "the heroine's body");
  Probe(dir, "play.png", 225, 85, 0x131313, "the heroine's head");
  CheckRunnerIcons(dir + "/play.png");
  Probe(dir, "lost.png", 112, 62, 0x8020A0, "the lost banner");
  Probe(dir, "lost.png", 370, 104, 0x8020A0, "the lost banner's far corner");
  CheckControlsPage(dir);
  tools::contact_sheet::WriteModuleSheet("veilrunner", dir);
  return headless::checkStatus();
}
