// The battle camera: the near and far planes of each stage, and the follow camera that keeps the
// own character in view, tilting from a steep view at the field's top rows to a flatter one at
// its bottom rows.
#pragma once

#include <cstdint>

#include "engine/qmx/qmxmath.h"

namespace vlib::graphics {
class v3dCamera;
}

constexpr float kBtlViewAngle = 0.949983f;  // radians, vertical

struct BtlClipPlanes {
  float nearZ, farZ;  // world units
  bool backdrop;      // the stage's sky is drawn as a backdrop from then on
};
// The planes of a game type: at the set-up (second 0) or after the intro (second 1).
BtlClipPlanes BtlCameraPlanes(int type, int second);
// Sets the planes with the battle's view angle and the full-screen viewport; with the backdrop
// flag of the planes, the stage's sky model (when it has one) becomes the backdrop of the play
// view: its draw flags gain 0x10 (no depth writes, so nothing drawn later is hidden by it) and
// its frame loses flag 2 (the alpha cut).
void KraSetCameraNearFar(vlib::graphics::v3dCamera* camera, int type, int second);
constexpr std::uint32_t kBtlBackdropDrawFlags = 0x10;  // of the model's draw flags: set
constexpr std::uint32_t kBtlBackdropFrameFlag = 0x2;   // of the frame's flags: cleared

// Eye height and distance (world units, added to the character's position) and the view
// direction's y.
struct BtlCamValues {
  float eyeY, eyeZ, dirY;
};

constexpr int kBtlCamFollow = 0, kBtlCamToEnd = 1, kBtlCamToStart = 2;

struct BtlCamera {
  vlib::graphics::v3dCamera* camera = nullptr;  // null: only the state is kept
  int ownSlot = 0;
  BtlCamValues start{}, end{}, now{};
  int steps = 0;         // steps between start and end values
  int stepCount = 0;     // 0 at the start values
  int rowUnit = 0;       // character row in 1/32 cell
  int stepsPerCall = 1;
  int mode = kBtlCamFollow;
  float shake = 0;       // world units added to the eye height
  bool shakeDown = false;
  qmxVector eye{}, direction{}, up{};

  // -1 without a character to follow.
  int Initialize(vlib::graphics::v3dCamera* view);
  // 0 when a move to the end or back to the start has reached its limit, 1 while the view
  // follows or moves, -1 when nothing could be followed.
  int Update();
};

BtlCamera& BtlCameraGet();
// The view's angle below the horizontal, radians (0 before the camera has a direction).
float BtlCameraTilt();
void BtlCameraSetMode(int steps);
// Request 4 turns towards the end values 10 steps a call; a finished move back returns to follow.
int BtlCameraUpdate(int request);
// The ante battle's free camera. A frame that begins with it on moves the kept eye and direction
// by the held buttons (platform bits) and places the camera with them; SELECT pressed then turns
// it on or off. While it is on the follow camera leaves the view alone.
void BtlDebugCameraStep(std::uint32_t pressed, std::uint32_t held);
// The same with the engine's pad record of the frame.
void BtlDebugCameraFrame();
bool BtlDebugCameraOn();
void BtlDebugCameraOff();
// Installs the camera into the battle loop and the character control.
void BtlCameraInstall();
// The cut from the intro's flight to the play view: the follow camera set up and moved at once
// to its end values.
void BtlCameraOpen(vlib::graphics::v3dCamera* view);
// The view turns back towards the character, 10 steps a call, and then follows it again.
void BtlCameraComeBack();
