// "kra_font": every character of the name entry once, white on clear, at the cell the glyph
// table gives it.
#include "games/krakel/data/krakel_name_font.h"

#include <string>

#include "games/krakel/menu/name_table.h"
#include "tools/pictures/canvas.h"

namespace krakel::data {

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

constexpr int kWidth = 512, kHeight = 256;  // texels
constexpr int kUtf8Bytes = 3;               // every character of the table is three bytes of UTF-8

Bytes NameFont() {
  Canvas c(kWidth, kHeight, Rgba(0, 0, 0, 0));
  const NameGlyphs& glyphs = NameGlyphTable();
  for (int index = 0; index < kNameGlyphCount; ++index) {
    const NameCell cell = glyphs.cell[index];
    if (cell.page < 0) continue;
    const std::string row = kNameTable[cell.page][cell.row].utf8;
    const int x = 1 + kNameGlyphPitch * (index % kNameGlyphsPerRow), y = 1 + kNameGlyphPitch * (index / kNameGlyphsPerRow);
    c.TextCentred(x, y, kNameGlyphSize, kNameGlyphSize, kNameGlyphSize, Rgba(255, 255, 255),
                  row.substr(std::size_t(kUtf8Bytes * cell.col), kUtf8Bytes));
  }
  return c.Gim();
}

}  // namespace

std::vector<Member> NameEntryPictures() { return {{"menuStage/kra_font.gim", NameFont}}; }

}  // namespace krakel::data
