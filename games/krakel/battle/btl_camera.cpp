// The battle camera: near and far planes, the follow camera and its shake.
#include "games/krakel/battle/btl_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_draw.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "platform/kernel/log.h"

using vlib::graphics::v3dCamera;

namespace {

// Character positions are in 1/4096 cell, so one row unit is 4096 / 32 = 128 of them. The camera's
// step counter uses the same unit: walking one row down moves the view 32 steps along its path.
constexpr int kUnitsPerRow = 32;      // row units a cell row
constexpr int kSubPerUnit = 4096 / kUnitsPerRow;
constexpr int kRowUnitCentre = 14;    // a character at rest sits 14 units into its row
// The top walkable row is row 1, whose rest lies at 1 * 32 + 14 = 46 units, so a character resting
// there maps to step 0.
constexpr int kStartBack = 46;        // steps between the top walkable row's rest and the start values
constexpr int kRequestClear = 4;
constexpr int kClearSteps = 10;
constexpr int kOpenSteps = 100;
constexpr int kFixedViewType = 36;
constexpr int kTraceFrames = 30;      // frames between two camera trace lines: a second
constexpr float kShakeStep = 20.0f;   // world units a frame per signal level
// The world's up is -y, so eye heights are negative; the view takes +y as its up vector because
// the screen's y runs downwards.
constexpr qmxVector kUp = {0, 1, 0, 0};
constexpr qmxVector kFixedEye = {0, -3181, -1534, 1}, kFixedDirection = {0, 2.06f, 1.0f, 0};
constexpr qmxVector kCloseOffset = {0, -502, -854, 0};
constexpr float kCloseDirY = 0.362f;

constexpr BtlCamValues kStartOf[2] = {{-1245, -2230, 0.62f}, {-1057, -2390, 0.426f}};
constexpr BtlCamValues kEndOf[2] = {{-1617, -1012, 1.1f}, {-1793, -917, 1.22f}};

BtlCamera gCamera;
int gTraceFrame = 0;
bool gDebug = false;  // the ante battle's free camera

constexpr std::uint32_t kPadSelect = 0x1;
struct DebugMove {
  std::uint32_t button;
  float dirX, dirY, eyeX, eyeY, eyeZ;
};
constexpr float kDebugTurn = 0.005f, kDebugStep = 4.0f;  // direction units, world units a frame
// Each row is tested on its own, so several held buttons add up in one frame and two opposite ones
// cancel out.
constexpr DebugMove kDebugMoves[] = {
    {0x1000, 0, kDebugTurn, 0, 0, 0},  {0x4000, 0, -kDebugTurn, 0, 0, 0}, {0x8000, kDebugTurn, 0, 0, 0, 0},
    {0x2000, -kDebugTurn, 0, 0, 0, 0}, {0x80, 0, 0, -kDebugStep, 0, 0},   {0x20, 0, 0, kDebugStep, 0, 0},
    {0x10, 0, 0, 0, -kDebugStep, 0},   {0x40, 0, 0, 0, kDebugStep, 0},    {0x100, 0, 0, 0, 0, -kDebugStep},
    {0x200, 0, 0, 0, 0, kDebugStep}};

bool Versus() { return BtlSetupGetMode() == kBtlModeVersus; }

// The boss stages' own values, taken outside network versus.
int ValueSet() {
  const int type = BtlSetupGetGameType();
  return (type == 14 || type == 38) && !Versus() ? 1 : 0;
}

// Linear blend by count / steps. From -1245 to -1617 at step 64 of 256 the eye height is -1245 -
// 372 * 0.25 = -1338. The first test also keeps a field without steps from dividing by zero.
BtlCamValues Between(const BtlCamValues& a, const BtlCamValues& b, int count, int steps) {
  if (steps <= 0 || count >= steps) return b;
  const float t = float(count) / float(steps);
  return {a.eyeY + (b.eyeY - a.eyeY) * t, a.eyeZ + (b.eyeZ - a.eyeZ) * t, a.dirY + (b.dirY - a.dirY) * t};
}

void Apply(BtlCamera& c) {
  if (c.camera) c.camera->SetEyeDirection(&c.eye, &c.direction, &c.up);
}

// The -1 tells callers that no character is followed; BtlCameraOpen then leaves out its move to
// the end values.
int FixedView(BtlCamera& c) {
  c.eye = kFixedEye;
  c.direction = kFixedDirection;
  Apply(c);
  return -1;
}

constexpr int kRevenantOnEdge = 1, kRevenantSettingUp = 2;
constexpr float kRevenantEyeUp = 470.0f, kRevenantEyeOut = 230.0f;  // world units
constexpr float kRevenantDirY = 0.34f;
constexpr float kHalfPi = 1.57079633f;

// Above the revenant, a little outside its edge, looking into the arena.
int RevenantView(BtlCamera& c, const SprObj* obj) {
  float at[3];
  BtlCharaWorldOf(obj, at);
  const int edge = SprObjGetDir(obj) & 3;
  static constexpr float kOutX[4] = {0, 1, 0, -1}, kOutZ[4] = {1, 0, -1, 0};
  // Headings that face against kOutX and kOutZ. Edge 1 lies towards +x, and its turn of -pi/2
  // gives sin = -1, a look towards -x.
  static constexpr float kTurn[4] = {2 * kHalfPi, -kHalfPi, 0, kHalfPi};
  c.eye = {at[0] + kOutX[edge] * kRevenantEyeOut, at[1] - kRevenantEyeUp, at[2] + kOutZ[edge] * kRevenantEyeOut, 1};
  c.direction = {std::sin(kTurn[edge]), kRevenantDirY, std::cos(kTurn[edge]), 0};
  Apply(c);
  return 0;
}

// Steps by the mode; the answer of the update.
int Step(BtlCamera& c, int unit) {
  int answer = 1;
  if (c.mode == kBtlCamFollow) {
    // Follow adds the change in the character's row, not its absolute place, so an offset left by
    // an earlier move stays. At either end the clamp swallows the excess, and a step the other way
    // takes effect at once.
    c.stepCount = std::clamp(c.stepCount + unit - c.rowUnit, 0, c.steps);
  } else if (c.mode == kBtlCamToEnd) {
    // The move covers twice stepsPerCall in each update: with 10, a path of 256 steps takes 13
    // updates. At the end the mode stays as it is, so the view holds there.
    c.stepCount = std::min(c.stepCount + 2 * c.stepsPerCall, c.steps);
    if (c.stepCount == c.steps) answer = 0;
  } else {
    // The step that belongs to the character's present row. On a field 11 rows high, steps is 256
    // and the lowest walkable row 9 rests at 302, giving 302 - 46 = 256, exactly the end.
    const int limit = std::clamp(unit - kStartBack, 0, c.steps);
    // This move only lowers the counter and stops at the limit; a counter already at or below it
    // is finished at once.
    if (c.stepCount > limit) c.stepCount = std::max(c.stepCount - 2 * c.stepsPerCall, limit);
    if (c.stepCount <= limit) answer = 0;
  }
  // Kept up to date in every mode, so the first follow step after a move does not jump by the rows
  // walked meanwhile.
  c.rowUnit = unit;
  c.now = Between(c.start, c.end, c.stepCount, c.steps);
  return answer;
}

// The eye height moves 20 x signal a frame between +-20 x signal while the stage shakes.
void Shake(BtlCamera& c) {
  const int s = BtlStageGetSignal();
  if (s <= 0) {
    c.shake = 0;
    return;
  }
  const float reach = kShakeStep * float(s);
  // With signal 1 the offset runs 20, 0, -20, 0, 20, turning round at each limit.
  c.shake += c.shakeDown ? -reach : reach;
  if (!c.shakeDown && c.shake >= reach) {
    c.shake = kShakeStep;
    c.shakeDown = true;
  } else if (c.shakeDown && c.shake <= -reach) {
    c.shake = -kShakeStep;
    c.shakeDown = false;
  }
}

void Trace(const BtlCamera& c) {
  if (++gTraceFrame < kTraceFrames) return;
  gTraceFrame = 0;
  platform::logf("krakel: camera eye %.1f %.1f dir %.3f vcount %d", double(c.now.eyeY), double(c.now.eyeZ),
                 double(c.now.dirY), vlibGetVcount());
}

}  // namespace

// Types that leave the first switch share the set-up planes 500 to 40000 and differ only after the
// intro. The backdrop flag is false for every type at the set-up.
BtlClipPlanes BtlCameraPlanes(int type, int second) {
  switch (type) {
    case 2: case 15: return second ? BtlClipPlanes{500, 10000, true} : BtlClipPlanes{300, 50000, false};
    case 3: case 16: return second ? BtlClipPlanes{500, 25000, true} : BtlClipPlanes{200, 25000, false};
    case 5: case 6: case 7: case 18: case 26: case 27: case 28:
      return second ? BtlClipPlanes{500, 27000, true} : BtlClipPlanes{100, 70000, false};
    case 8: case 9: case 10: case 19: case 29: case 30: case 31:
      return second ? BtlClipPlanes{500, 20000, true} : BtlClipPlanes{500, 70000, false};
    case 11: case 12: case 13: case 20: case 32: case 33: case 34:
      return second ? BtlClipPlanes{200, 7000, true} : BtlClipPlanes{200, 40000, false};
    case 21: return second ? BtlClipPlanes{500, 8000, false} : BtlClipPlanes{500, 20000, false};
    default: break;
  }
  if (!second) return {500, 40000, false};
  switch (type) {
    case 0: return {500, 8000, false};
    case 1: case 17: case 22: case 23: return {500, 10000, true};
    case 4: return {500, 15000, true};
    case 37: return {500, 27000, true};
    default: return {500, 15000, false};
  }
}

void KraSetCameraNearFar(v3dCamera* camera, int type, int second) {
  if (!camera) return;
  const BtlClipPlanes planes = BtlCameraPlanes(type, second);
  camera->SetClipRange(planes.nearZ, planes.farZ);
  camera->SetFieldOfView(kBtlViewAngle);
  camera->SetViewport(0, 0, 480, 272);
  // The stage's backdrop is its sky, the one stage model a stage may lack.
  constexpr int kSkyModel = 0;
  vlib::graphics::v3dModel* sky = planes.backdrop ? BtlStageGetModel(kSkyModel) : nullptr;
  // A stage without a sky, or a sky without state, still gets its planes, angle and viewport.
  if (!sky || !sky->state_) return;
  sky->state_->depthFlags |= kBtlBackdropDrawFlags;
  sky->state_->renderFlags &= ~kBtlBackdropFrameFlag;
}

int BtlCamera::Initialize(v3dCamera* view) {
  camera = view;
  ownSlot = Versus() ? BtlGetOwnSlot() : 0;
  const SprObj* obj = BtlCharaGet(ownSlot);
  if (!obj) return -1;
  up = kUp;
  start = kStartOf[ValueSet()];
  end = kEndOf[ValueSet()];
  // The path spans the walkable rows, from row 1 to height - 2, which are height - 3 rows apart.
  steps = (BtlGetMapHeight() - 3) * kUnitsPerRow;
  now = start;
  stepsPerCall = 1;
  stepCount = 0;
  mode = kBtlCamFollow;
  shake = 0;
  shakeDown = false;
  // The division comes first and drops the place inside the cell, so the character counts as
  // resting in its row. At y = 38656 this gives 9 * 32 + 14 = 302, equal to y / 128, and the first
  // update adds no step.
  rowUnit = obj->y / 4096 * kUnitsPerRow + kRowUnitCentre;
  return Update();
}

int BtlCamera::Update() {
  if (BtlSetupGetGameType() == kFixedViewType) return FixedView(*this);
  // The own player's revenant: the view holds while it comes out, then looks down from its edge.
  const int revenant = BtlPsGetRevenantState(ownSlot);
  // Nothing is stepped or applied here, so the camera keeps its last placement.
  if (revenant == kRevenantSettingUp) return 1;
  const SprObj* obj = BtlCharaGet(ownSlot);
  const SprObj* own = BtlPsGetObj(ownSlot);
  // The state alone is not enough: the slot's object must already be of a revenant kind, otherwise
  // the normal view goes on.
  if (revenant == kRevenantOnEdge && own && own->kind >= kSprKindRevenantFirst && own->kind <= kSprKindRevenantLast)
    return RevenantView(*this, own);
  if (!obj) return Versus() ? FixedView(*this) : -1;
  // The counter is stepped even when the end flag picks the close view below, which does not use
  // its values.
  const int answer = Step(*this, obj->y / kSubPerUnit);
  float at[3];
  BtlCharaWorldOf(obj, at);
  if (BtlSetupGetEndFlag() == 1) {
    eye = {at[0] + kCloseOffset.x, at[1] + kCloseOffset.y, at[2] + kCloseOffset.z, 1};
    direction = {0, kCloseDirY, 1.0f, 0};
  } else {
    eye = {at[0], at[1] + now.eyeY, at[2] + now.eyeZ, 1};
    direction = {0, now.dirY, 1.0f, 0};
  }
  Shake(*this);
  // The eye was rebuilt from the character just above, so the shake offset never accumulates in
  // it.
  eye.y += shake;
  Apply(*this);
  return answer;
}

BtlCamera& BtlCameraGet() { return gCamera; }

float BtlCameraTilt() {
  // Positive is downwards because +y is down. A dirY of 0.62 gives about 0.555 radians.
  const qmxVector& d = gCamera.direction;
  return d.y == 0.0f && d.z == 0.0f ? 0.0f : std::atan2(d.y, std::hypot(d.x, d.z));
}

void BtlCameraSetMode(int steps) {
  gCamera.stepsPerCall = steps;
  gCamera.mode = kBtlCamToEnd;
}

int BtlCameraUpdate(int request) {
  // While the free camera is on, a request is dropped, not kept for later.
  if (gDebug) return 1;
  if (request == kRequestClear) BtlCameraSetMode(kClearSteps);
  const int answer = gCamera.Update();
  // Only the move back returns to follow; after a move to the end the view stays there until
  // BtlCameraComeBack.
  if (gCamera.mode == kBtlCamToStart && answer == 0) gCamera.mode = kBtlCamFollow;
  return answer;
}

void BtlCameraOpen(v3dCamera* view) {
  gTraceFrame = 0;
  if (gCamera.Initialize(view) < 0) return;
  // Must come after Initialize, which resets the mode to follow and the counter to 0. At 200 steps
  // an update, a path of 256 is done in two.
  BtlCameraSetMode(kOpenSteps);
  while (gCamera.Update() == 1) {
  }
}

void BtlCameraComeBack() {
  gCamera.stepsPerCall = kClearSteps;
  gCamera.mode = kBtlCamToStart;
}

void BtlDebugCameraStep(std::uint32_t pressed, std::uint32_t held) {
  if (gDebug) {
    for (const DebugMove& m : kDebugMoves) {
      if (!(held & m.button)) continue;
      gCamera.direction.x += m.dirX;
      gCamera.direction.y += m.dirY;
      gCamera.eye.x += m.eyeX;
      gCamera.eye.y += m.eyeY;
      gCamera.eye.z += m.eyeZ;
    }
    Apply(gCamera);
  }
  // Tested after the moves, so the frame that turns the free camera on does not move it, while the
  // one that turns it off still does.
  if (pressed & kPadSelect) gDebug = !gDebug;
}

void BtlDebugCameraFrame() {
  vlibPadPublished pad{};
  if (vlibPadRead(&pad)) BtlDebugCameraStep(pad.pressed, pad.held);
}

bool BtlDebugCameraOn() { return gDebug; }
void BtlDebugCameraOff() { gDebug = false; }

void BtlCameraInstall() {
  // The current hooks are read, changed and written back, so the entries other modules installed
  // survive.
  BtlLoopHooks loop = BtlGetLoopHooks();
  loop.cameraUpdate = [](int request) {
    BtlCameraUpdate(request);
    Trace(gCamera);
    BtlDrawOwnMarkPlace();
  };
  BtlSetLoopHooks(&loop);
  BtlCtrlHooks ctrl = BtlCtrlGetHooks();
  ctrl.cameraMode = BtlCameraSetMode;
  BtlCtrlSetHooks(&ctrl);
}
