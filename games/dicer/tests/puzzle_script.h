// The input script of the headless PUZZLE runs, shared by the run that checks the screens and the
// run that checks the save written when PUZZLE is left.
#pragma once

namespace dicer_test {

// From the title's menu (RETURN): SINGLE MODE, the main menu RIGHT twice to PUZZLE, CIRCLE; stage 1
// started and played: roll LEFT, over two dice DOWN and RIGHT, roll UP. After the clear, CROSS to
// the main menu (without automatic saving, no to the offer to save the clear), CROSS to the
// title's list, three steps down to EXTRA, CIRCLE.
inline const char kPuzzleStageOne[] =
    "answer message yes\n"
    "answer message no\n"
    "300-303 pad circle\n"
    "650-653 pad right\n"
    "700-703 pad right\n"
    "750-753 pad circle\n"
    "1150-1153 pad circle\n"
    "1550-1555 pad left\n"
    "1650-1655 pad down\n"
    "1750-1755 pad right\n"
    "1850-1855 pad up\n"
    "2250-2253 pad cross\n"
    "2550-2553 pad cross\n"
    "2750-2753 pad down\n"
    "2800-2803 pad down\n"
    "2850-2853 pad down\n"
    "2950-2953 pad circle\n";
constexpr int kPuzzleStageOneFrames = 3250;  // vertical blanks

}  // namespace dicer_test
