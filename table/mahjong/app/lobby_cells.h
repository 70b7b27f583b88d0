// Where the lobby's pictures lie in the settings scene's second picture ("config2.gim"), below its
// menus: the room slot's frame, the backing behind a member's figure and the rule panel's scroll
// arrows, plain and pressed. Texels; the generator draws them at the same cells.
#pragma once

#include "table/engine/draw/point_rect.h"

namespace mahjong_lobby_cells {

constexpr IRect kSlotFrame{0, 300, 44, 44};
constexpr IRect kBacking{48, 300, 45, 45};
constexpr int kArrow = 20;
// Up, down, up pressed, down pressed.
constexpr IPoint kArrows[4] = {{96, 300}, {116, 300}, {136, 300}, {156, 300}};

}  // namespace mahjong_lobby_cells
