// Input-script lines for headless module runs, shared by the draw-skip test and the headless
// benchmark.
#pragma once

#include <string>

namespace pad_script {

// A press of `button` from vertical blank `frame` on, held `length` vertical blanks.
inline std::string Press(int frame, const char* button, int length = 2) {
  return std::to_string(frame) + "-" + std::to_string(frame + length - 1) + " pad " + button + "\n";
}

// Reversi's board swept from vertical blank `first` until `last`: circle on a square, right to the
// next, down at a row's end, so whatever square is legal gets played and a game runs to its end.
inline std::string ReversiSweep(int first, int last) {
  std::string input;
  for (int f = first, square = 0; f < last; ++square) {
    input += std::to_string(f) + " pad circle\n" + std::to_string(f + 2) + " pad right\n";
    f += 4;
    if (square % 8 == 7 && f < last) {
      input += std::to_string(f) + " pad down\n";
      f += 2;
    }
  }
  return input;
}

}  // namespace pad_script
