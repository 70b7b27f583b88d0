// The battle rules frame by frame on the fake host: entrance, race, spawns, timelines, hammer,
// stun, pause, finish and result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "engine/system/vlibdebug.h"
#include "games/veilrunner/tests/veil_fixture.h"

namespace {

// Plays battles on a fake host and checks them by exact ticks, positions, sounds and trace lines.
// A test builds a Battle, usually brings it to play with ToPlay, and scripts the random draws so
// that spawns are known; it then advances with Frame or Until. The rules' state is read from t.b,
// and what the rules asked of the outside world from t.host. Some tests write positions or
// counters in t.b directly to skip a long lead-up. A plain frame is two ticks of 1/60 second,
// which explains the rounding to even numbers in the expected times.
int Count(const std::vector<int>& v, int x) { return int(std::count(v.begin(), v.end(), x)); }
int StrikeLines(const std::vector<std::string>& traces, const char* what) {
  int n = 0;
  for (const std::string& t : traces)
    if (t.find("strike") != std::string::npos && t.find(what) != std::string::npos) ++n;
  return n;
}
// The first multiple of `step` at or after `tick`: when a frame of `step` ticks first reaches it.
int FirstFrameAt(int tick, int step) { return (tick + step - 1) / step * step; }

// ---- Entrance --------------------------------------------------------------------------------

TEST(Entrance, CountdownPicturesSixtyTicksApartFrom240AndPlayAt480) {
  // Steps that do not divide the tick marks show that an event comes on the first frame to reach
  // its mark, not on an exact match: with step 7 the picture due at 240 appears at 245 and play
  // begins at 483.
  for (int step : {2, 3, 7}) {
    SCOPED_TRACE(step);
    Battle t;
    int firstShown[4] = {-1, -1, -1, -1};
    while (t.b.state == kVeilEntrance) {
      t.Frame(0, step);
      // Only the first tick of each picture is kept; the -1 marks a picture not seen yet, so one
      // that is skipped fails the check below.
      if (t.b.countdownShown && firstShown[t.b.countdownIndex] < 0) firstShown[t.b.countdownIndex] = t.Ticks();
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(firstShown[k], FirstFrameAt(240 + 60 * k, step)) << "picture " << k;
    EXPECT_EQ(t.Ticks(), FirstFrameAt(480, step));
    EXPECT_EQ(t.host.cameraTicks, std::vector<int>{FirstFrameAt(240, step)});
    EXPECT_EQ(Count(t.host.sounds, 12), 3);
    EXPECT_EQ(Count(t.host.sounds, 13), 1);
    EXPECT_EQ(Count(t.host.sounds, 23), 1);
    EXPECT_FALSE(t.b.countdownShown);
  }
}

TEST(Entrance, HeroineStandsUntil120ThenEntersAndIdles) {
  Battle t;
  t.Until([&] { return t.Ticks() >= 118; });
  // count is used because operator[] would create the missing entry. At tick 118 no motion has
  // been started, and the next two-tick frame reaches 120.
  EXPECT_EQ(t.host.motions.count(std::make_pair(VeilModel::Heroine, 0)), 0u);
  t.Frame();
  EXPECT_EQ(t.host.Current(VeilModel::Heroine, 0), kHeroEntrance);
  t.Until([&] { return t.b.entranceStep == 2; });
  EXPECT_GE(t.Ticks(), 120 + 55);  // 0.916667 s of the entrance motion
  EXPECT_EQ(t.host.Current(VeilModel::Heroine, 0), kHeroIdle);
  EXPECT_TRUE((t.host.motions[{VeilModel::Heroine, 0}].clip.loop));
}

// ---- Race ------------------------------------------------------------------------------------

TEST(Race, WithoutPassesTheLordWinsOnPlayFrame2695AndStagesStopAtSeven) {
  // The highest number of enemies allowed at once, by difficulty; the race itself takes the same
  // number of frames on all three.
  const int maxAtOnce[3] = {5, 6, 8};
  for (int difficulty = 0; difficulty < 3; ++difficulty) {
    SCOPED_TRACE(difficulty);
    Battle t(difficulty);
    scriptedRand = noSpawns;
    t.ToPlay();
    std::vector<int> rises;
    int most = 0;
    while (t.b.outcome == kVeilRunning && t.b.playFrames < 5000) {
      const int stage = t.b.raceStage;
      t.Frame();
      if (t.b.raceStage != stage) rises.push_back(t.b.playFrames);
      most = std::max(most, t.b.maxActive);
    }
    EXPECT_EQ(t.b.outcome, kVeilWon);
    EXPECT_EQ(t.b.playFrames, 2695);
    // The rises come about every 269.5 frames, a tenth of the 2695-frame race: 269.5 gives 270,
    // 539 is exact, 808.5 gives 809. An eighth rise would fall at 2156, but the stage is held at
    // 7.
    EXPECT_EQ(rises, (std::vector<int>{270, 539, 809, 1078, 1348, 1617, 1887}));
    EXPECT_EQ(t.b.raceStage, 7);
    EXPECT_EQ(most, maxAtOnce[difficulty]);
    EXPECT_EQ(t.b.state, kVeilFinish);
    EXPECT_EQ(t.host.bgmStops, 1);
    EXPECT_EQ(Count(t.host.sounds, 14), 1);
    EXPECT_EQ(Count(t.host.sounds, 20), 1);
  }
}

TEST(Race, APassJumpsThePursuersAtOnceAndSpeedsThemFromTheNextFrame) {
  Battle t;
  t.ToPlay();
  scriptOneSpawn(2, 0);
  int before = t.b.pursuerPos;
  // The predicate stores the pursuers' position until the pass is counted, so before holds the
  // value from the frame just ahead of it.
  t.Until([&] {
    if (t.b.passedCount == 1) return true;
    before = t.b.pursuerPos;
    return false;
  });
  // The frame of the pass adds the 7200 jump to the old speed of 179 a tick, 7558 in all. The
  // extra 4 a tick shows only in the following frame, which moves 2 * 183 = 366.
  EXPECT_EQ(t.b.pursuerPos - before, 7200 + 2 * 179);
  before = t.b.pursuerPos;
  t.Frame();
  EXPECT_EQ(t.b.pursuerPos - before, 2 * (179 + 4));
  EXPECT_EQ(Count(t.host.sounds, 11), 1);
  EXPECT_NE(t.host.traces.back().find("pass on play frame"), std::string::npos);
}

TEST(Race, OutcomeOfOneFrameWinsBeforeCaught) {
  struct Case {
    int lord, pursuer, outcome;
  };
  // Both sides move 358 units in the frame, so the gap set here is still there when the outcome is
  // decided. In the first case the lord goes from 300 short of the goal to 58 past it, while the
  // pursuers are one unit ahead of him: the goal counts first.
  const Case cases[] = {
      {kVeilGoal - 300, kVeilGoal - 299, kVeilWon},    // past the goal and caught: won
      {kVeilGoal - 1000, kVeilGoal - 1000, kVeilLost},  // caught on the frame they meet
      {kVeilGoal - 1000, kVeilGoal - 1001, kVeilRunning},
      {kVeilGoal - 358, kVeilLordStart, kVeilRunning},  // exactly on the goal is not past it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lord);
    Battle t;
    scriptedRand = noSpawns;
    t.ToPlay();
    t.b.lordPos = c.lord, t.b.pursuerPos = c.pursuer;
    t.Frame();
    EXPECT_EQ(t.b.outcome, c.outcome);
    EXPECT_EQ(t.b.state, c.outcome == kVeilRunning ? kVeilPlay : kVeilFinish);
  }
}

// ---- Spawns ----------------------------------------------------------------------------------

TEST(Spawn, SeedOneOnEnteringPlaySpawnsOnFramesTwoFourSix) {
  Battle t;
  t.ToPlay();
  // The generator is seeded only after play is reached, so draws made earlier cannot shift the
  // sequence. A change in the number or order of draws in the rules changes the frames and holes
  // expected here.
  vlibRandSeed(1);
  for (int i = 0; i < 6; ++i) t.Frame();
  EXPECT_EQ(spawnLines(t.host.traces), (std::vector<SpawnLine>{{2, 2, 1, 0}, {4, 3, 3, 0}, {6, 7, 2, 0}}));
  for (int hole : {2, 3, 7}) EXPECT_TRUE(t.host.InWorld(VeilModel::Enemy, hole)) << hole;
  EXPECT_EQ(t.b.activeCount, 3);
}

TEST(Spawn, AnOccupiedHoleDrawsNothingMore) {
  Battle t;
  t.ToPlay();
  std::vector<int> draws;
  scriptedRand = [&](int n) -> std::uint32_t {
    draws.push_back(n);
    // The hole is the first draw divided by ten, so 20 picks hole 2. The answer 99 lets the spawn
    // through, and the draw below 4 follows it.
    return n == 79 ? 20u : n == 100 ? 99u : 1u;
  };
  t.Frame();
  EXPECT_EQ(draws, (std::vector<int>{79, 100, 4}));
  draws.clear();
  for (int i = 0; i < 5; ++i) t.Frame();
  // Hole 2 is still taken, so the five later frames stop after the hole draw. Drawing more here
  // would shift the random sequence of a seeded battle.
  EXPECT_EQ(draws, std::vector<int>(5, 79));
  EXPECT_EQ(spawnLines(t.host.traces).size(), 1u);
}

TEST(Spawn, FirstDecoyOnTheNinthSpawnThenEightMoreBeforeTheNext) {
  // Difficulty 2 allows eight enemies at once, as many as the holes the script fills in turn.
  Battle t(2);
  t.ToPlay();
  int nextHole = 0;
  // Every draw lets a spawn through and makes a due decoy; holes taken in turn.
  scriptedRand = [&](int n) -> std::uint32_t {
    if (n == 79) return std::uint32_t((nextHole++ % 8) * 10);
    return n == 100 ? 60u : 0u;
  };
  t.Until([&] { return spawnLines(t.host.traces).size() >= 19; }, 20000);
  const std::vector<SpawnLine> lines = spawnLines(t.host.traces);
  // Indexes 8 and 17 are the ninth and eighteenth spawns, so eight normal enemies lie before each
  // decoy.
  for (int i = 0; i < 19; ++i) EXPECT_EQ(lines[i].decoy, i == 8 || i == 17 ? 1 : 0) << "spawn " << i + 1;
}

// ---- Timelines -------------------------------------------------------------------------------

TEST(Timeline, StagesLastTheirTicksByKindAndDifficulty) {
  struct Case {
    int kind, difficulty;
    int ticks[5];
    float stage2From, stage2To;  // cover section, motion frames
  };
  // ticks[n] is how long stage n lasts, counted from 0; the sum for the first case is 240.
  // Difficulty shortens the waiting stage 3, 60 ticks to 45 in the third case. The feint, kind 3,
  // turns back after 10 ticks of stage 2 and takes one tick for each of the last two stages.
  const Case cases[] = {
      {0, 0, {10, 60, 60, 60, 50}, 20, 130},
      {1, 1, {10, 30, 90, 60, 50}, 20, 130},
      {2, 2, {10, 30, 60, 45, 50}, 20, 130},
      {3, 0, {10, 90, 10, 1, 1}, 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Battle t(c.difficulty);
    t.ToPlay();
    scriptOneSpawn(0, c.kind);
    // The start is taken before the spawning frame, because that frame's own ticks already count
    // towards stage 0.
    const int start = t.Ticks();
    t.Frame();
    ASSERT_EQ(t.b.holeActive[0], 1);
    int expected = 0;
    for (int stage = 1; stage <= 5; ++stage) {
      // A stage ends on a frame boundary, so an odd length is rounded up: 45 ticks take 46, and a
      // one-tick stage takes a whole frame of 2.
      expected += (c.ticks[stage - 1] + 1) / 2 * 2;  // frames of 2 ticks
      // The last round has no further stage to wait for and ends when the hole is emptied.
      t.Until([&] { return !t.b.holeActive[0] || t.b.holeStage[0] >= stage; });
      EXPECT_EQ(t.Ticks() - start, expected) << "stage " << stage;
      if (stage == 2) {
        const VeilClip& cover = t.host.motions[{VeilModel::Cover, 0}].clip;
        EXPECT_FLOAT_EQ(cover.start * 60, c.stage2From);
        EXPECT_FLOAT_EQ(cover.end * 60, c.stage2To);
        // The cover's section must be played in exactly the stage's ticks: 110 motion frames in 60
        // ticks for kind 0, 20 in 10 for the feint.
        EXPECT_FLOAT_EQ(cover.speed, std::abs(c.stage2To - c.stage2From) / float(c.ticks[2]));
      }
    }
    EXPECT_EQ(t.b.holeActive[0], 0);
    EXPECT_FALSE(t.host.InWorld(VeilModel::Enemy, 0));
    // Kinds 0 to 2 climb out and count as a pass when their timeline runs out; a feint does not.
    EXPECT_EQ(t.b.passedCount, c.kind <= 2 ? 1 : 0);
  }
}

// Presses circle whenever the hammer is free, over the whole life of the enemy in hole 0.
int StrikeUntilEmpty(Battle& t) {
  // The spawn happens in this frame, so the hole is active when the loop first tests it.
  t.Frame();
  int frames = 0;
  while (t.b.holeActive[0] && frames++ < 1000) t.Frame(t.b.playerAction == kVeilIdle ? kVeilPadCircle : 0);
  return frames;
}

TEST(Timeline, AFeintIsNeverHittable) {
  Battle t;
  t.ToPlay();
  scriptOneSpawn(0, 3);
  StrikeUntilEmpty(t);
  // A strike pressed near the end is still on its way when the hole empties; these 40 ticks give
  // it time to land and be traced.
  for (int i = 0; i < 20; ++i) t.Frame();
  EXPECT_GE(StrikeLines(t.host.traces, "miss"), 4);
  EXPECT_EQ(StrikeLines(t.host.traces, "hit"), 0);
}

TEST(Timeline, AHitFromCoverFrame130EndsAt260ElseAt0) {
  struct Case {
    int pressInStage;
    float hitEnd;
  };
  // Pressed at the start of stage 2, the strike lands while the cover is still running from 20 to
  // 130, so the motion goes back to 0. Pressed in stage 3, it lands with the cover at 130 or
  // beyond, and the motion runs on to 260.
  for (const Case& c : {Case{2, 0.0f}, Case{3, 260.0f}}) {
    SCOPED_TRACE(c.pressInStage);
    Battle t;
    t.ToPlay();
    scriptOneSpawn(0, 0);
    t.Until([&] { return t.b.holeStage[0] == c.pressInStage; });
    t.Frame(kVeilPadCircle);
    t.Until([&] { return t.b.holeKind[0] == 4; }, 20);
    // A hit turns the enemy into kind 4. The check is fatal because the wait is limited, and the
    // start and end frames below mean nothing without a hit.
    ASSERT_EQ(t.b.holeKind[0], 4);
    EXPECT_EQ(t.b.hitStartFrame[0] >= 130.0f, c.hitEnd == 260.0f);
    EXPECT_EQ(t.b.hitEndFrame[0], c.hitEnd);
    // Knocked down: 60 ticks still, H ticks to the end frame, then three one-tick stages.
    const int landed = t.Ticks();
    t.Until([&] { return !t.b.holeActive[0]; });
    const int h = int(std::abs(t.b.hitStartFrame[0] - t.b.hitEndFrame[0]));
    // H is cut to a whole number and rounded up to an even one; the three one-tick stages take a
    // two-tick frame each, which gives the 6.
    EXPECT_EQ(t.Ticks() - landed, 60 + (h + 1) / 2 * 2 + 6);
    EXPECT_EQ(t.b.passedCount, 0);
  }
}

// ---- Hammer ----------------------------------------------------------------------------------

TEST(Hammer, TheStrikeLandsTwentyTicksAfterThePress) {
  Battle t;
  t.ToPlay();
  scriptOneSpawn(4, 0);
  t.Until([&] { return t.b.holeStage[4] == 2; });
  t.Frame(kVeilPadRight);
  // Measured after the press frame, so that frame's own ticks are not part of the 20.
  const int pressed = t.Ticks();
  EXPECT_EQ(t.b.facing, 2);
  t.Until([&] { return StrikeLines(t.host.traces, "hit") == 1; }, 30);
  EXPECT_EQ(t.Ticks() - pressed, 20);
  EXPECT_EQ(t.b.enemyState[4], 2);
  EXPECT_EQ(t.host.Current(VeilModel::Enemy, 4), kEnemyKnocked);
  EXPECT_EQ(Count(t.host.sounds, 6), 1);
  EXPECT_EQ(Count(t.host.sounds, 17), 1);
}

TEST(Hammer, HitsOnlyStagesTwoAndThree) {
  // The press is made when the enemy has at most `ticksLeft` ticks of `stage` to go; the strike
  // lands 20 ticks after it.
  struct Case {
    int stage, ticksLeft;
    bool hit;
  };
  const Case cases[] = {
      {0, 10, false},  // lands while the hole is still open and empty (stage 1)
      {1, 30, false},  // lands before the enemy rises
      {1, 10, true},   // lands as it rises (stage 2)
      {3, 30, true},   // lands while it waits
      {3, 10, false},  // it has left stage 3 for stage 4 when the strike lands
  };
  for (const Case& c : cases) {
    // Stage and ticks left are joined into one number, as two stages occur twice: 130 and 110 are
    // the two presses in stage 1.
    SCOPED_TRACE(c.stage * 100 + c.ticksLeft);
    Battle t;
    t.ToPlay();
    scriptOneSpawn(0, 0);
    t.Until([&] {
      // The press takes one more frame after this holds, so the strike lands about 22 ticks later.
      // With 30 ticks of stage 3 left it lands 8 before the end and hits; with 10 left it lands in
      // stage 4 and misses.
      return t.b.holeActive[0] && t.b.holeStage[0] == c.stage &&
             t.b.StageTicks(0, 0, c.stage) - t.b.holeTimer[0] <= c.ticksLeft;
    });
    t.Frame(kVeilPadCircle);
    t.Until([&] { return t.b.strikeCode[0] == 0; }, 30);
    EXPECT_EQ(StrikeLines(t.host.traces, "hit"), c.hit ? 1 : 0);
    EXPECT_EQ(StrikeLines(t.host.traces, "miss"), c.hit ? 0 : 1);
  }
}

TEST(Hammer, SecondSwingOnlyInTheLastQuarterSecondAndAThirdPressIsDiscarded) {
  struct Case {
    int framesAfterFirst;
    bool accepted;
  };
  // The swing lasts 18 ticks: 2 ticks in, 0.2667 s remain; 4 ticks in, 0.2333 s.
  for (const Case& c : {Case{1, false}, Case{2, true}, Case{8, true}}) {
    SCOPED_TRACE(c.framesAfterFirst);
    Battle t;
    scriptedRand = noSpawns;
    t.ToPlay();
    t.Frame(kVeilPadCircle);
    // The press frame after this loop is itself one of the counted frames, so for 1 the loop does
    // nothing and the second press follows directly.
    for (int i = 1; i < c.framesAfterFirst; ++i) t.Frame();
    t.Frame(kVeilPadCross);
    EXPECT_EQ(t.b.playerAction, c.accepted ? kVeilSwing2 : kVeilSwing);
    EXPECT_EQ(t.b.strikeCode[1], c.accepted ? 2 : 0);
    if (c.accepted) {
      t.Frame(kVeilPadSquare);  // a third press in the second swing
      EXPECT_EQ(t.b.playerAction, kVeilSwing2);
      EXPECT_EQ(t.b.strikeCode[2], 0);
    }
    t.Until([&] { return t.b.strikeCode[0] == 0 && t.b.strikeCode[1] == 0; }, 30);
    // No enemy is present, so each strike that was accepted leaves one miss line; the discarded
    // presses leave none.
    EXPECT_EQ(StrikeLines(t.host.traces, "miss"), c.accepted ? 2 : 1);
  }
}

TEST(Hammer, AtMostThreePendingStrikes) {
  Battle t;
  scriptedRand = noSpawns;
  t.ToPlay();
  // The three slots are filled by hand, so the press of UP, code 8, finds no free one. The swing
  // still plays, but hole 7 is never struck and the earlier codes keep their places.
  for (int i = 0; i < 3; ++i) t.b.strikeCode[i] = i + 1;
  t.Frame(kVeilPadUp);
  EXPECT_EQ(t.b.playerAction, kVeilSwing);  // the swing plays
  EXPECT_EQ(t.b.strikeCode[0], 1);
  EXPECT_EQ(t.b.strikeCode[1], 2);
  EXPECT_EQ(t.b.strikeCode[2], 3);
  t.Until([&] { return t.b.strikeCode[2] == 0; }, 30);
  EXPECT_EQ(StrikeLines(t.host.traces, "hole 7"), 0);
}

TEST(Hammer, ADecoyStunsFor180TicksOfPlayNotOfPause) {
  Battle t;
  t.ToPlay();
  // Eight earlier spawns make the next one the ninth, the first at which a decoy is due.
  t.b.spawnCount = 8;
  scriptOneSpawn(0, 0, true);
  t.Until([&] { return t.b.holeStage[0] == 2; });
  ASSERT_EQ(t.b.holeDecoy[0], 1);
  EXPECT_TRUE(t.host.InWorld(VeilModel::Helmet, 0));
  t.Frame(kVeilPadCircle);
  t.Until([&] { return t.b.penaltyActive == 1; }, 30);
  EXPECT_EQ(t.b.playerAction, kVeilStunned);
  EXPECT_TRUE(t.host.InWorld(VeilModel::Penalty, 0));
  EXPECT_EQ(Count(t.host.sounds, 8), 1);
  // The stun is measured in playTicks, which must not grow in the pause; total ticks would include
  // the 40 paused frames below.
  const int stunAt = t.b.playTicks;
  for (int i = 0; i < 10; ++i) t.Frame();
  t.Frame(kVeilPadCross);  // discarded while stunned
  EXPECT_EQ(t.b.strikeCode[0], 0);
  t.Frame(kVeilPadStart);
  const int timer = t.b.penaltyTimer;
  for (int i = 0; i < 40; ++i) t.Frame();
  EXPECT_EQ(t.b.state, kVeilPauseMenu);
  EXPECT_EQ(t.b.penaltyTimer, timer);
  t.Frame(kVeilPadStart);
  t.Until([&] { return !t.b.penaltyActive; }, 200);
  EXPECT_EQ(t.b.playTicks - stunAt, 180);
  EXPECT_EQ(t.b.playerAction, kVeilIdle);
  EXPECT_FALSE(t.host.InWorld(VeilModel::Penalty, 0));
}

TEST(Hammer, ASparkShowsOnceEvenAfterASlowFrame) {
  for (int hitFrameTicks : {2, 3, 5}) {
    SCOPED_TRACE(hitFrameTicks);
    Battle t;
    t.ToPlay();
    scriptOneSpawn(0, 0);
    t.Until([&] { return t.b.holeStage[0] == 2; });
    t.Frame(kVeilPadCircle);
    // A strike lands at 20 ticks, so at 18 the next frame decides it. Frames of 2, 3 and 5 ticks
    // bring the timer to 20, 21 and 23, and the overshoot must neither drop the spark nor show it
    // twice.
    t.Until([&] { return t.b.strikeCode[0] != 0 && t.b.strikeTimer[0] >= 18; }, 30);
    t.Frame(0, hitFrameTicks);
    ASSERT_EQ(t.b.enemyState[0], 2);
    for (int i = 0; i < 20; ++i) t.Frame();
    EXPECT_EQ(t.host.sparkEvents, (std::vector<std::string>{"create 0", "show 0", "remove 0"}));
    EXPECT_EQ(t.b.sparkLife[0], kVeilSparkIdle);
  }
}

TEST(Hammer, OneHoleCodeAFrameTheFirstInButtonOrder) {
  struct Case {
    std::uint32_t pressed;
    int code;
  };
  // Each pair sets a button against a later one in the order circle, cross, square, triangle,
  // right, down, left, up. The last pair shows that START does not take the place of a hole
  // button.
  const Case cases[] = {
      {kVeilPadCircle | kVeilPadUp, 1}, {kVeilPadCross | kVeilPadSquare, 2}, {kVeilPadSquare | kVeilPadRight, 3},
      {kVeilPadTriangle | kVeilPadRight, 4}, {kVeilPadRight | kVeilPadDown, 5}, {kVeilPadDown | kVeilPadLeft, 6},
      {kVeilPadLeft | kVeilPadUp, 7}, {kVeilPadUp | kVeilPadStart, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Battle t;
    scriptedRand = noSpawns;
    t.ToPlay();
    t.Frame(c.pressed);
    EXPECT_EQ(t.b.strikeCode[0], c.code);
    // Codes 1 to 4 turn the heroine to facing 1, codes 5 to 8 to facing 2.
    EXPECT_EQ(t.b.facing, c.code <= 4 ? 1 : 2);
  }
}

TEST(Hammer, APadReadThatFailsLeavesTheFrameWithoutInput) {
  Battle t;
  scriptedRand = noSpawns;
  t.ToPlay();
  t.host.padFails = true;
  t.Frame(kVeilPadCircle | kVeilPadStart);
  EXPECT_EQ(t.b.playerAction, kVeilIdle);
  EXPECT_EQ(t.b.state, kVeilPlay);
}

// ---- Pause -----------------------------------------------------------------------------------

TEST(Pause, FiveFramesToHalfDimThenMenu) {
  Battle t;
  scriptedRand = noSpawns;
  t.ToPlay();
  t.Frame(kVeilPadStart);
  EXPECT_EQ(t.b.state, kVeilPauseOpening);
  const VeilClip& hero = t.host.motions[{VeilModel::Heroine, 0}].clip;
  EXPECT_EQ(hero.start, hero.end);  // frozen
  int frames = 0;
  while (t.b.state == kVeilPauseOpening && frames < 20) t.Frame(), ++frames;
  // The frame of the START press is not counted; the five that follow add 0.1 each and end at 0.5.
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(t.b.fadeAlpha, 0.5f);
  // Taken in the pause menu and compared after closing has begun, to show that the race stands
  // still.
  const int lord = t.b.lordPos;
  t.Frame(kVeilPadDown);
  EXPECT_EQ(t.b.pauseCursor, 1);
  t.Frame(kVeilPadUp);
  EXPECT_EQ(t.b.pauseCursor, 0);
  t.Frame(kVeilPadStart);
  EXPECT_EQ(t.b.state, kVeilPauseClosing);
  EXPECT_EQ(t.b.lordPos, lord);
}

TEST(Pause, MotionsFreezeAndResumeToTheirStageEnd) {
  Battle t;
  t.ToPlay();
  scriptOneSpawn(0, 0);
  t.Until([&] { return t.b.holeStage[0] == 2 && t.b.holeTimer[0] >= 20; });
  t.Frame(kVeilPadStart);
  // A copy, not a reference: resuming replaces the host's clip, and the frozen start is needed for
  // the comparison.
  const VeilClip frozen = t.host.motions[{VeilModel::Cover, 0}].clip;
  EXPECT_EQ(frozen.start, frozen.end);
  const int timer = t.b.holeTimer[0];
  for (int i = 0; i < 30; ++i) t.Frame();
  EXPECT_EQ(t.b.holeTimer[0], timer);  // the timeline waits while paused
  t.Frame(kVeilPadStart);
  t.Until([&] { return t.b.state == kVeilPlay; });
  const VeilClip resumed = t.host.motions[{VeilModel::Cover, 0}].clip;
  EXPECT_FLOAT_EQ(resumed.start, frozen.start);
  EXPECT_FLOAT_EQ(resumed.end * 60, 130);
  // The resumed clip covers only the rest of the section but keeps the stage's full speed, 110
  // frames in 60 ticks, so the cover still reaches 130 when the stage ends.
  EXPECT_FLOAT_EQ(resumed.speed, 110.0f / 60);
}

TEST(Pause, AHoleButtonInTheClosingFadeSwingsOnTheFirstPlayFrame) {
  Battle t;
  scriptedRand = noSpawns;
  t.ToPlay();
  t.Frame(kVeilPadStart);
  t.Until([&] { return t.b.state == kVeilPauseMenu; });
  t.Frame(kVeilPadCircle);  // continue
  EXPECT_EQ(t.b.state, kVeilPauseClosing);
  t.Frame(kVeilPadCross);
  t.Until([&] { return t.b.state == kVeilPlay; });
  EXPECT_EQ(t.b.playerAction, kVeilIdle);
  // The press is held in inputCode through the fade; it is not used on the frame that returns to
  // play but on the one after.
  EXPECT_EQ(t.b.inputCode, 2);
  t.Frame();
  EXPECT_EQ(t.b.playerAction, kVeilSwing);
  EXPECT_EQ(t.b.strikeCode[0], 2);
}

TEST(Pause, QuitEndsAtOnceWithoutAResult) {
  Battle t;
  scriptedRand = noSpawns;
  t.ToPlay();
  t.Frame(kVeilPadStart);
  t.Until([&] { return t.b.state == kVeilPauseMenu; });
  t.Frame(kVeilPadDown);
  t.Frame(kVeilPadCircle);
  EXPECT_EQ(t.b.quit, 1);
  EXPECT_EQ(t.b.outcome, kVeilRunning);
  // Sounds 21 and 22 belong to a won and a lost result, and quitting gives neither.
  EXPECT_EQ(Count(t.host.sounds, 21) + Count(t.host.sounds, 22), 0);
}

// ---- Finish and result -----------------------------------------------------------------------

// A battle one frame from the lord's win, with an enemy in hole 0 when `occupied`.
void NearlyWon(Battle& t, bool occupied) {
  scriptedRand = noSpawns;
  t.ToPlay();
  if (occupied) {
    scriptOneSpawn(0, 0);
    t.Frame();
  }
  // One frame moves the lord 358 units, so 100 short of the goal is enough for him to be past it.
  t.b.lordPos = kVeilGoal - 100;
  t.Frame();
  ASSERT_EQ(t.b.state, kVeilFinish);
}

TEST(Finish, SixtyFramesAndNoHoleActive) {
  for (bool occupied : {false, true}) {
    SCOPED_TRACE(occupied);
    Battle t;
    NearlyWon(t, occupied);
    t.Until([&] { return t.b.state == kVeilResult; }, 1000);
    // Occupied: the enemy's 240 ticks from its spawn frame end 118 finish frames later (the
    // spawn frame and the deciding frame come first).
    EXPECT_EQ(t.b.finishFrames, occupied ? 118 : 60);
    EXPECT_EQ(t.b.holeActive[0], 0);
    EXPECT_EQ(t.b.passedCount, 0);  // the enemy that climbs out in the finish no longer counts
    EXPECT_EQ(Count(t.host.sounds, 21), 1);
  }
}

TEST(Result, CircleActsFromResultFrame120EvenPressedBefore) {
  struct Case {
    std::uint32_t press, later;
    bool quits;
  };
  // A button pressed early is remembered until frame 120. The empty frame after circle leaves it
  // in place, but a later cross replaces it, so the second case never quits and its wait runs out.
  for (const Case& c : {Case{kVeilPadCircle, 0, true}, Case{kVeilPadCircle, kVeilPadCross, false}}) {
    Battle t;
    NearlyWon(t, false);
    t.Until([&] { return t.b.state == kVeilResult; });
    t.Until([&] { return t.b.resultFrames == 30; });
    t.Frame(c.press);
    t.Frame(c.later);
    t.Frame(kVeilPadStart);  // START does nothing here
    t.Until([&] { return t.b.quit == 1; }, 200);
    EXPECT_EQ(t.b.quit == 1, c.quits);
    if (c.quits) {
      EXPECT_EQ(t.b.resultFrames, 120);
    }
    EXPECT_EQ(t.b.state, kVeilResult);
    EXPECT_EQ(Count(t.host.sounds, 19), 1);
    EXPECT_EQ(Count(t.host.sounds, 15), 1);
  }
}

TEST(Result, ALostBattleFillsEveryHole) {
  Battle t;
  scriptedRand = noSpawns;
  t.ToPlay();
  // Equal positions already count as caught, and equal speeds keep them equal through the frame.
  t.b.pursuerPos = t.b.lordPos;
  t.Frame();
  ASSERT_EQ(t.b.outcome, kVeilLost);
  // The poses start at result frame 60, so one frame later the holes are already filled.
  t.Until([&] { return t.b.resultFrames == 61; });
  for (int hole = 0; hole < kVeilHoles; ++hole) EXPECT_TRUE(t.host.InWorld(VeilModel::Enemy, hole)) << hole;
  EXPECT_EQ(t.host.Current(VeilModel::Heroine, 0), kHeroLose);
  EXPECT_EQ(Count(t.host.sounds, 22), 1);
  EXPECT_EQ(Count(t.host.sounds, 16), 1);
}

}  // namespace

// The result pose from frame 60, win or loss; once the heroine's motion passes 0.666667 s she
// loops the lose motion from there on, after a win too, and the loop is not restarted each frame.
TEST(Result, ThePoseTurnsIntoTheLoseLoopAtTwoThirdsOfASecondOnce) {
  constexpr float kTurn = 0.666667f;  // seconds
  for (const bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost");
    Battle t;
    scriptedRand = noSpawns;
    t.ToPlay();
    if (won) t.b.lordPos = kVeilGoal - 300;
    // For a win the pursuers are put far back; for a loss they are level with the lord.
    t.b.pursuerPos = won ? kVeilLordStart : t.b.lordPos;
    t.Frame();
    ASSERT_TRUE(t.Until([&] { return t.b.resultFrames == 60; }));
    const FakeHost::Motion& heroine = t.host.motions[{VeilModel::Heroine, 0}];
    EXPECT_EQ(heroine.clip.motion, won ? kHeroWin : kHeroLose);
    // The win motion loops from the start, while the lose motion is first played once.
    EXPECT_EQ(heroine.clip.loop, won);
    EXPECT_EQ(heroine.time, 0.0f);
    // Two ticks a frame: 40 ticks (frame 80) leave the pose just short of 0.666667 s, so it turns
    // on result frame 81.
    ASSERT_TRUE(t.Until([&] { return heroine.clip.start > 0.0f; }, 100));
    EXPECT_EQ(t.b.resultFrames, 81);
    EXPECT_EQ(heroine.clip.motion, kHeroLose);
    EXPECT_FLOAT_EQ(heroine.clip.start, kTurn);
    EXPECT_TRUE(heroine.clip.loop);
    for (int i = 0; i < 5; ++i) t.Frame();
    // Five frames are 10 ticks of progress. If the loop were started again each frame, the time
    // would stay near the turning point.
    EXPECT_NEAR(heroine.time, kTurn + 10.0f / 60.0f, 1e-4f) << "the loop runs on";
  }
}
