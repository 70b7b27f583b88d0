// The revenant brain: its walk along the arena edge, its target choice and its throws.
#include "games/krakel/npc/tests/npc_field.h"

namespace {

using NpcRevenants = NpcField;

TEST_F(NpcRevenants, EdgeMoveAlongAndAroundTheArena) {
  Open(15, 11);  // mx 30037, my 21845
  struct Case {
    int x, y, facing, px, py, pad;
  };
  const Case cases[] = {
      {8192, 0, 0, 40960, 12288, 0x28},     // along the edge, far
      {40960 - 1365 - 256, 0, 0, 40960, 12288, 0},  // within 256 along the edge
      {40960 - 1365 - 257, 0, 0, 40960, 12288, 8},  // near: no 0x20
      {40960, 0, 0, 8192, 12288, 0x22},
      {8192, 0, 0, 8192, 40000, 0x21},      // point in the far half: round the corner
      {40000, 0, 0, 40000, 40000, 0x21},
      {8192, 0, 0, 40000, 40000, 0x28},
      {40000, 0, 2, 40000, 8192, 0x24},
      {8192, 0, 2, 40000, 8192, 0x28},
      {0, 8192, 1, 8192, 40000, 0x21},
      {0, 8192, 1, 40000, 40000, 0x21},     // along the edge towards the point: down, far
      {0, 40000, 1, 40000, 40000 + 1365 + 300, 0x1},
      {0, 40000, 1, 40000, 40000 + 1365 - 256, 0},
      {0, 40000, 1, 40000, 8192, 0x24},
      {0, 8192, 3, 40000, 8192, 0x28},
      {0, 30000, 3, 40000, 8192, 0x24},
      {0, 0, 4, 0, 0, 0x20},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NpcEdgeMove(c.x, c.y, c.facing, c.px, c.py), c.pad)
        << c.x << "," << c.y << " facing " << c.facing << " to " << c.px << "," << c.py;
}

TEST_F(NpcRevenants, TargetChosenAbout3In256AtLevel0AndHalfAtLevel3) {
  Open(15, 11);
  Place(1, 1, 5, 5);
  Place(2, 2, 7, 7);
  for (const auto& [level, low, high] : {std::tuple{0, 0.008, 0.016}, {3, 0.46, 0.54}}) {
    BtlNpc& npc = Npc(0, 0, 3, 3, level);
    npc.target = 1;
    npc.rvTargets = 0x6;
    vlibRandSeed(12345);
    int chosen = 0;
    constexpr int kChoices = 100000;
    for (int i = 0; i < kChoices; ++i) {
      npc.rvRetarget = 0;
      npc.rvTarget = -1;
      NpcRevenantTarget(npc);
      if (npc.rvTarget >= 0) {
        ++chosen;
        EXPECT_TRUE(npc.rvTarget == 1 || npc.rvTarget == 2);
      } else {
        ASSERT_GE(npc.rvGoalX, 1);
        ASSERT_LE(npc.rvGoalX, 13);
        ASSERT_GE(npc.rvGoalY, 1);
        ASSERT_LE(npc.rvGoalY, 9);
      }
      ASSERT_GE(npc.rvRetarget, 60);
      ASSERT_LE(npc.rvRetarget, 120);
    }
    EXPECT_GT(double(chosen) / kChoices, low) << level;
    EXPECT_LT(double(chosen) / kChoices, high) << level;
  }
}

TEST_F(NpcRevenants, UnhittableTargetIsDroppedAtTheNextChoice) {
  Open(15, 11);
  Place(1, 1, 5, 5);
  BtlNpc& npc = Npc(0, 0, 3, 3, 3);
  npc.rvTarget = 1;
  npc.rvRetarget = 50;
  BtlPsSetReturnTime(1, 60);
  NpcRevenantTarget(npc);
  EXPECT_EQ(npc.rvTarget, 1);
  EXPECT_EQ(npc.rvRetarget, 49);
  BtlPsSetReturnTime(1, 61);
  NpcRevenantTarget(npc);
  EXPECT_NE(npc.rvTarget, 1);  // dropped; the new choice cannot take an unhittable one
  EXPECT_GE(npc.rvRetarget, 60);
}

TEST_F(NpcRevenants, ThrowTimerRestartsOnlyAfterFiring) {
  Open(15, 11);
  BtlNpc& npc = Npc(0, 0, 3, 0, 0);
  npc.chara->kind = 17;
  npc.chara->action = 4;  // may move and throw
  npc.rvRetarget = 1000;  // no target changes
  npc.rvTarget = -1;
  npc.rvGoalX = 3;
  npc.rvGoalY = 5;
  SprObjSetDir(npc.chara, 0);
  NpcRevenant(npc);
  const int wait = npc.rvThrowWait;
  ASSERT_GE(wait, 1 + 15 - 1);
  ASSERT_LE(wait, 1 + 45 - 1);
  int frames = 1;
  for (; npc.padDir != 0x10; ++frames) {
    const int before = npc.rvThrowWait;
    NpcRevenant(npc);
    if (npc.padDir != 0x10) {
      EXPECT_EQ(npc.rvThrowWait, before - 1);
    }
    ASSERT_LT(frames, 100);
  }
  EXPECT_EQ(frames, wait + 1);  // the first frame started the timer and counted it once
  EXPECT_EQ(npc.rvThrowWait, 0);
  NpcRevenant(npc);
  EXPECT_GT(npc.rvThrowWait, 0);  // restarted after the throw
  // Unable to throw: no timer starts.
  npc.rvThrowWait = 0;
  npc.chara->action = 2;
  NpcRevenant(npc);
  EXPECT_EQ(npc.rvThrowWait, 0);
}

}  // namespace
