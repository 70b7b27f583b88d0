// The opening books: trees of move lines, checked once when they are installed, and the lookup
// that finds the position in a book under five symmetries and picks one of its continuations.
//
// A book is a run of nodes in depth-first order. A node is a four-byte header and its moves:
//   byte 0: bits 0..5 the distance in bytes from this header to the next one, which is the
//           header plus the node's moves; bits 6..7 the node's weight, read in place (0, 64,
//           128 or 192);
//   byte 1: the disc count before the node's first move; a byte with the top bit set ends the
//           book (that end header is four bytes too);
//   bytes 2 and 3: not read;
//   then the moves, one square index each, at least one. A book holds no passes.
// Six bits cannot span a subtree, so the distance ends the node's own moves, and the tree is
// carried by the disc counts: a node's children follow it and start at the count after its last
// move; a node's subtree runs up to the next node whose count is not above its own. The nodes
// that start at the same count under the same parent (or at the starting position) are
// siblings: the continuations of the position there.
#include <cstring>

#include "table/reversi/engine/korvex.h"

namespace Korvex {

namespace {

constexpr int kHeaderSize = 4;
constexpr uint8_t kDistanceBits = 0x3f, kWeightBits = 0xc0, kEndBit = 0x80;
constexpr int kStartDiscs = 4;
constexpr int kMaxDiscs = 64;
constexpr uint8_t kAllSymmetries = (1 << kSymmetries) - 1;

struct Book {
  const uint8_t* data = nullptr;
  size_t size = 0;
};
Book books[kBookCount];

struct Node {
  bool end;
  int weight;
  int discs;
  int length;           // header and moves
  const uint8_t* moves;
  int moveCount;
};

// Reads the node at `offset`; false when its header or moves run past the book's end, or when
// it has no move.
bool ReadNode(const Book& book, size_t offset, Node& node) {
  if (book.size < kHeaderSize || offset > book.size - kHeaderSize) return false;
  const uint8_t* header = book.data + offset;
  node.end = header[1] & kEndBit;
  if (node.end) return true;
  node.weight = header[0] & kWeightBits;
  node.discs = header[1];
  node.length = header[0] & kDistanceBits;
  node.moves = header + kHeaderSize;
  node.moveCount = node.length - kHeaderSize;
  return node.moveCount > 0 && static_cast<size_t>(node.length) <= book.size - offset;
}

// The disc counts at which the nodes of the current path end, the starting position first:
// the only counts at which the next node may start.
struct Path {
  int ends[kMaxDiscs + 1];
  int depth = 0;
  explicit Path(int start) { ends[depth++] = start; }
  // Closes the nodes that end after `discs`; true when a node of the path ends there.
  bool BranchAt(int discs) {
    while (depth > 0 && ends[depth - 1] > discs) --depth;
    return depth > 0 && ends[depth - 1] == discs;
  }
  void Push(int discs) { ends[depth++] = discs; }
};

// The replay works on the engine's board; this puts the position back however it is left.
struct BoardGuard {
  Board saved = board;
  ~BoardGuard() { board = saved; }
};

void BackTo(int discs) {
  while (board.discs > discs) UndoMove();
}

constexpr int MapSquare(int symmetry, int square) {
  const int row = square / 9, col = square % 9;
  switch (symmetry) {
    case 1: return 90 - square;                      // 180-degree rotation
    case 2: return 9 * col + row;                    // a1-h8 diagonal
    case 3: return 9 * (9 - col) + (9 - row);        // a8-h1 diagonal
    case 4: return 9 * (9 - row) + col;              // top-bottom mirror
    default: return square;
  }
}

struct SymmetryTable {
  uint8_t map[kSymmetries][kPlaneSize];
  constexpr SymmetryTable() : map() {
    for (int s = 0; s < kSymmetries; ++s)
      for (int x = 0; x < kPlaneSize; ++x)
        map[s][x] = static_cast<uint8_t>(x >= 10 && x <= 80 && x % 9 ? MapSquare(s, x) : x);
  }
};
constexpr SymmetryTable kSymmetry;

// The position being looked up, copied before the replay takes the board over.
struct Target {
  uint8_t sq[kPlaneSize];
  int side, discs, diff;
};

// Drops the symmetries under which the square just played is empty in the target: discs are
// never taken off, so no later position of the line can match under them.
uint8_t Drop(const Target& t, uint8_t live, int square) {
  for (int s = 0; s < kSymmetries; ++s)
    if (t.sq[kSymmetry.map[s][square]] == kEmpty) live &= ~(1 << s);
  return live;
}

// The first live symmetry under which the replayed position is the target; -1 for none.
int Match(const Target& t, uint8_t live) {
  if (board.side != t.side || board.discs != t.discs || board.diff != t.diff) return -1;
  for (int s = 0; s < kSymmetries; ++s) {
    if (!(live & (1 << s))) continue;
    int x = 10;
    while (x <= 80 && board.sq[x] == t.sq[kSymmetry.map[s][x]]) ++x;
    if (x > 80) return s;
  }
  return -1;
}

int TakeLine(const uint8_t* moves, int count, int symmetry, uint8_t* line) {
  std::memset(line + 1, 0, kLineLength);
  for (int i = 0; i < count && i < kLineLength; ++i)
    line[i + 1] = kSymmetry.map[symmetry][moves[i]];
  return line[1];
}

// Chooses among the siblings that start at `discs` from `offset` on: each is taken when a
// random byte + 32 reaches its weight; their own subtrees are stepped over. Returns the move,
// or 0 when none was taken.
int ChooseContinuation(const Book& book, size_t offset, int discs, int symmetry, uint8_t* line) {
  Node node;
  while (ReadNode(book, offset, node) && !node.end && node.discs >= discs) {
    if (node.discs == discs && (Random() & 0xff) + 32 >= node.weight)
      return TakeLine(node.moves, node.moveCount, symmetry, line);
    offset += node.length;
  }
  return 0;
}

// Walks the tree replaying node moves until the count of the target is reached. A node that
// starts at or beyond that count, or along which every symmetry has been dropped, is stepped
// over with its subtree. Where the replay meets the target inside a node, the rest of its line
// is the only continuation and is taken without a draw; at the node's end its children are the
// continuations. When none is taken the walk goes on, so a later place may still answer.
int Lookup(const Book& book, bool parallel, const Target& t, uint8_t* line) {
  BoardGuard guard;
  SetupStart(parallel);
  if (t.discs == kStartDiscs) {
    const int s = Match(t, kAllSymmetries);
    return s < 0 ? 0 : ChooseContinuation(book, 0, kStartDiscs, s, line);
  }
  uint8_t live[kMaxDiscs + 1];
  live[kStartDiscs] = kAllSymmetries;
  Path path(kStartDiscs);
  int skipAbove = kMaxDiscs + 1;
  Node node;
  for (size_t offset = 0; ReadNode(book, offset, node) && !node.end; offset += node.length) {
    if (node.discs > skipAbove) continue;
    skipAbove = kMaxDiscs + 1;
    if (!path.BranchAt(node.discs)) return 0;
    uint8_t mask = live[node.discs];
    if (node.discs >= t.discs || mask == 0) {
      skipAbove = node.discs;
      continue;
    }
    BackTo(node.discs);
    int i = 0;
    for (; i < node.moveCount && board.discs < t.discs && mask; ++i) {
      if (!MakeMove(node.moves[i])) return 0;
      mask = Drop(t, mask, node.moves[i]);
      live[board.discs] = mask;
    }
    const int s = board.discs == t.discs ? Match(t, mask) : -1;
    if (s >= 0 && i < node.moveCount) return TakeLine(node.moves + i, node.moveCount - i, s, line);
    if (s >= 0) {
      if (int move = ChooseContinuation(book, offset + node.length, t.discs, s, line)) return move;
    }
    if (mask == 0 || board.discs == t.discs) skipAbove = node.discs;
    else path.Push(board.discs);
  }
  return 0;
}

}  // namespace

int SymmetricSquare(int symmetry, int square) {
  if (symmetry < 0 || symmetry >= kSymmetries || square < 0 || square >= kPlaneSize)
    return square;
  return kSymmetry.map[symmetry][square];
}

bool CheckBook(const uint8_t* data, size_t size, bool parallel) {
  const Book book{data, data ? size : 0};
  BoardGuard guard;
  SetupStart(parallel);
  Path path(kStartDiscs);
  Node node;
  for (size_t offset = 0;; offset += node.length) {
    if (!ReadNode(book, offset, node)) return false;
    if (node.end) return true;
    if (!path.BranchAt(node.discs)) return false;
    BackTo(node.discs);
    for (int i = 0; i < node.moveCount; ++i)
      if (!OnBoard(node.moves[i]) || !MakeMove(node.moves[i])) return false;
    path.Push(board.discs);
  }
}

bool SetBook(int role, const uint8_t* data, size_t size) {
  if (role < 0 || role >= kBookCount) return false;
  books[role] = Book{};
  if (!data) return true;
  if (!CheckBook(data, size, role == kParallelBook)) return false;
  books[role] = Book{data, size};
  return true;
}

int BookLookup(int role, uint8_t* line) {
  if (role < 0 || role >= kBookCount || !books[role].data) return 0;
  Target t;
  std::memcpy(t.sq, board.sq, kPlaneSize);
  t.side = board.side;
  t.discs = board.discs;
  t.diff = board.diff;
  return Lookup(books[role], role == kParallelBook, t, line);
}

// Level 9 without randomisation reads the second book first; levels up to 3 read only the main
// and the parallel-start books; the levels above 3 read the further books and then the second.
int BookMove(int level) {
  int order[kBookCount + 1], n = 0;
  const bool secondFirst = level == 9 && !settings.randomize;
  if (secondFirst) order[n++] = kSecondBook;
  order[n++] = kMainBook;
  if (level > 3) {
    for (int i = 0; i < kFurtherBooks; ++i) order[n++] = kFirstFurtherBook + i;
    if (!secondFirst) order[n++] = kSecondBook;
  }
  order[n++] = kParallelBook;
  for (int i = 0; i < n; ++i) {
    uint8_t line[kLineLength + 1] = {};
    const int move = BookLookup(order[i], line);
    if (move == 0) continue;
    if (!IsLegal(move)) return 0;
    std::memcpy(principal.line.moves, line, sizeof line);
    return move;
  }
  return 0;
}

}  // namespace Korvex
