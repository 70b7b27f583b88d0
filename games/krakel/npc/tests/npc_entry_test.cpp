// The boss entrance: when it runs, the camera's sway, and the falling and walking bosses' frames.
#include <cmath>
#include <vector>

#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/btl_motion.h"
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
  void TearDown() override {
    BtlCharaSetModelIf(nullptr);
    NpcField::TearDown();
  }
  // Frames until the entrance ends, with the position, scale and shake signal of each.
  struct Frame {
    int x, y, z, signal;
    float scale, turn;  // of the model
    int lift;
    int shown;  // the boss's effect frames in the world
  };
  static std::vector<Frame> Run(NpcEntry& e) {
    std::vector<Frame> frames;
    for (int f = 0; f < kNpcEntryMostFrames && e.step != kNpcEntryDone; ++f) {
      NpcEntryStep(e);
      ++now;
      frames.push_back({e.chara->x, e.chara->y, e.chara->z, BtlStageGetSignal(), scale, turn, e.lift, e.shown});
    }
    return frames;
  }

  // After Boss: a model whose every motion lasts `loop` seconds and runs on with the frames of Run; it keeps
  // the motions played and the last scale set.
  static inline int now = 0, playedAt = 0;
  static inline float loop = 1.2f, scale = -1.0f, turn = 0.0f;
  static inline std::vector<int> played;
  static void Model(float seconds) {
    now = playedAt = 0;
    loop = seconds;
    scale = -1.0f;
    turn = 0.0f;
    played.clear();
    static const BtlCharaModelIf model{
        [](const SprObj*) { return kBtlMotions; },
        [](const SprObj*, int motion, const BtlMotionPlay&) {
          played.push_back(motion);
          playedAt = now;
        },
        [](const SprObj*) { return std::fmod(float(now - playedAt) / 30.0f, loop); },
        [](const SprObj*, float s, float t) {
          scale = s;
          turn = t;
        },
        nullptr};
    BtlCharaSetModelIf(&model);
  }
  // The entrance of `boss` at the speed, run to its end; the first frame is where it appears.
  std::vector<Frame> Enter(int boss, int speed, int col, int row, int z) {
    SprObj* obj = Boss(boss);
    Model(1.2f);
    SprObjSetSpeed(obj, speed);
    NpcEntry e;
    NpcEntryStart(e);
    std::vector<Frame> frames = Run(e);
    EXPECT_EQ(e.step, kNpcEntryDone);
    EXPECT_EQ(Cell(frames.at(0).x), col);
    EXPECT_EQ(Cell(frames[0].y), row);
    EXPECT_EQ(frames[0].z, z);
    return frames;
  }
  // The cell of a sub-cell position (negative ones round down).
  static int Cell(int v) { return v >> 12; }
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
  Model(1.2f);
  SprObjSetSpeed(boss, 512);
  NpcEntry e;
  NpcEntryStart(e);
  const std::vector<Frame> frames = Run(e);
  ASSERT_EQ(e.step, kNpcEntryDone);
  // 44 frames in, then legs of 32, 16, 16 and 8 frames (each begun by a turning frame), 30 of rising.
  EXPECT_EQ(frames.size(), 1u + 44 + 4 + 32 + 16 + 16 + 8 + 1 + 30 + 1);
  EXPECT_EQ(e.chara->z, -3840 + 64 * 30);
  EXPECT_EQ((std::vector<int>{2, 0}), played) << "its walk, then standing once it has risen";

  SprObjSetSpeed(Boss(30), 0);
  NpcEntryStart(e);
  const std::vector<Frame> still = Run(e);
  EXPECT_EQ(e.step, kNpcEntryDone) << "a boss without speed ends its legs at once";
  EXPECT_LT(still.size(), 50u);
}

TEST_F(BossEntry, EveryBossEndsOnTheFloorAtFullSizeWithTheSignalClear) {
  for (const int speed : {512, 0}) {
    for (int boss = 27; boss <= 31; ++boss) {
      SprObj* obj = Boss(boss);
      Model(1.2f);
      SprObjSetSpeed(obj, speed);
      NpcEntry e;
      NpcEntryStart(e);
      const std::vector<Frame> frames = Run(e);
      EXPECT_EQ(e.step, kNpcEntryDone) << boss << " at speed " << speed;
      EXPECT_GT(frames.size(), 30u) << boss << " at speed " << speed << " has an entrance";
      if (boss != 30) {
        EXPECT_EQ(obj->z, 0) << boss << " at speed " << speed;
      }
      EXPECT_EQ(BtlStageGetSignal(), 0) << boss;
      if (boss != 30 && boss != 31) {
        EXPECT_FLOAT_EQ(scale, 1.0f) << boss << " at speed " << speed;
      }
      TearDown();
    }
  }
}

// The entrance moves the boss without the walk's marking: at its end the boss's bit stands on the
// cell it came to, and on no other cell of the field.
TEST_F(BossEntry, BossMarksTheCellItEndsOn) {
  for (int boss = 27; boss <= 31; ++boss) {
    SprObj* obj = Boss(boss);
    SprObjSetSpeed(obj, 512);
    NpcEntry e;
    NpcEntryStart(e);
    Run(e);
    NpcEntryFinish(e);
    const int col = Cell(obj->x), row = Cell(obj->y);
    for (int y = 0; y < BtlGetMapHeight(); ++y)
      for (int x = 0; x < BtlGetMapWidth(); ++x)
        EXPECT_EQ((FieldMapGetAttr(unsigned(x), unsigned(y)) & obj->cellBit) != 0, x == col && y == row)
            << "boss " << boss << " at (" << x << ", " << y << ")";
    TearDown();
  }
}

TEST_F(BossEntry, Boss28RunsBelowTheFieldAndBackThenComesDownToItsStartAndRises) {
  const std::vector<Frame> frames = Enter(28, 512, 20, 5, 5760);
  const int w = BtlGetMapWidth();
  int west = 99, east = -99, north = 99;
  std::size_t rising = 0;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    west = std::min(west, Cell(frames[f].x));
    if (west == -4) east = std::max(east, Cell(frames[f].x));
    north = std::min(north, Cell(frames[f].y));
    EXPECT_EQ(frames[f].signal, 0) << "boss 28 lands without a shake, frame " << f;
    if (!rising && frames[f].z < 0) rising = f;
  }
  // 24 cells west of column 20, then east to three past the field and back to column -4.
  EXPECT_EQ(west, -4);
  EXPECT_EQ(east, w + 3);
  EXPECT_EQ(north, -4);
  std::size_t above = 0;  // the first frame on row -4: the runs below the field are over
  while (above < frames.size() && Cell(frames[above].y) != -4) ++above;
  ASSERT_LT(above, frames.size());
  EXPECT_EQ(Cell(frames[above - 1].x), -4) << "the run back ends at column -4";
  EXPECT_EQ(Cell(frames[above].x), 7) << "it comes down over its start column";
  ASSERT_GT(rising, 0u);
  for (std::size_t f = rising; f < rising + 100 && f < frames.size(); ++f) EXPECT_EQ(Cell(frames[f].x), 7) << f;
  // Down from row -4 to its start row, then up onto the floor by 128 a frame, growing by 0.2.
  const std::size_t landed = rising + (4 + 4) * 4096 / 1024 + 2;  // a turning frame either side
  ASSERT_LT(landed + 30, frames.size());
  EXPECT_EQ(frames[landed].z, -3840 + 128);
  EXPECT_FLOAT_EQ(frames[landed].scale, 0.2f);
  EXPECT_EQ(frames[landed + 29].z, 0);
  EXPECT_EQ(Cell(frames.back().y), 4);
  EXPECT_EQ((std::vector<int>{3, 5, 0}), played);
}

TEST_F(BossEntry, HopperHopsRoundASquareLeapsAndFallsOntoItsStart) {
  const std::vector<Frame> frames = Enter(29, 512, 7, 6, 0);
  // Each hop walks only in the motion's 0.5..1.0 s, two cells east, three north, two west.
  std::vector<std::pair<int, int>> hops;
  int x = frames[0].x, y = frames[0].y;
  int lowest = 0;
  for (const Frame& f : frames) {
    if ((f.x != x || f.y != y) && f.z == 0) hops.emplace_back(f.x - x, f.y - y);
    x = f.x;
    y = f.y;
    lowest = std::max(lowest, f.z);
  }
  int east = 0, north = 0, west = 0;
  for (const auto& [dx, dy] : hops) {
    east += dx > 0 ? dx : 0;
    west += dx < 0 ? -dx : 0;
    north += dy < 0 ? -dy : 0;
    EXPECT_TRUE(dx == 1024 || dx == -1024 || dy == -1024) << dx << " " << dy;
  }
  EXPECT_EQ(east, 8192);
  EXPECT_EQ(north, 12288);
  EXPECT_EQ(west, 8192);
  // Its model stands half turned (facing north) and lifted a cell; on each hop it turns to the
  // way it hops.
  EXPECT_FLOAT_EQ(frames[0].turn, 3.14159265f);
  EXPECT_EQ(frames[0].lift, 4096);
  x = frames[0].x;
  y = frames[0].y;
  for (const Frame& f : frames) {
    if ((f.x != x || f.y != y) && f.z == 0) {
      const float want = f.x > x ? -3.14159265f / 2 : f.x < x ? 3.14159265f / 2 : 3.14159265f;
      EXPECT_FLOAT_EQ(f.turn, want) << f.x - x << " " << f.y - y;
      EXPECT_EQ(f.lift, 4096);
    }
    x = f.x;
    y = f.y;
  }
  EXPECT_EQ(lowest, 10 * 10240) << "the leap sinks it out of sight";
  // It falls back onto its start cell from 51200 above in five frames, growing by 0.2.
  std::size_t falling = 0;
  for (std::size_t f = 0; f < frames.size(); ++f)
    if (frames[f].z == -51200 + 10240) {
      falling = f;
      break;
    }
  ASSERT_GT(falling, 0u);
  EXPECT_FLOAT_EQ(frames[falling].scale, 0.2f);
  EXPECT_EQ(frames[falling].lift, 0) << "lowered again before the fall";
  EXPECT_EQ(frames[falling + 3].z, -10240);
  EXPECT_EQ(frames[falling + 4].z, 0);
  EXPECT_EQ(frames[falling + 4].signal, 3);
  EXPECT_EQ(Cell(frames[falling].x), 7);
  EXPECT_EQ(Cell(frames[falling].y), 4);
  EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 1, 0, 4, 0, 5, 0}), played);
  NpcEntry e{};
  e.chara = BtlPsGetObj(1);
  NpcEntryFinish(e);
  EXPECT_FLOAT_EQ(turn, 0.0f) << "the battle draws it facing the camera";
  EXPECT_FLOAT_EQ(scale, 1.0f);
}

// The entrance runs until it ends, the engine's loop-exit flag is raised or 1800 frames have run.
TEST_F(BossEntry, EntranceEndsByItsStepsTheLoopExitOrItsFrameCap) {
  const std::tuple<int, int, int, bool> cases[] = {  // step, frames run, loop exit, goes on
      {0, 0, 0, true}, {3, 1799, 0, true}, {0, 0, 1, false}, {3, 1800, 0, false}, {kNpcEntryDone, 10, 0, false}};
  for (const auto& [step, frames, exit, on] : cases) {
    NpcEntry e{};
    e.step = std::uint8_t(step);
    vlibSetLoopExit(exit);
    EXPECT_EQ(NpcEntryGoesOn(e, frames), on) << step << " " << frames << " " << exit;
    vlibSetLoopExit(0);
  }
}

TEST_F(BossEntry, HopperWhoseMotionNeverReachesHalfASecondStillEnds) {
  SprObj* boss = Boss(29);
  Model(0.3f);  // the motion loops before 0.5 s
  SprObjSetSpeed(boss, 512);
  NpcEntry e;
  NpcEntryStart(e);
  const std::vector<Frame> frames = Run(e);
  EXPECT_EQ(e.step, kNpcEntryDone);
  EXPECT_LT(frames.size(), 600u);
  EXPECT_EQ(boss->z, 0);
  for (std::size_t f = 0; f < frames.size() && frames[f].z == 0; ++f) {
    EXPECT_EQ(frames[f].x, frames[0].x) << "no hop moved it, frame " << f;
    EXPECT_EQ(frames[f].y, frames[0].y) << "no hop moved it, frame " << f;
  }
}

TEST_F(BossEntry, Boss31FliesItsLegsSettlesAndPoses) {
  const std::vector<Frame> frames = Enter(31, 512, 18, 3, -5120);
  // 92 frames west, 28 south, 28 east, 21 north and 14 west, at 576 a frame.
  EXPECT_EQ(frames.back().x - frames[0].x, (-92 + 28 - 14) * 576);
  EXPECT_EQ(frames.back().y - frames[0].y, (28 - 21) * 576);
  int descents = 0;
  for (std::size_t f = 1; f < frames.size(); ++f) {
    if (frames[f].z != frames[f - 1].z) {
      EXPECT_EQ(frames[f].z - frames[f - 1].z, 1024) << f;
      ++descents;
    }
    EXPECT_EQ(frames[f].signal, 0) << f;
  }
  EXPECT_EQ(descents, 5);
  EXPECT_EQ((std::vector<int>{3, 4, 0, 5, 0}), played);
}

// Boss 31's two blooms come into the world on the second frame of its flight and go when it
// settles (count 40 of step 4); its four sparkles come on the 12th frame of its pose and go on
// the entrance's last frame.
TEST_F(BossEntry, Boss31ShowsItsTwoBloomsThenItsFourSparkles) {
  const std::vector<Frame> frames = Enter(31, 512, 18, 3, -5120);
  std::vector<std::pair<std::size_t, int>> changes;  // frame, effect frames shown from it on
  int shown = 0;
  for (std::size_t f = 0; f < frames.size(); ++f)
    if (frames[f].shown != shown) changes.emplace_back(f, shown = frames[f].shown);
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[0], std::pair(std::size_t(2), 0x3)) << "the flight's second frame";
  EXPECT_EQ(changes[1].second, 0);
  EXPECT_EQ(changes[2].second, 0x3c);
  EXPECT_EQ(changes[3], std::pair(frames.size() - 1, 0)) << "gone with the entrance's last frame";
  // Between the blooms going and the sparkles coming: the rest of the settling (19 frames and the
  // turn to face 0), 15 of standing and 12 of the pose.
  EXPECT_EQ(changes[2].first - changes[1].first, 19u + 1u + 15u + 12u);
}

}  // namespace
