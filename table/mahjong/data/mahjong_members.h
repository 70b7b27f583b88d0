// The mahjong module's package members, starting with the six tile sheets: every cell of the
// sprites' geometry holds its tile's printed face (tile_faces.h) turned for its facing, the backs
// of the two tile sets in two colours.
#pragma once

#include <cstdint>
#include <vector>

#include "table/engine/data/engine_members.h"
#include "table/mahjong/data/tile_faces.h"
#include "table/mahjong/game/hai_sprite.h"
#include "tools/pictures/canvas.h"

namespace mahjong_members {

// The table's own pictures, each for now a ground in its own colour with its name at the top; the
// cells the table drawing places on them come with that drawing.
struct TablePicture {
  const char* name;
  int width, height;  // pixels
  uint32_t ground;
};
constexpr TablePicture kTablePictures[] = {
    {"base.gim", 340, 272, tools::pictures::Rgba(30, 90, 50)},
    {"charbase.gim", 140, 272, tools::pictures::Rgba(60, 50, 90)},
};

// Sheet 0 upright, 1 sideways, 2 standing of a sprite's geometry.
tools::pictures::Canvas TileSheet(const HaiSheetGeometry& geometry, int sheet);

// The number font of the score board ("private/image/number.gim"): the characters
// "0123456789,-+/" in white, each centred in an 18 x 24 cell at u = 18 x index, so digit d lies
// at 18d, the comma at 180, the minus at 198 and the plus at 216. The board's points are drawn
// 7 pixels wide from these cells; the table's other numbers take the font's digit set, which the
// table renders into the same cells at run time.
tools::pictures::Canvas NumberSheet();
// The parts sheet ("private/image/baseitem.gim", 256 x 256): the centre panel, the turn's board
// frame, the wind, dealer, wall-break and never-won icons, the dice, the seat kind labels, the
// sticks, the choice marker, the seat-draw pointer, the speech bubble and the win window's circle
// and triangle marks, at the cells the table draws them from; the rest is transparent.
tools::pictures::Canvas PartsSheet();
// The buttons of the pause window and of the table's play-again question
// ("private/image/dlgpause.gim"), 180 x 24 each, plain and lit, down the picture.
tools::pictures::Canvas PauseButtons();
// Every member the table reads (its tiles, pictures and the seats' portraits); the font must have been opened (tools::pictures::OpenFont).
std::vector<table_members::Member> Members();

}  // namespace mahjong_members
