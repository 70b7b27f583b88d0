// What a screenshot of a room or versus screen shows of its message window, as the demo disc's
// window sheet draws it: a cyan frame inside a dark outline, about a blue centre.
#pragma once

#include "tools/headless/headless_run.h"

namespace krakel_window {

// Pixels of the frame's cyan along the top edge of a window whose outline runs along row `top`
// from x0 to x1 (the three rows under the outline, away from the corners).
inline int TopFrame(const headless::Image& i, int x0, int x1, int top) {
  return headless::Count(i, x0 + 8, top + 1, x1 - 8, top + 4,
                         [](const unsigned char* p) { return p[0] < 120 && p[1] > 180 && p[2] > 190; });
}

// Pixels of the centre's blue in the rectangle (x0, y0)-(x1, y1).
inline int Centre(const headless::Image& i, int x0, int y0, int x1, int y1) {
  return headless::Count(i, x0, y0, x1, y1, [](const unsigned char* p) {
    return p[0] > 30 && p[0] < 80 && p[1] > 70 && p[1] < 120 && p[2] > 170 && p[2] < 230;
  });
}

}  // namespace krakel_window
