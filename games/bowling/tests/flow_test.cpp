// The play flow: aiming, the pause menu, the challenge menu, lives and endings, whole throws.
#include <cstring>

#include "games/bowling/play/bowling_physics.h"
#include "games/bowling/play/bowling_play.h"
#include "games/bowling/play/bowling_rack.h"
#include "games/bowling/play/bowling_score.h"
#include "games/bowling/tests/bowling_fixture.h"

namespace {

// Drives the play state machine through pad input, or by setting a state directly and running the
// frames that follow. Each helper's first frame carries out the start state that bowlingEnterPlay
// selected.
class Flow : public BowlingTest {
 protected:
  void Normal(int players) {
    bowlingEnterPlay(0, players);
    Frame();  // NEW_GAME
  }
  void Challenge() {
    bowlingEnterPlay(1, 1);
    Frame();  // CHALLENGE_START
  }
  // From READY: confirms direction, curve and power in one frame each.
  void Throw() {
    // A failed assertion in a helper returns from the helper only; the calling test runs on.
    ASSERT_TRUE(RunUntil(AIM_DIRECTION));
    Frame(kBowlPadCircle);
    Frame(kBowlPadCircle);
    // Lets the power gauge move before the third press confirms it.
    Frames(5);
    Frame(kBowlPadCircle);
    ASSERT_EQ(bowlingPlay.state, THROW);
  }
};

TEST_F(Flow, TheTriangleWaveRunsOverSixtyFrames) {
  // The samples sit on both sides of each turn: up to 15 at a quarter of the period, through 0 at
  // 30, down to -15 at 45 and back towards 0 at 59.
  const int values[][2] = {{0, 0}, {7, 7}, {14, 14}, {15, 15}, {16, 14}, {30, 0}, {44, -14}, {45, -15}, {46, -14}, {59, -1}};
  for (const auto& v : values) EXPECT_EQ(triangleWave(v[0]), v[1]) << v[0];
}

TEST_F(Flow, TheAimStaysOnTheLaneAndTheArrowFollows) {
  Normal(1);
  ASSERT_TRUE(RunUntil(READY));
  Frames(50, kBowlPadL);  // the ready wait, then the direction gauge
  Frames(60, kBowlPadL);
  EXPECT_FLOAT_EQ(bowlingPlay.aim, kAimLeft);
  EXPECT_FLOAT_EQ(bowlingPlay.arrowX, kAimLeft + 33.0f);
  Frames(200, kBowlPadR);
  EXPECT_FLOAT_EQ(bowlingPlay.aim, kAimRight);
  // The arrow is 33 right of the aim, so the right edge of the aim is at 22.
  EXPECT_FLOAT_EQ(bowlingPlay.arrowX, 55.0f);
  // Holding L or R for hundreds of frames must not confirm the gauge.
  EXPECT_EQ(bowlingPlay.state, AIM_DIRECTION);
}

// The aim steps one unit a frame while L or R is held, and an edge half a unit away is met, not
// passed nor left short of.
TEST_F(Flow, TheAimStepsOneUnitAFrameUpToTheEdges) {
  Normal(1);
  ASSERT_TRUE(RunUntil(AIM_DIRECTION));
  const float start = bowlingPlay.aim;
  Frames(5, kBowlPadL);
  EXPECT_FLOAT_EQ(bowlingPlay.aim, start - 5);
  Frames(3, kBowlPadR);
  EXPECT_FLOAT_EQ(bowlingPlay.aim, start - 2);
  struct Case { float from; std::uint32_t held; float to; };
  // From half a unit away a full step would overshoot the edge by half a unit, so the expected
  // value is the edge itself. The last two cases show that an aim resting on an edge can still
  // move back.
  const Case cases[] = {{kAimLeft + 0.5f, kBowlPadL, kAimLeft}, {kAimLeft, kBowlPadL, kAimLeft},
                        {kAimRight - 0.5f, kBowlPadR, kAimRight}, {kAimRight, kBowlPadR, kAimRight},
                        {kAimLeft, kBowlPadR, kAimLeft + 1}, {kAimRight, kBowlPadL, kAimRight - 1}};
  for (const Case& c : cases) {
    bowlingPlay.aim = c.from;
    Frame(0, c.held);
    EXPECT_FLOAT_EQ(bowlingPlay.aim, c.to) << "from " << c.from;
    EXPECT_FLOAT_EQ(bowlingPlay.arrowX, c.to + kArrowOffset) << "from " << c.from;
  }
}

// Only the tenth frame's end stops the music and plays the end sound; its sheet then waits.
TEST_F(Flow, TheEndSoundFollowsTheTenthFrameOnly) {
  for (int frame : {8, 9}) {
    Normal(2);
    ASSERT_TRUE(RunUntil(READY));
    host.bgm.clear();
    host.se.clear();
    bowlingPlay.frame = frame;
    // The second of two players, so the step that follows wraps to player 0 and raises the frame
    // number.
    bowlingPlay.player = 1;
    bowlingPlay.state = NEXT_PLAYER;
    Frame();
    ASSERT_EQ(bowlingPlay.state, SCORE_SHEET);
    const bool last = frame == 9;
    EXPECT_EQ(host.Count(kSeFinished), last ? 1 : 0) << "frame " << frame;
    // Cue -1 is the request that stops the music, and it must be the latest one only after the
    // tenth frame.
    EXPECT_EQ(!host.bgm.empty() && host.bgm.back() == -1, last) << "frame " << frame;
    EXPECT_EQ(bowlingPlay.player, 0);
    EXPECT_EQ(bowlingPlay.frame, frame + 1);
  }
  // The last sheet stays its 90 frames, CIRCLE or not, before CIRCLE leaves it.
  for (int f = 0; f < 90; ++f) {
    // CIRCLE is pressed on every waiting frame, so a press that was wrongly accepted early would
    // show at once. This part continues from the sheet that the loop's second pass left open.
    Frame(kBowlPadCircle);
    ASSERT_EQ(bowlingPlay.state, SCORE_SHEET) << "frame " << f;
  }
  Frame(kBowlPadCircle);
  EXPECT_EQ(bowlingPlay.state, LEAVE);
}

TEST_F(Flow, TheGaugesStopWhereTheyAreConfirmed) {
  Normal(1);
  ASSERT_TRUE(RunUntil(AIM_DIRECTION));
  Frames(10);
  Frame(kBowlPadCircle);
  EXPECT_EQ(bowlingPlay.direction, 9);
  // The gauge value is in degrees and the arrow's turn in radians: 9 degrees is about 0.157.
  EXPECT_FLOAT_EQ(bowlingPlay.arrowTurn, 9 * 6.28319f / 360.0f);
  Frames(50);
  Frame(kBowlPadCircle);
  // On the triangle wave, phase 49 is four past the low of -15 at 45, which gives -11.
  EXPECT_EQ(bowlingPlay.curve, -11);
  Frames(40);
  Frame(kBowlPadCircle);
  EXPECT_EQ(bowlingPlay.power, 23);  // 62 - 39 past the top
  EXPECT_EQ(bowlingPlay.released, 1);
  EXPECT_EQ(host.characterMotions.back(), kMotionThrow);
}

TEST_F(Flow, StartPausesTheAimAndStartResumesInTheSameFrame) {
  Normal(1);
  ASSERT_TRUE(RunUntil(AIM_DIRECTION));
  Frames(3);
  // Kept to show that the gauge stands still through the pause and continues from the same value.
  const int counter = bowlingPlay.counter;
  Frame(kBowlPadStart);
  EXPECT_EQ(bowlingPlay.paused, 1);
  EXPECT_TRUE(host.motionsPaused);
  EXPECT_EQ(host.Count(kSePause), 1);
  Frames(10);
  EXPECT_EQ(bowlingPlay.counter, counter);
  Frame(kBowlPadStart);
  EXPECT_EQ(bowlingPlay.paused, 0);
  EXPECT_FALSE(host.motionsPaused);
  // The frame that closes the pause also runs the aiming step, so the counter has already moved by
  // one.
  EXPECT_EQ(bowlingPlay.counter, counter + 1);
}

TEST_F(Flow, ThePauseOpensOnlyInPlayingStates) {
  for (int state = 0; state <= LEAVE; ++state) {
    // Each state starts from fresh records, so a pause opened by one state cannot carry over to
    // the next.
    SetUp();
    bowlingPlay.state = state;
    bowlingPlay.counter = 500;
    bowlingPlay.frame = 3;
    host.pressed = kBowlPadStart;
    // Calls the play step alone, without the model step, since only the pause decision matters
    // here.
    PLrunGame();
    // The pause must stay shut in states 0, 1, 6 and 7 and from 23 on.
    const bool open = (state >= 2 && state <= 5) || (state >= 8 && state <= 22);
    EXPECT_EQ(bowlingPlay.paused, open ? 1 : 0) << "state " << state;
  }
}

TEST_F(Flow, ARestartFromThePauseClearsEverySheet) {
  Normal(5);
  // Fills all four slots of every frame, the running total included, so that any slot the restart
  // misses still reads 7.
  for (auto& sheet : bowlingSheet.entry)
    for (auto& frame : sheet)
      for (std::int32_t& e : frame) e = 7;
  bowlingPlay.streak[3] = 2;
  ASSERT_TRUE(RunUntil(AIM_DIRECTION));
  Frame(kBowlPadStart);
  // Down and Up bring the cursor back to the first entry, the restart, with a cursor sound for
  // each move.
  Frame(kBowlPadDown);
  Frame(kBowlPadUp);
  EXPECT_EQ(host.Count(kSeCursor), 2);
  Frame(kBowlPadCircle);
  EXPECT_EQ(bowlingPlay.paused, 0);
  EXPECT_EQ(bowlingPlay.state, NEW_GAME);
  EXPECT_FALSE(host.motionsPaused);
  // Choosing the restart only sets the state; the sheets are cleared when NEW_GAME runs in this
  // frame.
  Frame();
  for (auto& sheet : bowlingSheet.entry)
    for (auto& frame : sheet)
      for (std::int32_t e : frame) ASSERT_EQ(e, -1);
  EXPECT_EQ(bowlingPlay.streak[3], 0);
}

TEST_F(Flow, QuittingFromThePauseLeavesForTheTitle) {
  Challenge();
  Frame(kBowlPadStart);
  // One step down from the restart entry is the entry that quits.
  Frame(kBowlPadDown);
  Frame(kBowlPadCircle);
  EXPECT_EQ(bowlingPlay.state, LEAVE);
  Frame();
  Frame();
  EXPECT_EQ(host.leaves, 2);  // asked again every frame; the framework ignores repeats
}

TEST_F(Flow, TheChallengeCursorStaysOnTheTasks) {
  Challenge();
  // More presses than there are tasks: 29 moves lead from the first of 30 to the last, and the
  // other 11 must neither move nor sound. The way back adds 29 more, 58 in all.
  for (int i = 0; i < 40; ++i) Frame(kBowlPadDown);
  EXPECT_EQ(bowlingPlay.scroll, kScrollMax);
  EXPECT_EQ(bowlingPlay.cursorRow, kTaskRows - 1);
  EXPECT_EQ(host.Count(kSeCursor), 29);
  for (int i = 0; i < 40; ++i) Frame(kBowlPadUp);
  EXPECT_EQ(bowlingPlay.scroll, 0);
  EXPECT_EQ(bowlingPlay.cursorRow, 0);
  EXPECT_EQ(host.Count(kSeCursor), 58);
}

TEST_F(Flow, AClearedTaskIsRefused) {
  Challenge();
  // Task 1 is one step below the cursor's start. After the refusal the next step down reaches task
  // 2, which is still open.
  bowlingPlay.taskCleared[1] = 1;
  Frame(kBowlPadDown);
  Frame(kBowlPadCircle);
  EXPECT_EQ(host.Count(kSeRefused), 1);
  EXPECT_EQ(bowlingPlay.state, CHALLENGE_SELECT);
  Frame(kBowlPadDown);
  Frame(kBowlPadCircle);
  EXPECT_EQ(bowlingPlay.state, CHALLENGE_TASK_START);
}

// One judged task: the state and lives it starts with, then the lives and state expected after the
// wait.
struct LivesCase {
  int state, lives, after, next;
};

TEST_F(Flow, LivesRiseByThreeUpToNinetyNineAndFallByOne) {
  // 98 + 3 would be 101, so the cap of 99 applies. Losing the last life leads to the end of the
  // challenge, not back to the menu.
  const LivesCase cases[] = {{CHALLENGE_SUCCESS, 3, 6, CHALLENGE_SELECT}, {CHALLENGE_SUCCESS, 98, 99, CHALLENGE_SELECT},
                             {CHALLENGE_FAILURE, 3, 2, CHALLENGE_SELECT}, {CHALLENGE_FAILURE, 1, 0, CHALLENGE_OVER}};
  for (const LivesCase& c : cases) {
    SetUp();
    bowlingPlay.challenge = 1;
    bowlingPlay.state = c.state, bowlingPlay.counter = 55, bowlingPlay.lives = c.lives;
    // With the counter at 55 the lives hold for 55 frames and change in the 56th.
    Frames(55);
    EXPECT_EQ(bowlingPlay.lives, c.lives) << "waits 56 frames";
    Frame();
    EXPECT_EQ(bowlingPlay.lives, c.after);
    EXPECT_EQ(bowlingPlay.state, c.next);
    EXPECT_EQ(host.Count(kSeChallengeOver), c.next == CHALLENGE_OVER ? 1 : 0);
  }
}

TEST_F(Flow, ClearingTheLastTaskEndsTheChallenge) {
  Challenge();
  for (int t = 0; t < kBowlingTasks; ++t) bowlingPlay.taskCleared[t] = t == 29 ? 0 : 1;
  // Scroll 21 plus row 8 selects task 29, the only one left open above.
  bowlingPlay.scroll = 21, bowlingPlay.cursorRow = 8;
  // An empty grid means no pin is standing, which the judge takes as success.
  for (std::int32_t& c : pinGrid.cell) c = 0;
  bowlingPlay.state = CHALLENGE_JUDGE;
  Frame();
  EXPECT_EQ(bowlingPlay.state, CHALLENGE_ALL_CLEAR);
  EXPECT_EQ(host.Count(kSeFinished), 1);
  // The earlier state of the task is kept beside the new one, so the two must differ right after
  // the clear.
  EXPECT_EQ(bowlingPlay.taskClearedBefore[29], 0);
  EXPECT_EQ(bowlingPlay.taskCleared[29], 1);
  Frame(kBowlPadCircle);
  EXPECT_EQ(bowlingPlay.state, LEAVE);
  EXPECT_EQ(host.bgm.back(), 0);
}

TEST_F(Flow, AWholeThrowRollsScoresAndHandsOver) {
  Normal(2);
  EXPECT_EQ(host.Count(kSeReady), 0);
  ASSERT_TRUE(RunUntil(READY));
  EXPECT_EQ(host.Count(kSeReady), 1);
  Throw();
  int releaseFrame = -1;
  for (int f = 0; f < 60 && bowlingPlay.state == THROW; ++f) {
    // Comparing the number of sounds before and after a frame finds the very frame the release cue
    // plays in, and the throw counter is read there. If the cue never plays, the result stays -1
    // and the check below fails.
    const std::size_t before = host.se.size();
    Frame();
    if (host.se.size() > before && host.se.back() == kSeRelease) releaseFrame = bowlingPlay.throwCounter;
  }
  EXPECT_EQ(releaseFrame, kThrowReleaseFrames);
  ASSERT_TRUE(RunUntil(ROLL_SCORED, 400));
  EXPECT_EQ(host.Count(kSeRelease), 1);  // once per throw
  EXPECT_GT(host.chaseCameras, 0);
  EXPECT_GT(getBallPosition()[2], kRollEndZ);
  // A second roll when pins still stand.
  for (int f = 0; f < 400 && bowlingPlay.state != NEXT_PLAYER; ++f) {
    if (bowlingPlay.state == AIM_DIRECTION) Throw();
    Frame();
  }
  ASSERT_EQ(bowlingPlay.state, NEXT_PLAYER);
  EXPECT_TRUE(host.Traced("bowling roll player=0 frame=0"));
  Frame();
  EXPECT_EQ(bowlingPlay.state, SCORE_SHEET);
  // CIRCLE closes the sheet, and the frame after it starts the second player's turn.
  Frame(kBowlPadCircle);
  Frame();
  EXPECT_EQ(bowlingPlay.player, 1);
  EXPECT_EQ(bowlingModelView().character, 1);  // the second bowler throws with the second character
}

// A bowler's frame opens in three steps, a frame each: the fresh rack, the roll's set-up on the
// lane camera, then the ready caption with its cue.
TEST_F(Flow, AFrameOpensOnTheRackBeforeTheReadyCue) {
  Normal(1);
  ASSERT_TRUE(RunUntil(FRAME_START));
  // Taken as a baseline, so that only camera calls made from here on are counted.
  const int cameras = host.laneCameras;
  Frame();
  EXPECT_EQ(bowlingPlay.state, ROLL_START);
  EXPECT_EQ(host.Count(kSeReady), 0);
  EXPECT_EQ(host.laneCameras, cameras);
  Frame();
  EXPECT_EQ(bowlingPlay.state, READY);
  EXPECT_EQ(host.Count(kSeReady), 1);
  EXPECT_EQ(host.laneCameras, cameras + 1);
}

TEST_F(Flow, NothingMovesWhilePaused) {
  Normal(1);
  ASSERT_TRUE(RunUntil(READY));
  Throw();
  // Long enough for the ball to leave the hand and be rolling when the pause opens.
  Frames(45);
  ASSERT_EQ(bowlingPlay.state, ROLLING);
  Frame(kBowlPadStart);
  float ball[4], pins[kBowlingPins];
  // The values are copied because the pointer refers to the live ball, and comparing it with
  // itself later would prove nothing.
  std::memcpy(ball, getBallPosition(), sizeof ball);
  for (int i = 0; i < kBowlingPins; ++i) pins[i] = pinRack.position[i].v[2];
  Frames(30);
  EXPECT_FALSE(bowlingModelView().posed);
  EXPECT_EQ(std::memcmp(ball, getBallPosition(), sizeof ball), 0);
  for (int i = 0; i < kBowlingPins; ++i) EXPECT_EQ(pinRack.position[i].v[2], pins[i]);
}

TEST_F(Flow, TheCamerasLookAtTheHeadPin) {
  // The direction is the full vector from eye to target, not a unit vector, so adding it to the
  // eye must land on the head pin.
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(kLaneEye[k] + kLaneDirection[k], kHeadPinSpot[k]);
  const float ball[3] = {12, -12, 400};
  float eye[3], direction[3];
  chaseCamera(ball, eye, direction);
  // For this ball the eye is 100 to its left, 12 - 100 = -88, and 400 behind it, 400 - 400 = 0.
  EXPECT_FLOAT_EQ(eye[0], -88.0f);
  EXPECT_FLOAT_EQ(eye[2], 0.0f);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(eye[k] + direction[k], kHeadPinSpot[k]);
}

TEST_F(Flow, ThePlayerCountIsClampedToTheFiveSheets) {
  // Zero and negative counts become one player, and anything above five becomes five, because the
  // score sheets are indexed by player.
  const int counts[][2] = {{0, 1}, {-3, 1}, {1, 1}, {5, 5}, {6, 5}, {100, 5}};
  for (const auto& c : counts) {
    bowlingEnterPlay(0, c[0]);
    EXPECT_EQ(bowlingPlay.players, c[1]) << c[0];
  }
  bowlingEnterPlay(1, 4);
  EXPECT_EQ(bowlingPlay.players, 1);  // the challenge is one player's
}

}  // namespace
