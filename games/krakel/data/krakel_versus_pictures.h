// The versus character select's sheet ("menu_p11") and the versus result's pieces on the options'
// sheet ("menu_p06"), at the places versus_sheet.h gives them.
#pragma once

#include <vector>

#include "games/krakel/data/krakel_battle_data.h"
#include "tools/pictures/canvas.h"

namespace krakel::data {

// The result's icons, background, row frame, name plate, band and cup, drawn onto the options'
// sheet where it has room.
void VersusResultPieces(tools::pictures::Canvas& c);
std::vector<Member> VersusMenuPictures();

}  // namespace krakel::data
