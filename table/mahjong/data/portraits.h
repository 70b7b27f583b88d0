// The eight players' portrait sheets ("public/image/char01-08.gim"): a head-and-shoulders figure
// per 40 x 40 cell on a clear ground, so the seat's colour shows round it. The columns are the
// moods (neutral, pleased, dismayed, on turn: eyes down on the hand), the rows the frames of
// its motion (at rest, blinking, speaking).
#pragma once

#include "tools/pictures/canvas.h"

namespace mahjong_members {

constexpr int kPortraitCell = 40;  // pixels

// Character n, 1-8.
tools::pictures::Canvas PortraitSheet(int n);

}  // namespace mahjong_members
