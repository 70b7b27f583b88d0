// A recording 2D layer for the dice puzzle's face: the kit's sprite, rectangle and text-area
// calls are wrapped at link time and kept, and the common sheets are built from the game's own
// cell tables over made-up texture numbers (kind x 100 + picture), so a recorded sprite names
// the sheet cell it shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/kit/kitsheet.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/screens/sheet_tables.h"

namespace face_test {

struct Sprite {
  float x, y, w, h;  // pixels, the unmirrored rectangle
  int flip;          // 1 mirrored left to right, 2 top to bottom
  int texture;
  float u, v;        // texels of the source's corner
  float colour[4];
};
struct Rect {
  float x, y, w, h;
  float colour[4];
};
struct TextArea {
  int x, y, cellWidth, cellHeight, gap, columns;
  std::vector<std::string> writes;  // "COLUMN:TEXT", a character as its code
  std::vector<float> alphas;
};

struct Record {
  std::vector<Sprite> sprites;
  std::vector<Rect> rects;
  std::vector<TextArea> areas;
  std::vector<std::string> dataDirs;
  int loadingFrames = 0;
};
Record& R();
// Empties the record, makes the recording layers current and the common sheets of the tables.
void Reset();
// A sheet of one kind's cell table over made-up texture numbers first, first + 1, ...
struct KindSheet {
  std::int32_t textures[dicer_sheets::kMaxPictures] = {};
  vlibPictureSheet sheet{};
  KindSheet(int kind, int firstTexture);
};
// Makes `record` the record of the current mode `kind` (a 7 x 7 field, the counts given, every
// slot empty) with `sheetB` as its second sheet.
void UseRecord(ModeRecord& record, int kind, int walkers, int dice, vlibPictureSheet* sheetB);
// The cell of a kind a sprite shows, or -1.
int CellOf(const Sprite& s, int kind);
// The text the bitmap-font sprites spell, one character per glyph sprite (outlines counted once).
std::string Spelled(const std::vector<Sprite>& sprites);
// Sprites of one kind's sheet.
std::vector<Sprite> OfKind(int kind);

}  // namespace face_test
