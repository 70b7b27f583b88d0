// The input script of the headless PUZZLE runs, shared by the run that checks the screens and the
// run that checks the save written when PUZZLE is left.
#pragma once

namespace dicer_test {

// From the title's menu (RETURN): SINGLE MODE, the main menu RIGHT twice to PUZZLE, CIRCLE; stage 1
// started and played: roll LEFT, over two dice DOWN and RIGHT, roll UP. After the clear, CROSS to
// the main menu, CROSS to the title's list, three steps down to EXTRA, CIRCLE.
inline const char kPuzzleStageOne[] =
    "answer message yes\n"
    "300-303 pad circle\n"
    "600-603 pad right\n"
    "650-653 pad right\n"
    "700-703 pad circle\n"
    "1000-1003 pad circle\n"
    "1400-1405 pad left\n"
    "1500-1505 pad down\n"
    "1600-1605 pad right\n"
    "1700-1705 pad up\n"
    "2100-2103 pad cross\n"
    "2400-2403 pad cross\n"
    "2600-2603 pad down\n"
    "2650-2653 pad down\n"
    "2700-2703 pad down\n"
    "2800-2803 pad circle\n";
constexpr int kPuzzleStageOneFrames = 3100;  // vertical blanks

}  // namespace dicer_test
