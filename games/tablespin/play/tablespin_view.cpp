// The view rules: camera presets, swing motion indexes, idle stance and shadow.
#include "games/tablespin/play/tablespin_view.h"

#include <algorithm>
#include <cmath>

// Stateless helpers that turn match state and frame counters into camera presets, motion indexes,
// shadow positions and overlay values. Callers pass in everything each function needs, so the
// calls have no required order. The table below is indexed by what tsCameraPreset returns, 0 to 7.
const TsCameraPreset kTsCameraPresetTable[kTsCameraPresets] = {
    {{0, 200, 390}, {0, -250, -350}},      {{0, 200, -390}, {0, -250, 350}},
    {{185, 265, -220}, {-185, -300, 235}}, {{185, 265, 220}, {-185, -300, -235}},
    {{185, -265, -220}, {-185, -300, 235}}, {{35, 400, 0}, {-5, -450, 0}},
    {{300, 195, 0}, {-300, -290, 0}},      {{335, -50, 0}, {-410, -80, 0}},
};

int tsCameraPreset(int id, int cameraMode) {
  if (cameraMode == kTsCameraLoading) return 4;
  switch (id) {
    case 0: return cameraMode == 1 ? 2 : 0;
    case 1: return cameraMode == 1 ? 3 : 1;
    case 2: return 5;
    case 3: return 6;
    case 4: return 7;
    default: return 0;
  }
}

// Motions 0 to 2 are the forehand set and 3 to 5 the backhand set. Only requests 0 and 1 are
// shifted: with 5 playing, 1 becomes 4, while 2 stays 2.
int tsSwingMotion(int current, int m) {
  if (m >= 6 || m < 0) return 0;
  if (m <= 1 && current >= 3) return m + 3;
  return m;
}

int tsIdleMotion(int side, float x, int current) {
  // 2P faces 1P, so its forehand is on the other side of the centre line.
  const bool forehand = side == 0 ? x >= 0.0f : x <= 0.0f;
  // x = 0 counts as forehand for both sides, and -1 leaves a motion of the right set running.
  if (forehand) return current > 2 ? 2 : -1;
  return current < 3 ? 5 : -1;
}

void tsShadowPosition(const float* ball, float* shadow) {
  const bool over = ball[2] > -150.0f && ball[2] < 150.0f && ball[0] > -75.0f && ball[0] < 75.0f;
  shadow[0] = over ? ball[0] : kTsShadowAway;
  shadow[1] = over ? 0.0f : kTsShadowAway;
  shadow[2] = over ? ball[2] : kTsShadowAway;
}

int tsRouletteCount(int frame, int server) {
  struct Run {
    int frames, step;
  };
  // Each run takes its share of the frames left. Frame 31 has 30 growth frames: 20 * 3 + 10 * 2 =
  // 80.
  const Run runs[4] = {{20, 3}, {30, 2}, {45, 1}, {server == 0 ? 30 : 0, 1}};
  int count = 0, left = frame - 1;  // frames of growth so far
  for (const Run& r : runs) {
    const int n = std::clamp(left, 0, r.frames);
    count += n * r.step;
    left -= n;
  }
  return count;
}

// The final counts land on the server's side: 195 % 60 = 15 gives 0, 165 % 60 = 45 gives 1.
int tsRouletteSide(int count) { return count % 60 <= 30 ? 0 : 1; }

float tsPanelSlide(int frame) {
  const int done = std::clamp(frame, 0, kTsPanelSlideFrames);
  return kTsPanelSlideFrom * float(kTsPanelSlideFrames - done) / float(kTsPanelSlideFrames);
}

// From 9 to 10 both digits change, giving 3; from 10 to 11 only the ones do, giving 1.
int tsChangedDigits(int before) {
  const int after = before + 1;
  return (before % 10 != after % 10 ? 1 : 0) | (before / 10 % 10 != after / 10 % 10 ? 2 : 0);
}

// Half a sine wave: the peak is 1.6 at frame 6.
float tsPulseScale(int frame) {
  if (frame < 1 || frame > kTsPulseFrames) return 1.0f;
  return 1.0f + 0.6f * std::sin(3.14159265f * float(frame) / float(kTsPulseFrames));
}

bool tsMarkerBlinkOn(int frame) { return frame % 20 >= 10; }
