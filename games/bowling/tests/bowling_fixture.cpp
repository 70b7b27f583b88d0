/*
 * Runs the bowling game without a display or sound device, so tests can step it frame by frame.
 * SetUp installs the recording host and rebuilds the shared game records, Frame feeds one set of
 * pad words through the play step and then the model step, and tests read the outcome from the
 * globals and the host's lists.
 */
#include "games/bowling/tests/bowling_fixture.h"

#include <cstring>

#include "engine/system/vlibdebug.h"
#include "games/bowling/play/bowling_physics.h"
#include "games/bowling/play/bowling_play.h"
#include "games/bowling/play/bowling_rack.h"
#include "games/bowling/play/bowling_score.h"

bool FakeHost::HandMatrix(int, float matrix[16]) {
  std::memset(matrix, 0, 16 * sizeof(float));
  // Every fifth element is the diagonal, giving an identity rotation.
  for (int i = 0; i < 4; ++i) matrix[i * 5] = 1.0f;
  matrix[12] = bowlingPlay.arrowX, matrix[13] = -15.0f, matrix[14] = -900.0f;
  return true;
}

int FakeHost::Count(int cue) const {
  int n = 0;
  for (int c : se) n += c == cue ? 1 : 0;
  return n;
}

bool FakeHost::Traced(const std::string& part) const {
  for (const std::string& t : traces)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

void BowlingTest::SetUp() {
  // The host goes in first because racking the pins already sends it motions.
  bowlingSetHost(&host);
  vlibRandSecond = 12345;
  bowlingPlay = BowlingPlay{};
  std::memset(&ballDisplay, 0, sizeof ballDisplay);
  for (int i = 0; i < 4; ++i) ballDisplay.matrix[i * 5] = 1.0f;
  ballDisplay.matrix[13] = -15.0f, ballDisplay.matrix[14] = -900.0f;
  resetScoreSheet();
  rackStandard();
  prepareRoll();
  createPhysicsBodies();
}

void BowlingTest::TearDown() { bowlingSetHost(nullptr); }

void BowlingTest::Frame(std::uint32_t pressed, std::uint32_t held) {
  host.pressed = pressed, host.held = held;
  PLrunGame();
  bowlingModelStep();
  // Cleared so that a press lasts exactly one frame.
  host.pressed = host.held = 0;
}

void BowlingTest::Frames(int n, std::uint32_t held) {
  for (int i = 0; i < n; ++i) Frame(0, held);
}

bool BowlingTest::RunUntil(int state, int limit) {
  for (int i = 0; i < limit && bowlingPlay.state != state; ++i) Frame();
  return bowlingPlay.state == state;
}
