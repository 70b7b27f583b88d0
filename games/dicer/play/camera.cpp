// Camera presets and moves.
#include "games/dicer/play/camera.h"

#include <algorithm>
#include <cmath>

#include "games/dicer/field/field.h"

// Places the field camera and plays its scripted moves. Everything works on one shared view:
// presets and eye slides write it directly, while a move blends from the snapshot that
// CameraMoveStart takes of it. After that, CameraMoveUpdate runs once a frame and picks the move
// by its kind; the move works out eye and direction, fits the clip range to the distance of its
// subject and hands the view to the bound output. World y grows downwards, so a smaller y is
// higher.
CameraView cameraView;
CameraMove cameraMove;
CameraOutput cameraOutput;

namespace {

constexpr float kPi = 3.14159265f;

struct Preset {
  float angle, nearClip, farClip;
  float direction[3], eye[3];
};
const Preset kPresets[kCameraPresets] = {
    {0.8290315f, 10000, 22000, {-4200, 3450, 5045}, {13400, -8100, -6500}},
    {0.8290315f, 10000, 23000, {-3950, 3010, 4755}, {14700, -8500, -6700}},
    {0.8290315f, 10000, 24000, {-3950, 3010, 4755}, {15800, -8100, -6200}},
    {0.8290315f, 8000, 26000, {-3880, 3700, 5030}, {18500, -9300, -8200}},
    {0.8290315f, 8000, 26000, {-4200, 3450, 5045}, {13400, -8100, -6500}},
    {0.2617994f, 60000, 65000, {0, 6550, 10}, {6000, -59000, 3400}},
    {0.6544985f, 11000, 34000, {-2500, 4400, 5000}, {5800, -8600, -9100}},
    {0.8290315f, 10000, 26000, {-3550, 4130, 4580}, {7700, -6000, -6000}},
};

// Indexed by `clipSet`, which CameraMoveStart keeps within 0 to 4. The offsets are measured from
// the eye's distance to its subject: set 3 at a distance of 20000 gives a clip range of 2000 to
// 34000.
constexpr float kNearOffset[5] = {8000, 9000, 10000, 18000, 9000};
constexpr float kFarOffset[5] = {16000, 9000, 10000, 14000, 9000};
constexpr int kManualMode = 5;

float Distance(const float* a, const float* b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The limits win over the offsets: at distance 9000 with set 0 the near plane would be 1000 and is
// raised to 2000, while the far plane is 25000.
void Clip(float d, float nearOffset, float farOffset) {
  cameraView.nearClip = std::max(d - nearOffset, kClipNearest);
  cameraView.farClip = std::min(d + farOffset, kClipFarthest);
}

// The move's own angle replaces the view's on each step, so an angle written by CameraSetPreset
// during a move lasts only until the next step.
void ApplyMove() {
  cameraView.angle = cameraMove.angle;
  CameraApply();
}

// Moves 20 and 25: close in on a walker over 16 frames, then follow the clip range. With no
// walker the view and clip range stay as they are.
void CloseIn(bool keepHeight) {
  CameraMove& m = cameraMove;
  // Must come before `walkers` is indexed. The move's angle is not applied on this path either.
  if (m.walker >= kCameraNoWalker || m.walker < 0) {
    CameraApply();
    return;
  }
  const float* p = walkers[m.walker].position;
  if (m.frames < 16) {
    // Cosine ease: frame 0 gives t = 0 and frame 15 gives t = 1, so the sixteenth step lands on
    // the target. The walker's position is read anew each frame, so a walker on the move is still
    // met.
    const float t = (std::cos(float(m.frames) * kPi / 15 + kPi) + 1) / 2;
    float* eye = cameraView.eye;
    float* dir = cameraView.direction;
    eye[0] = m.startEye[0] + t * (p[0] + 8000 - m.startEye[0]);
    eye[1] = keepHeight ? m.startEye[1] : m.startEye[1] + t * (p[1] - 1800 - m.startEye[1]);
    eye[2] = m.startEye[2] + t * (p[2] - m.startEye[2]);
    dir[0] = m.startDirection[0] + t * ((p[0] - eye[0]) - m.startDirection[0]);
    dir[1] = m.startDirection[1] + t * ((p[1] - 800 - (keepHeight ? m.startEye[1] : eye[1])) - m.startDirection[1]);
    dir[2] = m.startDirection[2] + t * ((p[2] - eye[2]) - m.startDirection[2]);
  }
  // From frame 16 the eye and direction stand still but the walker may not, so the range is
  // refitted on every step.
  Clip(Distance(cameraView.eye, p), kNearOffset[m.clipSet], kFarOffset[m.clipSet]);
  ApplyMove();
}

void Orbit() {
  CameraMove& m = cameraMove;
  static const float kCentre[3] = {4000, -2600, 4000};
  static const float kFrom[3] = {0, -10000, 5000};
  // 0.2 degrees a frame, a full circle in 1800 frames. CameraMoveStart resets `frames` but not
  // this angle, so a new orbit goes on from the old bearing with tilt and distance back at their
  // middle values.
  m.orbitAngle += 0.00349066f;
  if (m.orbitAngle >= 2 * kPi) m.orbitAngle -= 2 * kPi;
  // The tilt swings between -10 and 50 degrees over 465 frames and the distance between 0.8 and
  // 1.1 of its base over 1200. The remainders keep the sine's argument within one turn.
  const float tilt = std::sin(float(m.frames % 465) * 2 * kPi / 465) * 0.5235988f + 0.3490659f;
  const float scale = (std::sin(float(m.frames % 1200) * 2 * kPi / 1200) * 1500 + 9500) / 10000;
  const float v[3] = {kFrom[0] - kCentre[0], kFrom[1] - kCentre[1], kFrom[2] - kCentre[2]};
  // About y by the orbit angle, then about z by the tilt.
  const float cy = std::cos(m.orbitAngle), sy = std::sin(m.orbitAngle);
  const float r[3] = {cy * v[0] + sy * v[2], v[1], -sy * v[0] + cy * v[2]};
  const float cz = std::cos(tilt), sz = std::sin(tilt);
  const float s[3] = {cz * r[0] - sz * r[1], sz * r[0] + cz * r[1], r[2]};
  for (int i = 0; i < 3; ++i) {
    cameraView.eye[i] = kCentre[i] + s[i] * scale;
    cameraView.direction[i] = kCentre[i] - cameraView.eye[i];
  }
  Clip(Distance(cameraView.eye, kCentre), 4000, 4000);
  ApplyMove();
}

void SpinOut(int width, int height) {
  CameraMove& m = cameraMove;
  const float c[3] = {float(width) * 500.0f, -1500.0f, float(height) * 500.0f};
  const float turn = float(m.frames) * kPi / 2500, grow = 1 + float(m.frames) * 4 / 7000;
  const float dx = cameraView.eye[0] - c[0], dy = cameraView.eye[1] - c[1], dz = cameraView.eye[2] - c[2];
  cameraView.eye[0] = c[0] + (std::cos(turn) * dx + std::sin(turn) * dz) * grow;
  cameraView.eye[1] = c[1] + dy * grow;
  cameraView.eye[2] = c[2] + (-std::sin(turn) * dx + std::cos(turn) * dz) * grow;
  Clip(Distance(cameraView.eye, c), kNearOffset[m.clipSet] * (1 + 2 * float(m.frames) / 7000),
       kFarOffset[m.clipSet] * (1 + float(m.frames) / 7000));
  // The aim swings from the start direction to the centre over 18 frames; u then stays 1 and the
  // view keeps looking at the centre.
  const float u = std::min(float(m.frames) / 18, 1.0f);
  for (int i = 0; i < 3; ++i)
    cameraView.direction[i] = m.startDirection[i] + u * ((c[i] - cameraView.eye[i]) - m.startDirection[i]);
  ApplyMove();
}

}  // namespace

// Any kind outside 0 to 5 and 21, negative ones included, falls to preset 6, so the result is
// always a valid index into kPresets.
int CameraPresetOf(int presetKind) {
  if (presetKind >= 0 && presetKind <= 5) return presetKind;
  return presetKind == 21 ? 7 : 6;
}

void CameraReset(int index) {
  static const float kLayerEye[3] = {8000.0f, -8000.0f, -8000.0f};  // world units
  // Pixels the start views move their layer camera's screen centre by.
  static const int kCentre[5][2] = {{-195, -111}, {195, -111}, {-198, -72}, {198, -72}, {-195, -111}};
  if (index < 0 || index >= 5 || cameraOutput.layerReset == nullptr) return;
  cameraOutput.layerReset(index & 1, kLayerEye, kCentre[index][0], kCentre[index][1]);
}

void CameraSetPreset(int presetKind) {
  const Preset& p = kPresets[CameraPresetOf(presetKind)];
  cameraView.nearClip = p.nearClip;
  cameraView.farClip = p.farClip;
  for (int i = 0; i < 3; ++i) {
    cameraView.direction[i] = p.direction[i];
    cameraView.eye[i] = p.eye[i];
  }
  cameraView.direction[3] = cameraView.eye[3] = 0;
  cameraView.angle = p.angle;
  CameraApply();
}

void CameraSlideEye(int from, int to, float l) {
  const Preset& a = kPresets[CameraPresetOf(from)];
  const Preset& b = kPresets[CameraPresetOf(to)];
  // Fractions outside the range stop at either end. Half way from kind 0 to kind 1 the eye's x is
  // 13400 + 0.5 * 1300 = 14050.
  const float t = std::clamp(l, 0.0f, 1.0f);
  for (int i = 0; i < 3; ++i) cameraView.eye[i] = a.eye[i] + t * (b.eye[i] - a.eye[i]);
  CameraApply();
}

void CameraApply() {
  if (cameraOutput.apply != nullptr) cameraOutput.apply(cameraView);
}

// The view must already be where the move is to begin, as this takes the snapshot. Nothing is
// applied until the next CameraMoveUpdate.
void CameraMoveStart(int kind, int walker, int mode, int manualDemo) {
  CameraMove& m = cameraMove;
  m.walker = walker;
  for (int i = 0; i < 4; ++i) {
    m.startEye[i] = cameraView.eye[i];
    m.startDirection[i] = cameraView.direction[i];
  }
  m.angle = cameraView.angle;
  m.kind = kind;
  m.frames = 0;
  // MANUAL's demonstrations other than 5 and 8 take the nearest field mode's set, PUZZLE's.
  m.clipSet = mode >= 0 && mode <= 4 ? mode : mode == kManualMode ? 4 : 0;
  if (mode == kManualMode && manualDemo == 5) {
    m.clipSet = 1;
    // Only the angle comes from the preset; eye and direction still start from the current view.
    m.angle = kPresets[0].angle;
  } else if (mode == kManualMode && manualDemo == 8) {
    m.clipSet = 4;
    m.angle = kPresets[4].angle;
  }
}

void CameraMoveUpdate(int fieldWidth, int fieldHeight) {
  switch (cameraMove.kind) {
    case 20: CloseIn(false); break;
    case 25: CloseIn(true); break;
    case 22: Orbit(); break;
    case 24: SpinOut(fieldWidth, fieldHeight); break;
    default: break;
  }
  // Counted after the step, so a move's first step sees frame 0. Other kinds count too but leave
  // the view alone.
  ++cameraMove.frames;
}
