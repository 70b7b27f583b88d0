// The field camera: presets by kind, the clip rule's bounds, and the moves of round ends and the
// WARS screens, each checked on what reaches the world camera.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "games/dicer/field/field.h"
#include "games/dicer/play/camera.h"

namespace {

// Views handed to the output hook since the last clear, oldest first. It sits at namespace scope
// so the captureless lambda in SetUp can reach it.
std::vector<CameraView> applied;

class Camera : public ::testing::Test {
 protected:
  // Clears the log, the walkers and the running move but not cameraView, so a test sets a preset
  // first to get a known view.
  void SetUp() override {
    applied.clear();
    cameraOutput.apply = [](const CameraView& v) { applied.push_back(v); };
    for (WalkerRecord& w : walkers) w = WalkerRecord{};
    cameraMove = CameraMove{};
  }
};

float Length(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

TEST_F(Camera, PresetKinds) {
  struct Case {
    int kind, preset;
  };
  // Only 21 among the kinds above 6 tried here has a preset of its own, 7; the others, and -1,
  // fall back to preset 6.
  const Case cases[] = {{0, 0}, {3, 3}, {5, 5}, {6, 6}, {13, 6}, {20, 6}, {21, 7}, {22, 6}, {30, 6}, {-1, 6}};
  for (const Case& c : cases) EXPECT_EQ(CameraPresetOf(c.kind), c.preset) << c.kind;
  // Kind 30 falls back to preset 6, so the values below are that preset's, and setting it sends
  // exactly one view.
  CameraSetPreset(30);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_FLOAT_EQ(applied[0].angle, 0.6544985f);
  EXPECT_EQ(applied[0].eye[0], 5800.0f);
  EXPECT_EQ(applied[0].direction[1], 4400.0f);
  EXPECT_EQ(applied[0].nearClip, 11000.0f);
  EXPECT_EQ(applied[0].farClip, 34000.0f);
}

TEST_F(Camera, CloseInReachesTheWalkerViewAtFrameFifteenAndHolds) {
  CameraSetPreset(0);
  // The expected eye is this position plus (8000, -1800, 0), that is (11500, -2800, 4500).
  walkers[1].position[0] = 3500, walkers[1].position[1] = -1000, walkers[1].position[2] = 4500;
  CameraMoveStart(20, 1, 1, 0);
  // Sixteen updates, counted from 0, so the last one applied is frame 15 and the one before it is
  // frame 14.
  for (int f = 0; f <= 15; ++f) CameraMoveUpdate(7, 7);
  const CameraView at15 = cameraView;
  EXPECT_NEAR(at15.eye[0], 3500 + 8000, 0.5);
  EXPECT_NEAR(at15.eye[1], -1000 - 1800, 0.5);
  EXPECT_NEAR(at15.eye[2], 4500, 0.5);
  EXPECT_NEAR(at15.direction[0], -8000, 0.5);
  EXPECT_NEAR(at15.direction[1], 1000, 0.5);
  EXPECT_NEAR(at15.direction[2], 0, 0.5);
  // Frame 14 is not there yet.
  EXPECT_GT(std::fabs(applied[applied.size() - 2].eye[0] - at15.eye[0]), 1.0f);
  walkers[1].position[0] = 1500;  // the walker moves on: the view holds, the clip range follows
  for (int f = 0; f < 30; ++f) CameraMoveUpdate(7, 7);
  EXPECT_EQ(cameraView.eye[0], at15.eye[0]);
  EXPECT_EQ(cameraView.direction[1], at15.direction[1]);
  // The held eye at x 11500 is now 10000 from the walker in x and 1800 in y, so d is about 10161.
  // The near clip would be 1161 and is raised to 2000; the far clip is about 19161.
  const float d = std::sqrt(10000.0f * 10000.0f + 1800.0f * 1800.0f);
  EXPECT_NEAR(cameraView.nearClip, std::max(d - 9000.0f, 2000.0f), 0.5) << "TRIAL's clip set";
  EXPECT_NEAR(cameraView.farClip, d + 9000.0f, 0.5);
}

TEST_F(Camera, NoWalkerKeepsTheViewAndClip) {
  CameraSetPreset(3);
  const CameraView before = cameraView;
  // Twenty updates run past frame 15, where a move with a walker would have arrived.
  CameraMoveStart(20, kCameraNoWalker, 4, 0);
  for (int f = 0; f < 20; ++f) CameraMoveUpdate(7, 7);
  EXPECT_EQ(cameraView.eye[0], before.eye[0]);
  EXPECT_EQ(cameraView.nearClip, before.nearClip);
  EXPECT_EQ(cameraView.farClip, before.farClip);
}

TEST_F(Camera, OrbitTiltReturnsAndDistanceStaysInRange) {
  CameraSetPreset(2);
  CameraMoveStart(22, 0, 3, 0);
  const float centre[3] = {4000, -2600, 4000};
  // The eye's distance from the centre at factor 1, from offsets of 4000, 7400 and 1000 along the
  // axes.
  const float base = std::sqrt(4000.0f * 4000.0f + 7400.0f * 7400.0f + 1000.0f * 1000.0f);
  float lowest = 10, highest = 0;
  // 1200 frames are one full swing of the distance factor, so both its extremes are met.
  for (int f = 0; f < 1200; ++f) {
    CameraMoveUpdate(10, 10);
    const float rel[3] = {cameraView.eye[0] - centre[0], cameraView.eye[1] - centre[1], cameraView.eye[2] - centre[2]};
    const float factor = Length(rel) / base;
    lowest = std::min(lowest, factor);
    highest = std::max(highest, factor);
    EXPECT_GE(cameraView.nearClip, kClipNearest);
    EXPECT_LE(cameraView.farClip, kClipFarthest);
  }
  EXPECT_NEAR(lowest, 0.8f, 0.002f);
  EXPECT_NEAR(highest, 1.1f, 0.002f);
  // The tilt's period: with the slow orbit held, the eye's height over the centre (less the
  // distance factor's own 1200-frame swing) repeats 465 frames on.
  auto tiltHeight = [&](int frames) {
    // Each call zeroes the orbit and sets the frame count directly, so heights at distant frames
    // can be compared without running the frames between.
    cameraMove.orbitAngle = 0;
    cameraMove.frames = frames;
    CameraMoveUpdate(10, 10);
    // Sine swing of the distance factor: 0.95 at frame 0, 1.1 at frame 300 and 0.8 at frame 900.
    // Dividing by it leaves the tilt alone.
    const float scale = (std::sin(float(frames % 1200) * 2 * 3.14159265f / 1200) * 1500 + 9500) / 10000;
    return (cameraView.eye[1] - centre[1]) / scale;
  };
  for (int f : {0, 100, 300}) EXPECT_NEAR(tiltHeight(f + 465), tiltHeight(f), 1.0f) << f;
  EXPECT_GT(std::fabs(tiltHeight(100) - tiltHeight(0)), 100.0f) << "the tilt does move";
}

TEST_F(Camera, MovesTwentyOneAndTwentyThreeLeaveTheCamera) {
  for (int kind : {21, 23, 19, 26}) {
    // Run again for each kind, so that the frame count starts from zero and reaches 40 every time.
    SetUp();
    CameraSetPreset(1);
    // Setting the preset sends a view itself; without this clear the log would not be empty at the
    // end.
    applied.clear();
    CameraMoveStart(kind, 0, 1, 0);
    for (int f = 0; f < 40; ++f) CameraMoveUpdate(7, 7);
    EXPECT_TRUE(applied.empty()) << kind;
    EXPECT_EQ(cameraMove.frames, 40) << "the count still runs";
  }
}

TEST_F(Camera, SpinOutTurnsAwayWithinTheClipBounds) {
  CameraSetPreset(0);
  CameraMoveStart(24, 0, 1, 0);
  const float centre[3] = {3500, -1500, 3500};
  float lastDistance = 0;
  for (int f = 0; f < 70; ++f) {
    CameraMoveUpdate(7, 7);
    const float rel[3] = {cameraView.eye[0] - centre[0], cameraView.eye[1] - centre[1], cameraView.eye[2] - centre[2]};
    // The distance may hold but not shrink from one frame to the next; the first frame passes
    // against the initial 0.
    EXPECT_GE(Length(rel), lastDistance);
    lastDistance = Length(rel);
    EXPECT_GE(cameraView.nearClip, kClipNearest);
    EXPECT_LE(cameraView.farClip, kClipFarthest);
  }
  // From frame 18 on the camera looks at the centre.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(cameraView.direction[i], centre[i] - cameraView.eye[i], 1.0f);
}

TEST_F(Camera, ManualClipSets) {
  CameraSetPreset(6);
  // The starts follow each other without a new preset, so each check also shows that the clip set
  // or angle of the start before was replaced. The last argument picks the set while the third is
  // 5: 5 gives set 1, 8 and 2 give set 4.
  CameraMoveStart(20, 0, 5, 5);
  EXPECT_EQ(cameraMove.clipSet, 1);
  EXPECT_FLOAT_EQ(cameraMove.angle, 0.8290315f);
  CameraMoveStart(20, 0, 5, 8);
  EXPECT_EQ(cameraMove.clipSet, 4);
  CameraMoveStart(20, 0, 5, 2);
  EXPECT_EQ(cameraMove.clipSet, 4) << "other demonstrations: PUZZLE's set";
  EXPECT_FLOAT_EQ(cameraMove.angle, 0.6544985f);
  CameraMoveStart(20, 0, 10, 0);
  EXPECT_EQ(cameraMove.clipSet, 0);
}

}  // namespace

// Each start view sends its layer camera (index & 1) to look from (8000, -8000, -8000) with its
// screen centre offset; an index outside the table changes nothing.
TEST_F(Camera, ResetPutsTheLayerCamerasToTheirStartViews) {
  struct Reset {
    int camera;
    float eye[3];
    int x, y;
  };
  // Static so that the captureless lambda below can use it; it outlives the test, hence the clear.
  static std::vector<Reset> resets;
  resets.clear();
  cameraOutput.layerReset = [](int camera, const float* eye, int x, int y) {
    // Copies the three floats out of the pointer, so the record does not depend on the caller's
    // array.
    resets.push_back({camera, {eye[0], eye[1], eye[2]}, x, y});
  };
  // Columns are camera, x and y. Odd indices mirror x for camera 1, and index 4 repeats the view
  // of index 0.
  const int expected[5][3] = {{0, -195, -111}, {1, 195, -111}, {0, -198, -72}, {1, 198, -72}, {0, -195, -111}};
  for (int index = 0; index < 5; ++index) {
    SCOPED_TRACE(index);
    resets.clear();
    CameraReset(index);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].camera, expected[index][0]);
    EXPECT_EQ(resets[0].x, expected[index][1]);
    EXPECT_EQ(resets[0].y, expected[index][2]);
    EXPECT_EQ(resets[0].eye[0], 8000.0f);
    EXPECT_EQ(resets[0].eye[1], -8000.0f);
    EXPECT_EQ(resets[0].eye[2], -8000.0f);
  }
  resets.clear();
  // -1 and 5 lie just outside the table's two ends.
  for (int index : {-1, 5, 1000}) CameraReset(index);
  EXPECT_TRUE(resets.empty());
  // SetUp replaces only the apply hook, so this one is taken off here or it would stay installed
  // for later tests.
  cameraOutput.layerReset = nullptr;
}
