/*
 * Keeps a shogi position and the data derived from it in step while pieces are set up, moved and
 * taken back. Setup fills the piece list, sorts it by kind and builds boards, hands, hashes,
 * material and attack tables from it. MakeMove updates these in place: it lifts the piece's
 * attacks, edits the boards, lays the new attacks and repairs sliding rays that cross the changed
 * squares. Attack writes made during a move go to a journal that UndoMove rolls back, while an
 * UndoRecord saved beforehand restores the scalar fields. Moves must therefore be undone in
 * reverse order.
 */
#include "table/shogi/engine/shogi_position.h"

#include <bit>
#include <cstring>
#include <iterator>
#include <random>
#include <string_view>
#include <utility>

#include "table/shogi/engine/shogi_eval.h"

namespace shogi {

// Indexed by promoted, kind and the slot of a step in kSteps: 0 cannot go that way, 1 goes one
// square, 2 slides. The rows are written for side 0, and side 1 reads slot 7 - slot. The plain
// knight's row is empty because its jumps are not among the eight steps.
const uint8_t kMovement[2][8][8] = {
    {{1, 1, 1, 1, 1, 1, 1, 1},
     {0, 2, 0, 2, 2, 0, 2, 0},
     {2, 0, 2, 0, 0, 2, 0, 2},
     {1, 1, 1, 1, 1, 0, 1, 0},
     {1, 1, 1, 0, 0, 1, 0, 1},
     {0, 0, 0, 0, 0, 0, 0, 0},
     {0, 2, 0, 0, 0, 0, 0, 0},
     {0, 1, 0, 0, 0, 0, 0, 0}},
    {{1, 1, 1, 1, 1, 1, 1, 1},
     {1, 2, 1, 2, 2, 1, 2, 1},
     {2, 1, 2, 1, 1, 2, 1, 2},
     {1, 1, 1, 1, 1, 0, 1, 0},
     {1, 1, 1, 1, 1, 0, 1, 0},
     {1, 1, 1, 1, 1, 0, 1, 0},
     {1, 1, 1, 1, 1, 0, 1, 0},
     {1, 1, 1, 1, 1, 0, 1, 0}}};

const int kBoardValue[2][8] = {{999, 44, 40, 28, 22, 16, 12, 4}, {999, 64, 60, 28, 28, 28, 28, 28}};

// Each entry is the total for holding that many pieces, not a price per piece. A second rook adds
// 98 - 52 = 46, so code that changes a hand takes the difference of two entries.
const int kHandValue[8][17] = {
    {0},
    {0, 52, 98},
    {0, 48, 90},
    {0, 34, 66, 96, 124},
    {0, 28, 54, 75, 97},
    {0, 22, 42, 59, 75},
    {0, 18, 34, 47, 59},
    {0, 8, 12, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28}};

namespace {

// The position of a step in these two arrays is the direction number d stored in the attack
// tables, and SlideStep turns it back into a step. Both must keep using the same order.
const int kRookSteps[4] = {-17, -1, 1, 17};
const int kBishopSteps[4] = {-18, -16, 16, 18};
// These are indexes into kSteps, whereas the silver and knight arrays hold the steps themselves.
const int kGoldSlots[6] = {0, 1, 2, 3, 4, 6};
const int kSilverSteps[5] = {-18, -17, -16, 16, 18};
const int kKnightSteps[2] = {-35, -33};

// Three independent key sets, indexed by piece code and square; 221 covers the 13 rows of 17
// squares of the padded board.
uint32_t gKeys[3][32][221];
bool gKeysReady = false;

void EnsureKeys() {
  if (!gKeysReady) InitKeyTables(0x5109u);
}

int SlotOfStep(int step) {
  for (int i = 0; i < 8; ++i)
    if (kSteps[i] == step) return i;
  return -1;
}

// How far a ray along step t continues behind the blocker g: 0 not, 1 one square, 2 slides.
int XrayReach(const ShogiPosition& p, int g, int t) {
  const PieceEntry& blocker = p.pieces[g];
  // A king lets nothing through, and a plain knight does not move along a line. For the rest the
  // blocker's own move in direction t decides: a rook behind its own pawn reaches one square past
  // it, behind its own lance it slides on.
  if (blocker.kind == kKing || (blocker.kind == kKnight && !blocker.promoted)) return 0;
  int slot = SlotOfStep(t);
  if (blocker.side == 1) slot = 7 - slot;
  return kMovement[blocker.promoted][blocker.kind][slot];
}

// Every write to the attack tables goes through the journal.
inline void JournalSet(ShogiPosition& p, int row, int sq, uint8_t value) {
  // Offset 0 is reserved as the marker that starts a move. No real entry produces it, since square
  // 0 is off the board. There is no bounds check here; MakeMove tests for room before it begins.
  int offset = row * 256 + sq;
  p.journalOffset[p.journalTop] = static_cast<uint16_t>(offset);
  p.journalByte[p.journalTop] = p.attack[row][sq];
  ++p.journalTop;
  p.attack[row][sq] = value;
}

// A piece's own entry; its bit in the square's attacker set follows whether the entry is set.
inline void JournalPiece(ShogiPosition& p, int piece, int sq, uint8_t value) {
  // An entry is 0 for no attack, 1 for a step, 2 + d for a slide in direction d and 128 + d for an
  // x-ray in that direction. The bit shift needs piece indexes below 64.
  JournalSet(p, 2 + piece, sq, value);
  const uint64_t bit = uint64_t{1} << piece;
  p.attackers[sq] = value != 0 ? p.attackers[sq] | bit : p.attackers[sq] & ~bit;
}

inline void AddCount(ShogiPosition& p, int side, int sq, int delta) {
  JournalSet(p, side, sq, static_cast<uint8_t>(p.attack[side][sq] + delta));
}

void ClearRows(ShogiPosition& p) {
  // Off-board squares hold kOff in each row, which lets loops along a piece's entries stop at the
  // border. This reads codeBoard, so the board has to be laid out first.
  for (int r = 0; r < kAttackRows; ++r)
    for (int sq = 0; sq < 256; ++sq) p.attack[r][sq] = (sq < 221 && p.codeBoard[sq] != kOff) ? 0 : kOff;
  std::memset(p.attackers, 0, sizeof p.attackers);
}

void ResetCommon(ShogiPosition& p) {
  EnsureKeys();
  p.exchangeValue[0] = p.exchangeValue[1] = 0;
  p.exchangeTarget[0] = p.exchangeTarget[1] = -1;
  p.journalTop = 0;
  p.ply = 0;
  p.sideToMove = 0;
  p.pieceCount = 0;
  p.stage = 0;
  p.progress = 0;
  p.standardStart = 0;
  std::memset(p.pieces, 0, sizeof p.pieces);
  std::memset(p.hands, 0, sizeof p.hands);
  p.material = 0;
  p.hash1 = p.hash2 = p.hash3 = 0;
  p.mochigomaPack = 0;
  p.targetKing[0] = p.targetKing[1] = -1;
  p.psTotal = p.psSente = p.psGote = 0;
  for (int sq = 0; sq < 256; ++sq) {
    int r = sq / 17, c = sq % 17;
    // The margin of two rows and four columns catches a knight's jump without leaving the array:
    // from the first square, 38 - 35 = 3, and from the last, 182 + 35 = 217, both marked kOff.
    bool on = sq < 221 && r >= 2 && r <= 10 && c >= 4 && c <= 12;
    p.pieceBoard[sq] = p.codeBoard[sq] = on ? kEmpty : kOff;
  }
}

// Takes file and rank from 1 to 9. File 5, rank 9 becomes 17 * 9 + 30 - 5 = 178, which is row 8,
// column 4.
void Place(ShogiPosition& p, int kind, int side, int file, int rank) {
  p.pieces[p.pieceCount++] = {static_cast<uint8_t>(kind), static_cast<uint8_t>(side),
                              static_cast<uint8_t>(17 * rank + 30 - file), 0};
}

// Gives each kind one unbroken run, which IndexKinds and FindHandPiece depend on, and puts side
// 0's king first when there are two. It changes piece indexes, so it must run before they are
// written to the board.
void SortByKind(ShogiPosition& p) {
  for (int i = 0; i < p.pieceCount; ++i) {
    int best = i;
    for (int j = i + 1; j < p.pieceCount; ++j)
      if (p.pieces[j].kind < p.pieces[best].kind) best = j;
    std::swap(p.pieces[i], p.pieces[best]);
  }
  if (p.pieceCount >= 2 && p.pieces[0].kind == kKing && p.pieces[1].kind == kKing &&
      p.pieces[0].side == 1)
    std::swap(p.pieces[0], p.pieces[1]);
}

// The order matters: attacks are traced over the finished boards, and material reads the counted
// hands. Running this again without a reset would leave old pieces on the boards.
void FinishingSteps(ShogiPosition& p) {
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.square == kOff) continue;
    p.pieceBoard[e.square] = static_cast<uint8_t>(i);
    p.codeBoard[e.square] = static_cast<uint8_t>(PieceCode(e.kind, e.promoted, e.side));
  }
  RecountHands(p);
  IndexKinds(p);
  RebuildAttacks(p);
  RecountMaterial(p);
  RehashAll(p);
  ShogiEval::InitKingTable(p);
  RecountPawnFiles(p);
  p.targetKing[0] = p.targetKing[1] = -1;
  int s0 = 0, s1 = 0;
  p.psTotal = ShogiEval::PieceSquareTotals(p, s0, s1);
  p.psSente = s0;
  p.psGote = s1;
  ShogiEval::UpdateStage(p);
  // The stage valued the exchanges; a set-up position starts unvalued, as after any move.
  p.exchangeValue[0] = p.exchangeValue[1] = 0;
  p.exchangeTarget[0] = p.exchangeTarget[1] = -1;
}

// Only side 0's hand is packed. With a fixed set of pieces, the board and this hand determine the
// other hand.
void SetPackNibble(ShogiPosition& p, int side) {
  if (side == 0) p.mochigomaPack = PackHand(p.hands[0]);
}

// XOR undoes itself, so the same call puts a piece into the hashes or takes it out.
void HashPiece(ShogiPosition& p, int code, int sq) {
  p.hash1 ^= gKeys[0][code][sq];
  p.hash2 ^= gKeys[1][code][sq];
  p.hash3 ^= gKeys[2][code][sq];
}

// Adds or removes one piece's rays. Removal follows the board to the first blocker, so it must run
// before the board changes, or it would stop at a different square than the addition did.
void SlideAttacks(ShogiPosition& p, int i, int sq, int side, const int* steps, int n, int add) {
  int delta = add ? 1 : -1;
  for (int d = 0; d < n; ++d) {
    int t = side == 0 ? steps[d] : -steps[d];
    for (int x = sq + t; p.codeBoard[x] != kOff; x += t) {
      AddCount(p, side, x, delta);
      JournalPiece(p, i, x, add ? static_cast<uint8_t>(2 + d) : 0);
      uint8_t occupant = p.pieceBoard[x];
      if (occupant == kEmpty) continue;
      if (!add) {
        // Past the blocker there can only be x-ray entries of this piece, in one unbroken run, so
        // clearing goes on until an empty entry or the border.
        for (int y = x + t; p.P(i, y) != 0 && p.P(i, y) != kOff; y += t) {
          AddCount(p, side, y, -1);
          JournalPiece(p, i, y, 0);
        }
      } else if (p.pieces[occupant].side == side) {
        ExtendXray(p, x, i, occupant, d, t);
      }
      break;
    }
  }
}

void StepAttack(ShogiPosition& p, int i, int target, int side, int add) {
  // Squares holding an own piece are counted as well, which is how the tables record that a piece
  // is defended.
  if (p.codeBoard[target] == kOff) return;
  AddCount(p, side, target, add ? 1 : -1);
  JournalPiece(p, i, target, add ? 1 : 0);
}

void GoldAttacks(ShogiPosition& p, int i, int sq, int side, int add) {
  for (int s : kGoldSlots) StepAttack(p, i, sq + (side == 0 ? kSteps[s] : -kSteps[s]), side, add);
}

}  // namespace

// Leaves out the piece index and the capture and earlier promotion fields, so two records of the
// same move match even if those differ.
bool SameMove(const ShogiMove& a, const ShogiMove& b) {
  return a.from == b.from && a.to == b.to && a.promote == b.promote && a.kind == b.kind &&
         a.side == b.side && a.special == b.special;
}

ShogiMove NoMove() { return ShogiMove{}; }

ShogiMove PassMove(int side) {
  ShogiMove m;
  m.side = static_cast<uint8_t>(side);
  m.special = 1;
  return m;
}

// The generator's sequence is fixed by the seed, and the fill order decides which key gets which
// word. Hashes already held by a position stop matching if this runs again with another seed.
void InitKeyTables(uint32_t seed) {
  std::mt19937 gen(seed);
  for (auto& table : gKeys)
    for (auto& row : table)
      for (auto& word : row) word = static_cast<uint32_t>(gen());
  gKeysReady = true;
}

uint32_t KeyWord(int table, int code, int sq) {
  EnsureKeys();
  return gKeys[table][code][sq];
}

// Each kind gets four bits at 4 * kind. Pawns can exceed 15, so their higher bits go into the
// lowest four, which no other kind uses: 18 pawns store 2 at the top and 1 at the bottom.
uint32_t PackHand(const int32_t hand[8]) {
  uint32_t pack = 0;
  for (int k = 1; k < 8; ++k) pack |= static_cast<uint32_t>(hand[k] & 15) << (4 * k);
  pack |= static_cast<uint32_t>(hand[kPawn] >> 4) & 15u;
  return pack;
}

int PackedCount(uint32_t pack, int kind) {
  int n = static_cast<int>(pack >> (4 * kind) & 15u);
  // Joins both parts of the pawn count: 1 << 4 | 2 gives back 18.
  if (kind == kPawn) n |= static_cast<int>(pack & 15u) << 4;
  return n;
}

// Turns the stored direction number back into a board step. A kind other than rook or bishop is
// taken as a lance, whose only direction is forward.
int SlideStep(int kind, int side, int d) {
  int t = kind == kRook ? kRookSteps[d] : kind == kBishop ? kBishopSteps[d] : -17;
  return side == 0 ? t : -t;
}

void SetupStandard(ShogiPosition& p) { SetupHandicap(p, 0, 0); }

void SetupHandicap(ShogiPosition& p, int code0, int code1) {
  ResetCommon(p);
  p.standardStart = 1;
  int code[2] = {code0, code1};
  // What each code removes: 1 left lance, 2 bishop, 3 rook, 4 rook and bishop, 5 rook and left
  // lance, 6 rook, bishop and both lances. From there 7 also drops the knights, 8 the silvers and
  // 9 the golds; 0 keeps the full set.
  auto keeps = [&](int side, const char* what) {
    int c = code[side];
    std::string_view w(what);
    if (w == "rook") return !(c == 3 || c == 4 || c == 5 || c >= 6);
    if (w == "bishop") return !(c == 2 || c == 4 || c >= 6);
    if (w == "gold") return c < 9;
    if (w == "silver") return c < 8;
    if (w == "knight") return c < 7;
    if (w == "left lance") return !(c == 1 || c == 5 || c >= 6);
    if (w == "right lance") return c < 6;
    return true;
  };
  Place(p, kKing, 0, 5, 9);
  Place(p, kKing, 1, 5, 1);
  if (keeps(0, "rook")) Place(p, kRook, 0, 2, 8);
  if (keeps(1, "rook")) Place(p, kRook, 1, 8, 2);
  if (keeps(0, "bishop")) Place(p, kBishop, 0, 8, 8);
  if (keeps(1, "bishop")) Place(p, kBishop, 1, 2, 2);
  const int rank[2] = {9, 1};
  struct Pair { const char* name; int kind; int fileA; int fileB; };
  const Pair pairs[3] = {{"gold", kGold, 6, 4}, {"silver", kSilver, 7, 3}, {"knight", kKnight, 8, 2}};
  for (const Pair& pr : pairs)
    for (int side = 0; side < 2; ++side)
      if (keeps(side, pr.name)) {
        Place(p, pr.kind, side, pr.fileA, rank[side]);
        Place(p, pr.kind, side, pr.fileB, rank[side]);
      }
  for (int side = 0; side < 2; ++side) {
    // Left is seen from the player's own seat, so it is file 9 for side 0 and file 1 for side 1.
    int left = side == 0 ? 9 : 1, right = side == 0 ? 1 : 9;
    if (keeps(side, "left lance")) Place(p, kLance, side, left, rank[side]);
    if (keeps(side, "right lance")) Place(p, kLance, side, right, rank[side]);
  }
  for (int side = 0; side < 2; ++side)
    for (int file = 9; file >= 1; --file) Place(p, kPawn, side, file, side == 0 ? 7 : 3);
  SortByKind(p);
  FinishingSteps(p);
}

// Leaves an empty board with attack tables not yet rebuilt. Pieces go into the list next, and
// FinishSetup must follow before the position is used.
void ResetForDiagram(ShogiPosition& p) { ResetCommon(p); }

void FinishSetup(ShogiPosition& p) {
  SortByKind(p);
  FinishingSteps(p);
}

PositionKey GetKey(const ShogiPosition& p) {
  return {static_cast<uint32_t>(p.sideToMove), p.hash1, p.hash2, p.hash3, p.mochigomaPack};
}

// The piece list is sorted by kind, so only the kind's own run is searched.
int FindHandPiece(const ShogiPosition& p, int kind, int side) {
  // A kind read from a book or a peer may be any byte: none of those is in hand.
  if (kind < 0 || kind >= int(std::size(p.firstOfKind))) return -1;
  const int first = p.firstOfKind[kind];
  if (first < 0) return -1;
  for (int i = first; i < first + p.countOfKind[kind]; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.kind == kind && e.side == side && e.square == kOff) return i;
  }
  return -1;
}

// Returns 0 if side has no piece on the square, 1 if the piece can go to an empty or enemy square,
// and -1 if it is stuck. X-ray entries are skipped as they are not moves, and whether the own king
// is left attacked is not tested.
int PieceHasMoves(const ShogiPosition& p, int column, int row, int side) {
  int sq = Square(row, column);
  uint8_t i = p.At(sq);
  if (i >= kMaxPieces || p.pieces[i].side != side) return 0;
  for (int t = 38; t <= 182; ++t) {
    uint8_t v = p.P(i, t);
    if (v == 0 || v >= 128) continue;
    uint8_t o = p.At(t);
    if (o == kEmpty || (o < kMaxPieces && p.pieces[o].side != side)) return 1;
  }
  return -1;
}

void RecountHands(ShogiPosition& p) {
  std::memset(p.hands, 0, sizeof p.hands);
  for (int i = 0; i < p.pieceCount; ++i)
    if (p.pieces[i].square == kOff) ++p.hands[p.pieces[i].side][p.pieces[i].kind];
  p.mochigomaPack = PackHand(p.hands[0]);
}

// Needs the list sorted by kind. The result stays valid through play, because a capture changes a
// piece's side, square and promotion but not its kind or index.
void IndexKinds(ShogiPosition& p) {
  for (int k = 0; k < 8; ++k) {
    p.firstOfKind[k] = -1;
    p.countOfKind[k] = 0;
  }
  for (int i = 0; i < p.pieceCount; ++i) {
    int k = p.pieces[i].kind;
    if (p.firstOfKind[k] < 0) p.firstOfKind[k] = i;
    ++p.countOfKind[k];
  }
  std::memset(p.sliders, 0, sizeof p.sliders);
  p.sliderCount = 0;
  p.sliderSet = 0;
  for (int i = 0; i < p.pieceCount && p.sliderCount < 12; ++i) {
    int k = p.pieces[i].kind;
    if (k == kRook || k == kBishop || k == kLance) {
      p.sliders[p.sliderCount++] = i;
      p.sliderSet |= uint64_t{1} << i;
    }
  }
}

// Counted from side 0's view. MakeMove keeps the same sum by differences, so both must use the
// same value tables.
void RecountMaterial(ShogiPosition& p) {
  int m = 0;
  for (int k = 1; k < 8; ++k) m += HandValue(k, p.hands[0][k]) - HandValue(k, p.hands[1][k]);
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.square == kOff) continue;
    int v = kBoardValue[e.promoted][e.kind];
    m += e.side == 0 ? v : -v;
  }
  p.material = m;
}

// Hashes pieces on the board only; hands enter the key through mochigomaPack.
void RehashAll(ShogiPosition& p) {
  EnsureKeys();
  p.hash1 = p.hash2 = p.hash3 = 0;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.square != kOff) HashPiece(p, PieceCode(e.kind, e.promoted, e.side), e.square);
  }
}

// A flag, not a count, which relies on a side having at most one unpromoted pawn in a column.
// MakeMove can then clear it when that pawn is captured or promotes.
void RecountPawnFiles(ShogiPosition& p) {
  std::memset(p.pawnFiles, 0, sizeof p.pawnFiles);
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.kind == kPawn && !e.promoted && e.square != kOff) p.pawnFiles[e.side][ColOf(e.square)] = 1;
  }
}

// Needs finished boards, since rays stop at, or x-ray through, the pieces they meet.
void RebuildAttacks(ShogiPosition& p) {
  ClearRows(p);
  int top = p.journalTop;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.square != kOff) PieceAttacks(p, i, e.square, e.side, e.kind, e.promoted, 1);
    p.journalTop = top;  // a rebuild is not a move: nothing to undo
  }
}

// Adds the piece's attacks when add is 1 and takes them away when it is 0. A removal must be given
// the square, side and promotion used for the addition, otherwise the counts drift.
void PieceAttacks(ShogiPosition& p, int i, int sq, int side, int kind, int promoted, int add) {
  auto step = [&](int s) { return side == 0 ? s : -s; };
  switch (kind) {
    case kKing:
      for (int s : kSteps) StepAttack(p, i, sq + step(s), side, add);
      return;
    case kRook:
      SlideAttacks(p, i, sq, side, kRookSteps, 4, add);
      if (promoted)
        for (int s : kBishopSteps) StepAttack(p, i, sq + step(s), side, add);
      return;
    case kBishop:
      SlideAttacks(p, i, sq, side, kBishopSteps, 4, add);
      if (promoted)
        for (int s : kRookSteps) StepAttack(p, i, sq + step(s), side, add);
      return;
    default:
      break;
  }
  // King, rook and bishop have returned by now, so a promoted piece that gets here is one that
  // moves like a gold.
  if (kind == kGold || promoted) {
    GoldAttacks(p, i, sq, side, add);
    return;
  }
  switch (kind) {
    case kSilver:
      for (int s : kSilverSteps) StepAttack(p, i, sq + step(s), side, add);
      return;
    case kKnight:
      for (int s : kKnightSteps) StepAttack(p, i, sq + step(s), side, add);
      return;
    case kLance: {
      static const int lance[1] = {-17};
      SlideAttacks(p, i, sq, side, lance, 1, add);
      return;
    }
    case kPawn:
      StepAttack(p, i, sq + step(-17), side, add);
      return;
  }
}

// Carries slider b's ray past its own piece g on bsq, as far as g itself could move that way, and
// on through further own pieces. As g attacks those squares too, an x-ray never raises a count on
// a square without a direct attacker.
void ExtendXray(ShogiPosition& p, int bsq, int b, int g, int d, int t) {
  int e = XrayReach(p, g, t);
  if (e == 0) return;
  int side = p.pieces[b].side;
  for (int x = bsq + t; p.codeBoard[x] != kOff; x += t) {
    // The ray may already cover part of this stretch when a move only lengthens it; counting such
    // a square twice would break later removal.
    if (p.P(b, x) == 0) {
      AddCount(p, side, x, 1);
      JournalPiece(p, b, x, static_cast<uint8_t>(128 + d));
    }
    if (e == 1) return;
    uint8_t o = p.pieceBoard[x];
    if (o != kEmpty) {
      if (p.pieces[o].side == side) ExtendXray(p, x, b, o, d, t);
      return;
    }
  }
}

// Repairs the rays that cross sq after its content changed. Pass occupied as 1 once piece x stands
// there and 0 once the square is empty; the boards must already show the change.
void UpdateRaysThrough(ShogiPosition& p, int sq, int x, int occupied) {
  if (p.A(0, sq) == 0 && p.A(1, sq) == 0) return;
  // Only the rows of b beyond sq change below, so the set taken first stays true.
  for (uint64_t bits = p.SlidersAt(sq); bits != 0; bits &= bits - 1) {
    const int b = std::countr_zero(bits);
    uint8_t v = p.P(b, sq);
    // Leaves out sliders that reach sq by a single step, such as a promoted rook's diagonal,
    // because nothing continues behind it.
    if (v < 2 || v == kOff) continue;
    bool xray = v >= 128;
    int d = xray ? v - 128 : v - 2;
    int side = p.pieces[b].side;
    int t = SlideStep(p.pieces[b].kind, side, d);
    if (occupied) {
      // The ray goes on past sq when it is a slide, or an x-ray whose last blocker slides on.
      bool continued = !xray;
      if (xray) {
        // Walks back to the last blocker before sq. If that is a pawn, the x-ray ended on sq and
        // must not pass through the newcomer; behind a lance it may.
        int o = sq - t;
        while (p.pieceBoard[o] == kEmpty) o -= t;
        continued = p.pieceBoard[o] < kMaxPieces && XrayReach(p, p.pieceBoard[o], t) == 2;
      }
      // Clears what the slider had beyond sq, be it open slide or an x-ray through a piece just
      // captured there.
      for (int y = sq + t; p.P(b, y) != 0 && p.codeBoard[y] != kOff; y += t) {
        AddCount(p, side, y, -1);
        JournalPiece(p, b, y, 0);
      }
      if (continued && p.pieces[x].side == side) ExtendXray(p, sq, b, x, d, t);
    } else if (!xray) {
      for (int y = sq + t; p.codeBoard[y] != kOff; y += t) {
        // The square may already hold an x-ray entry that went through the departed piece. It then
        // turns into a slide entry and the count stays as it is.
        if (p.P(b, y) == 0) AddCount(p, side, y, 1);
        JournalPiece(p, b, y, static_cast<uint8_t>(2 + d));
        uint8_t o = p.pieceBoard[y];
        if (o != kEmpty) {
          if (p.pieces[o].side == side) ExtendXray(p, y, b, o, d, t);
          break;
        }
      }
    } else {
      int o = sq - t;
      while (p.pieceBoard[o] == kEmpty) o -= t;
      // For an x-ray, the walk starts over from its last blocker, and ExtendXray fills in just the
      // squares that are not yet marked.
      if (p.pieceBoard[o] < kMaxPieces) ExtendXray(p, o, b, p.pieceBoard[o], d, t);
    }
  }
}

// Must be called before MakeMove. It holds what neither the journal nor the move itself can
// restore.
void SaveUndo(const ShogiPosition& p, UndoRecord& u) {
  u = {p.material, p.hash1, p.hash2, p.hash3, p.mochigomaPack,
       p.psTotal, p.psSente, p.psGote, p.stage, p.progress};
}

// Returns 0 for a normal move, 1 when a king was captured and kMakeRefused when the journal has no
// room, in which case the move is not made and must not be undone. Without incremental, the
// piece-square totals keep their old values.
int MakeMove(ShogiPosition& p, const ShogiMove& m, int incremental) {
  p.exchangeValue[0] = p.exchangeValue[1] = 0;
  p.exchangeTarget[0] = p.exchangeTarget[1] = -1;
  // Such a move changes neither ply nor side, so it must not be paired with UndoMove, which steps
  // both back.
  if (m.side == kOff || m.special >= 2) return 0;
  if (m.special == 1) {
    ++p.ply;
    p.sideToMove ^= 1;
    return 0;
  }
  if (JournalFull(p)) return kMakeRefused;
  // The marker that tells UndoMove where this move's journal entries begin. A pass writes none,
  // and its undo reads none.
  p.journalOffset[p.journalTop] = 0;
  p.journalByte[p.journalTop] = 0;
  ++p.journalTop;

  const int s = m.side, sign = s == 0 ? 1 : -1;
  const int k = m.kind, mi = m.piece;
  const bool drop = m.from == kOff, capture = m.captured != kOff;
  const int promotedAfter = (m.wasPromoted || m.promote) ? 1 : 0;
  int change = 0;
  if (capture) {
    int n = p.hands[s][m.capturedKind];
    // A capture gains the enemy's board value plus the growth of the own hand: taking a plain pawn
    // with one already held gives 4 + (12 - 8) = 8.
    change += kBoardValue[m.capturedPromoted][m.capturedKind] + HandValue(m.capturedKind, n + 1) -
              HandValue(m.capturedKind, n);
  }
  if (drop) {
    int n = p.hands[s][k];
    // A drop trades hand value for board value. The only silver in hand goes from 28 to 22, a
    // change of -6.
    change += kBoardValue[0][k] - (HandValue(k, n) - HandValue(k, n - 1));
  }
  if (m.promote) change += kBoardValue[1][k] - kBoardValue[0][k];
  p.material += sign * change;

  if (incremental && k != kKing) {
    if (capture) {
      // Has to run while the captured entry still has its old side and square; the capture below
      // overwrites them.
      const PieceEntry& c = p.pieces[m.captured];
      int term = ShogiEval::PieceSquareTerm(p, c.kind, c.side, c.promoted, c.square);
      int signed_term = c.side == 0 ? term : -term;
      p.psTotal -= signed_term;
      (c.side == 0 ? p.psSente : p.psGote) -= signed_term;
    }
    int delta = ShogiEval::PieceSquareTerm(p, k, s, promotedAfter, m.to);
    if (!drop) delta -= ShogiEval::PieceSquareTerm(p, k, s, m.wasPromoted, m.from);
    p.psTotal += sign * delta;
    (s == 0 ? p.psSente : p.psGote) += sign * delta;
  }

  if (drop) {
    --p.hands[s][k];
    SetPackNibble(p, s);
  } else {
    // Both removals come before any board change, so that the rays are traced over the same
    // blockers as when they were added.
    PieceAttacks(p, mi, m.from, s, k, m.wasPromoted, 0);
    if (capture) {
      PieceEntry& c = p.pieces[m.captured];
      PieceAttacks(p, m.captured, m.to, c.side, c.kind, c.promoted, 0);
      c.side = static_cast<uint8_t>(s);
      c.square = kOff;
      c.promoted = 0;
      ++p.hands[s][m.capturedKind];
      if (m.capturedKind != kKing) SetPackNibble(p, s);
      // Play ends here, so the hashes, the mover's new attacks and the progress are not brought up
      // to date. UndoMove still restores the position fully.
      if (m.capturedKind == kKing) {
        p.pieceBoard[m.from] = p.codeBoard[m.from] = kEmpty;
        p.pieces[mi].square = m.to;
        p.pieceBoard[m.to] = static_cast<uint8_t>(mi);
        p.codeBoard[m.to] = static_cast<uint8_t>(PieceCode(k, m.wasPromoted, s));
        ++p.ply;
        p.sideToMove ^= 1;
        return 1;
      }
    }
    p.pieceBoard[m.from] = p.codeBoard[m.from] = kEmpty;
    // Rays opened by the departure are settled first. Whatever they leave behind m.to is worked
    // out again by the second call, once the mover stands there.
    UpdateRaysThrough(p, m.from, mi, 0);
  }
  PieceEntry& e = p.pieces[mi];
  e.square = m.to;
  if (m.promote) e.promoted = 1;
  p.pieceBoard[m.to] = static_cast<uint8_t>(mi);
  p.codeBoard[m.to] = static_cast<uint8_t>(PieceCode(k, promotedAfter, s));
  PieceAttacks(p, mi, m.to, s, k, promotedAfter, 1);
  UpdateRaysThrough(p, m.to, mi, 1);

  if (!drop) HashPiece(p, PieceCode(k, m.wasPromoted, s), m.from);
  HashPiece(p, PieceCode(k, promotedAfter, s), m.to);
  if (capture) HashPiece(p, PieceCode(m.capturedKind, m.capturedPromoted, 1 - s), m.to);

  // A pawn moving ahead stays in its column, so the flags change only on a drop, a promotion or
  // the capture of a plain pawn.
  if (k == kPawn && drop) p.pawnFiles[s][ColOf(m.to)] = 1;
  if (k == kPawn && m.promote) p.pawnFiles[s][ColOf(m.to)] = 0;
  if (capture && m.capturedKind == kPawn && !m.capturedPromoted) p.pawnFiles[1 - s][ColOf(m.to)] = 0;

  ++p.ply;
  p.sideToMove ^= 1;
  // A king move skipped the step by step update above, so the totals are summed afresh over the
  // new board.
  if (incremental && k == kKing) {
    int s0 = 0, s1 = 0;
    p.psTotal = ShogiEval::PieceSquareTotals(p, s0, s1);
    p.psSente = s0;
    p.psGote = s1;
  }
  if (drop) {
    p.progress += 1;
  } else {
    // Moving towards the enemy adds 2, promoting 2 and capturing 3, so a single move adds at most
    // 7, while a drop adds 1.
    bool nearer = s == 0 ? RowOf(m.to) < RowOf(m.from) : RowOf(m.to) > RowOf(m.from);
    p.progress += (nearer ? 2 : 0) + (m.promote ? 2 : 0) + (capture ? 3 : 0);
  }
  return 0;
}

// Takes back the latest move, given the same m and the record saved just before it was made.
// Boards, hands and the piece list are rebuilt from m itself.
void UndoMove(ShogiPosition& p, const UndoRecord& u, const ShogiMove& m) {
  --p.ply;
  p.sideToMove ^= 1;
  p.exchangeValue[0] = p.exchangeValue[1] = 0;
  p.exchangeTarget[0] = p.exchangeTarget[1] = -1;
  if (m.special == 1) return;
  p.material = u.material;
  p.hash1 = u.hash1;
  p.hash2 = u.hash2;
  p.hash3 = u.hash3;
  p.mochigomaPack = u.pack;
  p.psTotal = u.psTotal;
  p.psSente = u.psSente;
  p.psGote = u.psGote;
  p.stage = u.stage;
  p.progress = u.progress;
  const int s = m.side;
  PieceEntry& e = p.pieces[m.piece];
  e = {m.kind, m.side, m.from, m.wasPromoted};
  const bool capture = m.captured != kOff;
  if (capture)
    p.pieces[m.captured] = {m.capturedKind, static_cast<uint8_t>(1 - s), m.to, m.capturedPromoted};
  p.pieceBoard[m.to] = p.codeBoard[m.to] = kEmpty;
  if (capture) {
    p.pieceBoard[m.to] = m.captured;
    p.codeBoard[m.to] = static_cast<uint8_t>(PieceCode(m.capturedKind, m.capturedPromoted, 1 - s));
  }
  if (m.from == kOff) {
    ++p.hands[s][m.kind];
  } else {
    p.pieceBoard[m.from] = m.piece;
    p.codeBoard[m.from] = static_cast<uint8_t>(PieceCode(m.kind, m.wasPromoted, s));
    if (capture) --p.hands[s][m.capturedKind];
  }
  // Entries are replayed newest first, since one square can be written several times in a move and
  // its oldest value has to land last.
  while (p.journalTop > 0) {
    --p.journalTop;
    const int offset = p.journalOffset[p.journalTop];
    if (offset == 0) break;
    const int row = offset / 256, sq = offset % 256;
    const uint8_t value = p.journalByte[p.journalTop];
    p.attack[row][sq] = value;
    // Count and piece entries interleave unpredictably: a count's row leaves the set alone by an
    // empty bit rather than by a branch.
    const uint64_t bit = static_cast<uint64_t>(row >= 2) << ((row - 2) & 63);
    p.attackers[sq] = (p.attackers[sq] & ~bit) | (value != 0 ? bit : 0);
  }
  if (m.kind == kPawn && m.from == kOff) p.pawnFiles[s][ColOf(m.to)] = 0;
  if (m.kind == kPawn && m.promote) p.pawnFiles[s][ColOf(m.to)] = 1;
  if (capture && m.capturedKind == kPawn && !m.capturedPromoted) p.pawnFiles[1 - s][ColOf(m.to)] = 1;
}

// Tells whether side attacks the other side's king; a missing king counts as not attacked.
int IsAttackedAt(const ShogiPosition& p, int side) {
  int k = FindKing(p, 1 - side);
  if (k < 0) return 0;
  return p.A(side, p.pieces[k].square) != 0;
}

// Hashes the pieces of both sides in the rows around the defending king, over the full board
// width. A king on row 0 facing attacker 0 covers rows 0 to 3; without a king all nine rows are
// used. Hands and the side to move are not part of the key.
void KingZoneKey(const ShogiPosition& p, int attacker, uint32_t& w1, uint32_t& w2, uint32_t& w3) {
  int k = FindKing(p, 1 - attacker);
  int lo = 0, hi = 8;
  if (k >= 0) {
    int r = RowOf(p.pieces[k].square);
    // The defender's front faces the attacker: side 1 defends towards row 8.
    lo = attacker == 0 ? r - 2 : r - 3;
    hi = attacker == 0 ? r + 3 : r + 2;
    if (lo < 0) lo = 0;
    if (hi > 8) hi = 8;
  }
  w1 = w2 = w3 = 0;
  for (int i = 0; i < p.pieceCount; ++i) {
    const PieceEntry& e = p.pieces[i];
    if (e.square == kOff) continue;
    int r = RowOf(e.square);
    if (r < lo || r > hi) continue;
    int code = PieceCode(e.kind, e.promoted, e.side);
    w1 ^= gKeys[0][code][e.square];
    w2 ^= gKeys[1][code][e.square];
    w3 ^= gKeys[2][code][e.square];
  }
}

float KingAttackEstimate(const ShogiPosition& p, int side) {
  int sum = 0;
  for (int k = kRook; k <= kPawn; ++k) {
    sum += kHandPressure[k] * p.hands[side][k];
    // The cast is applied per kind, so the fraction of each product is dropped before the sum. The
    // opponent's hand counts for less than a third of the own one.
    sum -= static_cast<int>(kHandPressure[k] * p.hands[1 - side][k] * 0.3);
  }
  return static_cast<float>(sum) - ShogiEval::KingSafety(p, 1 - side, 0);
}

// Returns 1 if the side to move has more attackers than defenders on a square next to the enemy
// king, or attacks an empty one with a gold or silver in hand. The king counts as a defender, so
// where it guards alone two attackers are needed for the first case.
int KingPressure(const ShogiPosition& p) {
  int s = p.sideToMove;
  int k = FindKing(p, 1 - s);
  if (k < 0) return 0;
  bool goldOrSilver = p.hands[s][kGold] > 0 || p.hands[s][kSilver] > 0;
  for (int st : kSteps) {
    int sq = p.pieces[k].square + st;
    if (!p.OnBoard(sq)) continue;
    if (p.IsEmpty(sq) && p.A(s, sq) > 0 && goldOrSilver) return 1;
    if (p.A(1 - s, sq) < p.A(s, sq)) return 1;
  }
  return 0;
}

}  // namespace shogi
