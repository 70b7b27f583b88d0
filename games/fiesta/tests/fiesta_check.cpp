// Checks a headless party tools run: the trace in its order, the pieces of the placeholder
// pictures at the screens' rectangles in the screenshots, the sound around traced moments, the
// hand-over to the launcher and an untouched Memory Stick.
//   fiesta_check RUN DIR
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "games/fiesta/data/fiesta_palette.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/headless/run_check.h"
#include "tools/headless/wav_peak.h"
#include "tools/pictures/png_reader.h"

namespace {

using headless::PeakAfter;
using headless::NotesHeard;

using headless::check;
using Line = headless::TraceLine;

// The first line from `from` on that starts with `text`; -1 when none.
int Find(const std::vector<Line>& trace, const std::string& text, int from = 0) {
  for (int i = std::max(from, 0); i < int(trace.size()); ++i)
    if (trace[std::size_t(i)].text.rfind(text, 0) == 0) return i;
  return -1;
}

// The lines appear in this order.
void InOrder(const std::vector<Line>& trace, const std::vector<std::string>& texts) {
  int at = 0;
  for (const std::string& t : texts) {
    const int found = Find(trace, t, at);
    check(found >= 0, "trace: \"" + t + "\" in its place");
    if (found >= 0) at = found + 1;
  }
}

int VcountOf(const std::vector<Line>& trace, const std::string& text) {
  const int i = Find(trace, text);
  return i >= 0 ? trace[std::size_t(i)].vcount : -1;
}

// The pixel at (x, y) of the screenshot shows piece `piece` of its picture.
void Probe(const std::string& dir, int shot, const char* what, int x, int y, int piece) {
  tools::pictures::PngPicture png;
  const std::string path = dir + "/shot-" + std::to_string(shot) + ".png";
  if (!tools::pictures::readPng(path, &png) || png.width != 480) {
    check(false, std::string(what) + ": no screenshot " + path);
    return;
  }
  const std::uint32_t p = png.At(x, y);
  const fiesta_data::Rgb want = fiesta_data::PieceColour(piece);
  const int r = int(p & 0xFF), g = int(p >> 8 & 0xFF), b = int(p >> 16 & 0xFF);
  const bool near = std::abs(r - want.r) <= 12 && std::abs(g - want.g) <= 12 && std::abs(b - want.b) <= 12;
  char detail[96];
  std::snprintf(detail, sizeof detail, " at (%d, %d): %d %d %d, want %d %d %d", x, y, r, g, b, want.r, want.g, want.b);
  check(near, std::string(what) + detail);
}

// A run that leaves through the title: all banks released, 60 frames, then the launcher with the
// empty argument, and nothing written to the Memory Stick.
void Leaves(const std::string& dir, const std::string& log, const std::vector<Line>& trace) {
  InOrder(trace, {"title: choice -1", "PartyEnd", "banks loaded 0", "hand-over"});
  const int end = VcountOf(trace, "PartyEnd"), handOver = VcountOf(trace, "hand-over");
  check(handOver - end >= 120 && handOver - end <= 124, "60 frames between the end and the hand-over: " +
                                                            std::to_string(handOver - end) + " blanks");
  check(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"") != std::string::npos,
        "the hand-over to the launcher with the empty argument");
  bool empty = true;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir + "/ms"))
    if (e.is_regular_file()) empty = false;
  check(empty, "nothing saved on the Memory Stick");
}

// The message sprites at (144, 224, 184, 32): probed left of their centred words.
constexpr int kMessageX = 150, kMessageY = 228;

std::string Joined(const std::vector<int>& values) {
  std::string text;
  for (int v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
  return text;
}

void CheckTitle(const std::string& dir, const std::vector<Line>& trace) {
  InOrder(trace, {"title: ready", "title: tool 4", "title: tool 0", "title: choice -1"});
  // title_p01: tool 0's name (152, 180, 176, 72), tool 4's (128, 204, 224, 32).
  Probe(dir, 60, "title: tool 0's name", 156, 184, 0);
  Probe(dir, 140, "title: tool 4's name after RIGHT", 132, 207, 4);
  Probe(dir, 240, "title: tool 0's name after LEFT", 156, 184, 0);
  // title_p02's two strips along the bottom.
  Probe(dir, 60, "title: left strip", 4, 256, 0);
  Probe(dir, 60, "title: right strip", 476, 256, 1);
  // Before the first key the music plays alone: the tune's first three notes, half a second each.
  const std::vector<int> notes = NotesHeard(dir + "/audio.wav", 16, 100, {392, 494, 587}, 300);
  check(notes == std::vector<int>({392, 494, 587}), "the title music's notes in order: " + Joined(notes));
}

// Pixels of the balloon's red skin on the stage (between the plates and the message panel).
int BalloonPixels(const std::string& dir, int shot) {
  tools::pictures::PngPicture png;
  if (!tools::pictures::readPng(dir + "/shot-" + std::to_string(shot) + ".png", &png) || png.width != 480) return -1;
  int n = 0;
  for (int y = 76; y < 206; ++y)
    for (int x = 0; x < 480; ++x) {
      const std::uint32_t p = png.At(x, y);
      const int r = int(p & 0xFF), g = int(p >> 8 & 0xFF), b = int(p >> 16 & 0xFF);
      n += r > 150 && g < 90 && b < 110;
    }
  return n;
}

void CheckBalloon(const std::string& dir, const std::vector<Line>& trace) {
  InOrder(trace, {"party: tool 1", "balloon: ready, penalty 0", "balloon: play", "AIR = 81", "balloon: success",
                  "party: back to the title", "title: ready"});
  const int at = Find(trace, "balloon: success, air ");
  const int air = at >= 0 ? std::atoi(trace[std::size_t(at)].text.c_str() + 22) : 0;
  check(air >= 81 && air <= 90, "the balloon floats away with air " + std::to_string(air));
  check(Find(trace, "balloon: burst") < 0, "no burst");
  // The balloon is seen, and seen filling as the air goes in.
  const int early = BalloonPixels(dir, 800), late = BalloonPixels(dir, 1080);
  check(early > 100 && late > early * 3 / 2,
        "the balloon fills on the stage (" + std::to_string(early) + " then " + std::to_string(late) + " pixels)");
  Probe(dir, 1180, "balloon: the success message", kMessageX, kMessageY, 2);
  Probe(dir, 1180, "balloon: plate 0 on the left", 12, 10, 0);
  const int play = VcountOf(trace, "AIR = 1");
  check(PeakAfter(dir + "/audio.wav", play - 4) > 1000, "a pump stroke is heard");
}

void CheckBomb(const std::string& dir, const std::vector<Line>& trace) {
  InOrder(trace, {"party: tool 2", "bomb: sequence 163", "bomb: fuse lit, penalty 0", "bomb: wrong button",
                  "bomb: sequence 326", "bomb: sequence 0 right", "bomb: exploded", "bomb: penalty 0",
                  "party: back to the title", "title: ready"});
  Probe(dir, 1000, "bomb: the show's message", kMessageX, kMessageY, 0);
  Probe(dir, 1950, "bomb: penalty 0's name", 147, 227, 0);
  check(PeakAfter(dir + "/audio.wav", VcountOf(trace, "bomb: exploded")) > 1000, "the explosion is heard");
}

void CheckStopwatch(const std::string& dir, const std::vector<Line>& trace) {
  InOrder(trace, {"party: tool 3", "watch: menu", "watch: mode 1", "watch: start", "watch: stop 600", "watch: menu",
                  "party: back to the title", "title: ready"});
  check(VcountOf(trace, "watch: stop") - VcountOf(trace, "watch: start") == 600, "R and R 600 blanks apart");
  Probe(dir, 1300, "stopwatch: the exact message", kMessageX, kMessageY, 5);
  Probe(dir, 1300, "stopwatch: the header", 132, 12, 0);
}

void CheckRhythm(const std::string& dir, const std::vector<Line>& trace) {
  InOrder(trace, {"party: tool 4", "rhythm: tempo 0 rest 0", "rhythm: figures stand", "rhythm: beat", "rhythm: beat",
                  "rhythm: menu", "party: back to the title", "title: ready"});
  const int first = Find(trace, "rhythm: beat"), second = Find(trace, "rhythm: beat", first + 1);
  if (first >= 0 && second >= 0) {
    const int a = trace[std::size_t(first)].vcount, b = trace[std::size_t(second)].vcount;
    check(b - a == 160, "bars of 80 frames at 90 beats a minute: " + std::to_string(b - a));
    // The music pauses while the figures beat: the clicks sound, the gap between them is quiet.
    const std::string wav = dir + "/audio.wav";
    check(PeakAfter(wav, a) > 1000, "the first click is heard: " + std::to_string(PeakAfter(wav, a)));
    check(PeakAfter(wav, a + 28) < 200, "quiet between beats: " + std::to_string(PeakAfter(wav, a + 28)));
  }
  Probe(dir, 700, "rhythm: the pattern's name", kMessageX, kMessageY, 0);
}

void CheckSoundBoard(const std::string& dir, const std::vector<Line>& trace) {
  InOrder(trace, {"party: tool 5", "sound: choosing", "sound: roulette in category", "sound: play",
                  "sound: roulette stops at", "Free SeData", "party: back to the title", "title: ready"});
  const int at = Find(trace, "sound: roulette in category ");
  const int category = at >= 0 ? std::atoi(trace[std::size_t(at)].text.c_str() + 28) : -1;
  Probe(dir, 800, "sound board: the category's name", kMessageX, kMessageY, 3 + category);
  Probe(dir, 800, "sound board: the header", 132, 12, 0);
  check(PeakAfter(dir + "/audio.wav", VcountOf(trace, "sound: play")) > 1000, "the picked sound is heard");
}

void CheckMissing(const std::vector<Line>& trace) {
  InOrder(trace, {"title: choice 2", "party: cannot load bombpsp.arc", "party: back to the title", "title: ready"});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fiesta_check RUN DIR\n");
    return 2;
  }
  const std::string run = argv[1], dir = argv[2];
  const std::string log = headless::readText(dir + "/log.txt");
  const std::vector<Line> trace = headless::traceLines(log, "party");
  check(!trace.empty() && trace.front().text == "title: ready", "the title opens first");
  if (run == "Title") CheckTitle(dir, trace);
  if (run == "Balloon") CheckBalloon(dir, trace);
  if (run == "Bomb") CheckBomb(dir, trace);
  if (run == "Stopwatch") CheckStopwatch(dir, trace);
  if (run == "Rhythm") CheckRhythm(dir, trace);
  if (run == "SoundBoard") CheckSoundBoard(dir, trace);
  if (run == "MissingArchive") CheckMissing(trace);
  else tools::contact_sheet::WriteModuleSheet("fiesta-" + run, dir);
  Leaves(dir, log, trace);
  return headless::checkStatus();
}
