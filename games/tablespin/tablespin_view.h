// What the table-tennis view decides without a world: the camera preset for a camera id and mode,
// the swing motion a player turns to, the idle stance by side of the table and the ball's shadow.
#pragma once

#include <cstdint>

struct TsCameraPreset {
  float direction[3], eye[3];
};
constexpr int kTsCameraPresets = 8;
extern const TsCameraPreset kTsCameraPresetTable[kTsCameraPresets];
constexpr int kTsCameraLoading = 9;  // camera mode while the models load
constexpr float kTsShadowAway = 99999.9f;  // where a shadow off the table is put (world units)

// The preset for camera id 0 (1P), 1 (2P), 2..4 (fixed views) in camera mode 0, 1 or 9.
int tsCameraPreset(int id, int cameraMode);
// The motion a player plays for a request m, given the one playing: out-of-range requests play 0,
// and a swing from the backhand stance plays the backhand swing.
int tsSwingMotion(int current, int m);
// The idle motion for a player standing at x, or -1 when the current one already fits the side.
int tsIdleMotion(int side, float x, int current);
// The shadow under the ball (x, height, depth) on the table top, or far away off the table.
void tsShadowPosition(const float* ball, float* shadow);
