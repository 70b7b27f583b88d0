// The expression rules: evaluation in single precision, the input rules and taking panels back.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "games/digito/tests/digito_fixture.h"
#include "platform/kernel/log.h"

namespace {

// Tests the expression rules from two sides. Rows written straight into the grid go to
// EvalExpression or CheckAnswer, so even rows a player could not enter are evaluated; step strings
// go through PlaceCell and PlaceOp, so that refusals show. The take-back tests run kMoveFrames
// between moves, because a slot or cell is released only when its panel has arrived.
struct EvalCase {
  const char* text;
  bool correct;
};

TEST(Evaluation, ZeroCheckJudgesEachExpression) {
  // Multiplication and division bind tighter and run left to right: 8/4x2-4 is 2x2-4 = 0. A digit
  // beside a parenthesis multiplies, so 2(3-1)-4 is 2x2-4 = 0. A row that cannot be evaluated
  // counts as a miss.
  const EvalCase cases[] = {
      {"3+4-7=", true},      {"7-3-4=", true},      {"2x3-6=", true},     {"6-2x3=", true},
      {"8/4x2-4=", true},    {"9/3/3-1=", true},    {"1/3x3-1=", true},   {"2(3-1)-4=", true},
      {"(1+1)2-4=", true},   {"1-1/3-2/3=", false}, {"4/0-1=", false},    {"5/(3-3)=", false},
      {"3+4-8=", false},     {"9-(4+5)=", true},    {"2x(3-1)-4=", true}, {"8/(1+1)-4=", true},
  };
  for (const EvalCase& c : cases) {
    Game g;
    g.Write(c.text);
    // CheckAnswer takes the slot of the equals sign, the last one written: 5 for 3+4-7=.
    g.game.CheckAnswer(g.game.exprLength - 1);
    EXPECT_EQ(g.game.state, c.correct ? 6 : 7) << c.text;
    ASSERT_EQ(g.view.marks.size(), 1u) << c.text;
    EXPECT_EQ(g.view.marks[0].first, c.correct ? 0 : 1) << c.text;
    EXPECT_EQ(g.view.sounds.back() == kSeMiss, !c.correct) << c.text;
  }
}

TEST(Evaluation, SinglePrecisionLeavesTheThirdsApart) {
  Game g;
  g.Write("1-1/3-2/3=");
  const DigitoPanel* r = g.Eval();
  ASSERT_NE(r, nullptr);
  // In single precision 1-1/3 rounds to 0.66666663 and 2/3 to 0.66666669, one step of 2^-24 apart.
  // The difference is therefore not zero, which is why this row is a miss in the table above.
  EXPECT_FLOAT_EQ(r->value, -5.96046448e-8f);
}

TEST(Evaluation, ZeroDenominatorCannotBeEvaluated) {
  // The zero may be a digit, a group worth 0, or a divisor that follows an earlier quotient.
  for (const char* row : {"4/0-1=", "5/(3-3)=", "6/2/0=", "6/2x3/(1-1)="}) {
    Game g;
    g.Write(row);
    EXPECT_EQ(g.Eval(), nullptr) << row;
  }
}

TEST(Evaluation, RowsBreakingTheInputRulesGiveNullOrAValue) {
  const char* const rows[] = {"=", "+", "x3=", "3x=", "3/=", "((3))=", "3)=", "(3", "33=", "3++4=", "/", ")(",
                              "3x(", "3/(4", "1+2+3+4+5+6+7", "(((((((", "3/3/3/3/3/3/0="};
  for (const char* row : rows) {
    Game g;
    g.Write(row);
    const DigitoPanel* r = g.Eval();
    // Either outcome is accepted for a malformed row, but a result must be a panel still in use,
    // not a freed one.
    if (r != nullptr) {
      EXPECT_TRUE(r->used) << row;
    }
  }
}

TEST(Evaluation, CorrectVoiceFollowsTheLength) {
  struct Case {
    // Counting the equals sign, 6 slots give sound 12, 8 and 10 give 13, 12 give 14 and 13 give
    // 15.
    const char* text;
    int se;
  } cases[] = {{"3+4-7=", 12}, {"1+2-3=", 12}, {"1+2+3-6=", 13}, {"1+1+1+1-4=", 13}, {"1+1+1+1+1-5=", 14}, {"1(1+1+1+1)-4=", 15}};
  for (const Case& c : cases) {
    Game g;
    g.Write(c.text);
    g.game.CheckAnswer(g.game.exprLength - 1);
    EXPECT_EQ(g.view.sounds.back(), c.se) << c.text;
  }
}

TEST(Evaluation, OpenGroupIsAMissWhateverTheValue) {
  Game g;
  g.Write("(3-3=");
  // Write leaves the parenthesis state alone, so the open group has to be declared here. The row
  // is worth 3-3 = 0 and would otherwise count as correct.
  g.game.OpenParen();
  g.game.CheckAnswer(4);
  EXPECT_EQ(g.game.state, 7);
}

TEST(Stack, TheTwentyFirstPushIsDroppedAndLogged) {
  const std::string path = ::testing::TempDir() + "digito_stack.log";
  // A log left by an earlier run could already hold the text searched for below.
  std::remove(path.c_str());
  platform::setLogFile(path.c_str());
  DigitoStack stack;
  DigitoPanel panels[21] = {};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(stack.Push(&panels[i]), 1);
  // The refused push must leave count and top alone: the next Pop returns panel 19, not 20.
  EXPECT_EQ(stack.Push(&panels[20]), 0);
  EXPECT_EQ(stack.count, 20);
  EXPECT_EQ(stack.Pop(), &panels[19]);
  platform::setLogFile("");
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("stack over\n"), std::string::npos);
  DigitoStack empty;
  EXPECT_EQ(empty.Pop(), nullptr);
  EXPECT_EQ(empty.count, 0);
}

// A board of ones on every cell, so that digits can be placed from anywhere.
Game Ones() {
  Game g;
  for (int c = 0; c < kBoardCells; ++c) g.game.AddPanel(1, kGridBoard, c, kStartShown);
  return g;
}

TEST(InputRules, PlacesAndRefusals) {
  // Each row: the steps ("d" digit from the next cell, or an operator sign), then whether the last
  // step is accepted.
  struct Case {
    // The slot limits leave room to finish the row. An operator at 11 would need its digit at 12,
    // which is refused. One at 10 is followed by a digit at 11, but in an open group the closing
    // parenthesis would then take 12, the last slot shown here to accept equals.
    const char* steps;
    bool accepted;
    const char* why;
  } cases[] = {
      {"d", true, "a digit opens the row"},
      {"dd", false, "two digits side by side"},
      {"+", false, "an operator first"},
      {"d+x", false, "an operator after an operator"},
      {"(+", false, "an operator after an open parenthesis"},
      {"d(", true, "an open parenthesis after a digit"},
      {"d+d+d+d(", true, "open parenthesis at slot 7"},
      {"d+d+d+d+(", false, "open parenthesis at slot 8"},
      {"d+(d)", false, "close parenthesis right after 1+(5"},
      {"(d+d)", true, "close parenthesis after a group"},
      {"(d+d=", false, "equals inside a group"},
      {"(d+d)+(", false, "a second open parenthesis after the group"},
      {"(d+(", false, "a second open parenthesis inside the group"},
      {"d+d=", true, "equals at slot 3"},
      {"d=", false, "equals at slot 1"},
      {"d+d+d+d+d+d", true, "a digit at slot 10"},
      {"d(d+d)+d+d+d", true, "a digit at slot 11"},
      {"d(d+d+d+d+d)d", false, "a digit at slot 12"},
      {"d(d+d)+d+d+d=", true, "equals at slot 12"},
      {"d(d+d+d+d+d)=", true, "equals at slot 12 after a group"},
      {"d(d+d)+d+d+d+", false, "an operator at slot 12"},
      {"d+d+d+d+d+d+", false, "an operator at slot 11"},
      {"d+d+d+d+d+d=", true, "equals at slot 11"},
      {"(d+d+d+d+d-", false, "an operator at slot 10 in an open group"},
      {"(d+d+d+d)d-", true, "an operator at slot 10 after the group"},
  };
  const std::string signs = "+-x/()=";
  for (const Case& c : cases) {
    Game g = Ones();
    int cell = 0, last = 0;
    for (const char* s = c.steps; *s != '\0'; ++s) {
      // No frames run between steps, so a slot counts as filled while its panel is still flying
      // there.
      last = *s == 'd' ? g.PlaceCell(cell++) : g.PlaceOp(kPlus + int(signs.find(*s)));
      if (s[1] != '\0') {
        // Only the last step is under test. A refusal before it would leave the row shorter than
        // the case describes.
        ASSERT_EQ(last, 1) << c.why << " at step " << (s - c.steps);
      }
    }
    EXPECT_EQ(last, c.accepted ? 1 : 0) << c.why;
  }
}

TEST(InputRules, TakingBackParenthesesFreesAndReopens) {
  Game g = Ones();
  ASSERT_EQ(g.PlaceOp(kOpen), 1);
  // The state is 0 with no group, 1 with one open and 2 once it is closed.
  EXPECT_EQ(g.game.ParenState(), 1);
  ASSERT_EQ(g.TakeBackLast(), 1);
  EXPECT_EQ(g.game.ParenState(), 0);
  // Slot 0 stays taken until the returning panel has landed; only then can the parenthesis be
  // placed again.
  g.Frames(kMoveFrames);
  EXPECT_EQ(g.game.expr[0], -1);
  EXPECT_EQ(g.PlaceOp(kOpen), 1);
  g.PlaceCell(0), g.PlaceOp(kPlus), g.PlaceCell(1);
  g.Frames(kMoveFrames);
  ASSERT_EQ(g.PlaceOp(kClose), 1);
  EXPECT_EQ(g.game.ParenState(), 2);
  EXPECT_EQ(g.PlaceOp(kOpen), 0);
  ASSERT_EQ(g.TakeBackLast(), 1);
  EXPECT_EQ(g.game.ParenState(), 1);
  g.Frames(kMoveFrames);
  // Taking back the closing parenthesis reopened the group, so equals is refused until it is
  // closed again.
  EXPECT_EQ(g.PlaceOp(kEquals), 0);
  EXPECT_EQ(g.PlaceOp(kClose), 1);
}

TEST(InputRules, DigitGoesHomeUnlessTheHomeWasRefilled) {
  Game g = Ones();
  ASSERT_EQ(g.PlaceCell(5), 1);
  const int index = g.game.expr[0];
  EXPECT_EQ(g.game.board[5], index);  // kept until the panel has arrived
  g.Frames(kMoveFrames);
  EXPECT_EQ(g.game.board[5], -1);
  EXPECT_EQ(g.game.refill[5], 150);  // level 4 of the endless board
  EXPECT_EQ(g.game.panels[index].home, 5);
  g.game.panels[index].value = 42;   // as an evaluation leaves it
  ASSERT_EQ(g.TakeBackLast(), 1);
  EXPECT_EQ(g.game.panels[index].value, 1.0f);  // the kind again
  EXPECT_EQ(g.game.board[5], index);
  // Coming home also cancels the refill, or a new panel would later be due on an occupied cell.
  EXPECT_EQ(g.game.refill[5], -1);
  g.Frames(kMoveFrames);
  EXPECT_EQ(g.game.expr[0], -1);
  EXPECT_EQ(g.game.panels[index].grid, kGridBoard);

  ASSERT_EQ(g.PlaceCell(5), 1);
  g.Frames(kMoveFrames);
  g.game.AddPanel(7, kGridBoard, 5, kStartShown);  // the refill came first
  // Cell 5 now belongs to the 7, so the digit stays in the row and exprLength stays 1.
  EXPECT_EQ(g.TakeBackLast(), 0);
  EXPECT_EQ(g.game.panels[index].grid, kGridExpr);
  EXPECT_EQ(g.game.exprLength, 1);
}

TEST(InputRules, OperatorIsRefusedWhenThePanelTableIsFull) {
  Game g = Ones();
  // With a digit in slot 0 both plus and an open parenthesis would normally be accepted, so the
  // refusals below come from the full table alone.
  g.PlaceCell(0);
  g.Frames(kMoveFrames);
  while (g.game.PanelCount() < kPanelSlots) g.game.AddPanel(kBlank, kGridExpr, 13, kStartShown);
  // The filler panels were all put in slot 13. Clearing its index makes the slot read empty while
  // the panels still occupy the table.
  g.game.expr[13] = -1;
  const int paren = g.game.ParenState();
  EXPECT_EQ(g.PlaceOp(kPlus), 0);
  EXPECT_EQ(g.game.expr[1], -1);
  EXPECT_EQ(g.game.exprLength, 1);
  // The parenthesis state may change only after a panel was found, or the refused sign would leave
  // a group open.
  EXPECT_EQ(g.PlaceOp(kOpen), 0);
  EXPECT_EQ(g.game.ParenState(), paren);
}

}  // namespace
