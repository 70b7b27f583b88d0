// What the table-tennis view decides without a world: the camera preset for a camera id and mode,
// the swing motion a player turns to, the idle stance by side of the table, the ball's shadow, and
// the overlay's moving parts (the serve roulette, the name panels' slide, the points' pulse and the
// new game marker's blink).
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

// The serve roulette's counter on frame f of its state (1 on the first): from the second frame it
// grows by 3 a frame for 20 frames, by 2 for 30, by 1 for 45 and, when 1P serves (server 0), by 1
// for 30 more, so that it stops at 195 for 1P and 165 for the opponent.
int tsRouletteCount(int frame, int server);
// The side the roulette's panel shows for a count: 0 (1P) while count mod 60 is 30 or less.
int tsRouletteSide(int count);
// How far (pixels) a name panel still lies off its place on frame f of the match intro; it
// slides in over kTsPanelSlideFrames frames.
constexpr int kTsPanelSlideFrames = 15;
constexpr float kTsPanelSlideFrom = 240;  // pixels
float tsPanelSlide(int frame);
// The digits of the points that change from `before` to `before` + 1: bit 1 the ones, bit 2 the
// tens.
int tsChangedDigits(int before);
// The size factor of a changed digit on frame f of the point state: a swell and back over
// kTsPulseFrames frames, 1 after.
constexpr int kTsPulseFrames = 12;
float tsPulseScale(int frame);
// Whether the winner's new game marker is lit on frame f of the game-won state.
bool tsMarkerBlinkOn(int frame);
