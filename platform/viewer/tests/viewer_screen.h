// The online viewer's screen in a headless run's screenshot: the message dialog's panel over the
// viewer's dimmed ground, with a line of text and the focused OK. Shared by the tests of every
// module that opens the viewer.
#pragma once

#include <gtest/gtest.h>

#include "tools/headless/headless_run.h"

namespace viewer_screen {

// The dialog's panel colour, the focused button's yellow, and the viewer's ground once dimmed.
inline int Panel(const headless::Image& i, int x0, int y0, int x1, int y1) {
  return headless::Count(i, x0, y0, x1, y1,
                         [](const unsigned char* p) { return p[0] == 0x1C && p[1] == 0x28 && p[2] == 0x44; });
}
inline int Focus(const headless::Image& i, int x0, int y0, int x1, int y1) {
  return headless::Count(i, x0, y0, x1, y1, [](const unsigned char* p) { return p[0] > 200 && p[1] > 160 && p[2] < 110; });
}
inline int Ground(const headless::Image& i, int x0, int y0, int x1, int y1) {
  return headless::Count(i, x0, y0, x1, y1, [](const unsigned char* p) {
    return p[0] > 8 && p[0] < 40 && p[1] > 8 && p[1] < 40 && p[2] > 8 && p[2] < 40 && p[0] >= p[2];
  });
}

// True when the screenshot shows the viewer's message: the panel fills the middle, its message
// line is written, OK is focused at its foot, and the ground shows around it.
inline bool ShowsMessage(const headless::Image& i) {
  return Panel(i, 40, 34, 440, 238) > 60000 && headless::Lit(i, 54, 70, 430, 92) > 150 &&
         Focus(i, 54, 205, 140, 232) > 20 && Ground(i, 0, 0, 480, 30) > 10000;
}

}  // namespace viewer_screen
