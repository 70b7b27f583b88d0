// Squares, move text, moves with their change stack and the position key.
#include <gtest/gtest.h>

#include <vector>

#include "table/reversi/engine/korvex.h"
#include "table/reversi/engine/tests/position.h"

using namespace Korvex;
using reversi_test::Perft;
using reversi_test::Snapshot;

namespace {

TEST(Board, SquareIndexAndMoveText) {
  struct Case {
    int column, row, square;
    const char* text;
  } cases[] = {{1, 1, 10, "a1"}, {8, 1, 17, "h1"}, {4, 4, 40, "d4"}, {5, 4, 41, "e4"},
               {4, 5, 49, "d5"}, {5, 5, 50, "e5"}, {1, 8, 73, "a8"}, {8, 8, 80, "h8"},
               {6, 5, 51, "f5"}};
  char text[3];
  for (const Case& c : cases) {
    EXPECT_EQ(Square(c.column, c.row), c.square);
    MoveText(c.square, text);
    EXPECT_STREQ(text, c.text);
  }
  for (int none : {0, -1, 9, 18, 81, 255}) {
    MoveText(none, text);
    EXPECT_STREQ(text, "--") << none;
  }
}

TEST(Board, StartPositionsAndBorder) {
  SetupStart(false);
  EXPECT_EQ(board.sq[40], kWhite);
  EXPECT_EQ(board.sq[41], kBlack);
  EXPECT_EQ(board.sq[49], kBlack);
  EXPECT_EQ(board.sq[50], kWhite);
  for (int border : {0, 9, 18, 27, 36, 45, 54, 63, 72, 81, 91}) EXPECT_EQ(board.sq[border], kBorder);
  SetupStart(true);
  EXPECT_EQ(board.sq[49], kWhite);
  EXPECT_EQ(board.sq[50], kBlack);
  EXPECT_EQ(board.side, kBlack);
}

// Depth 9 is the first whose tree holds finished games (both sides passed) with plies left.
TEST(Board, PerftFromTheStart) {
  SetupStart(false);
  const uint64_t expected[] = {1, 4, 12, 56, 244, 1396, 8200, 55092, 390216, 3005288};
  for (int depth = 1; depth <= 9; ++depth) EXPECT_EQ(Perft(depth), expected[depth]) << depth;
  EXPECT_EQ(board.changeTop, 0);
}

// Black's only move takes White's last disc: the game is over with both sides passing. That
// finished game is one leaf at every depth past the move; the pass is a ply of its own.
TEST(Board, PerftCountsAFinishedGameAsOneLeaf) {
  reversi_test::SetPosition("*o" + std::string(62, '.'), kBlack);
  const uint64_t expected[] = {1, 1, 1, 1, 1, 1};
  for (int depth = 1; depth <= 5; ++depth) EXPECT_EQ(Perft(depth), expected[depth]) << depth;
  EXPECT_EQ(board.changeTop, 0);
}

TEST(Board, IllegalSquareChangesNothing) {
  SetupStart(false);
  MakeMove(51);  // f5
  const Snapshot before = Snapshot::Take();
  // occupied, not adjacent, adjacent without a flip, border, outside the board
  for (int square : {41, 10, 52, 9, 81, 90, 255, -3}) {
    EXPECT_EQ(MakeMove(square), 0) << square;
    EXPECT_TRUE(Snapshot::Take() == before) << square;
  }
}

TEST(Board, MakeAndUndoRestoreEveryField) {
  std::mt19937 rng(7);
  for (int game = 0; game < 20; ++game) {
    SetupStart(false);
    for (int ply = 0; ply < 70; ++ply) {
      const Snapshot before = Snapshot::Take();
      int moves[64], n = 0;
      for (int s = 10; s <= 80; ++s)
        if (IsLegal(s)) moves[n++] = s;
      const int move = n ? moves[rng() % n] : 0;
      const int expectedFlips = move ? CountFlips(move) : 0;
      EXPECT_EQ(MakeMove(move), expectedFlips);
      EXPECT_EQ(board.discs, before.discs + (move ? 1 : 0));
      UndoMove();
      EXPECT_TRUE(Snapshot::Take() == before);
      MakeMove(move);
      if (!n && !HasMove()) break;
    }
  }
}

// The move generator works on the disc sets: after every move and every undo of random games,
// including a set-up position, they hold what the squares hold.
TEST(Board, DiscSetsFollowTheSquares) {
  auto inStep = [] {
    const uint64_t black = board.bits[kBlack], white = board.bits[kWhite];
    SyncBitboards();
    return black == board.bits[kBlack] && white == board.bits[kWhite];
  };
  std::mt19937 rng(5);
  for (int game = 0; game < 20; ++game) {
    if (game == 0) reversi_test::SetPosition("*o" + std::string(62, '.'), kBlack);
    else SetupStart(game % 2 == 1);
    for (int ply = 0; ply < 70; ++ply) {
      int moves[64], n = 0;
      for (int s = 10; s <= 80; ++s)
        if (IsLegal(s)) moves[n++] = s;
      const int move = n ? moves[rng() % n] : 0;
      MakeMove(move);
      ASSERT_TRUE(inStep()) << game << " " << ply;
      if (ply % 3 == 0) {
        UndoMove();
        ASSERT_TRUE(inStep()) << game << " " << ply;
        MakeMove(move);
      }
      if (!n && !HasMove()) break;
    }
  }
}

// The undo of a move puts back what the move changed from a record of its own: a whole game
// played without emptying the change stack unwinds to the start, every position on the way back
// as it was, disc sets included.
TEST(Board, UndoingAWholeGameRetracesEveryPosition) {
  std::mt19937 rng(3);
  for (int game = 0; game < 4; ++game) {
    SetupStart(game % 2 == 1);
    struct Step {
      Snapshot position;
      uint64_t black, white;
    };
    std::vector<Step> path;
    while (true) {
      path.push_back({Snapshot::Take(), board.bits[kBlack], board.bits[kWhite]});
      int moves[64], n = 0;
      for (int s = 10; s <= 80; ++s)
        if (IsLegal(s)) moves[n++] = s;
      if (n == 0) {
        board.side ^= 3;
        const bool over = !HasMove();
        board.side ^= 3;
        if (over) break;
      }
      MakeMove(n ? moves[rng() % n] : 0);
    }
    ASSERT_GT(path.size(), 60u) << game;
    for (size_t i = path.size() - 1; i-- > 0;) {
      UndoMove();
      ASSERT_TRUE(Snapshot::Take() == path[i].position) << game << " " << i;
      ASSERT_EQ(board.bits[kBlack], path[i].black) << game << " " << i;
      ASSERT_EQ(board.bits[kWhite], path[i].white) << game << " " << i;
    }
  }
}

TEST(Board, ChangeStackRefusesAMoveThatCouldOverflowIt) {
  SetupStart(false);
  board.changeTop = kChangeCapacity - kMaxMoveBytes + 1;
  const Snapshot before = Snapshot::Take();
  EXPECT_EQ(MakeMove(51), 0);
  EXPECT_TRUE(Snapshot::Take() == before);
  board.changeTop = 0;
}

TEST(Board, PositionKeyOfTheStartAndAfterF5) {
  SetupStart(false);
  EXPECT_EQ(PositionKey(), 18);
  MakeMove(51);
  EXPECT_EQ(UpdateKey(18), 7583);
  EXPECT_EQ(PositionKey(), 7583);
}

TEST(Board, IncrementalKeyFollowsTheFullKey) {
  std::mt19937 rng(11);
  for (int game = 0; game < 10; ++game) {
    SetupStart(false);
    int32_t key = PositionKey();
    for (int ply = 0; ply < 64; ++ply) {
      int moves[64], n = 0;
      for (int s = 10; s <= 80; ++s)
        if (IsLegal(s)) moves[n++] = s;
      if (!n && !HasMove()) {
        board.side ^= 3;
        bool over = !HasMove();
        board.side ^= 3;
        if (over) break;
      }
      MakeMove(n ? moves[rng() % n] : 0);
      key = UpdateKey(key);
      ASSERT_EQ(key, PositionKey());
    }
  }
}

}  // namespace
