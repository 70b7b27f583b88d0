// A starting PUZZLE stage slides the camera's eye from the select view to the round's view with
// the panel's layout, over the last 13 frames of the start countdown; the direction stays, and the
// end of a round keeps its own camera.
#include <gtest/gtest.h>

#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/modes/puzzle_mode.h"
#include "games/dicer/play/camera.h"
#include "games/dicer/puzzle/puzzle.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/tests/recorder.h"

namespace {

constexpr int kRoundPreset = 3;
// The eyes of presets 4 (select) and 3 (round), world units.
constexpr float kSelectEye[3] = {13400, -8100, -6500}, kRoundEye[3] = {18500, -9300, -8200};
constexpr float kSelectDirection[3] = {-4200, 3450, 5045};

int applied = 0;

class PuzzleCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    face_test::Reset();
    face_test::UseRecord(record_, kModePuzzle, 1, 0, nullptr);
    modeRecords[kModePuzzle].cameraPreset = kRoundPreset;
    puzzle = PuzzleState{};
    puzzleFlow = PuzzleFlow{};
    MessageInit("", "");
    gameState = kStateSubMenu;
    roundPhase = 2;
    cameraOutput.apply = [](const CameraView&) { ++applied; };
    CameraSetPreset(kPuzzleSelectPreset);
    applied = 0;
  }
  void TearDown() override {
    modeRecord = nullptr;
    cameraOutput.apply = nullptr;
  }
  ModeRecord record_{};
};

TEST_F(PuzzleCamera, TheEyeSlidesOverTheLastThirteenFramesOfTheStart) {
  struct Case {
    int countdown;
    float l;
  } const cases[] = {{25, 0}, {14, 0}, {13, 0}, {7, 6.0f / 13}, {1, 12.0f / 13}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.countdown);
    puzzleFlow.startCountdown = c.countdown;
    const int before = applied;
    PZstartOverlay(nullptr);
    EXPECT_EQ(applied, before + 1) << "handed to the world camera";
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(cameraView.eye[i], kSelectEye[i] + c.l * (kRoundEye[i] - kSelectEye[i]), 0.05f) << i;
      EXPECT_FLOAT_EQ(cameraView.direction[i], kSelectDirection[i]) << "the direction stays";
    }
  }
}

TEST_F(PuzzleCamera, TheRoundsEndKeepsItsOwnCamera) {
  gameState = kStatePlay;
  struct Case {
    int phase;
    bool follows;
  } const cases[] = {{4, true}, {1, true}, {16, false}, {32, false}, {64, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    roundPhase = c.phase;
    cameraView.eye[0] = 1234.0f;
    PZroundOverlay(nullptr);
    EXPECT_FLOAT_EQ(cameraView.eye[0], c.follows ? kRoundEye[0] : 1234.0f);
  }
}

}  // namespace
