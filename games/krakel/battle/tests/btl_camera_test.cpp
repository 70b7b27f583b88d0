// The battle camera: the planes of each stage, the follow camera's steps by mode, its limits, the
// boss stages' values, the close view at the series end and the shake of a stage signal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/v3dcamera.h"
#include "games/krakel/battle/btl_camera.h"
#include "games/krakel/battle/tests/btl_harness.h"

namespace {

using vlib::graphics::v3dCamera;

struct PlanesCase {
  int type, second;
  float nearZ, farZ;
};

TEST(BtlCameraPlanes, SetUpAndAfterIntroByType) {
  const PlanesCase cases[] = {
      {0, 0, 500, 40000},  {0, 1, 500, 8000},   {21, 0, 500, 20000}, {21, 1, 500, 8000},
      {3, 0, 200, 25000},  {3, 1, 500, 25000},  {16, 1, 500, 25000}, {2, 0, 300, 50000},
      {15, 1, 500, 10000}, {1, 1, 500, 10000},  {23, 1, 500, 10000}, {4, 1, 500, 15000},
      {14, 1, 500, 15000}, {36, 1, 500, 15000}, {5, 0, 100, 70000},  {28, 1, 500, 27000},
      {8, 0, 500, 70000},  {31, 1, 500, 20000}, {11, 0, 200, 40000}, {34, 1, 200, 7000},
      {37, 0, 500, 40000}, {37, 1, 500, 27000}, {38, 0, 500, 40000}, {38, 1, 500, 15000},
  };
  for (const PlanesCase& c : cases) {
    const BtlClipPlanes p = BtlCameraPlanes(c.type, c.second);
    EXPECT_EQ(p.nearZ, c.nearZ) << "type " << c.type << " second " << c.second;
    EXPECT_EQ(p.farZ, c.farZ) << "type " << c.type << " second " << c.second;
  }
}

// Every game type's two calls: the set-up's planes, and after the intro the play view's planes
// with the sky drawn as the backdrop where the table marks it.
TEST(BtlCameraPlanes, EveryTypeAndTheBackdropRows) {
  struct Row {
    std::vector<int> types;
    float firstNear, firstFar, secondNear, secondFar;
    bool backdrop;
  };
  const Row rows[] = {
      {{0}, 500, 40000, 500, 8000, false},
      {{1, 17, 22, 23}, 500, 40000, 500, 10000, true},
      {{4}, 500, 40000, 500, 15000, true},
      {{14, 24, 25, 35, 36, 38}, 500, 40000, 500, 15000, false},
      {{2, 15}, 300, 50000, 500, 10000, true},
      {{3, 16}, 200, 25000, 500, 25000, true},
      {{5, 6, 7, 18, 26, 27, 28}, 100, 70000, 500, 27000, true},
      {{8, 9, 10, 19, 29, 30, 31}, 500, 70000, 500, 20000, true},
      {{11, 12, 13, 20, 32, 33, 34}, 200, 40000, 200, 7000, true},
      {{21}, 500, 20000, 500, 8000, false},
      {{37}, 500, 40000, 500, 27000, true},
  };
  int seen = 0;
  for (const Row& r : rows)
    for (int type : r.types) {
      SCOPED_TRACE("type " + std::to_string(type));
      ++seen;
      const BtlClipPlanes first = BtlCameraPlanes(type, 0), second = BtlCameraPlanes(type, 1);
      EXPECT_EQ(first.nearZ, r.firstNear);
      EXPECT_EQ(first.farZ, r.firstFar);
      EXPECT_FALSE(first.backdrop) << "the set-up's call leaves the sky as it is";
      EXPECT_EQ(second.nearZ, r.secondNear);
      EXPECT_EQ(second.farZ, r.secondFar);
      EXPECT_EQ(second.backdrop, r.backdrop);
    }
  EXPECT_EQ(seen, 39);
}

TEST(BtlCameraPlanes, CallSetsPlanesAngleAndViewport) {
  auto* camera = new v3dCamera();
  KraSetCameraNearFar(camera, 0, 1);
  EXPECT_EQ(camera->viewParams_.nearZ, 500);
  EXPECT_EQ(camera->viewParams_.farZ, 8000);
  EXPECT_FLOAT_EQ(camera->fov_, kBtlViewAngle);
  EXPECT_EQ(camera->viewParams_.viewportLeft, 0);
  EXPECT_EQ(camera->viewParams_.viewportRight, 479);
  EXPECT_EQ(camera->viewParams_.viewportBottom - camera->viewParams_.viewportTop, 271);
  delete camera;
}

class FollowCamera : public BattleHarness {
 protected:
  SprObj* hero = nullptr;
  BtlCamera& cam = BtlCameraGet();

  bool started = false;

  // A fresh battle each time: a test may compare several.
  void Restart(int mode, int type) {
    if (started) TearDown();
    started = true;
    Start(mode, type);
  }
  void SetUpBattle(int mode, int type, int row) {
    Restart(mode, type);
    BtlStageClearSignal();
    BtlSetupSetEndFlag(0);
    hero = Place(0, 5, 3, row);
  }
  // The eye the follow view should have for the values.
  void ExpectEye(const BtlCamValues& v) {
    float at[3];
    BtlCharaWorldOf(hero, at);
    EXPECT_FLOAT_EQ(cam.eye.x, at[0]);
    EXPECT_FLOAT_EQ(cam.eye.y, at[1] + v.eyeY);
    EXPECT_FLOAT_EQ(cam.eye.z, at[2] + v.eyeZ);
    EXPECT_FLOAT_EQ(cam.direction.y, v.dirY);
  }
  BtlCamValues At(int count) const {
    const float t = float(count) / float(cam.steps);
    return {cam.start.eyeY + (cam.end.eyeY - cam.start.eyeY) * t, cam.start.eyeZ + (cam.end.eyeZ - cam.start.eyeZ) * t,
            cam.start.dirY + (cam.end.dirY - cam.start.dirY) * t};
  }
};

TEST_F(FollowCamera, StepsByFieldHeight) {
  SetUpBattle(kBtlModeStory, 0, 1);
  ASSERT_EQ(cam.Initialize(nullptr), 1);
  EXPECT_EQ(cam.steps, 256);
  SetUpBattle(kBtlModeStory, 5, 1);
  ASSERT_EQ(cam.Initialize(nullptr), 1);
  EXPECT_EQ(cam.steps, 384);
}

TEST_F(FollowCamera, FollowTakesOneStepPerRowUnitEachWay) {
  SetUpBattle(kBtlModeStory, 0, 1);
  ASSERT_EQ(cam.Initialize(nullptr), 1);
  EXPECT_EQ(cam.stepCount, 0);
  ExpectEye(cam.start);
  hero->y += 5 * 128;  // five row units down the field
  EXPECT_EQ(cam.Update(), 1);
  EXPECT_EQ(cam.stepCount, 5);
  ExpectEye(At(5));
  hero->y -= 2 * 128;
  cam.Update();
  EXPECT_EQ(cam.stepCount, 3);
  hero->y -= 20 * 128;  // above the start: the values stay at the start
  cam.Update();
  EXPECT_EQ(cam.stepCount, 0);
  ExpectEye(cam.start);
}

TEST_F(FollowCamera, MoveToEndStopsExactlyOnTheEndValues) {
  SetUpBattle(kBtlModeStory, 0, 1);
  ASSERT_EQ(cam.Initialize(nullptr), 1);
  BtlCameraSetMode(100);  // 200 steps a call: the second call asks for more than are left
  EXPECT_EQ(cam.Update(), 1);
  EXPECT_EQ(cam.stepCount, 200);
  EXPECT_EQ(cam.Update(), 0);
  EXPECT_EQ(cam.stepCount, 256);
  EXPECT_EQ(cam.now.eyeY, -1617);
  EXPECT_EQ(cam.now.eyeZ, -1012);
  EXPECT_EQ(cam.now.dirY, 1.1f);
  ExpectEye(cam.end);
}

TEST_F(FollowCamera, MoveBackStops46StepsBeforeTheRowUnitThenFollows) {
  SetUpBattle(kBtlModeStory, 0, 5);  // row unit 5 x 32 + 14 = 174
  ASSERT_EQ(cam.Initialize(nullptr), 1);
  BtlCameraSetMode(100);
  while (cam.Update() == 1) {
  }
  cam.stepsPerCall = 10;
  cam.mode = kBtlCamToStart;
  int calls = 0;
  while (BtlCameraUpdate(0) == 1 && calls < 100) ++calls;
  EXPECT_EQ(cam.stepCount, 174 - 46);
  EXPECT_EQ(calls, 6);  // 256 - 128 steps at 20 a call
  EXPECT_EQ(cam.mode, kBtlCamFollow);
  hero->y += 128;
  BtlCameraUpdate(0);
  EXPECT_EQ(cam.stepCount, 174 - 46 + 1);
}

TEST_F(FollowCamera, ClearRequestTurnsTowardsTheEnd) {
  SetUpBattle(kBtlModeStory, 0, 1);
  ASSERT_EQ(cam.Initialize(nullptr), 1);
  BtlCameraUpdate(4);
  EXPECT_EQ(cam.mode, kBtlCamToEnd);
  EXPECT_EQ(cam.stepCount, 20);
}

struct ValuesCase {
  int mode, type;
  BtlCamValues start, end;
};

TEST_F(FollowCamera, BossStagesOutsideVersusHaveTheirOwnValues) {
  const BtlCamValues common[2] = {{-1245, -2230, 0.62f}, {-1617, -1012, 1.1f}};
  const BtlCamValues boss[2] = {{-1057, -2390, 0.426f}, {-1793, -917, 1.22f}};
  const ValuesCase cases[] = {
      {kBtlModeStory, 14, boss[0], boss[1]},      {kBtlModeChallenge, 38, boss[0], boss[1]},
      {kBtlModeStory, 13, common[0], common[1]},  {kBtlModeVersus, 14, common[0], common[1]},
      {kBtlModeVersus, 38, common[0], common[1]},
  };
  for (const ValuesCase& c : cases) {
    SetUpBattle(c.mode, c.type, 1);
    ASSERT_EQ(cam.Initialize(nullptr), 1) << "type " << c.type;
    EXPECT_EQ(cam.start.eyeY, c.start.eyeY) << "mode " << c.mode << " type " << c.type;
    EXPECT_EQ(cam.start.dirY, c.start.dirY) << "mode " << c.mode << " type " << c.type;
    EXPECT_EQ(cam.end.eyeZ, c.end.eyeZ) << "mode " << c.mode << " type " << c.type;
    EXPECT_EQ(cam.end.dirY, c.end.dirY) << "mode " << c.mode << " type " << c.type;
  }
}

TEST_F(FollowCamera, SeriesEndGivesTheCloseView) {
  SetUpBattle(kBtlModeStory, 0, 3);
  ASSERT_EQ(cam.Initialize(nullptr), 1);
  BtlSetupSetEndFlag(1);
  cam.Update();
  float at[3];
  BtlCharaWorldOf(hero, at);
  EXPECT_FLOAT_EQ(cam.eye.y, at[1] - 502);
  EXPECT_FLOAT_EQ(cam.eye.z, at[2] - 854);
  EXPECT_FLOAT_EQ(cam.direction.y, 0.362f);
}

// The offset moves 20 x signal a frame; at +-20 x signal it is set to +-20 and turns.
TEST_F(FollowCamera, StageSignalShakesTheEyeHeight) {
  struct {
    int signal;
    float offsets[6];
  } const cases[] = {{1, {20, 0, -20, 0, 20, 0}}, {2, {20, -20, -20, 20, 20, -20}}};
  for (const auto& c : cases) {
    SetUpBattle(kBtlModeStory, 0, 1);
    ASSERT_EQ(cam.Initialize(nullptr), 1);
    const float still = cam.eye.y;
    BtlStageSetSignal(c.signal);
    for (float offset : c.offsets) {
      cam.Update();
      EXPECT_FLOAT_EQ(cam.eye.y - still, offset) << "signal " << c.signal;
    }
    BtlStageClearSignal();
    cam.Update();
    EXPECT_FLOAT_EQ(cam.eye.y, still);
  }
}

TEST_F(FollowCamera, FixedViewAndMissingCharacter) {
  SetUpBattle(kBtlModeStory, 36, 1);
  EXPECT_EQ(cam.Initialize(nullptr), -1);
  EXPECT_FLOAT_EQ(cam.eye.y, -3181);
  EXPECT_FLOAT_EQ(cam.direction.y, 2.06f);
  Restart(kBtlModeStory, 0);
  EXPECT_EQ(cam.Initialize(nullptr), -1);
  // Without its character the opening leaves the camera as it was: no move towards the start.
  cam.mode = kBtlCamFollow;
  cam.stepsPerCall = 1;
  BtlCameraOpen(nullptr);
  EXPECT_EQ(cam.mode, kBtlCamFollow);
  EXPECT_EQ(cam.stepsPerCall, 1);
}

}  // namespace

namespace {

// The own player's revenant: while it comes out the view holds; on its edge the view looks down
// from above and a little outside it into the arena, turned by the edge.
TEST_F(FollowCamera, TheOwnRevenantsViewFromItsEdge) {
  SetUpBattle(kBtlModeVersus, 21, 5);
  ASSERT_EQ(cam.Initialize(nullptr), 1);
  hero->kind = kSprKindRevenantFirst;
  BtlPsSetRevenantState(0, 2);
  const qmxVector eye = cam.eye, direction = cam.direction;
  hero->x += 3 * 4096;
  EXPECT_EQ(cam.Update(), 1);
  EXPECT_FLOAT_EQ(cam.eye.x, eye.x) << "held while it comes out";
  EXPECT_FLOAT_EQ(cam.direction.z, direction.z);
  BtlPsSetRevenantState(0, 1);
  struct Case {
    int edge;
    float outX, outZ, dirX, dirZ;
  } cases[] = {{0, 0, 230, 0, -1}, {1, 230, 0, -1, 0}, {2, 0, -230, 0, 1}, {3, -230, 0, 1, 0}};
  for (const Case& c : cases) {
    SprObjSetDir(hero, c.edge);
    EXPECT_EQ(cam.Update(), 0);
    float at[3];
    BtlCharaWorldOf(hero, at);
    EXPECT_FLOAT_EQ(cam.eye.x, at[0] + c.outX) << "edge " << c.edge;
    EXPECT_FLOAT_EQ(cam.eye.y, at[1] - 470) << "edge " << c.edge;
    EXPECT_FLOAT_EQ(cam.eye.z, at[2] + c.outZ) << "edge " << c.edge;
    EXPECT_NEAR(cam.direction.x, c.dirX, 1e-6) << "edge " << c.edge;
    EXPECT_FLOAT_EQ(cam.direction.y, 0.34f);
    EXPECT_NEAR(cam.direction.z, c.dirZ, 1e-6) << "edge " << c.edge;
  }
}

}  // namespace

namespace {

// The ante battle's free camera: off until SELECT; each held button then moves the kept eye or
// direction by its step a frame, several at once add up, and the follow camera leaves the view
// alone until SELECT turns it off again.
TEST_F(FollowCamera, TheDebugCameraMovesByTheHeldButtonsWhileSelectHasItOn) {
  SetUpBattle(kBtlModeVersus, 36, 5);
  BtlDebugCameraOff();
  cam.Initialize(nullptr);
  struct Case {
    const char* name;
    std::uint32_t held;
    float dirX, dirY, eyeX, eyeY, eyeZ;
  };
  const Case cases[] = {{"triangle", 0x1000, 0, 0.005f, 0, 0, 0}, {"cross", 0x4000, 0, -0.005f, 0, 0, 0},
                        {"square", 0x8000, 0.005f, 0, 0, 0, 0},   {"circle", 0x2000, -0.005f, 0, 0, 0, 0},
                        {"left", 0x80, 0, 0, -4, 0, 0},           {"right", 0x20, 0, 0, 4, 0, 0},
                        {"up", 0x10, 0, 0, 0, -4, 0},             {"down", 0x40, 0, 0, 0, 4, 0},
                        {"L", 0x100, 0, 0, 0, 0, -4},             {"R", 0x200, 0, 0, 0, 0, 4},
                        {"L and right", 0x120, 0, 0, 4, 0, -4}};
  const qmxVector eye0 = cam.eye, dir0 = cam.direction;
  BtlDebugCameraStep(0, 0x1000);
  EXPECT_FLOAT_EQ(cam.direction.y, dir0.y) << "off: no change";
  BtlDebugCameraStep(0x1, 0);
  ASSERT_TRUE(BtlDebugCameraOn());
  for (const Case& c : cases) {
    const qmxVector eye = cam.eye, dir = cam.direction;
    BtlDebugCameraStep(0, c.held);
    EXPECT_NEAR(cam.direction.x - dir.x, c.dirX, 1e-5f) << c.name;
    EXPECT_NEAR(cam.direction.y - dir.y, c.dirY, 1e-5f) << c.name;
    EXPECT_NEAR(cam.eye.x - eye.x, c.eyeX, 1e-3f) << c.name;
    EXPECT_NEAR(cam.eye.y - eye.y, c.eyeY, 1e-3f) << c.name;
    EXPECT_NEAR(cam.eye.z - eye.z, c.eyeZ, 1e-3f) << c.name;
  }
  const qmxVector moved = cam.eye;
  BtlCameraUpdate(0);
  EXPECT_FLOAT_EQ(cam.eye.x, moved.x) << "the fixed view does not take over while it is on";
  BtlDebugCameraStep(0x1, 0x20);
  EXPECT_FLOAT_EQ(cam.eye.x, moved.x + 4) << "the frame began with it on";
  EXPECT_FALSE(BtlDebugCameraOn());
  BtlCameraUpdate(0);
  EXPECT_FLOAT_EQ(cam.eye.x, eye0.x) << "the fixed view again";
}

}  // namespace
