// The end-of-round flow shared by every field mode, with the play steps' small shared services.
#include "games/dicer/play/endflow.h"

#include <cmath>

#include "engine/kit/kitsheet.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/field/field.h"
#include "games/dicer/play/camera.h"
#include "platform/kernel/log.h"

// Runs the end of a round as a countdown state machine. `GameEndStart` turns mode and end kind
// into a step, stored with its frame count in `endState`; `common_EndPro`, called once per frame,
// then moves the walkers and dice before it counts down. A finished step changes `roundPhase` or
// `gameState`, or starts a second end kind, except where the manual holds it. Delayed cues and
// chain hops keep fixed tables of their own, advanced by their update calls, while the slide
// functions work from the frame number alone.
EndState endState;
EndHooks endHooks;

const float kSlideOffsets[kSlideTable] = {304, 288, 256, 224, 192, 160, 128, 96, 64, 32, 7, 1, 0};

namespace {

constexpr float kPi = 3.14159265f;
// `common_EndPro` works only in `kPhaseEnd`, so writing either of the other two phases is what
// stops a step.
constexpr int kPhaseEnd = 16, kPhaseHanded = 32, kPhaseTrialResult = 64;
// Read with the bits of `SceneFieldStep`, 27 = 1 + 2 + 8 + 16 keeps dice, floor and walkers but
// leaves out carried dice (4) and effect updates (256).
constexpr int kSceneMaskEnd = 27;
constexpr int kLastFrames = 45;  // frames: the winner's pose at the end of step 2

struct DelayedCue {
  int cue = 0, argument = 0;
  int frames = -1;  // -1 idle
};
DelayedCue delayedCues[kDelayedCues];

struct ChainHop {
  int kind = 0;
  int frames = 0;
  float angle = 0.0f;   // radians
  float height = 0.0f;  // world units
};
ChainHop chainHops[kWalkers];

bool Has(bool (*hook)()) { return hook != nullptr && hook(); }

int RoundWinner() { return endHooks.winner != nullptr ? endHooks.winner() : kNoWinner; }

// A tie, or a round with one walker, goes to walker 0.
int TrialWinner() { return roundWalkers == 2 && walkers[1].score > walkers[0].score ? 1 : 0; }

void Camera(int move, int walker) {
  if (endHooks.cameraMove != nullptr) endHooks.cameraMove(move, walker);
}

void Effect(int kind) {
  if (endHooks.endEffect != nullptr) endHooks.endEffect(kind);
}

// The step an end kind starts in the current mode; 0 for a kind the mode does not list, which
// leaves the running step as it was.
int ChooseStep(int kind) {
  switch (modeKind) {
    case kModeTrial:
      if (kind == 8 || kind == 64) {
        Effect(3);
        bgmStop();
        return 128;
      }
      if (kind != 128) return 0;
      endState.winner = TrialWinner();
      if (endHooks.pieceBurst != nullptr) endHooks.pieceBurst(endState.winner, 50);
      Effect(Has(endHooks.trialStandard) && !Has(endHooks.demonstration) ? 1 : 3);
      bgmStop();
      return 2;
    case kModeBattle:
    case kModeWars:
      // Kind 8 needs the winner already, because the end of step 16 chooses between kinds 2 and 4
      // by it.
      if (kind == 2 || kind == 8) endState.winner = RoundWinner();
      if (kind == 4 && modeKind == kModeWars) endState.winner = kNoWinner;
      if (kind == 2) bgmPlay(10);
      if (kind == 4 || kind == 8) bgmStop();
      return kind == 2 ? 2 : kind == 4 ? 4 : kind == 8 ? 16 : 0;
    case kModePuzzle: return kind == 16 ? 32 : kind == 32 ? 64 : 0;
    case kModeManual: return kind == 16 ? 32 : kind == 32 ? 64 : kind == 64 ? 128 : 0;
  }
  return 0;
}

void StandDownWalkers() {
  if (modeKind != kModeWars) return;
  for (WalkerRecord& w : walkers)
    if (w.state == kWalkerDown) w.state = kWalkerOut;
}

int WinnerStepFrames() {
  if (modeKind != kModeTrial) return 60;
  return Has(endHooks.trialStandard) ? 150 : 120;
}

// Step 2's start: walkers between the winner and the end camera step aside, and every die but
// those under active walkers leaves the field.
void ClearWinnerView() {
  const int count = modeKind == kModeWars ? 5 : modeKind == kModeBattle ? 2 : roundWalkers;
  const int w = endState.winner;
  if (w < kNoWinner) {
    const WalkerRecord& win = walkers[w];
    for (int i = 0; i < count && i < kWalkers; ++i)
      if (i != w && walkers[i].position[0] > win.position[0] - 2000.0f &&
          std::fabs(walkers[i].position[2] - win.position[2]) <= 2000.0f)
        walkers[i].state = kWalkerOut;
  }
  // Runs after the walkers were set aside, so a die under a walker just put out goes too. A
  // `cellX` of 0 takes the die off the field; later code skips it.
  for (int n = 0; n < DiceUsed(); ++n) {
    bool kept = false;
    for (const WalkerRecord& walker : walkers)
      kept = kept || (walker.dieUnder == n && walker.state != kWalkerOut && walker.state != kWalkerDown);
    if (!kept) diceRecords[n].cellX = 0;
  }
  Camera(20, w);
}

void StartStep() {
  sceneMask = kSceneMaskEnd;
  endState.firstFrame = true;
  int frames = 0;
  switch (endState.step) {
    case 16: frames = 45; StandDownWalkers(); break;
    case 32: frames = 75; Camera(25, 0); break;
    case 64: frames = 75; break;
    case 128: frames = 70; Camera(24, endState.winner); break;
    case 4: frames = 30; Camera(21, endState.winner); StandDownWalkers(); break;
    case 8: frames = 30; break;
    case 2: frames = WinnerStepFrames(); ClearWinnerView(); break;
  }
  endState.stepFrames = endState.startFrames = frames;
}

// Done on the frame the counter is found at 0 or below; otherwise one frame less.
bool StepDone() {
  // The counter rests at 0, so a step of 30 frames is done on its 31st call and stays done on
  // later calls.
  if (endState.stepFrames <= 0) return true;
  --endState.stepFrames;
  return false;
}

void WinnerStep() {
  const int w = endState.winner;
  if (w >= kNoWinner) return;
  WalkerRecord& win = walkers[w];
  if (endState.firstFrame) {
    const float a = win.facing;
    // Both targets are the same direction; the choice gives the shorter way round. From a facing
    // of pi the turn is +pi/2 to 3pi/2, not -3pi/2 to -pi/2.
    endState.turnRate[w] = ((a > kPi / 2 ? 3 * kPi / 2 : -kPi / 2) - a) / float(endState.startFrames);
  }
  // Each limit is about three quarters of `WinnerStepFrames` (60 to 45, 120 to 90, 150 to 112),
  // and the fourfold rate fits the whole turn into the first quarter. Change them together.
  const int turnUntil = modeKind != kModeTrial ? 45 : Has(endHooks.trialStandard) ? 112 : 90;
  if (endState.stepFrames >= turnUntil) win.facing += 4 * endState.turnRate[w];
  const bool last = endState.stepFrames < kLastFrames;
  if (modeKind == kModeBattle) {
    const bool clean = endHooks.battleWin != nullptr && endHooks.battleWin(w);
    win.animation = last ? (clean ? 12 : 13) : 0;
    // `1 - (w & 1)` is the other of the two players: 1 for winner 0, 0 for winner 1.
    if (last) walkers[1 - (w & 1)].animation = clean ? 16 : 15;
  } else if (modeKind == kModeWars) {
    for (int i = 0; i < kWalkers; ++i) walkers[i].animation = i == w ? (last ? 13 : 0) : 15;
  } else if (modeKind == kModeTrial) {
    walkers[0].animation = walkers[1].animation = 12;
  }
}

// The again step: player 1 strikes its pose and turns to face the camera.
void AgainStep() {
  WalkerRecord& w = walkers[0];
  if (endState.firstFrame) {
    w.animation = 5;
    endState.turnRate[0] = (-kPi / 2 - w.facing) / 15.0f;
  }
  // Frames 74 to 60 are 15 calls, matching the division by 15 above; the call at 75 only sets pose
  // and rate.
  if (endState.stepFrames <= 74 && endState.stepFrames >= 60) w.facing += endState.turnRate[0];
}

// The spin-out step: player 1 spins and rises before the models fade.
void SpinOutStep() {
  WalkerRecord& w = walkers[0];
  // Counts 75 down to 31 give 45 calls, nearly three full turns.
  if (endState.stepFrames > 30) {
    w.facing += kPi / 8;
    w.position[1] -= 40.0f;
  }
}

// The burst step: the dice fly apart and the walkers sink, faster as the step runs.
void BurstStep() {
  // The z spread reads the same table four entries on, so no die has 0 on both axes: entry 4 gives
  // x 0 but z 3.
  static const float kSpread[9] = {-3, 2, -1, 4, 0, -4, 1, -2, 3};
  const float a = float(endState.startFrames - endState.stepFrames) / float(endState.startFrames);
  for (int n = 0; n < DiceUsed(); ++n) {
    DiceRecord& die = diceRecords[n];
    if (die.cellX <= 0) continue;
    // Scales the flight by the top face: a 6 moves six times as far as a 1.
    const float face = float(kDieTop(die.code)) / 3.5f;
    die.position[0] += kSpread[n % 9] * face * a * 40.0f;
    die.position[2] += kSpread[(n + 4) % 9] * face * a * 40.0f;
    die.position[1] += a * a * 300.0f;
    die.rotation[0] += 0.3f;
    die.rotation[1] += 0.2f;
  }
  for (WalkerRecord& w : walkers) w.position[1] += (a + 0.2f) * 60.0f;
}

void RunStep() {
  switch (endState.step) {
    case 16:
      endState.freeze = true;
      if (!StepDone()) return;
      endState.freeze = false;
      // Sets `kPhaseEnd` again with a new step, so the sequence goes on to the winner's step or
      // the one without a winner.
      GameEndStart(endState.winner < kNoWinner ? 2 : 4);
      return;
    case 2:
      WinnerStep();
      if (!StepDone()) return;
      roundPhase = modeKind == kModeTrial ? kPhaseTrialResult : kPhaseHanded;
      if (modeKind == kModeTrial) sceneMask = 0;
      return;
    case 4:
      endState.freeze = true;
      if (!StepDone()) return;
      roundPhase = kPhaseHanded;
      bgmPlay(11);
      return;
    case 8:
      if (StepDone()) roundPhase = kPhaseHanded;
      return;
    case 32:
      AgainStep();
      // In the manual the finished step just stays: at count 0 `AgainStep` no longer turns the
      // walker.
      if (StepDone() && modeKind != kModeManual) gameState = kStateSubMenuEntry;
      return;
    case 64:
      SpinOutStep();
      if (!StepDone() || modeKind == kModeManual) return;
      if (endHooks.stageSelect != nullptr) endHooks.stageSelect();
      roundPhase = kPhaseHanded;
      return;
    case 128:
      BurstStep();
      if (!StepDone()) return;
      roundPhase = kPhaseHanded;
      sceneMask = 0;
      return;
  }
  platform::logf("common_EndPro error!");
}

}  // namespace

// Phase and kind are written even when the mode does not list the kind; the previous step then
// runs on, while `EndCaption` already goes by the new kind.
void GameEndStart(int kind) {
  if (gameState == kStateEnterNext) return;
  if (kind == 8) sePlay(33);
  roundPhase = kPhaseEnd;
  endState.kind = kind;
  const int step = ChooseStep(kind);
  if (step == 0) return;
  endState.step = step;
  StartStep();
}

void common_EndPro() {
  if (roundPhase != kPhaseEnd) return;
  RunStep();
  endState.firstFrame = false;
}

void EndCameraUpdate(int fieldWidth, int fieldHeight) {
  const int s = endState.step;
  // These are the steps whose start requests a camera move.
  if (roundPhase == kPhaseEnd && (s == 2 || s == 4 || s == 32 || s == 128)) CameraMoveUpdate(fieldWidth, fieldHeight);
}

const char* EndCaption() {
  if (roundPhase != kPhaseEnd) return nullptr;
  if (endState.step == 16) return "TIME UP";
  // Goes by the kind, not the step, and the numbers overlap: kind 32 runs step 64, kind 16 step
  // 32.
  switch (endState.kind) {
    case 16: return endState.stepFrames <= 59 ? (walkers[0].stepsLeft > 0 ? "EXCELLENT" : "CLEAR") : nullptr;
    case 128: return "CLEAR";
    case 32: return endState.stepFrames < 30 ? "AGAIN" : nullptr;
  }
  return nullptr;
}

void SeDelayReset() {
  for (DelayedCue& c : delayedCues) c = DelayedCue{};
}

bool SeDelayStart(int cue, int argument, int frames) {
  for (DelayedCue& c : delayedCues)
    if (c.frames == -1) {
      // A negative delay becomes 0 because -1 marks a free entry and the cue would be lost. With
      // all entries waiting, the new cue is dropped and the result is false.
      c = {cue, argument, frames < 0 ? 0 : frames};
      return true;
    }
  return false;
}

void SeDelayUpdate() {
  for (DelayedCue& c : delayedCues) {
    // A delay of 0 plays on the next update, a delay of 3 on the fourth.
    if (c.frames > 0) {
      --c.frames;
    } else if (c.frames == 0) {
      sePlayAt(c.cue, c.argument);
      c.frames = -1;
    }
  }
}

void ChainPopupReset() {
  for (ChainHop& hop : chainHops) hop.frames = 0;
}

void ChainPopupStart(int player, int kind) {
  if (player < 0 || player >= kWalkers) return;
  ChainHop& hop = chainHops[player];
  hop.kind = kind;
  hop.frames = kind == 0 ? 6 : 15;
  // The starting pose is kept so that each frame is computed from it, without adding up errors.
  hop.angle = walkers[player].facing;
  hop.height = walkers[player].position[1];
}

void ChainPopupUpdate() {
  for (int i = 0; i < kWalkers; ++i) {
    ChainHop& hop = chainHops[i];
    // Counts 15 to 7 move the walker, with f from 0 to 8: the height drops by up to 384 and the
    // turn slows towards a full circle. The last six counts, the whole of kind 0, only run out.
    if (hop.frames < 7) {
      if (hop.frames > 0) --hop.frames;
      continue;
    }
    if (hop.kind == 1 || hop.kind == 2) {
      const int f = 15 - hop.frames;
      walkers[i].position[1] = hop.height - 48.0f * float(f);
      walkers[i].facing = hop.angle + 2 * kPi * std::sin(float(f) * kPi / 18.0f);
    }
    --hop.frames;
  }
}

void MenuSlideOffsets(int count, int frame, float* out) {
  for (int i = 0; i < count; ++i) {
    const int k = frame - 5 * i;
    // Item i starts 5 frames after the one before, waiting at entry 2. With `kSlideOffsets` at
    // frame 7, items 0, 1 and 2 stand at 32, 192 and 256 pixels.
    out[i] = k < 0 ? kitLayoutValueA(2) : k <= 10 ? kitLayoutValueA(2 + k) : 0.0f;
  }
}

void ListSlideOffsets(int count, int frame, float* out, int first, int stagger) {
  for (int i = 0; i < count; ++i) {
    const int k = frame - stagger * i;
    // Past the table's last entry the row rests at 0, which also keeps the index in range for any
    // non-negative `first`.
    out[i] = k < 0 ? kitLayoutValueA(first) : first + k > kSlideTable - 1 ? 0.0f : kitLayoutValueA(first + k);
  }
}

void RowSlideCues(int frame, int rows) {
  // One cue per row, at frames 5, 10 and 15 for three rows; frame 0 would pass the other tests,
  // hence the first.
  if (frame > 0 && frame % 5 == 0 && frame / 5 <= rows) sePlay(70);
}
