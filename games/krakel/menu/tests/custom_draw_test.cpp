// The customization screen's drawing, with the layer's sprite calls recorded: the plates, the
// hero's icon and label, the stars, marks and buttons cut from the screen's sheet, and the parts'
// names drawn glyph by glyph from its copy of the name font (the circled digits of the special
// parts and the single-byte capitals of "ZUVE" among them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/glyph_text.h"
#include "games/krakel/menu/kra_menucustom.h"
#include "games/krakel/menu/kra_menucustom_sheet.h"
#include "games/krakel/menu/tests/screen_steps.h"
#include "games/krakel/menu/tests/sprite_record.h"

using vlib::graphics::v2dBase;
using menu_record::gFills;
using menu_record::gSprites;
using menu_record::Sprite;

namespace {

constexpr int kSheetId = 1000 + kSheetCustom, kFontId = 1000 + kCustomNameFont;  // the test's texture handles

bool Same(const int source[4], const SheetPiece& piece) {
  return source[0] == piece.x && source[1] == piece.y && source[2] == piece.w && source[3] == piece.h;
}

// The glyph cell of the name font's glyph `glyph`.
SheetPiece GlyphCell(int glyph) {
  return {1 + kNameGlyphPitch * (glyph % kNameGlyphsPerRow), 1 + kNameGlyphPitch * (glyph / kNameGlyphsPerRow), kNameGlyphSize,
          kNameGlyphSize};
}

class CustomDraw : public menu_steps::NewGameTest {
 protected:
  void SetUp() override {
    menu_steps::NewGameTest::SetUp();
    for (int k = 0; k < 63; ++k) ids_[k] = 1001 + k;
    screen_.Init(nullptr);
    screen_.SetOwner(ids_);
    screen_.m_Layer = new v2dBase();
  }
  void TearDown() override {
    vlibObjectRelease(screen_.m_Layer);
    screen_.m_Layer = nullptr;
    screen_.Term();
  }
  // One frame's drawing, recorded.
  void Draw() {
    gSprites.clear();
    gFills = 0;
    screen_.Render();
  }
  int Count(int texture, const SheetPiece& piece) const {
    return int(std::count_if(gSprites.begin(), gSprites.end(),
                             [&](const Sprite& s) { return s.texture == texture && Same(s.source, piece); }));
  }
  // The name-font glyphs drawn in the line at y, left to right.
  std::vector<Sprite> Line(float y) const { return menu_record::SpritesInLine(kFontId, y); }
  kra_menuCustom screen_;
  std::int32_t ids_[63];
};

TEST_F(CustomDraw, PlatesIconLabelsStarsAndButtonsAreTheSheetsPieces) {
  const struct {
    int hero, head, body, whole, row, command;
    int stars;  // drawn for the two worn lines
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 0},    // nothing worn
      {0, 6, 0, 0, 1, 0, 2},    // red wears a rank-2 head accessory
      {1, 33, 34, 0, 2, 1, 4},  // blue: rank 1 head, rank 3 body
      {2, 0, 0, 38, 2, 0, 2},   // green in a rank-1 whole costume: both lines show its rank
      {4, 5, 40, 0, 0, 0, 4},   // pink: rank 1 and rank 3
  };
  for (const auto& c : cases) {
    screen_.m_CharaCursor = c.hero;
    screen_.m_EquipHead[c.hero] = c.head, screen_.m_EquipBody[c.hero] = c.body, screen_.m_EquipAll[c.hero] = c.whole;
    screen_.m_Row = c.row, screen_.m_CommandCursor = c.command;
    screen_.m_PartsCursor[c.hero] = 0;
    Draw();
    SCOPED_TRACE("hero " + std::to_string(c.hero) + " row " + std::to_string(c.row));
    EXPECT_EQ(gFills, 0) << "no plate, icon, star or button is a filled rectangle";
    for (int hero = 0; hero < kCusHeroes; ++hero) EXPECT_EQ(Count(kSheetId, CusIconPiece(hero)), hero == c.hero ? 1 : 0);
    EXPECT_EQ(Count(kSheetId, CusOwnerPiece(CusHeroColour(c.hero))), 1) << "the hero's own label";
    EXPECT_EQ(Count(kSheetId, CusOwnerPiece(0)), 1) << "the default entry is for any hero";
    EXPECT_EQ(Count(kSheetId, kPieceCusStar), c.stars);
    EXPECT_EQ(Count(kSheetId, kPieceCusCursorMark), 1);
    EXPECT_EQ(Count(kSheetId, kPieceCusWornMark), 2);
    for (int button = 0; button < 2; ++button) {
      SheetPiece lit = kPieceCusButton[button];
      lit.y += kPieceCusButtonLitShift;
      const bool on = c.row == 2 && c.command == button;
      EXPECT_EQ(Count(kSheetId, on ? lit : kPieceCusButton[button]), 1) << "button " << button;
      EXPECT_EQ(Count(kSheetId, on ? kPieceCusButton[button] : lit), 0) << "button " << button;
    }
    // Four plates of a cap, a middle and a cap each, lit on the selected row only.
    SheetPiece litMiddle = kPieceCusPlate[1];
    litMiddle.x += kPieceCusLitShift;
    EXPECT_EQ(Count(kSheetId, kPieceCusPlate[1]) + Count(kSheetId, litMiddle), 4);
    EXPECT_EQ(Count(kSheetId, litMiddle), c.row == 1 ? 2 : 1);
  }
}

TEST_F(CustomDraw, OwnerLabelOfTheCursorPart) {
  const struct {
    int hero, id, code;
  } cases[] = {{0, 1, 0}, {0, 31, 1}, {1, 33, 3}, {3, 35, 2}, {2, 38, 5}, {4, 40, 4}};
  for (const auto& c : cases) {
    screen_.m_CharaCursor = c.hero;
    screen_.m_PartsCursor[c.hero] = c.id;
    Draw();
    SCOPED_TRACE("part " + std::to_string(c.id));
    // The hero's own label is on the hero row; the part's owner is drawn once more beside it.
    const int heroCode = CusHeroColour(c.hero);
    EXPECT_EQ(Count(kSheetId, CusOwnerPiece(c.code)), c.code == heroCode ? 2 : 1);
  }
}

TEST_F(CustomDraw, NamesAreTheNameFontsGlyphsCentredInEightCells) {
  const auto glyph = [](const char* sjis) { return RoomGlyphOf(std::uint8_t(sjis[0]), std::uint8_t(sjis[1])); };
  const struct {
    int id;
    std::vector<int> glyphs;
  } cases[] = {
      {1, {glyph("\x83\x41"), glyph("\x83\x74"), glyph("\x83\x8d")}},                         // アフロ
      {26, {glyph("\x82\x79"), glyph("\x82\x74"), glyph("\x82\x75"), glyph("\x82\x64")}},     // ZUVE as ＺＵＶＥ
      {34, {kNameGlyphCircled + 4}},                                                          // ⑤
      {38, {kNameGlyphCircled + 5, kNameGlyphCircled + 6}},                                   // ⑥⑦
  };
  std::vector<float> centres;
  for (const auto& c : cases) {
    screen_.m_PartsCursor[0] = c.id;
    Draw();
    SCOPED_TRACE("part " + std::to_string(c.id));
    // The cursor part's line is the topmost of the name font's lines.
    float top = 1e9f;
    for (const Sprite& s : gSprites)
      if (s.texture == kFontId) top = std::min(top, s.rect[1]);
    const std::vector<Sprite> line = Line(top);
    ASSERT_EQ(line.size(), c.glyphs.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
      EXPECT_GE(c.glyphs[i], 0);
      EXPECT_TRUE(Same(line[i].source, GlyphCell(c.glyphs[i]))) << "glyph " << i;
    }
    // Side by side, one cell apart, and centred on the same point whatever their number.
    const float cell = line[0].rect[2], left = line.front().rect[0], right = line.back().rect[0] + cell;
    EXPECT_FLOAT_EQ(right - left, cell * float(line.size()));
    centres.push_back((left + right) * 0.5f);
    EXPECT_FLOAT_EQ(centres.back(), centres.front());
  }
}

// What the hero wears, in the two lines below: the whole costume on both while one is worn, an
// empty slot as the default entry's name.
TEST_F(CustomDraw, WornLinesShowTheCostumeOrEachSlot) {
  const auto glyphCount = [](int id) {
    int n = 0;
    for (const char* p = CusPartsGetName(id); *p != 0; p += (std::uint8_t(*p) >= 0x81 ? 2 : 1)) ++n;
    return n;
  };
  const struct {
    int head, body, whole, first, second;
  } cases[] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {31, 32, 0, 31, 32}, {31, 0, 35, 35, 35}};
  for (const auto& c : cases) {
    screen_.m_EquipHead[0] = c.head, screen_.m_EquipBody[0] = c.body, screen_.m_EquipAll[0] = c.whole;
    screen_.m_PartsCursor[0] = 0;
    Draw();
    std::vector<float> ys;
    for (const Sprite& s : gSprites)
      if (s.texture == kFontId && std::find(ys.begin(), ys.end(), s.rect[1]) == ys.end()) ys.push_back(s.rect[1]);
    std::sort(ys.begin(), ys.end());
    ASSERT_EQ(ys.size(), 3u);
    EXPECT_EQ(int(Line(ys[1]).size()), glyphCount(c.first)) << "head line, head " << c.head;
    EXPECT_EQ(int(Line(ys[2]).size()), glyphCount(c.second)) << "body line, body " << c.body;
  }
}

}  // namespace
