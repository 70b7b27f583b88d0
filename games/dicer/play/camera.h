// The field camera: the current view (eye, direction, view angle), the eight presets chosen by a
// preset kind, and the scripted moves of round ends and the WARS screens. Every placement ends in
// the clip rule and `cameraOutput`, which the game binds to its world camera.
#pragma once

constexpr int kCameraPresets = 8;
constexpr int kCameraNoWalker = 5;
constexpr float kClipNearest = 2000.0f, kClipFarthest = 65000.0f;  // world units

struct CameraView {
  float eye[4] = {};
  float direction[4] = {};
  float angle = 0;  // radians
  float nearClip = 0, farClip = 0;  // world units
};
extern CameraView cameraView;

struct CameraMove {
  int kind = 0;
  int frames = 0;  // frames since the move started
  int walker = kCameraNoWalker;
  int clipSet = 0;
  float startEye[4] = {};
  float startDirection[4] = {};
  float angle = 0;       // radians
  float orbitAngle = 0;  // radians, kept across moves
};
extern CameraMove cameraMove;

// Where a view goes: the world camera's eye, direction, up, field of view and clip range; and the
// two layer cameras (0 and 1), which look from `eye` at the origin and have their screen centre
// moved by (centreX, centreY) pixels.
struct CameraOutput {
  void (*apply)(const CameraView& view) = nullptr;
  void (*layerReset)(int camera, const float* eye, int centreX, int centreY) = nullptr;
};
extern CameraOutput cameraOutput;

int CameraPresetOf(int presetKind);
void CameraSetPreset(int presetKind);
// Layer camera index & 1 back to its start view `index` (0..4: TRIAL's two, BATTLE's and the
// manual's two, PUZZLE's); another index changes nothing.
void CameraReset(int index);
void CameraApply();
// The eye a fraction `l` (0..1) of the way from preset kind `from`'s eye to preset kind `to`'s,
// the direction and the clip range left as they are; applied.
void CameraSlideEye(int from, int to, float l);
// mode: the current mode kind; manualDemo: MANUAL's demonstration kind.
void CameraMoveStart(int kind, int walker, int mode, int manualDemo);
// fieldWidth, fieldHeight: the current mode's field, cells (move 24 circles its centre).
void CameraMoveUpdate(int fieldWidth, int fieldHeight);
