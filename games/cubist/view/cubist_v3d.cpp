// The 3D view's world furniture, the per-frame step and the camera rules.
#include "games/cubist/view/cubist_v3d.h"

#include <cmath>
#include <new>

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dframe.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dworld.h"
#include "engine/system/vlibdebug.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/sound/cubist_sound.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/view/primitive_tank.h"

using vlib::graphics::v3dFrameGroup;
using vlib::graphics::v3dLight;
using vlib::graphics::vlibPrimitiveTank;

CubistCamera camera;
std::uint32_t frameCounter = 0;
// Grows by 2 on each unpaused cubist_v3d_frame call, so 30 such calls add 60; frameCounter counts
// paused frames too.
std::int32_t playTime = 0;
std::int32_t pauseActive = 0;
float stageSpacing = 700.0f;
// Read by cubist_v3d_init: nonzero skips the backdrop, the section quad and the near row group
// together, leaving their pointers as they were.
std::int32_t nearRowGroupDisabled = 0;
std::int32_t floorGateCount = 0;

// Goal for camera.height: row is saveRecord.cameraRow, column is stage 0's waveRows, both clamped
// to the table. Row 0 with 6 wave rows gives 900.
const std::int16_t cameraHeight[3][11] = {
    {510, 510, 560, 600, 700, 800, 900, 1000, 1100, 1300, 1400},
    {810, 810, 860, 900, 1000, 1100, 1200, 1300, 1400, 1500, 1600},
    {1210, 1210, 1260, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000}};
// Shares its row with cameraHeight, but the column is the section depth. FollowCamera adds 400 to
// the entry: row 0 at depth 5 gives 900 + 400 = 1300.
const std::int16_t cameraDistance[3][11] = {
    {800, 800, 800, 800, 850, 900, 950, 1000, 1050, 1200, 1250},
    {950, 950, 950, 950, 1000, 1050, 1100, 1150, 1200, 1250, 1300},
    {1750, 1750, 1750, 1750, 1800, 1850, 1900, 1950, 2000, 2050, 2100}};

v3dFrameGroup* nearRowGroup = nullptr;
std::int32_t nearRowMember[3][92] = {};
vlibPrimitiveTank* backdropQuad = nullptr;
vlibPrimitiveTank* sectionQuad = nullptr;
vlibPrimitiveTank* gateQuad = nullptr;

// A quad frame drawn without the depth test.
vlibPrimitiveTank* cubist_v3d_new_quad(int priority) {
  // Returns null when memory runs out, so callers must check. The quad is not yet in the world;
  // adding it is up to the caller.
  auto* quad = new (std::nothrow) vlibPrimitiveTank();
  if (!quad) return nullptr;
  quad->SetPriority(priority);
  quad->segmentMode = 2;
  quad->drawStateFlags = 15;
  quad->depthTest = 0;
  return quad;
}

namespace {

v3dLight* viewLight = nullptr;

// Takes the pointer by reference so it can be nulled, which makes a second call do nothing. The
// world drops the frame before the reference is released.
void ReleaseQuad(vlibPrimitiveTank*& quad) {
  if (!quad) return;
  quad->Reset();
  if (gWorld) gWorld->RemoveFrame(quad);
  vlibObjectRelease(quad);
  quad = nullptr;
}

// Sideways eye offsets for camera.shakeIndex 1 to 6, swinging left and right and shrinking; index
// 3 gives 15. Any other index means no shake.
constexpr float kShake[6] = {20, -20, 15, -15, 5, -5};

// The limit is a count, not the last index: ClampIndex(12, 11) gives 10.
int ClampIndex(int value, int limit) { return value < 0 ? 0 : value >= limit ? limit - 1 : value; }

// Moves a value toward a goal by fixed steps up and down, never past it.
float Toward(float value, float goal, float up, float down) {
  // Both steps are positive amounts. With up 4 and down 2, 10 toward 13 stops at 13, while 10
  // toward 0 gives 8.
  if (value < goal) return value + up > goal ? goal : value + up;
  if (value > goal) return value - down < goal ? goal : value - down;
  return value;
}

// Fades positive kicks only and stops at zero: 3 with step 4 gives 0. Zero and negative values
// come back unchanged.
float Decay(float kick, double step) {
  if (kick <= 0) return kick;
  const double next = double(kick) - step;
  return next < 0 ? 0.0f : float(next);
}

int SectionDepth(const Stage* stage) {
  return stage && stage->section ? stage->section->depth : 0;
}

// The follow camera: the local player's position with its margin swing, the kicks, the pull,
// the table height and distance; looking at the player.
void FollowCamera() {
  // Without a player position the camera keeps its last eye and direction, which
  // cubist_v3d_set_camera_loc still passes on.
  float p[3];
  if (!gApp || !cubist_v3d_player_translation(gApp->localPlayer, p)) return;
  Stage* s0 = gApp->stages[0];
  const int width = s0 ? s0->width : 0;
  // Past the margin m the overshoot counts three times, so the camera swings out further near the
  // edges. With width 6, m is 110, and a player at 130 gives a goal of 130 + 2 * 20 = 170.
  const float m = float(width * 50 - 200 + 10);
  float t = p[0];
  if (p[0] > m) t = p[0] + 2 * (p[0] - m);
  else if (p[0] < -m) t = p[0] + 2 * (p[0] + m);
  const float k = s0 && s0->updateTasks[kTaskWaveStep].enable ? 2.0f : 1.0f;
  const float d = std::fabs(t - camera.followX);
  // The further followX lags behind, the faster it moves: a gap of 40 gives 4.5 per call, or 9
  // while the wave step task is enabled.
  const float step = d <= 15 ? 1.5f : d <= 30 ? 3.0f : d <= 45 ? 4.5f : d <= 60 ? 6.0f : d <= 75 ? 7.5f : 9.0f;
  camera.followX = Toward(camera.followX, t, k * step, k * step);
  float side = camera.followX;
  if (camera.panActive == 1) {
    camera.panX += 50;
    side = std::fmin(camera.followX + float(camera.panX), 6000.0f);
  }
  camera.kickX = Decay(camera.kickX, 4.0);
  camera.kickY = Decay(camera.kickY, 1.0);
  camera.kickZ = Decay(camera.kickZ, 7.5);
  if (camera.pullActive == 1) {
    // The pull speeds up by 5 a call until its step passes 100, and stops at the goal: the player
    // at z 500 with pullRefZ 400 gives 300. Once inactive it shrinks by 100 a call down to zero.
    const int goal = int(p[2] - camera.pullRefZ + 200);
    if (camera.pull < goal) {
      camera.pull += camera.pullStep;
      if (camera.pullStep < 101) camera.pullStep += 5;
      if (camera.pull > goal) camera.pull = goal;
    }
  } else if (camera.pull > 0) {
    camera.pull = camera.pull > 100 ? camera.pull - 100 : 0;
  }
  const int depth = ClampIndex(SectionDepth(s0), 11);
  const float depthGoal = float(depth * 25 - 75);
  // A depthOffset of -1 means not set yet and jumps straight to the goal instead of easing by 1 a
  // call; distance uses the same mark below. Depth 5 gives a goal of 50.
  camera.depthOffset = camera.depthOffset == -1.0f ? depthGoal : Toward(camera.depthOffset, depthGoal, 1, 1);
  const float zT0 = p[2] + 350 + camera.depthOffset;
  camera.targetZ = zT0;
  const int row = ClampIndex(saveRecord.cameraRow, 3);
  const int rows = ClampIndex(s0 ? s0->waveRows : 0, 11);
  camera.height = Toward(camera.height, cameraHeight[row][rows], 4.0f, 2.0f);
  const float distanceGoal = float(cameraDistance[row][depth] + 300 + 100);
  camera.distance = camera.distance == -1.0f ? distanceGoal : Toward(camera.distance, distanceGoal, 1, 1);
  float eye[3];
  // side is already near the player's own x, so the eye settles at about twice that x: a player at
  // 100, inside the margin, puts it near 200, looking back toward the player.
  eye[0] = p[0] + side + camera.kickX;
  eye[2] = zT0 + camera.kickZ - float(camera.pull) - float(camera.pushZ) - camera.distance;
  // Smaller y is higher here, so the height is subtracted.
  eye[1] = p[1] + camera.kickY - float(camera.liftY) - camera.height;
  if (camera.kickY > 0) {
    vlibLog(1, "cubist_v3d", __LINE__, "cubist_v3d_set_camera_loc", "bo_y=%d, len_y=%f \n",
            camera.liftY, double(camera.kickY));
  }
  // Capped before D is taken, so the direction is worked out from the capped eye.
  if (eye[2] > 800) eye[2] = 800;
  // Leaves the eye where ChaseCamera will pick it up, so a switch to mode 190 carries on from the
  // last follow position.
  for (int i = 0; i < 3; ++i) camera.chase[i] = eye[i];
  const float zT = zT0 + camera.kickZ - float(camera.pull) - float(camera.pushZ);
  // Directions are scaled to z = 1, by dividing by D. With the eye 900 above the player and D =
  // -1300, y is -900 / -1300, about 0.69. The zero check avoids a division by zero when the eye
  // lies level with the target.
  const float D = eye[2] - zT;
  camera.eye[0] = eye[0];
  camera.eye[1] = eye[1];
  camera.eye[2] = eye[2];
  camera.dir[0] = D != 0 ? (eye[0] - p[0]) / D : 0;
  camera.dir[1] = D != 0 ? (eye[1] - p[1]) / D : 0;
  camera.dir[2] = 1.0f;
  for (int i = 0; i < playerCount && i < 4; ++i) {
    Stage* s = gApp->stages[i];
    if (!s) continue;
    float z = s->zFront + 2500 + 50;
    // Keeps the stage mesh from coming too near the eye, moving it in steps of 100. For an eye z
    // of -1250, a z below 1750 becomes -1200 + 2850 = 1650, as the integer division truncates
    // toward zero.
    if (z < eye[2] + 3000) z = float((int(eye[2]) / 100) * 100 + 2850);
    cubist_v3d_stage_mesh_pos(0, i, 0, 0, z);
  }
}

// Mode 190 treats chase as a world position and relies on the chase and targetZ values left by
// FollowCamera. Kicks and pull are used as they stand, without fading.
void ChaseCamera() {
  float p[3];
  if (!gApp || !cubist_v3d_player_translation(gApp->localPlayer, p)) return;
  camera.chase[0] = Toward(camera.chase[0], p[0], 18, 18);
  if (camera.chase[1] < p[1] - 100) {
    // The drop gains 4 a call, so a speed of 100 moves 100, then 104, then 108, until y is 100
    // short of the player's; the speed then returns to 100.
    camera.chase[1] += camera.chaseSpeedY;
    camera.chaseSpeedY += 4;
    if (camera.chase[1] >= p[1] - 100) {
      camera.chase[1] = p[1] - 100;
      camera.chaseSpeedY = 100;
    }
  }
  // Moves forward only, and the last step of 20 may overshoot the mark, unlike a move through
  // Toward.
  if (camera.chase[2] < p[2] - 200) camera.chase[2] += 20;
  for (int i = 0; i < 3; ++i) camera.eye[i] = camera.chase[i];
  const float zT = camera.targetZ + camera.kickZ - float(camera.pull) - float(camera.pushZ);
  const float D = camera.eye[2] - zT;
  camera.dir[0] = D != 0 ? (camera.eye[0] - p[0]) / D : 0;
  camera.dir[1] = D != 0 ? (camera.eye[1] - p[1]) / D : 0;
  camera.dir[2] = 1.0f;
}

// Here chase is an offset from the player, not a world position as in ChaseCamera. It shrinks by
// 24 a call; y and z change only while negative. At zero offset the eye sits on the player and
// looks along z.
void RecentreCamera() {
  float p[3];
  if (!gApp || !cubist_v3d_player_translation(gApp->localPlayer, p)) return;
  camera.chase[0] = Toward(camera.chase[0], 0, 24, 24);
  if (camera.chase[1] < 0) camera.chase[1] = Toward(camera.chase[1], 0, 24, 24);
  if (camera.chase[2] < 0) camera.chase[2] = Toward(camera.chase[2], 0, 24, 24);
  for (int i = 0; i < 3; ++i) camera.eye[i] = p[i] + camera.chase[i];
  const float D = camera.eye[2] - p[2];
  camera.dir[0] = D != 0 ? (camera.eye[0] - p[0]) / D : 0;
  camera.dir[1] = D != 0 ? (camera.eye[1] - p[1]) / D : 0;
  camera.dir[2] = 1.0f;
}

void Fixed(float ex, float ey, float ez, float dx, float dy, float dz) {
  camera.eye[0] = ex;
  camera.eye[1] = ey;
  camera.eye[2] = ez;
  camera.dir[0] = dx;
  camera.dir[1] = dy;
  camera.dir[2] = dz;
}

}  // namespace

void cubist_v3d_init() {
  camera.followX = 0;
  // Comes before the world check, so the tables are cleared even when there is no world.
  cubist_v3d_tables_clear();
  if (!gWorld) return;
  gWorld->SetClearColor(0, 0, 0, 0);
  gWorld->SetViewport(0, 0, 480, 272);
  viewLight = new v3dLight(0);
  if (viewLight) {
    viewLight->Init();
    const float ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    for (int i = 0; i < 4; ++i) viewLight->ambient_[i] = ambient[i];
    const float direction[4] = {600, -400, -800, 0}, colour[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    viewLight->AddDirectionalLight(direction, colour);
    gWorld->SetLight(viewLight);
  }
  if (!nearRowGroupDisabled) {
    backdropQuad = cubist_v3d_new_quad(0);
    if (backdropQuad) {
      gWorld->AddFrame(backdropQuad);
      static const float kVertices[16] = {-1500, -1000, 2040, 1, 1500, -1000, 2040, 1,
                                          -1500, 500,   2040, 1, 1500, 500,   2040, 1};
      static const float kWhite[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
      backdropQuad->Reset();
      backdropQuad->AddStrip({4, kVertices, kWhite});
    }
    // Unlike the backdrop, this quad is created here without being added to the world.
    sectionQuad = cubist_v3d_new_quad(3);
    gWorld->SetLayerDepth(5, 1, 0.0f);
    nearRowGroup = new v3dFrameGroup();
    if (nearRowGroup) {
      nearRowGroup->SetPriority(5);
      nearRowGroup->SetDrawType(5);
      nearRowGroup->SetAlpha(0.5f);
      gWorld->AddFrame(nearRowGroup);
    }
    for (auto& row : nearRowMember)
      for (std::int32_t& m : row) m = 0;
  }
}

void cubist_v3d_term() {
  ReleaseQuad(backdropQuad);
  ReleaseQuad(sectionQuad);
  ReleaseQuad(gateQuad);
  if (nearRowGroup) {
    if (gWorld) gWorld->RemoveFrame(nearRowGroup);
    vlibObjectRelease(nearRowGroup);
    nearRowGroup = nullptr;
  }
  // The world must let go of the light before the light is released, or it would be left pointing
  // at an object that may be gone.
  if (gWorld) gWorld->SetLight(nullptr);
  if (viewLight) vlibObjectRelease(viewLight);
  viewLight = nullptr;
}

void cubist_v3d_frame() {
  ++frameCounter;
  if (!pauseActive) playTime += 2;
  title_se_frame();
  // The pad is read on every frame, with or without a world to show: an answer replay counts
  // its recorded frames here.
  if (gWorld) {
    // While paused the camera rules do not run, so kicks, pan and pull hold their values until
    // play resumes.
    if (pauseActive) {
      cubist_hud_update();
    } else {
      cubist_v3d_set_camera_loc();
      gWorld->IsSkipped();
    }
    if (pauseActive) cubist_v3d_step_held(gWorld);
    else gWorld->Step();
  }
  cubist_pad_update();
}

void cubist_v3d_set_camera_mode(int mode) { camera.cameraMode = mode; }

// Runs one camera rule, then hands the result to the world's camera. An unknown mode is logged and
// leaves the world's camera untouched.
void cubist_v3d_set_camera_loc() {
  camera.eye[3] = 0;
  camera.dir[3] = 0;
  switch (camera.cameraMode) {
    case 7: Fixed(0, 0, -3200, 0, 0, 1); break;
    case 8: Fixed(0, 0, -3200, 0, 0, 10); break;
    case 10: Fixed(0, 0, -2800, 0, 0, 1); break;
    case 11: Fixed(0, -60, -400, 0, 0, 1); break;
    case 103: FollowCamera(); break;
    case 105:
      // Looks down half a unit of y per unit of z: from y -1500 the line of sight reaches y 0
      // after 3000, at z 600.
      Fixed(0, -1500, -2400, 0, 1.14f, 2.28f);
      for (int i = 0; gApp && i < playerCount && i < 4; ++i)
        if (gApp->stages[i]) cubist_v3d_stage_mesh_pos(0, i, 0, 0, gApp->stages[i]->zFront + 2550);
      break;
    case 108: Fixed(920000, 920000, 920000, -2.28f, 1.14f, 2.28f); break;
    case 190: ChaseCamera(); break;
    case 192: RecentreCamera(); break;
    default:
      vlibLog(1, "cubist_v3d", __LINE__, "cubist_v3d_set_camera_loc", "error no=%d \n", camera.cameraMode);
      return;
  }
  // The shake goes into a copy, so it does not build up in camera.eye. The direction stays the
  // same, so the view slides sideways without turning.
  float eye[4] = {camera.eye[0], camera.eye[1], camera.eye[2], 0};
  if (camera.shakeIndex >= 1 && camera.shakeIndex <= 6) eye[0] += kShake[camera.shakeIndex - 1];
  if (!gWorld || !gWorld->GetCamera()) return;
  const qmxVector e = {eye[0], eye[1], eye[2], 0};
  const qmxVector d = {camera.dir[0], camera.dir[1], camera.dir[2], 0};
  const qmxVector up = {0, 1, 0, 0};
  gWorld->GetCamera()->SetEyeDirection(&e, &d, &up);
}

void cubist_v3d_set_player_slots(int localIndex, int count) {
  if (!gApp) return;
  gApp->localPlayer = localIndex;
  std::int32_t* slot = gApp->viewSlot;
  if (count == 3) {
    // One row per local player: its own entry is 0, the next player's 1 and the previous one's -1,
    // wrapping round. For local player 2, player 0 gets 1 and player 1 gets -1.
    static const std::int32_t kThree[3][3] = {{0, 1, -1}, {-1, 0, 1}, {1, -1, 0}};
    // localPlayer has already been stored by now; an index out of range only leaves the slots
    // unchanged.
    if (localIndex < 0 || localIndex > 2) return;
    for (int i = 0; i < 3; ++i) slot[i] = kThree[localIndex][i];
  } else if (count == 2) {
    if (localIndex == 0) {
      slot[0] = 0;
      slot[1] = 1;
    } else if (localIndex == 1) {
      slot[0] = -1;
      slot[1] = 0;
    }
  } else {
    slot[0] = 0;
    slot[1] = 1;
    slot[2] = -1;
  }
}

// Clears the short-lived movements. Height, distance and depthOffset are kept, so they go on
// easing from their current values.
void cubist_v3d_camera_stage_reset() {
  camera.followX = 0;
  camera.kickX = camera.kickY = camera.kickZ = 0;
  camera.panActive = camera.panX = 0;
  camera.pullActive = camera.pull = 0;
  camera.pullRefZ = 0;
  camera.liftY = camera.pushZ = 0;
}
