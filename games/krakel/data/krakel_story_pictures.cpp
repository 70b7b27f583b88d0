// "kra_font": every character of the name entry once, white on clear, at the cell the glyph table
// gives it; "menu_p01": the stage select's digits (each in a colour of its own, so that a screen
// can be read back), window captions, place numbers and character icons.
#include "games/krakel/data/krakel_story_pictures.h"

#include <string>

#include "games/krakel/menu/kra_menuvsitem_sheet.h"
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

// The digit colours of the battle's status sheet, digit by digit.
const std::uint32_t kDigitColours[10] = {Rgba(255, 0, 0),   Rgba(0, 255, 0),   Rgba(0, 0, 255),   Rgba(255, 255, 0),
                                         Rgba(255, 0, 255), Rgba(0, 255, 255), Rgba(255, 127, 0), Rgba(127, 0, 255),
                                         Rgba(0, 127, 0),   Rgba(127, 127, 127)};
// Icons 0-4 the heroes, 5 no character, 6-10 the heroes' second forms.
const std::uint32_t kIconColours[11] = {Rgba(220, 50, 50),  Rgba(50, 100, 240), Rgba(240, 210, 50), Rgba(50, 200, 80),
                                        Rgba(240, 130, 190), Rgba(90, 90, 90),   Rgba(140, 20, 20),  Rgba(20, 50, 150),
                                        Rgba(150, 130, 20), Rgba(20, 120, 40),  Rgba(150, 60, 110)};

void Labelled(Canvas& c, int x, int y, int w, int h, std::uint32_t colour, const char* label, int textHeight) {
  c.Fill(x, y, w, h, colour);
  c.TextCentred(x, y, w, h, textHeight, Rgba(255, 255, 255), label);
}

Bytes StageParts() {
  Canvas c(256, 256, Rgba(0, 0, 0, 0));
  for (int place = 1; place <= 3; ++place)
    Labelled(c, 22 * place, 0, 20, 20, Rgba(200, 150, 30), std::to_string(place).c_str(), 16);
  for (int d = 0; d < 10; ++d) Labelled(c, 18 * d, 44, 18, 18, kDigitColours[d], std::to_string(d).c_str(), 14);
  Labelled(c, 180, 45, 8, 16, Rgba(255, 255, 255, 0), ":", 14);
  Labelled(c, 0, 82, 64, 16, Rgba(200, 60, 40), "SCORE", 12);
  Labelled(c, 66, 82, 48, 16, Rgba(40, 120, 200), "TIME", 12);
  Labelled(c, 117, 82, 64, 16, Rgba(90, 90, 90), "BEST 3", 12);
  // The versus item settings' counts: every digit in row 0 (1..3 are the place numbers above)
  // for the kind under the cursor, in row 22 for the others, and the kinds' mark.
  for (int d = 0; d < 10; ++d) {
    if (d < 1 || d > 3) Labelled(c, kVsItemDigitCell * d, 0, 20, 20, Rgba(200, 150, 30), std::to_string(d).c_str(), 16);
    Labelled(c, kVsItemDigitCell * d, kVsItemDigitCell, 20, 20, Rgba(70, 70, 150), std::to_string(d).c_str(), 16);
  }
  Labelled(c, int(kVsItemMark[0]), int(kVsItemMark[1]), int(kVsItemMark[2]), int(kVsItemMark[3]), Rgba(230, 60, 160),
           "x", 14);
  for (int icon = 0; icon < 11; ++icon)
    Labelled(c, 1 + icon % 6 * 34, 187 + icon / 6 * 34, 32, 32, kIconColours[icon], icon == 5 ? "-" : "", 16);
  return c.Gim();
}

}  // namespace

std::vector<Member> StoryMenuPictures() {
  return {{"menuStage/kra_font.gim", NameFont}, {"menuStage/menu_p01.gim", StageParts}};
}

}  // namespace krakel::data
