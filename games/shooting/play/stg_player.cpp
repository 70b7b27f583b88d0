// The ships (movement along the wrapping edge, the bump, the two-step nose turn, firing, the
// knock-out and the blinking re-entry) and the shots, which serve as enemy shells too.
#include <cmath>
#include <initializer_list>

#include "games/shooting/play/stg_game.h"

namespace {
// Moves the ships and every shot by one frame and decides what they hit. StgPlayer::Update acts on
// the ship's state, then steps its four shots, which are reused rather than allocated per firing.
// A shot passes from free to launched, flying, ended and back to free, and finds its targets
// through the global game object. A ship that is hit runs down `counter`, enters again through
// Start and then blinks on the same counter while invincible.
constexpr float kShipLine = -5.5f;      // z of a playing ship
constexpr float kShipStartZ = -8.5f;    // z where a ship enters
constexpr float kClimb = 0.5f;          // entry climb per frame
constexpr float kStep = 0.5f;           // sideways movement per frame
constexpr float kFieldEdge = 11.0f, kFieldWidth = 22.0f;
constexpr float kBumpGap = 1.2f;
constexpr int kKnockSpeed = 10;         // hundredths per frame
constexpr int kNoseStep = 15, kNoseLimit = 30;  // degrees
constexpr int kFireRepeat = 3;          // frames
constexpr int kKnockOutFrames = 45;     // counter at the hit; the ship fades for c = 45 .. 40
constexpr int kFadeFromCounter = 40;
constexpr int kInvincibleFrames = 90;
constexpr int kBlinkPeriod = 18;        // frames
constexpr float kShellSpeed = 0.25f;    // per frame; ship shots fly 1.0
constexpr float kShotEndX = 12.0f, kShotEndZ = 7.0f;
// The second value is the square of the first (0.95 x 0.95) and must change with it.
constexpr float kHitRadius = 0.95f, kHitRadiusSq = 0.9025f;
constexpr int kHitSteps = 10;
// Row 0 is the lone ship's start; rows 1 and 2 are those of ships 0 and 1 in a two-player game.
constexpr float kStart[3][3] = {{0, 0, -8.5f}, {-6, 0, -8.5f}, {6, 0, -8.5f}};

float Radians(int degrees) { return static_cast<float>(degrees * M_PI / 180.0); }

// The coarse band test of a target against this frame's path, then the first of eleven points
// within the hit radius; `move` is cut short to that point.
bool HitAlongPath(const float shot[3], float move[3], const float target[3]) {
  const float sx = shot[0], sz = shot[2], vx = move[0], vz = move[2];
  const float tx = target[0], tz = target[2];
  const float r = kHitRadius;
  // The band test uses z whenever the shot moves in z, and x otherwise. With z 0, vz 1 and a
  // target at z 2.5, the gap after the move is 1.5, above 0.95, so the eleven points are skipped.
  if (vz > 0) {
    if (tz - (sz + vz) > r || sz - tz > r) return false;
  } else if (vz < 0) {
    if ((sz + vz) - tz > r || tz - sz > r) return false;
  } else if (vx > 0) {
    if (tx - (sx + vx) > r || sx - tx > r) return false;
  } else if ((sx + vx) - tx > r || tx - sx > r) {
    return false;
  }
  for (int i = 0; i <= kHitSteps; ++i) {
    const float px = sx + vx * i / kHitSteps, pz = sz + vz * i / kHitSteps;
    if ((px - tx) * (px - tx) + (pz - tz) * (pz - tz) < kHitRadiusSq) {
      move[0] = px - sx;
      move[2] = pz - sz;
      return true;
    }
  }
  return false;
}
}  // namespace

// ---- Shots --------------------------------------------------------------------------------------
StgShot::StgShot(StgWorld* world, int kind) : kind(kind), world_(world) {
  model_ = world_->addModel(StgTemplate::Shell, kind);
  Clear();
}

StgShot::~StgShot() { world_->releaseModel(model_); }

void StgShot::Clear() {
  state = 0;
  world_->setAlpha(model_, 0);
}

void StgShot::Place(const float at[3], int angle) {
  for (int i = 0; i < 3; ++i) position[i] = at[i];
  heading = angle;
  const float rotation[3] = {0, Radians(angle), 0};
  world_->setPose(model_, position, rotation);
}

// Only a free shot accepts a launch; the 0 returned otherwise lets the caller try another one.
int StgShot::Launch(const float at[3], int angle) {
  if (state != 0) return 0;
  state = 1;
  const float r = Radians(angle);
  // The negative speed sends enemy shells toward -z at angle 0, against the ships' shots, which
  // fly toward +z.
  const float speed = kind == 2 ? -kShellSpeed : 1.0f;
  world_->playSe(kind == 2 ? kSeEnemyFire : kSeShipFire);
  velocity[0] = speed * std::sin(r);
  velocity[1] = 0;
  velocity[2] = speed * std::cos(r);
  Place(at, angle);
  return 1;
}

void StgShot::TestHits(float move[3]) {
  if (!stgGame) return;
  int found = -1;
  if (kind != 2) {
    StgEnemyManager* manager = stgGame->enemies;
    for (int i = 0; manager && i < kEnemies; ++i) {
      // The loop goes on after a hit because `move` has been shortened: a later enemy counts only
      // if it lies on the shortened path, and the last one found takes the hit.
      if (manager->enemy[i].IsFlying() && HitAlongPath(position, move, manager->enemy[i].position)) found = i;
    }
    if (found >= 0) manager->HitEnemy(found, kind);
  } else {
    for (int p = 0; p < 2; ++p) {
      StgPlayer* ship = stgGame->players[p];
      if (ship && ship->IsTargetable(true) && HitAlongPath(position, move, ship->position)) found = p;
    }
    if (found >= 0) stgGame->players[found]->Hit();
  }
  if (found >= 0) state = 3;
}

void StgShot::Update() {
  // The launch frame only makes the shot visible where it was placed; movement and hit tests begin
  // with the next update.
  if (state == 1) {
    state = 2;
    Place(position, heading);
    world_->setAlpha(model_, 1);
  } else if (state == 2) {
    float move[3] = {velocity[0], velocity[1], velocity[2]};
    TestHits(move);
    const float to[3] = {position[0] + move[0], position[1] + move[1], position[2] + move[2]};
    Place(to, heading);
    // TestHits may already have ended the shot. An ended shot stays visible at its last position
    // until the next update clears it.
    if (state == 2 && (std::fabs(position[0]) > kShotEndX || std::fabs(position[2]) > kShotEndZ)) state = 3;
  } else if (state == 3) {
    Clear();
  }
}

// ---- Ships --------------------------------------------------------------------------------------
StgPlayer::StgPlayer(StgWorld* world, int index) : index(index), world_(world) {
  model_ = world_->addModel(StgTemplate::Ship, index);
  for (StgShot*& shot : shots) shot = new StgShot(world_, index);
  Reset();
}

StgPlayer::~StgPlayer() {
  world_->releaseModel(model_);
  for (StgShot* shot : shots) delete shot;
}

void StgPlayer::Reset() {
  state = 0;
  invincible = 0;
  world_->playMotion(model_, 0, 0, 1, false);
  world_->setAlpha(model_, 0);
  for (StgShot* shot : shots) shot->Clear();
}

// Serves the opening and every re-entry. It leaves `invincible` alone, so KnockedOut sets that
// flag after calling it.
void StgPlayer::Start() {
  world_->playMotion(model_, 0, world_->motionLength(model_), 1, true);
  world_->setAlpha(model_, 1);
  state = 1;
  pending = direction = repeat = knockSpeed = knockDecay = 0;
  const int two = stgGame ? stgGame->twoPlayers : 0;
  aim = 0;
  Place(kStart[two + index], 0);
}

void StgPlayer::Freeze() { world_->playMotion(model_, 0, 0, 1, false); }

void StgPlayer::SetPaused(bool paused) { world_->pauseMotion(model_, paused); }

void StgPlayer::Place(const float at[3], int angle) {
  for (int i = 0; i < 3; ++i) position[i] = at[i];
  aim = angle;
  const float rotation[3] = {0, Radians(angle), 0};
  world_->setPose(model_, position, rotation);
}

// Callers check IsTargetable first; nothing here stops a second hit from restarting the knock-out.
void StgPlayer::Hit() {
  state = 3;
  counter = kKnockOutFrames;
  if (stgGame) stgGame->AddHit(position, 2, false);
  world_->playSe(kSeShipHit);
}

int StgPlayer::Update(const StgPad& pad) {
  if (state == 1) {
    float at[3] = {position[0], position[1], position[2]};
    // From z -8.5 the ship climbs 0.5 a frame and reaches -5.5 after six updates; the seventh
    // switches it to playing.
    if (at[2] < kShipLine) {
      at[2] += kClimb;
    } else {
      at[2] = kShipLine;
      state = 2;
    }
    Place(at, 0);
  } else if (state == 2) {
    if (invincible) Blink();
    Move(pad.held);
    const int nose = AimAndFire(pad.held);
    const float at[3] = {position[0], position[1], position[2]};
    Place(at, nose);
  } else if (state == 3) {
    KnockedOut();
  }
  // Runs in every state, so shots already in flight carry on after their ship is knocked out.
  for (StgShot* shot : shots) shot->Update();
  return 1;
}

void StgPlayer::KnockedOut() {
  const int c = counter;
  // Alpha falls from 1 at counter 45 to 0 at 40. The ship then stays hidden while the counter runs
  // down to 0, where it enters again.
  if (c >= kFadeFromCounter) {
    world_->setAlpha(model_, 1.0f - (kKnockOutFrames - c) / 5.0f);
    --counter;
  } else if (c <= 0) {
    Start();
    invincible = 1;
    counter = kInvincibleFrames;
    world_->playSe(kSeReEntry);
  } else {
    --counter;
  }
}

void StgPlayer::Blink() {
  const int c = counter;
  if (c <= 0) {
    invincible = 0;
    world_->setAlpha(model_, 1);
    return;
  }
  // As the counter falls, each 18-frame period holds full alpha, drops to 0 at remainder 5 and
  // climbs back to 1 at remainder 0.
  const int b = c % kBlinkPeriod;
  world_->setAlpha(model_, b < 5 ? 1.0f - b / 5.0f : b < 10 ? (b - 5) / 5.0f : 1.0f);
  --counter;
}

void StgPlayer::Move(std::uint32_t held) {
  float& x = position[0];
  // A recoiling ship ignores the pad. Starting at 10 hundredths and losing 1 a frame, it drifts
  // 0.55 in all; the sign test stops it from reversing.
  if (knockSpeed != 0) {
    x += knockSpeed / 100.0f;
    const int next = knockSpeed + knockDecay;
    knockSpeed = knockSpeed * next < 0 ? 0 : next;
  } else {
    StgPlayer* other = stgGame ? stgGame->players[1 - index] : nullptr;
    // sign -1 toward -x (LEFT), +1 toward +x (RIGHT); the gap is measured around the wrap.
    for (int sign : {-1, 1}) {
      if (!(held & (sign < 0 ? kStgLeft : kStgRight))) continue;
      if (!other) {
        x += sign * kStep;
        continue;
      }
      // With this ship at x 10.5, the other at -10 and RIGHT held, -20.5 wraps to 1.5 and leaves a
      // gap of 0.3. That is under one step, so the ship closes it and both recoil. A negative gap
      // means they already overlap, and movement stays free so they can part.
      const float ahead = sign * (other->position[0] - x);
      const float g = (ahead < 0 ? ahead + kFieldWidth : ahead) - kBumpGap;
      if (g >= kStep || g < 0) {
        x += sign * kStep;
      } else {
        x += sign * g;
        knockSpeed = -sign * kKnockSpeed;
        knockDecay = sign;
        other->knockSpeed = sign * kKnockSpeed;
        other->knockDecay = -sign;
      }
    }
  }
  if (x > kFieldEdge) {
    x -= kFieldWidth;
  } else if (x < -kFieldEdge) {
    x += kFieldWidth;
  }
}

int StgPlayer::AimAndFire(std::uint32_t held) {
  // While a shot is pending the buttons are not read, so a turn once begun finishes and fires.
  if (pending == 0) {
    auto request = [this](int d, int p) {
      // After a shot, holding the same direction spends three frames counting down before the next
      // request. Changing direction skips the wait, and releasing the buttons clears it.
      if (direction == d && repeat > 0) {
        --repeat;
      } else {
        direction = d;
        pending = p;
      }
    };
    if (held & (kStgTriangle | kStgCross)) {
      request(1, 1);
    } else if (held & (kStgCircle | kStgR)) {
      request(2, 2);
    } else if (held & (kStgSquare | kStgL)) {
      request(4, 3);
    } else {
      repeat = 0;
      direction = 0;
    }
  }
  int a = aim;
  // The nose moves 15 degrees a frame, so a side shot from 0 goes through 15 and fires at 30 on
  // the second frame.
  if (direction == 2) {
    if (a < kNoseLimit) a = a + kNoseStep > kNoseLimit ? kNoseLimit : a + kNoseStep;
  } else if (direction == 4) {
    if (a >= -kNoseLimit + 1) a = a - kNoseStep < -kNoseLimit ? -kNoseLimit : a - kNoseStep;
  } else {
    a = a > 0 ? (a > kNoseStep ? a - kNoseStep : 0) : (a < -kNoseStep ? a + kNoseStep : 0);
  }
  const bool ready = (pending == 1 && a == 0) || (pending == 2 && a >= kNoseLimit) ||
                     (pending == 3 && a < -kNoseLimit + 1);
  if (ready) {
    const float r = Radians(a);
    const float from[3] = {position[0] + std::sin(r), position[1], position[2] + std::cos(r)};
    // With all four shots in use `pending` stays set, and the launch is tried again next frame.
    for (StgShot* shot : shots) {
      if (shot->Launch(from, a)) {
        repeat = kFireRepeat;
        pending = 0;
        break;
      }
    }
  }
  return a;
}
