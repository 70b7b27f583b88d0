// The ball's arcs, the choice and outcome of every shot, and the computer player. A path is a row
// of the trajectory table bent to the shot's length and sampled in closed form each frame, so both
// consoles of a match compute the same positions from the same draws.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/kit/kitrandom.h"
#include "games/tablespin/play/tablespin_match.h"

const TsDifficulty kTsDifficulties[2] = {{1.5f, 0.25f, 8.0f, 12.0f}, {1.0f, 0.1f, 2.0f, 10.0f}};

namespace {

struct TrajectoryRow {
  float knots[4], heights[4], speed;
};
// Even rows are the first arc of a shot type, odd rows its continuation after the bounce.
const TrajectoryRow kRows[12] = {
    {{0, 145, 225, 260}, {20, 45, 25, 0}, 0.05f},      {{0, 80, 165, 225}, {0, 35, 10, -80}, 0.1f},
    {{0, 145, 255, 310}, {20, 30, 20, 0}, 1.0f / 15},  {{0, 80, 165, 225}, {0, 35, 10, -80}, 2.0f / 15},
    {{0, 155, 240, 285}, {20, 40, 25, 0}, 1.0f / 30},  {{0, 80, 165, 225}, {0, 35, 10, -80}, 1.0f / 15},
    {{0, 125, 195, 250}, {20, 70, 55, 0}, 0.1f},       {{0, 55, 115, 165}, {0, 35, 20, -80}, 0.2f},
    {{0, 175, 300, 425}, {20, 40, 25, -80}, 0.06f},    {{0, 175, 300, 425}, {20, 40, 25, -80}, 0.06f},
    {{0, 85, 145, 175}, {20, 20, 15, 10}, 0.06f},      {{0, 85, 145, 175}, {20, 20, 15, 10}, 0.06f},
};

// Timing window (frames) and lateral aim by the class of the ball being returned.
struct AimRow {
  int window;
  float base, slope, spread;
};
const AimRow kAim[5] = {{3, 16, 18, 32}, {4, 14, 14, 28}, {2, 20, 25, 40}, {6, 10, 10, 20}, {30, 35, 40, 45}};

// Outcome rates in percent, good / chance / out / net, by incoming class and return shot.
const float kRates[4][3][4] = {
    {{83, 13, 0, 4}, {87, 10, 0, 3}, {50, 25, 5, 20}},
    {{79, 16, 0, 5}, {87, 10, 0, 3}, {45, 30, 5, 20}},
    {{66, 27, 0, 7}, {80, 16, 0, 4}, {45, 20, 10, 25}},
    {{96, 4, 0, 0}, {96, 4, 0, 0}, {80, 5, 5, 10}},
};

// The computer by the player's win streak, index min(streak, 10).
const int kErrorFactor[11] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5};
const int kSkill[11] = {20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70};
const int kStep[11] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const int kReaction[11] = {30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80};
// Shot choice by streak mod 10: drive, cut, smash shares in percent.
const int kShotChoice[10][3] = {{35, 35, 30}, {50, 30, 20}, {20, 50, 30}, {30, 20, 50}, {70, 15, 15},
                                {15, 70, 15}, {15, 15, 70}, {10, 45, 45}, {45, 10, 45}, {45, 45, 10}};

int StreakIndex(int streak) { return streak < 0 ? 0 : (streak > 10 ? 10 : streak); }
int Draw(int n) { return static_cast<int>(kitMtRand(n)); }

float Lagrange(const float* knots, const float* heights, float d) {
  float sum = 0;
  for (int i = 0; i < 4; ++i) {
    float term = heights[i];
    for (int j = 0; j < 4; ++j)
      if (j != i) term *= (d - knots[j]) / (knots[i] - knots[j]);
    sum += term;
  }
  return sum;
}

void Trace(const char* text) {
  if (tsHooks.trace != nullptr) tsHooks.trace(text);
}

void BuildThresholds(TsThresholds& t, const float* rates, float factor) {
  t.net = 10000.0f - 100.0f * rates[3] * factor;
  t.out = t.net - 100.0f * rates[2] * factor;
  t.chance = t.out - 100.0f * rates[1] * factor;
}

// The outcome of a return that was in time: net, out, chance ball or the shot itself.
int JudgeShot(const TsThresholds& t, int shot, int draw) {
  if (static_cast<float>(draw) > t.net) return kTsNet;
  if (static_cast<float>(draw) > t.out) {
    Trace("確率コースアウト\n");
    return kTsOut;
  }
  if (static_cast<float>(draw) > t.chance) return kTsChance;
  return shot;
}

// The computer's timing: with its skill it aims away from 1P, otherwise anywhere in the window.
int AimedTiming(int ballClass, int streak) {
  const int win = kAim[ballClass].window;
  if (Draw(100) < kSkill[StreakIndex(streak)]) {
    const float x = tableMatch.players[0].x;
    if (x > 10) return -(1 + Draw(win));
    if (x < -10) return 1 + Draw(win);
  }
  return win - Draw(2 * win + 1);
}

// The computer's miss: the ball goes out with timing +10 or -10. True when it missed.
bool ComMisses(int streak) {
  if (static_cast<float>(Draw(100)) >= tsComOutPercent(streak)) return false;
  tableMatch.flight.type = kTsOut;
  tableMatch.flight.timing = Draw(100) > 50 ? 10 : -10;
  return true;
}

void ComSwing(int shot) {
  tableMatch.flight.swing = shot / 2;
  if (tsHooks.swingMotion != nullptr) tsHooks.swingMotion(1, shot / 2);
}

float Toward(float from, float to, float step) {
  if (std::fabs(to - from) <= step) return to;
  return from + (to > from ? step : -step);
}

void Wander(TsPlayer& p) {
  float move;
  if (p.x > 30) move = -(4.0f + static_cast<float>(Draw(2)));
  else if (p.x < -30) move = 4.0f + static_cast<float>(Draw(2));
  else if (p.lastMove > -2.5f && p.lastMove < 2.5f) move = 6.0f - 3.0f * static_cast<float>(Draw(5));
  else move = p.lastMove + (2.0f - static_cast<float>(Draw(5))) / 5.0f;
  p.lastMove = move;
  p.x += move;
}

// Left and right as the player sees them: 2P faces 1P.
float PadDirection(int side) {
  const std::uint32_t held = tsPads[side].held;
  float dir = 0;
  if (held & kTsPadLeft) dir -= 1;
  if (held & kTsPadRight) dir += 1;
  return side == 0 ? dir : -dir;
}

}  // namespace

TsThresholds tsHumanThresholds[4][3], tsComThresholds[4][3];

float pathHeightAt(int row, float distance) { return Lagrange(kRows[row].knots, kRows[row].heights, distance); }

float tossHeight(float t) {
  const float v = 5.0f - t / 5.0f;
  return 25.0f - v * v;
}

int buildShotPath(TsPath& path, int type, int serve, float startHeight, float lengthChange,
                  float speedScale, float* length) {
  const TrajectoryRow& row = kRows[type];
  for (int i = 0; i < 4; ++i) {
    path.knots[i] = row.knots[i];
    path.heights[i] = row.heights[i];
  }
  path.speed = row.speed;
  path.serve = serve;
  if (type % 2 == 0) {
    const float k = row.knots[3] + lengthChange;
    path.knots[1] *= k / row.knots[3];
    path.knots[2] *= k / row.knots[3];
    path.knots[3] = k;
    if (type == kTsNet) {
      path.heights[1] += (startHeight - row.heights[0]) / 3.0f;
      path.heights[2] += 2.0f * (startHeight - row.heights[0]) / 3.0f;
    }
    path.heights[0] = startHeight;
  }
  const float k = path.knots[3];
  // At least two frames: the deceleration term divides by N(N - 1).
  int n = static_cast<int>(path.speed * speedScale * k);
  if (n < 2) n = 2;
  path.frames = n;
  path.a = 4.0f * k / (3.0f * static_cast<float>(n));
  path.b = 2.0f * k / (3.0f * static_cast<float>(n) * static_cast<float>(n - 1));
  if (length != nullptr) *length = k;
  return n;
}

void sampleShotPath(const TsPath& path, int t, float* distance, float* height) {
  const float ft = static_cast<float>(t);
  const float d = path.a * ft - path.b * (ft * (ft + 1.0f) / 2.0f);
  float h = Lagrange(path.knots, path.heights, d);
  if (path.serve != 0) {
    // The serve bounces once on the server's side, at frame D.
    const int bounce = (path.frames + 4) / 8;
    const int rise = (path.frames - bounce) / 2;
    if (bounce > 0 && t <= bounce) h *= static_cast<float>(bounce - t) / static_cast<float>(bounce);
    else if (rise > 0 && t <= bounce + rise) h *= static_cast<float>(t - bounce) / static_cast<float>(rise);
  }
  *distance = d;
  *height = h;
}

void setComErrorRates(int streak) {
  const float factor = static_cast<float>(kErrorFactor[StreakIndex(streak)]) / 10.0f;
  for (int q = 0; q < 4; ++q)
    for (int s = 0; s < 3; ++s) {
      BuildThresholds(tsHumanThresholds[q][s], kRates[q][s], 1.0f);
      BuildThresholds(tsComThresholds[q][s], kRates[q][s], factor);
    }
}

int tsWindow(int ballClass) { return kAim[ballClass].window; }

bool isReturnInTime(int ballClass, int timing) { return std::abs(timing) <= kAim[ballClass].window + 2; }

float tsComOutPercent(int streak) { return static_cast<float>(100 - kSkill[StreakIndex(streak)]) * 0.2f; }

void decideServe(int who, int streak) {
  TsFlight& f = tableMatch.flight;
  f.incoming = kTsChance / 2;
  if (who != kTsWhoCom) {
    if (std::abs(f.timing) > kAim[f.incoming].window) {
      f.type = kTsOut;
      Trace("タイミングコースアウト\n");
    } else {
      f.type = f.swing == 1 ? kTsCut : kTsDrive;
    }
    return;
  }
  const int* share = kShotChoice[streak % 10];
  const int shot = Draw(100) < share[0] + (100 - share[1]) / 2 ? kTsDrive : kTsCut;
  ComSwing(shot);
  f.type = shot;
  if (!ComMisses(streak)) f.timing = AimedTiming(f.incoming, streak);
}

void decideReturn(int who, int streak) {
  TsFlight& f = tableMatch.flight;
  const int q = f.type / 2;
  f.incoming = q;
  const int draw = Draw(10000);
  if (who != kTsWhoCom) {
    if (std::abs(f.timing) > kAim[q].window) {
      f.type = kTsOut;
      Trace("タイミングコースアウト\n");
      return;
    }
    f.type = JudgeShot(tsHumanThresholds[q][f.swing], f.swing * 2, draw);
    return;
  }
  const int* share = kShotChoice[streak % 10];
  const int pick = Draw(100);
  int shot = pick < share[0] ? kTsDrive : (pick < share[0] + share[1] ? kTsCut : kTsSmash);
  // From streak 11 the computer learns to cut smashes and to smash chance balls.
  if (streak > 10) {
    if (q == kTsSmash / 2 && shot != kTsCut && static_cast<float>(Draw(100)) < (streak - 10) * 2.5f) shot = kTsCut;
    else if (q == kTsChance / 2 && shot != kTsSmash && static_cast<float>(Draw(100)) < (streak - 10) * 4.0f)
      shot = kTsSmash;
  }
  ComSwing(shot);
  f.type = shot;
  if (ComMisses(streak)) return;
  f.timing = AimedTiming(q, streak);
  f.type = JudgeShot(tsComThresholds[q][shot / 2], shot, draw);
}

float pickLateralTarget(int hitterSide) {
  const TsFlight& f = tableMatch.flight;
  const AimRow& aim = kAim[f.incoming];
  float target;
  if (f.type == kTsOut && f.timing > aim.window) target = -(75.0f + static_cast<float>(Draw(50)));
  else if (f.type == kTsOut && f.timing < -aim.window) target = 75.0f + static_cast<float>(Draw(50));
  else
    target = aim.base - static_cast<float>(f.timing) * aim.slope - static_cast<float>(Draw(static_cast<int>(aim.spread)));
  const float hitterX = tableMatch.players[hitterSide == 0 ? 0 : 1].x;
  return hitterX < 0 ? -target : target;
}

void movePlayers(int rallying, int who, int streak) {
  const int side = who == kTsWho1P ? 0 : 1;
  TsPlayer& p = tableMatch.players[side];
  const TsFlight& f = tableMatch.flight;
  const bool toward = (f.hitterSide == 0) == (side == 1);
  if (who == kTsWhoCom) {
    const int n = StreakIndex(streak);
    const float reactAt = static_cast<float>(100 - kReaction[n]) * tableMatch.diff.reactionSlope + tableMatch.diff.reactionOffset;
    if (rallying != 0 && toward && static_cast<float>(f.frame) >= reactAt)
      p.x = Toward(p.x, f.farTarget, static_cast<float>(kStep[n]));
    else
      Wander(p);
    return;
  }
  const float dir = PadDirection(side);
  if (rallying == 0) {
    p.x += 5.0f * dir;
    if (p.x < -60) p.x = -60;
    if (p.x > 60) p.x = 60;
  } else if (toward) {
    if (dir != 0) p.x = Toward(p.x, f.farTarget, 10.0f);
  } else {
    p.x += 5.0f * dir;
  }
}
