/*
 * Stores search results by position in an open-addressed table, and whole move lists in an
 * append-only cache. A lookup starts at a home cell and walks forward, wrapping at the end, until
 * it meets a match or an empty cell; the tag bytes let it skip cells that cannot match. The walks
 * have no other exit, so the table must keep some cells empty, and Store and StoreAt therefore add
 * nothing once Full() holds. Moves are kept in four bytes and rebuilt against the current
 * position, which may refuse them.
 */
#include "table/shogi/engine/trans_table.h"

#include <bit>
#include <cstring>

#include "table/shogi/engine/move_order.h"

namespace shogi {

// A null move, or one whose side is kOff, becomes the default PackedMove, whose kind 255 means no
// move. A pass is marked by to = kEmpty, which CellMove and UnpackMove turn back into a pass.
PackedMove Pack(const ShogiMove* m) {
  PackedMove pm;
  if (!m || m->side == kOff) return pm;
  pm.kind = m->kind;
  pm.from = m->from;
  pm.to = m->special == 1 ? kEmpty : m->to;
  pm.promote = m->promote;
  return pm;
}

// New cells have side 255 and new tags are 0, so the table starts empty without a Clear.
// kTransTableBytes gives 3145728 / 36 = 87381 cells.
void TransTable::Create(int bytes) {
  cellCount = bytes / kCellBytes;
  cells = std::make_unique<TransCell[]>(static_cast<size_t>(cellCount));
  tags = std::make_unique<uint8_t[]>(static_cast<size_t>(cellCount));
  fill = 0;
}

// Side 255 and tag 0 both mean empty and must change together: Candidate trusts the tags, while
// its callers test the cell.
void TransTable::Clear() {
  for (int64_t i = 0; i < cellCount; ++i) cells[i].side = 255;
  std::memset(tags.get(), 0, static_cast<size_t>(cellCount));
  fill = 0;
}

// The index comes from pointer subtraction, so c must be an element of cells and not a copy.
void TransTable::Retag(const TransCell& c) { tags[&c - cells.get()] = c.Empty() ? 0 : Tag(c.hash1); }

void TransTable::Put(TransCell& c, const TransCell& record) {
  c = record;
  Retag(c);
}

// The result may lie before i because of the wrap. A matching tag is only a hint, so callers still
// compare the full hashes. With no empty cell and no matching tag this would never return.
int64_t TransTable::Candidate(int64_t i, uint8_t tag) const {
  // Eight tags a word: the lowest flagged byte of each test is exact (a borrow only runs upwards
  // from a zero byte), so the lowest of either is the first empty or matching cell.
  constexpr uint64_t kLows = 0x0101010101010101u, kHighs = kLows << 7;
  const uint64_t wanted = kLows * tag;
  for (;;) {
    // Counting from the low bit finds the lowest address only in little-endian order; elsewhere
    // the byte loop below does all the work.
    if constexpr (std::endian::native == std::endian::little) {
      for (; i + 8 <= cellCount; i += 8) {
        uint64_t w;
        std::memcpy(&w, tags.get() + i, 8);
        // A byte of x is zero exactly where the tag matches, so one zero-byte test serves for both
        // empty and matching cells.
        const uint64_t x = w ^ wanted;
        const uint64_t hit = ((w - kLows) & ~w & kHighs) | ((x - kLows) & ~x & kHighs);
        // The flag is the top bit of its byte: a hit in the third byte is bit 23, and 23 / 8 = 2
        // cells past i.
        if (hit != 0) return i + std::countr_zero(hit) / 8;
      }
    }
    for (; i < cellCount; ++i)
      if (tags[i] == 0 || tags[i] == tag) return i;
    i = 0;
  }
}

// Scores and moves stay usable, but at depth 0 any new record for the same key passes the depth
// test in Store.
void TransTable::ResetDepths() {
  for (int64_t i = 0; i < cellCount; ++i) cells[i].depth = 0;
}

void TransTable::MakeCell(TransCell& c, uint32_t h1, uint32_t h2, uint32_t pack, int score, int alpha, int beta,
                          int side, int mode, int depth, const ShogiMove* best, const ShogiMove* second) {
  c.hash1 = h1;
  c.hash2 = h2;
  c.pack = pack;
  c.score = score;
  // With alpha 10 and beta 20, a score of 10 gives 2 (upper bound), 20 gives 1 (lower bound) and
  // 15 gives 0 (exact).
  c.bound = score <= alpha ? 2 : score >= beta ? 1 : 0;
  c.side = static_cast<uint8_t>(side);
  c.mode = static_cast<uint8_t>(mode);
  c.depth = static_cast<uint8_t>(depth < 0 ? 0 : depth > 255 ? 255 : depth);
  c.best = Pack(best);
  c.second = Pack(second);
  if (c.second.kind == 255) c.second = PackedMove{};
  c.listStart = -1;
  c.listLength = 0;
}

// The old second move survives when src has none, and the list fields are left alone, so a cached
// move list stays attached to the cell.
void TransTable::CopyCell(TransCell& dst, const TransCell& src) {
  dst.hash1 = src.hash1;
  dst.hash2 = src.hash2;
  dst.pack = src.pack;
  dst.score = src.score;
  dst.mode = src.mode;
  dst.side = src.side;
  dst.bound = src.bound;
  dst.depth = src.depth;
  dst.best = src.best;
  if (src.second.kind != 255) dst.second = src.second;
}

// Returns 1 if a has more of some kind and fewer of none, -1 for the reverse, 0 if equal and -2 if
// neither covers the other, as with two pawns against a pawn and a gold.
int TransTable::CompareHands(uint32_t a, uint32_t b) {
  bool more = false, fewer = false;
  for (int k = kRook; k <= kPawn; ++k) {
    int x = PackedCount(a, k), y = PackedCount(b, k);
    more = more || x > y;
    fewer = fewer || x < y;
  }
  if (more && fewer) return -2;
  return more ? 1 : fewer ? -1 : 0;
}

// Never returns null: without an exact match the result is the empty cell where the record would
// go, so callers must test Empty().
TransCell* TransTable::Find(const ShogiPosition& p, int mode) {
  const uint8_t tag = Tag(p.hash1);
  for (int64_t i = Home(p.hash3);; i = Next(i)) {
    i = Candidate(i, tag);
    TransCell& c = cells[i];
    if (c.Empty()) return &c;
    if (c.hash1 == p.hash1 && c.hash2 == p.hash2 && c.pack == p.mochigomaPack && c.side == p.sideToMove &&
        c.mode == mode)
      return &c;
  }
}

// Accepts the first cell in the chain whose stored hand is no better for the side to move than the
// present one. An exact match further on is not preferred, unlike in Probe.
TransCell* TransTable::FindDominated(const ShogiPosition& p, int mode) {
  const uint8_t tag = Tag(p.hash1);
  for (int64_t i = Home(p.hash3);; i = Next(i)) {
    i = Candidate(i, tag);
    TransCell& c = cells[i];
    if (c.Empty()) return &c;
    if (c.hash1 != p.hash1 || c.hash2 != p.hash2 || c.side != p.sideToMove || c.mode != mode) continue;
    int cmp = CompareHands(p.mochigomaPack, c.pack);
    if (cmp == 0 || cmp == (p.sideToMove == 0 ? 1 : -1)) return &c;
  }
}

TransCell* TransTable::Probe(const ShogiPosition& p, int mode) {
  const bool sente = p.sideToMove == 0;
  // A proven win still holds when its winner holds at least as much in hand now.
  int winScore = mode == 2 ? (sente ? -30000 : 30000) : (sente ? 30000 : -30000);
  // With sente to move and a mode other than 2, a win stored with a gold in hand also serves a
  // gold and a pawn, where CompareHands gives 1. Mode 2 reverses both signs.
  int winnerMore = (winScore > 0) ? 1 : -1;  // CompareHands(now, stored) value favouring sente's win
  // One walk of the chain: the exact cell wins wherever it stands, else the first such win.
  TransCell* win = nullptr;
  const uint8_t tag = Tag(p.hash1);
  for (int64_t i = Home(p.hash3);; i = Next(i)) {
    i = Candidate(i, tag);
    TransCell& c = cells[i];
    if (c.Empty()) return win ? win : &c;
    if (c.hash1 != p.hash1 || c.hash2 != p.hash2 || c.side != p.sideToMove || c.mode != mode) continue;
    if (c.pack == p.mochigomaPack) return &c;
    if (win || c.score != winScore) continue;
    int cmp = CompareHands(p.mochigomaPack, c.pack);
    if (cmp == 0 || cmp == winnerMore) win = &c;
  }
}

// The caller supplies the hash words and the start, and hands are not compared, so positions
// differing only in hand share a cell.
TransCell* TransTable::FindAt(const ShogiPosition& p, uint32_t w1, uint32_t w2, uint32_t start, int mode) {
  const uint8_t tag = Tag(w1);
  for (int64_t i = Home(start);; i = Next(i)) {
    i = Candidate(i, tag);
    TransCell& c = cells[i];
    if (c.Empty()) return &c;
    if (c.hash1 == w1 && c.hash2 == w2 && c.side == p.sideToMove && c.mode == mode) return &c;
  }
}

// The record must carry p's own hashes: the cell is found through p but tagged from the record. An
// equal depth replaces the old record, a smaller one is dropped.
void TransTable::Store(const ShogiPosition& p, const TransCell& record) {
  TransCell* c = Find(p, record.mode);
  if (!c->Empty()) {
    if (c->depth <= record.depth) Put(*c, record);
    return;
  }
  // With 87381 cells, new keys are refused from 78643 filled cells on; keys already present can
  // still be updated.
  if (Full()) return;
  Put(*c, record);
  ++fill;
}

// Unlike Store, this overwrites a found cell whatever its depth.
void TransTable::StoreAt(const ShogiPosition& p, uint32_t start, const TransCell& record) {
  TransCell* c = FindAt(p, record.hash1, record.hash2, start, record.mode);
  if (!c->Empty()) {
    CopyCell(*c, record);
    Retag(*c);
    return;
  }
  if (Full()) return;
  Put(*c, record);
  ++fill;
}

namespace {

// Piece index and capture fields are not stored, so they are read from the present position. A
// stored move may not fit it, and out can be filled even when the result is 0, so callers must
// check the result.
int BuildMove(const ShogiPosition& p, const PackedMove& pm, int side, ShogiMove& out) {
  int piece;
  if (pm.from == kOff) {
    piece = FindHandPiece(p, pm.kind, side);
    if (piece < 0) return 0;
  } else {
    if (!p.OnBoard(pm.from) || p.IsEmpty(pm.from)) return 0;
    piece = p.At(pm.from);
    if (p.pieces[piece].kind != pm.kind) return 0;
  }
  if (!p.OnBoard(pm.to)) return 0;
  const PieceEntry& e = p.pieces[piece];
  out = ShogiMove{};
  out.piece = static_cast<uint8_t>(piece);
  out.kind = e.kind;
  out.side = e.side;
  out.wasPromoted = e.promoted;
  out.from = pm.from;
  out.to = pm.to;
  out.promote = pm.promote;
  if (!p.IsEmpty(pm.to)) {
    out.captured = p.At(pm.to);
    out.capturedKind = p.pieces[out.captured].kind;
    out.capturedPromoted = p.pieces[out.captured].promoted;
  }
  return IsPlayable(out, p, p.sideToMove) ? 1 : 0;
}

}  // namespace

// A cell without a stored move yields NoMove and 1; 0 means no usable cell or a move that does not
// fit. UnpackMove instead returns 0 for a missing move.
int TransTable::CellMove(const ShogiPosition& p, const TransCell* cell, ShogiMove& out, int which) {
  if (!cell || cell->Empty()) return 0;
  const PackedMove& pm = which == 1 ? cell->best : cell->second;
  if (pm.kind == 255) {
    out = NoMove();
    return 1;
  }
  if (pm.to == kEmpty) {
    out = PassMove(cell->side);
    return 1;
  }
  return BuildMove(p, pm, cell->side, out);
}

int TransTable::UnpackMove(const PackedMove& pm, ShogiMove& out, const ShogiPosition& p) {
  if (pm.kind == 255) return 0;
  if (pm.to == kEmpty) {
    out = PassMove(p.sideToMove);
    return 1;
  }
  return BuildMove(p, pm, p.sideToMove, out);
}

void MoveCache::Create(int bytes) {
  capacity = bytes / 4;
  moves = std::make_unique<PackedMove[]>(static_cast<size_t>(capacity));
  fill = 0;
}

// A list is stored whole or not at all. The limit of 255 matches the one-byte listLength of a
// cell, and the start of -1 set on failure is one that Restore refuses.
int MoveCache::Append(const MoveList& list, int& start, int& length) {
  if (capacity - fill < list.count || list.count > 255) {
    start = -1;
    length = 0;
    return 0;
  }
  start = fill;
  length = list.count;
  for (int i = 0; i < list.count; ++i) moves[fill++] = Pack(&list[i]);
  return 1;
}

// A range outside the filled part leaves list untouched. One move that does not fit empties the
// whole list and counts a miss, so a partial list is never returned.
int MoveCache::Restore(MoveList& list, const ShogiPosition& p, int start, int length) {
  if (start < 0 || start + length > fill) return 0;
  list.Clear();
  for (int i = 0; i < length; ++i) {
    ShogiMove m;
    if (!TransTable::UnpackMove(moves[start + i], m, p)) {
      ++misses;
      list.Clear();
      return 0;
    }
    list.Push(m);
  }
  return 1;
}

}  // namespace shogi
