// The move choice: random and greedy levels, iterative alpha-beta with a transposition table,
// move ordering with forward pruning, principal-line deepening, time limits and the endgame
// stages (window searches, win/loss search, exact search).
#include "table/reversi/engine/korvex.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace Korvex {

// Holds the state of the current path, such as ply, keys, line and margins, which the recursive
// functions share instead of passing it. Whoever changes search.ply must restore it before
// returning.
SearchState search;
Principal principal;
// The disc difference, 0 for a draw, around which the first endgame window is laid and against
// which EndgameVerify judges a value.
int endgameReference = 0;
uint64_t nodeCount = 0;
// Set when Probe finds no free entry even after Reclaim; the search then goes on without storing
// that node.
bool tableFull = false;

namespace {

constexpr uint64_t kNoLimit = 0x7FF2927F;
constexpr int kWideOpen = 32767;
constexpr int kNoMargin = -32767;
constexpr int kTablePlies = 17;

// Separate from clockState.abort, which AlphaBeta clears when it starts. This request outlasts a
// search and holds until ClearAbortRequest.
std::atomic<bool> stopRequested{false};

inline bool Aborted() { return clockState.abort || stopRequested; }
// Modes 1 to 99 are midgame depths, whose leaves return Score(). The letter modes start at 'd',
// which is 100, and count discs.
inline bool Numeric(int mode) { return mode >= 1 && mode <= 99; }

// Greedy square table, rows 1 to 4; rows 5 to 8 mirror them.
constexpr int8_t kGreedy[4][8] = {{8, -4, 4, -2, -2, 4, -4, 8},
                                  {-4, -4, -2, 0, 0, -2, -4, -4},
                                  {4, -2, 2, 0, 0, 2, -2, 4},
                                  {-2, 0, 0, 0, 0, 0, 0, -2}};
// Square 73 is row 8, column 1, so it reads table row 8 - 8 = 0 and gets 8, like square 10.
int GreedyValue(int square) {
  int row = square / 9, col = square % 9;
  return kGreedy[row <= 4 ? row - 1 : 8 - row][col - 1];
}

// ---- Transposition table --------------------------------------------------------------------

constexpr int kEntries = 10240;
// The order matters: SearchNode takes a move to try first from any state at or above kBestMove,
// which leaves out entries that failed low.
enum BoundState { kNothing = 0, kUpper = 1, kBestMove = 2, kLower = 3, kExact = 4 };

// An entry belongs to one ply. Its line holds the path from the root up to that ply and, behind
// it, the best continuation found. The next field links either a bucket chain or the free list,
// with -1 as the end.
struct Entry {
  int16_t next;
  uint16_t check;
  int16_t value;
  int32_t state;
  uint8_t generation;
  uint8_t pinned;   // held by a node on the current path: never reclaimed under it
  uint8_t line[kMaxPly + 1];
};

// All plies and buckets draw on one pool and link by 16-bit index, so kEntries must stay within
// int16_t. plyLimit is the deepest ply that may be stored: Reclaim lowers it and DemoteAll raises
// it again.
struct Table {
  Entry pool[kEntries];
  int16_t freeHead;
  struct Bucket {
    int32_t count;
    int16_t head[256];
  } plies[kTablePlies + 1];
  int hits;
  int ageThreshold;
  int generation;
  int plyLimit;
};

std::unique_ptr<Table> table;

// The first two resets are needed even when the allocation failed, hence the null test behind
// them. All entries are then chained into the free list, from 0 up to the last.
void ClearTable() {
  tableFull = false;
  search.storeThreshold = 1;
  if (!table) return;
  for (int p = 1; p <= kTablePlies; ++p) {
    table->plies[p].count = 0;
    std::fill(std::begin(table->plies[p].head), std::end(table->plies[p].head), int16_t{-1});
  }
  for (int i = 0; i < kEntries; ++i) table->pool[i].next = static_cast<int16_t>(i + 1);
  table->pool[kEntries - 1].next = -1;
  table->freeHead = 0;
  table->hits = 0;
  table->ageThreshold = 0;
  table->generation = 1;
  table->plyLimit = kTablePlies;
}

// Overwrites the link, so the caller must have read it and taken the entry out of its chain.
void FreeEntry(int16_t index) {
  table->pool[index].next = table->freeHead;
  table->freeHead = index;
}

// Rebuilds each chain of the ply from the entries it keeps, in their old order. With demote,
// values and lower bounds shrink to a best move and upper bounds to nothing, which then drops the
// entry unless it is pinned.
void PurgePly(int ply, int linePly, bool demote) {
  Table::Bucket& bucket = table->plies[ply];
  for (int16_t& head : bucket.head) {
    int16_t i = head, kept = -1, tail = -1;
    while (i != -1) {
      Entry& e = table->pool[i];
      int16_t next = e.next;
      if (demote) {
        if (e.state == kExact || e.state == kLower) e.state = kBestMove;
        else if (e.state == kUpper) e.state = kNothing;
      }
      // With linePly 0 only age and state count. Otherwise an entry also goes when its path leaves
      // the current one at linePly, and the whole ply goes when the current path is not that long.
      bool drop = !e.pinned &&
                  (search.ply < linePly || e.generation <= table->ageThreshold ||
                   e.state == kNothing ||
                   (linePly > 0 && e.line[linePly] != search.line[linePly]));
      if (drop) {
        FreeEntry(i);
        --bucket.count;
      } else {
        e.next = -1;
        if (tail == -1) kept = i;
        else table->pool[tail].next = i;
        tail = i;
      }
      i = next;
    }
    head = kept;
  }
}

// Keeps the best moves for ordering but withdraws the values, as they came from another depth,
// unit or pruning margin. The ply given in except is spared; 0 spares none.
void DemoteAll(int except) {
  for (int p = 1; p <= kTablePlies; ++p)
    if (p != except) PurgePly(p, 0, true);
  // Masked to 8 bits to fit the generation field of an entry.
  table->generation = (table->generation + 1) & 0xff;
  table->plyLimit = kTablePlies;
}

// Frees room in the pool: entries off the current line first, then old generations, then
// whole deep plies.
void Reclaim() {
  // With a limit of 17 the first step clears ply 17 of entries whose first move differs from the
  // current line, the next compares ply 17 at move 2 and ply 16 at move 1, and so on. Each loop
  // stops as soon as an entry is free.
  const int limit = table->plyLimit;
  for (int i = 1; i <= limit - 4 && table->freeHead == -1; ++i)
    for (int j = 0; j < i && table->freeHead == -1; ++j) PurgePly(limit - j, i - j, false);
  // The threshold goes no further than two generations back, so the current and the previous
  // generation survive this step.
  while (table->freeHead == -1 && table->ageThreshold + 1 <= table->generation - 2) {
    ++table->ageThreshold;
    for (int p = 1; p <= table->plyLimit; ++p) PurgePly(p, 0, false);
  }
  // As a last resort whole plies go, deepest first, down to ply 8. Probe refuses the dropped plies
  // until DemoteAll restores the limit.
  while (table->freeHead == -1 && table->plyLimit >= 8) {
    int saved = table->ageThreshold;
    table->ageThreshold = 255;  // everything of the ply goes but the pinned entries
    PurgePly(table->plyLimit, 0, false);
    table->ageThreshold = saved;
    --table->plyLimit;
  }
}

// Replays the stored line in place of the current one and compares the positions.
bool SamePosition(const Entry& e, int ply) {
  // Only the part behind the common beginning is undone and replayed. The board must stand at the
  // given ply of search.line on entry, and does so again on return.
  int d = 1;
  while (d <= ply && e.line[d] == search.line[d]) ++d;
  uint8_t saved[kPlaneSize];
  std::memcpy(saved, board.sq, kPlaneSize);
  const int side = board.side;
  for (int q = ply; q >= d; --q) UndoMove();
  int played = 0;
  bool ok = true;
  for (int q = d; q <= ply && ok; ++q) {
    // MakeMove may refuse a stored move here, so the change stack tells whether there is something
    // to undo afterwards.
    int top = board.changeTop;
    if (e.line[q] == 0) MakeMove(0);
    else if (!MakeMove(e.line[q])) ok = false;
    if (board.changeTop != top) ++played;
  }
  ok = ok && board.side == side && std::memcmp(saved, board.sq, kPlaneSize) == 0;
  while (played--) UndoMove();
  // These moves were played before from the same position, so replaying them restores the board.
  for (int q = d; q <= ply; ++q) MakeMove(search.line[q]);
  return ok;
}

// Finds the entry of the current position or links a new one with state kNothing. The result is
// null without a table, outside the stored plies or when the pool is exhausted, and callers must
// allow for that.
Entry* Probe(int ply) {
  if (!table || ply < 1 || ply > table->plyLimit) return nullptr;
  const int32_t key = search.key[ply];
  Table::Bucket& bucket = table->plies[ply];
  const uint16_t check = static_cast<uint16_t>(key & 0xffff);
  // A reference, because Reclaim may change the chain and the new entry must be linked to the head
  // as it is then.
  int16_t& head = bucket.head[key & 0xff];
  for (int16_t i = head; i != -1; i = table->pool[i].next) {
    Entry& e = table->pool[i];
    if (e.check != check) continue;
    // Equal check bits do not prove equal positions. The same path does; a different one is
    // replayed by SamePosition.
    if (std::memcmp(e.line + 1, search.line + 1, ply) == 0 || SamePosition(e, ply)) {
      e.generation = static_cast<uint8_t>(table->generation);
      ++table->hits;
      return &e;
    }
  }
  if (table->freeHead == -1) Reclaim();
  if (table->freeHead == -1) {
    tableFull = true;
    return nullptr;
  }
  int16_t i = table->freeHead;
  Entry& e = table->pool[i];
  table->freeHead = e.next;
  e = Entry{};
  e.check = check;
  e.state = kNothing;
  e.generation = static_cast<uint8_t>(table->generation);
  std::memcpy(e.line, search.line, ply + 1);
  e.next = head;
  head = i;
  ++bucket.count;
  return &e;
}

// The path is rewritten too, since the entry may have been found by another order of moves and the
// continuation must follow the current one.
void StoreLine(Entry& e, int ply, const uint8_t* line) {
  std::memcpy(e.line, search.line, ply + 1);
  std::memcpy(e.line + ply + 1, line + ply + 1, kMaxPly - ply);
}

// Expects the window the node was called with. For 100 to 200, a value of 200 is a lower bound,
// 100 an upper bound and 150 exact. Plies below storeThreshold get no value, at most a best move.
void Store(Entry* e, int ply, int value, int alpha, int beta, const uint8_t* line) {
  if (!e) return;
  if (ply >= search.storeThreshold) {
    e->state = value >= beta ? kLower : value <= alpha ? kUpper : kExact;
    e->value = static_cast<int16_t>(value);
    StoreLine(*e, ply, line);
  } else if (e->state == kNothing && value > alpha) {
    e->state = kBestMove;
    StoreLine(*e, ply, line);
  }
}

// Unpins on every way out of a node. While the pin holds, Reclaim in the subtree cannot give the
// entry to another position.
struct Pin {
  Entry* e;
  explicit Pin(Entry* entry) : e(entry) {
    if (e) e->pinned = 1;
  }
  ~Pin() {
    if (e) e->pinned = 0;
  }
};

// ---- Moves inside the search ----------------------------------------------------------------

bool Play(int ply, int move) {
  // A refused move leaves key and line untouched, so the caller can simply go on to the next one.
  // The key is derived from that of the ply before, which must already be set.
  if (move == 0) MakeMove(0);
  else if (!MakeMove(move)) return false;
  search.key[ply] = UpdateKey(search.key[ply - 1]);
  search.line[ply] = static_cast<uint8_t>(move);
  return true;
}

// Lines are indexed by ply, so a tail is copied to the same index and nothing shifts.
void CopyLine(uint8_t* to, const uint8_t* from, int fromPly) {
  std::memcpy(to + fromPly, from + fromPly, kMaxPly + 1 - fromPly);
}

int SolveListHead() { return kListHead; }
// The solver's list of empty squares lives in board.link at an offset, apart from the list that
// OrderMoves walks from kListHead.
inline uint8_t& Next(int x) { return board.link[x + kSolveList]; }

// The result for the side to move when the game is over. Wiping out the opponent counts 63 however
// many squares are empty.
int FinalValue() {
  int own = 0, opp = 0;
  for (int s = 10; s <= 80; ++s) {
    own += board.sq[s] == board.side;
    opp += board.sq[s] == (board.side ^ 3);
  }
  if (opp == 0) return 63;
  if (own == 0) return -63;
  return board.diff;
}

// ---- Move ordering --------------------------------------------------------------------------

int Compress(int x, int t) {
  // Keeps the order of scores but flattens those above the anchor. With t = 0, -300 stays -300, 0
  // becomes -125, 500 becomes 0 and 1300 becomes 100.
  if (x <= t - 250) return x;
  if (x <= t) return t + ((x - t + 250) >> 1) - 250;
  if (x <= t + 500) return t + ((x - t) >> 2) - 125;
  return t + ((x - t - 500) >> 3);
}

// The anchor of the node a move leads to.
int Anchor(int childPly) {
  // With a root value of 100 an odd child ply gives 500 and an even one 700, so each side is
  // measured against its own expectation.
  return (childPly & 1 ? 1 : -1) * (search.rootValue - 200) + 600;
}

// Called with the move already made: tries every reply and rates the move by the reply that is
// worst for the mover, less 64 per reply. Scores after a reply are again from the mover's view, so
// they need no sign change.
int OrderScore(int t) {
  int replies[64], n = 0;
  for (int r = 10; r <= 80; ++r) {
    if (board.sq[r] != kEmpty || !MakeMove(r)) continue;
    replies[n++] = Score();
    UndoMove();
  }
  // The opponent has no reply, so the position itself is scored, negated because he is to move,
  // and no reply penalty applies.
  if (n == 0) return Compress(-Score(), t) + 384;
  std::sort(replies, replies + n);
  int penalty = 64 * n;
  const int c = replies[0];
  if (c < t) {
    int sum = 0;
    for (int i = 1; i < n; ++i) {
      // Replies nearly as strong as the best cost extra: one 100 behind adds 156 - 56 = 100, while
      // one 300 behind takes 56 off.
      if (replies[i] - c < 256) sum += 256 - (replies[i] - c);
      sum -= 56;
    }
    // Fades the extra out towards the anchor. With t = 0 and c = -512 a sum of 200 counts as 100.
    if (c > t - 1024) sum = sum * (t - c) / 1024;
    penalty += sum;
  }
  return Compress(c, t) - penalty + 384;
}

// Key and disc count name the position the order was made for, so that OrderMoves can reuse it
// when asked with mode 0.
struct MoveList {
  uint8_t moves[64];
  int count;
  int split;     // moves before it are searched with child mode 1
  int32_t key;
  int discs;
  bool valid;
};
MoveList lists[kMaxPly + 2];

// Sorts downwards and puts a new move ahead of equal scores. The arrays need one free slot.
void InsertSorted(uint8_t* moves, int* scores, int& n, int move, int score) {
  int i = 0;
  while (i < n && scores[i] > score) ++i;
  for (int j = n; j > i; --j) {
    moves[j] = moves[j - 1];
    scores[j] = scores[j - 1];
  }
  moves[i] = static_cast<uint8_t>(move);
  scores[i] = score;
  ++n;
}

// 18 is row 2, column 0 and so no square. It is sorted in among the moves, and its place becomes
// the split.
constexpr uint8_t kMarker = 18;

// Takes the legal moves in kEmptyOrder, first those next to an occupied corner, then the rest.
// Nothing is scored or pruned, and the split of 0 gives all children mode 2.
void FixedOrder(MoveList& list) {
  list.count = 0;
  list.split = 0;
  static constexpr int kCorners[4] = {10, 17, 73, 80};
  // Gives the corner whose two-by-two block holds x, or x itself outside the blocks: square 20
  // yields 10.
  auto blockCorner = [](int x) {
    for (int c : kCorners) {
      int dr = x / 9 - c / 9, dc = x % 9 - c % 9;
      if (dr >= -1 && dr <= 1 && dc >= -1 && dc <= 1) return c;
    }
    return x;
  };
  const uint64_t legal = LegalMoves();
  for (int pass = 0; pass < 2; ++pass)
    for (int x : kEmptyOrder) {
      if (!(legal >> BitOfSquare(x) & 1)) continue;
      int c = blockCorner(x);
      bool early = c != x && board.sq[c] != kEmpty;
      if (early == (pass == 0)) list.moves[list.count++] = static_cast<uint8_t>(x);
    }
}

// Fills the list of the current ply. Mode 1 takes the fixed order; the others score the moves and
// may prune them, and mode 0 first tries to reuse the stored list.
void OrderMoves(int alpha, int mode) {
  const int p = search.ply, child = p + 1;
  MoveList& list = lists[p];
  const int32_t key = search.key[p];
  if (mode == 0 && list.valid && list.key == key && list.discs == board.discs) return;
  list.valid = true;
  list.key = key;
  list.discs = board.discs;
  if (mode == 1) {
    FixedOrder(list);
    return;
  }
  uint8_t moves[65];
  int scores[65], n = 0;
  const int t = Anchor(child);
  // The children are leaves, so a cheap order from the Analyse planes will do. The marker goes
  // first and nothing is pruned.
  if (child >= search.maxDepth) {
    Analyse();
    InsertSorted(moves, scores, n, kMarker, INT_MAX);
    for (int x = board.link[kListHead]; x != kListHead; x = board.link[x])
      if (board.own[x]) InsertSorted(moves, scores, n, x, board.corner[x] - board.own[x]);
  } else {
    const bool markerFirst =
        (Numeric(search.mode) && child + 1 < search.maxDepth) ||
        (search.mode == 'i' && child < search.boundary && search.margin[child] != kNoMargin);
    // With the anchor as its score, the marker falls behind the moves that reach the anchor, and
    // those get child mode 1. With kWideOpen it leads the list and the split becomes 0.
    InsertSorted(moves, scores, n, kMarker, markerFirst ? kWideOpen : t);
    // Trying all replies to each move pays only high in the tree: with maxDepth 10 it is done at
    // plies 0 and 1.
    const bool lookAhead = search.maxDepth - p >= 9;
    for (int x : kEmptyOrder) {
      if (board.sq[x] != kEmpty) continue;
      if (p == 0 && x == settings.excludedRoot) continue;
      if (!MakeMove(x)) continue;
      int score;
      if (lookAhead) {
        score = OrderScore(t);
      } else {
        score = Compress(-Score(), t) + 384 - 64 * ownMoves;
      }
      UndoMove();
      InsertSorted(moves, scores, n, x, score);
    }
    // Forward pruning: drop the moves that order far below the best.
    int best = INT_MIN;
    for (int i = 0; i < n; ++i)
      if (moves[i] != kMarker) {
        best = scores[i];
        break;
      }
    if (best != INT_MIN) {
      int threshold = INT_MIN;
      const int margin = search.margin[std::min(child, kMaxPly - 1)];
      if (Numeric(search.mode)) {
        const int a = Compress(alpha, t);
        // With margin 1000 and alpha at 0, a best of 500 sets the threshold to -500. A best of
        // -2500 cannot come near alpha, so the threshold is -2000 and every move goes.
        threshold = best + margin < a ? a - 2 * margin : best - margin;
      } else if (search.mode == 'i' && margin != kNoMargin) {
        threshold = std::max(Compress(margin, t), best - search.pruningMargin);
      }
      int kept = 0;
      // The marker is kept whatever its score, because the split is read from it below.
      for (int i = 0; i < n; ++i)
        if (moves[i] == kMarker || scores[i] >= threshold) {
          moves[kept] = moves[i];
          scores[kept++] = scores[i];
        }
      n = kept;
    }
  }
  list.count = 0;
  list.split = 0;
  for (int i = 0; i < n; ++i) {
    if (moves[i] == kMarker) list.split = list.count;
    else list.moves[list.count++] = moves[i];
  }
}

// ---- Node search ----------------------------------------------------------------------------

int SearchNode(uint8_t* line, int alpha, int beta, int mode);

// Searches one child; `listed` is the move when it comes from the shared solver list, which
// is unlinked while its subtree is searched.
int SearchChild(int p, int move, int prevLink, uint8_t* child, int alpha, int beta, int mode) {
  // The unlinked square keeps its own link, so writing the previous link back afterwards restores
  // the list.
  if (prevLink >= 0) Next(prevLink) = Next(move);
  // Clears what the previous sibling left behind the child's move, so a shorter line does not end
  // in foreign moves.
  std::memset(child + p + 2, 0, kMaxPly - p - 1);
  search.ply = p + 1;
  int v = SearchNode(child, -beta, -alpha, mode);
  search.ply = p;
  if (prevLink >= 0) Next(prevLink) = static_cast<uint8_t>(move);
  // kNoValue means the search was cut off. It must pass through without a sign change to be
  // recognised further up.
  return v == kNoValue ? kNoValue : -v;
}

// Returns the value for the side to move and writes the best continuation into line from p + 1.
// The value may lie outside the window. On kNoValue the caller still has to undo its own move.
int SearchNode(uint8_t* line, int alpha, int beta, int mode) {
  if (Aborted()) return kNoValue;
  const int p = search.ply;
  if (p >= search.maxDepth) {
    UpdateClock(true);
    if (Numeric(search.mode)) {
      ++nodeCount;
      return Score();
    }
    // Nodes up to the boundary order their moves without the solver's list, so a leaf right at the
    // boundary has to build it.
    if (p == search.boundary) BuildSolveList();
    return Solve(alpha, beta, search.line[p]);
  }
  if (p <= search.boundary) {
    // Remembers the mode per ply. A call with mode 0, as Deepen makes it, repeats the mode last
    // used there.
    if (mode) search.orderMode[p] = mode;
    else mode = search.orderMode[p];
  }
  // An empty window (from a sweep whose alpha reached its bound) becomes a null window.
  if (alpha >= beta) alpha = beta - 1;
  // The window is narrowed below, but Store must judge the result by the one that was asked for.
  const int alpha0 = alpha, beta0 = beta;
  Entry* e = Probe(p);
  Pin pin(e);
  int hashMove = -1;
  if (e) {
    const int v = e->value;
    if (e->state == kLower && v < beta) {
      // One below the bound, so that a result equal to it still counts as an improvement: a lower
      // bound of 40 in the window 0 to 100 makes alpha 39. The upper bound is treated the same
      // way.
      alpha = std::max(alpha, v - 1);
    } else if (e->state == kUpper && v > alpha) {
      beta = std::min(beta, v + 1);
    } else if (e->state == kExact || e->state == kLower || e->state == kUpper) {
      // Reached with an exact value or with a bound outside the window; either settles the node
      // without a search.
      CopyLine(line, e->line, p + 1);
      return v;
    }
    if (e->state >= kBestMove && p < search.boundary) hashMove = e->line[p + 1];
  }
  uint8_t child[kMaxPly + 2] = {};
  // INT_MIN means that no move has been searched, which the code behind the loops uses to tell
  // pruned nodes and passes apart.
  int best = INT_MIN;
  auto consider = [&](int move, int v) {
    if (v > best) {
      best = v;
      line[p + 1] = static_cast<uint8_t>(move);
      CopyLine(line, child, p + 2);
    }
    alpha = std::max(alpha, v);
  };
  // Both -1, for no stored move, and 0, for a stored pass, are skipped here.
  if (hashMove > 0 && Play(p + 1, hashMove)) {
    int v = SearchChild(p, hashMove, -1, child, alpha, beta, 2);
    UndoMove();
    if (v == kNoValue) return kNoValue;
    consider(hashMove, v);
  }
  if (best < beta) {
    if (p <= search.boundary) {
      OrderMoves(alpha, mode);
      const MoveList list = lists[p];
      for (int i = 0; i < list.count && alpha < beta; ++i) {
        const int m = list.moves[i];
        if (m == hashMove || !Play(p + 1, m)) continue;
        int v = SearchChild(p, m, -1, child, alpha, beta, i < list.split ? 1 : 2);
        UndoMove();
        if (v == kNoValue) return kNoValue;
        consider(m, v);
      }
    } else {
      // Built once, on the first ply behind the boundary. Deeper nodes share the list, from which
      // each ancestor has unlinked its own move.
      if (p == search.boundary + 1) BuildSolveList();
      for (int prev = SolveListHead(), x = Next(prev); x != SolveListHead() && alpha < beta;
           prev = x, x = Next(x)) {
        if (!Play(p + 1, x)) continue;
        int v = SearchChild(p, x, prev, child, alpha, beta, 2);
        UndoMove();
        if (v == kNoValue) return kNoValue;
        consider(x, v);
      }
    }
  }
  if (best == INT_MIN && HasMove()) {
    // Every move was pruned: the node fails low.
    return alpha0;
  }
  if (best == INT_MIN) {
    // No move: pass, or the game is over when the opponent has none either.
    Play(p + 1, 0);
    // Neither side can move, so the game is over. The pass is undone first, so that the result is
    // seen from this node's side.
    if (!HasMove()) {
      UndoMove();
      ++nodeCount;
      return Numeric(search.mode) ? Score() : FinalValue();
    }
    int v = SearchChild(p, 0, -1, child, alpha, beta, 2);
    UndoMove();
    if (v == kNoValue) return kNoValue;
    consider(0, v);
  }
  Store(e, p, best, alpha0, beta0, line);
  return best;
}

// ---- Principal line -------------------------------------------------------------------------

int RootAlpha(int ply) { return -search.rootBound[ply & 1]; }
// Together with RootAlpha this gives every ply the root window with the right sign. Bounds of 4
// and 8 are stored as -4 and 8: ply 0 gets 4 to 8, ply 1 gets -8 to -4.
int RootBeta(int ply) { return search.rootBound[(ply + 1) & 1]; }

// Looks for a move that beats the known value v by more than delta. With v = 100 and delta 40
// alpha starts at 140; a move worth 170 raises it to 210 and 170 is returned. If none succeeds,
// 100 comes back. A skip of -1 leaves no move out.
int RootSearch(uint8_t* line, int v, int skip) {
  const int p = search.ply;
  const int bound = RootBeta(p);
  int alpha = std::max(RootAlpha(p), v + search.delta);
  OrderMoves(alpha, search.orderMode[p] ? search.orderMode[p] : 2);
  const MoveList list = lists[p];
  uint8_t child[kMaxPly + 2] = {};
  for (int i = 0; i < list.count; ++i) {
    const int m = list.moves[i];
    if (alpha >= bound) break;
    if (m == skip || !Play(p + 1, m)) continue;
    const int mode = i < list.split ? 1 : 2;
    int value;
    // A window this narrow is searched at once. Otherwise a null window first asks whether the
    // move is better at all, and only then is its value found with the bound open.
    if (alpha + 4 >= bound) {
      value = SearchChild(p, m, -1, child, alpha, bound, mode);
    } else {
      value = SearchChild(p, m, -1, child, alpha, alpha + 1, mode);
      if (value != kNoValue && value > alpha && value < bound)
        value = SearchChild(p, m, -1, child, value - 1, bound, mode);
    }
    UndoMove();
    // A cut-off move is dropped and the best so far returned. At ply 0 that result stands; further
    // down Deepen sees the abort and returns kNoValue.
    if (Aborted() || value == kNoValue) break;
    if (value > alpha) {
      alpha = value + search.delta;
      line[p + 1] = static_cast<uint8_t>(m);
      CopyLine(line, child, p + 2);
      if (settings.trace && p < (Numeric(search.mode) ? 3 : 5))
        PrintLine(line, 1, value, search.mode);
    }
  }
  return alpha - search.delta;
}

// Follows the given line down to the boundary and searches its end first. On the way back
// RootSearch tries the alternatives at each ply against the value brought up, so the line changes
// only where something better turns up.
int Deepen(uint8_t* line) {
  const int p = search.ply;
  const int move = line[p + 1];
  const bool hasMove = HasMove();
  if ((move == 0 && hasMove) || (move != 0 && !IsLegal(move))) {
    // The line ends here: search this node whole.
    return SearchNode(line, RootAlpha(p), RootBeta(p), 0);
  }
  Play(p + 1, move);
  search.ply = p + 1;
  int value;
  // The pass has been played and the opponent cannot move either. The value is seen from his side
  // and is negated at the end like the others.
  if (move == 0 && !HasMove()) {
    value = Numeric(search.mode) ? Score() : FinalValue();
  } else if (p + 1 < search.boundary) {
    Entry* e = Probe(p + 1);
    Pin pin(e);
    if (e && e->state == kExact) {
      value = e->value;
      CopyLine(line, e->line, p + 2);
    } else {
      value = Deepen(line);
      if (value != kNoValue) Store(e, p + 1, value, RootAlpha(p + 1), RootBeta(p + 1), line);
    }
  } else {
    value = SearchNode(line, RootAlpha(p + 1), RootBeta(p + 1), 0);
  }
  search.ply = p;
  UndoMove();
  if (Aborted() || value == kNoValue) return kNoValue;
  return RootSearch(line, -value, move);
}

// ---- Search driver --------------------------------------------------------------------------

// The result of the last finished stage, which a stage cut off by the clock falls back to.
struct Saved {
  Principal principal;
};
Saved saved;

void SaveState() { saved = {principal}; }

uint8_t* PrincipalMoves() { return principal.line.moves; }

// Writes the value into principal even when it is kNoValue, so callers must go back to the saved
// stage in that case.
int RunDeepen() {
  search.ply = 0;
  int v = Deepen(PrincipalMoves());
  principal.value = v;
  principal.mode = search.mode;
  return v;
}

// Two discs either side, or one for a positive odd value: 4 gives 2 to 6, 3 gives 2 to 4, and -3
// gives -5 to -1.
void SetEndgameBounds(int a) {
  int p = (a & 1) && a >= 0 ? 1 : 0;
  search.endLow = a - 2 + p;
  search.endHigh = a + 2 - p;
}

void UseEndgameWindow(int low, int high) {
  search.rootBound[0] = -low;
  search.rootBound[1] = high;
}

// A letter-mode search that falls back to the saved line and value when it is cut off.
int LetterSearch(int mode, int low, int high) {
  search.mode = mode;
  UseEndgameWindow(low, high);
  int v = RunDeepen();
  if (v == kNoValue) principal = saved.principal;
  return principal.value;
}

// Plays through the principal line to find the highest score each side has on it and derives the
// pruning margins from that. With margin 500 and a highest score of 200 the limit is -700. Plies
// beyond n get no margin.
void EndgameWindow(int margin, int n) {
  search.pruningMargin = margin;
  int largest[2] = {search.rootValue, -search.rootValue};
  int played = 0;
  for (int q = 1; q <= search.boundary && q <= kMaxPly; ++q) {
    int m = principal.line.moves[q];
    if ((m == 0 && HasMove()) || (m != 0 && !MakeMove(m))) break;
    if (m == 0) MakeMove(0);
    ++played;
    largest[q & 1] = std::max(largest[q & 1], Score());
  }
  while (played--) UndoMove();
  for (int k = 1; k <= 18; ++k) search.margin[k] = k > n ? kNoMargin : -margin - largest[k & 1];
  SaveState();
  LetterSearch('i', search.endLow, search.endHigh);
  // Nodes at ply n order their moves by the margin of ply n + 1, which is unset, so their values
  // came without pruning and may stay.
  if (table) DemoteAll(n);
}

// Tests the value on the side where it lies: below the reference the window is -64 to value,
// otherwise value to 64. If the search finds nothing beyond the value, the saved result returns;
// then the bound next to it is tightened by one.
void EndgameVerify(int margin) {
  const int value = principal.value;
  const int above = value >= endgameReference ? 1 : 0;
  // Only child plies of one parity keep a margin, so one side's moves are pruned and the other
  // side's are all tried.
  for (int k = 1; k <= 6; ++k)
    search.margin[k] = (k & 1) == above ? margin + search.margin[k] : kNoMargin;
  SaveState();
  const bool below = value < endgameReference;
  search.endLow = below ? -64 : value;
  search.endHigh = below ? value : 64;
  int v = LetterSearch('i', search.endLow, search.endHigh);
  principal.mode = search.mode = 'e';
  if (below ? v >= value : v <= value) {
    principal = saved.principal;
    principal.mode = 'e';
  }
  if (below) search.endHigh = principal.value + 1;
  else search.endLow = principal.value - 1;
}

// What the game record predicts for this move (the engine's previous searches).
struct TakenOver {
  int value = kNoValue;
  bool line = false;
};

TakenOver TakeOver(bool flag) {
  TakenOver t;
  const int n = record.length;
  // Two moves behind the set-up are needed: the engine's own last one and the answer to it.
  if (n - record.setupCount < 2) return t;
  const RecordEntry& own = record.entries[n - 2];
  const RecordEntry& last = record.entries[n - 1];
  auto searched = [](uint8_t m) { return !(m & 0x80); };
  auto isDepth = [](uint8_t m) { return m >= 1 && m <= 99; };
  std::memset(principal.line.moves, 0, sizeof principal.line.moves);
  if (searched(own.mode) && ((isDepth(own.mode) && own.mode >= 3) ||
                             (!isDepth(own.mode) && own.mode != 'f' && own.mode != 'g'))) {
    // Two plies have been played since that search, so a depth of 8 counts as 6 now, and the line
    // starts at its third move.
    search.mode = isDepth(own.mode) ? own.mode - 2 : own.mode;
    if (isDepth(own.mode)) search.maxDepth = search.mode;
    if (isDepth(own.mode) || own.mode == 'd')
      std::memcpy(principal.line.moves + 1, own.line + 2, kLineLength - 2);
    t.value = own.value;
    // The opponent did not play the expected reply, so the line is useless. The value of a depth
    // search still serves as an estimate.
    if (last.line[0] != own.line[1]) {
      std::memset(principal.line.moves, 0, sizeof principal.line.moves);
      if (!isDepth(own.mode)) t.value = std::max(endgameReference, static_cast<int>(own.value));
    }
  } else if (searched(last.mode) && ((isDepth(last.mode) && last.mode >= 2 && flag) ||
                                     last.mode == 'd')) {
    // The last move was itself searched, as in demo play: only one ply has passed, and the value
    // changes sign with the side.
    search.mode = last.mode == 'd' ? 'd' : last.mode - 1;
    if (isDepth(last.mode)) search.maxDepth = search.mode;
    std::memcpy(principal.line.moves + 1, last.line + 1, kLineLength - 1);
    t.value = -last.value;
  } else if (!searched(last.mode) && searched(own.mode) && isDepth(own.mode) && own.mode <= 2) {
    t.value = Score();
  }
  t.line = principal.line.moves[1] != 0;
  if (t.value == kNoValue) std::memset(principal.line.moves, 0, sizeof principal.line.moves);
  return t;
}

// Reseeds and draws one number per empty square, so the random choices depend on the game seed and
// the number of empties, not on earlier searches. It also recounts discs and difference for the
// side to move.
int ListEmpties() {
  SeedRandom(gameSeed);
  int empties = 0;
  for (int x : kEmptyOrder)
    if (board.sq[x] == kEmpty) {
      Random();
      ++empties;
    }
  int own = 0, opp = 0;
  for (int s = 10; s <= 80; ++s) {
    own += board.sq[s] == board.side;
    opp += board.sq[s] == (board.side ^ 3);
  }
  board.discs = static_cast<int16_t>(own + opp);
  board.diff = static_cast<int16_t>(own - opp);
  return empties;
}

// Restores the root position however the search is left, also when it is unwound from
// outside.
struct RootGuard {
  // Taken when Search starts, before any move is tried, so it marks the root.
  int base = board.changeTop;
  ~RootGuard() {
    while (board.changeTop > base) UndoMove();
    search.ply = 0;
    table.reset();
  }
};

// Deepens by two plies and stops short of h, leaving the last step to the caller. From depth 4
// with h = 8 it searches 6 and ends.
void MidgameIterations(int h, uint64_t a) {
  while (board.discs < 50 && search.maxDepth < h - 2 && RunningTime() < a && !Aborted()) {
    search.boundary = search.maxDepth;
    search.maxDepth += 2;
    if (table) DemoteAll(0);
    search.mode = search.maxDepth;
    SaveState();
    if (RunDeepen() == kNoValue) principal = saved.principal;
  }
}

// Narrows the result step by step: pruned searches in a small window, a full search of that
// window, and, if the value lies on its edge, checks beyond it and a last search. Each stage
// starts only while level, discs or time allow it.
void EndgameStages(int level, uint64_t l, int takenValue, int lastMode) {
  const int discs = board.discs;
  uint64_t hard = discs < 50 ? (l + 880000) / 2 : clockState.hardLimit;
  if (2 * level + discs < 58) hard = (l + hard) / 2;
  clockState.hardLimit = hard;
  // Halfway between the time base and the hard limit. Later stages that depend on time begin only
  // before this point.
  const uint64_t f = (l + hard) / 2;
  nodeCount = 0;
  // Values are disc counts here, so any gain is enough to change the line.
  search.delta = 0;
  search.endLow = -64;
  search.endHigh = 64;
  // The previous search already gave a disc count, so the window is laid around it and the pruned
  // stages at the start are skipped.
  const bool verified = lastMode == 'd' || lastMode == 'e';
  // The midgame entries hold evaluation points, not disc counts: keep only their moves.
  if (table) DemoteAll(0);
  if (!verified) {
    SetEndgameBounds(endgameReference);
    EndgameWindow(500, search.maxDepth - 1);
    search.boundary = search.maxDepth;
    if (RunningTime() < f && !Aborted()) EndgameWindow(700, search.maxDepth - 1);
  } else {
    SetEndgameBounds(takenValue);
    search.boundary = search.maxDepth;
  }
  if (Aborted()) return;
  if (!(2 * level + discs > 57 || (level > 7 && RunningTime() < f))) return;
  EndgameWindow(700, 6);
  EndgameWindow(1200, 6);
  if (Aborted()) return;
  SaveState();
  // Mode 'e' matches neither pruning case in OrderMoves, so every move is searched.
  int v = LetterSearch('e', search.endLow, search.endHigh);
  if (lastMode == 'e' && endgameReference >= takenValue && record.length > 0) {
    RecordEntry& last = record.entries[record.length - 1];
    if (last.mode & 0x80) last.value = static_cast<int16_t>(-v);
  }
  // Strictly inside the window the value is exact. On an edge it is only a bound and the stages
  // below must go on.
  if (v > search.endLow && v < search.endHigh) {
    principal.mode = search.mode = 'd';
    return;
  }
  if (Aborted() || !(2 * level + discs > 59 || (level > 7 && RunningTime() < f))) return;
  // The verifying searches prune, so plies 1 to 5 may keep only best moves from them, not values.
  search.storeThreshold = 6;
  search.pruningMargin = 500;
  EndgameVerify(700);
  search.pruningMargin = 1200;
  // The margins add up: this takes back the 700 added before, if the value is still on the same
  // side of the reference.
  EndgameVerify(-700);
  search.storeThreshold = 1;
  if (!Aborted()) {
    SaveState();
    LetterSearch('d', search.endLow, search.endHigh);
  }
}

void FinalIteration(int h, uint64_t l, uint64_t a) {
  if (search.boundary >= h) return;
  clockState.hardLimit = l + 90000;
  search.mode = h;
  // As before every deeper iteration: the shallower values must not stand for this depth.
  if (table) DemoteAll(0);
  SaveState();
  if (RunDeepen() == kNoValue) {
    principal = saved.principal;
    return;
  }
  if (RunningTime() >= a || Aborted()) return;
  // The second pass runs with wider margins at the first six plies, 1480 instead of 980 at 40
  // discs, and changes the line only for a gain of more than 100.
  search.delta = 100;
  for (int k = 1; k <= 6; ++k) search.margin[k] = board.discs * 12 + 1000;
  if (table) DemoteAll(6);
  SaveState();
  if (RunDeepen() == kNoValue) principal = saved.principal;
}

int FirstLegal() {
  for (int s = 10; s <= 80; ++s)
    if (IsLegal(s)) return s;
  return 0;
}

// The search's move, checked against the position: a line that no longer fits is not played.
int ChooseSearched(int move) {
  // When the first move does not fit, the whole line is replaced by the substitute alone, so that
  // RecordMove stores a line that begins with the move played.
  if ((move != 0 && !IsLegal(move)) || (move == 0 && HasMove())) {
    move = FirstLegal();
    std::memset(principal.line.moves, 0, sizeof principal.line.moves);
    principal.line.moves[1] = static_cast<uint8_t>(move);
  }
  return move;
}

// Called with the board at the root. principalFresh lets RecordMove take over line and value, and
// Analyse sets the planes for the root position again.
void FinishMove(int move) {
  chosenMove = move;
  principal.line.side = static_cast<uint8_t>(board.side);
  principalFresh = true;
  Analyse();
}

int AlphaBeta(int level, int mode, int window) {
  const SearchPlan plan = PlanSearch(level, mode);
  const int h = plan.depth;
  const uint64_t l = plan.timeBase;
  clockState.hardLimit = kNoLimit;
  search.ply = 0;
  nodeCount = 0;
  table.reset(new (std::nothrow) Table);  // without it the search runs with no table
  ClearTable();
  clockState.abort = false;
  principal = Principal{};
  // Play derives each key from the one before, so the root key must stand before any move is made.
  search.key[0] = PositionKey();
  search.line[0] = static_cast<uint8_t>(board.side);
  for (int k = 0; k <= kMaxPly; ++k) search.margin[k] = board.discs * 12 + 500;
  search.rootBound[0] = search.rootBound[1] = window;
  search.delta = 40;
  search.boundary = 0;
  search.maxDepth = 0;
  std::memset(search.orderMode, 0, sizeof search.orderMode);
  for (MoveList& list : lists) list.valid = false;
  search.mode = 'f';
  const TakenOver taken = TakeOver(true);
  const int lastMode = search.mode;
  principal.mode = search.mode;
  if (taken.line) principal.value = taken.value;
  // A value without a line still gives a depth and a floor. For 300 the search starts from 99, so
  // with delta 40 moves must exceed 139. If none does, the first move stays 0 and the fresh search
  // below runs.
  if (taken.value != kNoValue && !taken.line && Numeric(search.mode)) {
    search.boundary = search.maxDepth > 2 ? search.maxDepth - 2 : 0;
    principal.value = RootSearch(PrincipalMoves(), taken.value - 201, -1);
  }
  if (taken.value != kNoValue && record.length > record.setupCount) {
    RecordEntry& last = record.entries[record.length - 1];
    if (last.mode & 0x80) last.value = static_cast<int16_t>(-principal.value);
  }
  if (principal.line.moves[1] == 0) {
    // Starts at a depth of the same parity as h, so that steps of two can reach it: 8 starts at 4,
    // 7 at 3.
    int d = h < 3 ? h : (h % 2 ? 3 : 4);
    search.maxDepth = search.boundary = d;
    search.mode = d;
    search.ply = 0;
    principal.value = SearchNode(PrincipalMoves(), -kWideOpen, kWideOpen, 2);
    principal.mode = d;
  }
  const uint64_t a = l + 30000;
  if (search.mode != 'd') MidgameIterations(h, a);
  if (RunningTime() < a && !Aborted()) {
    search.boundary = search.maxDepth;
    search.maxDepth = h;
    if (2 * level + board.discs > 54) EndgameStages(level, l, taken.value, lastMode);
    else FinalIteration(h, l, a);
  }
  if (settings.showCounts) PrintResult();
  return principal.line.moves[1];
}

}  // namespace

// Twice the level, less two early in the game: level 4 searches 6 plies at 30 discs and 8 from 40
// on.
SearchPlan PlanSearch(int level, int mode) {
  const int discs = board.discs;
  const int g = 2 * level;
  int h = discs < 48 - g ? g - 2 : g;
  uint64_t l = kNoLimit;
  if (level >= 7 && level <= 9) {
    l = RunningTime();
    // Each disc beyond 16 allows 30000 of running time, so 120000 at 20 discs; beyond that the
    // search is two plies shallower. Below 16 the cast wraps to a huge number and nothing is cut.
    if (static_cast<uint64_t>(discs - 16) * 30000 < l) h -= 2;
  }
  if (level >= 10) {
    h = 18;
    l = kNoLimit;
  }
  if (mode) h -= 1;
  h = std::max(h, 1);
  // Near the end the depth is fitted to 53 discs, with 6 as the minimum: at 44 discs a depth of 10
  // becomes 9, which leaves 11 empty squares at the leaves.
  if (discs + h >= 54) h = std::max(53 - discs, 6);
  return {h, l};
}

int RandomMove() {
  int legal = 0;
  for (int s = 10; s <= 80; ++s) legal += IsLegal(s);
  if (legal == 0) return 0;
  int r = Random() % legal;
  // The count falls only on legal squares, since IsLegal is tested first, so r picks the legal
  // move with that index.
  for (int s = 10; s <= 80; ++s)
    if (IsLegal(s) && r-- == 0) return s;
  return 255;
}

int GreedyMove() {
  int best = INT_MIN, ties[64], n = 0;
  for (int s = 10; s <= 80; ++s) {
    if (!IsLegal(s)) continue;
    int v = GreedyValue(s);
    // A new best empties the list of ties, and the next test then enters the square itself.
    if (v > best) best = v, n = 0;
    if (v == best) ties[n++] = s;
  }
  return n == 0 ? 0 : ties[Random() % n];
}

// Links the empty squares of the current position into a ring in kEmptyOrder. Without any, the
// head points to itself and a walk ends at once.
void BuildSolveList() {
  int prev = SolveListHead();
  for (int x : kEmptyOrder)
    if (board.sq[x] == kEmpty) {
      Next(prev) = static_cast<uint8_t>(x);
      prev = x;
    }
  Next(prev) = static_cast<uint8_t>(SolveListHead());
}

// Tries the cheapest source first: a pending stop, the random and greedy levels, the books, then
// the search. Each way ends in FinishMove, which sets chosenMove. ListEmpties must run before
// Score, as it refreshes the disc counts and the random generator.
int Search(int level, int mode, int window) {
  RootGuard guard;
  std::memset(&search.line, 0, sizeof search.line);
  ListEmpties();
  search.rootValue = Score();
  search.mode = 'f';
  principal = Principal{};
  if (stopRequested) {
    FinishMove(FirstLegal());
    return principal.value;
  }
  if (level == 11) {
    FinishMove(RandomMove());
    return principal.value;
  }
  if (level == 12) {
    FinishMove(GreedyMove());
    return principal.value;
  }
  // Levels 13 and 14 read the books as levels 1 and 2 do; 10 and above otherwise read none.
  const int bookLevel = level == 13 ? 1 : level == 14 ? 2 : level;
  // BookMove returns 0 when it has no move, and the choice then goes on below.
  if (mode != 2 && board.discs <= 40 && bookLevel >= 1 && bookLevel <= 9) {
    if (const int move = BookMove(bookLevel)) {
      FinishMove(move);
      return principal.value;
    }
  }
  if (level == 13 || level == 14) {
    FinishMove(level == 13 ? RandomMove() : GreedyMove());
    return principal.value;
  }
  const int move = ChooseSearched(AlphaBeta(level, mode, window));
  table.reset();
  FinishMove(move);
  return principal.value;
}

void RequestAbort() { stopRequested = true; }
void ClearAbortRequest() { stopRequested = false; }
bool TableHeld() { return table != nullptr; }

}  // namespace Korvex
