// The framework's setup probe for the top list of four entries (block, the number puzzle, the
// net games). Header only, like the palette: the games' run checkers use it without the writer.
#pragma once

#include <cstdint>

#include "games/framework/tests/setup_probe.h"

namespace tools::fwsheet {

// fwprobe::setupFrameStreaks reads the window's rows below a list of three entries, where a list of
// four has its last entry box; those rows give way to the window's own bottom rows, below the
// fourth box.
inline int setupFrameStreaksFourEntries(const headless::Image& image, std::uint32_t frame, std::uint32_t window) {
  const headless::RgbColour w{int(window >> 16), int(window >> 8 & 0xFF), int(window & 0xFF)};
  return fwprobe::setupFrameStreaks(image, frame, window) - headless::CountOffSum(image, 24, 198, 72, 207, w, 12) +
         headless::CountOffSum(image, 24, 222, 72, 231, w, 12);
}

}  // namespace tools::fwsheet
