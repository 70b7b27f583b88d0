// The input script of the headless TRIAL run: from the title's menu (RETURN) SINGLE MODE, the main
// menu LEFT to TRIAL, CIRCLE; DOWN to LIMITED, CIRCLE, CIRCLE to start; then a walk that turns
// every 24 vertical blanks through a fixed round of directions.
#pragma once

#include <string>

namespace dicer_test {

constexpr int kTrialStart = 1250;  // vertical blanks: CIRCLE on the start confirmation
constexpr int kTrialWalkFrom = 1450, kTrialWalkTo = 2900;
constexpr int kTrialFrames = 2950;  // vertical blanks

inline std::string TrialLimitedScript() {
  std::string s =
      "answer message yes\n"
      "300-303 pad circle\n"
      "650-653 pad left\n"
      "750-753 pad circle\n"
      "1150-1153 pad down\n"
      "1200-1203 pad circle\n" +
      std::to_string(kTrialStart) + "-" + std::to_string(kTrialStart + 3) + " pad circle\n";
  static const char* const kTurns[] = {"up", "up", "right", "down", "right", "down", "left", "left", "up", "right", "down"};
  int turn = 0;
  for (int f = kTrialWalkFrom; f < kTrialWalkTo; f += 24, turn = (turn + 1) % 11)
    s += std::to_string(f) + "-" + std::to_string(f + 14) + " pad " + kTurns[turn] + "\n";
  return s;
}

}  // namespace dicer_test
