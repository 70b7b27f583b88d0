// Bosses 28, 29 and 31 on the boss stage's emptied, walled 15 x 11 field: boss 28's hops by its
// pattern and landing tables, boss 29's gathering and flight, boss 31's flight and its line of
// kicked bombs. The boss is the character of slot 1, driven by scripted pad words.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "engine/gu/vlibgu.h"
#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/btl_boss.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/tests/bomb_field.h"

namespace {

constexpr int kBossStage = 14;  // 15 x 11
constexpr int kDown = 0, kLeft = 1, kUp = 2, kRight = 3;

int Col(const SprObj* o) { return o->x >> 12; }
int Row(const SprObj* o) { return o->y >> 12; }
int Shadow(const SprObj* o) { return o->chara.shadowTenths; }

// The shadow sizes (tenths) of n frames that start at `from` and change by `step` a frame, held
// between 0 and the full size.
std::vector<int> Ramp(int from, int step, int limit, int n) {
  std::vector<int> out;
  for (int f = 1; f <= n; ++f) out.push_back(step < 0 ? std::max(from + f * step, limit) : std::min(from + f * step, limit));
  return out;
}

class Bosses : public BombField {
 protected:
  void Open(int chara, int col, int row, int dir) {
    if (open) TearDown();
    open = true;
    OpenActing(kBtlModeStory, kBossStage);
    FieldMapClearAttr(1, 1, owner->cellBit);
    SprObjSetPos(owner, 1 * 4096 + 2048, 9 * 4096 + 1792, 0);  // the player out of the way
    FieldMapSetAttr(1, 9, owner->cellBit);
    boss = Place(1, chara, col, row);
    SprObjSetDir(boss, dir);
    BtlPsSetHp(1, 5);
    BtlPsSetItem(1, kItemBombUp, 4);
    BtlBossResetHops();
    BtlStageGet()->signal = 0;
  }
  void TearDown() override {
    if (!open) return;
    open = false;
    vlibGuSetFrameFeedback(0, 0, 0, 0, 0);
    BombField::TearDown();
  }
  void Press(std::uint16_t button) {
    pads[1] = button;
    Run(1);
    pads[1] = 0;
  }
  bool OwnBit() const { return FieldMapGetAttr(unsigned(Col(boss)), unsigned(Row(boss))) & boss->cellBit; }
  bool open = false;
  SprObj* boss = nullptr;
};

// With 5 hit points boss 28 hops by patterns 0, 2, 0 and again 0: each cycle one hop under the
// ground and three (pattern 0) or one (pattern 2) in the air, entering at the landing table's
// cells outside the border, and with hop patterns other than 3 it never comes down.
TEST_F(Bosses, Boss28HopsByItsPatternAndLandingTables) {
  Open(28, 7, 5, kRight);
  vlibRandSeed(5);
  Press(BPAD_TRIANGLE);
  ASSERT_EQ(boss->action, kActBossWindUp);
  EXPECT_TRUE(std::count(messages.begin(), messages.end(), 18));
  ASSERT_GT(RunUntil(boss, kActBossSkill, 20), 0);
  EXPECT_EQ(SprObjGetCounter(boss, 0), 90);
  EXPECT_EQ(Shadow(boss), kShadowFull);
  Run(1);
  EXPECT_FALSE(OwnBit()) << "it leaves its cell as it rises";
  EXPECT_LT(boss->z, 0);
  std::vector<int> rise{Shadow(boss)};
  for (int f = 0; f < 60 && boss->mode == 2; ++f) {
    Run(1);
    rise.push_back(Shadow(boss));
  }
  ASSERT_EQ(boss->mode, 3);
  EXPECT_EQ(rise, Ramp(10, -1, 5, 45)) << "0.1 smaller a frame of its 45 down to half";

  std::vector<int> patterns{BtlBossGetHops().pattern};
  std::vector<int> signs;  // per hop begun: +1 under the ground, -1 in the air
  std::vector<int> shadows;  // per hop begun: 0 under the ground, half in the air
  std::set<std::pair<int, int>> entries;
  const std::set<std::pair<int, int>> landing{{5, -1}, {9, -1}, {2, -1}, {7, -1}, {12, -1}, {5, 11}, {9, 11},
                                              {2, 11}, {7, 11}, {12, 11}, {-1, 5}, {-1, 2}, {-1, 8},
                                              {15, 5}, {15, 2}, {15, 8}};
  int cycle = BtlBossGetHops().cycle, counter = BtlBossGetHops().counter;
  for (int f = 0; f < 1500; ++f) {
    const std::int32_t x = boss->x, y = boss->y;
    Run(1);
    ASSERT_EQ(boss->action, kActBossSkill) << "frame " << f;
    if (std::abs(boss->x - x) > 2 * 4096 || std::abs(boss->y - y) > 2 * 4096) {
      entries.insert({boss->x >> 12, boss->y >> 12});
      EXPECT_TRUE(landing.count({boss->x >> 12, boss->y >> 12})) << (boss->x >> 12) << "," << (boss->y >> 12);
    }
    const BtlBossHops& hops = BtlBossGetHops();
    if (hops.counter > counter) {
      signs.push_back(boss->z > 0 ? 1 : -1);
      shadows.push_back(Shadow(boss));
    }
    if (hops.cycle != cycle) patterns.push_back(hops.pattern);
    cycle = hops.cycle;
    counter = hops.counter;
  }
  ASSERT_GE(patterns.size(), 4u);
  EXPECT_EQ(std::vector(patterns.begin(), patterns.begin() + 4), (std::vector<int>{0, 2, 0, 0}));
  ASSERT_GE(signs.size(), 10u);
  EXPECT_EQ(std::vector(signs.begin(), signs.begin() + 10), (std::vector<int>{1, -1, -1, -1, 1, -1, 1, -1, -1, -1}));
  ASSERT_EQ(shadows.size(), signs.size());
  for (std::size_t i = 0; i < signs.size(); ++i) EXPECT_EQ(shadows[i], signs[i] > 0 ? 0 : 5) << "hop " << i;
  EXPECT_GE(entries.size(), 3u);
  const auto sides = std::count_if(entries.begin(), entries.end(), [](auto e) { return e.first == -1 || e.first == 15; });
  EXPECT_GT(sides, 0) << "from the sides";
  EXPECT_GT(int(entries.size()) - int(sides), 0) << "from above or below";
  EXPECT_EQ(boss->mode, 3) << "it is still hopping";
}

// The last hop of pattern 3 is aimed at a random odd column. For one behind the boss the hop runs
// as far the way it goes (a negative time would never run out); the boss comes down on its cell.
TEST_F(Bosses, Boss28AimsItsLastHopAtARandomCellEvenBehindIt) {
  for (const bool behind : {true, false}) {
    Open(28, 7, 5, kRight);
    // Half-way through pattern 3's one underground hop, going right: the hop turns to the left.
    std::uint32_t seed = 1;
    for (;; ++seed) {
      ASSERT_LT(seed, 1000u);
      vlibRandSeed(seed);
      const int line = 2 * RandRange(0, 6) + 1;
      if (behind ? line > 7 : line < 7) break;
    }
    vlibRandSeed(seed);
    const int line = 2 * RandRange(0, 6) + 1;
    vlibRandSeed(seed);
    BtlBossHops& hops = BtlBossGetHops();
    hops = {3, kRight, 1, 0};
    FieldMapClearAttr(7, 5, boss->cellBit);
    boss->mode = 3;
    boss->z = 5760;
    boss->chara.shadowTenths = 0;
    SprObjSetAction(boss, kActBossSkill);
    SprObjSetCounter(boss, 0, 2);
    Run(1);
    EXPECT_GT(SprObjGetCounter(boss, 0), 0) << behind;
    EXPECT_LT(boss->z, 0) << "the last hop is in the air";
    // By frame: half a shadow up in the air; coming down (from the frame after the turn to
    // sub-mode 4) and landed, the full one.
    std::vector<int> air, descent;
    int frames = 0;
    for (; frames < 300 && boss->action != kActNeutral; ++frames) {
      (boss->mode == 3 ? air : descent).push_back(Shadow(boss));
      Run(1);
    }
    ASSERT_EQ(boss->action, kActNeutral) << "the hop ends, behind: " << behind;
    EXPECT_EQ(air, std::vector<int>(air.size(), 5));
    ASSERT_EQ(descent.size(), 31u) << "60 ticks down, then the landing";
    EXPECT_EQ(descent[0], 5) << "the frame it turns to come down";
    EXPECT_EQ(std::vector(descent.begin() + 1, descent.end()), std::vector<int>(30, kShadowFull));
    EXPECT_EQ(Shadow(boss), kShadowFull);
    EXPECT_EQ(boss->z, 0);
    EXPECT_EQ(Col(boss), behind ? 14 - line : line) << "as far as the line, along its hop";
    EXPECT_TRUE(OwnBit());
    EXPECT_EQ(boss->mode, 0);
    EXPECT_EQ(BtlPsGetSkill(1), 0);
  }
}

// A survived hit on the low hop goes on hopping, by the pattern of the hit points left.
TEST_F(Bosses, Boss28GoesOnHoppingAfterASurvivedHit) {
  Open(28, 7, 5, kRight);
  BtlBossHops& hops = BtlBossGetHops();
  hops = {0, kRight, 2, 2};
  FieldMapClearAttr(7, 5, boss->cellBit);
  boss->mode = 3;
  boss->z = -2560;
  BtlPsSetItem(1, kItemSpeedUp, 3);
  BtlPsSetItem(1, kItemSpeedDown, 3);
  SprObjSetAction(boss, kActBossSkill);
  SprObjSetCounter(boss, 0, 100);
  Mark(7, 5, CELL_FIRE);
  Mark(8, 5, CELL_FIRE);
  Run(1);
  ASSERT_EQ(boss->action, kActHit);
  EXPECT_EQ(BtlPsGetHp(1), 4);
  EXPECT_EQ(boss->z, -2560) << "hit in the air it stays up";
  FieldMapClearAttr(7, 5, CELL_FIRE);
  FieldMapClearAttr(8, 5, CELL_FIRE);
  ASSERT_GT(RunUntil(boss, kActBossSkill, 40), 0);
  EXPECT_EQ(boss->mode, 3);
  EXPECT_EQ(hops.cycle, 0);
  EXPECT_EQ(hops.counter, 0);
  EXPECT_EQ(hops.pattern, 2) << "4 hit points, pattern counter 0";
  EXPECT_EQ(BtlPsGetItem(1, kItemSpeedDown), 0);
  EXPECT_EQ(SprObjGetCounter(boss, 0), (15 - Col(boss)) * 4096 / SprObjGetSpeed(boss) * 2)
      << "towards the edge it faces";
}

// Boss 29 gathers the bombs round it, flies up out of reach dropping its bombs from high above and
// comes down with the stage's signal 3 and the shake; a survived hit ends its skill.
TEST_F(Bosses, Boss29GathersFliesAndLands) {
  Open(29, 7, 5, kDown);
  BtlPsSetItem(0, kItemBombUp, 4);
  SprObj* near = BtlBombSet(owner, 0, 1, 8, 6);
  SprObj* far = BtlBombSet(owner, 0, 1, 10, 5);
  ASSERT_NE(near, nullptr);
  ASSERT_NE(far, nullptr);
  Run(5);  // a fading bomb lasts as long as its fuse has burnt
  Press(BPAD_TRIANGLE);
  Run(1);
  ASSERT_EQ(boss->action, kActBossSkill);
  EXPECT_EQ(boss->mode, 2);
  Run(1);
  EXPECT_EQ(near->action, kBombFading);
  EXPECT_NE(far->action, kBombFading);
  EXPECT_EQ(SprObjGetCounter(boss, 0), 25) << "held while it finds bombs";
  ASSERT_GT(RunUntil(boss, kActNeutral, 200), 0);
  EXPECT_EQ(boss->mode, 0);

  Press(BPAD_SQUARE);
  ASSERT_EQ(boss->action, kActBossWindUp);
  ASSERT_GT(RunUntil(boss, kActBossSkill, 30), 0);
  EXPECT_EQ(Shadow(boss), kShadowFull);
  Run(1);
  EXPECT_FALSE(OwnBit());
  EXPECT_EQ(boss->z, -6400);
  std::vector<int> rise{Shadow(boss)};
  for (int f = 0; f < 20 && boss->action != kActNeutral; ++f) {
    Run(1);
    rise.push_back(Shadow(boss));
  }
  ASSERT_EQ(boss->action, kActNeutral);
  EXPECT_EQ(rise, Ramp(10, -2, 0, 6)) << "0.2 smaller a frame of its 5 up, none left";
  EXPECT_EQ(boss->mode, 4) << "it flies on";
  EXPECT_EQ(boss->z, -5 * 6400);
  EXPECT_EQ(SetBomb(boss, 7, 5), 0);
  SprObj* dropped = SprObjFindBombAt(7, 5);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(dropped->action, kBombFalling);
  EXPECT_EQ(dropped->z, -51200) << "12.5 cells above";
  BtlBombRemove(dropped);

  Mark(7, 5, CELL_FIRE);  // out of reach up there
  Run(1);
  EXPECT_EQ(BtlPsGetHp(1), 5);
  EXPECT_EQ(Shadow(boss), 0) << "none while it is up";
  FieldMapClearAttr(7, 5, CELL_FIRE);
  Press(BPAD_SQUARE);
  ASSERT_EQ(boss->action, kActBossWindUp);
  EXPECT_EQ(boss->mode, 5);
  ASSERT_GT(RunUntil(boss, kActBossSkill, 30), 0);
  EXPECT_EQ(Shadow(boss), 0);
  int landedAt = -1;
  std::vector<int> fall;  // by frame of the landing skill, while the timer runs above 30
  for (int f = 0; f < 40 && landedAt < 0; ++f) {
    Run(1);
    fall.push_back(Shadow(boss));
    if (boss->z == 0) landedAt = SprObjGetCounter(boss, 0);
  }
  EXPECT_GT(landedAt, 35);
  EXPECT_EQ(fall, Ramp(0, 2, kShadowFull, int(fall.size()))) << "0.2 larger a frame up to full";
  EXPECT_EQ(fall.size(), 5u);
  EXPECT_TRUE(OwnBit());
  EXPECT_EQ(BtlStageGetSignal(), 3);
  EXPECT_EQ(vlibGuGetFrameFeedbackAlpha(), 176);
  ASSERT_GT(RunUntil(boss, kActNeutral, 60), 0);
  EXPECT_EQ(BtlStageGetSignal(), 0);
  EXPECT_EQ(vlibGuGetFrameFeedbackAlpha(), 0);
  EXPECT_EQ(boss->mode, 0);
  EXPECT_EQ(BtlPsGetSkill(1), 0);

  Press(BPAD_TRIANGLE);
  Run(1);
  ASSERT_EQ(boss->mode, 2);
  SprObjSetAction(boss, kActHit);
  SprObjSetCounter(boss, 0, 2);
  Run(1);
  EXPECT_EQ(boss->action, kActNeutral);
  EXPECT_EQ(boss->mode, 0) << "a survived hit ends the skill";
}

// Boss 31 rises from its cell, flies by the pad out of reach of blasts and lands on triangle.
TEST_F(Bosses, Boss31FliesUntilTriangleAndLands) {
  Open(31, 7, 5, kDown);
  Press(BPAD_TRIANGLE);
  ASSERT_EQ(boss->action, kActBossWindUp);
  std::int32_t top = 0;
  while (boss->action == kActBossWindUp) {
    Run(1);
    top = std::min(top, boss->z);
  }
  EXPECT_EQ(top, -12 * 256) << "it rises for the last 12 frames";
  EXPECT_FALSE(OwnBit()) << "off its cell";
  ASSERT_EQ(boss->action, kActBossSkill);
  EXPECT_EQ(boss->mode, 3);
  EXPECT_TRUE(std::count(messages.begin(), messages.end(), 22));
  EXPECT_EQ(SprObjGetSpeed(boss), 512 + 3 * 64);
  pads[1] = BPAD_RIGHT;
  Run(24);
  pads[1] = 0;
  EXPECT_GE(Col(boss), 9) << "it flies by the pad";
  EXPECT_FALSE(OwnBit());
  Mark(Col(boss), Row(boss), CELL_FIRE);
  Run(1);
  EXPECT_EQ(BtlPsGetHp(1), 5) << "out of reach";
  FieldMapClearAttr(unsigned(Col(boss)), unsigned(Row(boss)), CELL_FIRE);
  Run(30);
  EXPECT_EQ(boss->action, kActBossSkill) << "the flight goes on";
  Press(BPAD_TRIANGLE);
  EXPECT_EQ(boss->mode, 4);
  EXPECT_EQ(SprObjGetSpeed(boss), 512);
  ASSERT_GT(RunUntil(boss, kActNeutral, 60), 0);
  EXPECT_EQ(boss->z, 0);
  EXPECT_TRUE(OwnBit());
  EXPECT_EQ(boss->mode, 0);
}

// Boss 31's three bombs two cells ahead, kicked at timer 46, stop on the middle line (pattern
// byte 1) or, the middle one, three cells before the far border (0).
TEST_F(Bosses, Boss31KicksThreeBombsThatStopByItsPatternByte) {
  struct Case {
    int col, row, dir, pattern;
    std::vector<std::pair<int, int>> line;  // the three cells, the middle last
    std::pair<int, int> middleStop;
  };
  const Case cases[] = {
      {7, 1, kDown, 1, {{5, 3}, {9, 3}, {7, 3}}, {7, 5}},
      {7, 1, kDown, 0, {{5, 3}, {9, 3}, {7, 3}}, {7, 7}},
      {5, 5, kRight, 0, {{7, 3}, {7, 7}, {7, 5}}, {11, 5}},
      {9, 5, kLeft, 0, {{7, 3}, {7, 7}, {7, 5}}, {3, 5}},
      {7, 9, kUp, 0, {{5, 7}, {9, 7}, {7, 7}}, {7, 3}},
      {1, 5, kRight, 1, {{3, 3}, {3, 7}, {3, 5}}, {7, 5}},
  };
  for (const Case& c : cases) {
    Open(31, c.col, c.row, c.dir);
    FieldMapClearAttr(1, 9, owner->cellBit);
    SprObjSetPos(owner, 13 * 4096 + 2048, 1 * 4096 + 1792, 0);
    FieldMapSetAttr(13, 1, owner->cellBit);
    Press(BPAD_SQUARE);
    ASSERT_EQ(boss->action, kActBossWindUp);
    ASSERT_GT(RunUntil(boss, kActBossSkill, 5), 0);
    EXPECT_EQ(SprObjGetCounter(boss, 0), 120);
    while (SprObjGetCounter(boss, 0) > 80) Run(1);
    std::vector<SprObj*> bombs;
    for (const auto& [col, row] : c.line) {
      bombs.push_back(BtlBombGetAt(col, row));
      EXPECT_NE(bombs.back(), nullptr) << col << "," << row;
    }
    EXPECT_TRUE(std::count(messages.begin(), messages.end(), 23));
    boss->chara.bossVariant = std::uint8_t(c.pattern);
    while (SprObjGetCounter(boss, 0) > 46) Run(1);
    for (SprObj* b : bombs) ASSERT_TRUE(b && b->action == kBombSliding);
    Run(40);
    const bool vertical = c.dir == kDown || c.dir == kUp;
    for (std::size_t i = 0; i < bombs.size(); ++i) {
      SprObj* b = bombs[i];
      EXPECT_NE(b->action, kBombSliding) << i;
      if (i == 2) {
        EXPECT_EQ(std::pair(Col(b), Row(b)), c.middleStop) << c.dir << " " << c.pattern;
      } else if (c.pattern == 1) {
        EXPECT_EQ(vertical ? Row(b) : Col(b), vertical ? 5 : 7) << "on the middle line";
      } else {
        EXPECT_EQ(vertical ? Row(b) : Col(b), c.dir == kDown ? 9 : c.dir == kUp ? 1 : c.dir == kRight ? 13 : 1)
            << "the outer ones slide on to the wall";
      }
    }
    ASSERT_GT(RunUntil(boss, kActNeutral, 100), 0);
    EXPECT_EQ(boss->partner, nullptr);
    EXPECT_EQ(boss->mode, 0);
  }
}

}  // namespace
