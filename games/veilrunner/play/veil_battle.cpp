// The ninja battle's rules, one Update per frame. Every timer counts vertical blanks (ticks, 60 a
// second) from the elapsed count of the frame, so a slow frame moves the battle further; the fades
// and the finish and result waits count frames.
#include "games/veilrunner/play/veil_battle.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/system/vlibdebug.h"

namespace {

// Runs the battle as a state machine: Update reads the clock and the pad, hands the frame to the
// handler of the current state, and that handler may choose the next state. In play, PlayStep
// moves the race, spawns enemies and ages the holes, then Hammer resolves presses and due strikes
// against those holes. The steps share the per-hole arrays and inputCode. Clip times read back
// through the host decide when swings and effects end and where a knock-down begins. Init must
// come before the first Update, because it sets host_.
constexpr int kMaxActive[3][11] = {
    {3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6},
    {3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 7},
    {3, 4, 5, 6, 7, 8, 8, 8, 8, 8, 8},
};
constexpr int kWaitTicks[3] = {60, 60, 45};
constexpr int kMaxRaceStage = 7;
// Kinds 0 to 2 can be hit and climb out, kind 3 rises to frame 20 and sinks again, and kind 4
// replaces the kind of a hole that was hit.
constexpr int kKindFeint = 3, kKindKnocked = 4;
// Stage ticks by kind; -1 marks the difficulty's wait, -2 the hole's knock-down length H.
constexpr int kStageTicks[5][5] = {
    {10, 60, 60, -1, 50}, {10, 30, 90, -1, 50}, {10, 30, 60, -1, 50}, {10, 90, 10, 1, 1}, {60, -2, 1, 1, 1},
};
// Motion sections of the cover and lift clip, motion frames; kind 4 takes its own.
constexpr float kSections[2][5][2] = {
    {{0, 20}, {20, 20}, {20, 130}, {130, 130}, {130, 260}},
    {{0, 20}, {20, 20}, {20, 0}, {0, 0}, {0, 0}},
};
// The sound a hole plays on entering stage 1..5, by kind; -1 none.
constexpr int kStageSe[5][5] = {
    {-1, 9, -1, 10, -1}, {-1, 9, -1, 10, -1}, {-1, 9, -1, 10, -1}, {-1, 10, -1, -1, -1}, {10, -1, -1, -1, -1},
};
constexpr int kEntranceStill = 120, kCountdownStart = 240, kCountdownStep = 60;  // ticks
constexpr float kEntranceLength = 0.916667f;  // seconds of the entrance before the idle loop
constexpr float kBlend = 0.2f, kLongBlend = 0.4f;  // seconds
constexpr float kSecondSwingWindow = 0.25f;  // seconds left of the swing that accept a second press
constexpr float kMissEffectLength = 0.166667f;  // seconds
constexpr float kPoseTurn = 0.666667f;          // seconds into the result pose where it loops
constexpr int kFinishFrames = 60, kPoseFrame = 60, kQuitFrame = 120;
constexpr int kIconThreshold = 216000;          // road units of gap
constexpr int kIconHolds[4] = {38, 16, 8, 4};   // ticks
constexpr int kIconFrameTicks = 4;
// Five frames of 0.1 reach the dim of 0.5. The slack absorbs float rounding, which could otherwise
// cost a sixth frame.
constexpr float kFade = 0.1f, kPauseDim = 0.5f, kFadeSlack = 1e-4f;

constexpr float Seconds(float frames) { return frames / 60.0f; }
VeilClip Loop(int motion, float blend) { return {motion, 0.0f, -1.0f, 1.0f, true, blend}; }
VeilClip Once(int motion, float start = 0.0f, float speed = 1.0f) { return {motion, start, -1.0f, speed, false, 0.0f}; }
// Start equal to end makes the model stand still at that time of the motion.
VeilClip Hold(int motion, float at) { return {motion, at, at, 1.0f, false, 0.0f}; }

}  // namespace

int veil_btlMain::MaxActive(int difficulty, int stage) { return kMaxActive[difficulty][stage]; }

int veil_btlMain::StageTicks(int hole, int kind, int stage) const {
  const int ticks = kStageTicks[kind][stage];
  if (ticks == -1) return kWaitTicks[difficulty];
  // One tick per motion frame between the hit and the end chosen by Hit: a hit at frame 75 that
  // sinks to 0 takes 75 ticks, one at 130 that runs on to 260 takes 130.
  if (ticks == -2) return int(std::fabs(hitStartFrame[hole] - hitEndFrame[hole]));
  return ticks;
}

int veil_btlMain::Init(VeilBattleHost* host, int level) {
  *this = veil_btlMain{};
  // Set after the reset above, which clears the host pointer along with every other field.
  host_ = host;
  // Clamped because the difficulty indexes tables of three rows.
  difficulty = level < 0 ? 0 : level > 2 ? 2 : level;
  maxActive = MaxActive(difficulty, 0);
  for (std::int32_t& life : sparkLife) life = kVeilSparkIdle;
  now = previous = host->Vcount();
  return 1;
}

void veil_btlMain::Log(const char* format, ...) {
  // A longer line is cut to 159 characters and still ends in a null.
  char line[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  host_->Trace(line);
}

int veil_btlMain::Update() {
  now = host_->Vcount();
  elapsed = now - previous;
  ReadInput();
  switch (state) {
    case kVeilEntrance: Entrance(); break;
    case kVeilPlay: PlayStep(); break;
    case kVeilPauseMenu: PauseMenu(); break;
    case kVeilPauseClosing: PauseClosing(); break;
    case kVeilPauseOpening: PauseOpening(); break;
    case kVeilFinish: Finish(); break;
    case kVeilResult: Result(); break;
    default: break;
  }
  // Updated in every state, the pause included, so the first play frame after a pause counts only
  // its own ticks and not the whole pause.
  previous = now;
  return 0;
}

// One hole code a frame, the first of circle, cross, square, triangle, right, down, left, up; it
// stays pending until a state takes it.
void veil_btlMain::ReadInput() {
  static constexpr std::uint32_t kCodes[8] = {kVeilPadCircle, kVeilPadCross, kVeilPadSquare, kVeilPadTriangle,
                                              kVeilPadRight,  kVeilPadDown,  kVeilPadLeft,   kVeilPadUp};
  // The pause request lasts one frame and is cleared even when there is no pad record, unlike
  // inputCode, which is kept.
  pauseRequest = 0;
  std::uint32_t pressed = 0;
  if (!host_->ReadPad(&pressed)) return;
  for (int i = 0; i < 8; ++i) {
    if (pressed & kCodes[i]) {
      inputCode = i + 1;
      break;
    }
  }
  if (pressed & kVeilPadStart) pauseRequest = 1;
}

void veil_btlMain::Entrance() {
  StepIcons();
  host_->AttachModels(*this);
  entranceTicks += elapsed;
  // Nothing but the icons and the model joints moves for the first 120 ticks.
  if (entranceTicks < kEntranceStill) return;
  if (entranceStep == 0) {
    host_->Play(VeilModel::Heroine, 0, Once(kHeroEntrance));
    // The else puts this test on a later frame than the Play above, so the time read belongs to
    // the entrance motion.
    entranceStep = 1;
  } else if (entranceStep == 1 && host_->Time(VeilModel::Heroine, 0) >= kEntranceLength) {
    host_->Play(VeilModel::Heroine, 0, Loop(kHeroIdle, kBlend));
    entranceStep = 2;
  }
  if (entranceTicks < kCountdownStart) return;
  if (!entranceSoundDone) {
    host_->Se(12);
    entranceSoundDone = 1;
    countdownShown = 1;
    // The count-down runs from tick 240 itself, whatever tick the frame that reaches it ends on.
    countdownTicks = entranceTicks - kCountdownStart - elapsed;
  }
  if (!playCameraSet) {
    host_->SetPlayCamera(difficulty);
    playCameraSet = 1;
  }
  // With frames of 7 ticks, tick 245 is the first past 240: the counter is set to -2 above and
  // becomes 5 here, the ticks really spent since 240.
  countdownTicks += elapsed;
  if (countdownTicks < kCountdownStep) return;
  // The surplus is carried over, so steps stay on ticks 300, 360 and 420, and play begins at 480,
  // give or take the frame that reaches them.
  countdownTicks -= kCountdownStep;
  if (countdownIndex < 3) {
    ++countdownIndex;
    if (countdownIndex < 3) {
      host_->Se(12);
    } else {
      host_->Se(13);
      host_->Se(23);
    }
    return;
  }
  state = kVeilPlay;
  // Drops a press left pending from the entrance, which would otherwise swing the hammer on the
  // first play frame.
  inputCode = 0;
  countdownShown = 0;
}

void veil_btlMain::PlayStep() {
  ++playFrames;
  playTicks += elapsed;
  // While the stun lasts presses are thrown away here, before Hammer sees them. Strikes queued
  // before the stun still count down and land.
  if (penaltyActive) {
    inputCode = 0;
    penaltyTimer -= elapsed;
    if (penaltyTimer <= 0) {
      penaltyTimer = kVeilStunTicks;
      penaltyActive = 0;
      host_->Play(VeilModel::Heroine, 0, Once(kHeroIdle));
      host_->Play(VeilModel::Heroine, 0, Loop(kHeroIdle, kBlend));
      playerAction = kVeilIdle;
      host_->Show(VeilModel::Penalty, 0, false);
    }
  }
  StepIcons();
  StepRace();
  Spawn();
  // The holes age before Hammer runs, so a strike is judged against the stage a hole has reached
  // on this frame.
  EnemyUpdate();
  host_->AttachModels(*this);
  Hammer();
  EffectUpdate();
  SparkUpdate();
  if (pauseRequest) {
    state = kVeilPauseOpening;
    host_->Se(5);
    Freeze();
  }
  if (outcome != kVeilRunning) state = kVeilFinish;
}

void veil_btlMain::StepRace() {
  lordPos += lordSpeed * elapsed;
  // Each pass counts twice: EnterStage adds a jump of 7200 at once, and here the pursuers gain 4
  // more units on every later tick, 4000 over 1000 ticks.
  pursuerPos += (pursuerBaseSpeed + kVeilPassSpeed * passedCount) * elapsed;
  // A loop, so that one long frame can cross several milestones. The first lies at 504000 + 96480
  // = 600480, which the lord reaches after 539 ticks at speed 179.
  while (raceStage < kMaxRaceStage && lordPos >= kVeilLordStart + (raceStage + 1) * kVeilLeg) {
    ++raceStage;
    maxActive = MaxActive(difficulty, raceStage);
  }
  // The goal is tested first, so a lord who passes it on the frame he is caught still wins. At
  // speed 179 that takes 5390 ticks.
  if (lordPos > kVeilGoal) {
    outcome = kVeilWon;
  } else if (pursuerPos >= lordPos) {
    outcome = kVeilLost;
  } else {
    return;
  }
  host_->BgmStop();
  host_->Se(14);
  host_->Se(20);
  Log("veil: %s on play frame %d (tick %d), lord %d, pursuers %d, passes %d\n", outcome == kVeilWon ? "won" : "lost",
      playFrames, playTicks, lordPos, pursuerPos, passedCount);
}

void veil_btlMain::Spawn() {
  if (activeCount >= maxActive) return;
  // Values up to 79 divide down to holes 0 to 7.
  const int hole = int(vlibRand(79) / 10);
  // One hole is tried a frame; if it is occupied, the chance is lost until the next frame.
  if (holeActive[hole]) return;
  if (vlibRand(100) < 50) return;
  host_->Se(9);
  holeKind[hole] = int(vlibRand(4));
  host_->Play(VeilModel::Cover, hole, {0, 0.0f, Seconds(20), 1.0f, false, 0.0f});
  host_->Play(VeilModel::Lift, hole, {0, 0.0f, Seconds(20), 1.0f, false, 0.0f});
  holeActive[hole] = 1;
  ++activeCount;
  enemyState[hole] = 0;
  const int before = spawnCount++;
  // The first eight spawns after the start or after a decoy are normal enemies, since the count
  // before them is 0 to 7. From the ninth on a draw below 76 makes a decoy, which resets the
  // count.
  const VeilModel occupant = before >= 8 && vlibRand(100) < 76 ? VeilModel::Decoy : VeilModel::Enemy;
  if (occupant == VeilModel::Decoy) {
    holeDecoy[hole] = 1;
    spawnCount = 0;
    host_->Show(VeilModel::Helmet, hole, true);
  }
  host_->Show(occupant, hole, true);
  host_->Play(occupant, hole, Hold(kEnemyStand, 0.0f));
  Log("veil: spawn on play frame %d (tick %d), hole %d, kind %d, decoy %d\n", playFrames, playTicks, hole,
      holeKind[hole], holeDecoy[hole]);
}

// Gives the clip section of the hole's current stage and the speed that spans it in the stage's
// ticks. For kind 0 at stage 4 that is 130 frames over 50 ticks, 2.6 frames a tick.
void veil_btlMain::StageSection(int hole, float* start, float* end, float* speed) const {
  const int kind = holeKind[hole], stage = holeStage[hole];
  if (kind == kKindKnocked) {
    *start = hitStartFrame[hole];
    *end = stage == 0 ? hitStartFrame[hole] : stage == 1 ? hitEndFrame[hole] : 0.0f;
    if (stage > 1) *start = 0.0f;
  } else {
    const float* section = kSections[kind == kKindFeint ? 1 : 0][stage];
    *start = section[0], *end = section[1];
  }
  // A still section has no distance to cover, so it takes speed 1. The knock-down run does too, as
  // its ticks are its own length in frames.
  if (*start == *end || (kind == kKindKnocked && stage == 1)) {
    *speed = 1.0f;
  } else {
    *speed = std::fabs(*end - *start) / float(StageTicks(hole, kind, stage));
  }
}

void veil_btlMain::EnemyUpdate() {
  for (int hole = 0; hole < kVeilHoles; ++hole) {
    if (!holeActive[hole]) continue;
    holeTimer[hole] += elapsed;
    if (StageTicks(hole, holeKind[hole], holeStage[hole]) > holeTimer[hole]) continue;
    ++holeStage[hole];
    // The surplus is dropped and a hole advances one stage a frame at most: with frames of 4
    // ticks, a stage of 10 ends at 12 and the next starts from 0.
    holeTimer[hole] = 0;
    // The stage was just raised to 1 to 5, hence the minus one.
    const int se = kStageSe[holeKind[hole]][holeStage[hole] - 1];
    if (se >= 0) host_->Se(se);
    // Stage 5 is past the last column of the stage tables, so the hole must be emptied rather than
    // entered.
    if (holeStage[hole] == 5) {
      EmptyHole(hole);
    } else {
      EnterStage(hole);
    }
  }
}

void veil_btlMain::EmptyHole(int hole) {
  // Frees a place under maxActive, so Spawn can fill a hole again.
  --activeCount;
  holeActive[hole] = 0;
  host_->Play(VeilModel::Cover, hole, Hold(0, 0.0f));
  host_->Play(VeilModel::Lift, hole, Hold(0, 0.0f));
  if (holeDecoy[hole]) {
    host_->Show(VeilModel::Decoy, hole, false);
    host_->Show(VeilModel::Helmet, hole, false);
  } else {
    host_->Show(VeilModel::Enemy, hole, false);
  }
  // Spawn relies on the stage being 0 here; EnemyUpdate has already zeroed the timer.
  holeStage[hole] = 0;
  holeDecoy[hole] = 0;
  enemyMotion[hole] = 0;
  enemyState[hole] = 0;
}

void veil_btlMain::EnterStage(int hole) {
  float start = 0, end = 0, speed = 1;
  StageSection(hole, &start, &end, &speed);
  const VeilClip section{0, Seconds(start), Seconds(end), speed, false, 0.0f};
  host_->Play(VeilModel::Cover, hole, section);
  const int kind = holeKind[hole];
  // Decoys, feints and knocked enemies simply follow their section; only an unharmed normal enemy
  // of kind 0 to 2 entering stage 4 goes on to count as a pass.
  if (holeDecoy[hole] || kind > 2 || holeStage[hole] != 4) {
    host_->Play(VeilModel::Lift, hole, section);
    return;
  }
  // A normal enemy climbed out unharmed: it joins the chase (unless the race is already decided).
  if (state != kVeilFinish) {
    ++passedCount;
    pursuerPos += kVeilPassJump;
    Log("veil: pass on play frame %d (tick %d), hole %d, passes %d\n", playFrames, playTicks, hole, passedCount);
  }
  host_->Se(11);
  host_->Play(VeilModel::Lift, hole, Once(0, Seconds(kVeilClipFrames), speed));
  host_->Play(VeilModel::Enemy, hole, Once(kEnemyJump, 0.0f, speed));
  host_->Play(VeilModel::Enemy, hole, {kEnemyJump, 0.0f, -1.0f, 1.0f, false, kLongBlend});
  enemyMotion[hole] = kEnemyJump;
  enemyState[hole] = 3;
}

void veil_btlMain::Hammer() {
  // A finished swing returns to idle and also discards a press made on this same frame, so the
  // next swing needs a fresh press.
  if ((playerAction == kVeilSwing || playerAction == kVeilSwing2) &&
      host_->Time(VeilModel::Heroine, 0) >= host_->Length(VeilModel::Heroine, host_->Current(VeilModel::Heroine, 0))) {
    host_->Play(VeilModel::Heroine, 0, Loop(kHeroIdle, kBlend));
    playerAction = kVeilIdle;
    facing = 0;
    inputCode = 0;
  }
  // A strike queued this frame starts counting on the next, so it lands 20 ticks after the press.
  int queued = -1;
  if (inputCode != 0) {
    const int slot = [this] {
      for (int i = 0; i < kVeilStrikes; ++i)
        if (strikeCode[i] == 0) return i;
      return -1;
    }();
    bool accepted = false;
    // Idle accepts any press. The first swing accepts another only in its last quarter second, and
    // the second swing and the stun accept none.
    if (playerAction == kVeilIdle) {
      host_->Play(VeilModel::Heroine, 0, {kHeroSwing, 0.0f, -1.0f, 1.0f, false, kBlend});
      playerAction = kVeilSwing, accepted = true;
    } else if (playerAction == kVeilSwing &&
               host_->Length(VeilModel::Heroine, kHeroSwing) - host_->Time(VeilModel::Heroine, 0) <= kSecondSwingWindow) {
      host_->Play(VeilModel::Heroine, 0, {kHeroSwing2, 0.0f, -1.0f, 1.0f, false, kBlend});
      playerAction = kVeilSwing2, accepted = true;
    }
    if (accepted) {
      // Codes 1 to 4 are the face buttons and 5 to 8 the directions, so each half of the pad gets
      // its own facing.
      facing = inputCode <= 4 ? 1 : 2;
      // With all three slots busy the swing still plays but no strike follows it.
      if (slot >= 0) strikeCode[slot] = inputCode, strikeTimer[slot] = 0, queued = slot;
    }
  }
  for (int i = 0; i < kVeilStrikes; ++i) {
    if (strikeCode[i] == 0 || i == queued) continue;
    strikeTimer[i] += elapsed;
    // A strike lands on the first frame at or past 20 ticks: with frames of 3 ticks that is 21.
    if (strikeTimer[i] < kVeilStrikeDelay) continue;
    const int code = strikeCode[i];
    // The slot is freed before the strike is resolved, so the code is copied first.
    strikeCode[i] = 0;
    strikeTimer[i] = 0;
    Strike(code);
  }
  // A press that was not accepted is dropped instead of waiting for the swing to end.
  inputCode = 0;
}

void veil_btlMain::Strike(int code) {
  const int hole = code - 1;
  // Only the rise and the wait, stages 2 and 3, of kinds 0 to 2 can be hit. An empty hole, a feint
  // or one already knocked counts as a miss.
  const bool hit = holeActive[hole] && (holeStage[hole] == 2 || holeStage[hole] == 3) && holeKind[hole] <= 2;
  Log("veil: strike on play frame %d (tick %d), hole %d, %s%s\n", playFrames, playTicks, hole, hit ? "hit" : "miss",
      hit && holeDecoy[hole] ? " (decoy)" : "");
  if (!hit) {
    host_->Se(7);
    StartEffect(hole, 2);
    return;
  }
  Hit(hole);
}

void veil_btlMain::Hit(int hole) {
  // Kind 4 at stage 0 restarts the hole on the knock-down timeline. That kind can neither be hit
  // again nor pass, and the hole stays active until EnemyUpdate has run it through stage 5.
  holeKind[hole] = kKindKnocked;
  holeStage[hole] = 0;
  holeTimer[hole] = 0;
  hitStartFrame[hole] = host_->Time(VeilModel::Cover, hole) * 60.0f;
  // From frame 130, fully risen, the clip runs on to its end at 260; before that it goes back to
  // 0. A hit at frame 75 therefore returns to 0.
  hitEndFrame[hole] = hitStartFrame[hole] >= 130.0f ? kVeilClipFrames : 0.0f;
  // The cover waits at the hit frame through stage 0, 60 ticks, while the lift sets off at once.
  host_->Play(VeilModel::Cover, hole, Hold(0, Seconds(hitStartFrame[hole])));
  host_->Play(VeilModel::Lift, hole,
              {0, host_->Time(VeilModel::Lift, hole), Seconds(hitEndFrame[hole]), 1.0f, false, 0.0f});
  StartEffect(hole, 1);
  if (holeDecoy[hole]) {
    host_->Se(8);
    host_->Se(18);
    host_->Play(VeilModel::Decoy, hole, Loop(kEnemyStand, kBlend));
    enemyState[hole] = 1;
    enemyMotion[hole] = kEnemyStand;
    host_->Play(VeilModel::Heroine, 0, Once(kHeroStun));
    // The stunned action blocks new swings, and it is PlayStep that returns it to idle once
    // penaltyTimer runs out.
    playerAction = kVeilStunned;
    host_->Show(VeilModel::Penalty, 0, true);
    host_->Play(VeilModel::Penalty, 0, Once(0));
    penaltyActive = 1;
    penaltyTimer = kVeilStunTicks;
    return;
  }
  host_->Se(6);
  host_->Se(17);
  host_->Play(VeilModel::Enemy, hole, Loop(kEnemyKnocked, kBlend));
  enemyState[hole] = 2;
  enemyMotion[hole] = kEnemyKnocked;
  // One spark per hole: a second hit while it lives shows none and leaves its life alone.
  if (!sparkLive[hole]) {
    host_->SparkCreate(hole);
    sparkLive[hole] = 1;
    sparkLife[hole] = kVeilSparkIdle;
  }
}

// Takes the first free slot; with all eight busy the effect is not shown. Kind 1 is a hit and kind
// 2 a miss, and the hole number selects the motion.
void veil_btlMain::StartEffect(int hole, int kind) {
  for (int k = 0; k < kVeilEffects; ++k) {
    if (effectState[k] != 0) continue;
    effectState[k] = kind;
    effectMotion[k] = hole;
    host_->Play(VeilModel::Effect, k, Once(hole));
    host_->Show(VeilModel::Effect, k, true);
    return;
  }
}

void veil_btlMain::EffectUpdate() {
  for (int k = 0; k < kVeilEffects; ++k) {
    if (effectState[k] == 0) continue;
    const float t = host_->Time(VeilModel::Effect, k);
    // A hit effect plays its motion to the end, while a miss is cut after a sixth of a second.
    const float end = effectState[k] == 1 ? host_->Length(VeilModel::Effect, effectMotion[k]) : kMissEffectLength;
    if (t < end) continue;
    host_->Show(VeilModel::Effect, k, false);
    effectState[k] = 0;
  }
}

// A spark enters the world on the first frame its life is below 25, however long the frame of
// the hit was (waiting for exactly 24 would hide it for good after a slow frame).
void veil_btlMain::SparkUpdate() {
  for (int hole = 0; hole < kVeilHoles; ++hole) {
    if (!sparkLive[hole]) continue;
    if (!sparkShown[hole] && sparkLife[hole] < 25) {
      host_->SparkShow(hole);
      sparkShown[hole] = 1;
    }
    // Life is reduced after the test above: with frames of 1 tick, the counts 26 and 25 pass
    // unseen and the spark appears on the third frame, at 24.
    sparkLife[hole] -= elapsed;
    if (sparkLife[hole] > 0) continue;
    host_->SparkRemove(hole);
    sparkLife[hole] = kVeilSparkIdle;
    sparkLive[hole] = sparkShown[hole] = 0;
  }
}

void veil_btlMain::StepIcons() {
  const int gap = lordPos - pursuerPos;
  for (int level = iconLevel; level < 4; ++level) {
    if (kIconThreshold < gap) continue;
    iconLevel = level;
    iconHold = kIconHolds[level];
  }
  // Frame 0 is held for iconHold ticks and the other three for 4 each, so at the initial hold of
  // 48 a cycle takes 48 + 12 = 60 ticks.
  auto step = [this](std::int32_t* frame, std::int32_t* timer) {
    *timer += elapsed;
    if (*timer < (*frame == 0 ? iconHold : kIconFrameTicks)) return;
    *timer = 0;
    *frame = (*frame + 1) % 4;
  };
  step(&lordIconFrame, &lordIconTimer);
  step(&pursuerIconFrame, &pursuerIconTimer);
}

void veil_btlMain::PauseOpening() {
  host_->AttachModels(*this);
  fadeAlpha += kFade;
  if (fadeAlpha < kPauseDim - kFadeSlack) return;
  // Set exactly, so that rounding errors do not build up over repeated pauses.
  fadeAlpha = kPauseDim;
  state = kVeilPauseMenu;
}

void veil_btlMain::PauseMenu() {
  host_->AttachModels(*this);
  const int code = inputCode;
  inputCode = 0;
  // Down is code 6 and up is 8. With two entries, either one simply switches to the other.
  if (code == 6 || code == 8) {
    pauseCursor ^= 1;
    host_->Se(1);
  }
  const bool confirm = code == 1;
  if (confirm) host_->Se(2);
  // Start resumes wherever the cursor stands; circle resumes only on entry 0 and quits on entry 1.
  if (pauseRequest || (confirm && pauseCursor == 0)) {
    host_->Se(5);
    state = kVeilPauseClosing;
  } else if (confirm) {
    quit = 1;
    Log("veil: quit from the pause menu on play frame %d\n", playFrames);
  }
}

void veil_btlMain::PauseClosing() {
  host_->AttachModels(*this);
  fadeAlpha -= kFade;
  if (fadeAlpha > kFadeSlack) return;
  fadeAlpha = 0.0f;
  state = kVeilPlay;
  // Play resumes on the next frame, so the models held by Freeze are set moving here first.
  ModelRestart();
}

// Every animated model replays its current motion from its current time to that same time.
void veil_btlMain::Freeze() {
  auto hold = [this](VeilModel model, int index, int motion) {
    host_->Play(model, index, Hold(motion, host_->Time(model, index)));
  };
  for (int hole = 0; hole < kVeilHoles; ++hole) {
    if (holeActive[hole]) {
      hold(VeilModel::Cover, hole, 0);
      hold(VeilModel::Lift, hole, 0);
    }
    // Occupants in state 0 need no hold, since Spawn already left them standing still at time 0.
    if (enemyState[hole] == 1) hold(VeilModel::Decoy, hole, enemyMotion[hole]);
    if (enemyState[hole] == 2 || enemyState[hole] == 3) hold(VeilModel::Enemy, hole, enemyMotion[hole]);
  }
  hold(VeilModel::Heroine, 0, host_->Current(VeilModel::Heroine, 0));
  for (int k = 0; k < kVeilEffects; ++k) hold(VeilModel::Effect, k, effectMotion[k]);
  hold(VeilModel::Penalty, 0, 0);
}

void veil_btlMain::ModelRestart() {
  auto from = [this](VeilModel model, int index) { return host_->Time(model, index); };
  for (int hole = 0; hole < kVeilHoles; ++hole) {
    if (holeActive[hole] && holeStage[hole] != 1 && holeStage[hole] != 3) {
      float start = 0, end = 0, speed = 1;
      StageSection(hole, &start, &end, &speed);
      host_->Play(VeilModel::Cover, hole, {0, from(VeilModel::Cover, hole), Seconds(end), speed, false, 0.0f});
      // EnterStage sent the lift of a climbing enemy to the clip's own end, so it keeps that end
      // instead of the section's.
      const float liftEnd = enemyState[hole] == 3 ? -1.0f : Seconds(end);
      host_->Play(VeilModel::Lift, hole, {0, from(VeilModel::Lift, hole), liftEnd, speed, false, 0.0f});
    }
    if (enemyState[hole] == 1) {
      host_->Play(VeilModel::Decoy, hole, Once(enemyMotion[hole], from(VeilModel::Decoy, hole)));
      host_->Play(VeilModel::Decoy, hole, Loop(kEnemyStand, kLongBlend));
    } else if (enemyState[hole] == 2) {
      host_->Play(VeilModel::Enemy, hole, Once(kEnemyKnocked, from(VeilModel::Enemy, hole)));
    } else if (enemyState[hole] == 3) {
      host_->Play(VeilModel::Enemy, hole, Once(kEnemyJump, from(VeilModel::Enemy, hole), 130.0f / 50.0f));
    }
  }
  for (int k = 0; k < kVeilEffects; ++k)
    if (effectState[k] != 0) host_->Play(VeilModel::Effect, k, Once(effectMotion[k], from(VeilModel::Effect, k)));
  const float heroAt = from(VeilModel::Heroine, 0);
  // Freeze left a motion that does not loop, so idle must be made to loop again. A swing plays on
  // once from where it stopped, which lets Hammer see it reach its length.
  if (playerAction == kVeilIdle) {
    host_->Play(VeilModel::Heroine, 0, {kHeroIdle, heroAt, -1.0f, 1.0f, true, 0.0f});
  } else {
    host_->Play(VeilModel::Heroine, 0, Once(host_->Current(VeilModel::Heroine, 0), heroAt));
  }
  if (penaltyActive) host_->Play(VeilModel::Penalty, 0, Once(0, from(VeilModel::Penalty, 0)));
}

void veil_btlMain::Finish() {
  // No new swing can start after the race is decided, but Hammer still runs so that queued strikes
  // land and a swing in progress ends.
  inputCode = 0;
  StepIcons();
  // Spawn is not called in this state, so the active holes run out their timelines and empty one
  // by one.
  EnemyUpdate();
  host_->AttachModels(*this);
  Hammer();
  EffectUpdate();
  SparkUpdate();
  ++finishFrames;
  for (int hole = 0; hole < kVeilHoles; ++hole)
    if (holeActive[hole]) return;
  // Both conditions must hold: at least 60 frames have passed and no hole is active. A hole still
  // busy at frame 60 delays the result.
  if (finishFrames < kFinishFrames) return;
  host_->Se(outcome == kVeilWon ? 21 : 22);
  state = kVeilResult;
  Log("veil: result after %d finish frames\n", finishFrames);
}

void veil_btlMain::Result() {
  StepIcons();
  host_->AttachModels(*this);
  ++resultFrames;
  // The counter rises by one a frame, so the equality holds exactly once and the pose and its
  // sounds start a single time.
  if (resultFrames == kPoseFrame) {
    const bool won = outcome == kVeilWon;
    host_->Se(won ? 19 : 18);
    host_->Se(won ? 15 : 16);
    const int pose = won ? kHeroWin : kHeroLose;
    host_->Play(VeilModel::Heroine, 0, Once(pose));
    // The winning flag doubles as the loop flag: the win pose repeats, while the losing one first
    // plays through once.
    host_->Play(VeilModel::Heroine, 0, {pose, 0.0f, -1.0f, 1.0f, won, kBlend});
    if (!won) {
      // A ninja stands in every hole.
      for (int hole = 0; hole < kVeilHoles; ++hole) {
        host_->Play(VeilModel::Cover, hole, {0, 0.0f, Seconds(130), 1.0f, false, 0.0f});
        host_->Play(VeilModel::Lift, hole, {0, 0.0f, Seconds(130), 1.0f, false, 0.0f});
        host_->Show(VeilModel::Enemy, hole, true);
        host_->Play(VeilModel::Enemy, hole, Loop(kEnemyStand, kBlend));
      }
    }
  }
  if (resultFrames > kPoseFrame && !resultPoseDone && host_->Time(VeilModel::Heroine, 0) >= kPoseTurn) {
    host_->Play(VeilModel::Heroine, 0, {kHeroLose, kPoseTurn, -1.0f, 1.0f, true, 0.0f});
    resultPoseDone = 1;
  }
  // Nothing in this state clears inputCode, so a circle pressed before frame 120 counts once that
  // frame comes, unless another button has replaced it.
  if (resultFrames >= kQuitFrame && inputCode == 1) {
    quit = 1;
    Log("veil: result left on result frame %d\n", resultFrames);
  }
}
