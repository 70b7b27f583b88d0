// How long the action game's title takes to open and to close, in vertical blanks (59.94 a second,
// virtual time in the scripted runs): every press, screenshot and run length after a title's
// opening comes kTitleOpen later per visit, and after its exit kTitleClose later again. And the
// scripts' one-blank press.
#pragma once

#include <string>

namespace krakel_title {

// The black plate over four world frames (two vertical blanks each) before the first picture.
constexpr int kTitleOpen = 8;
// Once a choice has left it: black, its layer out, the music's silence and release.
constexpr int kTitleClose = 376;

// An input script's line: `button` pressed on vertical blank `vblank`, for one blank.
inline std::string Press(int vblank, const char* button) {
  return std::to_string(vblank) + "-" + std::to_string(vblank + 1) + " pad " + button + "\n";
}

}  // namespace krakel_title
