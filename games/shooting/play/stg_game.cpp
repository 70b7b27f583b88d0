// The game object: the run's eight states (fade-in, opening telops, play against the clock,
// pause, time-up with the result, fade-out), the scoring of kills and the effects it owns.
#include "games/shooting/play/stg_game.h"

#include "games/framework/app/fwlog.h"

// Runs one round as a state machine: each Step call draws the HUD, advances the running effects
// and hands the frame to the handler of the current state, returning 1 until the round has ended.
// Reset builds the ships and the enemy manager the first time and rewinds the same objects on a
// retry. Handlers switch by writing `state`, and the two fades share `fadeCount`, so whoever ends
// a fade zeroes it. Shots and ships reach the live game through the global pointer below.
TStgGame* stgGame = nullptr;

namespace {
constexpr int kHitScore = 100, kWaveClearScore = 1100;

std::uint32_t Mix(std::uint32_t hash, std::uint32_t word) { return (hash ^ word) * 16777619u; }
// Copies the raw bits, so the digest notices a difference in the last bit of a float; even 0.0 and
// -0.0 hash differently.
std::uint32_t Bits(float value) {
  std::uint32_t bits;
  __builtin_memcpy(&bits, &value, sizeof bits);
  return bits;
}
}  // namespace

// Both options are squeezed to 0 or 1 because they later serve as an array index and a loop bound.
// The ships and enemies are not built here: `state` starts at STG_RESET, so the first Step does
// it.
TStgGame::TStgGame(StgWorld* world, int twoPlayers, int timeLimit, std::uint32_t today)
    : twoPlayers(twoPlayers ? 1 : 0), timeLimit(timeLimit ? 1 : 0), today(today), world_(world) {
  stgGame = this;
  world_->fillBlack(1);
}

TStgGame::~TStgGame() {
  world_->fillBlack(1);
  for (StgPlayer*& ship : players) {
    delete ship;
    ship = nullptr;
  }
  delete enemies;
  delete pauseMenu;
  delete telop;
  delete result;
  delete bonusPopup;
  for (StgHitEffect* effect : hitEffects) delete effect;
  // The global is cleared only if it still points here, so a game constructed before this one is
  // destroyed keeps its registration.
  if (stgGame == this) stgGame = nullptr;
}

void TStgGame::Reset() {
  state = STG_FADE_IN;
  framesLeft = timeLimit ? kThreeMinuteFrames : kOneMinuteFrames;
  score[0] = score[1] = hits[0] = hits[1] = 0;
  enemiesAppeared = 0;
  fadeCount = 0;
  timeDisplay = true;
  // A retry chosen in the pause menu leaves paths, ship motions and explosions paused: resume them.
  PauseObjects(false, false);
  if (enemies) {
    enemies->Reset();
  } else {
    enemies = new StgEnemyManager(world_);
  }
  // The bound is inclusive: 0 makes one ship, 1 makes two. In one-player games `players[1]` stays
  // null, which is why the loops over `players` test each entry.
  for (int i = 0; i <= twoPlayers; ++i) {
    if (players[i]) {
      players[i]->Reset();
    } else {
      players[i] = new StgPlayer(world_, i);
    }
    scoreBox[i] = true;
  }
}

int TStgGame::ElapsedFrames() const { return (timeLimit ? kThreeMinuteFrames : kOneMinuteFrames) - framesLeft; }

int TStgGame::Step(const StgPad pads[2]) {
  // One-console play reads only pad record 0.
  const StgPad own[2] = {pads[0], twoPlayers ? pads[1] : StgPad{0, 0}};
  // A press on either pad works the pause menu and the result.
  const std::uint32_t pressed = own[0].pressed | own[1].pressed;
  DrawHudAndEffects();
  switch (state) {
    case STG_RESET: Reset(); return 1;
    case STG_PLAY: return StepPlay(own);
    case STG_PAUSE: return StepPause(pressed);
    case STG_FADE_IN: return StepFadeIn();
    case STG_FADE_OUT: return StepFadeOut();
    case STG_OPENING: return StepOpening(own);
    case STG_TIME_UP: return StepTimeUp(pressed);
    default: return 0;
  }
}

void TStgGame::DrawHud() {
  if (timeDisplay) drawTimeLeft(world_, framesLeft);
  for (int i = 0; i < 2; ++i) {
    if (scoreBox[i]) drawScoreBox(world_, i, score[i]);
  }
  if (result) result->Draw(world_);
}

void TStgGame::DrawHudAndEffects() {
  if (timeDisplay) drawTimeLeft(world_, framesLeft);
  for (int i = 0; i < 2; ++i) {
    if (scoreBox[i]) drawScoreBox(world_, i, score[i]);
  }
  // Effects stand still during the pause, while the clock and scores are still drawn.
  if (state != STG_PAUSE) UpdateEffects();
}

void TStgGame::UpdateEffects() {
  for (StgHitEffect*& effect : hitEffects) {
    if (effect && effect->Step() == 0) {
      delete effect;
      effect = nullptr;
    }
  }
  if (bonusPopup && bonusPopup->Step(world_) == 0) {
    delete bonusPopup;
    bonusPopup = nullptr;
  }
}

void TStgGame::PauseObjects(bool enemiesOnly, bool paused) {
  // An enemies-only request is ignored during the pause menu, so it cannot set enemies moving
  // while the rest is held.
  if (enemiesOnly && state == STG_PAUSE) return;
  if (enemies) enemies->SetPaused(paused);
  if (enemiesOnly) return;
  for (StgPlayer* ship : players) {
    if (ship) ship->SetPaused(paused);
  }
  for (StgHitEffect* effect : hitEffects) {
    if (effect) effect->SetPaused(paused);
  }
}

// `ship` is 0 or 1 for the scorer. Any other value, such as the 2 passed by StgPlayer::Hit, shows
// the explosion without scoring.
void TStgGame::AddHit(const float position[3], int ship, bool waveCleared) {
  if (ship == 0 || ship == 1) {
    const int gained = waveCleared ? kWaveClearScore : kHitScore;
    // Comparing against the cap minus the gain keeps the sum from passing it: 99999950 plus 100
    // gives 99999999.
    score[ship] = score[ship] > kScoreCap - gained ? kScoreCap : score[ship] + gained;
    ++hits[ship];
    fwLog("stg hit ship=%d points=%d cleared=%d\n", ship, gained, waveCleared ? 1 : 0);
  }
  // Takes the first free slot; when all are busy the hit still scores but shows no explosion.
  for (StgHitEffect*& effect : hitEffects) {
    if (!effect) {
      effect = new StgHitEffect(world_, position);
      break;
    }
  }
  if (waveCleared && !bonusPopup) bonusPopup = new StgBonusPopup(position);
}

void TStgGame::UpdateShips(const StgPad pads[2]) {
  for (int i = 0; i < 2; ++i) {
    if (players[i]) players[i]->Update(pads[i]);
  }
}

int TStgGame::StepFadeIn() {
  if (fadeCount < kFadeFrames) {
    world_->fillBlack(1.0f - fadeCount / static_cast<float>(kFadeFrames));
    ++fadeCount;
    return 1;
  }
  world_->playSe(kSeOpening);
  state = STG_OPENING;
  fadeCount = 0;
  telop = new StgTelop(0);
  for (StgPlayer* ship : players) {
    if (ship) ship->Start();
  }
  return 1;
}

// One telop object runs twice, as kind 0 and then as kind 1 with the music starting between them.
// The first wave comes only after the second run. Ships already move here, but the clock does not.
int TStgGame::StepOpening(const StgPad pads[2]) {
  ++runFrames;
  if (telop->Step(world_) == 0) {
    if (telop->kind != 0) {
      delete telop;
      telop = nullptr;
      state = STG_PLAY;
      enemies->NextWave();
    } else {
      telop->SetKind(1);
      world_->playBgm();
    }
  }
  UpdateShips(pads);
  return 1;
}

int TStgGame::StepPlay(const StgPad pads[2]) {
  // Tested before the decrement, so a one-minute game plays exactly 1800 frames and the next call
  // ends it.
  if (framesLeft <= 0) {
    world_->stopBgm();
    world_->playSe(kSeTimeUp);
    state = STG_TIME_UP;
    telop = new StgTelop(2);
    for (StgPlayer* ship : players) {
      if (ship) ship->Freeze();
    }
    return 1;
  }
  ++runFrames;
  --framesLeft;
  UpdateShips(pads);
  enemies->Update();
  if ((pads[0].held | pads[1].held) & kStgStart) {
    world_->playSe(kSePause);
    state = STG_PAUSE;
    pauseMenu = new StgPauseMenu;
    PauseObjects(false, true);
  }
  return 1;
}

int TStgGame::StepPause(std::uint32_t pressed) {
  if (pauseMenu->Step(world_, pressed)) return 1;
  if (pauseMenu->choice == 1 || pauseMenu->choice == 2) {
    // Choice 1 fades out and restarts, choice 2 fades out and ends; any other choice resumes play.
    exitKind = pauseMenu->choice == 1 ? 3 : 7;
    state = STG_FADE_OUT;
    world_->stopBgm();
  } else {
    state = STG_PLAY;
    PauseObjects(false, false);
  }
  delete pauseMenu;
  pauseMenu = nullptr;
  return 1;
}

int TStgGame::StepFadeOut() {
  if (fadeCount < kFadeFrames) {
    world_->fillBlack(fadeCount / static_cast<float>(kFadeFrames));
    ++fadeCount;
    return 1;
  }
  world_->fillBlack(1);
  if (exitKind == 7) {
    state = STG_END;
    fadeCount = 0;
    return 0;
  }
  Reset();
  return 1;
}

int TStgGame::StepTimeUp(std::uint32_t pressed) {
  if (telop) {
    if (telop->Step(world_) == 0) {
      delete telop;
      telop = nullptr;
      // Only a one-player score strictly above the stored best for this time limit counts; a tie
      // does not.
      const bool record = !twoPlayers && stgBestRecords.score[timeLimit] < score[0];
      result = new StgResult(twoPlayers, record ? 1 : 0);
      world_->playSe(kSeResult);
    }
  } else if (result && result->Step(world_, pressed) == 0) {
    delete result;
    result = nullptr;
    state = STG_FADE_OUT;
    exitKind = 7;
  }
  return 1;
}

// Both consoles must fold the same fields in the same order, since each step depends on the
// previous hash. An absent ship adds nothing.
std::uint32_t TStgGame::Digest() const {
  std::uint32_t h = 2166136261u;
  const std::int32_t words[] = {state, framesLeft, score[0], score[1], hits[0], hits[1], enemiesAppeared};
  for (std::int32_t w : words) h = Mix(h, static_cast<std::uint32_t>(w));
  for (const StgPlayer* ship : players) {
    if (!ship) continue;
    h = Mix(Mix(h, ship->state), Bits(ship->position[0]));
    for (const StgShot* shot : ship->shots) h = Mix(Mix(Mix(h, shot->state), Bits(shot->position[0])), Bits(shot->position[2]));
  }
  if (enemies) {
    h = Mix(Mix(h, enemies->state), enemies->wave);
    for (const StgEnemy& e : enemies->enemy) h = Mix(Mix(Mix(h, e.state), Bits(e.position[0])), Bits(e.position[2]));
    for (const StgShot* shell : enemies->shells) h = Mix(Mix(h, shell->state), Bits(shell->position[2]));
  }
  return h;
}
