// The throw turn frame by frame: slide-in, gauges, the flight and its arc, the result and the end
// of a turn, the opening flight's length, the pause menu and the wait after the game's end.
#include <gtest/gtest.h>

#include <set>

#include "games/darts/darts_game.h"
#include "games/darts/darts_play.h"
#include "games/darts/tests/darts_fixture.h"
#include "games/framework/scene/game.h"

namespace {

// Drives a darts turn by calling turn1, or PLrunGame for whole frames, and reads the outcome from
// the shared dartsGame, dartRecords and gameLoop. Tests begin with freshGame and often write
// turnState directly to skip earlier stages: 0 waits for the start, 1 slides the dart in, 2 aims,
// 3 follows a human throw, 4 is the computer dart's flight and 5 shows the result. What pad sets
// stays in force over later frames until pad is called again. This helper returns the 1-based
// frame on which turnState first differs from its value at entry, or -1 when the limit runs out.
int RunUntilStateChanges(int limit = 1000) {
  const int from = dartsGame.turnState;
  for (int frame = 1; frame <= limit; ++frame) {
    turn1();
    if (dartsGame.turnState != from) return frame;
  }
  return -1;
}

// A computer dart at the aim from the aim state, without scatter, flown to its hit.
void ComputerDartAt(float aimX, float aimY, std::vector<float>* arc = nullptr) {
  // Sets up the computer's pick through scriptedRand, then overwrites throwX and throwY once the
  // throw has begun, so the flight goes to the caller's aim whatever was picked. The arc gets
  // heights relative to the board centre with flightRise taken out, and only from frames that end
  // in front of the board (z below 0).
  dartsGame.comTurn = 1;
  dartsGame.turnState = 2;
  gameSettings.darts.comLevel = 2;
  dartsGame.score[1] = 100;
  scriptedRand = {50, 0, 0};  // pick (0, -17), then the two scatter draws
  turn1();
  ASSERT_EQ(dartsGame.turnState, 4);
  DartRecord& dart = dartRecords[dartsGame.dartIndex];
  dart.throwX = aimX, dart.throwY = aimY;
  while (dartsGame.turnState == 4) {
    turn1();
    if (arc != nullptr && dart.position[2] < 0)
      arc->push_back(dart.position[1] - dartsGame.flightRise - kBoardCentreY);
  }
}

TEST(Turn, SlideInTakes37FramesAndTheFlight13) {
  freshGame(kRuleCountUp);
  dartsGame.turnState = 1;
  // The count includes the frame on which the state itself changes, hence 38 and not 37.
  EXPECT_EQ(RunUntilStateChanges(), 38);  // 37 frames of rising, then the aim state
  EXPECT_EQ(dartRecords[0].position[1], kBoardCentreY);
  std::vector<float> arc;
  ComputerDartAt(0, -17, &arc);
  ASSERT_EQ(arc.size(), 12u);  // z -120 .. -10 in the air, then z 0 at the board
  // Sample i lies at z -120 + 10 * i, so 5 and 6 are the frames on either side of z -65. They read
  // the same height, 4.4 away from the aim's -17.
  EXPECT_NEAR(arc[5], -12.6f, 1e-4f);  // z -70
  EXPECT_NEAR(arc[6], -12.6f, 1e-4f);  // z -60
  EXPECT_EQ(dartsGame.turnState, 5);
  EXPECT_EQ(dartsGame.dartTarget, 20);
  EXPECT_EQ(dartsGame.multiplier, 1);
  // Aim and hit offset have opposite signs vertically: an aim of -17 is a hit 17 above the centre,
  // in the single 20.
  EXPECT_NEAR(dartRecords[0].hitY, 17.0f, 1e-4f);
  EXPECT_EQ(dartRecords[0].position[2], 1.0f);  // stuck just behind the board face
  EXPECT_EQ(dartsGame.resultTimer, 90);
}

TEST(Turn, FlightFramesCountFromTheThrow) {
  freshGame(kRuleCountUp);
  dartsGame.comTurn = 1, dartsGame.turnState = 2;
  scriptedRand = {50, 0, 0};
  // This frame only releases the dart and is not part of the 13 counted below.
  turn1();
  int frames = 0;
  while (dartsGame.turnState == 4 && dartRecords[0].position[2] < 0) turn1(), ++frames;
  EXPECT_EQ(frames, 13);
}

TEST(Turn, LevelThreeZeroOneWithThreeToGoHitsSingleThree) {
  freshGame(kRuleZeroOne, 1, 2);
  dartsGame.currentPlayer = 1, dartsGame.comTurn = 1, dartsGame.turnState = 2;
  // Both scores are set because a bust puts score back to turnStartScore; here 3 - 3 gives exactly
  // 0 and finishes.
  dartsGame.score[1] = dartsGame.turnStartScore[1] = 3;
  turn1();
  EXPECT_EQ(dartsGame.comAimX, 0.0f);
  EXPECT_EQ(dartsGame.comAimY, 17.5f);
  EXPECT_EQ(dartsGame.scatter, 0);
  while (dartsGame.turnState == 4) turn1();
  EXPECT_EQ(dartsGame.dartTarget, 3);
  EXPECT_EQ(dartsGame.score[1], 0);
  // The game ends at the end of that dart's result, whoever else has not thrown.
  for (int i = 0; i < 90; ++i) turn1();
  EXPECT_EQ(dartsGame.gameOver, 1);
  EXPECT_EQ(dartsGame.rank[1], 0);
}

// A human's gauge from the aim state: a press of left fixes the aim, the next throws.
std::set<int> ThrowPowers(std::uint32_t select) {
  // Tries 40 gaps between the two presses, more than either gauge has values (32 on the left, 33
  // on the right). A gap too long to throw leaves turnState at 2 and adds nothing, so the set
  // holds just the reachable powers.
  std::set<int> powers;
  for (int wait = 1; wait <= 40; ++wait) {
    freshGame(kRuleCountUp, 2);
    dartsGame.turnState = 2;
    pad(0, select);
    turn1();
    pad(0, kPadLeft);
    turn1();
    // The press has to be cleared, or the next idle frame would count as the second press and
    // throw at once.
    pad(0);
    for (int i = 1; i < wait; ++i) turn1();
    pad(0, kPadLeft);
    turn1();
    if (dartsGame.turnState == 3) powers.insert(int(dartsGame.throwAimX));
  }
  return powers;
}

TEST(Gauges, PowerValuesAndRestart) {
  std::set<int> left, right;
  for (int v = -23; v <= 39; v += 2) left.insert(v);
  for (int v = 24; v >= -40; v -= 2) right.insert(v);
  EXPECT_EQ(ThrowPowers(0), left);
  EXPECT_EQ(ThrowPowers(kPadDown), right);
  // Past the end the gauge starts over: the next press fixes the aim again instead of throwing.
  freshGame(kRuleCountUp, 2);
  dartsGame.turnState = 2;
  pad(0, kPadLeft);
  turn1();
  pad(0);
  // With 31 idle frames the second press would still throw, at the last value, 39. The 32nd idle
  // frame runs past the end and puts leftPhase back to 0.
  for (int i = 0; i < 32; ++i) turn1();
  EXPECT_EQ(dartsGame.leftPhase, 0);
  EXPECT_EQ(meterPositions[1].v[2], kMeterHidden);
  pad(0, kPadLeft);
  turn1();
  EXPECT_EQ(dartsGame.turnState, 2);
  EXPECT_EQ(dartsGame.leftPhase, 2);
}

TEST(Gauges, ShownWhileAimingAndNoThrowAfterTheThirdDart) {
  freshGame(kRuleCountUp, 2);
  dartsGame.turnState = 2;
  pad(0);
  turn1();
  EXPECT_EQ(meterPositions[0].v[2], kMeterShown);
  EXPECT_EQ(meterPositions[2].v[2], kMeterShown);
  EXPECT_EQ(meterPositions[1].v[2], kMeterHidden);
  // Index 2 is the third dart. The same two presses one frame apart do throw in ThrowPowers, so
  // here only the dart count holds them back.
  dartsGame.dartIndex = 2;
  pad(0, kPadLeft);
  turn1();
  pad(0, kPadLeft);
  turn1();
  EXPECT_EQ(dartsGame.turnState, 2);
  EXPECT_EQ(dartsGame.dartIndex, 2);
}

TEST(Gauges, AimSwingsBetweenMinus32And32) {
  freshGame(kRuleCountUp, 2);
  dartsGame.turnState = 2;
  pad(0);
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 200; ++i) {
    turn1();
    // Adding 170 makes the swing symmetric: the raw leftAimY runs from -202 to -138. The 200
    // frames must be enough to reach both ends exactly.
    low = std::min(low, dartsGame.leftAimY + 170), high = std::max(high, dartsGame.leftAimY + 170);
  }
  EXPECT_EQ(low, -32.0f);
  EXPECT_EQ(high, 32.0f);
}

TEST(Gauges, UpWithDownSelectsTheRightGaugeAndAThrowReturnsToTheLeft) {
  freshGame(kRuleCountUp, 2);
  dartsGame.turnState = 2;
  pad(0, kPadUp | kPadDown);
  turn1();
  EXPECT_EQ(dartsGame.gaugeSide, 1);
  EXPECT_EQ(meterPositions[0].v[0], 39.0f);
  pad(0, kPadLeft);
  turn1();
  pad(0, kPadLeft);
  turn1();
  EXPECT_EQ(dartsGame.turnState, 3);
  EXPECT_EQ(dartsGame.gaugeSide, 0);
}

TEST(Turn, BustEndsTheTurnAfterItsResult) {
  freshGame(kRuleZeroOne, 2);
  dartsGame.turnState = 5;
  dartsGame.dartIndex = 0;
  // With dartIndex 0 two darts are still left, so only the bust can pass the turn to player 1. A
  // resultTimer of 1 runs out on the very next frame.
  dartsGame.bust = 1;
  dartsGame.resultTimer = 1;
  turn1();
  EXPECT_EQ(dartsGame.currentPlayer, 1);
  EXPECT_EQ(dartsGame.turnState, 0);
  EXPECT_EQ(dartsGame.dartIndex, -1);
  EXPECT_EQ(dartsGame.turnIntroTimer, 90);
}

TEST(Turn, AfterTheLastPlayerTheRoundAdvancesAndMayEndTheGame) {
  freshGame(kRuleCountUp, 2);
  dartsGame.currentPlayer = 1;
  dartsGame.round = 10;
  dartsGame.turnState = 5, dartsGame.dartIndex = 2, dartsGame.resultTimer = 1;
  // The lead makes gameOver 1, a win; equal scores at the round limit would give 2. No turn
  // follows, so turnIntroTimer stays 0 instead of starting at 90.
  dartsGame.score[0] = 100;
  turn1();
  EXPECT_EQ(dartsGame.round, 11);
  EXPECT_EQ(dartsGame.gameOver, 1);
  EXPECT_EQ(dartsGame.turnIntroTimer, 0);
}

TEST(Run, OpeningFlightLasts151Frames) {
  freshGame(kRuleCountUp);
  dartsGame.introTime = 0;
  int frames = 0;
  while (dartsGame.introTime < 5.0f) PLrunGame(), ++frames;
  EXPECT_EQ(frames, 151);
  EXPECT_GT(dartsGame.introTime, 5.0f);  // the display starts once it is above 5
  // Ten more frames must leave the time untouched, which shows that it stops and does not merely
  // pass 5.
  const float stopped = dartsGame.introTime;
  for (int i = 0; i < 10; ++i) PLrunGame();
  EXPECT_EQ(dartsGame.introTime, stopped);
}

TEST(Run, ASecondGameHasNoFlightButTheBanner) {
  freshGame(kRuleCountUp, 2);  // the flight of the module's first game is over
  dartsGame.score[0] = 120;
  dartsGame.round = 7;
  dartsGame.gameOver = 1;
  const float intro = dartsGame.introTime;
  PLinitGame();
  EXPECT_EQ(dartsGame.introTime, intro);
  EXPECT_EQ(dartsGame.bannerFrames, 0);
  EXPECT_EQ(dartsGame.gameOver, 0);
  EXPECT_EQ(dartsGame.round, 1);
  EXPECT_EQ(dartsGame.score[0], 0);
  // Circle would start a human's turn in state 0, so the unchanged state shows that the banner
  // holds it back.
  pad(kPadCircle2);
  PLrunGame();
  EXPECT_EQ(dartsGame.turnState, 0) << "the turn waits for the banner";
  EXPECT_EQ(dartsGame.introTime, intro);
}

TEST(Run, PauseMenuOnlyAfterTheFlightAndBannerAndQuitNeedsLeftThenCircle) {
  freshGame(kRuleCountUp, 2);
  dartsGame.bannerFrames = 89;
  // This one press stays set through three frames. Each of the first two is blocked by one
  // condition, the banner and then the flight, and the third opens the menu with no new press.
  pad(kPadStart, kPadStart);
  PLrunGame();
  EXPECT_EQ(dartsGame.paused, 0);
  dartsGame.bannerFrames = 90;
  dartsGame.introTime = 4.0f;
  PLrunGame();
  EXPECT_EQ(dartsGame.paused, 0);
  dartsGame.introTime = 5.0f;
  PLrunGame();
  EXPECT_EQ(dartsGame.paused, 1);
  // A known loop state lets the checks below tell "continue", which leaves it alone, from
  // quitting, which moves it to kStateLeave.
  gameLoop.state = kStateRun;
  pad(kPadCircle2, kPadCircle2);  // circle on "continue" closes
  PLrunGame();
  EXPECT_EQ(dartsGame.paused, 0);
  EXPECT_EQ(gameLoop.state, kStateRun);
  pad(kPadStart, kPadStart);
  PLrunGame();
  const int state = dartsGame.turnState;
  const float y = dartRecords[0].position[1];
  pad(kPadLeft, kPadLeft);
  PLrunGame();
  EXPECT_EQ(dartsGame.pauseCursor, 1);
  EXPECT_EQ(dartsGame.turnState, state);  // nothing of the turn runs while paused
  EXPECT_EQ(dartRecords[0].position[1], y);
  pad(kPadCircle2, kPadCircle2);
  PLrunGame();
  EXPECT_EQ(gameLoop.nextScene, kSceneTitle);
  EXPECT_EQ(gameLoop.state, kStateLeave);
}

TEST(Run, AfterTheEndDirectionsWaitFor91FramesAndTheTitleComesAt270) {
  freshGame(kRuleCountUp, 2);
  dartsGame.gameOver = 1;
  gameLoop.state = kStateRun;
  // Left is held from the first frame after the end, yet 90 frames pass without effect and the
  // 91st leaves.
  pad(kPadLeft);
  for (int i = 0; i < 90; ++i) PLrunGame();
  EXPECT_EQ(gameLoop.state, kStateRun);
  PLrunGame();
  EXPECT_EQ(gameLoop.state, kStateLeave);

  freshGame(kRuleCountUp, 2);
  dartsGame.gameOver = 2;
  gameLoop.state = kStateRun;
  pad(0);
  for (int i = 0; i < 269; ++i) PLrunGame();
  EXPECT_EQ(gameLoop.state, kStateRun);
  PLrunGame();
  EXPECT_EQ(gameLoop.state, kStateLeave);
  // The counter reads one more than the 270 frames that were run.
  EXPECT_EQ(dartsGame.endFrames, 271);
}

TEST(Turn, HumanWaitsForAKeyComputerForItsAnnouncement) {
  freshGame(kRuleCountUp, 1);
  pad(0);
  turn1();
  EXPECT_EQ(dartsGame.turnState, 0);
  pad(kPadCircle2);
  turn1();
  EXPECT_EQ(dartsGame.turnState, 1);
  freshGame(kRuleCountUp, 1);
  dartsGame.comTurn = 1;
  // Three frames use up the timer, and the computer's turn starts on the third with no key
  // pressed.
  dartsGame.turnIntroTimer = 3;
  EXPECT_EQ(RunUntilStateChanges(), 3);
}

}  // namespace
