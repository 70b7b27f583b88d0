// Position analysis and static value: move planes, colour symmetry, game-over values and the
// move count.
#include <gtest/gtest.h>

#include "table/reversi/engine/korvex.h"
#include "table/reversi/engine/tests/position.h"

using namespace Korvex;
using reversi_test::RandomPosition;
using reversi_test::SetPosition;

namespace {

// The move planes are built from the line marks, not from a move generator: they must still
// name exactly the legal squares of both sides.
TEST(Analysis, MovePlanesNameExactlyTheLegalSquares) {
  std::mt19937 rng(3);
  int checked = 0;
  for (int i = 0; i < 400; ++i) {
    if (!RandomPosition(rng, 4 + static_cast<int>(rng() % 56))) continue;
    Analyse();
    for (int s = 10; s <= 80; ++s) {
      if (!OnBoard(s) || board.sq[s] != kEmpty) continue;
      const bool own = CountFlips(s) > 0;
      board.side ^= 3;
      const bool opp = CountFlips(s) > 0;
      board.side ^= 3;
      ASSERT_EQ(board.own[s] != 0, own) << "square " << s << " position " << i;
      ASSERT_EQ(board.opp[s] != 0, opp) << "square " << s << " position " << i;
    }
    ++checked;
  }
  EXPECT_GT(checked, 300);
}

TEST(Analysis, WhiteToMoveValuesLikeTheSwappedPositionWithBlack) {
  std::mt19937 rng(5);
  for (int i = 0; i < 200; ++i) {
    if (!RandomPosition(rng, 4 + static_cast<int>(rng() % 56))) continue;
    if (board.side != kWhite) {
      board.side ^= 3;
      board.diff = static_cast<int16_t>(-board.diff);
    }
    const int white = Score();
    uint8_t planeOwn[kPlaneSize];
    std::copy(std::begin(board.own), std::end(board.own), planeOwn);
    for (int s = 10; s <= 80; ++s)
      if (board.sq[s] == kBlack || board.sq[s] == kWhite) board.sq[s] ^= 3;
    board.side = kBlack;
    EXPECT_EQ(Score(), white) << i;
    for (int s = 10; s <= 80; ++s) EXPECT_EQ(static_cast<uint8_t>(board.own[s]), planeOwn[s]);
  }
}

TEST(Analysis, GameOverValues) {
  struct Case {
    const char* diagram;
    int side;
    int value;
  } cases[] = {
      // wipe-out with empty squares left
      {"**...... ........ ........ ........ ........ ........ ........ ........", kBlack, 9999},
      {"**...... ........ ........ ........ ........ ........ ........ ........", kWhite, -9999},
      // full board 40 to 24: 100 d + 3000
      {"******** ******** ******** ******** ******** oooooooo oooooooo oooooooo", kBlack, 4600},
      {"******** ******** ******** ******** ******** oooooooo oooooooo oooooooo", kWhite, -4600},
      // full board 32 to 32: draw
      {"******** ******** ******** ******** oooooooo oooooooo oooooooo oooooooo", kBlack, 0},
      // neither side can move with empties left: 3 black, 2 white, d = 1
      {"**...... ........ ........ ........ ........ ........ ........ *.....oo", kBlack, 3100},
      {"**...... ........ ........ ........ ........ ........ ........ *.....oo", kWhite, -3100},
  };
  for (const Case& c : cases) {
    SetPosition(c.diagram, c.side);
    ASSERT_FALSE(HasMove());
    EXPECT_EQ(Score(), c.value) << c.diagram << " side " << c.side;
    EXPECT_EQ(CountMoves(), -1);
    EXPECT_EQ(chosenMove, 255);
  }
}

TEST(Analysis, OneLegalMoveIsLeftInTheChosenMove) {
  // Black's only move is c1 (flipping b1); white has moves too.
  SetPosition("*o...... ........ ........ ........ ........ ........ ........ ........", kWhite);
  board.side = kBlack;
  board.diff = 0;
  EXPECT_EQ(CountMoves(), 1);
  EXPECT_EQ(chosenMove, Square(3, 1));
  SetupStart(false);
  EXPECT_EQ(CountMoves(), 4);
  EXPECT_EQ(chosenMove, 255);
}

TEST(Analysis, BlendedWeightsFollowTheSeed) {
  gameSeed = kInitialSeed;  // low byte 212
  BlendWeights();
  // a1's neighbour b1: (44 * 75 + 212 * 54) >> 8
  EXPECT_EQ(weights.square[1], (44 * 75 + 212 * 54) >> 8);
  EXPECT_EQ(weights.mobility[1], (44 * 172 + 212 * 148) >> 8);
  EXPECT_EQ(weights.mobility[0], 0);
  gameSeed = 0x100;  // u = 0: the default set
  BlendWeights();
  EXPECT_EQ(weights.square[1], 75);
  EXPECT_EQ(weights.pattern[1][0], 69);
  EXPECT_EQ(weights.pattern[15][0], 123);
  EXPECT_EQ(weights.pattern[16][0], 30);
}

TEST(Analysis, PatternIncrementsAsStated) {
  const auto& p = kDefaultWeights.pattern;
  EXPECT_EQ(std::vector<int>(p[1] + 1, p[1] + 5), (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(std::vector<int>(p[3] + 1, p[3] + 5), (std::vector<int>{0, 0, 4, 3}));
  EXPECT_EQ(std::vector<int>(p[15] + 1, p[15] + 5), (std::vector<int>{7, 6, 7, 6}));
  const int defaults[] = {0, 69, 57, 93, 69, 96, 93, 120};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i][0], defaults[i]);
  for (int i = 0; i < 32; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_EQ(p[i + 32][j], p[i][j]);
}

}  // namespace
