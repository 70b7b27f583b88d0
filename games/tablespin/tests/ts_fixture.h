// What the table-tennis rule tests share: a fresh match with recording hooks and a seeded Mersenne
// Twister, and helpers that step the rally.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/tablespin/play/tablespin_match.h"

class TsMatchTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A new match in a mode, its settings and the recorder emptied.
  void Start(int mode = kTsSingle, int length = 0, int difficulty = 1);
  // One frame with these pad records (held, pressed) for 1P and 2P.
  void Frame(std::uint32_t pressed1 = 0, std::uint32_t held1 = 0, std::uint32_t pressed2 = 0,
             std::uint32_t held2 = 0);
  // Frames until the state changes; the count of frames spent in it (limit on a stuck state).
  int FramesInState(int limit = 2000);
  // Puts the match straight into a state with its counter at 0.
  void Jump(int state);
  bool Traced(const std::string& text) const;

  static std::vector<int> sounds;
  static std::vector<std::string> traces;
  static std::vector<int> afterimage;
  static int endCalls;
};
