// The round winner's banner and the result frame over the recording layer: where their pieces go,
// their colours and timing, and the result screens that show them (BATTLE's and WARS's winner,
// TRIAL's player box).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "games/dicer/app/game.h"
#include "games/dicer/modes/battle_mode.h"
#include "games/dicer/modes/trial_mode.h"
#include "games/dicer/modes/wars_mode.h"
#include "games/dicer/screens/font.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/tests/recorder.h"

namespace {

using face_test::R;
using face_test::Sprite;

// Draws the banner and the result frame into the recording layer and compares the recorded sprites
// with the expected cells, rectangles and colours. The first tests call the two drawing functions
// directly; the last two set a mode's flow state and call its result drawing, to see that the
// right player's pieces appear. A test first makes a mode record current if its drawing needs one,
// and clears the sprites between draws, since they add up.
constexpr float kPi = 3.14159265358979f;

class ResultPieces : public ::testing::Test {
 protected:
  void SetUp() override {
    // The layers and common sheets must exist before anything is drawn. The HUD state is emptied
    // as well, so that player colours from one test do not reach the next.
    face_test::Reset();
    hudMode = HudModeState{};
    gameState = kStatePlay;
  }
  // The global may point at record_, which is destroyed with the fixture.
  void TearDown() override { modeRecord = nullptr; }
  // Takes the expected colour from the game's own presets, so the tests check which preset is used
  // and not its numbers.
  static ColorF Tint(int preset) {
    ColorF c;
    ColorSetPreset(c, preset, false, 1.0f, 1.0f);
    return c;
  }
  // Sprites that match no cell stay in the list as -1.
  static std::vector<int> Cells(int kind) {
    std::vector<int> out;
    for (const Sprite& s : face_test::OfKind(kind)) out.push_back(face_test::CellOf(s, kind));
    return out;
  }
  ModeRecord record_{};
  // Reset builds sheets for kinds 0 to 2 only, so kind 4 needs its own. Starting at texture 400
  // keeps the kind * 100 numbering that OfKind and CellOf rely on.
  face_test::KindSheet trial_{4, 400};
};

// Each row: a white piece, then the player-coloured one of the next number over the same rectangle.
TEST_F(ResultPieces, ResultFrameRowsAndCharacterPicture) {
  face_test::UseRecord(record_, kModeTrial, 1, 52, &trial_.sheet);
  hudMode.playerColour[1] = 3;
  DrawResultFrame(1, 2, 100, 50, 200, 120);
  // The frame is 200 by 120 at (100, 50) with corners of 39: the middle is 200 - 2 * 39 = 122
  // wide, the right corner starts at 100 + 200 - 39 = 261, and the lower row at 50 + 120 - 39 =
  // 131.
  struct Piece {
    int cell;
    float x, y, w, h;
  } const pieces[] = {{10, 100, 50, 39, 39}, {14, 139, 50, 122, 39}, {18, 261, 50, 39, 39},
                      {12, 100, 131, 39, 39}, {16, 139, 131, 122, 39}, {20, 261, 131, 39, 39}};
  const std::vector<Sprite> s = face_test::OfKind(4);
  // Six frame pieces and one picture, each drawn twice.
  ASSERT_EQ(s.size(), 14u);
  const ColorF tint = Tint(3);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(pieces[i].cell);
    const Sprite& white = s[2 * i];
    const Sprite& over = s[2 * i + 1];
    EXPECT_EQ(face_test::CellOf(white, 4), pieces[i].cell);
    EXPECT_EQ(face_test::CellOf(over, 4), pieces[i].cell + 1);
    for (const Sprite* p : {&white, &over}) {
      EXPECT_FLOAT_EQ(p->x, pieces[i].x);
      EXPECT_FLOAT_EQ(p->y, pieces[i].y);
      EXPECT_FLOAT_EQ(p->w, pieces[i].w);
      EXPECT_FLOAT_EQ(p->h, pieces[i].h);
    }
    EXPECT_FLOAT_EQ(white.colour[0], 1.0f);
    EXPECT_FLOAT_EQ(white.colour[2], 1.0f);
    EXPECT_FLOAT_EQ(over.colour[0], tint.r);
    EXPECT_FLOAT_EQ(over.colour[1], tint.g);
    EXPECT_FLOAT_EQ(over.colour[2], tint.b);
  }
  // Character 2's picture: white cell 24 and the tinted cell 30 on one rectangle inside the frame.
  EXPECT_EQ(face_test::CellOf(s[12], 4), 24);
  EXPECT_EQ(face_test::CellOf(s[13], 4), 30);
  EXPECT_EQ(s[12].x, s[13].x);
  EXPECT_EQ(s[12].w, s[13].w);
  // The picture's exact place is left open; it only has to lie within the frame, whose right edge
  // is 300 and lower edge 170.
  EXPECT_GT(s[12].x, 100.0f);
  EXPECT_LE(s[12].x + s[12].w, 300.0f);
  EXPECT_GE(s[12].y, 50.0f);
  EXPECT_LE(s[12].y + s[12].h, 170.0f);
  EXPECT_FLOAT_EQ(s[13].colour[0], tint.r);
}

TEST_F(ResultPieces, ResultFrameRefusesWhatItsTablesDoNotHold) {
  face_test::UseRecord(record_, kModeTrial, 1, 52, &trial_.sheet);
  // A player or colour out of range draws nothing at all, while a character out of range loses
  // only its picture: 12 sprites are the bare frame, 14 the frame with character 5, the last one.
  struct Case {
    int player, character, colour;
    std::size_t sprites;
  } const cases[] = {{5, 0, 0, 0}, {-1, 0, 0, 0}, {0, 0, 9, 0}, {0, 6, 0, 12}, {0, -1, 0, 12}, {0, 5, 0, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.player << " " << c.character << " " << c.colour);
    // Clears just the sprites, so the count below belongs to this case alone and the sheets stay
    // in place.
    R().sprites.clear();
    hudMode.playerColour[0] = c.colour;
    DrawResultFrame(c.player, c.character, 0, 0, 100, 100);
    EXPECT_EQ(R().sprites.size(), c.sprites);
  }
}

// The banner on common sheet 2: the backdrop 20 fades in over 10 frames, the number 21 + player in
// the player's colour with 26 + player over it, the word pair 31-32 (player 0) or 33-34, pulsing
// in grey from frame 46.
TEST_F(ResultPieces, WinBannerFadesInAndPulses) {
  // Gives player 3 a colour of its own, so a banner that took another player's colour would fail
  // in the second case.
  hudMode.playerColour[3] = 1;
  // The pulse is 0.75 + 0.25 * cos(2 * pi * (frame - 45) / 30 + pi). At 46 it starts near its low
  // point, about 0.51, straight after the full 1.0 of frame 45; at 60 it is back at 1.0 and at 75
  // it reaches 0.5.
  struct Case {
    int frame, player;
    float backdropAlpha, wordGrey;
    int firstWord;
  } const cases[] = {
      {0, 0, 0.0f, 1.0f, 31},
      {5, 3, 0.5f, 1.0f, 33},
      {10, 0, 1.0f, 1.0f, 31},
      {45, 1, 1.0f, 1.0f, 33},
      {46, 0, 1.0f, 0.75f + 0.25f * std::cos(2 * kPi / 30 + kPi), 31},
      {60, 0, 1.0f, 1.0f, 31},
      {75, 0, 1.0f, 0.5f, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frame " << c.frame << " player " << c.player);
    R().sprites.clear();
    DrawWinBanner(c.frame, c.player);
    const std::vector<Sprite> s = face_test::OfKind(2);
    // The order is fixed: backdrop, coloured number, white number, then the two word halves. The
    // indices below depend on it.
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(face_test::CellOf(s[0], 2), 20);
    EXPECT_EQ(s[0].x, 152.0f);
    EXPECT_EQ(s[0].y, 64.0f);
    EXPECT_NEAR(s[0].colour[3], c.backdropAlpha, 1e-6);
    EXPECT_EQ(face_test::CellOf(s[1], 2), 21 + c.player);
    EXPECT_EQ(face_test::CellOf(s[2], 2), 26 + c.player);
    const ColorF tint = Tint(hudMode.playerColour[c.player]);
    EXPECT_FLOAT_EQ(s[1].colour[0], tint.r);
    EXPECT_FLOAT_EQ(s[1].colour[2], tint.b);
    EXPECT_FLOAT_EQ(s[2].colour[0], 1.0f);
    for (const Sprite* n : {&s[1], &s[2]}) {
      EXPECT_EQ(n->x, 190.0f);
      EXPECT_EQ(n->y, 40.0f);
      EXPECT_EQ(n->h, 32.0f);
    }
    EXPECT_EQ(face_test::CellOf(s[3], 2), c.firstWord);
    EXPECT_EQ(face_test::CellOf(s[4], 2), c.firstWord + 1);
    EXPECT_EQ(s[3].x, 230.0f);
    // The first half is 60 wide from 230, so the second one joins it at 290 without a gap.
    EXPECT_EQ(s[4].x, 290.0f);
    for (const Sprite* w : {&s[3], &s[4]}) {
      EXPECT_EQ(w->w, 60.0f);
      EXPECT_EQ(w->h, 32.0f);
      EXPECT_NEAR(w->colour[0], c.wordGrey, 1e-5);
    }
  }
  R().sprites.clear();
  DrawWinBanner(20, 5);
  EXPECT_TRUE(R().sprites.empty()) << "no player, no banner";
}

// Looks for the coloured number alone, since its cell names the player: 22 is the second player.
bool HasBannerNumber(int player) {
  for (const Sprite& s : face_test::OfKind(2))
    if (face_test::CellOf(s, 2) == 21 + player) return true;
  return false;
}

TEST_F(ResultPieces, BattleAndWarsResultsShowTheWinnersBanner) {
  // No second sheet is needed, as the banner comes from common sheet 2.
  face_test::UseRecord(record_, kModeBattle, 2, 67, nullptr);
  roundPhase = 32;
  battleFlow = BattleFlow{};
  battleFlow.result = kBattleWin2;
  battleFlow.resultFrames = 12;
  BTaddPrintGame(nullptr);
  // Players count from 0, so the second player's win shows number 1, and WARS's winner 3 below is
  // the fourth player.
  EXPECT_TRUE(HasBannerNumber(1)) << "BATTLE's second player won";
  EXPECT_FALSE(HasBannerNumber(0));
  R().sprites.clear();
  battleFlow.result = kBattleDraw;
  BTaddPrintGame(nullptr);
  EXPECT_TRUE(face_test::OfKind(2).empty()) << "a draw has no banner";

  face_test::UseRecord(record_, kModeWars, 5, 100, nullptr);
  roundPhase = kWarsPhaseResult;
  warsFlow = WarsFlow{};
  warsFlow.winner = 3;
  warsFlow.phaseFrames = 30;
  R().sprites.clear();
  WRaddPrintGame(nullptr);
  EXPECT_TRUE(HasBannerNumber(3)) << "WARS's fourth player won";
}

// The speed level picks the character: level 4 must show picture cells 26 and 32, which are 22 + 4
// and 28 + 4.
TEST_F(ResultPieces, TrialResultShowsThePlayersFrameAtItsSpeedLevel) {
  face_test::UseRecord(record_, kModeTrial, 1, 52, &trial_.sheet);
  trialFlow = TrialFlow{};
  trialFlow.speedLevel[0] = 4;
  hudMode.playerColour[0] = 2;
  TRresultDraw(34);
  // Cells 10 to 21 are the frame and 22 to 33 the character pictures, white and tinted. Frame 34
  // must show none of them and frame 40 the whole box; the frames between are not pinned down.
  for (int cell : Cells(4)) EXPECT_FALSE(cell >= 10 && cell <= 33) << "not before the player box, cell " << cell;
  R().sprites.clear();
  TRresultDraw(40);
  const std::vector<int> cells = Cells(4);
  // Only presence is checked here; the order and rectangles are covered by the frame's own test.
  for (int want : {10, 11, 14, 15, 18, 19, 12, 13, 16, 17, 20, 21, 26, 32})
    EXPECT_NE(std::find(cells.begin(), cells.end(), want), cells.end()) << "cell " << want;
}

}  // namespace
