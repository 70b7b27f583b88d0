// Battles of the installed action game, run headless on a copy of the built disc through the menu
// stand-in's host file: their phases in the trace, the status display read by the lit segments of
// its digits, the pause menu's give-up and retry, and the result menus.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "games/krakel/battle/btl_menu.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr char kLauncherLine[] =
    "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"";
constexpr int kVblanksPerFrame = 2;
constexpr int kLearnFrames = 600;   // vertical blanks: a battle is running by then
constexpr int kMenuWait = 300;      // vertical blanks from the battle's end to its result menu's input
constexpr int kPulseGap = 40;       // vertical blanks between scripted presses

struct Trace {
  int phase, result, elapsed, vcount;
};

// The phase changes of a log, in order.
std::vector<Trace> Phases(const std::string& log) {
  static const std::regex line(R"(krakel: phase (\d+) result (\d+) elapsed (\d+) vcount (\d+))");
  std::vector<Trace> out;
  for (std::sregex_iterator i(log.begin(), log.end(), line), end; i != end; ++i)
    out.push_back({std::stoi((*i)[1]), std::stoi((*i)[2]), std::stoi((*i)[3]), std::stoi((*i)[4])});
  return out;
}

// The vertical blank of the first change into a phase, -1 when there is none.
int VcountOf(const std::string& log, int phase) {
  for (const Trace& t : Phases(log))
    if (t.phase == phase) return t.vcount;
  return -1;
}

// The digit drawn in a 16 x 22 cell at (x, y), read by its lit segments; -1 none.
int DigitAt(const Image& image, int x, int y) {
  unsigned mask = 0;
  for (int n = 0; n < 7; ++n) {
    const BtlDigitSegment& s = kBtlDigitSegments[n];
    const int cx = x + (2 * s.x + s.w) * 16 / (2 * kBtlDigitCellW), cy = y + s.y + s.h / 2;
    const unsigned char* p = image.At(cx, cy);
    if (p[0] + p[1] + p[2] > 550) mask |= 1u << n;
  }
  for (int d = 0; d < 10; ++d)
    if (kBtlDigitMasks[d] == mask) return d;
  return -1;
}

std::string DigitsAt(const Image& image, std::initializer_list<int> xs, int y) {
  std::string out;
  for (int x : xs) {
    const int d = DigitAt(image, x, y);
    out += d < 0 ? '?' : char('0' + d);
  }
  return out;
}

// The time panel as "mm:ss".
std::string Clock(const Image& image) {
  const std::string d = DigitsAt(image, {214, 230, 256, 272}, 3);
  return d.substr(0, 2) + ":" + d.substr(2);
}

std::string Score(const Image& image) { return DigitsAt(image, {55, 71, 87, 103, 119, 135}, 3); }

// Pixels of a box of the field that are neither of the field's two commonest colours (the floor
// and the hard blocks) nor dark: what stands on the field there.
int Figures(const Image& image, int x0 = 0, int y0 = 40, int x1 = 480, int y1 = 240) {
  std::map<std::uint32_t, int> histogram;
  auto key = [](const unsigned char* p) { return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]; };
  Count(image, 0, 40, 480, 240, [&](const unsigned char* p) { return ++histogram[key(p)] > 0; });
  std::uint32_t first = 0, second = 0;
  int most = 0, next = 0;
  for (const auto& [colour, n] : histogram) {
    if (n > most) second = first, next = most, first = colour, most = n;
    else if (n > next) second = colour, next = n;
  }
  auto near = [](const unsigned char* p, std::uint32_t c) {
    return std::abs(p[0] - int(c >> 16)) + std::abs(p[1] - int(c >> 8 & 255)) + std::abs(p[2] - int(c & 255)) < 60;
  };
  return Count(image, x0, y0, x1, y1, [&](const unsigned char* p) {
    return !near(p, first) && !near(p, second) && p[0] + p[1] + p[2] > 120;
  });
}

// Orange pixels: the menu's highlight pieces.
int Orange(const Image& i, int x0, int y0, int x1, int y1) {
  return Count(i, x0, y0, x1, y1, [](const unsigned char* p) { return p[0] > 200 && p[1] > 110 && p[1] < 190 && p[2] < 80; });
}

std::string Pulses(const char* button, int from, int to) {
  std::string out;
  for (int f = from; f < to; f += kPulseGap)
    out += std::to_string(f) + "-" + std::to_string(f + 1) + " pad " + button + "\n";
  return out;
}

std::string Press(const char* button, int frame) {
  return std::to_string(frame) + "-" + std::to_string(frame + 1) + " pad " + button + "\n";
}

// A run of the module with the menu stand-in's file; the launcher is a stand-in.
class Battle {
 public:
  Battle(const std::string& name, const std::string& menuFile) : run_(kModule, name) {
    run_.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
    std::ofstream(run_.dir() / "host/krakel_battle.txt") << menuFile << "intro 0\n";
  }
  // The vertical blank at which the battle's running phase begins, from a short run without input.
  int LearnRunning() {
    const std::string log = run_.Start("", kLearnFrames, {});
    return VcountOf(log, 3);
  }
  std::string Start(const std::string& script, int frames, const std::vector<int>& shots = {}) {
    return run_.Start(script, frames, shots);
  }
  Image Shot(int frame) const { return ReadPng(run_.Shot(frame)); }

 private:
  ModuleRun run_;
};

// The pause menu opened by START, the cursor moved down `downs` times and the item decided.
std::string PauseChoice(int at, int downs) {
  std::string script = Press("start", at);
  for (int i = 0; i < downs; ++i) script += Press("down", at + 20 + 20 * i);
  return script + Press("circle", at + 20 + 20 * downs);
}

}  // namespace

TEST(Headless, StoryTimeUp) {
  // The stage enemies as human slots with idle pads: nobody moves before the clock runs out.
  Battle battle("story_time_up", "mode 0\ntype 0\ntime 1\nkinds 1 1 1 1 1\n");
  const int running = battle.LearnRunning();
  ASSERT_GT(running, 0);
  const int timeUp = running + 3600;  // one minute on a clock of 2 sixtieths a frame
  const int ended = timeUp + kVblanksPerFrame;
  const int menu = ended + kMenuWait;
  const std::vector<int> shots = {running + 2, running + 602, menu - 10};
  const std::string log = battle.Start(Press("cross", menu), menu + 400, shots);

  const std::vector<Trace> phases = Phases(log);
  std::string order;
  for (const Trace& t : phases) order += std::to_string(t.phase) + " ";
  EXPECT_EQ(order, "0 1 2 3 4 13 ") << log;
  ASSERT_EQ(phases.size(), 6u) << log;
  EXPECT_EQ(phases[3].vcount - phases[2].vcount, 14 * kVblanksPerFrame) << "running in the 15th frame of the start";
  EXPECT_EQ(phases[4].vcount, timeUp);
  EXPECT_EQ(phases[4].result, 1) << "time up loses";
  EXPECT_EQ(phases[4].elapsed, 3600);
  EXPECT_EQ(phases[5].vcount, ended) << "nothing left to settle";
  EXPECT_NE(log.find("krakel: battle archive map01psp.arc"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel: btl_main 0\n"), std::string::npos) << "the loss menu cancelled\n" << log;
  EXPECT_NE(log.find(kLauncherLine), std::string::npos) << log;
  EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << log;

  const Image start = battle.Shot(running + 2), later = battle.Shot(running + 602);
  EXPECT_EQ(Clock(start), "01:00") << "entering the running phase";
  EXPECT_EQ(Clock(later), "00:50") << "600 vertical blanks later";
  EXPECT_EQ(Score(start), "000000");
  // The field fills the middle of the screen: its floor and the hard blocks in another colour.
  const unsigned char* floor = start.At(240, 136);
  const int field = Count(start, 0, 40, 480, 240, [](const unsigned char* p) { return p[0] + p[1] + p[2] > 60; });
  const int blocks = Count(start, 0, 40, 480, 240, [floor](const unsigned char* p) {
    return std::abs(p[0] - floor[0]) + std::abs(p[1] - floor[1]) + std::abs(p[2] - floor[2]) > 60;
  });
  EXPECT_GT(field, 480 * 200 * 9 / 10) << "the stage model drawn";
  EXPECT_GT(blocks, 480 * 200 / 5) << "hard blocks apart from the floor";
  // Player 0 at (1, 1) lies outside the fixed view; its four opponents stand in it.
  EXPECT_GT(Figures(start), 4 * 200) << "the characters on the field";
  // The loss menu's window (160, 112)..(320, 216) over the field.
  const Image shown = battle.Shot(menu - 10);
  const int window = Count(shown, 160, 112, 320, 216, [](const unsigned char* p) {
    return std::abs(p[0] - 120) + std::abs(p[1] - 140) + std::abs(p[2] - 170) < 40;
  });
  EXPECT_GT(window, 160 * 104 / 3) << "the window's frame";
  EXPECT_GT(Orange(shown, 160, 120, 190, 150), 200) << "the highlight on its first item";
}

TEST(Headless, GiveUp) {
  Battle battle("give_up", "mode 0\ntype 0\ntime 1\n");
  const int running = battle.LearnRunning();
  ASSERT_GT(running, 0);
  // No cross anywhere: a result menu would wait for it and the battle would never return.
  const int pause = running + 100;
  const std::string log = battle.Start(PauseChoice(pause, 2), running + 1200, {pause + 15, pause + 55});
  const std::vector<Trace> phases = Phases(log);
  ASSERT_EQ(phases.size(), 6u) << log;
  EXPECT_EQ(phases[4].phase, 4);
  EXPECT_EQ(phases[4].result, 1) << "given up: lost";
  EXPECT_LT(phases[4].elapsed, 300) << "the clock stood still while paused";
  EXPECT_NE(log.find("krakel: btl_main 0\n"), std::string::npos) << "no result menu\n" << log;
  EXPECT_NE(log.find(kLauncherLine), std::string::npos) << log;
  // The pause menu: the highlight at the cursor, on the first item, then two items lower; the
  // current item's label lit, the others dimmed.
  const Image first = battle.Shot(pause + 15), third = battle.Shot(pause + 55);
  EXPECT_GT(Orange(first, 176, 124, 200, 148), 300);
  EXPECT_EQ(Orange(first, 176, 180, 200, 204), 0);
  EXPECT_GT(Orange(third, 176, 180, 200, 204), 300);
  EXPECT_EQ(Orange(third, 176, 124, 200, 148), 0);
  EXPECT_GT(Lit(third, 210, 180, 274, 204), Lit(first, 210, 180, 274, 204) + 50) << "GIVE UP lit";
  EXPECT_GT(Lit(first, 192, 124, 288, 148), Lit(third, 192, 124, 288, 148) + 50) << "CONTINUE dimmed";
  EXPECT_GT(Lit(third, 168, 96, 248, 120), 100) << "the heading";
}

TEST(Headless, Retry) {
  Battle battle("retry", "mode 0\ntype 0\ntime 1\n");
  const int running = battle.LearnRunning();
  ASSERT_GT(running, 0);
  const std::string first = PauseChoice(running + 100, 1);
  // The repeated battle is given up once it runs again.
  const std::string log = battle.Start(first + PauseChoice(running + 800, 2), running + 2000);
  const std::vector<Trace> phases = Phases(log);
  std::string order;
  for (const Trace& t : phases) order += std::to_string(t.phase) + " ";
  EXPECT_EQ(order, "0 1 2 3 4 13 0 1 2 3 4 13 ") << log;
  ASSERT_EQ(phases.size(), 12u);
  EXPECT_EQ(phases[4].result, 0) << "a retry decides nothing";
  EXPECT_EQ(phases[10].result, 1);
  const std::size_t again = log.find("krakel: phase 0 result", log.find("krakel: phase 13"));
  ASSERT_NE(again, std::string::npos);
  EXPECT_NE(log.find("krakel: battle archive"), std::string::npos) << "the first battle loads";
  EXPECT_EQ(log.find("krakel: battle archive", again), std::string::npos) << "the repeat keeps them\n" << log;
  EXPECT_NE(log.find("krakel: btl_main 0\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("krakel: btl_main"), log.rfind("krakel: btl_main")) << "one series";
}

TEST(Headless, ChallengeGiveUp) {
  Battle battle("challenge_give_up", "mode 2\ntype 15\n");
  const int running = battle.LearnRunning();
  ASSERT_GT(running, 0);
  const int given = running + 100;
  const int panel = given + 60 + kMenuWait;
  const std::string log =
      battle.Start(PauseChoice(given, 2) + Pulses("cross", panel + 20, panel + 400), panel + 800, {panel});
  const std::vector<Trace> phases = Phases(log);
  ASSERT_EQ(phases.size(), 6u) << log;
  EXPECT_EQ(phases[4].result, 1);
  EXPECT_NE(log.find("krakel: btl_main 1\n"), std::string::npos) << "the result panel cancelled\n" << log;
  // The result panel: the score and the time left of a three-minute clock.
  const Image shown = battle.Shot(panel);
  EXPECT_EQ(DigitsAt(shown, {233, 249, 265, 281, 297, 313}, 109), "000000");
  const std::string left = DigitsAt(shown, {244, 260, 286, 302}, 149);
  EXPECT_EQ(left.substr(0, 2), "02") << left;
}

struct CellTrace {
  int col, row, vcount;
};

// The cells of a slot's character in the order the trace gives them.
std::vector<CellTrace> Cells(const std::string& log, int slot) {
  const std::regex line("krakel: slot " + std::to_string(slot) + R"( cell (\d+) (\d+) vcount (\d+))");
  std::vector<CellTrace> out;
  for (std::sregex_iterator i(log.begin(), log.end(), line), end; i != end; ++i)
    out.push_back({std::stoi((*i)[1]), std::stoi((*i)[2]), std::stoi((*i)[3])});
  return out;
}

// The player walks right, then down, inside the corner where no soft block is ever placed: its
// cells in the trace at 8 frames a cell, its model seen in two places; then it gives up.
TEST(Headless, Walk) {
  Battle battle("walk", "mode 0\ntype 0\nchara 0\ntime 1\n");
  const int running = battle.LearnRunning();
  ASSERT_GT(running, 0);
  // Two cells right from the rest point of (1, 1) take 16 frames; one more overshoots a little,
  // which the turn down slides off against the pillar's corner.
  const int right = running + 20, down = right + 17 * kVblanksPerFrame;
  const int stop = down + 17 * kVblanksPerFrame;
  const std::string script = std::to_string(right) + "-" + std::to_string(down) + " pad right\n" +
                             std::to_string(down) + "-" + std::to_string(stop) + " pad down\n" +
                             PauseChoice(stop + 40, 2);
  const std::vector<int> shots = {down, stop + 20};
  const std::string log = battle.Start(script, stop + 800, shots);

  const std::vector<CellTrace> cells = Cells(log, 0);
  std::string path;
  for (const CellTrace& c : cells) path += "(" + std::to_string(c.col) + ", " + std::to_string(c.row) + ") ";
  EXPECT_EQ(path, "(1, 1) (2, 1) (3, 1) (3, 2) (3, 3) ") << log;
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells[2].vcount - cells[1].vcount, 8 * kVblanksPerFrame) << "8 frames a cell at 512";
  EXPECT_EQ(cells[4].vcount - cells[3].vcount, 8 * kVblanksPerFrame);
  EXPECT_LT(cells[0].vcount, running) << "placed at the set-up";

  const std::vector<Trace> phases = Phases(log);
  ASSERT_EQ(phases.size(), 6u) << log;
  EXPECT_EQ(phases[4].result, 1) << "given up";
  EXPECT_NE(log.find(kLauncherLine), std::string::npos) << log;
  EXPECT_NE(log.find("launcher stand-in started with:"), std::string::npos) << log;

  // The camera follows: the player stays in the middle of the screen while the view tilts on
  // down the field, so less of the backdrop beyond the field's top edge shows at row 3.
  const Image atRow1 = battle.Shot(down), atRow3 = battle.Shot(stop + 20);
  EXPECT_GT(Figures(atRow1, 220, 70, 260, 135), 150) << "the model at (3, 1)";
  EXPECT_GT(Figures(atRow3, 220, 70, 260, 135), 150) << "the model at (3, 3)";
  const unsigned char* sky = atRow1.At(470, 20);
  auto backdrop = [sky](const Image& i) {
    return Count(i, 0, 0, 480, 272, [sky](const unsigned char* p) {
      return std::abs(p[0] - sky[0]) + std::abs(p[1] - sky[1]) + std::abs(p[2] - sky[2]) < 30;
    });
  };
  EXPECT_LT(backdrop(atRow3) * 4, backdrop(atRow1) * 3) << "the view moved down with the player";
  // The camera's first trace line once the walk has ended.
  std::vector<float> heights;
  static const std::regex line(R"(krakel: camera eye (-?[\d.]+) (-?[\d.]+) dir ([\d.]+) vcount (\d+))");
  for (std::sregex_iterator i(log.begin(), log.end(), line), end; i != end; ++i)
    if (std::stoi((*i)[4]) >= stop) heights.push_back(std::stof((*i)[1]));
  ASSERT_FALSE(heights.empty()) << log;
  EXPECT_LT(heights[0], -1245) << "two rows down the camera has left its start values";
  EXPECT_GT(heights[0], -1617) << "and not reached its end values";
}

TEST(Headless, SoftBlocks) {
  Battle battle("soft", "mode 0\ntype 0\nchara 0\ntime 1\n");
  const std::string log = battle.Start("", kLearnFrames, {});
  static const std::regex line(R"(krakel: soft block (\d+) (\d+) item (-?\d+))");
  std::vector<int> items;
  std::set<std::pair<int, int>> cells;
  for (std::sregex_iterator i(log.begin(), log.end(), line), end; i != end; ++i) {
    const int col = std::stoi((*i)[1]), row = std::stoi((*i)[2]);
    EXPECT_FALSE((col < 4 || col >= 23) && (row < 4 || row >= 7)) << col << " " << row << " in a corner";
    cells.insert({col, row});
    items.push_back(std::stoi((*i)[3]));
  }
  // Type 0's item row for hero 0: one of kind 0, one of kind 1 and the door (12).
  std::vector<int> expected(15, -1);
  expected[0] = 0;
  expected[1] = 1;
  expected[2] = 12;
  EXPECT_EQ(items, expected) << log;
  EXPECT_EQ(cells.size(), 15u);
  EXPECT_EQ(log.find("krakel: no model"), std::string::npos) << "the blocks' model loads";
}

// The player sets a bomb at (1, 1) and walks two cells away from it; the bomb goes off 75 frames
// after it was set. Back on (1, 1) a second bomb under the standing player kills it, and the loss
// menu is cancelled.
TEST(Headless, BombAndFall) {
  Battle battle("bomb_and_fall", "mode 0\ntype 0\nchara 0\ntime 3\n");
  const int running = battle.LearnRunning();
  ASSERT_GT(running, 0);
  const int set = running + 20, right = set + 4, left = right + 200;
  const int back = left + 17 * kVblanksPerFrame, second = back + 20;
  const int menu = second + 600;
  const std::string script = Press("circle", set) + std::to_string(right) + "-" +
                             std::to_string(right + 17 * kVblanksPerFrame) + " pad right\n" + std::to_string(left) +
                             "-" + std::to_string(back) + " pad left\n" + Press("circle", second) +
                             Pulses("cross", menu, menu + 600);
  const std::string log = battle.Start(script, menu + 800);

  static const std::regex bombLine(R"(krakel: bomb (\d+) (\d+) vcount (\d+))");
  static const std::regex blastLine(R"(krakel: blast (\d+) (\d+) power (\d+) vcount (\d+))");
  std::vector<int> bombs, blasts;
  for (std::sregex_iterator i(log.begin(), log.end(), bombLine), end; i != end; ++i) {
    EXPECT_EQ((*i)[1].str() + " " + (*i)[2].str(), "1 1");
    bombs.push_back(std::stoi((*i)[3]));
  }
  for (std::sregex_iterator i(log.begin(), log.end(), blastLine), end; i != end; ++i) {
    EXPECT_EQ((*i)[1].str() + " " + (*i)[2].str() + " " + (*i)[3].str(), "1 1 1");
    blasts.push_back(std::stoi((*i)[4]));
  }
  ASSERT_EQ(bombs.size(), 2u) << log;
  ASSERT_EQ(blasts.size(), 2u) << log;
  EXPECT_GE(bombs[0], set) << "circle sets the bomb";
  EXPECT_EQ(blasts[0] - bombs[0], 75 * kVblanksPerFrame) << "a fuse of 75 frames";
  EXPECT_EQ(blasts[1] - bombs[1], 75 * kVblanksPerFrame);

  std::string path;
  for (const CellTrace& c : Cells(log, 0)) path += "(" + std::to_string(c.col) + ", " + std::to_string(c.row) + ") ";
  EXPECT_EQ(path, "(1, 1) (2, 1) (3, 1) (2, 1) (1, 1) ") << "two cells away and back, alive through the first blast";

  const std::vector<Trace> phases = Phases(log);
  ASSERT_EQ(phases.size(), 6u) << log;
  EXPECT_EQ(phases[4].phase, 4);
  EXPECT_EQ(phases[4].result, 1) << "killed by its own bomb";
  EXPECT_GT(phases[4].vcount, blasts[1]);
  EXPECT_NE(log.find("krakel: btl_main 0\n"), std::string::npos) << "the loss menu cancelled\n" << log;
  EXPECT_NE(log.find(kLauncherLine), std::string::npos) << log;
}

// Pixels outside the status display's two panels that differ from the same pixel of another
// shot: with the idle player and its camera still, what moved in the view.
int Moved(const Image& a, const Image& b) {
  int n = 0;
  for (int y = 0; y < a.height && y < b.height; ++y)
    for (int x = 0; x < a.width && x < b.width; ++x) {
      const bool panel = y < 28 && ((x >= 10 && x < 155) || (x >= 180 && x < 295));
      const unsigned char *p = a.At(x, y), *q = b.At(x, y);
      if (!panel && std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60) ++n;
    }
  return n;
}

// The cell the trace last gave a slot's character at a vertical blank.
std::pair<int, int> CellAt(const std::vector<CellTrace>& cells, int vcount) {
  std::pair<int, int> at{-1, -1};
  for (const CellTrace& c : cells)
    if (c.vcount <= vcount) at = {c.col, c.row};
  return at;
}

// Three computer players on a versus stage beside an idle player 0: their brains walk them out of
// their corners, into the view of the camera that stays on the idle player, and the battle ends
// when its minute is up.
TEST(Headless, ThreeBots) {
  Battle battle("three_bots", "mode 0\ntype 21\nnpc 3\ntime 1\n");
  const int running = battle.LearnRunning();
  ASSERT_GT(running, 0);
  const int menu = running + 3600 + kVblanksPerFrame + kMenuWait;
  constexpr int kShotGap = 360;  // vertical blanks: a shot every six seconds of the minute
  std::vector<int> shots;
  for (int v = running + 2; v < running + 3600; v += kShotGap) shots.push_back(v);
  const std::string log = battle.Start(Press("cross", menu), menu + 400, shots);
  const std::pair<int, int> corners[] = {{1, 1}, {13, 1}, {13, 9}};
  std::vector<CellTrace> traced[4];
  for (int slot = 1; slot <= 3; ++slot) {
    const std::vector<CellTrace> cells = Cells(log, slot);
    traced[slot] = cells;
    ASSERT_GT(cells.size(), 2u) << slot << "\n" << log;
    EXPECT_EQ(std::pair(cells[0].col, cells[0].row), corners[slot - 1]) << slot;
    int farthest = 0;
    for (const CellTrace& c : cells)
      farthest = std::max(farthest, std::abs(c.col - cells[0].col) + std::abs(c.row - cells[0].row));
    EXPECT_GE(farthest, 3) << "slot " << slot << " left its corner";
    EXPECT_LT(cells[1].vcount, running + 300) << "within five seconds of the start";
  }
  // From (1, 9) the camera sees none of the three corners: a figure that comes into its view is
  // a computer player that has left its corner, standing where the trace has it.
  const Image start = battle.Shot(shots[0]);
  int seen = 0;
  for (std::size_t i = 1; i < shots.size(); ++i) {
    if (Moved(start, battle.Shot(shots[i])) < 150) continue;
    ++seen;
    bool away = false;
    for (int slot = 1; slot <= 3; ++slot) away = away || CellAt(traced[slot], shots[i]) != corners[slot - 1];
    EXPECT_TRUE(away) << "a figure in view at vertical blank " << shots[i] << " while every computer is in its corner";
  }
  EXPECT_GE(seen, 2) << "computer players walked into the view";
  const std::vector<Trace> phases = Phases(log);
  ASSERT_GE(phases.size(), 5u) << log;
  EXPECT_EQ(phases[4].phase, 4);
  EXPECT_EQ(phases[4].elapsed, 3600) << "the battle ends when its minute is up";
  EXPECT_NE(log.find("krakel: btl_main 0\n"), std::string::npos) << log;
}

// A bomb set on a story stage pops message 3 up above the player's cell; it goes at the end of its
// life (79 units, two a frame).
TEST(Headless, BombMessage) {
  Battle battle("bomb_message", "mode 0\ntype 5\nchara 0\ntime 1\n");
  const int running = battle.LearnRunning();
  ASSERT_GT(running, 0);
  const int set = running + 20;
  const std::vector<int> shots = {set - 4, set + 12, set + 120};
  const std::string log = battle.Start(Press("circle", set), set + 200, shots);
  static const std::regex line(R"(krakel: message (\d+) at (\d+) (\d+))");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, line)) << log;
  EXPECT_EQ(m[1].str() + " " + m[2].str() + " " + m[3].str(), "3 1 1") << "at the player's start cell";
  // The sign's white outline and number stand above the player, over the dark far side of the
  // field; nothing there is white before the bomb or after the sign's life.
  auto white = [](const Image& i) {
    return Count(i, 205, 28, 275, 62, [](const unsigned char* p) { return p[0] > 160 && p[1] > 160 && p[2] > 160; });
  };
  EXPECT_EQ(white(battle.Shot(set - 4)), 0);
  EXPECT_GT(white(battle.Shot(set + 12)), 60) << "the sign at its height above the cell";
  EXPECT_EQ(white(battle.Shot(set + 120)), 0) << "gone after 79 units, two a frame";
}

// A bomb set on the player's start cell lies there, dark with its bright fuse, while the player
// walks two cells away; 75 frames after it was set its blast burns the cross of cells round it
// (column 0 never burns outside versus), and the fire has gone 35 frames later with the bomb.
TEST(Headless, BombAndBlastDrawn) {
  Battle battle("bomb_blast_drawn", "mode 0\ntype 0\nchara 0\ntime 1\n");
  const int running = battle.LearnRunning();
  ASSERT_GT(running, 0);
  const int set = running + 20, right = set + 4, walked = right + 17 * kVblanksPerFrame;
  const int blast = set + 75 * kVblanksPerFrame;
  const std::string script = Press("circle", set) + std::to_string(right) + "-" + std::to_string(walked) + " pad right\n";
  const int lying = walked + 10, burning = blast + 30, gone = blast + 70;
  const std::string log = battle.Start(script, gone + 4, {lying, burning, gone});
  ASSERT_NE(log.find("krakel: blast 1 1 power 1"), std::string::npos) << log;
  // Named points of the follow camera's view with the player at (3, 1).
  struct Point {
    const char* name;
    int x, y;
  };
  const Point bomb{"the bomb's body on (1, 1)", 154, 100}, fuse{"its fuse", 155, 85};
  const Point centre{"the centre (1, 1)", 155, 85}, right1{"the right arm (2, 1)", 190, 87};
  const Point down1{"the down arm (1, 2)", 150, 115}, edge{"column 0 beside it", 118, 88};
  const Point player{"the player's cell (3, 1)", 240, 95};
  auto around = [](const Image& i, const Point& p, auto test) { return Count(i, p.x - 3, p.y - 3, p.x + 4, p.y + 4, test); };
  auto dark = [](const unsigned char* p) { return p[0] + p[1] + p[2] < 90; };
  auto bright = [](const unsigned char* p) { return p[0] > 170 && p[1] > 140 && p[2] < 100; };
  auto flame = [](const unsigned char* p) { return p[0] > 220 && p[1] > 100 && p[1] < 235 && p[2] < 80; };
  const Image atLying = battle.Shot(lying), atBurning = battle.Shot(burning), atGone = battle.Shot(gone);
  EXPECT_GT(around(atLying, bomb, dark), 40) << bomb.name;
  EXPECT_GT(around(atLying, fuse, bright), 10) << fuse.name;
  for (const Point& p : {centre, right1, down1}) {
    EXPECT_EQ(around(atLying, p, flame), 0) << p.name << " before the blast";
    EXPECT_GT(around(atBurning, p, flame), 30) << p.name << " burns";
    EXPECT_EQ(around(atGone, p, flame), 0) << p.name << " after the fire";
  }
  for (const Point& p : {edge, player}) EXPECT_EQ(around(atBurning, p, flame), 0) << p.name << " stays unburnt";
  EXPECT_EQ(around(atGone, bomb, dark), 0) << "the bomb went with its explosion";
}
