// Checks a headless run of the bowling module: every logged roll's mark and every frame total,
// recomputed from the logged pins by the checker's own ten-pin scorer; the challenge's lives
// from its judgements; the start-up and hand-over lines; the run's screenshots at named pixels,
// matched to the play states through the traced display counts; and in the challenge runs the
// sound recording: the release tone at every throw, the gutter tone and the music, which a disc
// without their banks (form MissingMedia, also without the display's first parts picture, which
// holds the pin map's plate) plays silently, the plate undrawn, while the game goes on.
//   bowling_check DIR FORM    (FORM TwoPlayers, Challenge or MissingMedia)
// DIR holds log.txt, the screenshots shot-VCOUNT.png and (challenge runs) audio.wav.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "games/bowling/hud/bowling_sheet.h"
#include "games/bowling/play/bowling_game.h"
#include "games/framework/tests/setup_probe.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/fwsheet/fwpalette.h"
#include "tools/fwsheet/fwsheet.h"
#include "tools/headless/headless_run.h"
#include "tools/headless/run_check.h"
#include "tools/headless/wav_peak.h"
#include "tools/pictures/png_reader.h"

namespace {

using headless::check;

std::string Field(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 2;
  return line.substr(from, line.find(' ', from) - from);
}
int IntField(const std::string& line, const std::string& key) { return std::atoi(Field(line, key).c_str()); }

std::vector<int> List(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(std::atoi(item.c_str()));
  return out;
}

// ---- Ten-pin scoring, as a score keeper counts it -------------------------------------------------

struct Player {
  std::vector<std::vector<int>> frames{std::vector<int>{}};  // pins of each roll, by frame
};

bool FrameDone(const std::vector<int>& rolls, int frame) {
  if (frame < 9) return rolls.size() == 2 || (rolls.size() == 1 && rolls[0] == 10);
  if (rolls.size() == 3) return true;
  return rolls.size() == 2 && rolls[0] + rolls[1] < 10;
}

// Running totals of the frames whose bonus rolls exist; -1 for the others.
std::vector<int> Totals(const Player& p) {
  std::vector<int> all;
  for (const auto& f : p.frames) all.insert(all.end(), f.begin(), f.end());
  std::vector<int> totals(10, -1);
  int sum = 0;
  std::size_t r = 0;
  for (int f = 0; f < 10 && f < int(p.frames.size()); ++f) {
    const std::vector<int>& rolls = p.frames[std::size_t(f)];
    if (rolls.empty()) break;
    const bool strike = rolls[0] == 10;
    const bool spare = !strike && rolls.size() >= 2 && rolls[0] + rolls[1] == 10;
    const std::size_t need = strike || spare ? 3 : 2;
    if (r + need > all.size() || (!strike && rolls.size() < 2)) break;
    sum += all[r] + all[r + 1] + (need == 3 ? all[r + 2] : 0);
    totals[std::size_t(f)] = sum;
    r += strike ? 1 : 2;
  }
  return totals;
}

// The mark a sheet shows for the roll just added: the pins, or a strike or spare when they were
// all that stood (the tenth frame racks again after a strike or a spare), or a gutter.
int Mark(const std::vector<int>& rolls, int frame, bool gutter) {
  const std::size_t k = rolls.size() - 1;
  const int pins = rolls[k];
  if (gutter && pins == 0) return k == 0 ? 13 : 12;
  int standing = 10;
  for (std::size_t i = 0; i < k; ++i) {
    standing -= rolls[i];
    if (standing == 0 && frame == 9) standing = 10;
  }
  if (pins < standing) return pins;
  if (frame < 9) return k == 0 ? 10 : 11;
  return standing == 10 ? 10 : 11;
}

struct Log {
  std::vector<std::string> lines;
  std::vector<std::pair<int, int>> states;  // (vcount, state)
};

Log ReadLog(const std::string& path) {
  Log log;
  std::istringstream in(headless::readText(path));
  std::string line;
  while (std::getline(in, line)) {
    log.lines.push_back(line);
    if (line.rfind("bowling state=", 0) == 0) log.states.emplace_back(IntField(line, "vcount"), IntField(" " + line.substr(8), "state"));
  }
  return log;
}

bool Has(const Log& log, const std::string& text) {
  for (const std::string& l : log.lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

void CheckGame(const Log& log, int players) {
  std::vector<Player> sheets(static_cast<std::size_t>(players));
  int rolls = 0;
  for (const std::string& line : log.lines) {
    if (line.rfind("bowling roll ", 0) != 0) continue;
    const std::string l = " " + line.substr(13);
    const int player = IntField(l, "player"), frame = IntField(l, "frame");
    check(player >= 0 && player < players, "player in range: " + line);
    if (player < 0 || player >= players) continue;
    Player& p = sheets[std::size_t(player)];
    if (p.frames.size() <= std::size_t(frame)) p.frames.resize(std::size_t(frame) + 1);
    check(int(p.frames.size()) == frame + 1, "frames in order: " + line);
    std::vector<int>& f = p.frames[std::size_t(frame)];
    check(!FrameDone(f, frame), "a roll after the frame ended: " + line);
    check(IntField(l, "roll") == int(f.size()), "roll number: " + line);
    f.push_back(IntField(l, "knocked"));
    check(Mark(f, frame, IntField(l, "gutter") == 1) == IntField(l, "mark"), "mark: " + line);
    check(List(Field(l, "totals")) == Totals(p), "totals: " + line);
    ++rolls;
  }
  for (int i = 0; i < players; ++i) {
    const Player& p = sheets[std::size_t(i)];
    check(p.frames.size() == 10 && FrameDone(p.frames.back(), 9), "player " + std::to_string(i) + " bowled ten frames");
    check(Totals(p)[9] >= 0, "player " + std::to_string(i) + " has a final score");
    std::printf("player %d: %d\n", i, Totals(p)[9]);
  }
  std::printf("%d rolls\n", rolls);
}

void CheckChallenge(const Log& log) {
  int tasks = 0, expectedLives = 3;
  for (const std::string& line : log.lines) {
    if (line == "PLinitSubMenu") expectedLives = 3;  // a new challenge
    if (line.rfind("bowling task=", 0) != 0) continue;
    const std::string l = " " + line.substr(8);
    check(IntField(l, "lives") == expectedLives, "lives counted: " + line);
    const int lives = IntField(l, "lives");
    expectedLives = IntField(l, "standing") == 0 ? std::min(lives + 3, 99) : lives - 1;
    ++tasks;
  }
  check(tasks >= 2, "at least two tasks tried");
  check(Has(log, "bowling state=25") && !Has(log, "bowling state=7 "), "left through the pause menu");
  std::printf("%d tasks tried\n", tasks);
}

// ---- Screenshots ---------------------------------------------------------------------------------

// The state on screen at a display count: the last change at least two frames before it (the picture shows the frame before).
int StateAt(const Log& log, int vcount) {
  int state = -1;
  for (const auto& [v, s] : log.states)
    if (v + 4 <= vcount) state = s;
  return state;
}

bool Near(const unsigned char* p, std::uint32_t rgb, int tolerance) { return headless::NearRgb(p, rgb, tolerance); }

int Count(const tools::pictures::RgbaImage& image, int x0, int y0, int x1, int y1, bool (*test)(const unsigned char*)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += test(image.At(x, y)) ? 1 : 0;
  return n;
}

bool Wood(const unsigned char* p) { return p[0] > 120 && p[0] > p[1] && p[1] > p[2] && p[0] - p[2] > 50; }
bool PinWhite(const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool Red(const unsigned char* p) { return p[0] > 140 && p[1] < 90 && p[2] < 90; }
bool Blue(const unsigned char* p) { return p[2] > 140 && p[0] < 110 && p[1] < 160; }

struct Probes {
  int lane = 0, sheet = 0, gauge = 0, pinMap = 0, fullSheet = 0;
};

void CheckShots(const std::string& dir, const Log& log, bool challenge, bool textured, Probes* seen) {
  const std::uint32_t gauge = bowling::sheetHudColour(196), plate = bowling::sheetHudColour(162);
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("shot-", 0) != 0) continue;
    const int vcount = std::atoi(name.c_str() + 5);
    const int state = StateAt(log, vcount);
    const tools::pictures::RgbaImage image = tools::pictures::readRgbaPng(entry.path().string());
    check(image.width == 480 && image.height == 272, name + " is a screen");
    if (image.width != 480) continue;
    const std::string at = name + " (state " + std::to_string(state) + ")";
    const bool aiming = state >= 13 && state <= 15;
    if (state >= 12 && state <= 15) {
      // The lane camera: the boards, the racked pins and the bowler in the middle of the screen.
      check(Count(image, 120, 60, 360, 220, Wood) > 2000, at + ": the lane's boards");
      check(Count(image, 150, 40, 330, 140, PinWhite) > 30, at + ": the pins");
      check(Count(image, 60, 60, 420, 229, Red) + Count(image, 60, 60, 420, 229, Blue) > 100, at + ": the bowler");
      ++seen->lane;
      check(Near(image.At(243, 4), plate, 40) == textured,
            at + (textured ? ": the pin map plate at (242, 3)" : ": no pin map plate without its picture"));
      ++seen->pinMap;
    }
    if (aiming) {
      check(Near(image.At(2, 231), gauge, 40), at + ": the gauge panel at (0, 229)");
      ++seen->gauge;
    }
    if (!challenge && state >= 12 && state <= 15) {
      check(Near(image.At(310, 13), 0xC8D7F0, 40), at + ": the score sheet's header at (308, 12)");
      ++seen->sheet;
    }
    if (!challenge && state == 23) {
      check(Near(image.At(30, 14), 0xC8D7F0, 40), at + ": the full score sheet at (21, 12)");
      ++seen->fullSheet;
    }
  }
}

// ---- Sound ---------------------------------------------------------------------------------------

// The loudest a sine of one of the frequencies gets over a stretch of the recording, a tenth of a
// second at a time.
int Loudest(const std::string& wav, const std::vector<double>& hertz, int from, int to) {
  int loudest = 0;
  for (int v = from; v < to; v += 6)
    for (double h : hertz) loudest = std::max(loudest, headless::ToneAfter(wav, v, h));
  return loudest;
}

// The tone of an effect cue: the disc's bank of the cue holds tone number cue + 1.
double CueHertz(int cue) { return tools::fwsheet::toneHertz(cue + 1); }

// A tone counts as heard when its amplitude in a tenth of a second passes this (the disc's effect
// tones reach about 2000 in the recording, the music's notes about 2300; a tone a semitone away
// leaks up to about 800 into the next one's measure).
constexpr int kHeard = 1500;

// Every throw's release tone as the ball leaves (state 19); somewhere in play the music and a
// ball in the gutter sound. Without their banks those two are silent.
void CheckSound(const std::string& wav, const Log& log, bool complete) {
  int throws = 0;
  for (const auto& [vcount, state] : log.states) {
    if (state != 19) continue;
    check(headless::ToneAfter(wav, vcount, CueHertz(kSeRelease)) > kHeard,
          "the release tone at vcount " + std::to_string(vcount));
    ++throws;
  }
  check(throws >= 2, "throws heard");
  const int from = log.states.front().first, to = log.states.back().first;
  const bool music = Loudest(wav, {std::begin(bowling::kTuneNotes), std::end(bowling::kTuneNotes)}, from, to) > kHeard;
  check(music == complete, complete ? "music in play" : "no music without its bank");
  const bool gutter = Loudest(wav, {CueHertz(kSeGutter)}, from, to) > kHeard;
  check(gutter == complete, complete ? "the gutter tone in play" : "no gutter tone without its bank");
}

// The setup pages show shapes and words, never a cell's number: the menu boxes' left caps and
// the screen's middle behind the lists are plain, and the stretched frame and window pieces
// filter only their own colours.
void CheckSetupPage(const std::string& path) {
  tools::pictures::PngPicture shot;
  check(tools::pictures::readPng(path, &shot), "setup screenshot " + path);
  for (int row = 0; row < 3; ++row)
    check(headless::flatRegion(shot, 5, 127 + 24 * row, 12, 20), "setup: menu box " + std::to_string(row) + "'s cap is plain");
  check(headless::flatRegion(shot, 200, 100, 80, 60), "setup: the middle of the screen is plain");
  const int streaks = fwprobe::setupFrameStreaks(headless::ReadPng(path), tools::fwsheet::menuShapeColour(8),
                                                 tools::fwsheet::menuShapeColour(36));
  check(streaks == 0, "setup: the picture's frame and the top list's window flat along their edges: " +
                          std::to_string(streaks) + " pixels off");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bowling_check DIR FORM\n");
    return 2;
  }
  const std::string dir = argv[1], form = argv[2];
  // Only failures are printed: every roll and screenshot is checked.
  headless::checkQuietly(true);
  const Log log = ReadLog(dir + "/log.txt");
  for (const char* line : {"------ pspbowling start  2000/01/01-------", "initGameSystem end", "soundLoad end",
                           "bgmLoad end", "PLsetMode", "PLinitSubMenu", "------ pspbowling end -------",
                           "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\""})
    check(Has(log, line), std::string("logged: ") + line);
  check(!Has(log, "スペアの評価は出来ません"), "no total valued a spare");
  const bool complete = form != "MissingMedia", challenge = form != "TwoPlayers";
  if (challenge) CheckChallenge(log);
  else CheckGame(log, 2);
  check(!log.states.empty(), "play states traced");
  if (challenge && !log.states.empty()) CheckSound(dir + "/audio.wav", log, complete);
  Probes seen;
  CheckShots(dir, log, challenge, complete, &seen);
  check(seen.lane > 0 && seen.gauge > 0 && seen.pinMap > 0, "screenshots of the lane, gauges and pin map");
  if (!challenge) check(seen.sheet > 0 && seen.fullSheet > 0, "screenshots of both score sheets");
  headless::checkTitleScreen(dir + "/title.png", 135);
  CheckSetupPage(dir + "/setup.png");
  tools::contact_sheet::WriteModuleSheet("bowling-" + form, dir);
  std::printf("%s: ", form.c_str());
  return headless::checkStatus();
}
