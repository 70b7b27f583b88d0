// The boss entrance: when it runs, the camera's sway, and the falling and walking bosses' frames.
#include <vector>

#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/npc/npc_entry.h"
#include "games/krakel/npc/tests/npc_field.h"

namespace {

class BossEntry : public NpcField {
 protected:
  // A boss battle of the mode and game type with the player in slot 0 and `boss` in slot 1.
  SprObj* Boss(int boss, int mode = kBtlModeStory, int type = 14) {
    Open(15, 11, mode);
    BtlSetupSetGameType(type);
    Place(0, 0, 7, 8);
    return Place(1, boss, 7, 4);
  }
  // Frames until the entrance ends, with the z and shake signal of each.
  struct Frame {
    int z, signal;
  };
  static std::vector<Frame> Run(NpcEntry& e) {
    std::vector<Frame> frames;
    for (int f = 0; f < kNpcEntryMostFrames && e.step != kNpcEntryDone; ++f) {
      NpcEntryStep(e);
      frames.push_back({e.chara->z, BtlStageGetSignal()});
    }
    return frames;
  }
};

TEST_F(BossEntry, RunsOnlyForABossInStoryOrChallengeBossStages) {
  const std::tuple<int, int, int, bool> cases[] = {  // mode, type, boss, entrance
      {kBtlModeStory, 14, 27, true}, {kBtlModeChallenge, 14, 31, true}, {kBtlModeStory, 38, 29, true},
      {kBtlModeVersus, 14, 27, false}, {kBtlModeStory, 13, 27, false}, {kBtlModeStory, 14, 26, false},
  };
  for (const auto& [mode, type, boss, entrance] : cases) {
    Boss(boss, mode, type);
    EXPECT_EQ(NpcEntryApplies(), entrance) << mode << " " << type << " " << boss;
    TearDown();
  }
}

TEST_F(BossEntry, SwayRunsByTheShakeStrength) {
  for (const auto& [strength, expected] :
       {std::pair{3, std::vector<float>{20, -40, -20, 40, 20, -40, -20, 40}},
        {1, std::vector<float>{20, 0, -20, 0, 20, 0, -20, 0}}}) {
    NpcSway s{};
    for (std::size_t i = 0; i < expected.size(); ++i) {
      NpcSwayStep(s, strength);
      EXPECT_FLOAT_EQ(s.sway, expected[i]) << "strength " << strength << " frame " << i;
    }
  }
}

TEST_F(BossEntry, Boss27WaitsDropsShakesAndRests) {
  Boss(27);
  NpcEntry e;
  NpcEntryStart(e);
  const std::vector<Frame> frames = Run(e);
  ASSERT_EQ(e.step, kNpcEntryDone);
  ASSERT_EQ(frames.size(), 1u + 60 + 5 + 15 + 30);  // the first frame raises the boss
  for (int f = 0; f <= 60; ++f) EXPECT_EQ(frames[f].z, -51200) << f;
  for (int f = 0; f < 5; ++f) EXPECT_EQ(frames[61 + f].z, -51200 + 10240 * (f + 1)) << f;
  for (int f = 65; f < 80; ++f) EXPECT_EQ(frames[f].signal, 3) << f;
  for (std::size_t f = 80; f < frames.size(); ++f) EXPECT_EQ(frames[f].signal, 0) << f;
  EXPECT_EQ(e.chara->z, 0);
}

TEST_F(BossEntry, Boss30WalksItsLegsAndRises) {
  SprObj* boss = Boss(30);
  SprObjSetSpeed(boss, 512);
  NpcEntry e;
  NpcEntryStart(e);
  const std::vector<Frame> frames = Run(e);
  ASSERT_EQ(e.step, kNpcEntryDone);
  // 44 frames in, then legs of 32, 16, 16 and 8 frames (each begun by a turning frame), 30 of rising.
  EXPECT_EQ(frames.size(), 1u + 44 + 4 + 32 + 16 + 16 + 8 + 1 + 30 + 1);
  EXPECT_EQ(e.chara->z, -3840 + 64 * 30);

  SprObjSetSpeed(Boss(30), 0);
  NpcEntryStart(e);
  const std::vector<Frame> still = Run(e);
  EXPECT_EQ(e.step, kNpcEntryDone) << "a boss without speed ends its legs at once";
  EXPECT_LT(still.size(), 50u);
}

}  // namespace
