// The versus character select's and the versus result's drawing, with the layer's sprite calls
// recorded: every grid panel, pick slot, button, ripple, row frame and icon is its piece of
// the screen's sheet at its place, lit or plain, and nothing is left drawn as a flat plate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/graphics/v3dtext.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/glyph_text.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuchavs.h"
#include "games/krakel/menu/kra_menuresult.h"
#include "games/krakel/menu/kra_menuroom_sheet.h"
#include "games/krakel/menu/kra_menuvsrule.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_text.h"
#include "games/krakel/menu/tests/sprite_record.h"
#include "games/krakel/menu/versus_sheet.h"

using menu_record::gFills;
using menu_record::gSprites;
using menu_record::Sprite;

namespace {

constexpr int kLineupId = 1000 + kSheetLineup, kResultId = 1000 + kSheetResult, kFontId = 1000 + kRoomFontTexture;

bool Same(const Sprite& s, int texture, const SheetPiece& piece) {
  return s.texture == texture && s.source[0] == piece.x && s.source[1] == piece.y && s.source[2] == piece.w &&
         s.source[3] == piece.h;
}
bool At(const Sprite& s, float x, float y, float w, float h) {
  return s.rect[0] == x && s.rect[1] == y && s.rect[2] == w && s.rect[3] == h;
}
// The sprites of `piece` drawn at (x, y, w, h).
int Count(int texture, const SheetPiece& piece, float x, float y, float w, float h) {
  return int(std::count_if(gSprites.begin(), gSprites.end(),
                           [&](const Sprite& s) { return Same(s, texture, piece) && At(s, x, y, w, h); }));
}
int Count(int texture, const SheetPiece& piece) {
  return int(std::count_if(gSprites.begin(), gSprites.end(), [&](const Sprite& s) { return Same(s, texture, piece); }));
}
const Sprite* Find(int texture, const SheetPiece& piece, float x, float y) {
  for (const Sprite& s : gSprites)
    if (Same(s, texture, piece) && s.rect[0] == x && s.rect[1] == y) return &s;
  return nullptr;
}

class VersusDraw : public testing::Test {
 protected:
  void SetUp() override {
    InitializeGameData();
    for (int k = 0; k < 63; ++k) ids_[k] = 1001 + k;
    MenuScreenTexturesSet(ids_);
    MenuTextCreate();
  }
  void TearDown() override { MenuScreenTexturesSet(nullptr); }
  void Record() {
    gSprites.clear();
    gFills = 0;
  }
  std::int32_t ids_[63];
  kra_menu menu_;
};

TEST_F(VersusDraw, LineupGridSlotsButtonsAndRipplesArePiecesOfItsSheet) {
  // The red hero first, the plain green second; the cursor on the plain yellow, on the buttons or
  // in the grid during the entrance (no cursor then).
  const struct {
    int buttonArea, next, state;
    float slide;
  } cases[] = {{0, kChaVsGridNext, 1, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}, {0, kChaVsGridNext, 0, 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "buttons " << c.buttonArea << " next " << c.next << " state " << c.state);
    kra_menuChaVs s;
    s.Init(menu_.world);
    s.SetOwner(ids_);
    s.m_State = c.state, s.m_Slide = c.slide, s.m_ButtonArea = c.buttonArea, s.m_Next = c.next;
    s.m_Column = 2, s.m_Row = 1;
    s.m_PickCode[0] = 3, s.m_PickRow[0] = 0;  // red (colour position 2), hero row
    s.m_PickCode[1] = 1, s.m_PickRow[1] = 1;  // green (colour position 0), plain row
    s.m_PickCount = 2;
    s.m_Ripple[0] = {20, 3.0f, 3.0f, 6.0f, 6.0f, 0.75f};
    s.m_Ripple[1] = {4, 0, 0, 0, 0, 1.0f};
    s.m_Ripple[2] = {55, 0, 0, 0, 0, 1.0f};
    Record();
    s.Render();
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 5; ++col)
        EXPECT_EQ(Count(kLineupId, LineupPanelPiece(row == 0 ? col + 5 : col), 36.0f + 64.0f * float(col) - c.slide,
                        44.0f + 64.0f * float(row), 58, 58),
                  1)
            << "row " << row << " column " << col;
    // The slots: plate and number each; the hero's panel, the plain green's, then empty marks.
    for (int k = 0; k < 5; ++k) {
      const float x = 36.0f + 64.0f * float(k) - c.slide;
      EXPECT_EQ(Count(kLineupId, kLineupSlot, x, 184, 58, 52), 1) << "slot " << k;
      EXPECT_EQ(Count(kLineupId, LineupSlotNumber(k), x + 2, 186, 16, 16), 1) << "slot " << k;
      const SheetPiece shown = k == 0 ? LineupPanelPiece(5) : k == 1 ? LineupPanelPiece(3) : kLineupEmpty;
      EXPECT_EQ(Count(kLineupId, shown, x + 18, 192, 38, 38), 1) << "slot " << k;
    }
    EXPECT_EQ(Count(kLineupId, kLineupEmpty), 3);
    // The buttons: the highlighted one lit, the other plain.
    for (int b = 0; b < 2; ++b) {
      const bool lit = c.buttonArea && c.next == b;
      EXPECT_EQ(Count(kLineupId, LineupButtonPiece(b, lit), 376 + c.slide, b == 0 ? 60.0f : 120.0f, 88, 40), 1) << b;
      EXPECT_EQ(Count(kLineupId, LineupButtonPiece(b, !lit)), 0) << b;
    }
    // The ripples round the plain yellow's cell, each with its alpha, only in the grid.
    const bool cursor = !c.buttonArea && c.state == 1;
    EXPECT_EQ(Count(kLineupId, kLineupCursor), cursor ? 3 : 0);
    if (cursor) {
      const Sprite* grown = Find(kLineupId, kLineupCursor, 164 - 3.0f, 108 - 3.0f);
      ASSERT_NE(grown, nullptr);
      EXPECT_TRUE(At(*grown, 161, 105, 64, 64));
      EXPECT_FLOAT_EQ(grown->colour[3], 0.75f);
      EXPECT_EQ(Count(kLineupId, kLineupCursor, 164, 108, 58, 58), 2);
    }
    EXPECT_EQ(gFills, 0) << "nothing drawn as a flat plate";
    // The confirm box is the choice box of the yes/no sheet, no flat box either.
    s.m_Confirm = 1;
    Record();
    s.Render();
    EXPECT_EQ(gFills, 0) << "the confirm box drawn flat";
    const auto boxPieces = [] {
      return std::count_if(gSprites.begin(), gSprites.end(),
                           [](const Sprite& sp) { return sp.texture == 1000 + kMenuChoiceBoxTexture; });
    };
    EXPECT_EQ(boxPieces(), 15) << "the choice box";
    // In the ready wait the waiting window takes the box's place.
    s.m_Confirm = 2, s.m_WaitWindow = 1;
    Record();
    s.Render();
    EXPECT_EQ(boxPieces(), 0) << "the box left standing in the wait";
    s.Term();
  }
}

class ResultDraw : public VersusDraw {
 protected:
  // The result over no link (the wait ends at once), then two members as their blocks gave them.
  void Open(kra_menuResult& s) {
    s.SetOwner(ids_);
    s.Init(menu_.world, false, 0, 4, nullptr, nullptr);
    s.m_HostLost = 0;
    s.m_MemberNum = 2;
    const std::uint8_t charas[2][5] = {{1, 6, 0, 11, 3}, {5, 10, 2, 7, 4}};  // ids + 1; 0 and 11: no character
    const std::uint8_t wins[2][5] = {{1, 0, 0, 0, 1}, {0, 1, 0, 0, 0}};
    std::memcpy(s.m_Chara, charas, sizeof charas);
    std::memcpy(s.m_Wins, wins, sizeof wins);
    std::strcpy(s.m_Name[0], MenuSjis("ボン"));
    std::strcpy(s.m_Name[1], MenuSjis("あいうえおかきく"));
    s.m_Blink = 0.6f;
  }
};

TEST_F(ResultDraw, BackgroundRowsIconsAndNamesArePiecesOfItsSheet) {
  kra_menuResult s;
  Open(s);
  Record();
  s.Render();
  ASSERT_FALSE(gSprites.empty());
  EXPECT_TRUE(Same(gSprites.front(), kResultId, kResultBack) && At(gSprites.front(), 0, 0, 480, 272))
      << "the background plate behind everything";
  EXPECT_EQ(gFills, 0) << "nothing drawn as a flat plate";
  const SheetPiece framePieces[4] = {kResultCorner, kResultEdge, kResultSide, kResultCentre};
  for (int m = 0; m < kRoomMaxMembers; ++m) {
    SCOPED_TRACE(testing::Message() << "row " << m);
    const float y = 56.0f + 40.0f * float(m);
    const bool present = m < 2;
    // Thirteen pieces: the nine cells cover the row's rectangle exactly; the name plate's caps
    // and middle and the icons' band. An absent member's are dimmed.
    float area = 0;
    int pieces = 0;
    for (const Sprite& sp : gSprites) {
      const bool frame = std::any_of(framePieces, framePieces + 4, [&](const SheetPiece& p) { return Same(sp, kResultId, p); });
      const bool plate = Same(sp, kResultId, kResultNameCap) || Same(sp, kResultId, kResultNameMiddle) ||
                         Same(sp, kResultId, kResultBand);
      const float top = std::min(sp.rect[1], sp.rect[1] + sp.rect[3]);
      if ((!frame && !plate) || top < y - 2 || top >= y + 36) continue;
      ++pieces;
      EXPECT_FLOAT_EQ(sp.colour[0], present ? 1.0f : 0.45f);
      if (!frame) continue;
      const float left = std::min(sp.rect[0], sp.rect[0] + sp.rect[2]);
      EXPECT_GE(left, 40.0f);
      EXPECT_LE(left + std::abs(sp.rect[2]), 368.0f) << "short of the cups, which stand from x 369";
      EXPECT_LE(top + std::abs(sp.rect[3]), y + 36);
      area += std::abs(sp.rect[2] * sp.rect[3]);
    }
    EXPECT_EQ(pieces, 13);
    EXPECT_FLOAT_EQ(area, 328.0f * 38.0f);
    EXPECT_EQ(Count(kResultId, kResultCorner, 368, y - 2, -8, 8), 1) << "the top right corner, mirrored";
    EXPECT_EQ(Count(kResultId, kResultCorner, 368, y + 36, -8, -8), 1) << "the bottom right corner, mirrored";
    EXPECT_EQ(Count(kResultId, kResultNameCap, 192, y + 4, -8, 24), 1) << "the plate's right cap, mirrored";
    EXPECT_EQ(Count(kResultId, kResultBand, 192, y - 2, 172, 38), 1);
  }
  // The icons: grey without a win, white with one, the battle just played blinking for its winner
  // (member 0, column 4); 0 and an id past the characters draw the empty icon.
  const int chara[2][5] = {{0, 5, -1, -1, 2}, {4, 9, 1, 6, 3}};
  const float shade[2][5] = {{1, 0.3f, 0.3f, 0.3f, 0.6f}, {0.3f, 1, 0.3f, 0.3f, 0.3f}};
  const float iconX[5] = {195, 228, 261, 294, 327};
  int icons = 0;
  for (int m = 0; m < 2; ++m)
    for (int j = 0; j < 5; ++j) {
      const Sprite* icon = Find(kResultId, ResultIconPiece(chara[m][j]), iconX[j], 55.0f + 40.0f * float(m));
      ASSERT_NE(icon, nullptr) << "member " << m << " column " << j;
      EXPECT_TRUE(At(*icon, iconX[j], 55.0f + 40.0f * float(m), 34, 34));
      for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(icon->colour[k], shade[m][j]) << "member " << m << " column " << j;
      EXPECT_FLOAT_EQ(icon->colour[3], 1.0f);
    }
  for (int c = -1; c < 10; ++c) icons += Count(kResultId, ResultIconPiece(c));
  EXPECT_EQ(icons, 10) << "no icons in the absent members' rows";
  // The names in the name font, 16 pixels square, 17 apart.
  const char* names[2] = {"ボン", "あいうえおかきく"};
  for (int m = 0; m < 2; ++m) {
    std::vector<Sprite> line;
    for (const Sprite& sp : gSprites)
      if (sp.texture == kFontId && sp.rect[1] == 64.0f + 40.0f * float(m)) line.push_back(sp);
    const auto* sjis = reinterpret_cast<const std::uint8_t*>(MenuSjis(names[m]));
    ASSERT_EQ(line.size(), std::strlen(reinterpret_cast<const char*>(sjis)) / 2) << m;
    for (std::size_t n = 0; n < line.size(); ++n) {
      const int glyph = RoomGlyphOf(sjis[2 * n], sjis[2 * n + 1]);
      EXPECT_TRUE(At(line[n], 56.0f + 17.0f * float(n), 64.0f + 40.0f * float(m), 16, 16)) << m << " " << n;
      EXPECT_EQ(line[n].source[0], 1 + kNameGlyphPitch * (glyph % kNameGlyphsPerRow)) << m << " " << n;
      EXPECT_EQ(line[n].source[1], 1 + kNameGlyphPitch * (glyph / kNameGlyphsPerRow)) << m << " " << n;
    }
  }
  s.Term();
}

}  // namespace

// The rule screen's list: each row's caption and value are pictures of the rule sheet, lit on the
// row under the cursor, white on the rule page and grey on the stage page; the host's confirm box
// is the menus' choice box.
class RuleDraw : public VersusDraw {
 protected:
  // The sprites of `piece` drawn at (x, y) 18 pixels high, with their colour's red.
  int Drawn(const SheetPiece& piece, float x, float y, float w, float* red = nullptr) const {
    int n = 0;
    for (const Sprite& s : gSprites)
      if (Same(s, kLineupId, piece) && At(s, x, y, w, 18)) ++n, red != nullptr ? *red = s.colour[0] : 0.0f;
    return n;
  }
};

TEST_F(RuleDraw, CaptionsAndValuesArePicturesOfItsSheet) {
  constexpr int kChoiceId = 1000 + kMenuChoiceBoxTexture;
  struct Case {
    int page, cursor, ante;
    int setting[5];
  };
  // Defaults on the stage page; every value raised on the rule page with the cursor on the time;
  // values past their rows' ranges (a peer's bad word), shown as the nearest value.
  const Case cases[] = {{0, 0, 0, {2, 2, 0, 0, 0}}, {1, 1, 2, {0, 4, 1, 1, 1}}, {1, 6, 3, {1, 0, 0, 1, 0}},
                        {1, 5, 9, {-4, 17, 5, -1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " cursor " << c.cursor << " ante " << c.ante);
    kra_menuVsRule s;
    s.SetOwner(ids_);
    s.Init(menu_.world, 1, c.ante);
    s.m_Page = c.page, s.m_RuleCursor = c.cursor;
    std::copy(c.setting, c.setting + 5, s.m_RuleSetting);
    Record();
    s.Render();
    const float shade = c.page == 1 ? 1.0f : 0.4f;
    for (int row = 0; row < 7; ++row) {
      const bool lit = c.page == 1 && c.cursor == row;
      float red = 0;
      EXPECT_EQ(Drawn(RuleCaptionPiece(row, lit), 248, 43.0f + 28.0f * float(row), 160, &red), 1) << "row " << row;
      EXPECT_EQ(Drawn(RuleCaptionPiece(row, !lit), 248, 43.0f + 28.0f * float(row), 160), 0) << "row " << row;
      EXPECT_FLOAT_EQ(red, shade) << "row " << row;
    }
    const auto y = [](int row) { return 43.0f + 28.0f * float(row); };
    const auto lit = [&](int row) { return c.page == 1 && c.cursor == row; };
    const int wins = std::clamp(c.setting[0], 0, 2) + 1, time = std::clamp(c.setting[1], 0, 4);
    EXPECT_EQ(Drawn(RuleGlyphPiece(wins, lit(0)), 420, y(0), 12), 1) << "the wins' digit";
    if (time == 4) {
      EXPECT_EQ(Drawn(RuleNoLimitPiece(lit(1)), 412, y(1), 40), 1) << "the no-limit mark";
    } else {
      // The minutes the versus battle's clock gives the time index.
      BtlSetupAlloc();
      BtlSetupSetMode(kBtlModeVersus);
      BtlSetupSetTimeIndex(time);
      const int minutes = int(BtlSetupGetTimeLimit() / (30 * 60)), glyphs[4] = {minutes, kRuleColon, 0, 0};
      BtlSetupFree();
      for (int g = 0; g < 4; ++g)
        EXPECT_EQ(Drawn(RuleGlyphPiece(glyphs[g], lit(1)), 400.0f + 12.0f * float(g), y(1), 12), 1) << "time glyph " << g;
    }
    for (int row = 2; row <= 4; ++row) {
      const bool on = c.setting[row] > 0;
      EXPECT_EQ(Drawn(RuleSwitchPiece(on, lit(row)), 412, y(row), 40), 1) << "row " << row;
      EXPECT_EQ(Drawn(RuleSwitchPiece(!on, lit(row)), 412, y(row), 40), 0) << "row " << row;
    }
    const int ante = std::clamp(c.ante, 0, 3);
    for (int icon = 0; icon < 3; ++icon)
      EXPECT_EQ(Drawn(RuleWagerPiece(lit(5)), 396.0f + 20.0f * float(icon), y(5), 18), icon < ante ? 1 : 0) << icon;
    EXPECT_EQ(Drawn(RuleNoWagerPiece(lit(5)), 412, y(5), 40), ante == 0 ? 1 : 0) << "the no-wager mark";
    // No word of the list is written in the font.
    EXPECT_EQ(std::count_if(gSprites.begin(), gSprites.end(), [](const Sprite& sp) { return sp.texture == kFontId; }), 0);
    // The choice box's pieces lie above the rows' plates on their sheet.
    const auto boxPieces = [] {
      return std::count_if(gSprites.begin(), gSprites.end(),
                           [](const Sprite& sp) { return sp.texture == kChoiceId && sp.source[1] < kRoomBasePlate[0].y; });
    };
    EXPECT_EQ(boxPieces(), 0);
    // The confirm box: the host's is the menus' choice box; a client never shows it.
    s.m_Confirm = 1;
    for (int role : {1, 0}) {
      s.m_NetRole = role;
      Record();
      s.Render();
      EXPECT_EQ(boxPieces(), role == 1 ? 15 : 0) << "role " << role;
      EXPECT_EQ(gFills, 0) << "role " << role;
    }
    s.Term();
  }
}

// The stage plate of a screen without the carousel's models: lit while the carousel has the
// cursor (the stage page), plain on the rule page, naming the selected stage by its number or as
// the random stage.
TEST_F(RuleDraw, TheStagePlateNamesTheSelectedStageLitOnTheStagePage) {
  constexpr int kPlateId = 1000 + kSheetRoomPlate;
  const auto middle = [](bool lit) {
    SheetPiece piece = kRoomBasePlate[1];
    if (lit) piece.x += kRoomBasePlateLitShift;
    return piece;
  };
  // The characters written at (32, 49), in order; a full-width space leaves its cell empty.
  const auto label = [] {
    std::vector<std::uint16_t> codes;
    for (int area = 1; area <= MenuTextArea; ++area) {
      const vlibTextLine& line = MenuText->lines_[area];
      if (line.x != 32.0f || line.y != 49.0f || line.cells == nullptr) continue;
      for (int column = 0; column < line.columns; ++column)
        if (line.cells[column].code != 0) codes.push_back(line.cells[column].code);
    }
    return codes;
  };
  const auto codesOf = [](const char* utf8) {
    const auto* sjis = reinterpret_cast<const std::uint8_t*>(MenuSjis(utf8));
    std::vector<std::uint16_t> codes;
    for (std::size_t n = 0; sjis[n] != 0;) {
      const bool wide = sjis[n] >= 0x81;
      const auto code = std::uint16_t(wide ? sjis[n] << 8 | sjis[n + 1] : sjis[n]);
      if (code != 0x8140) codes.push_back(code);
      n += wide ? 2 : 1;
    }
    return codes;
  };
  struct Case {
    int page, select;
    const char* name;
  };
  for (const Case& c : {Case{0, 0, "ステージ　1"}, Case{1, 4, "ステージ　5"}, Case{0, 14, "ステージ　15"},
                        Case{0, 15, "ランダム"}, Case{1, 15, "ランダム"}}) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " select " << c.select);
    kra_menuVsRule s;
    s.SetOwner(ids_);
    s.Init(menu_.world, 1, 0);
    s.m_Page = c.page, s.m_Select = c.select;
    Record();
    s.Render();
    const bool lit = c.page == 0;
    EXPECT_EQ(Count(kPlateId, middle(lit), 36, 43, 176, 28), 1);
    EXPECT_EQ(Count(kPlateId, middle(!lit), 36, 43, 176, 28), 0);
    EXPECT_EQ(label(), codesOf(c.name));
    s.Term();
  }
}

// The plates under the rule rows: only the cursor's row is lit, and only on the rule page.
TEST_F(RuleDraw, OnlyTheCursorsRowPlateIsLitAndOnlyOnTheRulePage) {
  constexpr int kPlateId = 1000 + kSheetRoomPlate;
  const auto middle = [](bool lit) {
    SheetPiece piece = kRoomBasePlate[1];
    if (lit) piece.x += kRoomBasePlateLitShift;
    return piece;
  };
  struct Case { int page, cursor; };
  for (const Case& c : {Case{0, 2}, Case{1, 0}, Case{1, 3}, Case{1, 6}}) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " cursor " << c.cursor);
    kra_menuVsRule s;
    s.SetOwner(ids_);
    s.Init(menu_.world, 1, 0);
    s.m_Page = c.page, s.m_RuleCursor = c.cursor;
    Record();
    s.Render();
    for (int row = 0; row < 7; ++row) {
      const bool lit = c.page == 1 && c.cursor == row;
      const float y = 43.0f + 28.0f * float(row) - 3.0f;
      EXPECT_EQ(Count(kPlateId, middle(lit), 256, y, 188, 24), 1) << "row " << row;
      EXPECT_EQ(Count(kPlateId, middle(!lit), 256, y, 188, 24), 0) << "row " << row;
    }
    s.Term();
  }
}
