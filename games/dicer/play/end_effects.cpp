// The end-of-round fireworks, star trails and stardust.
#include "games/dicer/play/end_effects.h"

#include <cmath>

#include "games/dicer/app/services.h"

// Draws and advances the fireworks, the star trails and the stardust in screen pixels through the
// bound output. EndEffectStart picks the kind and prepares its state, and EndEffectUpdate then
// runs once a frame, drawing and stepping time in the same call. Kinds 1 and 2 launch shells at
// random intervals, and each shell rises, bursts ring by ring and frees itself. Kinds 3 and 4 run
// the trails, 4 with stardust as well, and both are turned by one shared angle about the screen
// centre.
EndEffects endEffects;
EndEffectOutput endEffectOutput;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kModeTrial = 1, kModeWars = 3;
constexpr int kCellFirework = 35, kCellStardust = 36;
constexpr float kCentreX = 240.0f, kCentreY = 136.0f;  // pixels
constexpr float kViewX = 360.0f, kViewY = 256.0f, kOuter = 410.0f, kTrailTop = -290.0f;

const float kLaunchX[kFireworkShells] = {145, 419, 235, 282, 368, 89};
const float kLaunchY[2][kFireworkShells] = {{92, 107, 41, 87, 42, 114}, {92, 107, 223, 87, 224, 175}};
const float kHues[12][2] = {{0, 2}, {2, 4}, {4, 6}, {1, 3}, {3, 5}, {5, 7}, {2, 0}, {4, 2}, {6, 4}, {3, 1}, {5, 3}, {7, 5}};
struct Ring {
  int particles;
  float radius, firstAngle;  // pixels, degrees
};
const Ring kRings[5] = {{5, 15, -90}, {12, 37, -90}, {18, 60, -80}, {24, 82, -90}, {30, 105, -90}};

EndEffects& fx = endEffects;

// A bound hook must return 0 to n - 1, as the results index the shells and the hue table. Without
// one, each draw is 0.
int Rand(int n) { return endEffectOutput.random != nullptr ? endEffectOutput.random(n) : 0; }

void Draw(int cell, const float colour[4], float x, float y, float w, float h, float scale, float angle) {
  if (endEffectOutput.draw != nullptr) endEffectOutput.draw(cell, colour, x, y, w, h, scale, angle);
}

// Between 40/128 and 63/128, drawn anew for each ring and frame, which makes the fireworks
// flicker.
float Alpha() { return float(Rand(24) + 40) * 0.0078125f; }

void ShellPair(const float colour[4], float x, float y, float scale, float angle) {
  Draw(kCellFirework, colour, x - 8.0f, y - 8.0f, 16, 16, scale, angle);
  Draw(kCellFirework, colour, x - 6.5f, y - 6.5f, 13, 13, scale, angle);
}

void LaunchTry(bool wars) {
  const int s = Rand(kFireworkShells);
  FireworkShell& shell = fx.shells[s];
  // If the chosen shell is still burning nothing is launched, yet the timer restarts, so the next
  // try has to wait again.
  if (!shell.active) {
    shell.rings = wars ? Rand(3) + 3 : Rand(4) + 2;
    shell.colour = Rand(12);
    shell.launchPoint = s;
    shell.active = 1;
    shell.soundPlayed = 0;
    shell.time = 0.0f;
    // More rings burn more slowly: two rings advance 0.03 a frame and end after about 43 frames,
    // five advance 0.012 and need about 130.
    shell.speed = 1.0f / float(shell.rings) * 0.06f;
  }
  fx.launchTimer = 0;
}

void LaunchStep(bool wars) {
  const int c = ++fx.launchTimer;
  // No launch before `first`, then one chance in 15 a frame (30 in WARS), and a certain try at
  // `last`.
  const int first = wars ? 31 : 16, last = wars ? 61 : 31;
  if (c < first) return;
  if (c >= last || Rand(wars ? 30 : 15) == 0) LaunchTry(wars);
}

void Rise(const FireworkShell& s, float x, float y) {
  // k goes from 1 at time 0 to 7 from time 0.3 on, so the offset from the burst point shrinks from
  // 210 to 30 pixels in steps of 30.
  int k = 0;
  while (k < 7 && !(s.time < 0.05f * float(k))) ++k;
  float c[4];
  HueColor(&c[0], &c[1], &c[2], kHues[s.colour][0], 96.0f, 96.0f);
  c[3] = Alpha();
  ShellPair(c, x, y + float(8 - k) * 30.0f, 1.0f, 0.0f);
}

void Burst(FireworkShell& s, float x, float y) {
  for (int j = 0; j < s.rings; ++j) {
    // A ring's progress: ring j starts 0.09 after the one before it and lasts 0.8, so ring 2 runs
    // from time 0.58 to 1.38.
    const float o = (s.time - 0.09f * float(j) - 0.4f) / 0.8f;
    // The last ring ends last, so by now the others have been skipped and the shell can be freed.
    if (j == s.rings - 1 && o > 1.0f) {
      s.active = 0;
      return;
    }
    if (o < 0.0f || o > 1.0f) continue;
    const float* hue = kHues[s.colour];
    float u = hue[0] + o * (hue[1] - hue[0]);
    // Hues lie on a circle of 6: the pair {5, 7} at o = 0.75 gives 6.5, which wraps to 0.5.
    if (u > 6.0f) u -= 6.0f;
    const float b = o < 0.15f ? 10.0f + 86.0f * o / 0.15f : o > 0.85f ? 96.0f - 86.0f * (o - 0.85f) / 0.35f : 96.0f;
    float c[4];
    HueColor(&c[0], &c[1], &c[2], u, 96.0f, b);
    c[3] = Alpha();
    const float scale = 1.0f + 0.05f * o;
    const Ring& ring = kRings[j];
    for (int k = 0; k < ring.particles; ++k) {
      // Spreads the particles evenly from the first angle: ring 0 has five, 72 degrees apart. Each
      // sprite is turned a quarter circle from its radius.
      const float a = (ring.firstAngle + float(k) * 360.0f / float(ring.particles)) * kPi / 180.0f;
      ShellPair(c, x + scale * ring.radius * std::cos(a), y + scale * ring.radius * std::sin(a), scale, a + kPi / 2);
    }
  }
}

void FireworksUpdate(int modeKind) {
  for (FireworkShell& s : fx.shells) {
    if (!s.active) continue;
    const float x = fx.launchX[s.launchPoint], y = fx.launchY[s.launchPoint];
    if (s.time < 0.35f) Rise(s, x, y);
    if (s.time >= 0.4f) {
      // One cue per ring, from 71 to 73, all in a single frame; `soundPlayed` keeps later frames
      // from repeating them.
      if (modeKind != kModeTrial && s.time > 0.7f && s.soundPlayed == 0) {
        for (int j = 0; j < s.rings; ++j)
          if (endEffectOutput.cue != nullptr) endEffectOutput.cue(71 + Rand(3));
        s.soundPlayed = 1;
      }
      Burst(s, x, y);
      // Burst may just have freed the shell, and its time must not advance then.
      if (!s.active) continue;
    }
    s.time += s.speed;
  }
}

float TrailWidth() { return float(Rand(20) - 10) * 0.1f * 0.3f + 1.0f; }

void TrailsInit(int variant) {
  for (int i = 0; i < kStarTrails; ++i) {
    StarTrail& t = fx.trails[i];
    for (int k = 0; k < kTrailPoints; ++k) {
      t.x[k] = float(i * 39 - 290);
      t.y[k] = float(Rand(290) * 2) - 290.0f;
    }
    t.fallSpeed = float(Rand(3) + 3);
    t.width = TrailWidth();
    t.twist = 0.0f;
    t.stepCounter = 0;
    t.entered = 1;
  }
  // Variant 1 keeps a fixed slant of 54 degrees; the other starts upright and turns by 0.002
  // radians a frame.
  fx.starAngle = variant == 1 ? 0.9424779f : 0.0f;
  fx.starAngleStep = variant == 1 ? 0.0f : 0.002f;
}

void TrailRestart(StarTrail& t) {
  for (float& y : t.y) y = kTrailTop;
  t.fallSpeed = float(Rand(3) + 3);
  t.width = TrailWidth();
  // A restarted trail may begin outside the view. Until its head has been inside, only the wider
  // limit of 410 restarts it; otherwise it would be sent back on every frame.
  t.entered = 0;
  t.twist = 0.0f;
}

void TrailUpdate(StarTrail& t) {
  t.y[0] += t.fallSpeed;
  if (fx.kind == 3) t.twist -= 0.003f;
  // From tail to head, so the head is drawn last and a restart, which overwrites all heights,
  // comes after the other points were drawn.
  for (int k = kTrailPoints - 1; k >= 0; --k) {
    float px = t.x[k], py = t.y[k];
    if (k > 0) {
      // Pushes a point away from the one ahead of it by 8 percent of their gap at k = 1, up to 25
      // percent at k = 5.
      const float d = 0.15f + 0.85f * float(k) / 5.0f;
      px += d * (t.x[k] - t.x[k - 1]) * 0.25f;
      py += d * (t.y[k] - t.y[k - 1]) * 0.25f;
    }
    const float phi = fx.kind == 3 ? fx.starAngle + t.twist + 0.005f * float(k) : fx.starAngle;
    const float qx = px * std::cos(phi) - py * std::sin(phi), qy = px * std::sin(phi) + py * std::cos(phi);
    if (k == 0) {
      const bool inView = qx >= -kViewX && qx <= kViewX && qy >= -kViewY && qy <= kViewY;
      if (inView) t.entered = 1;
      else if (t.entered == 1 || std::fabs(qx) > kOuter || std::fabs(qy) > kOuter) TrailRestart(t);
    }
    // The steps fit the shift every four frames: the last point goes 27, 20.25, 13.5, 6.75 and is
    // then overwritten just before it would reach 0.
    const float alpha = k == 0 ? 127.0f : k < 5 ? 127.0f - 20.0f * float(k) - 2.5f * float(t.stepCounter)
                                                 : 27.0f - 6.75f * float(t.stepCounter);
    const float c[4] = {(88.0f - 2.0f * float(k)) / 128.0f, 0.75f, (56.0f - 2.0f * float(k)) / 128.0f, alpha / 128.0f};
    Draw(kCellStardust, c, qx + kCentreX, qy + kCentreY, 30.0f * t.width, 30.0f * t.width, 1.0f, phi + kPi / 2);
  }
  if (++t.stepCounter < 4) return;
  // Oldest point first, or the head's position would be copied down the whole trail. The head's
  // own x stays as it is.
  for (int k = 4; k >= 0; --k) {
    t.x[k + 1] = t.x[k] + float(Rand(2) - 1);
    t.y[k + 1] = t.y[k] + float(Rand(2) - 1);
  }
  t.stepCounter = 0;
}

void TrailsUpdate() {
  for (StarTrail& t : fx.trails) TrailUpdate(t);
  fx.starAngle += fx.starAngleStep;
  if (fx.starAngle > kPi) fx.starAngle -= 2.0f * kPi;
}

void StardustInit() {
  for (StardustPiece& p : fx.dust) {
    p.baseX = float((Rand(78) - 39) * 10);
    p.baseY = float((Rand(78) - 39) * 10);
    p.phase = float(Rand(500)) / 500.0f * kPi;
    // 0.03 to about 0.061 radians a frame, so the pieces do not move in step.
    p.phaseStep = float(Rand(500)) / 500.0f * kPi * 0.01f + 0.03f;
    p.scale = float(Rand(20) - 10) * 0.1f * 0.3f + 1.0f;
    p.brightness = Rand(56);
  }
}

void StardustUpdate() {
  const float cs = std::cos(fx.starAngle), sn = std::sin(fx.starAngle);
  for (StardustPiece& p : fx.dust) {
    // A small looping wobble, at most 0.7 pixels from the base point on either axis.
    const float px = p.baseX + 0.6f * std::cos(p.phase) - 0.1f * std::cos(6.0f * p.phase);
    const float py = p.baseY + 0.6f * std::sin(p.phase) - 0.1f * std::sin(6.0f * p.phase);
    const float c[4] = {0.9375f, 0.75f, 0.4375f, (0.7f + 0.3f * std::sin(p.phase)) * float(p.brightness)};
    Draw(kCellStardust, c, px * cs - py * sn + kCentreX, px * sn + py * cs + kCentreY, 10.0f * p.scale,
         10.0f * p.scale, 1.0f, fx.starAngle + kPi / 2);
    p.phase += p.phaseStep;
    if (p.phase > kPi) p.phase -= 2.0f * kPi;
  }
}

}  // namespace

// A kind outside 1 to 4 ends the effects, as EndEffectUpdate then does nothing. Kind 2 uses the
// second row of launch heights.
void EndEffectStart(int kind) {
  fx.kind = kind;
  if (kind == 1 || kind == 2) {
    for (FireworkShell& s : fx.shells) s.active = 0;
    fx.launchX = kLaunchX;
    fx.launchY = kLaunchY[kind - 1];
  } else if (kind == 3 || kind == 4) {
    TrailsInit(kind - 2);
    if (kind == 4) StardustInit();
  }
}

void EndEffectUpdate(int modeKind) {
  switch (fx.kind) {
    case 1:
    case 2:
      LaunchStep(modeKind == kModeWars);
      FireworksUpdate(modeKind);
      return;
    case 3: return TrailsUpdate();
    case 4:
      // Before the trails, because TrailsUpdate moves the shared angle on after drawing; this way
      // both layers use the same angle in a frame.
      StardustUpdate();
      return TrailsUpdate();
    default: return;
  }
}
