// The wager screen's drawing with the layer's sprite calls recorded: its frames, plates, rank
// marks, stock digit, owner label and decide box are pieces of its sheet (menu texture 7) at their
// places, plain or lit as the page and choice say, the names glyphs of the name font's copy
// (texture 14) centred in their fields, and nothing of it a flat fill; and the sheet's pieces lie
// apart from each other and from the name entry's labels on the same sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/glyph_text.h"
#include "games/krakel/menu/kra_menusetante.h"
#include "games/krakel/menu/kra_menusetante_sheet.h"
#include "games/krakel/menu/tests/sprite_record.h"

namespace {

using menu_record::gFills;
using menu_record::gSprites;
using menu_record::Sprite;

constexpr int kSheetId = 1000 + kSheetAnte, kFontId = 1000 + kAnteNameFont;  // the test's handles

// How often the piece was drawn at (x, y) in the size (its own when 0).
int Drawn(const SheetPiece& from, float x, float y, float w = 0, float h = 0) {
  return menu_record::DrawnPiece(kSheetId, from, x, y, w, h);
}
// The glyph sprites of the name font in the line at y, left to right.
std::vector<Sprite> Glyphs(float y) { return menu_record::SpritesInLine(kFontId, y); }

class SetAnteDraw : public testing::Test {
 protected:
  void SetUp() override {
    InitializeGameData();
    for (int k = 0; k < 63; ++k) ids_[k] = 1001 + k;
    world_ = new vlib::graphics::v3dWorld();
    screen_.SetOwner(ids_);
    screen_.Init(world_, 2);
    screen_.m_Phase = 1, screen_.m_Slide = 0;
  }
  void TearDown() override {
    screen_.Term();
    vlibObjectRelease(world_);
  }
  void Draw() {
    gSprites.clear();
    gFills = 0;
    screen_.Render();
  }
  // The nine cells of frame `frame` filling (x, y, w, h).
  int FrameCells(int frame, float x, float y, float w, float h) {
    return menu_record::NineCellsDrawn(kSheetId, [frame](int cell) { return AnteFrameCell(frame, cell); }, kAnteFrameCell,
                                       x, y, w, h);
  }
  std::int32_t ids_[63];
  vlib::graphics::v3dWorld* world_ = nullptr;
  kra_menuSetAnte screen_;
};

TEST_F(SetAnteDraw, ThePanelTheMarksAndTheStockArePiecesOfTheSheet) {
  // Kind 1 (rank 2, three in stock) under the cursor in a level-2 room.
  screen_.m_Cursor = 1, screen_.m_Stock[1] = 3;
  ASSERT_EQ(CusPartsGetRank(AnteKindPart(1)), 2);
  Draw();
  EXPECT_EQ(gFills, 0) << "no flat plate";
  EXPECT_EQ(FrameCells(kAnteFramePanelLit, 260, 80, 200, 110), 9) << "the panel active on the list page";
  EXPECT_EQ(FrameCells(kAnteFramePanel, 260, 80, 200, 110), 0);
  EXPECT_EQ(FrameCells(kAnteFrameWager, 28, 80, 196, 140), 9) << "the chosen accessories' window";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Drawn(kAnteSlot, 36, 88.0f + 48.0f * float(i), 180, 28), 1) << "slot " << i;
  // The kind's rank 2 of three, the room's need 2 of three.
  for (int row = 0; row < 2; ++row) {
    const float y = 122.0f + 16.0f * float(row);
    EXPECT_EQ(Drawn(kAnteRowLabel[row], 268, y), 1) << "row " << row;
    for (int m = 0; m < 3; ++m)
      EXPECT_EQ(Drawn(m < 2 ? kAnteMarkLit : kAnteMarkUnlit, 308.0f + 14.0f * float(m), y), 1) << row << " mark " << m;
  }
  EXPECT_EQ(Drawn(AnteDigit(3), 359, 127), 1) << "the stock's digit, 22 texels along the strip per unit";
  EXPECT_EQ(Drawn(kAnteStockTail[0], 379, 127) + Drawn(kAnteStockTail[1], 399, 127), 2);
  const int owner = CusPartsGetOwner(AnteKindPart(1));
  EXPECT_EQ(Drawn(AnteOwnerPiece(owner), 317, 151), 1) << "owner " << owner;
  // The decide box plain while the list has the cursor, no highlight while the wager is open.
  EXPECT_EQ(Drawn(kAnteChoice[0][0], 300, 196) + Drawn(kAnteChoice[0][1], 384, 196), 2);
  EXPECT_EQ(Drawn(kAnteHighlight, 384, 196), 0);
  // The panel slides in with the guide.
  screen_.m_Slide = 40;
  Draw();
  EXPECT_EQ(FrameCells(kAnteFramePanelLit, 300, 80, 200, 110), 9);
  EXPECT_EQ(FrameCells(kAnteFrameWager, -12, 80, 196, 140), 9);
}

TEST_F(SetAnteDraw, TheDecideBoxLightsItsChoiceAndItsHighlightFades) {
  const struct {
    int page, choice;
    float blink;
    int litChoice;  // -1 none
    bool highlight;
  } cases[] = {{0, 1, 120, -1, false}, {1, 0, 120, 0, false}, {1, 1, 120, 1, false}, {1, 1, 60, 1, true}};
  for (const auto& c : cases) {
    screen_.m_Page = c.page, screen_.m_Choice = c.choice, screen_.m_Blink = c.blink;
    Draw();
    for (int choice = 0; choice < 2; ++choice) {
      const float x = 300.0f + 84.0f * float(choice);
      EXPECT_EQ(Drawn(kAnteChoice[choice == c.litChoice ? 1 : 0][choice], x, 196), 1) << c.page << c.choice;
      EXPECT_EQ(Drawn(kAnteChoice[choice == c.litChoice ? 0 : 1][choice], x, 196), 0) << c.page << c.choice;
    }
    EXPECT_EQ(Drawn(kAnteHighlight, 384, 196), c.highlight ? 1 : 0) << c.blink;
    EXPECT_EQ(FrameCells(c.page == 0 ? kAnteFramePanelLit : kAnteFramePanel, 260, 80, 200, 110), 9) << c.page;
  }
}

TEST_F(SetAnteDraw, NamesAreGlyphsCentredInFieldsOfEightCells) {
  screen_.m_Cursor = 0;
  screen_.m_AnteList[0] = 1, screen_.m_AnteList[1] = 6, screen_.m_AnteListNum = 2;
  Draw();
  // Each name: as many 18-pixel glyphs as it has characters drawn, from 9 pixels per missing
  // character right of its field.
  const auto check = [&](int kind, float fieldX, float y) {
    const char* name = CusPartsGetName(AnteKindPart(kind));
    std::vector<int> glyphs;
    for (const auto* p = reinterpret_cast<const std::uint8_t*>(name); *p != 0; p += 2) glyphs.push_back(RoomGlyphOf(p[0], p[1]));
    const std::vector<Sprite> line = Glyphs(y);
    const int chars = int(glyphs.size());
    ASSERT_GT(chars, 0);
    ASSERT_EQ(int(line.size()), int(std::count_if(glyphs.begin(), glyphs.end(), [](int g) { return g >= 0; }))) << kind;
    for (const Sprite& s : line) {
      EXPECT_EQ(s.rect[2], 18.0f);
      const float offset = s.rect[0] - fieldX - 9.0f * float(8 - chars);
      EXPECT_EQ(int(offset) % 18, 0) << kind;
      const int at = int(offset) / 18;
      ASSERT_GE(at, 0);
      ASSERT_LT(at, chars);
      EXPECT_EQ(s.source[0], 1 + kNameGlyphPitch * (glyphs[at] % kNameGlyphsPerRow)) << kind << " glyph " << at;
      EXPECT_EQ(s.source[1], 1 + kNameGlyphPitch * (glyphs[at] / kNameGlyphsPerRow)) << kind << " glyph " << at;
    }
  };
  check(0, 278, 98);
  check(1, 43, 94);
  check(6, 43, 142);
  EXPECT_TRUE(Glyphs(190).empty()) << "the empty third slot";
  // The waiting window covers the panel: its words are left out.
  screen_.m_ShowWait = 1;
  Draw();
  EXPECT_TRUE(Glyphs(98).empty());
  EXPECT_FALSE(Glyphs(94).empty()) << "the wager stays";
}

TEST(SetAnteSheet, PiecesLieApartWithinTheSheetAndBesideTheNameEntrysLabels) {
  std::vector<SheetPiece> pieces = {kAnteSlot, kAnteMarkLit, kAnteMarkUnlit, kAnteRowLabel[0], kAnteRowLabel[1],
                                    kAnteHighlight, kAnteStockTail[0], kAnteStockTail[1]};
  for (int frame = 0; frame < 3; ++frame)
    for (int cell = 0; cell < 9; ++cell) pieces.push_back(AnteFrameCell(frame, cell));
  for (const auto& row : kAnteChoice)
    for (const SheetPiece& p : row) pieces.push_back(p);
  for (int d = 0; d < 10; ++d) pieces.push_back(AnteDigit(d));
  for (int code = 0; code < 6; ++code) pieces.push_back(AnteOwnerPiece(code));
  const SheetPiece pageLabels = {0, 140, 256, 45};  // the name entry's, rows 140 to 184
  const auto overlap = [](const SheetPiece& a, const SheetPiece& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const SheetPiece& p = pieces[i];
    EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.w <= kAnteSheetWidth && p.y + p.h <= kAnteSheetHeight) << i;
    EXPECT_FALSE(overlap(p, pageLabels)) << i;
    for (std::size_t j = i + 1; j < pieces.size(); ++j) EXPECT_FALSE(overlap(p, pieces[j])) << i << " and " << j;
  }
}

}  // namespace
