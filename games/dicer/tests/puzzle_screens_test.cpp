// PUZZLE's screens over the recording layer: when the select panel and its help line appear, the
// stage list of each set, the record's colours, the step gauge and the ready caption's slide.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/kit/kitsheet.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/field/field.h"
#include "games/dicer/modes/puzzle_mode.h"
#include "games/dicer/puzzle/puzzle.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/sheet_tables.h"
#include "games/dicer/tests/recorder.h"

namespace {

using face_test::R;
using face_test::Spelled;
using face_test::Sprite;

// The kind under which the recorder files PUZZLE's own sheet. The glyphs of the texts are looked
// up under kind 0 instead, so the cell numbers of the two must not be mixed.
constexpr int kPuzzleSheet = 10;

class PuzzleScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    face_test::Reset();
    face_test::UseRecord(record_, kModePuzzle, 1, 0, &sheet_.sheet);
    gameState = kStateSubMenu;
    roundPhase = 2;
    puzzle = PuzzleState{};
    // Total and steps left start equal, so no step counts as used until a test changes one of
    // them.
    puzzle.stepTotal = 5;
    walkers[0].stepsLeft = 5;
    MessageInit("", "HELP");
  }
  // The record is a member of the fixture and dies with it, so the global pointer to it has to go
  // first.
  void TearDown() override { modeRecord = nullptr; }

  // The sheet cells drawn, in order.
  static std::vector<int> Cells() {
    std::vector<int> cells;
    for (const Sprite& s : face_test::OfKind(kPuzzleSheet)) cells.push_back(face_test::CellOf(s, kPuzzleSheet));
    return cells;
  }
  static int CountOf(const std::vector<int>& cells, int cell) { return int(std::count(cells.begin(), cells.end(), cell)); }
  // The glyphs come back run together without spaces, which is why the tests search for strings
  // such as "STAGESELECT" or a whole row of joined numbers.
  static std::string Text() { return Spelled(R().sprites); }
  // A write into any recorded area counts; the text itself is not compared.
  static bool HelpWritten() {
    for (const auto& a : R().areas)
      if (!a.writes.empty()) return true;
    return false;
  }

  ModeRecord record_{};
  face_test::KindSheet sheet_{kPuzzleSheet, kPuzzleSheet * 100};
};

TEST_F(PuzzleScreens, PanelFromTheThirdFrameAndTheHelpLineFromTheTwentySixth) {
  // Each threshold is tested from both sides: frames 2 and 3 for the panel, 25 and 26 for the help
  // line.
  struct Case {
    int frame;
    bool panel, help;
  } const cases[] = {{1, false, false}, {2, false, false}, {3, true, false}, {25, true, false}, {26, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    face_test::Reset();
    puzzleFlow.selectFrames = c.frame;
    PZselectOverlay(nullptr);
    EXPECT_EQ(Text().find("STAGESELECT") != std::string::npos, c.panel) << Text();
    EXPECT_EQ(HelpWritten(), c.help);
  }
}

TEST_F(PuzzleScreens, FixedListShowsTwentyNumbersWithArrowsTodayTenWithout) {
  puzzleFlow.selectFrames = 40;  // slid in
  PZdrawSelectPanel(40);
  EXPECT_NE(Text().find("1234567891011121314151617181920"), std::string::npos) << Text();
  std::vector<int> cells = Cells();
  EXPECT_EQ(CountOf(cells, 5), 0) << "no up arrow at the top";
  EXPECT_EQ(CountOf(cells, 6), 1) << "more rows below";

  face_test::Reset();
  // The last possible top: five rows of four numbers from 81 end at stage 100, so only the up
  // arrow is left.
  puzzle.listTop = 81;
  PZdrawSelectPanel(40);
  EXPECT_NE(Text().find("81-100"), std::string::npos) << Text();
  cells = Cells();
  EXPECT_EQ(CountOf(cells, 5), 1);
  EXPECT_EQ(CountOf(cells, 6), 0) << "the last rows";

  face_test::Reset();
  // The set and its stage count have to change together. The list top is still 81 from the case
  // above, yet this list starts at 1, so the top has no effect on it.
  puzzle.set = 1;
  puzzle.stageCount = kTodayStages;
  PZdrawSelectPanel(40);
  EXPECT_NE(Text().find("TODAY'S12345678910"), std::string::npos) << Text();
  EXPECT_EQ(Text().find("11"), std::string::npos);
  cells = Cells();
  EXPECT_EQ(CountOf(cells, 5) + CountOf(cells, 6), 0);
}

// The list's numbers read apart: in every row a clear gap between two numbers, however many
// digits they have, and stage 100 ends inside the inner box (x 296 to 464).
TEST_F(PuzzleScreens, ListNumbersKeepAGapAndStayInTheirBox) {
  for (const int top : {1, 81}) {
    SCOPED_TRACE(top);
    face_test::Reset();
    puzzle.listTop = top;
    PZdrawSelectPanel(40);
    std::map<int, std::vector<std::pair<float, float>>> rows;  // row: glyph spans (outline passes too)
    for (const Sprite& s : R().sprites) {
      const int cell = face_test::CellOf(s, 0);
      // Keeps the glyphs inside the list's area and sorts them into rows 24 units high. The cast
      // comes before the division: y 102 gives 24 / 24 = row 1, y 189 gives 111 / 24 = row 4.
      if (cell >= 38 && cell <= 98 && s.x >= 300 && s.y >= 78 && s.y < 190) rows[int(s.y - 78) / 24].push_back({s.x, s.x + s.w});
    }
    // Without this check an empty map would pass, since the loop below would have nothing to test.
    ASSERT_EQ(rows.size(), 5u);
    for (auto& [y, spans] : rows) {
      std::sort(spans.begin(), spans.end());
      int gaps = 0;  // between the row's four numbers; the digits of one number stand closer
      // With the spans in order of their left edges, a distance of 6 or more marks the step to the
      // next number. Outline copies of a glyph overlap, so their distance is negative and adds
      // nothing; four numbers leave three gaps.
      for (std::size_t i = 1; i < spans.size(); ++i) gaps += spans[i].first - spans[i - 1].second >= 6.0f ? 1 : 0;
      EXPECT_EQ(gaps, 3) << "row " << y << ": the numbers run together";
      EXPECT_LE(spans.back().second, 464.0f) << "row " << y;
    }
  }
}

TEST_F(PuzzleScreens, RecordShowsStepsUsedPinkWhenStepsWereLeft) {
  // A negative result holds the steps left over: -3 of 5 steps shows 5 - 3 = 2 in pink. Result 2
  // is a clear with none left and shows all 5; 0 is no clear and shows no number. EXIT, the next
  // text, closes the number in the comparison.
  struct Case {
    int result;
    const char* shown;
    bool pink;
  } const cases[] = {{-3, "RECORD2EXIT", true}, {2, "RECORD5EXIT", false}, {0, "RECORDEXIT", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    face_test::Reset();
    puzzle.shownResult = c.result;
    PZdrawSelectPanel(40);
    const std::string text = Text();
    const std::size_t at = text.find("RECORD");
    // Has to stop the test, because substr throws when it is given npos as its start.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at, std::string(c.shown).size()), c.shown);
    bool pinkSeen = false;
    for (const Sprite& s : R().sprites) pinkSeen |= s.colour[0] > 0.99f && s.colour[1] > 0.76f && s.colour[1] < 0.77f;
    EXPECT_EQ(pinkSeen, c.pink);
  }
}

TEST_F(PuzzleScreens, StepGaugeFillsTwoColumnPairsAndMarksTheUsedSteps) {
  // The first pair of columns, on the right from x 436, takes 10 steps, and the remaining 4 go to
  // the second. 14 - 11 = 3 steps carry the mark of a used step.
  puzzle.stepTotal = 14;
  walkers[0].stepsLeft = 11;
  PZdrawStepGauge(0);
  int first = 0, second = 0;
  for (const Sprite& s : face_test::OfKind(kPuzzleSheet)) {
    const int cell = face_test::CellOf(s, kPuzzleSheet);
    if (cell != 16 && cell != 17) continue;
    (s.x >= 436 ? first : second) += 1;
  }
  EXPECT_EQ(first, 10);
  EXPECT_EQ(second, 4);
  const std::vector<int> cells = Cells();
  EXPECT_EQ(CountOf(cells, 14) + CountOf(cells, 15), 3) << "14 steps, 11 left";

  face_test::Reset();
  // At 30 only half of the 14 steps are in place, which gives 7 sprites.
  PZdrawStepGauge(30);
  EXPECT_EQ(CountOf(Cells(), 16) + CountOf(Cells(), 17), 7) << "half way through the drop-in";
}

TEST_F(PuzzleScreens, StageCaptionSlidesInRestsAndSlidesOut) {
  struct Case {
    int k;
    // k counts down. The caption comes from the right by 32 units a step, 272 at 38 and 176 at 35,
    // rests at 80 until 13 and then leaves to the left.
    float x;  // where "STAGE" starts, while it is wholly on the screen
  } const cases[] = {{38, 80 + 192}, {35, 80 + 96}, {30, 80}, {20, 80}, {13, 80}, {10, 80 - 7}, {8, 80 - 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    face_test::Reset();
    PZstageCaption(c.k);
    ASSERT_FALSE(R().sprites.empty());
    EXPECT_NE(Text().find("STAGE"), std::string::npos);
    float left = 1e9f;
    // The leftmost sprite gives the caption's start. The start value is far off the screen, so the
    // check above that something was drawn has to come first.
    for (const Sprite& s : R().sprites) left = std::min(left, s.x);
    EXPECT_NEAR(left, c.x, 3.0f);
  }
  face_test::Reset();
  PZstageCaption(0);
  EXPECT_TRUE(R().sprites.empty());
}

}  // namespace
