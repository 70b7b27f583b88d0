// The room screens' plates with the layer's sprite calls recorded: the rule screen's plates of
// three and five pieces with their icons and words, plain or highlighted by the rule cursor, the
// search's rows of three pieces lit under the cursor, the lobby's member cells framed in nine
// pieces lit under the grid cursor, all from the room sheet (menu texture 16) and none a flat
// fill; and the versus screens' shared plate of three pieces from menu texture 4. The sheets'
// pieces lie apart from each other and from what other screens cut from the same sheets.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/kra_menuroom_sheet.h"
#include "games/krakel/menu/kra_menuvsrule.h"
#include "games/krakel/menu/versus_sheet.h"
#include "games/krakel/menu/tests/sprite_record.h"
#include "games/krakel/room/kra_menuentry.h"
#include "games/krakel/room/kra_menuentryrule.h"
#include "games/krakel/room/kra_menusearch.h"

namespace {

using menu_record::gFills;
using menu_record::gSprites;
using menu_record::Sprite;

constexpr int kRoomId = 1000 + kSheetRoom, kPlateId = 1000 + kSheetRoomPlate;  // the test's handles

// How often the piece of texture `id` was drawn at (x, y) in the size (its own when 0).
int Drawn(const SheetPiece& from, float x, float y, float w = 0, float h = 0, int id = kRoomId) {
  return menu_record::DrawnPiece(id, from, x, y, w, h);
}

// The three pieces of a plate (lit or plain) filling (x, y, w, h).
int Plate(int lit, float x, float y, float w, float h) {
  const SheetPiece* p = kRoomPlatePiece[lit];
  return Drawn(p[0], x, y, 16, h) + Drawn(p[1], x + 16, y, w - 32, h) + Drawn(p[2], x + w - 16, y, 16, h);
}

// The nine cells of a member cell's frame (lit or plain) filling (x, y, w, h).
int CellFrame(int lit, float x, float y, float w, float h) {
  return menu_record::NineCellsDrawn(kRoomId, [lit](int cell) { return RoomCellFrame(lit, cell); }, kRoomCellFrameCell,
                                     x, y, w, h);
}

class RoomDraw : public testing::Test {
 protected:
  void SetUp() override {
    InitializeGameData();
    for (int k = 0; k < 63; ++k) ids_[k] = 1001 + k;
    world_ = new vlib::graphics::v3dWorld();
  }
  void TearDown() override { vlibObjectRelease(world_); }
  template <typename Screen>
  void Draw(Screen& s) {
    gSprites.clear();
    gFills = 0;
    s.Render();
  }
  std::int32_t ids_[63];
  vlib::graphics::v3dWorld* world_ = nullptr;
};

TEST_F(RoomDraw, RulePlatesAndTheirLabelsLightWithTheRuleCursor) {
  kra_menuEntryRule s;
  s.SetOwner(ids_);
  s.Init(world_, nullptr, nullptr);
  s.m_Phase = 1;
  for (int rule = 0; rule < 2; ++rule) {
    s.m_Rule = rule;
    Draw(s);
    EXPECT_EQ(gFills, 0) << "no flat plate";
    EXPECT_EQ(Plate(rule == 0, 104, 66, 272, 32), 3) << "the normal battle's plate, rule " << rule;
    // The ante plate: caps, two middles and the well under the level marks.
    const int lit = rule == 1;
    const SheetPiece* p = kRoomPlatePiece[lit];
    EXPECT_EQ(Drawn(p[0], 104, 102, 16, 32) + Drawn(p[1], 120, 102, 176, 32) + Drawn(kRoomPlateWell[lit], 296, 102, 0, 32) +
                  Drawn(p[1], 356, 102, 4, 32) + Drawn(p[2], 360, 102, 16, 32),
              5)
        << "the ante plate, rule " << rule;
    EXPECT_EQ(Drawn(RoomRuleIcon(0, rule == 0), 110, 72) + Drawn(RoomRuleIcon(1, rule == 1), 110, 108), 2) << rule;
    EXPECT_EQ(Drawn(rule == 0 ? kRoomRuleWordLit[0] : kRoomLabelPiece[kRoomLabelNormal], 134, 72), 1) << rule;
    EXPECT_EQ(Drawn(rule == 1 ? kRoomRuleWordLit[1] : kRoomLabelPiece[kRoomLabelAnte], 134, 108), 1) << rule;
  }
  s.Term();
}

TEST_F(RoomDraw, SearchRowsAreThreePiecePlatesLitUnderTheCursor) {
  kra_menuSearch s;
  s.SetOwner(ids_);
  s.Init(world_, 1, nullptr, nullptr);
  s.m_Phase = 1;
  s.m_ListCount = 3, s.m_Cursor = 1;
  for (int r = 0; r < 3; ++r) s.m_Rows[r] = {{}, "", r == 2 ? 2 : 0, 1, 5};
  Draw(s);
  EXPECT_EQ(gFills, 0) << "no flat plate";
  for (int r = 0; r < 3; ++r) {
    const float y = 84.0f + 28.0f * float(r);
    EXPECT_EQ(Plate(r == 1, 8, y, 464, 24), 3) << "row " << r;
    EXPECT_EQ(Plate(r != 1, 8, y, 464, 24), 0) << "row " << r;
  }
  EXPECT_EQ(Plate(0, 8, 84 + 28 * 3, 464, 24) + Plate(1, 8, 84 + 28 * 3, 464, 24), 0) << "no fourth row";
  s.Term();
}

TEST_F(RoomDraw, LobbyCellsAreNinePieceFramesLitUnderTheGridCursor) {
  kra_menuEntry s;
  s.SetOwner(ids_);
  s.Init(world_, 0, 0, nullptr, nullptr);
  s.m_Phase = 1;
  const struct {
    int mode, col, row, litCell;  // -1: none lit
  } cases[] = {{0, 0, 0, 0}, {0, 2, 0, 2}, {0, 1, 1, 4}, {1, 1, 1, -1}};
  for (const auto& c : cases) {
    s.m_Mode = c.mode, s.m_KickCol = c.col, s.m_KickRow = c.row;
    Draw(s);
    EXPECT_EQ(gFills, 0) << "no flat plate";
    for (int cell = 0; cell < 5; ++cell) {
      const float x = 8.0f + 152.0f * float(cell % 3), y = 72.0f + 80.0f * float(cell / 3);
      EXPECT_EQ(CellFrame(cell == c.litCell, x, y, 144, 64), 9) << "mode " << c.mode << " cell " << cell;
    }
  }
  s.Term();
}

TEST_F(RoomDraw, TheVersusScreensPlateIsThreePiecesOfTheDialogSheet) {
  kra_menuVsRule s;
  s.SetOwner(ids_);
  s.Init(world_, 1, 0);
  s.m_Page = 0;
  Draw(s);
  // The stage plate lit on page 0; the rule rows plain.
  const auto plate = [](int lit, float x, float y, float w, float h) {
    SheetPiece p[3] = {kRoomBasePlate[0], kRoomBasePlate[1], kRoomBasePlate[2]};
    for (SheetPiece& piece : p) piece.x += lit ? kRoomBasePlateLitShift : 0;
    const float cap = kRoomBasePlateCap;
    return Drawn(p[0], x, y, cap, h, kPlateId) + Drawn(p[1], x + cap, y, w - 2 * cap, h, kPlateId) +
           Drawn(p[2], x + w - cap, y, cap, h, kPlateId);
  };
  EXPECT_EQ(plate(1, 24, 43, 200, 28), 3);
  EXPECT_EQ(plate(0, 244, 40, 212, 24), 3) << "round the first row's caption";
  EXPECT_EQ(plate(1, 244, 40, 212, 24), 0);
  s.Term();
}

bool Overlap(const SheetPiece& a, const SheetPiece& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Pieces inside a sheet of width x height texels, none over another nor over `taken`.
void ExpectApart(const std::vector<SheetPiece>& pieces, int width, int height, const std::vector<SheetPiece>& taken) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const SheetPiece& p = pieces[i];
    EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.w <= width && p.y + p.h <= height) << i;
    for (const SheetPiece& t : taken) EXPECT_FALSE(Overlap(p, t)) << i;
    for (std::size_t j = i + 1; j < pieces.size(); ++j) EXPECT_FALSE(Overlap(p, pieces[j])) << i << " and " << j;
  }
}

TEST(RoomSheets, PiecesLieApart) {
  std::vector<SheetPiece> room;
  for (const auto& set : kRoomPlatePiece)
    for (const SheetPiece& p : set) room.push_back(p);
  for (const auto& set : kRoomButton)
    for (const SheetPiece& p : set) room.push_back(p);
  for (int lit = 0; lit < 2; ++lit) {
    room.push_back(kRoomPlateWell[lit]);
    for (int cell = 0; cell < 9; ++cell) room.push_back(RoomCellFrame(lit, cell));
    for (int rule = 0; rule < 2; ++rule) room.push_back(RoomRuleIcon(rule, lit));
    room.push_back(kRoomRuleWordLit[lit]);
  }
  for (const SheetPiece& p : kRoomLabelPiece) room.push_back(p);
  for (int image = 0; image < 3; ++image) room.push_back(RoomMarkPiece(image));
  for (int cell = 0; cell < 5; ++cell) room.push_back(RoomCellNumber(cell));
  for (const SheetPiece& p : {kRoomHostBadge, kRoomOccupied, kRoomConfirmMark, kRoomFrameCorner, kRoomFrameEdge}) room.push_back(p);
  ExpectApart(room, kRoomSheetWidth, kRoomSheetHeight, {});
  // On "YN_part" (128 by 128 texels) beside the yes/no dialog's rows (0 to 96) and frame (x 0 to 40).
  std::vector<SheetPiece> plate;
  for (int lit = 0; lit < 2; ++lit)
    for (SheetPiece p : kRoomBasePlate) p.x += lit * kRoomBasePlateLitShift, plate.push_back(p);
  ExpectApart(plate, 128, 128, {{0, 0, 128, 96}, {0, 96, 40, 32}});
}

// The versus rule screen's pictures on the lower half of the character select's sheet, below its
// grid, slots and buttons, each with a texel to spare all round for its bleed.
TEST(RoomSheets, RulePicturesLieApartOnTheLineupSheet) {
  std::vector<SheetPiece> rule;
  for (bool lit : {false, true}) {
    for (int row = 0; row < 7; ++row) rule.push_back(RuleCaptionPiece(row, lit));
    for (int glyph = 0; glyph <= kRuleColon; ++glyph) rule.push_back(RuleGlyphPiece(glyph, lit));
    for (bool on : {false, true}) rule.push_back(RuleSwitchPiece(on, lit));
    for (const SheetPiece& p : {RuleNoLimitPiece(lit), RuleWagerPiece(lit), RuleNoWagerPiece(lit)}) rule.push_back(p);
  }
  for (std::size_t i = 0; i < rule.size(); ++i)
    for (std::size_t j = 0; j < rule.size(); ++j) {
      const SheetPiece& p = rule[i];
      if (i != j) EXPECT_FALSE(Overlap({p.x - 1, p.y - 1, p.w + 2, p.h + 2}, rule[j])) << i << " bleeds into " << j;
    }
  for (const SheetPiece& p : rule) {
    EXPECT_TRUE(p.x >= 0 && p.x + p.w <= kLineupSheetWidth && p.y + p.h <= kLineupSheetHeight) << p.x << "," << p.y;
    EXPECT_GE(p.y, 256) << "below the character select's pieces";
  }
}

}  // namespace
