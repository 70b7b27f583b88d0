// The setup pages' stretched frame pieces as a game's run checker sees them in a screenshot of the
// top page: the small frame around the game's picture and the top list's window are each one flat
// colour along their edges. A stretched cell whose filtering reaches into its neighbour on the
// sheet shows there as a line or a band of another colour.
#pragma once

#include <string>

#include "tools/headless/headless_run.h"

namespace fwprobe {

// Pixels of the frame's edges (outside the picture they hold) off `frame`, and of the window's
// rows above and below its entry boxes off `window` (0xRRGGBB), each by more than a channel sum
// of 12. The window's lower rows lie below the last of the top list's `entries` boxes (three or
// four).
inline int setupFrameStreaks(const headless::Image& image, std::uint32_t frame, std::uint32_t window, int entries = 3) {
  const auto off = [&image](int x0, int y0, int x1, int y1, std::uint32_t rgb) {
    const headless::RgbColour c{int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
    return headless::CountOffSum(image, x0, y0, x1, y1, c, 12);
  };
  const int below = entries == 4 ? 222 : 198;
  return off(14, 48, 66, 52, frame) + off(14, 105, 66, 112, frame) + off(6, 56, 10, 104, frame) +
         off(68, 56, 74, 104, frame) + off(24, 113, 72, 125, window) + off(24, below, 72, below + 9, window);
}

}  // namespace fwprobe
