// BATTLE's result screen over the recording layer: PERFECT only with a winner, DRAW without, the
// sums when sums decided (two digits moved left to fit), the series count and the end menu, which
// two consoles go without.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "games/dicer/app/game.h"
#include "games/dicer/modes/battle_mode.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/screens/sheet_tables.h"
#include "games/dicer/tests/recorder.h"

namespace {

using face_test::R;
using face_test::Spelled;
using face_test::Sprite;

class BattleScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    face_test::Reset();
    face_test::UseRecord(record_, kModeBattle, 2, 67, nullptr);
    gameState = kStatePlay;
    roundPhase = 32;
    battleFlow = BattleFlow{};
    battleRights = BattleRights{};
    BTrightsReset();
  }
  void TearDown() override { modeRecord = nullptr; }
  static void Rows(std::vector<int> a, std::vector<int> b) {
    for (int i = 0; i < 4; ++i) battleRights.square[0][i + 1] = a[i], battleRights.square[1][i + 1] = b[i];
  }
  static std::string Drawn(int result, bool perfect, int resultFrames) {
    battleFlow.result = result;
    battleFlow.perfect = perfect;
    battleFlow.resultFrames = resultFrames;
    R().sprites.clear();
    BTaddPrintGame(nullptr);
    return Spelled(R().sprites);
  }
  // The leftmost glyph of the sums' line (y 150 to 172) on one side of the screen.
  static float SumLeft(bool right) {
    float left = 1e9f;
    for (const Sprite& s : R().sprites)
      if (s.y >= 148 && s.y < 160 && (s.x >= 240) == right) left = std::min(left, s.x);
    return left;
  }
  ModeRecord record_{};
};

TEST_F(BattleScreens, PerfectOnlyWithAWinnerAndDrawWithout) {
  Rows({2, 3, 4, 5}, {0, 0, 0, 0});
  const std::string perfect = Drawn(kBattleWin1, true, 61);
  EXPECT_NE(perfect.find("PERFECT"), std::string::npos) << perfect;
  EXPECT_NE(perfect.find("VS"), std::string::npos) << perfect;
  EXPECT_NE(perfect.find("NEXT"), std::string::npos) << perfect;
  EXPECT_EQ(Drawn(kBattleWin1, true, 60).find("PERFECT"), std::string::npos) << "not before result frame 61";
  Rows({2, 3, 0, 0}, {5, 0, 0, 0});
  const std::string draw = Drawn(kBattleDraw, true, 1);
  EXPECT_NE(draw.find("DRAW"), std::string::npos) << draw;
  EXPECT_EQ(draw.find("PERFECT"), std::string::npos) << draw;
  EXPECT_NE(draw.find("VS"), std::string::npos) << "a draw shows the count from its first frame";
}

TEST_F(BattleScreens, SumsShowOnlyWhenSumsDecidedAndTwoDigitsMoveLeft) {
  Rows({2, 3, 4, 5}, {6, 0, 0, 0});
  EXPECT_EQ(Drawn(kBattleWin1, false, 10).find("POINT"), std::string::npos) << "a full row decided";
  Rows({2, 3, 4, 0}, {6, 0, 0, 0});
  const std::string sums = Drawn(kBattleWin1, false, 10);
  EXPECT_NE(sums.find("9POINT"), std::string::npos) << sums;
  EXPECT_NE(sums.find("6POINT"), std::string::npos) << sums;
  const float one = SumLeft(false), other = SumLeft(true);
  Rows({6, 5, 4, 0}, {6, 0, 0, 0});
  const std::string two = Drawn(kBattleWin1, false, 10);
  EXPECT_NE(two.find("15POINT"), std::string::npos) << two;
  EXPECT_LT(SumLeft(false), one - 8.0f) << "two digits start further left";
  EXPECT_FLOAT_EQ(SumLeft(true), other) << "the other side's single digit stays";
}

// The side being set up shows its hints in its colour, the last one for the line the cursor is
// on: START, SPEED or NORMA; EXIT has none. The other side shows none.
TEST_F(BattleScreens, TheEditedSideShowsItsHintsForTheCursorsLine) {
  battleFlow.menuFrames = 20;
  battleFlow.colour[0] = 1, battleFlow.colour[1] = 4;
  battleFlow.panelSlide[0] = battleFlow.panelSlide[1] = 11;
  const auto hints = [] {
    R().sprites.clear();
    BTaddPrintMenu(nullptr);
    std::vector<int> out;
    for (const Sprite& s : face_test::OfKind(1)) {
      const int cell = face_test::CellOf(s, 1);
      if (dicer_sheets::HintWord(cell) != nullptr) out.push_back(cell);
    }
    return out;
  };
  const struct {
    int side, cursor;
    std::vector<int> want;
  } cases[] = {
      {0, kBattleCursorStart, {0, 3, 13, 30, 33}},
      {0, kBattleCursorSpeed, {0, 3, 13, 30, 32}},
      {1, kBattleCursorSquares, {1, 11, 21, 30, 31}},
      {1, kBattleCursorExit, {1, 11, 21, 30}},
  };
  for (const auto& c : cases) {
    battleFlow.editedSide = c.side, battleFlow.cursor = c.cursor;
    EXPECT_EQ(hints(), c.want) << "side " << c.side << ", cursor " << c.cursor;
  }
}

}  // namespace

TEST_F(BattleScreens, BetweenConsolesTheResultHasNoEndMenuAndNamesTheSecondPlayer) {
  netRole = kNetClient;
  battleFlow.versus = 2;
  Rows({2, 3, 4, 5}, {1, 0, 0, 0});
  const std::string won = Drawn(kBattleWin2, false, 61);
  netRole = kNetAlone;
  bool banner = false;
  for (const Sprite& s : face_test::OfKind(2)) banner |= face_test::CellOf(s, 2) == 22;
  EXPECT_TRUE(banner) << "the second player's number on the winner's banner";
  EXPECT_NE(won.find("VS"), std::string::npos) << won;
  EXPECT_EQ(won.find("NEXT"), std::string::npos) << "no end menu over the link: " << won;
  EXPECT_EQ(won.find("REPLAY"), std::string::npos) << won;
}

// The countdown's labels at y 120: "1P" at x 160, "COM" against the computer (else "2P") at x 290;
// on one console both blink, between consoles only the own one.
TEST_F(BattleScreens, BetweenConsolesOnlyTheOwnLabelBlinksInTheCountdown) {
  roundPhase = 4;
  battleFlow.countdown = 15;  // the blink at its faintest
  struct Case {
    int role;
    float leftAlpha, rightAlpha;
  };
  for (const Case c : {Case{kNetAlone, 0.5f, 0.5f}, Case{kNetHost, 0.5f, 1.0f}, Case{kNetClient, 1.0f, 0.5f}}) {
    netRole = c.role;
    battleFlow.versus = c.role == kNetAlone ? 1 : 2;
    R().sprites.clear();
    BTaddPrintGame(nullptr);
    netRole = kNetAlone;
    float left = -1.0f, right = -1.0f;
    std::vector<Sprite> leftGlyphs, rightGlyphs;
    for (const Sprite& s : R().sprites) {
      if (s.y < 110 || s.y > 130) continue;
      (s.x < 240 ? left : right) = std::max(s.x < 240 ? left : right, s.colour[3]);
      (s.x < 240 ? leftGlyphs : rightGlyphs).push_back(s);
    }
    EXPECT_FLOAT_EQ(left, c.leftAlpha) << c.role;
    EXPECT_FLOAT_EQ(right, c.rightAlpha) << c.role;
    EXPECT_EQ(Spelled(leftGlyphs), "1P") << c.role;
    EXPECT_EQ(Spelled(rightGlyphs), c.role == kNetAlone ? "COM" : "2P") << c.role;
  }
}

// A round that ends without a winner dims the screen from the end's own state: in from nothing
// over the end step's first 8 frames, then at 0.625 through the step and the result after it. A
// round with a winner does not dim.
TEST_F(BattleScreens, AnEndWithoutAWinnerDimsTheScreen) {
  const auto dim = [] {
    R().rects.clear();
    EndScreenDim();
    return R().rects.empty() ? -1.0f : R().rects[0].colour[3];
  };
  roundPhase = 1;
  GameEndStart(4);
  std::vector<float> alphas;
  for (int frame = 0; frame < 40; ++frame) {
    alphas.push_back(dim());
    common_EndPro();
  }
  EXPECT_EQ(roundPhase, 32) << "handed over to the result";
  for (int frame : {0, 4, 8, 20, 39}) {
    SCOPED_TRACE(frame);
    EXPECT_FLOAT_EQ(alphas[frame], std::min(0.625f, float(frame) * 0.078125f));
  }
  roundPhase = 1;
  battleFlow.result = kBattleWin1;
  GameEndStart(2);
  EXPECT_FLOAT_EQ(dim(), -1.0f) << "a winner's end";
}

// While a replay plays, its menu shows bottom right: "REPLAY" and CIRCLE "EXIT", blinking every
// 12 frames; the live round shows none.
TEST_F(BattleScreens, AReplayShowsItsMenu) {
  const auto row = [](float y) {
    std::vector<Sprite> glyphs;
    for (const Sprite& s : R().sprites)
      if (s.y == y) glyphs.push_back(s);
    return Spelled(glyphs);
  };
  roundPhase = 1;
  for (bool replaying : {true, false})
    for (int frame : {0, 12}) {
      SCOPED_TRACE(testing::Message() << replaying << " " << frame);
      battleFlow.replaying = replaying;
      battleFlow.frames = frame;
      R().sprites.clear();
      BTaddPrintGame(nullptr);
      const bool lit = replaying && frame == 0;
      EXPECT_EQ(row(200), lit ? "REPLAY" : "");
      EXPECT_EQ(row(225), lit ? "EXIT" : "");
      int circles = 0;
      for (const Sprite& s : face_test::OfKind(1)) circles += face_test::CellOf(s, 1) == 41 && s.x == 360 && s.y == 218;
      EXPECT_EQ(circles, replaying ? 1 : 0);
    }
}
