// The pictures that show the game itself: its name in large lettering with dice, for the logo
// cell and the START screen's two banners (title select sheet), the full-screen start-up picture
// and the pictures of the opening movie.
#pragma once

#include "tools/pictures/canvas.h"

namespace dicer_art {

using tools::pictures::Canvas;

// The game's name as the pictures spell it.
inline constexpr char kGameName[] = "DICER";

// Each paints into the rectangle of the canvas at (x, y), w by h pixels, leaving the rest alone.
void PaintLogo(Canvas& c, int x, int y, int w, int h);
void PaintTagBanner(Canvas& c, int x, int y, int w, int h);
void PaintDiceStrip(Canvas& c, int x, int y, int w, int h);
// The whole canvas.
void PaintStartupScreen(Canvas& c);
// Picture n of an opening movie of `frames` pictures: dice tumble in over a graded ground, come to
// rest showing one to five, and the name rises between them.
void PaintOpeningPicture(Canvas& c, int n, int frames);

}  // namespace dicer_art
