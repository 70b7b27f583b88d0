// The wager screen's pieces, drawn into the sheet "menu_p03" by its writer.
#pragma once

#include <cstdint>

#include "games/krakel/menu/menu_sheets.h"
#include "tools/pictures/canvas.h"

namespace krakel::data {

// The frames, plates, rank marks, labels, decide box, digits and owner labels at the places
// kra_menusetante_sheet.h gives them.
void AntePieces(tools::pictures::Canvas& c);
// The piece filled with one colour (the room and versus sheets' pieces too).
void FillPiece(tools::pictures::Canvas& c, const SheetPiece& p, std::uint32_t colour);
// A frame's nine cells (row by row: corner, edge, corner, side, centre, side, ...) in `fill` with a
// rim `width` texels wide along the frame's outside, so that the stretched edges and centre join
// the corners into one frame (the room sheet's member cells use it too).
void NineCellFrame(tools::pictures::Canvas& c, const SheetPiece cells[9], std::uint32_t fill, std::uint32_t rim,
                   int width);

}  // namespace krakel::data
