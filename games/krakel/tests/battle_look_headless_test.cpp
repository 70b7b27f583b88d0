// How a battle reads to a newcomer, on the installed module from an empty Memory Stick: a story
// battle, a challenge battle and a versus battle against the computer, each screen probed for the
// floor, the hard and soft blocks, the player and the enemies in looks of their own, the status
// display's digits in one style, the pop-up signs with their words' plates, and the challenge's
// result panel with its labels. The screens go on the module's contact sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "games/krakel/battle/btl_font.h"
#include "games/krakel/battle/btl_menu.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/headless/headless_run.h"

namespace {

using namespace headless;
namespace fs = std::filesystem;

constexpr char kModule[] = "krakel/src/krakel.qmx.prx";
constexpr int kLearnVblanks = 700;  // the battle runs by then
constexpr int kFuseVblanks = 150;   // a bomb's fuse: 75 frames

// The colour classes of the field's things as the battle's light shows them: no pixel is of two.
bool Floor(const unsigned char* p) { return p[1] > p[0] && p[0] > p[2] && p[1] - p[2] > 12 && p[1] - p[2] < 60; }
bool Hard(const unsigned char* p) {
  const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
  return hi - lo <= 12 && p[0] + p[1] + p[2] > 150;
}
bool Brick(const unsigned char* p) { return p[0] > 100 && p[0] > p[1] + 40 && p[1] > p[2] + 25; }
bool HeroRed(const unsigned char* p) { return p[0] > 110 && p[1] < 60 && p[2] < 60; }
bool Enemy(const unsigned char* p) { return p[2] + 5 >= p[0] && p[2] > p[1] + 40 && p[0] > p[1] + 20; }

// Pixels of a class on the play field (below the status display).
template <typename Test>
int OnField(const Image& i, Test test) {
  return Count(i, 0, 30, 480, 272, test);
}

// The digit of a cell drawn `width` pixels wide at (x, y), read by its lit segments; '?' none.
char DigitAt(const Image& image, int x, int y, int width) {
  unsigned mask = 0;
  for (int n = 0; n < 7; ++n) {
    const BtlDigitSegment& s = kBtlDigitSegments[n];
    const unsigned char* p = image.At(x + (2 * s.x + s.w) * width / (2 * kBtlDigitCellW), y + s.y + s.h / 2);
    if (p[0] + p[1] + p[2] > 550) mask |= 1u << n;
  }
  const auto* d = std::find(kBtlDigitMasks, kBtlDigitMasks + 10, mask);
  return d == kBtlDigitMasks + 10 ? '?' : char('0' + (d - kBtlDigitMasks));
}

// The number drawn at the status display's digit cells (16 pixels wide).
std::string Digits(const Image& image, std::initializer_list<int> xs, int y) {
  std::string out;
  for (int x : xs) out += DigitAt(image, x, y, 16);
  return out;
}

// The super-bomb stock shown by the gauge: its 24 x 26 piece at (344, 5) holds a digit cell in
// its middle.
char Stock(const Image& image) {
  return DigitAt(image, 344 + (kBtlGaugeStockW - kBtlDigitCellW) / 2, 5 + (kBtlGaugeStockH - kBtlDigitCellH) / 2,
                 kBtlDigitCellW);
}

// Pixels of a box in a sign's plate colour.
int InPlate(const Image& i, int id, int x0, int y0, int x1, int y1) {
  const BtlFontSign* s = BtlFontSignOf(id);
  return Count(i, x0, y0, x1, y1, [s](const unsigned char* p) {
    return std::abs(p[0] - s->r) + std::abs(p[1] - s->g) + std::abs(p[2] - s->b) < 60;
  });
}

std::string Press(const char* button, int vblank) {
  return std::to_string(vblank) + "-" + std::to_string(vblank + 1) + " pad " + button + "\n";
}

int VcountOf(const std::string& log, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(log, m, std::regex(pattern)) ? std::stoi(m[1].str()) : -1;
}

// One battle of the module through the menu stand-in's file, its screens kept for the sheet.
class LookRun {
 public:
  LookRun(const std::string& name, const std::string& battle) : run_(kModule, name), name_(name) {
    run_.StandIn("topmenu/src/entry.qmx.prx", "launcher stand-in");
    std::ofstream(run_.dir() / "host/krakel_battle.txt") << battle << "intro 0\n";
  }
  int Running() { return VcountOf(run_.Start("", kLearnVblanks, {}), R"(krakel: phase 3 result \d+ elapsed \d+ vcount (\d+))"); }
  std::string Start(const std::string& script, int vblanks, const std::vector<int>& shots) {
    return run_.Start(script, vblanks, shots);
  }
  // The screenshot, copied to the sheet's folder under a name that says what it shows.
  Image Shot(int vblank, const std::string& what) {
    EXPECT_TRUE(tools::contact_sheet::KeepShot(run_.Shot(vblank), SheetFolder().string(), name_ + " " + what));
    return ReadPng(run_.Shot(vblank));
  }
  fs::path DiscFile(const std::string& path) const { return run_.DiscFile(path); }
  // Beside the test program, where every test of it finds the others' screens.
  static fs::path SheetFolder() { return fs::current_path() / "battle_look_sheet"; }
  // Each battle's test puts the screens kept so far on the sheet (they run one a process).
  ~LookRun() { tools::contact_sheet::WriteModuleSheet("krakel-battle", SheetFolder().string()); }

 private:
  ModuleRun run_;
  std::string name_;
};

// The own player's yellow arrow over the red hero, in the middle column of the view that
// follows it.
int OwnMark(const Image& i) {
  return Count(i, 200, 30, 280, 272, [](const unsigned char* p) { return p[0] > 200 && p[1] > 170 && p[2] < 60; });
}

// Every thing of the field in its own look, each class present where it must be.
void ExpectField(const Image& i, const std::string& where) {
  EXPECT_GT(OnField(i, Floor), 2000) << where << ": the floor, calm sage";
  EXPECT_GT(OnField(i, Hard), 8000) << where << ": the hard blocks, grey";
  EXPECT_GT(OnField(i, Brick), 1500) << where << ": the soft blocks, warm brick";
  EXPECT_GT(OnField(i, HeroRed), 100) << where << ": the player's red hero";
}

// A story battle of the red hero: its start, a bomb's "SET!" sign over the player, the blast's
// "BOOM!" sign once it goes off, and the enemies, violet, once they come into view.
TEST(BattleLook, StoryBattle) {
  LookRun run("1_story", "mode 0\ntype 5\nchara 5\ntime 1\n");
  const int running = run.Running();
  ASSERT_GT(running, 0);
  const int set = running + 20, walk = set + 4, boom = set + kFuseVblanks + 12, later = running + 900;
  const std::string script = Press("circle", set) + std::to_string(walk) + "-" + std::to_string(walk + 36) +
                             " pad right\n" + std::to_string(later - 400) + "-" + std::to_string(later - 200) +
                             " pad down\n";
  const std::string log = run.Start(script, later + 4, {running + 2, set + 12, boom, later});
  ASSERT_NE(log.find("krakel: message 3 at 1 1"), std::string::npos) << log;
  ASSERT_NE(log.find("krakel: message 4 at 1 1"), std::string::npos) << log;

  const Image start = run.Shot(running + 2, "start");
  ExpectField(start, "story start");
  EXPECT_EQ(Digits(start, {55, 71, 87, 103, 119, 135}, 3), "000000") << "the score in one digit style";
  EXPECT_EQ(Digits(start, {214, 230, 256, 272}, 3), "0100") << "the clock at one minute";
  EXPECT_EQ(Stock(start), '0') << "the gauge's stock in the same style";
  EXPECT_EQ(InPlate(start, 3, 150, 20, 330, 80), 0) << "no sign before the bomb";
  EXPECT_GT(OwnMark(start), 80) << "the player marked by its arrow";

  // The sign stands over the player's cell at the top of the view: its plate in the colour of
  // bomb messages with white letters on it, not a number card.
  const Image setSign = run.Shot(set + 12, "SET sign");
  EXPECT_GT(InPlate(setSign, 3, 150, 20, 330, 80), 300) << "the SET! plate";
  EXPECT_GT(Lit(setSign, 150, 20, 330, 80), 60) << "its word";
  const Image boomSign = run.Shot(boom, "BOOM sign");
  EXPECT_GT(InPlate(boomSign, 4, 60, 20, 330, 80), 300) << "the BOOM! plate";
  const Image walked = run.Shot(later, "walked down");
  EXPECT_GT(OnField(walked, Enemy), 100) << "an enemy in view, in violet, unlike every hero";
}

// A challenge battle: the field as in the story, then the player's loss and the result panel with
// its SCORE and TIME labels over the digits, in the same style as the status display.
TEST(BattleLook, ChallengeBattle) {
  LookRun run("2_challenge", "mode 2\ntype 15\nchara 0\ntime 1\n");
  const int running = run.Running();
  ASSERT_GT(running, 0);
  const std::string log = run.Start("", running + 1300, {running + 2, running + 1290});
  const int ended = VcountOf(log, R"(krakel: phase 4 result 1 elapsed \d+ vcount (\d+))");
  ASSERT_GT(ended, 0) << "the idle player loses\n" << log;
  ASSERT_LT(ended + 600, running + 1290) << log;
  ExpectField(run.Shot(running + 2, "start"), "challenge start");
  const Image panel = run.Shot(running + 1290, "result panel");
  EXPECT_GT(Count(panel, 149, 112, 194, 128, [](const unsigned char* p) { return p[2] > 140 && p[0] < 80; }), 300)
      << "the SCORE label's ground";
  EXPECT_GT(Lit(panel, 149, 112, 194, 128), 30) << "its word";
  EXPECT_EQ(Digits(panel, {233, 249, 265, 281, 297, 313}, 109), "000000") << "the score";
  EXPECT_EQ(Digits(panel, {244, 260}, 149).find('?'), std::string::npos) << "the minutes left";
}

// A versus battle against three computer players: the own hero and the other heroes in their
// colours on the arena's floor, between its grey blocks and brick; a block bombed open shows the
// item it held.
TEST(BattleLook, VersusBattle) {
  LookRun run("3_versus", "mode 0\ntype 21\nnpc 3\nchara 5\ntime 1\n");
  const int running = run.Running();
  ASSERT_GT(running, 0);
  // Up two cells to (1, 7), right two, a bomb by the soft blocks at (3, 6) and (4, 7), back left.
  auto hold = [running](const char* button, int from) {
    return std::to_string(running + from) + "-" + std::to_string(running + from + 32) + " pad " + button + "\n";
  };
  const std::string script = hold("up", 40) + hold("right", 80) + Press("circle", running + 120) + hold("left", 124);
  const int opened = running + 420;
  const std::string log = run.Start(script, opened + 4, {running + 2, opened});
  const Image start = run.Shot(running + 2, "start");
  ExpectField(start, "versus start");
  EXPECT_EQ(OnField(start, Enemy), 0) << "no enemy figure: every opponent is a hero";
  EXPECT_GT(OwnMark(start), 80) << "the own hero marked among the others";
  ASSERT_NE(log.find("krakel: blast 3 7 power 1"), std::string::npos) << log;
  // The fire-up item the burnt block at (3, 6) held: a small red tile with its flame drawn on it.
  const Image item = run.Shot(opened, "fire up item");
  const int tile = Count(item, 300, 100, 360, 160, [](const unsigned char* p) { return p[0] > 150 && p[1] < 60 && p[2] < 60; });
  const int flame = Count(item, 300, 100, 360, 160, [](const unsigned char* p) { return p[0] > 150 && p[1] > 70 && p[1] < 160 && p[2] < 60; });
  EXPECT_GT(tile, 120) << "the tile";
  EXPECT_GT(flame, 10) << "its flame";
}

// A damaged sign model and a missing mark picture are logged; the battle plays on without them,
// its bomb and blast as ever.
TEST(BattleLook, DamagedLooks) {
  LookRun run("4_damaged", "mode 0\ntype 5\nchara 5\ntime 1\n");
  std::ofstream(run.DiscFile("PSP_GAME/USRDIR/krakel/datasrc/font/ef_01.qms.psp.qmr"), std::ios::trunc) << "damaged";
  fs::remove(run.DiscFile("PSP_GAME/USRDIR/krakel/datasrc/char/own.gim"));
  const int running = run.Running();
  ASSERT_GT(running, 0);
  const int set = running + 20;
  const std::string log = run.Start(Press("circle", set), set + kFuseVblanks + 20, {set + 12});
  EXPECT_NE(log.find("krakel: no model ef_01.qms.psp.qmr"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel: own mark has no picture own"), std::string::npos) << log;
  EXPECT_NE(log.find("krakel: blast 1 1 power 1"), std::string::npos) << "the battle plays on\n" << log;
  const Image shot = run.Shot(set + 12, "SET sign missing");
  EXPECT_EQ(InPlate(shot, 3, 150, 20, 330, 80), 0) << "no sign without its model";
  EXPECT_EQ(OwnMark(shot), 0) << "no mark without its picture";
  ExpectField(shot, "damaged");
}

}  // namespace
