// The bowling play scene's flow.
#include "games/bowling/play/bowling_play.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "games/bowling/play/bowling_physics.h"
#include "games/bowling/play/bowling_rack.h"
#include "games/bowling/play/bowling_score.h"

// Runs the play scene as a state machine, one PLrunGame call per frame: the pause menu goes first,
// and unless it holds the frame, RunState calls the handler for bowlingPlay.state. Handlers pick
// the next state through Go. The normal game and the challenge share the states from READY to
// ROLLING and part again when the roll ends, one to the score sheet and the other to the judging.
// bowlingModelStep draws on the same record to move the visible ball. A host must be set before
// any of this runs.
BowlingPlay bowlingPlay;

namespace {

BowlingHost* gHost = nullptr;

constexpr float kTwoPi = 6.28319f;
constexpr int kTriangleFrames = 60, kPowerFrames = 62;  // frames of a gauge's full swing
constexpr int kReadyWait = 55, kResultWait = 79, kSheetWait = 90, kLeaveWait = 75, kJudgeWait = 55;  // frames
constexpr float kArrowRun = 2.0f, kThrowRun = 3.0f;      // seconds of the arrow and throw motions
constexpr float kArrowHoldBack = 0.0666667f;             // seconds: the arrow stops where it was a frame ago
constexpr int kLastTask = kBowlingTasks - 1;

BowlingPlay& G() { return bowlingPlay; }
std::uint32_t Pressed() { return gHost->Pressed(); }
bool Circle() { return (Pressed() & kBowlPadCircle) != 0; }

// Callers with no new wait to start pass the current counter through unchanged.
void Go(int state, int counter) {
  G().state = state;
  G().counter = counter;
}

// Counts the wait down; true in the frame it passes below 0.
bool Waited() { return --G().counter < 0; }

int SelectedTask() { return G().scroll + G().cursorRow; }

// The start-up states, the two challenge endings, the score sheet and LEAVE cannot be paused.
bool Pausable(int state) { return (state >= 2 && state <= 5) || (state >= 8 && state <= 22); }

void ClosePause() {
  G().paused = 0;
  gHost->PauseMotions(false);
}

// The pause menu; true when the state machine does not run this frame.
bool Pause() {
  BowlingPlay& g = G();
  const std::uint32_t pressed = Pressed();
  if (g.paused == 0) {
    if ((pressed & kBowlPadStart) == 0 || !Pausable(g.state)) return false;
    g.paused = 1;
    gHost->PauseMotions(true);
    gHost->SeStopAll();
    gHost->Se(kSePause);
    return true;
  }
  if (pressed & (kBowlPadUp | kBowlPadDown)) {
    // Up wins when both directions are pressed. The cursor keeps its place from one pause to the
    // next.
    const int cursor = (pressed & kBowlPadUp) ? 0 : 1;
    if (cursor != g.pauseCursor) gHost->Se(kSeCursor);
    g.pauseCursor = cursor;
  } else if (pressed & kBowlPadCircle) {
    gHost->Se(kSeConfirm);
    // The restart and the quit also resume the motions: nothing else would.
    ClosePause();
    if (g.pauseCursor == 1) g.state = LEAVE;
    else g.state = g.challenge != 0 ? CHALLENGE_START : NEW_GAME;
  } else if (pressed & kBowlPadStart) {
    gHost->Se(kSePause);
    ClosePause();
    // Resuming lets the state machine run in this same frame, while a restart or quit takes effect
    // on the next one.
    return false;
  }
  return true;
}

void RollStart() {
  BowlingPlay& g = G();
  gHost->CharacterMotion(g.character, kMotionStand, true, 0.0f, 0.0f);
  // The gauges start from zero on each roll, but the aim is left where it was.
  g.direction = g.curve = g.power = 0;
  gHost->ArrowMotion(0.0f, 0.0f);
  gHost->Se(kSeReady);
  Go(READY, kReadyWait);
}

void ChallengeSelect() {
  BowlingPlay& g = G();
  gHost->LaneCamera();
  g.counter += 1;
  const std::uint32_t pressed = Pressed();
  bool moved = false;
  if (pressed & kBowlPadUp) {
    // The cursor moves within its nine rows first, and the list scrolls only at the edge. The last
    // task, 29, is reached with scroll 21 and row 8, so the limit on the task also limits the
    // scroll.
    if (g.cursorRow > 0) g.cursorRow -= 1, moved = true;
    else if (g.scroll > 0) g.scroll -= 1, moved = true;
  } else if ((pressed & kBowlPadDown) && SelectedTask() < kLastTask) {
    if (g.cursorRow < kTaskRows - 1) g.cursorRow += 1;
    else g.scroll += 1;
    moved = true;
  }
  if (moved) {
    setPinTable();
    gHost->Se(kSeCursor);
  }
  if (!Circle()) return;
  // A cleared task cannot be played again, so ChallengeJudge starts with the selected task
  // uncleared.
  if (g.taskCleared[SelectedTask()] != 0) {
    gHost->Se(kSeRefused);
    return;
  }
  gHost->Se(kSeConfirm);
  Go(CHALLENGE_TASK_START, g.counter);
}

void ChallengeJudge() {
  BowlingPlay& g = G();
  // This copy keeps the state from before the result and must be taken ahead of the update.
  std::memcpy(g.taskClearedBefore, g.taskCleared, sizeof g.taskCleared);
  const int standing = countStandingPins();
  if (standing == 0) g.taskCleared[SelectedTask()] = 1;
  int cleared = 0;
  for (std::int32_t t : g.taskCleared) cleared += t;
  bowlingTrace("bowling task=%d standing=%d lives=%d cleared=%d\n", SelectedTask(), standing, g.lives, cleared);
  // This test comes first because clearing the last task also leaves no pin standing and would
  // otherwise count as a plain success. The sum works as a count because entries are 0 or 1.
  if (cleared == kBowlingTasks) {
    gHost->Bgm(-1);
    gHost->Se(kSeFinished);
    Go(CHALLENGE_ALL_CLEAR, kJudgeWait);
  } else if (standing > 0) {
    gHost->Se(kSeTaskFailed);
    Go(CHALLENGE_FAILURE, kJudgeWait);
  } else {
    gHost->Se(kSeTaskCleared);
    Go(CHALLENGE_SUCCESS, kJudgeWait);
  }
}

void ChallengeOutcome(bool success) {
  BowlingPlay& g = G();
  if (!Waited()) return;
  // A success at 98 lives gives 99, not 101. A failure on the last life gives 0 and ends the
  // challenge.
  g.lives = success ? (g.lives + 3 > kMaxLives ? kMaxLives : g.lives + 3) : g.lives - 1;
  if (g.lives > 0) {
    Go(CHALLENGE_SELECT, 0);
    gHost->Se(kSeConfirm);
    return;
  }
  gHost->Bgm(-1);
  gHost->Se(kSeChallengeOver);
  Go(CHALLENGE_OVER, g.counter);
}

void FrameStart() {
  BowlingPlay& g = G();
  rackStandard();
  for (std::int32_t& k : g.knocked) k = 0;
  g.roll = 0;
  g.character = g.player;
  // The aim returns to the start once per player's frame, as RollStart does not touch it.
  g.aim = kAimStart;
  Go(ROLL_START, g.counter);
}

void AimDirection() {
  BowlingPlay& g = G();
  // The button is read before the gauge advances, so the direction kept is the one set in the
  // previous frame.
  if (Circle()) {
    gHost->ArrowMotion(0.0f, kArrowRun);
    gHost->Se(kSeConfirm);
    Go(AIM_CURVE, 0);
    return;
  }
  moveAim();
  g.direction = triangleWave(g.counter);
  g.arrowTurn = float(g.direction) * kTwoPi / 360.0f;
  if (++g.counter == kTriangleFrames) g.counter = 0;
}

void AimCurve() {
  BowlingPlay& g = G();
  if (Circle()) {
    const float t = gHost->ArrowTime() - kArrowHoldBack;
    gHost->ArrowMotion(t, t);
    bowlingTrace("time %f\n", double(t));
    gHost->Se(kSeConfirm);
    Go(AIM_POWER, 0);
    return;
  }
  g.curve = triangleWave(g.counter);
  // The arrow's motion restarts together with the wave, so the two stay in step over repeated
  // swings.
  if (++g.counter == kTriangleFrames) {
    g.counter = 0;
    gHost->ArrowMotion(0.0f, kArrowRun);
  }
}

void AimPower() {
  BowlingPlay& g = G();
  if (Circle()) {
    // UpdateBallMove runs at the release frame, before the first stepPhysics has copied a new
    // velocity. Without this clearing, the previous roll's speed would shift the ball.
    std::memset(ballDisplay.velocity, 0, sizeof ballDisplay.velocity);
    g.released = 1;
    // The counter must restart along with the flag, or an old value of 38 or more would take the
    // ball out of the hand at once.
    g.throwCounter = 0;
    gHost->Se(kSeConfirm);
    gHost->CharacterMotion(g.character, kMotionThrow, false, 0.0f, kThrowRun);
    Go(THROW, g.counter);
    return;
  }
  // Power climbs from 0 to 31 at counter 31 and falls to 1 at counter 61, then the counter wraps
  // to 0.
  g.power = g.counter < 31 ? g.counter : kPowerFrames - g.counter;
  if (++g.counter == kPowerFrames) g.counter = 0;
}

void Rolling() {
  BowlingPlay& g = G();
  g.throwCounter += 1;
  float p[4];
  std::memcpy(p, getBallPosition(), sizeof p);
  if (p[2] <= kChaseUntilZ) gHost->ChaseCamera(p);
  // The physics also runs in the frame that ends the roll, so its last hits are in before the pins
  // are counted. The end is judged by the drawn ball's position from before this step.
  stepPhysics();
  if (p[2] <= kRollEndZ) return;
  gHost->SeStopAll();
  gHost->Se(kSeGutter);
  const int k = countKnockedPins();
  if (g.challenge != 0) {
    Go(CHALLENGE_JUDGE, g.counter);
    return;
  }
  recordRoll(k);
  Go(ROLL_SCORED, g.counter);
}

// The trace of a scored roll, read by the end-to-end checks.
void TraceRoll() {
  const BowlingPlay& g = G();
  const std::int32_t* marks = bowlingSheet.entry[g.player][g.frame];
  // Five characters per frame leave room for a comma and a three-digit total.
  char totals[kBowlingFrames * 5 + 1] = "";
  for (int f = 0; f < kBowlingFrames; ++f) {
    const std::size_t used = std::strlen(totals);
    std::snprintf(totals + used, sizeof totals - used, "%s%d", f == 0 ? "" : ",", bowlingSheet.entry[g.player][f][kSheetTotal]);
  }
  bowlingTrace("bowling roll player=%d frame=%d roll=%d aim=%.1f direction=%d curve=%d power=%d knocked=%d gutter=%d mark=%d totals=%s\n",
               g.player, g.frame, g.roll, double(g.aim), g.direction, g.curve, g.power, g.knocked[g.roll], g.scoredGutter, marks[g.roll], totals);
}

void RollResult() {
  BowlingPlay& g = G();
  if (!Waited()) return;
  // The order matters: the trace needs the new totals and the number of the roll just played,
  // while frameOver is asked after the roll number has advanced.
  updateRunningTotals();
  TraceRoll();
  g.roll += 1;
  Go(frameOver() ? NEXT_PLAYER : ROLL_START, g.counter);
}

void NextPlayer() {
  BowlingPlay& g = G();
  // The frame advances only after the last player: with two players, player 0 hands over to 1 in
  // the same frame, then 1 hands back to 0 in the next.
  if (++g.player >= g.players) {
    g.player = 0;
    g.frame += 1;
  }
  if (g.frame == kBowlingFrames) {
    gHost->Bgm(-1);
    gHost->Se(kSeFinished);
  }
  Go(SCORE_SHEET, kSheetWait);
}

void ScoreSheet() {
  BowlingPlay& g = G();
  if (g.frame < kBowlingFrames) {
    if (Circle()) Go(FRAME_START, kLeaveWait);
    return;
  }
  // After the final frame the button is ignored until the wait has run out; between turns it works
  // at once.
  if (g.counter > 0) {
    g.counter -= 1;
    return;
  }
  if (!Circle()) return;
  // The frame number stood at 10 to mark the end, which is past the sheet's last column, so it
  // goes back to 9.
  g.frame = kBowlingFrames - 1;
  Go(LEAVE, kLeaveWait);
  gHost->Bgm(0);
}

void ChallengeStart() {
  BowlingPlay& g = G();
  gHost->LaneCamera();
  g.aim = kAimStart;
  g.lives = 3;
  g.scroll = g.cursorRow = 0;
  setPinTable();
  for (int t = 0; t < kBowlingTasks; ++t) g.taskCleared[t] = g.taskClearedBefore[t] = 0;
  Go(CHALLENGE_SELECT, 0);
}

void ChallengeEnd() {
  if (!Circle()) return;
  Go(LEAVE, kLeaveWait);
  gHost->Bgm(0);
}

void RunState() {
  BowlingPlay& g = G();
  switch (g.state) {
    case NEW_GAME:
      gHost->LaneCamera();
      resetScoreSheet();
      Go(FRAME_START, g.counter);
      break;
    case CHALLENGE_START: ChallengeStart(); break;
    case CHALLENGE_SELECT: ChallengeSelect(); break;
    case CHALLENGE_TASK_START:
      setPinTable();
      // The challenge path does not go through prepareRoll, so the roll's flags are cleared here.
      // A gutter flag left set would suppress the gutter sound, the sideways stop and the spin.
      g.gutter = g.released = g.throwCounter = g.roll = 0;
      gHost->LaneCamera();
      Go(CHALLENGE_ROLL_START, g.counter);
      break;
    case CHALLENGE_ROLL_START: RollStart(); break;
    case CHALLENGE_JUDGE: ChallengeJudge(); break;
    case CHALLENGE_ALL_CLEAR:
    case CHALLENGE_OVER: ChallengeEnd(); break;
    case CHALLENGE_SUCCESS: ChallengeOutcome(true); break;
    case CHALLENGE_FAILURE: ChallengeOutcome(false); break;
    case FRAME_START: FrameStart(); break;
    case ROLL_START:
      prepareRoll();
      gHost->LaneCamera();
      RollStart();
      break;
    case READY:
      moveAim();
      if (Waited()) Go(AIM_DIRECTION, 0);
      break;
    case AIM_DIRECTION: AimDirection(); break;
    case AIM_CURVE: AimCurve(); break;
    case AIM_POWER: AimPower(); break;
    case THROW:
      // The launch happens once, at count 38, with direction, curve and power already fixed. It
      // starts from the display position, which the model step has been taking from the hand.
      if (++g.throwCounter == kThrowReleaseFrames) {
        Go(ROLLING, g.counter);
        launchBall();
      }
      break;
    case ROLLING: Rolling(); break;
    // This state lasts a single frame and only starts the wait for the caption.
    case ROLL_SCORED: Go(ROLL_RESULT, kResultWait); break;
    case ROLL_RESULT: RollResult(); break;
    case NEXT_PLAYER: NextPlayer(); break;
    case SCORE_SHEET: ScoreSheet(); break;
    case LEAVE: gHost->LeaveToTitle(); break;
    // The initial state -1 lands here, so nothing happens until bowlingEnterPlay picks a start
    // state.
    default: break;
  }
}

}  // namespace

void bowlingSetHost(BowlingHost* host) { gHost = host; }
BowlingHost& bowlingHost() { return *gHost; }

void bowlingTrace(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  // Text beyond 255 characters is cut off.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  gHost->Trace(line);
}

void bowlingEnterPlay(int challengeMode, int players) {
  BowlingPlay& g = G();
  g.character = 0;
  // Any mode other than 1 means the normal game.
  g.challenge = challengeMode == 1 ? 1 : 0;
  g.state = g.challenge != 0 ? CHALLENGE_START : NEW_GAME;
  // The count indexes the five score sheets.
  g.players = players < 1 ? 1 : players > kBowlingMaxPlayers ? kBowlingMaxPlayers : players;
  if (g.challenge != 0) g.players = 1;
  g.modelsActive = 1;
}

void PLrunGame() {
  if (!Pause()) RunState();
}

int triangleWave(int v) {
  // The wave runs 0 up to 15 at counter 15, through 0 at 30, down to -15 at 45 and back to -1 at
  // 59, so wrapping at 60 continues it smoothly.
  if (v < 15) return v;
  if (v < 45) return 30 - v;
  return v - 60;
}

void moveAim() {
  BowlingPlay& g = G();
  const std::uint32_t held = gHost->Held();
  // Each side is clamped separately. With both buttons held the steps cancel, except at the left
  // limit, where -88 stays put and then moves right to -87.
  if (held & kBowlPadL) g.aim = g.aim - 1.0f < kAimLeft ? kAimLeft : g.aim - 1.0f;
  if (held & kBowlPadR) g.aim = g.aim + 1.0f > kAimRight ? kAimRight : g.aim + 1.0f;
  g.arrowX = g.aim + kArrowOffset;
}

BowlingModelView bowlingModelView() {
  const BowlingPlay& g = G();
  return {.active = g.modelsActive != 0,
          .posed = g.paused == 0,
          .character = g.character,
          .characterPosition = {g.aim, 0, -1120, 0},
          .characterRotation = {0, 3.14159f, 0, 0},
          .arrowPosition = {g.arrowX, -1, -900, 0},
          .arrowRotation = {0, g.arrowTurn, 0, 0}};
}

void chaseCamera(const float ball[3], float eye[3], float direction[3]) {
  const float offset[3] = {-100, -100, -400};
  for (int k = 0; k < 3; ++k) {
    // A ball at (0, -12, 500) puts the eye at (-100, -112, 100) and gives the direction (100, 112,
    // 830), which is not scaled to unit length.
    eye[k] = ball[k] + offset[k];
    direction[k] = kHeadPinSpot[k] - eye[k];
  }
}

void bowlingModelStep() {
  const BowlingModelView view = bowlingModelView();
  // Skipping the step while paused freezes the drawn ball and keeps the release sound from
  // repeating if the pause falls on frame 38.
  if (view.active && view.posed) updateBallDisplay();
}
