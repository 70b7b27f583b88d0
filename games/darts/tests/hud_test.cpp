// The head-up display's cells with the layer's sprite call recorded: darts in hand, the last three
// score digits, the rule banner's 90 frames, a dart's result, the two-player game over and the
// credits screen.
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/v2dbase.h"
#include "engine/kit/kitsheet.h"
#include "games/darts/darts_game.h"
#include "games/darts/darts_hud.h"
#include "games/darts/darts_play.h"
#include "games/darts/tests/darts_fixture.h"

using vlib::graphics::v2dBase;

namespace {

struct Drawn {
  int cell;
  float x, y, width, height;
};
// The wrapped sprite call appends here in drawing order, so an index into the record is also a
// position in the paint order. It outlives a single draw and must be emptied before a new one is
// judged.
std::vector<Drawn> gDrawn;

}  // namespace

// Cell n lies at texel (n, 0), so a sprite's source names its cell.
extern "C" void __wrap__ZN4vlib8graphics7v2dBase16DrawSpriteScaledEPKfS3_iS3_iff(
    v2dBase*, const float* rect, const float* source, int, const float*, int, float, float) {
  // The cell number is read back from the source's left edge; the arguments after the source are
  // dropped, so no test here can check them.
  gDrawn.push_back({int(source[0]), rect[0], rect[1], rect[2], rect[3]});
}

namespace {

class Hud : public ::testing::Test {
 protected:
  void SetUp() override {
    // Numbers 0 to 163 reach just past the highest cell the tests look up, 163.
    for (int n = 0; n < 164; ++n) cells_.push_back({0, float(n), 0, 8, 8, 0});
    // The sheet is given the vector's storage, so it is set up only after the last push_back,
    // which could still move the cells.
    vlibPictureSheet::Init(&sheet_, 1, textures_, cells_.data(), int(cells_.size()));
    kitSheet = &sheet_;
    kitLayerFront = &layer_;
    gDrawn.clear();
  }
  void TearDown() override {
    // The sheet and layer are members of the fixture, so the globals must let go of them before it
    // is destroyed.
    kitSheet = nullptr;
    kitLayerFront = nullptr;
  }
  static std::vector<Drawn> Cells(int cell) {
    std::vector<Drawn> out;
    for (const Drawn& d : gDrawn)
      if (d.cell == cell) out.push_back(d);
    return out;
  }
  // Each call also advances the display's own counters, such as the rule banner's, so the number
  // of draws matters.
  static std::vector<Drawn> Draw() {
    gDrawn.clear();
    PLdrawGame();
    return gDrawn;
  }
  std::vector<kitCell> cells_;
  std::int32_t textures_[1] = {0};
  vlibPictureSheet sheet_{};
  v2dBase layer_;
};

TEST_F(Hud, DartsInHand) {
  freshGame(kRuleCountUp, 2);
  dartsGame.currentPlayer = 1;
  Draw();
  const std::vector<Drawn> icons = Cells(98);
  ASSERT_EQ(icons.size(), 3u);
  // With the 24-pixel step that darts_check probes between darts in hand, the third icon at 54
  // puts the first at 6.
  EXPECT_EQ(icons[2].y, 54.0f);
  EXPECT_EQ(icons[0].x, 63.0f);
  dartsGame.dartIndex = 2;
  Draw();
  EXPECT_TRUE(Cells(98).empty());
}

TEST_F(Hud, LastThreeScoreDigits) {
  freshGame(kRuleCricket, 2);
  // 1234 keeps its last three digits, 234, and digit d is cell 103 + d, which gives cells 105, 106
  // and 107.
  dartsGame.score[1] = 1234;
  Draw();
  std::vector<Drawn> column;
  for (const Drawn& d : gDrawn)
    if (d.x == 405.0f && d.cell >= 103 && d.cell <= 112) column.push_back(d);
  ASSERT_EQ(column.size(), 3u);
  EXPECT_EQ(column[0].cell, 105);
  EXPECT_EQ(column[1].cell, 106);
  EXPECT_EQ(column[2].cell, 107);
  EXPECT_EQ(column[2].y, 76.0f);
}

// Cricket names its seven targets over the mark columns; the other rules have no columns to name.
TEST_F(Hud, CricketNamesItsTargets) {
  for (int rule : {kRuleCountUp, kRuleZeroOne, kRuleCricket}) {
    freshGame(rule, 2);
    Draw();
    const std::vector<Drawn> names = Cells(163);
    ASSERT_EQ(names.size(), rule == kRuleCricket ? 1u : 0u) << rule;
    if (names.empty()) continue;
    EXPECT_EQ(names[0].x, 458.0f) << "beside player 1's first mark";
    EXPECT_EQ(names[0].y, 90.0f) << "from the 20's row";
  }
}

TEST_F(Hud, RuleBannerShowsNinetyFramesThenTheTurn) {
  freshGame(kRuleZeroOne, 2);
  // freshGame leaves the banner already over, so its count is set back to replay it.
  dartsGame.bannerFrames = 0;
  int shown = 0;
  // Ten draws more than the banner lasts show that it disappears and that its count stops at 90.
  for (int i = 0; i < 100; ++i) {
    Draw();
    shown += !Cells(129).empty();
  }
  EXPECT_EQ(shown, 90);
  EXPECT_EQ(dartsGame.bannerFrames, 90);
  EXPECT_EQ(dartsGame.turnIntroTimer, 90);
  EXPECT_FALSE(Cells(135).empty());  // the turn announcement
  dartsGame.introTime = 5.0f;        // the display waits until the flight's clock is above 5
  EXPECT_TRUE(Draw().empty());
}

TEST_F(Hud, DartResults) {
  struct Case {
    int rule;
    float distSq;
    int target, points, bust, noScore, lastMarks;
    std::vector<int> cells, absent;
  };
  // The squared distance picks the ring: with the radii in darts_check, 2 is inside the inner bull
  // (under 4), 160 in the treble (144 to 196), 300 in the outer single (196 to 400), 450 in the
  // double (400 to 576) and 700 off the board. A cricket dart at 12, which is no cricket target,
  // gets the same cell 144 as a miss.
  const Case cases[] = {
      {kRuleCountUp, 700, 20, 0, 0, 0, 0, {144}, {141, 146}},
      {kRuleCountUp, 160, 20, 60, 0, 0, 0, {141, 157, 146, 125, 115, 121}, {144}},
      {kRuleZeroOne, 300, 19, 19, 1, 0, 0, {161, 160, 142}, {146}},
      {kRuleZeroOne, 2, 25, 50, 0, 0, 0, {159, 146, 126, 120}, {141}},
      {kRuleCricket, 300, 12, 0, 0, 0, 0, {144}, {145}},
      {kRuleCricket, 450, 18, 0, 0, 1, 5, {145, 118, 156, 162}, {146}},
  };
  for (const Case& c : cases) {
    freshGame(c.rule, 2);
    dartsGame.resultTimer = 10;
    dartsGame.lastDistSq = c.distSq;
    dartsGame.dartTarget = c.target, dartsGame.dartPoints = c.points, dartsGame.bust = std::uint8_t(c.bust);
    dartsGame.noScore = c.noScore, dartsGame.lastMarks = c.lastMarks;
    Draw();
    for (int cell : c.cells) EXPECT_FALSE(Cells(cell).empty()) << "rule " << c.rule << " d " << c.distSq << " cell " << cell;
    for (int cell : c.absent) EXPECT_TRUE(Cells(cell).empty()) << "rule " << c.rule << " d " << c.distSq << " cell " << cell;
  }
}

TEST_F(Hud, TwoPlayerGameOverMarksTheWinner) {
  freshGame(kRuleCountUp, 2);
  dartsGame.gameOver = 1;
  // Rank 0 is the winner, here player 1, whose label is cell 137 + 1.
  dartsGame.rank[0] = 1, dartsGame.rank[1] = 0;
  Draw();
  EXPECT_FALSE(Cells(132).empty());
  EXPECT_FALSE(Cells(138).empty());
  const std::vector<Drawn> winner = Cells(150);
  // The winner's mark is drawn twice: once in the panel, then over the winner's score column, at
  // 405 for player 1.
  ASSERT_EQ(winner.size(), 2u);
  EXPECT_EQ(winner[1].x, 405.0f);
  // 2 is a draw: the ranks still name a winner, yet the mark must be gone.
  dartsGame.gameOver = 2;
  Draw();
  EXPECT_FALSE(Cells(143).empty());
  EXPECT_TRUE(Cells(150).empty());
}

TEST_F(Hud, PausePanelHighlightsTheCursor) {
  freshGame(kRuleCountUp, 2);
  dartsGame.pauseCursor = 1;
  // The panel is drawn without Draw(), so the record is emptied by hand.
  gDrawn.clear();
  drawPausePanel();
  ASSERT_EQ(gDrawn.size(), 3u);
  EXPECT_EQ(gDrawn[2].cell, 148);
}

// The credits screen: its four background pictures, then eleven entries in a grid of three columns
// (four rows, the third column three), each with its caption picture at the frame's corner.
TEST_F(Hud, CreditsBackgroundAndCaptionGrid) {
  gDrawn.clear();
  drawCredits();
  // Captions run down each column 48 pixels apart: 81 at 72 and 84 three rows lower at 216. Only
  // the first and last of each column are listed.
  const struct {
    int cell;
    float x, y;
  } kPlaces[] = {{34, 0, 0},     {6, 328, 0},    {92, 24, 8},    {3, 0, 258},
                 {81, 8, 72},    {84, 8, 216},   {85, 176, 72},  {88, 176, 216},
                 {89, 336, 72},  {91, 336, 168}};
  for (const auto& p : kPlaces) {
    const std::vector<Drawn> drawn = Cells(p.cell);
    ASSERT_EQ(drawn.size(), 1u) << "cell " << p.cell;
    EXPECT_EQ(drawn[0].x, p.x) << "cell " << p.cell;
    EXPECT_EQ(drawn[0].y, p.y) << "cell " << p.cell;
  }
}

}  // namespace
