// The wager screen's pieces, drawn into the sheet "menu_p03" by its writer.
#pragma once

#include "tools/pictures/canvas.h"

namespace krakel::data {

// The frames, plates, rank marks, labels, decide box, digits and owner labels at the places
// kra_menusetante_sheet.h gives them.
void AntePieces(tools::pictures::Canvas& c);

}  // namespace krakel::data
