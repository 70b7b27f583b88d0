// The ball's arcs, the serve toss, return timing, outcome thresholds, the computer's errors and
// net balls.
#include <cmath>

#include "engine/kit/kitrandom.h"
#include "games/tablespin/tests/ts_fixture.h"

namespace {

// Checks the ball's flight at three levels. The path tests build and sample arcs directly, with no
// match running. The TsFlightTest cases put the global tableMatch into a chosen state, step it
// frame by frame, and read back the flight, the point's loser and the traces. TsPlayedMatch then
// feeds keys to whole matches and tallies the outcome. Match state, computer error rates and the
// random generator are shared, so a case sets what it depends on before it steps.
struct PathCase {
  int type, difficulty;
  float length;
  int frames;
};

// Difficulty changes only the speed scale, not the length: a drive covers 260 units either way, in
// 13 frames at difficulty 1 and 19 at difficulty 0.
TEST(TsPath, FrameCountsFollowLengthAndDifficulty) {
  const PathCase cases[] = {
      {kTsDrive, 1, 260, 13}, {kTsDrive, 0, 260, 19}, {kTsSmash, 1, 285, 9},
      {kTsCut, 1, 310, 20},   {kTsCut, 0, 310, 31},   {kTsNet, 1, 175, 10},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " difficulty " << c.difficulty);
    TsPath path;
    float k = 0;
    EXPECT_EQ(buildShotPath(path, c.type, 0, 20, 0, kTsDifficulties[c.difficulty].speedScale, &k), c.frames);
    EXPECT_FLOAT_EQ(k, c.length);
  }
}

TEST(TsPath, DriveDeceleratesAlongItsKnotsAndLandsAtItsEnd) {
  TsPath path;
  float k = 0;
  ASSERT_EQ(buildShotPath(path, kTsDrive, 0, 20, 0, 1.0f, &k), 13);
  float d, h;
  sampleShotPath(path, 1, &d, &h);
  EXPECT_NEAR(d, 25.56f, 0.01f);
  float last = d;
  // The limit of 26 lies just above the first step of 25.56, so no later frame may move the ball
  // noticeably further than the first.
  for (int t = 2; t <= 13; ++t) {
    float dt, ht;
    sampleShotPath(path, t, &dt, &ht);
    EXPECT_GT(dt - last, 0.0f);
    EXPECT_LT(dt - last, 26.0f);
    last = dt;
  }
  // Samples fall on whole frames, so the last one may miss the end by up to about an average step,
  // 260 / 13 = 20.
  EXPECT_NEAR(last, 260.0f, 20.0f);
  // A longer shot stretches the inner knots with it.
  buildShotPath(path, kTsDrive, 0, 20, 10, 1.0f, &k);
  EXPECT_FLOAT_EQ(k, 270.0f);
  // The knot moves from 145 to about 150.6. pathHeightAt is not given the path, so its 145 below
  // is the unstretched distance.
  EXPECT_FLOAT_EQ(path.knots[1], 145.0f * 270.0f / 260.0f);
  EXPECT_NEAR(pathHeightAt(0, 145.0f), 45.0f, 1e-3f);
}

TEST(TsPath, ServeBouncesOnTheServersSide) {
  TsPath path;
  const int n = buildShotPath(path, kTsDrive, 1, 20, 0, 1.0f, nullptr);
  // An eighth of the flight, rounded to the nearest frame: 13 frames would give 17 / 8 = 2.
  const int bounce = (n + 4) / 8;
  float d, h;
  sampleShotPath(path, bounce, &d, &h);
  EXPECT_FLOAT_EQ(h, 0.0f);
  sampleShotPath(path, bounce + 1, &d, &h);
  EXPECT_GT(h, 0.0f);
}

class TsFlightTest : public TsMatchTest {
 protected:
  // 1P about to serve; the toss has started.
  void Toss() {
    // The setup state gets a frame of its own before the toss begins. The assertion checks that
    // the toss has counted exactly one frame, which the callers' counting relies on; if it fails
    // it leaves only this helper, not the test.
    tableMatch.server = 0;
    Jump(kTsServeSetup);
    Frame();
    Jump(kTsToss);
    Frame();
    ASSERT_EQ(tableMatch.flight.tossCounter, 1);
  }
  // A drive from 2P flying to 1P, who stands where it will arrive.
  void DriveTo1P() {
    tableMatch.mode = kTsHost;  // two humans: nobody wanders
    tableMatch.diff = kTsDifficulties[1];
    setComErrorRates(0);
    tableMatch.players[0] = TsPlayer{0, -100, -175};
    tableMatch.players[1] = TsPlayer{0, -100, 175};
    tableMatch.ball[0] = 0;
    tableMatch.ball[1] = 100;
    tableMatch.ball[2] = 170;
    // A fresh record replaces the whole flight, so no frame count or crossing from an earlier case
    // carries over.
    TsFlight f;
    f.type = kTsDrive;
    f.incoming = 0;
    f.hitterSide = 1;
    f.timing = 0;
    tableMatch.flight = f;
    Jump(kTsRally);
  }
  // Runs the drive with 1P's triangle pressed at a flight frame (-1 never); 1P follows the ball.
  void PlayDrive(int pressAt) {
    // 1P is moved onto the ball's target before every frame, so only the moment of the press
    // decides whether the ball is hit. The loop ends once 1P has returned the ball or the rally is
    // over; 200 frames is just a stop.
    for (int i = 0; i < 200 && tableMatch.rallyState == kTsRally && tableMatch.flight.hitterSide == 1; ++i) {
      const bool press = tableMatch.flight.frame == pressAt;
      tableMatch.players[0].x = tableMatch.flight.farTarget;
      Frame(press ? kTsPadTriangle : 0);
    }
  }
};

TEST_F(TsFlightTest, ServeTimingWindowOfTheToss) {
  // The window is 50 plus or minus 6 toss frames. Timing is 50 minus the count, so 44 gives 6 and
  // is in, while 57 gives -7 and goes out.
  struct Case {
    int c;
    bool in;
  } cases[] = {{44, true}, {50, true}, {56, true}, {43, false}, {57, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.c);
    Toss();
    while (tableMatch.flight.tossCounter < k.c - 1) Frame();
    // The loop stops one short because this frame advances the counter too: for 44 it waits until
    // 43, and the swing is judged at 44.
    Frame(kTsPadTriangle);
    ASSERT_EQ(tableMatch.rallyState, kTsRally);
    EXPECT_EQ(tableMatch.flight.timing, 50 - k.c);
    EXPECT_EQ(tableMatch.flight.type, k.in ? kTsDrive : kTsOut);
  }
  Toss();
  while (tableMatch.flight.tossCounter < 49) Frame();
  Frame(kTsPadCross);
  EXPECT_EQ(tableMatch.flight.type, kTsCut);
}

TEST_F(TsFlightTest, UnhitTossFallsToAFault) {
  Toss();
  while (tableMatch.flight.tossCounter < 76) Frame();
  EXPECT_EQ(tableMatch.rallyState, kTsTossAir);
  EXPECT_GT(tableMatch.ball[1], 20.0f);
  Frame();
  EXPECT_EQ(tableMatch.rallyState, kTsPoint);
  // Losers are numbered 1 and 2, unlike server and hitterSide, which use 0 and 1.
  EXPECT_EQ(tableMatch.pointLoser, 1);
}

TEST_F(TsFlightTest, DriveAgainstDriveTiming) {
  // Where the drive crosses 1P's hitting plane, from a run with the same draws and no swing.
  kitMtSeed(7);
  DriveTo1P();
  PlayDrive(-1);
  const int crossing = tableMatch.flight.crossFrame;
  // The earliest case presses six frames before the crossing, so the crossing must come late
  // enough for that frame to exist.
  ASSERT_GT(crossing, 6);
  EXPECT_EQ(tableMatch.pointLoser, 1);
  EXPECT_TRUE(Traced("1P空振り\n"));
  struct Case {
    int timing;
    // Positive timing is an early press. Up to 3 frames off the return is left to the error rates,
    // 4 or 5 sends it out, and 6 misses the ball.
    int result;  // 0 judged by the rates, 1 out by timing, 2 no return
  } cases[] = {{3, 0}, {-3, 0}, {0, 0}, {4, 1}, {-4, 1}, {5, 1}, {-5, 1}, {6, 2}, {-6, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timing);
    // The same seed repeats the draws of the measuring run, so the crossing frame found there
    // still holds.
    kitMtSeed(7);
    traces.clear();
    DriveTo1P();
    PlayDrive(crossing - c.timing);
    if (c.result == 2) {
      EXPECT_EQ(tableMatch.flight.hitterSide, 1);
      EXPECT_EQ(tableMatch.pointLoser, 1);
      continue;
    }
    ASSERT_EQ(tableMatch.flight.hitterSide, 0) << "not returned";
    EXPECT_EQ(tableMatch.flight.timing, c.timing);
    // With result 0 the error rates may still spoil the shot, so only the absence of the timing
    // trace is checked, not the shot type.
    EXPECT_EQ(Traced("タイミングコースアウト\n"), c.result == 1);
    if (c.result == 1) {
      EXPECT_EQ(tableMatch.flight.type, kTsOut);
    }
  }
}

TEST(TsThresholds, HumanAndComputerRates) {
  setComErrorRates(0);
  EXPECT_FLOAT_EQ(tsHumanThresholds[0][0].net, 9600);
  EXPECT_FLOAT_EQ(tsHumanThresholds[0][0].chance, 8300);
  EXPECT_FLOAT_EQ(tsComThresholds[0][0].net, 9400);
  EXPECT_FLOAT_EQ(tsComThresholds[0][0].chance, 7450);
  EXPECT_FLOAT_EQ(tsHumanThresholds[2][2].out, 10000 - 2500 - 1000);
  // setComErrorRates rewrites the shared computer table, so each check follows its own call. The
  // net threshold is the same at streak 10 and 25: it has stopped rising.
  setComErrorRates(10);
  EXPECT_FLOAT_EQ(tsComThresholds[0][0].net, 9800);
  setComErrorRates(25);
  EXPECT_FLOAT_EQ(tsComThresholds[0][0].net, 9800);
  EXPECT_FLOAT_EQ(tsComOutPercent(0), 16.0f);
  EXPECT_FLOAT_EQ(tsComOutPercent(10), 6.0f);
  EXPECT_FLOAT_EQ(tsComOutPercent(400), 6.0f);
}

TEST_F(TsFlightTest, ComputerMissesOutAtItsStreakRate) {
  struct Case {
    int streak;
    double percent;
  } cases[] = {{0, 16.0}, {10, 6.0}};
  for (const Case& c : cases) {
    setComErrorRates(c.streak);
    int missed = 0;
    constexpr int kTries = 20000;
    for (int i = 0; i < kTries; ++i) {
      // Set again on each try, because decideReturn overwrites the type, with kTsOut on a miss.
      tableMatch.flight.type = kTsDrive;
      decideReturn(kTsWhoCom, c.streak);
      // Only the miss gives timing +-10 (aimed timing stays within the window of 3).
      if (std::abs(tableMatch.flight.timing) == 10) {
        ++missed;
        EXPECT_EQ(tableMatch.flight.type, kTsOut);
      }
    }
    // With 20000 tries at 16 percent the standard error is about 0.26 points, so 0.8 allows
    // roughly three of them.
    EXPECT_NEAR(100.0 * missed / kTries, c.percent, 0.8) << "streak " << c.streak;
  }
}

TEST_F(TsFlightTest, NetBallStopsAtTheNet) {
  struct Case {
    int hitterSide;
    float depth;
    const char* trace;
  } cases[] = {{0, -5.0f, "1Pネット\n"}, {1, 5.0f, "2Pネット\n"}};
  for (const Case& c : cases) {
    DriveTo1P();
    tableMatch.flight.type = kTsNet;
    tableMatch.flight.hitterSide = c.hitterSide;
    // DriveTo1P leaves the ball at 2P's end, so it is moved to the end of whoever hit it. It must
    // then stop 5 units short of the net, on the hitter's side.
    tableMatch.ball[2] = c.hitterSide == 0 ? -170.0f : 170.0f;
    traces.clear();
    for (int i = 0; i < 200 && tableMatch.rallyState == kTsRally; ++i) Frame(kTsPadTriangle, 0, kTsPadTriangle);
    ASSERT_EQ(tableMatch.rallyState, kTsPoint);
    EXPECT_FLOAT_EQ(tableMatch.ball[2], c.depth);
    EXPECT_FLOAT_EQ(tableMatch.ball[1], 90.0f);
    EXPECT_EQ(tableMatch.pointLoser, c.hitterSide + 1);
    EXPECT_TRUE(Traced(c.trace));
  }
}

TEST_F(TsFlightTest, SmashAfterimageGoesOffAfterItsFrames) {
  DriveTo1P();
  tableMatch.flight.type = kTsSmash;
  Frame();
  ASSERT_EQ(afterimage, (std::vector<int>{kTsAfterimageAlpha}));
  // One frame switched the effect on, these pass without another hook call, and the next switches
  // it off, kTsSmashEffectFrames in all.
  for (int i = 0; i < kTsSmashEffectFrames - 2; ++i) Frame();
  EXPECT_EQ(afterimage.size(), 1u);
  Frame();
  EXPECT_EQ(afterimage.back(), 0);
}

}  // namespace

// 1P played as a player plays: it tosses, and hits as the ball falls back to its hand; when a ball
// comes its way it steps towards where the ball is going and swings with triangle a moment before
// the ball reaches it, judging the moment by the ball's speed towards it. Such swings return the
// ball, and rallies end with the computer missing, so 1P wins points and games.
class TsPlayedMatch : public TsMatchTest {
 protected:
  // ralliesWon is the part of pointsWon in which 1P returned at least one ball, which leaves out
  // points won on the serve alone.
  struct Tally {
    int swings = 0, returns = 0, ralliesWon = 0, pointsWon = 0, pointsLost = 0, gamesWon = 0;
  };

  // This frame's keys for 1P: pressed and held.
  void Keys(std::uint32_t* pressed, std::uint32_t* held) {
    const TableMatch& m = tableMatch;
    const TsFlight& f = m.flight;
    *pressed = *held = 0;
    const bool serving = m.server == 0;
    if (m.rallyState == kTsServeWait && serving && m.stateFrames == 20) *pressed = kTsPadTriangle;
    // The count above 25 skips the start of the toss, when the ball is also low, and tossHit_
    // limits the press to one per toss.
    if (m.rallyState == kTsTossAir && f.tossCounter > 25 && m.ball[1] <= 104 && !tossHit_) {
      *pressed = kTsPadTriangle;
      tossHit_ = true;
    }
    if (m.rallyState != kTsRally || f.hitterSide != 1) {
      swung_ = false;
      // Kept current while no ball is coming, so that the first speed of the next approach is not
      // measured from an old depth.
      lastDepth_ = m.ball[2];
      return;
    }
    *held = f.farTarget > m.players[0].x ? kTsPadRight : kTsPadLeft;
    const float speed = lastDepth_ - m.ball[2];  // towards 1P, per frame
    lastDepth_ = m.ball[2];
    // Presses when the ball is within one and a half frames of depth -170: at 20 units a frame,
    // from depth -140 on. swung_ allows one swing per approach.
    if (!swung_ && speed > 0 && m.ball[2] - 1.5f * speed <= -170.0f) {
      *pressed = kTsPadTriangle;
      swung_ = true;
      ++tally_.swings;
    }
  }

  Tally Play(int frames) {
    int returnsThisPoint = 0;
    for (int i = 0; i < frames && endCalls == 0; ++i) {
      // Copied before the frame runs, so that each change of state, hitter or score is counted
      // once, on the frame where it happens.
      const int state = tableMatch.rallyState, side = tableMatch.flight.hitterSide;
      const int games = tableMatch.games[0];
      if (state == kTsServeSetup) tossHit_ = false;
      std::uint32_t pressed, held;
      Keys(&pressed, &held);
      Frame(pressed, held);
      const TableMatch& m = tableMatch;
      // A return is the hitter changing from 2P to 1P with the rally still on; a serve does not
      // count, as it starts from another state.
      if (state == kTsRally && side == 1 && m.rallyState == kTsRally && m.flight.hitterSide == 0) {
        ++tally_.returns;
        ++returnsThisPoint;
      }
      if (state != kTsPoint && m.rallyState == kTsPoint) {
        if (m.pointLoser == 2) {
          ++tally_.pointsWon;
          if (returnsThisPoint > 0) ++tally_.ralliesWon;
        } else {
          ++tally_.pointsLost;
        }
        returnsThisPoint = 0;
      }
      if (m.games[0] > games) ++tally_.gamesWon;
    }
    return tally_;
  }

  Tally tally_;
  bool swung_ = false, tossHit_ = false;
  float lastDepth_ = 0;
};

TEST_F(TsPlayedMatch, TimedSwingsReturnTheBallAndWinRallies) {
  for (int difficulty : {0, 1}) {
    SCOPED_TRACE(difficulty ? "hard" : "easy");
    // Both difficulties run on the same fixture object, so the tally has to start from zero each
    // time.
    tally_ = {};
    Start(kTsSingle, 0, difficulty);
    const Tally t = Play(20000);
    EXPECT_GT(t.swings, 50);
    // Means more than three quarters in whole numbers: 60 swings need at least 46 returns, as 45 x
    // 4 only equals 60 x 3.
    EXPECT_GT(t.returns * 4, t.swings * 3) << t.returns << " of " << t.swings << " swings returned";
    EXPECT_GT(t.ralliesWon, 10) << "points 1P won after returning the ball";
    EXPECT_GT(t.pointsWon, t.pointsLost);
    EXPECT_GT(t.gamesWon, 0);
  }
}
