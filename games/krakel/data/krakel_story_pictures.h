// The pictures of the name entry and the stage select, written below the source directory.
#pragma once

#include <vector>

#include "games/krakel/data/krakel_battle_data.h"
#include "tools/pictures/canvas.h"

namespace krakel::data {

std::vector<Member> StoryMenuPictures();
// What the name entry and the stage select cut from the shared sheets "menu_p02" and "menu_bg01":
// drawn into those sheets by their writers.
void StoryPlatePieces(tools::pictures::Canvas& c);
void StoryBackPieces(tools::pictures::Canvas& c);
// The name entry's glyphs at their cells of the name font picture (512 x 256 texels).
void DrawNameGlyphs(tools::pictures::Canvas& c);

// A character of the game drawn flat, fitted into the box (x, y, w, h) and standing on its
// bottom: a round head with a cap in the character's colour, a face, a body in the colour with
// a belt, arms, legs and boots, all ringed in a dark outline. Pose 0 stands with the arms down,
// 1 cheers with the arms up, 2 and 3 are the two steps of a run to the left.
struct FigureBox {
  int x, y, w, h;  // pixels
};
void DrawFigure(tools::pictures::Canvas& c, const FigureBox& box, std::uint32_t colour, int pose);
// A filled disc of radius r about (cx, cy).
void DrawDisc(tools::pictures::Canvas& c, int cx, int cy, int r, std::uint32_t colour);

}  // namespace krakel::data
