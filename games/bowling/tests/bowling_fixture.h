// A world stand-in for the bowling game: records sounds, motions, cameras and traces, and feeds
// the pad words a test sets. The fixture resets every record of the game before each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/bowling/play/bowling_game.h"

struct PinMotionCall {
  int pin, motion;
  float sectionEnd;
};

class FakeHost : public BowlingHost {
 public:
  std::uint32_t held = 0, pressed = 0;
  std::vector<int> se;
  int seStops = 0;
  std::vector<int> bgm;
  int laneCameras = 0, chaseCameras = 0;
  std::vector<int> characterMotions;  // motion per call
  std::vector<float> arrowFrom;
  float arrowTime = 0.5f;
  std::vector<PinMotionCall> pinMotions;
  bool motionsPaused = false;
  int leaves = 0;
  std::vector<std::string> traces;

  std::uint32_t Held() override { return held; }
  std::uint32_t Pressed() override { return pressed; }
  void Se(int cue) override { se.push_back(cue); }
  void SeStopAll() override { ++seStops; }
  void Bgm(int cue) override { bgm.push_back(cue); }
  void LaneCamera() override { ++laneCameras; }
  void ChaseCamera(const float*) override { ++chaseCameras; }
  void CharacterMotion(int, int motion, bool, float, float) override { characterMotions.push_back(motion); }
  void ArrowMotion(float from, float) override { arrowFrom.push_back(from); }
  float ArrowTime() override { return arrowTime; }
  void PinMotion(int pin, int motion, float sectionEnd) override { pinMotions.push_back({pin, motion, sectionEnd}); }
  void PauseMotions(bool paused) override { motionsPaused = paused; }
  // The hand holds the ball at the arrow's x, 900 before the pins' end of the lane.
  bool HandMatrix(int, float matrix[16]) override;
  void BallMatrix(const float*) override {}
  void LeaveToTitle() override { ++leaves; }
  void Trace(const char* line) override { traces.emplace_back(line); }

  int Count(int cue) const;
  bool Traced(const std::string& part) const;
};

class BowlingTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // One frame of the play scene and the model step, with the pad words given.
  void Frame(std::uint32_t pressed = 0, std::uint32_t held = 0);
  void Frames(int n, std::uint32_t held = 0);
  // Frames until the state is reached (at most `limit`); false when it is not.
  bool RunUntil(int state, int limit = 2000);
  FakeHost host;
};
