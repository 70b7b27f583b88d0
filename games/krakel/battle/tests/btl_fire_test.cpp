// Blasts laid out over an emptied field and burnt frame by frame: arm timing beside blocks, the
// burn's phases, piercing, explosion ids and their chain counters, the area patterns, the field's
// edges, cells reached twice and a full pool.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "games/krakel/battle/tests/bomb_field.h"
#include "games/krakel/battle/tests/fake_gimmicks.h"

namespace {

using Cell = std::pair<int, int>;

}  // namespace

class Blasts : public BombField {
 protected:
  // The frame (counted from the lay-out) on which each cell first burns, over `frames` frames;
  // frame 0 is the lay-out itself.
  std::map<Cell, int> LitFrames(int frames) {
    std::map<Cell, int> lit;
    auto scan = [&](int frame) {
      for (int r = 0; r < BtlGetMapHeight(); ++r)
        for (int c = 0; c < BtlGetMapWidth(); ++c)
          if (Burning(c, r) && !lit.count({c, r})) lit[{c, r}] = frame;
    };
    scan(0);
    for (int f = 1; f <= frames; ++f) {
      Run(1);
      scan(f);
    }
    return lit;
  }
};

TEST_F(Blasts, ArmBesideHardBlockIsEmptyOthersLightEveryTwoFrames) {
  Open(0);
  Mark(6, 5, CELL_HARD);
  BtlFireEntry(5, 5, 2, 0, 0, 0, -1);
  EXPECT_EQ(BtlFireCount(-1), 7);
  const std::map<Cell, int> expected{{{5, 5}, 0}, {{5, 6}, 2}, {{5, 7}, 4}, {{4, 5}, 2},
                                     {{3, 5}, 4}, {{5, 4}, 2}, {{5, 3}, 4}};
  EXPECT_EQ(LitFrames(6), expected);
}

TEST_F(Blasts, IgnitionThenFlameThenClearedOnTheNextUpdate) {
  struct Case {
    int kind;
    int lastBurningFrame;  // 3 frames of ignition, the flame's ticks / 2, one to end
  } cases[] = {{0, 25}, {kFireKindLongBurn, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Open(0);
    BtlFireEntry(5, 5, 0, c.kind, 0, 0, -1);
    Run(c.lastBurningFrame);
    EXPECT_TRUE(Burning(5, 5));
    Run(1);
    EXPECT_FALSE(Burning(5, 5));
    EXPECT_GT(BtlFireCount(-1), 0);  // the joining pieces end a frame later
    Run(2);
    EXPECT_EQ(BtlFireCount(-1), 0);
    TearDown();
  }
}

TEST_F(Blasts, PiercingArmHitsEverySoftBlockAndBurnsOnlyFreeCells) {
  struct Case {
    int kind;
    std::vector<std::pair<int, int>> hits;  // (col * 100 + row, delay)
    std::set<Cell> burnt;
  } cases[] = {
      {kFireKindPierce, {{405, -4}, {605, -12}}, {{3, 5}, {5, 5}, {7, 5}}},
      {0, {{405, -4}}, {{3, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Open(0);
    Mark(4, 5, CELL_SOFT);
    Mark(6, 5, CELL_SOFT);
    BtlFireEntry(3, 5, 4, c.kind, 0, 0, -1);
    // Only the arm to the right is looked at: the others run over the open field.
    std::set<Cell> row;
    for (const auto& [cell, frame] : LitFrames(10))
      if (cell.second == 5 && cell.first >= 3) row.insert(cell);
    EXPECT_EQ(softHits, c.hits);
    EXPECT_EQ(row, c.burnt);
    TearDown();
  }
}

TEST_F(Blasts, IdsWrapAfterThirtyNineAndAReusedIdStartsWithoutChains) {
  Open(0);
  std::vector<int> ids;
  for (int n = 0; n < 41; ++n) {
    BtlFireEntry(5, 5, 0, 0, 0, 0, -1);
    ids.push_back(BtlFireCurrentId());
    if (n == 0) {
      SetChainBomb(5, 5);
      SetChainChar(5, 5);
      SetChainChar(5, 5);
      EXPECT_EQ(BtlFireGetBombChain(5, 5), 1);
      EXPECT_EQ(BtlFireGetCharChain(5, 5), 2);
    }
  }
  EXPECT_EQ(ids.front(), 1);
  EXPECT_EQ(ids[38], 39);
  EXPECT_EQ(ids[39], 0);
  EXPECT_EQ(ids[40], 1);
  EXPECT_EQ(BtlFireGetBombChain(5, 5), 0);
  EXPECT_EQ(BtlFireGetCharChain(5, 5), 0);
  EXPECT_EQ(BtlFireCount(-1), 1);  // every explosion took the cell's blast over
}

TEST_F(Blasts, AreaPatternsBySize) {
  struct Case {
    int power;
    int cells;
    bool diagonals;
  } cases[] = {{5, 21, false}, {3, 9, true}, {2, 1, false}, {9, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.power);
    Open(0);
    BtlFireEntry(5, 5, c.power, kFireKindArea, 0, 0, -1);
    const auto lit = LitFrames(8);
    EXPECT_EQ(int(lit.size()), c.cells);
    for (const Cell& d : {Cell{4, 4}, Cell{6, 4}, Cell{4, 6}, Cell{6, 6}}) EXPECT_EQ(lit.count(d) == 1, c.diagonals);
    TearDown();
  }
}

TEST_F(Blasts, EdgesStopTheFireOutsideVersusAndWrapInIt) {
  struct Case {
    int mode;
    std::set<Cell> leftArm;
  } cases[] = {{kBtlModeStory, {}}, {kBtlModeVersus, {{0, 5}, {26, 5}, {25, 5}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Open(c.mode);
    BtlFireEntry(1, 5, 3, 0, 0, 0, -1);
    BtlFireEntry(5, 1, 3, 0, 0, 0, -1);
    std::set<Cell> left;
    bool rowZero = false;
    for (const auto& [cell, frame] : LitFrames(8)) {
      if (cell.second == 5 && cell.first != 1 && (cell.first < 1 || cell.first > 4)) left.insert(cell);
      rowZero = rowZero || cell.second == 0;
    }
    EXPECT_EQ(left, c.leftArm);
    EXPECT_EQ(rowZero, c.mode == kBtlModeVersus);
    TearDown();
  }
}

TEST_F(Blasts, ABurningCellReachedAgainBurnsAnewForTheNewExplosion) {
  Open(0);
  BtlFireEntry(5, 5, 2, 0, 0, 0, -1);
  Run(6);
  ASSERT_TRUE(Burning(5, 6));
  const int before = BtlFireCount(-1);
  BtlFireEntry(5, 8, 2, 0, 3, 0, -1);
  const BtlFire* fire = BtlFireGetAt(5, 6);
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->owner, 3);
  EXPECT_EQ(fire->id, BtlFireCurrentId());
  EXPECT_EQ(fire->timer, -8);  // two cells from the new centre
  EXPECT_EQ(fire->phase, 0);
  EXPECT_EQ(BtlFireCount(-1), before + 7);  // (5, 7) and (5, 6) were taken over, not added
  EXPECT_EQ(BtlFireCount(3), 9);
}

TEST_F(Blasts, AFullPoolLeavesACellUnburntAndTheArmGoesOn) {
  Open(0);
  for (int n = 0; n < kFireCapacity - 2; ++n) BtlFireEntry(10 + n % 16, 1 + n / 16, 0, 0, 0, 0, -1);
  ASSERT_EQ(BtlFireCount(-1), kFireCapacity - 2);
  SprObj* far = BtlBombSet(owner, 0, 1, 3, 6);
  ASSERT_NE(far, nullptr);
  BtlFireEntry(3, 3, 3, kFireKindOneWay, 0, 0, 0);  // down
  EXPECT_EQ(BtlFireCount(-1), kFireCapacity);
  EXPECT_EQ(BtlFireGetAt(3, 5), nullptr);
  EXPECT_EQ(far->action, kBombIgnited);  // the arm went on past the unburnt cell
}

TEST(BlastDirections, ASkullIsKnockedAwayAlongTheLongerWayFromTheCentre) {
  struct Case {
    int dx, dy;
    int dir;  // -1: either of the two ways
  } cases[] = {{0, 0, 0}, {0, 2, 0}, {-1, 0, 1}, {0, -3, 2}, {2, 0, 3}, {-2, 1, 1},
               {1, -2, 2}, {2, 1, 3},  {-1, 2, 0}, {1, 1, -1}, {-2, -2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    if (c.dir >= 0) {
      EXPECT_EQ(BtlFireDirFrom(5 + c.dx, 5 + c.dy, 5, 5), c.dir);
      continue;
    }
    std::set<int> seen;
    for (int n = 0; n < 64; ++n) seen.insert(BtlFireDirFrom(5 + c.dx, 5 + c.dy, 5, 5));
    const std::set<int> both{c.dy > 0 ? 0 : 2, c.dx < 0 ? 1 : 3};
    EXPECT_EQ(seen, both) << "a diagonal draws between its two ways";
  }
}

TEST_F(Blasts, GimmickCellsTurnTheArmOrHearOfTheFire) {
  // A power-3 arm runs right from (5, 5) over a gimmick at (6, 5).
  struct Case {
    const char* name;
    int family, attr;
    std::vector<int> events;  // event * 100 + object, in order
    std::vector<Cell> burnt, spared;
  } cases[] = {
      {"family 13, attribute 0: told as it is reached and as it clears", 13, 0, {0, 100}, {{7, 5}, {8, 5}}, {}},
      {"family 13, attribute 1: told as it clears", 13, 1, {100}, {{7, 5}}, {}},
      {"family 8, attribute 1: turns down", 8, 1, {}, {{6, 5}, {6, 6}, {6, 7}}, {{7, 5}}},
      {"family 8, attribute 0: stops", 8, 0, {}, {}, {{6, 5}, {7, 5}}},
      {"no family", 0, 0, {}, {{6, 5}, {7, 5}, {8, 5}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(0);
    def.gimmickFamily = std::uint8_t(c.family);
    InstallFakes(def, {{6, 5, c.attr}});
    BtlFireEntry(5, 5, 3, 0, 0, 0, -1);
    const auto lit = LitFrames(40);
    EXPECT_EQ(gEvents, c.events);
    for (const Cell& d : c.burnt) EXPECT_EQ(lit.count(d), 1u) << d.first << ", " << d.second;
    for (const Cell& d : c.spared) EXPECT_EQ(lit.count(d), 0u) << d.first << ", " << d.second;
    BtlStageReleaseGimmicks();
    TearDown();
  }
}
