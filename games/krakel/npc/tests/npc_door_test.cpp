// An enemy that a bombed door lets out on a custom hero's story stage of the built disc takes a
// slot whose enemy has died: its computer player starts afresh, without the dead one's plan, mode
// and timers, walks by its own brain and keeps its skill back until its start delay has run out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/tests/btl_harness.h"
#include "games/krakel/npc/npc.h"

namespace {

struct DoorCase {
  int type, hero;    // the stage and player 0's hero
  int chara, delay;  // the enemy let out and its start delay (frames)
};

class DoorEnemy : public BattleOnDisc {
 protected:
  void LetOut(const DoorCase& c);
  // A story stage of player 0's hero with the real brains for its computer players; player 0
  // stands still.
  void OnStage(int type, int hero, const std::function<void()>& body) {
    Run(kBtlModeStory, type, [&] {
      BtlSetupSetChara(0, hero);
      BtlNpcInstall();
      Stage(type);
      BtlNpcInstall();  // over the scripted pads the stage's harness gives every slot
      BtlSetupSetKind(0, 1);
      pads.fill(0);
      UntilObjectsMove();
      body();
    });
  }
};

// A cell with nothing on it in player 0's row or column, three to five cells from it: in reach of
// the door enemy's skill once the enemy may use it.
std::pair<int, int> CellInLine() {
  const SprObj* player = BtlCharaGet(0);
  if (!player) return {-1, -1};
  const int px = player->x >> 12, py = player->y >> 12;
  for (int d = 3; d <= 5; ++d)
    for (const auto& [x, y] : {std::pair{px + d, py}, std::pair{px, py + d}})
      if (FieldMapGetAttr(unsigned(x), unsigned(y)) == 0) return {x, y};
  return {-1, -1};
}

}  // namespace

void DoorEnemy::LetOut(const DoorCase& c) {
  OnStage(c.type, c.hero, [&] {
    SprObj* dead = BtlCharaGet(1);
    ASSERT_NE(dead, nullptr);
    // The enemy of slot 1 mid-plan when it dies.
    BtlNpc* npc = BtlNpcGet(1);
    ASSERT_NE(npc, nullptr);
    npc->mode = 10;
    npc->prevMode = 3;
    npc->state = kNpcRun;
    npc->modeTimer = npc->actTimer = 999;
    npc->padDir = BPAD_LEFT;
    npc->pathLength = 5;
    BtlCharaDie(dead, kPsKilled);
    for (int f = 0; f < 300 && BtlCharaGet(1); ++f) LoopFrames(1);
    ASSERT_EQ(BtlCharaGet(1), nullptr) << "its death ended";

    const auto [x, y] = CellInLine();
    ASSERT_GT(x, 0);
    ASSERT_EQ(BtlCharaSpawnAt(1, x, y), 0);
    SprObj* door = BtlCharaGet(1);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->type, c.chara);
    EXPECT_EQ(BtlSetupGetKind(1), 2) << "a computer player";
    EXPECT_EQ(npc->mode, 0);
    EXPECT_EQ(npc->state, kNpcWait);
    EXPECT_EQ(npc->padDir, 0);
    EXPECT_EQ(npc->pathLength, 0);
    EXPECT_EQ(npc->actTimer, 0);
    EXPECT_EQ(npc->modeTimer, c.delay) << "its start delay";

    // Its brain walks it from its second re-plan turn on; the start delay holds back what it
    // does to the player: character 18 stops to use its skill on a player in line (its mode 2)
    // only once the delay has run out.
    constexpr int kWatched = 600;  // frames
    int moved = -1, timerWhenMoved = -1, skill = -1;
    for (int f = 1; f <= kWatched; ++f) {
      LoopFrames(1);
      if (!BtlCharaGet(1)) break;
      if (moved < 0 && ((door->x >> 12) != x || (door->y >> 12) != y)) moved = f, timerWhenMoved = npc->modeTimer;
      if (skill < 0 && npc->mode == 2) skill = f;
    }
    EXPECT_GT(moved, 0) << "it walks off its cell";
    if (c.delay) {
      EXPECT_EQ(timerWhenMoved, c.delay - moved) << "the delay runs down a frame at a time";
    }
    if (c.chara == 18) {
      EXPECT_GT(skill, 0) << "its stop for its skill, the player in line";
      EXPECT_GE(skill, c.delay) << "not before its start delay has run out";
    }
  });
}

// Against a custom hero the door lets out character 18 with a start delay of 210 frames, against a
// plain hero character 17 without one.
TEST_F(DoorEnemy, AgainstACustomHeroItStartsCleanWithItsDelayAndWalks) { LetOut({5, 5, 18, 210}); }
TEST_F(DoorEnemy, AgainstAPlainHeroItStartsCleanAtOnceAndWalks) { LetOut({0, 0, 17, 0}); }

// A disc without the door enemy's model lets nobody out: the slot is left empty and out, so the
// judge does not wait for it, and the battle goes on.
TEST_F(DoorEnemy, WithoutItsModelTheSlotStaysEmpty) {
  std::filesystem::remove(chars / (std::string(BtlCharaModelName(17)) + ".qms.psp.qmr"));
  OnStage(0, 0, [&] {
    SprObj* dead = BtlCharaGet(1);
    ASSERT_NE(dead, nullptr);
    BtlCharaDie(dead, kPsKilled);
    for (int f = 0; f < 300 && BtlCharaGet(1); ++f) LoopFrames(1);
    const auto [x, y] = CellInLine();
    EXPECT_EQ(BtlCharaSpawnAt(1, x, y), -1);
    EXPECT_EQ(BtlCharaGet(1), nullptr);
    EXPECT_EQ(BtlSetupGetKind(1), 0);
    EXPECT_EQ(BtlPsGetState(1), kPsOut);
    LoopFrames(10);
    EXPECT_EQ(BtlGetPhase(), kPhaseRun) << "the battle runs on";
  });
}
