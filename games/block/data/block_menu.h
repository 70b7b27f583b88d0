// The score and lives digits of the menu picture: how the disc writer paints them and how the
// play checker recognises them on a screenshot.
#pragma once

#include "tools/pictures/canvas.h"

constexpr int kMenuDigitWidth = 16, kMenuDigitHeight = 24;  // pixels

// Digit d (0..9) with its top left at (x, y).
void paintMenuDigit(tools::pictures::Canvas& canvas, int x, int y, int digit);
