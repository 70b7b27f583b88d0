// The records screen's names drawn glyph by glyph from the name font's copy (menu texture 14):
// the player's name 16 pixels square at a 20-pixel pitch, the collection's part names 18 square,
// the unknown kinds' full-width question marks, the special parts' circled digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/glyph_text.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menudata.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/menu/tests/sprite_record.h"

namespace {

using menu_record::gSprites;
using menu_record::Sprite;

constexpr int kFontId = 1000 + 14;  // the test's handle of the name font's copy

// The glyphs drawn in the line at y, left to right.
std::vector<Sprite> Line(float y) { return menu_record::SpritesInLine(kFontId, y); }

// The name font's cell of the glyph.
bool IsGlyph(const Sprite& s, int glyph) {
  return s.source[0] == 1 + kNameGlyphPitch * (glyph % kNameGlyphsPerRow) &&
         s.source[1] == 1 + kNameGlyphPitch * (glyph / kNameGlyphsPerRow);
}

class RecordsDraw : public testing::Test {
 protected:
  void SetUp() override {
    InitializeGameData();
    for (int k = 0; k < 63; ++k) ids_[k] = 1001 + k;
  }
  void Draw(int page, int scroll) {
    kra_menu menu;
    kra_menuData screen;
    screen.Init(menu.world);
    screen.SetOwner(ids_);
    screen.m_Page = page, screen.m_Scroll = scroll;
    gSprites.clear();
    screen.Render();
    screen.Term();
  }
  std::int32_t ids_[63];
};

TEST_F(RecordsDraw, ThePlayersNameIsTheNameFontsGlyphsAtItsPitch) {
  char name[kGameDataNameBytes] = {};
  std::strcpy(name, MenuSjis("ボンＡ１"));  // four characters, ended before the record is full
  GameDataSetPlayerName(name);
  Draw(0, 0);
  const std::vector<Sprite> line = Line(26.0f);
  ASSERT_EQ(line.size(), 4u);
  const char* sjis = MenuSjis("ボンＡ１");
  for (int n = 0; n < 4; ++n) {
    const auto* c = reinterpret_cast<const std::uint8_t*>(sjis + 2 * n);
    EXPECT_EQ(line[n].rect[0], 36.0f + 20.0f * float(n)) << n;
    EXPECT_EQ(line[n].rect[2], 16.0f) << n;
    EXPECT_TRUE(IsGlyph(line[n], RoomGlyphOf(c[0], c[1]))) << n;
  }
  // A full record, a lead byte where its zero belongs: its eight characters and no more.
  for (int n = 0; n < 8; ++n) std::memcpy(name + 2 * n, MenuSjis("あ"), 2);
  name[16] = char(0x82);
  GameDataSetPlayerName(name);
  Draw(0, 0);
  EXPECT_EQ(Line(26.0f).size(), 8u);
}

TEST_F(RecordsDraw, PartNamesAreGlyphsAndUnknownKindsShowQuestionMarks) {
  Draw(1, 0);
  const auto* mark = reinterpret_cast<const std::uint8_t*>(MenuSjis("？"));
  for (int row = 0; row < 4; ++row) {
    const std::vector<Sprite> line = Line(100.0f + 34.0f * float(row));
    ASSERT_EQ(line.size(), 8u) << "row " << row;
    for (int n = 0; n < 8; ++n) {
      EXPECT_EQ(line[n].rect[0], 82.0f + 18.0f * float(n));
      EXPECT_EQ(line[n].rect[2], 18.0f);
      EXPECT_TRUE(IsGlyph(line[n], RoomGlyphOf(mark[0], mark[1])));
    }
  }
  // Every kind obtained: each row spells its part's name, character n in cell n; the special
  // parts' circled digits and the single-byte capitals of a name are glyphs of this copy too.
  for (std::uint8_t& obtained : gGameData.partNew) obtained = 1;
  bool circled = false, capital = false;
  for (int scroll : {0, 4, 8, 12}) {
    Draw(1, scroll);
    for (int row = 0; row < 4; ++row) {
      const int kind = scroll + row;
      const auto* name = reinterpret_cast<const std::uint8_t*>(CusPartsGetName(RecordsKindPart(kind)));
      const std::vector<Sprite> line = Line(100.0f + 34.0f * float(row));
      std::size_t drawn = 0;
      for (int n = 0; n < 8 && *name != 0; ++n) {
        const bool pair = ((name[0] >= 0x81 && name[0] <= 0x9F) || name[0] >= 0xE0) && name[1] != 0;
        const int glyph = pair ? std::max(RoomGlyphOf(name[0], name[1]), CircledGlyphOf(name[0], name[1]))
                               : RoomGlyphOf(0x82, std::uint8_t(0x60 + name[0] - 'A'));
        capital |= !pair;
        name += pair ? 2 : 1;
        ASSERT_GE(glyph, 0) << "kind " << kind << " char " << n;
        ASSERT_LT(drawn, line.size()) << "kind " << kind;
        EXPECT_EQ(line[drawn].rect[0], 82.0f + 18.0f * float(n)) << "kind " << kind;
        EXPECT_TRUE(IsGlyph(line[drawn++], glyph)) << "kind " << kind << " char " << n;
        circled |= glyph >= kNameGlyphCircled;
      }
      EXPECT_EQ(drawn, line.size()) << "kind " << kind;
      EXPECT_GT(drawn, 0u) << "kind " << kind;
    }
  }
  EXPECT_TRUE(capital) << "a name of single-byte capitals";
  EXPECT_TRUE(circled) << "a special part's name shows its circled digit";
}

}  // namespace
