// Writes the reversi engine's opening books from the engine's own analysis.
//
// From a starting position the writer grows a shallow tree of openings: every legal move of a
// position is scored by a search of the position after it at a fixed level, and the best move
// and the moves within a margin of it are kept, up to a width, down to a depth in plies. A
// position met a second time, also as a symmetric image (which the lookup maps), is not grown
// again. The search runs without randomisation, so every run writes the same books.
//
// reversibook SOURCE [SEED_DIR]
//   SOURCE    the C++ source that defines the eight books (kShippedBooks);
//   SEED_DIR  receives every book that has lines as a file: the book reader's fuzz seeds.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "table/reversi/engine/korvex.h"

namespace {

using namespace Korvex;

// How one book is grown. A book without a recipe ships empty.
struct Recipe {
  int role;
  bool parallel;
  int plies;    // depth of the tree in moves from the start
  int width;    // moves kept per position
  int margin;   // evaluation points a kept move may trail the best by
  int level;    // search level that scores the moves
};

// The further books, read in turn by the levels above 3, reach where the ones before them stop:
// a wide book of the first moves, a narrow one running past the main book's depth, the replies a
// quicker search prefers, one long principal line, and a second long line of the quicker search.
constexpr Recipe kRecipes[] = {
    {kMainBook, false, 10, 3, 200, 3},
    {kSecondBook, false, 14, 2, 100, 3},
    {kFirstFurtherBook, false, 6, 6, 400, 3},
    {kFirstFurtherBook + 1, false, 12, 2, 60, 3},
    {kFirstFurtherBook + 2, false, 8, 3, 300, 2},
    {kFirstFurtherBook + 3, false, 16, 1, 0, 4},
    {kFirstFurtherBook + 4, false, 14, 1, 0, 2},
    {kParallelBook, true, 9, 3, 250, 3},
};

constexpr int kSearchWindow = 32767;
// A continuation other than the best is taken with a chance of 3 in 8 by the lookup; the best
// comes last with weight 0, so one continuation is always taken.
constexpr uint8_t kAlternativeWeight = 0xc0;
constexpr int kMaxNodeMoves = 63 - 4;

struct Tree {
  int move = 0;
  int value = 0;
  std::vector<Tree> children;
};

// The position as text, the same for all of its symmetric images.
std::string CanonicalPosition() {
  std::string best;
  for (int s = 0; s < kSymmetries; ++s) {
    std::string image(1, static_cast<char>(board.side));
    for (int x = 10; x <= 80; ++x)
      if (OnBoard(x)) image += static_cast<char>(board.sq[SymmetricSquare(s, x)]);
    if (best.empty() || image < best) best = image;
  }
  return best;
}

// The value of a move for the side to move: the search's value of the reply, negated.
int ScoreMove(int move, int level) {
  MakeMove(move);
  const int value = -Search(level, 0, kSearchWindow);
  UndoMove();
  return value;
}

void Grow(Tree& node, int plies, const Recipe& recipe, std::set<std::string>& seen) {
  if (plies == 0) return;
  std::vector<Tree> scored;
  for (int x : kEmptyOrder)
    if (IsLegal(x)) scored.push_back({x, ScoreMove(x, recipe.level), {}});
  std::stable_sort(scored.begin(), scored.end(),
                   [](const Tree& a, const Tree& b) { return a.value > b.value; });
  for (const Tree& candidate : scored) {
    if (static_cast<int>(node.children.size()) == recipe.width) break;
    if (candidate.value < scored.front().value - recipe.margin) break;
    MakeMove(candidate.move);
    if (seen.insert(CanonicalPosition()).second) node.children.push_back(candidate);
    UndoMove();
  }
  for (Tree& child : node.children) {
    MakeMove(child.move);
    Grow(child, plies - 1, recipe, seen);
    UndoMove();
  }
}

void PutNode(std::vector<uint8_t>& out, uint8_t weight, int discs, const std::vector<int>& moves,
             size_t from, size_t count) {
  out.push_back(static_cast<uint8_t>(weight | (4 + count)));
  out.push_back(static_cast<uint8_t>(discs));
  out.push_back(0);
  out.push_back(0);
  for (size_t i = from; i < from + count; ++i) out.push_back(static_cast<uint8_t>(moves[i]));
}

// Writes the children of a position at `discs`: the alternatives first, the best last. A child
// with a single child of its own runs on in the same node.
void PutChildren(std::vector<uint8_t>& out, const std::vector<Tree>& children, int discs) {
  for (size_t i = children.size(); i-- > 0;) {
    const uint8_t weight = i == 0 ? 0 : kAlternativeWeight;
    std::vector<int> line;
    const Tree* at = &children[i];
    line.push_back(at->move);
    while (at->children.size() == 1) {
      at = &at->children.front();
      line.push_back(at->move);
    }
    // A long line goes on in nodes of its own, each the only child of the one before.
    for (size_t from = 0; from < line.size(); from += kMaxNodeMoves) {
      const size_t count = std::min<size_t>(kMaxNodeMoves, line.size() - from);
      PutNode(out, from == 0 ? weight : 0, discs + static_cast<int>(from), line, from, count);
    }
    PutChildren(out, at->children, discs + static_cast<int>(line.size()));
  }
}

std::vector<uint8_t> WriteBook(const Recipe& recipe) {
  std::vector<const char*> args = {"", "/C"};
  if (recipe.parallel) args.push_back("/P");
  NewGame(static_cast<int>(args.size()), args.data());
  ShowPosition(false);
  Tree root;
  std::set<std::string> seen{CanonicalPosition()};
  Grow(root, recipe.plies, recipe, seen);
  std::vector<uint8_t> out;
  PutChildren(out, root.children, board.discs);
  for (uint8_t b : {0x00, 0x80, 0x00, 0x00}) out.push_back(b);
  return out;
}

void WriteSource(std::ostream& out, const std::vector<std::vector<uint8_t>>& books) {
  out << "// Written by tools/reversibook from the engine's own search: the opening books.\n"
         "#include \"table/reversi/engine/korvex_books.h\"\n\nnamespace Korvex {\n\nnamespace {\n";
  for (size_t role = 0; role < books.size(); ++role) {
    out << "\nconst uint8_t kBook" << role << "[] = {";
    for (size_t i = 0; i < books[role].size(); ++i)
      out << (i % 16 ? " " : "\n    ") << static_cast<int>(books[role][i]) << ",";
    out << "\n};\n";
  }
  out << "\n}  // namespace\n\nconst BookData kShippedBooks[kBookCount] = {\n";
  for (size_t role = 0; role < books.size(); ++role)
    out << "    {kBook" << role << ", sizeof kBook" << role << "},\n";
  out << "};\n\n}  // namespace Korvex\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: reversibook SOURCE [SEED_DIR]\n");
    return 2;
  }
  // Opened before the books are grown, so that a path that cannot be written fails at once.
  std::ofstream source(argv[1]);
  if (!source) {
    std::fprintf(stderr, "reversibook: cannot write %s\n", argv[1]);
    return 1;
  }
  const std::vector<uint8_t> empty = {0x00, 0x80, 0x00, 0x00};
  std::vector<std::vector<uint8_t>> books(kBookCount, empty);
  for (const Recipe& recipe : kRecipes) {
    books[recipe.role] = WriteBook(recipe);
    if (!CheckBook(books[recipe.role].data(), books[recipe.role].size(), recipe.parallel)) {
      std::fprintf(stderr, "reversibook: book %d does not read back\n", recipe.role);
      return 1;
    }
  }
  WriteSource(source, books);
  if (!source.flush()) {
    std::fprintf(stderr, "reversibook: cannot write %s\n", argv[1]);
    return 1;
  }
  if (argc == 3) {
    std::filesystem::create_directories(argv[2]);
    for (const Recipe& recipe : kRecipes) {
      const auto& bytes = books[recipe.role];
      const auto path = std::filesystem::path(argv[2]) / ("book" + std::to_string(recipe.role));
      if (!std::ofstream(path, std::ios::binary)
               .write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "reversibook: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
