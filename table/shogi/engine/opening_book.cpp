/*
 * Reads a tree of opening moves into one arena and picks moves from it by their recorded results.
 * Nodes and entries refer to each other by arena offset and store no positions, so loading and
 * look-ups replay the moves on a walker that starts from the standard position. Find returns the
 * node for an exact position, Collect gathers moves from similar ones, and the Pick functions
 * choose an entry of a node. Reserve has to come before Load. The const look-ups share the one
 * walker, so two of them must not run at once.
 */
#include "table/shogi/engine/opening_book.h"

#include <cmath>
#include <cstring>

#include "table/shogi/engine/move_order.h"

namespace shogi {
namespace {

// Points Similarity takes off for a differing piece, by kind. With the limit of 70 in CollectFrom,
// three differences of 10 still pass and a fourth does not.
const int kSimilarityWeight[8] = {10, 10, 10, 8, 7, 5, 4, 3};
constexpr char kHeader[] = "OSTRELL BOOK VER3.0";

// Without results the rate is taken as 0.4, just enough for Candidate. With capHundred the same
// holds from 100 games up: 30 wins and 70 losses then count as 0.4 instead of 0.3.
double Rate(const BookEntry& e, bool capHundred) {
  int total = e.wins + e.losses;
  if (total == 0 || (capHundred && total >= 100)) return 0.4;
  return static_cast<double>(e.wins) / total;
}

bool Candidate(const BookEntry& e, bool capHundred) { return e.flag != 0 && Rate(e, capHundred) >= 0.4; }

}  // namespace

// Hands out zeroed bytes by moving next forward; nothing is freed singly. The arena never moves
// while it fills, so pointers into it survive later calls.
uint32_t OpeningBook::Take(uint32_t bytes) {
  if (!arena || next + bytes > capacity) return 0;
  uint32_t at = next;
  std::memset(arena.get() + at, 0, bytes);
  next += bytes;
  return at;
}

ShogiPosition& OpeningBook::StandardWalker() const {
  static const ShogiPosition* const standard = [] {
    auto* p = new ShogiPosition();
    SetupStandard(*p);
    return p;
  }();
  // Every call puts the shared walker back to the start, which also ends any walk still using it.
  if (walker) *walker = *standard;
  else walker = std::make_unique<ShogiPosition>(*standard);
  return *walker;
}

void OpeningBook::ResetArena() {
  next = 8;  // offset 0 stands for "none"
  header = 1;
  root = Take(sizeof(BookNode));
  if (!root) return;
  // Gives the root an empty entry block, so look-ups work on a book that has not been loaded.
  BookNode n{8, 0, Take(8 * sizeof(BookEntry))};
  std::memcpy(arena.get() + root, &n, sizeof n);
}

void OpeningBook::Reserve(uint32_t size) {
  capacity = size;
  arena = std::make_unique<uint8_t[]>(size);
  ResetArena();
}

const BookNode* OpeningBook::Node(uint32_t offset) const {
  return offset ? reinterpret_cast<const BookNode*>(arena.get() + offset) : nullptr;
}

const BookEntry* OpeningBook::Entries(const BookNode* node) const {
  return reinterpret_cast<const BookEntry*>(arena.get() + node->entries);
}

int OpeningBook::Load(std::string_view data) {
  if (!arena) return 0;
  // Comes before the checks, so refused data still discards the previous book.
  ResetArena();
  // The data opens with 32 bytes of title, ended early by a zero byte, and a 4-byte number; the
  // tree starts at byte 36.
  if (data.size() < 36) return 0;
  std::string_view text = data.substr(0, 32);
  text = text.substr(0, text.find('\0'));
  if (text != kHeader) return 0;
  std::memcpy(&header, data.data() + 32, 4);
  size_t at = 36;
  return ReadNode(data, at, root, StandardWalker()) ? 1 : 0;
}

// A node is a count byte, that many 10-byte entries, then one subtree per entry in the same order.
// A leaf is a single 0 byte, so a node with two leaf children takes 1 + 20 + 2 = 23 bytes. On
// failure p may be left in the middle of a line; StandardWalker resets it for the next walk.
bool OpeningBook::ReadNode(std::string_view data, size_t& at, uint32_t nodeOffset, ShogiPosition& p) {
  if (at >= data.size()) return false;
  uint8_t n = static_cast<uint8_t>(data[at++]);
  uint32_t block = n ? Take(n * sizeof(BookEntry)) : 0;
  if (n && !block) return false;
  BookNode node{n, n, block};
  std::memcpy(arena.get() + nodeOffset, &node, sizeof node);
  for (int i = 0; i < n; ++i) {
    if (at + 10 > data.size()) return false;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(data.data() + at);
    // The two counts are stored low byte first: bytes 44 and 1 give 44 + 256 = 300.
    BookEntry e{b[0], b[1], b[2], b[3], b[4], static_cast<uint16_t>(b[5] | b[6] << 8),
                static_cast<uint16_t>(b[7] | b[8] << 8), b[9], 0};
    std::memcpy(arena.get() + block + i * sizeof(BookEntry), &e, sizeof e);
    at += 10;
  }
  UndoRecord u;
  SaveUndo(p, u);
  for (int i = 0; i < n; ++i) {
    uint32_t child = Take(sizeof(BookNode));
    if (!child) return false;
    BookEntry* e = reinterpret_cast<BookEntry*>(arena.get() + block + i * sizeof(BookEntry));
    e->child = child;
    ShogiMove m;
    // The child's entries can be turned into moves only in the position after this move, so it is
    // played before descending and undone afterwards.
    if (!EntryToMove(*e, m, p) || MakeMove(p, m, 0) != 0) return false;
    bool ok = ReadNode(data, at, child, p);
    UndoMove(p, u, m);
    if (!ok) return false;
  }
  return true;
}

// Completes a stored entry with the piece and capture details of p, returning 0 if the piece is
// not there. It does not test the side of a board piece or the legality of the move; callers leave
// that to MakeMove or IsPlayable.
int OpeningBook::EntryToMove(const BookEntry& e, ShogiMove& out, const ShogiPosition& p) {
  int piece;
  if (e.from == kOff) {
    piece = FindHandPiece(p, e.kind, p.sideToMove);
    if (piece < 0) return 0;
  } else {
    if (!p.OnBoard(e.from) || p.IsEmpty(e.from) || p.pieces[p.At(e.from)].kind != e.kind) return 0;
    piece = p.At(e.from);
  }
  if (!p.OnBoard(e.to)) return 0;
  const PieceEntry& pe = p.pieces[piece];
  out = ShogiMove{};
  out.piece = static_cast<uint8_t>(piece);
  out.kind = pe.kind;
  out.side = pe.side;
  out.wasPromoted = pe.promoted;
  out.from = e.from;
  out.to = e.to;
  out.promote = e.promote;
  out.score = e.flag;
  if (!p.IsEmpty(e.to)) {
    out.captured = p.At(e.to);
    out.capturedKind = p.pieces[out.captured].kind;
    out.capturedPromoted = p.pieces[out.captured].promoted;
  }
  return 1;
}

const BookNode* OpeningBook::Find(const ShogiPosition& p) const {
  if (!root) return nullptr;
  return FindFrom(root, p, StandardWalker());
}

// Depth-first search in which s always holds the position of the node at offset. If several lines
// reach the target, the first in tree order is returned.
const BookNode* OpeningBook::FindFrom(uint32_t offset, const ShogiPosition& target, ShogiPosition& s) const {
  const BookNode* node = Node(offset);
  if (GetKey(s) == GetKey(target)) return node;
  const BookEntry* entries = Entries(node);
  UndoRecord u;
  SaveUndo(s, u);
  for (int i = 0; i < node->count; ++i) {
    ShogiMove m;
    if (!entries[i].child || !EntryToMove(entries[i], m, s) || MakeMove(s, m, 1) != 0) continue;
    const BookNode* found = FindFrom(entries[i].child, target, s);
    UndoMove(s, u, m);
    if (found) return found;
  }
  return nullptr;
}

void OpeningBook::Collect(MoveList& list, ShogiPosition& p, int side) const {
  list.Clear();
  if (!root) return;
  CollectFrom(root, list, p, StandardWalker(), side);
  // The score serves as a mark here: 1 for moves that cannot be played in p, which the loop below
  // removes.
  for (int i = 0; i < list.count; ++i) list[i].score = IsPlayable(list[i], p, p.sideToMove) ? 0 : 1;
  int n = 0;
  for (int i = 0; i < list.count; ++i)
    if (list[i].score != 1) list[n++] = list[i];
  list.count = n;
}

void OpeningBook::CollectFrom(uint32_t offset, MoveList& list, ShogiPosition& p, ShogiPosition& s, int side) const {
  const BookNode* node = Node(offset);
  const BookEntry* entries = Entries(node);
  // Similar is enough, so the search continues below a match and the whole tree is visited.
  if (s.sideToMove == p.sideToMove && Similarity(p, s, side) >= 70) {
    for (int i = 0; i < node->count; ++i) {
      ShogiMove m;
      // Built against p, not the book position, so piece numbers and captures fit the real board.
      if (!entries[i].flag || !EntryToMove(entries[i], m, p)) continue;
      bool present = false;
      for (int j = 0; j < list.count && !present; ++j) present = SameMove(list[j], m);
      if (!present) list.Push(m);
    }
  }
  UndoRecord u;
  SaveUndo(s, u);
  for (int i = 0; i < node->count; ++i) {
    ShogiMove m;
    if (!entries[i].child || !EntryToMove(entries[i], m, s) || MakeMove(s, m, 1) != 0) continue;
    CollectFrom(entries[i].child, list, p, s, side);
    UndoMove(s, u, m);
  }
}

// Scores 100 for a full match. Any difference in hand, or in a board piece of side, gives 0; the
// other side's pieces only cost their weight, so differences of kinds 3 and 7 leave 100 - 8 - 3 =
// 89.
int OpeningBook::Similarity(const ShogiPosition& p, const ShogiPosition& book, int side) {
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < 8; ++k)
      if (p.hands[s][k] != book.hands[s][k]) return 0;
  int score = 100;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.square == kOff) continue;
    uint8_t o = book.At(e.square);
    bool same = o < kMaxPieces && book.pieces[o].kind == e.kind && book.pieces[o].side == e.side &&
                book.pieces[o].promoted == e.promoted;
    if (same) continue;
    if (e.side == side) return 0;
    score -= kSimilarityWeight[e.kind];
  }
  return score;
}

const BookEntry* OpeningBook::PickBest(const BookNode* node) const {
  if (!node) return nullptr;
  const BookEntry* entries = Entries(node);
  double sum = 0;
  for (int i = 0; i < node->count; ++i)
    if (Candidate(entries[i], true)) sum += entries[i].wins + entries[i].losses;
  const BookEntry* best = nullptr;
  double bestScore = 0;
  for (int i = 0; i < node->count; ++i) {
    const BookEntry& e = entries[i];
    if (!Candidate(e, true)) continue;
    int total = e.wins + e.losses;
    // Uses the true rate even for entries that qualified through the 100-game rule. Under 10 games
    // it is held to 0.5, so 8 wins in 9 does not count as 0.89.
    double r = total == 0 ? 0.4 : static_cast<double>(e.wins) / total;
    if (total < 10) r = std::min(r, 0.5);
    // Adds 0.2 for flag 1 and the entry's share of all candidate games: 30 wins in 50 games out of
    // 100, with flag 1, gives 0.6 + 0.2 + 0.5 = 1.3.
    double score = r + (e.flag == 1 ? 0.2 : 0) + total / sum;
    // If no candidate has any games, the share is 0 / 0, which is not a number, and no entry is
    // chosen.
    if (std::isnan(score)) return nullptr;
    if (!best || score > bestScore) best = &e, bestScore = score;
  }
  return best;
}

// Draws evenly among the candidates with flag 1, or among all candidates if there are none. random
// must not return a negative number, or the countdown misses every entry and the result is null.
const BookEntry* OpeningBook::PickPreferred(const BookNode* node, const std::function<int()>& random) const {
  if (!node) return nullptr;
  const BookEntry* entries = Entries(node);
  int preferred = 0, candidates = 0;
  for (int i = 0; i < node->count; ++i) {
    if (!Candidate(entries[i], true)) continue;
    ++candidates;
    if (entries[i].flag == 1) ++preferred;
  }
  if (candidates == 0) return nullptr;
  bool onlyPreferred = preferred > 0;
  int r = random() % (onlyPreferred ? preferred : candidates);
  for (int i = 0; i < node->count; ++i) {
    if (!Candidate(entries[i], true) || (onlyPreferred && entries[i].flag != 1)) continue;
    if (r-- == 0) return &entries[i];
  }
  return nullptr;
}

const BookEntry* OpeningBook::PickRandom(const BookNode* node, const std::function<int()>& random) const {
  if (!node) return nullptr;
  const BookEntry* entries = Entries(node);
  int candidates = 0;
  // Without the 100-game rule, an entry with 30 wins in 100 games is left out here, although
  // PickPreferred would accept it.
  for (int i = 0; i < node->count; ++i) candidates += Candidate(entries[i], false);
  if (candidates == 0) return nullptr;
  int r = random() % candidates;
  for (int i = 0; i < node->count; ++i)
    if (Candidate(entries[i], false) && r-- == 0) return &entries[i];
  return nullptr;
}

}  // namespace shogi
