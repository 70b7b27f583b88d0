// The opening books: lookup along a tree and under the five symmetries, the weighted choice of a
// continuation, the refusal of damaged books, the order of the books by level, where the search
// plays from them, and the shipped books.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "table/reversi/engine/korvex.h"
#include "table/reversi/engine/korvex_books.h"
#include "table/reversi/engine/tests/position.h"

using namespace Korvex;
using reversi_test::Snapshot;

namespace {

// Squares from move text such as "f5d6".
std::vector<int> Moves(const std::string& text) {
  std::vector<int> squares;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    squares.push_back(Square(text[i] - 'a' + 1, text[i + 1] - '0'));
  return squares;
}

int Sq(const char* text) { return Moves(text).front(); }

// A book written node by node.
class BookBytes {
 public:
  BookBytes& Node(int discs, const std::vector<int>& moves, int weight = 0) {
    bytes_.push_back(static_cast<uint8_t>(weight | (4 + moves.size())));
    bytes_.push_back(static_cast<uint8_t>(discs));
    bytes_.push_back(0);
    bytes_.push_back(0);
    for (int m : moves) bytes_.push_back(static_cast<uint8_t>(m));
    return *this;
  }
  BookBytes& Node(int discs, const std::string& moves, int weight = 0) {
    return Node(discs, Moves(moves), weight);
  }
  std::vector<uint8_t> End() const {
    std::vector<uint8_t> book = bytes_;
    book.insert(book.end(), {0x00, 0x80, 0x00, 0x00});
    return book;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// f5 d6 c3, then d3 c4 (weight 192) or f4 (weight 0); and f5 f6 e6, reached only by stepping
// over the subtree of the first line.
const std::vector<uint8_t> kTree = BookBytes()
                                       .Node(4, "f5d6c3")
                                       .Node(7, "d3c4", 0xc0)
                                       .Node(7, "f4")
                                       .Node(4, "f5f6e6")
                                       .End();

class Books : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* args[] = {"", "/C"};
    NewGame(2, args);
    ClearBooks();
  }
  void TearDown() override { ClearBooks(); }
  static void ClearBooks() {
    for (int role = 0; role < kBookCount; ++role) SetBook(role, nullptr, 0);
  }
  // Sets up a start and plays the moves.
  static void Reach(const std::string& moves, bool parallel = false) {
    SetupStart(parallel);
    for (int m : Moves(moves)) ASSERT_GT(MakeMove(m), 0) << moves;
    SyncPath();
  }
  // The book's move and its line as text.
  static std::string Lookup(int role) {
    uint8_t line[kLineLength + 1] = {};
    const Snapshot before = Snapshot::Take();
    const int move = BookLookup(role, line);
    EXPECT_TRUE(Snapshot::Take() == before) << "the lookup must leave the position";
    EXPECT_EQ(move, line[1]);
    std::string text;
    for (int ply = 1; ply <= kLineLength && line[ply]; ++ply) {
      char square[3];
      MoveText(line[ply], square);
      text += square;
    }
    return text;
  }
};

TEST_F(Books, LookupFollowsTheTreeFromTheStart) {
  ASSERT_TRUE(SetBook(kMainBook, kTree.data(), kTree.size()));
  struct Case {
    const char* played;
    std::set<std::string> lines;  // the continuations the book may give
  } cases[] = {
      {"", {"f5d6c3"}},
      {"f5", {"d6c3"}},
      {"f5d6", {"c3"}},
      {"f5d6c3", {"d3c4", "f4"}},
      {"f5d6c3d3", {"c4"}},
      {"f5d6c3d3c4", {""}},  // the line ends here
      {"f5f6", {"e6"}},      // behind the first line's subtree
      {"f5f6e6", {""}},
      {"f5f4", {""}},        // not in the book
      {"f5d6c3f4", {""}},
  };
  for (const Case& c : cases) {
    Reach(c.played);
    EXPECT_EQ(c.lines.count(Lookup(kMainBook)), 1u) << c.played;
  }
  // After f5 d6 the discs are even: with a pass the squares, count and difference are those of
  // the book's position, but the other side is to move.
  Reach("f5d6");
  MakeMove(0);
  EXPECT_EQ(Lookup(kMainBook), "");
}

TEST_F(Books, LookupSeesThePositionUnderFiveSymmetries) {
  ASSERT_TRUE(SetBook(kMainBook, kTree.data(), kTree.size()));
  // From the parallel start black has c3, c4, c5 and c6; the start is its own top-bottom mirror.
  const std::vector<uint8_t> parallel = BookBytes().Node(4, "c4d3").End();
  ASSERT_TRUE(SetBook(kParallelBook, parallel.data(), parallel.size()));
  struct Case {
    int role;
    const char* played;
    const char* line;
  } cases[] = {
      {kMainBook, "f5", "d6c3"},        // identity
      {kMainBook, "c4", "e3f6"},        // 180-degree rotation
      {kMainBook, "e6", "f4c3"},        // a1-h8 diagonal
      {kMainBook, "d3", "c5f6"},        // a8-h1 diagonal
      {kParallelBook, "c4", "d3"},      // identity
      {kParallelBook, "c5", "d6"},      // top-bottom mirror
      {kMainBook, "e6f4c3", nullptr},   // the diagonal image reaches the children below
  };
  for (const Case& c : cases) {
    Reach(c.played, c.role == kParallelBook);
    const std::string line = Lookup(c.role);
    if (c.line) {
      EXPECT_EQ(line, c.line) << c.played;
    } else {
      EXPECT_TRUE(line == "c4d3" || line == "d6") << c.played << ": " << line;
    }
    // The mapped line plays in the position, move after move.
    for (int m : Moves(line)) EXPECT_GT(MakeMove(m), 0) << c.played << ": " << line;
  }
}

TEST_F(Books, WeightsChooseAmongTheContinuations) {
  struct Case {
    int firstWeight, secondWeight;
    bool firstSeen, secondSeen, noneSeen;
  } cases[] = {
      {0x00, 0x00, true, false, false},  // weight 0 is always taken
      {0xc0, 0x00, true, true, false},   // 3 in 8, else the next one
      {0xc0, 0xc0, true, true, true},    // neither taken: no book move
  };
  for (const Case& c : cases) {
    // The first continuation has a subtree, which the choice steps over to the second.
    const std::vector<uint8_t> book = BookBytes()
                                          .Node(4, "d3", c.firstWeight)
                                          .Node(5, "c3")
                                          .Node(4, "f5", c.secondWeight)
                                          .End();
    ASSERT_TRUE(SetBook(kMainBook, book.data(), book.size()));
    std::map<std::string, int> seen;
    for (int seed = 0; seed < 200; ++seed) {
      Reach("");
      SeedRandom(seed * 7919);
      ++seen[Lookup(kMainBook)];
    }
    EXPECT_EQ(seen.count("d3") > 0, c.firstSeen) << c.firstWeight;
    EXPECT_EQ(seen.count("f5") > 0, c.secondSeen) << c.firstWeight;
    EXPECT_EQ(seen.count("") > 0, c.noneSeen) << c.firstWeight;
    if (c.firstWeight == 0xc0 && c.secondWeight == 0) {
      EXPECT_GT(seen["d3"], 55);  // 3 in 8: about 75 of 200
      EXPECT_LT(seen["d3"], 95);
    }
  }
}

TEST_F(Books, AMatchWithoutContinuationLetsTheWalkGoOn) {
  // The first node ends where the position is, with nothing after it; the second holds it on
  // its line.
  const std::vector<uint8_t> book = BookBytes().Node(4, "f5d6").Node(4, "f5d6c3").End();
  ASSERT_TRUE(SetBook(kMainBook, book.data(), book.size()));
  Reach("f5d6");
  EXPECT_EQ(Lookup(kMainBook), "c3");
}

TEST_F(Books, DamagedBooksAreRefused) {
  // f5, then d6 c3 or f6. Bytes: f5's node 0..4, d6 c3's 5..10, f6's 11..15, the end 16..19.
  const std::vector<uint8_t> good =
      BookBytes().Node(4, "f5").Node(5, "d6c3").Node(5, "f6").End();
  auto withByte = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> b = good;
    b[at] = value;
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"no end", std::vector<uint8_t>(good.begin(), good.end() - 4)},
      {"node without moves", withByte(0, 4)},
      {"node shorter than its header", withByte(0, 2)},
      {"node past the end", withByte(0, 63)},
      {"distance one short", withByte(5, 5)},
      {"first node not at the start", withByte(1, 5)},
      {"node starting inside the line before", withByte(12, 6)},
      {"node starting where no line ends", withByte(12, 8)},
      {"move on an occupied square", withByte(4, static_cast<uint8_t>(Sq("d4")))},
      {"move that flips nothing", withByte(4, static_cast<uint8_t>(Sq("a1")))},
      {"move on the border", withByte(4, 9)},
      {"move off the board", withByte(4, 200)},
      {"a pass", withByte(9, 0)},
  };
  ASSERT_TRUE(SetBook(kMainBook, good.data(), good.size()));
  for (const Case& c : cases) {
    EXPECT_FALSE(SetBook(kMainBook, c.bytes.data(), c.bytes.size())) << c.what;
    Reach("");
    EXPECT_EQ(Lookup(kMainBook), "") << c.what << ": a refused book leaves no book";
    ASSERT_TRUE(SetBook(kMainBook, good.data(), good.size()));
  }
  // Cut anywhere, the book is refused.
  for (size_t size = 0; size < good.size(); ++size)
    EXPECT_FALSE(CheckBook(good.data(), size, false)) << size;
  // Bytes after the end are not read; the parallel role replays from its own start.
  std::vector<uint8_t> trailing = good;
  trailing.insert(trailing.end(), {0xff, 0x04, 0x01});
  EXPECT_TRUE(CheckBook(trailing.data(), trailing.size(), false));
  EXPECT_FALSE(SetBook(kParallelBook, good.data(), good.size()));
  EXPECT_FALSE(SetBook(kBookCount, good.data(), good.size()));
}

TEST_F(Books, LevelsReadTheBooksInTheirOrder) {
  const std::vector<uint8_t> main = BookBytes().Node(4, "f5d6").End();
  const std::vector<uint8_t> second = BookBytes().Node(4, "f5f6").End();
  const std::vector<uint8_t> further = BookBytes().Node(4, "f5f4").End();
  const std::vector<uint8_t> parallel = BookBytes().Node(4, "c4d3").End();
  struct Case {
    int level;
    bool randomize;
    std::vector<int> roles;
    const char* move;
  } cases[] = {
      {9, false, {kMainBook, kSecondBook, kFirstFurtherBook + 4}, "f6"},
      {9, true, {kMainBook, kSecondBook, kFirstFurtherBook + 4}, "d6"},
      {5, false, {kMainBook, kSecondBook, kFirstFurtherBook + 4}, "d6"},
      {5, false, {kSecondBook, kFirstFurtherBook + 4}, "f4"},
      {4, false, {kSecondBook}, "f6"},
      {3, false, {kSecondBook}, "--"},
      {3, false, {kFirstFurtherBook}, "--"},
      {1, false, {kMainBook, kParallelBook}, "d3"},  // a parallel-start game
  };
  const std::vector<uint8_t>* bytes[kBookCount] = {&main, &second, &further, &further,
                                                   &further, &further, &further, &parallel};
  for (const Case& c : cases) {
    ClearBooks();
    for (int role : c.roles) ASSERT_TRUE(SetBook(role, bytes[role]->data(), bytes[role]->size()));
    settings.randomize = c.randomize;
    const bool parallelStart = c.roles.back() == kParallelBook;
    Reach(parallelStart ? "c4" : "f5", parallelStart);
    principal = Principal{};
    char text[3];
    const int move = BookMove(c.level);
    MoveText(move, text);
    EXPECT_STREQ(text, c.move) << "level " << c.level;
    EXPECT_EQ(principal.line.moves[1], move);
  }
}

// A game line that reaches 42 discs without a pass, from random legal moves.
std::vector<int> LongLine() {
  std::mt19937 rng(7);
  std::vector<int> moves;
  while (board.discs < 42) {
    if (moves.empty()) SetupStart(false);
    std::vector<int> legal;
    for (int s = 10; s <= 80; ++s)
      if (IsLegal(s)) legal.push_back(s);
    if (legal.empty()) {
      moves.clear();
      continue;
    }
    moves.push_back(legal[rng() % legal.size()]);
    MakeMove(moves.back());
  }
  return moves;
}

TEST_F(Books, SearchPlaysFromTheBooksWhereTheLevelAndPositionAllow) {
  const std::vector<int> line = LongLine();
  const std::vector<uint8_t> book = BookBytes().Node(4, line).End();
  ASSERT_TRUE(SetBook(kMainBook, book.data(), book.size()));
  auto searchAt = [&](size_t played, int level, int mode) {
    SetupStart(false);
    for (size_t i = 0; i < played; ++i) MakeMove(line[i]);
    SyncPath();
    Search(level, mode, 32767);
    // The book's line runs to the end of the game line; its last move has no reply after it.
    const int reply = played + 1 < line.size() ? line[played + 1] : 0;
    const bool fromBook = chosenMove == line[played] && principal.mode == 'f' &&
                          principal.line.moves[2] == reply;
    EXPECT_TRUE(IsLegal(chosenMove));
    return fromBook;
  };
  for (int level : {1, 3, 5, 9, 13, 14}) EXPECT_TRUE(searchAt(1, level, 0)) << level;
  EXPECT_FALSE(searchAt(1, 1, 2)) << "mode 2 reads no book";
  EXPECT_TRUE(searchAt(36, 1, 0)) << "40 discs";
  SetupStart(false);
  for (int i = 0; i < 37; ++i) MakeMove(line[i]);
  uint8_t next[kLineLength + 1] = {};
  ASSERT_EQ(BookLookup(kMainBook, next), line[37]);
  EXPECT_FALSE(searchAt(37, 1, 0)) << "41 discs";
}

TEST_F(Books, ShippedBooksInstallAndAnswerTheStarts) {
  ASSERT_TRUE(InstallShippedBooks());
  for (bool parallel : {false, true}) {
    for (int level : {1, 4, 9}) {
      Reach("", parallel);
      const int move = BookMove(level);
      EXPECT_TRUE(IsLegal(move)) << parallel << " " << level;
    }
  }
}

// Games in which each side plays the book's move where it has one and a random move
// elsewhere, so they follow the books and leave them anywhere: every book move is legal and
// so is the line behind it.
TEST_F(Books, ShippedBookMovesAreAlwaysLegal) {
  ASSERT_TRUE(InstallShippedBooks());
  std::mt19937 rng(53);
  int answered = 0;
  for (int game = 0; game < 60; ++game) {
    settings.randomize = game % 2;
    SetupStart(game % 3 == 0);
    SeedRandom(game);
    const int level = 1 + game % 9;
    while (board.discs <= 40) {
      principal = Principal{};
      int move = BookMove(level);
      if (move) {
        ++answered;
        ASSERT_TRUE(IsLegal(move));
        int played = 0;
        for (int ply = 1; ply <= kLineLength && principal.line.moves[ply]; ++ply, ++played)
          ASSERT_GT(MakeMove(principal.line.moves[ply]), 0) << "ply " << ply;
        while (played--) UndoMove();
      }
      if (!move || rng() % 4 == 0) {
        std::vector<int> legal;
        for (int s = 10; s <= 80; ++s)
          if (IsLegal(s)) legal.push_back(s);
        if (legal.empty()) break;
        move = legal[rng() % legal.size()];
      }
      MakeMove(move);
    }
  }
  EXPECT_GT(answered, 200);
}

}  // namespace

namespace {

// Every shipped book holds lines, and the engine reaches each further book: in seeded games that
// follow the book's own lines (each side plays the book's move while it has one, a seeded random
// move elsewhere), a level above 3 plays a move that only that book answers, the main book and
// the further books before it having none.
TEST_F(Books, EveryFurtherBookIsReachedInGamesAlongItsLines) {
  ASSERT_TRUE(InstallShippedBooks());
  for (int role = 0; role < kBookCount; ++role) EXPECT_GT(kShippedBooks[role].size, 4u) << role;
  for (int role = kFirstFurtherBook; role < kFirstFurtherBook + kFurtherBooks; ++role) {
    int reached = 0;
    for (int game = 0; game < 12 && reached == 0; ++game) {
      std::mt19937 rng(game);
      SeedRandom(game);
      Reach("");
      while (board.discs <= 40) {
        uint8_t line[kLineLength + 1] = {};
        int move = BookLookup(role, line);
        if (move) {
          bool before = BookLookup(kMainBook, line) != 0;
          for (int earlier = kFirstFurtherBook; earlier < role; ++earlier) before |= BookLookup(earlier, line) != 0;
          principal = Principal{};
          if (!before && BookMove(5) == move) ++reached;
        } else {
          std::vector<int> legal;
          for (int s = 10; s <= 80; ++s)
            if (IsLegal(s)) legal.push_back(s);
          if (legal.empty()) break;
          move = legal[rng() % legal.size()];
        }
        if (!move) break;
        MakeMove(move);
      }
    }
    EXPECT_GT(reached, 0) << "book " << role;
  }
}

}  // namespace
