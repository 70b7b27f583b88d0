// Position analysis and static value: move planes, colour symmetry, game-over values and the
// move count.
#include <gtest/gtest.h>

#include <vector>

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

// A pattern record is {weight, increment along the down-left diagonal, the vertical, the
// down-right diagonal, the horizontal}; its index holds the disc's line bits as the line table
// names them (each line group: step, bit, start squares, 0). A square next to the disc gets an
// increment along a line exactly when the disc can be flipped along it, in both weight sets;
// bits 0x20 and up do not change the record, and more lines never weigh less.
TEST(Analysis, PatternIncrementsFollowTheLineBits) {
  const auto slotOfStep = [](int step) { return step == 8 ? 1 : step == 9 ? 2 : step == 10 ? 3 : step == 1 ? 4 : -1; };
  int bitOfSlot[5] = {};
  for (const uint8_t* g = kLineTable; *g != 0;) {
    ASSERT_NE(slotOfStep(g[0]), -1) << "line step " << int(g[0]);
    bitOfSlot[slotOfStep(g[0])] = g[1];
    for (g += 2; *g != 0; ++g) {
    }
    ++g;
  }
  EXPECT_EQ(bitOfSlot[1] | bitOfSlot[2] | bitOfSlot[3] | bitOfSlot[4], 15);
  for (const WeightSet* set : {&kDefaultWeights, &kAlternativeWeights}) {
    for (int p = 0; p < 64; ++p) {
      const int8_t* r = set->pattern[p];
      for (int slot = 1; slot <= 4; ++slot) {
        EXPECT_EQ(r[slot] != 0, (p & bitOfSlot[slot]) != 0) << "pattern " << p << " slot " << slot;
        EXPECT_EQ(r[slot], kDefaultWeights.pattern[p][slot]) << "pattern " << p << " slot " << slot;
      }
      for (int j = 0; j < 5; ++j) EXPECT_EQ(r[j], set->pattern[p & 31][j]) << "pattern " << p;
      // One more line (or the open-ends mark) weighs more, up to the byte's limit of 127.
      for (int bit = 1; bit <= 16; bit <<= 1) {
        if (p & bit) continue;
        const int more = set->pattern[p | bit][0];
        if (more < 127) EXPECT_LT(r[0], more) << "pattern " << p << " + " << bit;
        else EXPECT_LE(r[0], more) << "pattern " << p << " + " << bit;
      }
    }
  }
  // The worked records: one line, two lines, all four.
  const struct {
    int pattern;
    std::vector<int> increments;
  } worked[] = {{1, {0, 0, 0, 1}}, {3, {0, 0, 4, 3}}, {15, {7, 6, 7, 6}}};
  for (const auto& w : worked) {
    const int8_t* r = kDefaultWeights.pattern[w.pattern];
    EXPECT_EQ(std::vector<int>(r + 1, r + 5), w.increments) << "pattern " << w.pattern;
  }
  const int defaults[] = {0, 69, 57, 93, 69, 96, 93, 120};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(kDefaultWeights.pattern[i][0], defaults[i]);
}

}  // namespace
