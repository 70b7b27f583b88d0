// The paddles: steered by their half of the pad, holding and launching a ball, spinning to smash,
// pushing balls they run into, carrying an item effect and flashing when they catch an item.
#include <algorithm>
#include <cstdlib>

#include "games/block/block_game.h"

namespace {

constexpr int kFlashFrames = 10;
constexpr int kSwingFrames = 8;
constexpr float kPaddleHeight = -0.5f;

KdHost& Host() { return kdGame->host; }

struct EffectShape {
  int speed, width;  // game units per frame, game units
};
// Effects 1 and 2 change the speed, 3 and 4 the width. Effects 0 and 5 both fall to the default,
// the normal paddle.
EffectShape Shape(int effect) {
  switch (effect) {
    case 1: return {300, 4000};
    case 2: return {1200, 4000};
    case 3: return {600, 6000};
    case 4: return {600, 2000};
    default: return {600, 4000};
  }
}

// The buttons of each half of the pad.
struct Keys {
  std::uint32_t up, down, launch, smashDown;
};
constexpr Keys kKeys[2] = {{kKdUp | kKdL, kKdDown, kKdLeft, kKdRight},
                           {kKdTriangle | kKdR, kKdCross, kKdCircle, kKdSquare}};

}  // namespace

// A start effect outside 1 to 5 becomes 0. The limit is worked out from the width, so the width
// must be set first: effect 4 gives width 2000 and limit 7000 - 1000 = 6000. Effects 3 and 4 hold
// the end of their motion, so a paddle that keeps its effect into a new stage does not resize
// again.
TBar::TBar(int p, int m, int startEffect) : model(m), player(p) {
  effect = requestedEffect = previousEffect = startEffect < 6 && startEffect > 0 ? startEffect : 0;
  const EffectShape shape = Shape(effect);
  speed = shape.speed, width = shape.width;
  limit = 7000 - width / 2;
  SetPosition(player == 0 ? -kKdPaddleX : kKdPaddleX, 0, 0);
  Light(0.1f);
  Host().Motion(model, effect == 4 ? 1 : 0, effect == 3 || effect == 4 ? kMoHoldEnd : kMoHoldStart);
}

TBar::~TBar() {
  EndSwing();
  Host().RemoveModel(model);
}

void TBar::Light(float ambient) { Host().PaddleLight(player, ambient); }

void TBar::PauseMotion(bool paused) {
  Host().Pause(model, paused);
  Host().Pause(smashModel, paused);
}

int TBar::SwingDirection() const {
  if (swing == 2) return player == 0 ? 1 : -1;
  if (swing == 3) return player == 0 ? -1 : 1;
  return 0;
}

// Stores the request; ApplyEffect acts on it at the start of the next Update.
void TBar::SetEffect(int e) {
  requestedEffect = e;
  if (e > 0) newEffect = 1;
}

// Brings the angle into -179 to 180 first, so 360 becomes 0 and 270 becomes -90. The smash model
// is moved along but does not turn with the paddle.
void TBar::SetPosition(int nx, int nz, int a) {
  while (a < -179) a += 360;
  while (a >= 181) a -= 360;
  x = nx, z = nz, angle = a;
  Host().Place(model, x * 0.001f, kPaddleHeight, z * 0.001f, float(angle));
  Host().Place(smashModel, x * 0.001f, kPaddleHeight, z * 0.001f, player == 0 ? 0.0f : 180.0f);
}

// A wider paddle has a smaller limit, so it may have to move inwards: at z 5000, growing to 6000
// lowers the limit to 4000 and the paddle is put there.
void TBar::SetWidth(int w) {
  width = w;
  limit = 7000 - w / 2;
  if (z > limit) SetPosition(x, limit, angle);
  if (z < -limit) SetPosition(x, -limit, angle);
}

void TBar::ApplyEffect() {
  // Comes before the return below, so catching the effect the paddle already has still makes it
  // flash.
  if (newEffect) flashCount = kFlashFrames, newEffect = 0;
  if (requestedEffect == effect) return;
  // Effect 6 leaves the paddle as it is. The request is set back so that it is not handled again
  // next frame.
  if (requestedEffect == 6) {
    requestedEffect = effect;
    return;
  }
  const int from = effect;
  const int to = requestedEffect >= 1 && requestedEffect <= 5 ? requestedEffect : 0;
  speed = Shape(to).speed;
  previousEffect = from;
  effect = requestedEffect;
  KdHost& h = Host();
  if (to == 3) {  // lengthen
    // Motion 2 links the long and the short paddle directly, forwards from 3 to 4 and backwards
    // from 4 to 3. Motions 0 and 1 link the normal paddle to the long and the short one.
    if (from == 4) SetWidth(6000), h.Motion(model, 2, kMoBack);
    else if (from != 3) SetWidth(6000), h.Motion(model, 0, kMoOnce);
  } else if (to == 4) {  // shorten
    if (from == 3) SetWidth(2000), h.Motion(model, 2, kMoOnce);
    else if (from != 4) SetWidth(2000), h.Motion(model, 1, kMoOnce);
  } else if (from == 3) {  // back to normal
    SetWidth(4000), h.Motion(model, 0, kMoBack);
  } else if (from == 4) {
    SetWidth(4000), h.Motion(model, 1, kMoBack);
  }
}

// Ten frames of light: the ambient rises to 1.0 in five and falls back to 0.1 in five.
void TBar::Flash() {
  --flashCount;
  // The count is already lowered here: 9 gives 0.2, 5 gives 1.0, 4 gives 0.82 and 0 gives 0.1, the
  // light the constructor set.
  const float a = flashCount >= 5 ? 1.0f - float(flashCount - 5) / 5.0f : float(flashCount) * 0.9f / 5.0f + 0.1f;
  Light(a);
}

void TBar::Update() {
  // Runs first so that Control steers with the new speed and width in the same frame.
  ApplyEffect();
  if (flashCount > 0) Flash();
  Control();
}

// Shortens the last step so the paddle stops exactly at the limit: at z 4800 with speed 600 and
// limit 5000 the step is 200, and at 5000 it is 0.
int TBar::StepLimit(int direction) const {
  if (direction > 0) return z + speed < limit ? speed : limit - z;
  return z - speed > -limit ? -speed : -limit - z;
}

void TBar::Control() {
  // A swinging paddle does not steer, push balls or launch.
  if (IsSwinging()) {
    SwingClear();
    if (swingCount > kSwingFrames - 1) {
      EndSwing();
      swingCount = 0;
      SetPosition(x, z, 0);
      return;
    }
    ++swingCount;
    // Runs 56, 112 and so on to 450, so the last angle is 360 or -360, which SetPosition turns
    // into 0.
    const int a = swingCount * 450 / kSwingFrames;
    const bool down = swing == 2;
    SetPosition(x, z, (player == 0) == down ? a - 90 : 90 - a);
    return;
  }
  KdHost& h = Host();
  const std::uint32_t held = h.Held(), pressed = h.Pressed();
  const Keys& k = kKeys[player];
  velocity = 0;
  if ((held & k.up) && !(held & k.down)) velocity = StepLimit(1);
  else if ((held & k.down) && !(held & k.up)) velocity = StepLimit(-1);
  if (velocity != 0) SetPosition(x, z + velocity, 0);
  PushBalls();
  // With a ball in hand the launch button releases it, so the swing below cannot start.
  if (heldBall != nullptr) {
    if (pressed & k.launch) ReleaseBall(velocity);
    return;
  }
  const int s = (pressed & k.launch) ? 3 : (pressed & k.smashDown) ? 2 : 0;
  if (s == 0 || (kdGame->mode == 2 && kdGame->settings.smash == 1)) return;
  h.Se(17);
  swingCount = 0;
  StartSwing(s);
  SetPosition(x, z, -90);
}

void TBar::StartSwing(int s) {
  swing = s;
  if (smashModel != 0) return;
  smashModel = Host().AddModel(kMdSmash);
  Host().Motion(smashModel, 0, kMoOnce);
  // Places the smash model that was just added.
  SetPosition(x, z, angle);
}

void TBar::EndSwing() {
  swing = 0;
  Host().RemoveModel(smashModel);
  smashModel = 0;
}

// Returns 1 if the paddle took the ball. It refuses when it already holds one, or when it is
// swinging and endSwing is 0.
int TBar::HoldBall(TBall* ball, int endSwing, int openCount) {
  if (heldBall != nullptr) return 0;
  if (IsSwinging()) {
    if (!endSwing) return 0;
    EndSwing();
    SetPosition(x, z, 0);
  }
  heldBall = ball;
  if (openCount) kdGame->OpenCount(player);
  return 1;
}

void TBar::ReleaseBall(int v) {
  if (heldBall == nullptr) return;
  kdGame->CloseCount(player);
  TBall* b = heldBall;
  // Cleared before the launch, so the paddle already counts as empty while Launch runs.
  heldBall = nullptr;
  b->Launch(v);
}

void TBar::PushBalls() {
  const int boxX = thickness / 2 + 500, boxZ = width / 2 + 500;
  for (TBall* b : kdGame->balls) {
    if (b == nullptr || (b->state != 3 && b->state != 4)) continue;
    const bool inside = std::abs(b->x - x) < boxX && std::abs(b->z - z) < boxZ;
    // The touch flag lets one contact push a ball once; it is cleared when the ball is outside the
    // box.
    if (!inside || b->touch[player]) {
      b->touch[player] = 0;
      continue;
    }
    const bool behind = player == 0 ? b->x < x : b->x > x;
    const bool away = player == 0 ? b->vx >= 0 : b->vx <= 0;
    if (velocity > 0) {
      // The ball leaves at least as fast as the paddle moves: with velocity 600, a vz of -200
      // becomes 600 and -900 becomes 900.
      if (behind || away) b->vz = std::max(std::abs(b->vz), velocity);
      else b->vx = -b->vx;
    } else if (velocity < 0) {
      if (behind || away) b->vz = std::min(-std::abs(b->vz), velocity);
      else b->vx = -b->vx;
    } else if (player == 0 ? b->vx > 0 : b->vx < 0) {
      b->touch[player] = 1;
      return;
    } else if (b->vx == 0) {
      b->vz = -b->vz;
    } else {
      b->vx = -b->vx;
    }
    b->Catch(player, 0);
    b->touch[player] = 1;
    Host().Se(16);
  }
}

// While the paddle turns, a circle around it replaces the box of PushBalls. The sums are 64-bit
// because the square of 47000 is already too large for 32 signed bits.
void TBar::SwingClear() {
  const std::int64_t r = width / 2 + 500;
  for (TBall* b : kdGame->balls) {
    if (b == nullptr || (b->state != 3 && b->state != 4)) continue;
    const std::int64_t ddx = b->x - x, ddz = b->z - z;
    if (ddx * ddx + ddz * ddz >= r * r) b->touch[player] = 0;
  }
}
