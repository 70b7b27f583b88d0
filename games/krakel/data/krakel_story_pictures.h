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

}  // namespace krakel::data
