// The shogi position record: board geometry, piece list, hands, incremental attack tables,
// hash keys, and the journal that lets every move be undone byte by byte.
#pragma once

#include <cstdint>

namespace shogi {

constexpr uint8_t kOff = 255;    // square off the board / no piece / drop source
constexpr uint8_t kEmpty = 254;  // empty square / destination not yet set
constexpr int kMaxPieces = 40;
constexpr int kMaxHandCount = 16;  // the hand value tables hold counts 0..16

enum Kind : uint8_t { kKing, kRook, kBishop, kGold, kSilver, kKnight, kLance, kPawn };

// Direction slots 0..7 and their steps from side 0's view.
constexpr int kSteps[8] = {-18, -17, -16, -1, 1, 16, 17, 18};

inline int Square(int row, int col) { return 38 + 17 * row + col; }
inline int RowOf(int sq) { return (sq - 38) / 17; }
inline int ColOf(int sq) { return (sq - 38) % 17; }
inline int FileOf(int sq) { return 9 - ColOf(sq); }
inline int RankOf(int sq) { return RowOf(sq) + 1; }
inline int Forward(int side) { return side == 0 ? -17 : 17; }
inline int PieceCode(int kind, int promoted, int side) { return kind | promoted << 3 | side << 4; }
inline bool InZone(int side, int sq) {
  int r = RowOf(sq);
  return side == 0 ? r <= 2 : r >= 6;
}
inline bool Adjacent(int a, int b) {
  int d = a > b ? a - b : b - a;
  return d == 1 || d == 16 || d == 17 || d == 18;
}

// Movement table [promoted][kind][slot]: 0 no, 1 one step, 2 slides.
extern const uint8_t kMovement[2][8][8];
// Board values [promoted][kind] and cumulative hand values [kind][count 0..16].
extern const int kBoardValue[2][8];
extern const int kHandValue[8][17];
// Hand value with the count held at the table's last entry (17 or 18 pawns).
inline int HandValue(int kind, int count) {
  return kHandValue[kind][count > kMaxHandCount ? kMaxHandCount : count];
}

struct PieceEntry {
  uint8_t kind, side, square, promoted;
};

struct ShogiMove {
  uint8_t piece = 0, kind = 0, side = kOff, from = kOff, wasPromoted = 0, to = kEmpty, promote = 0;
  uint8_t captured = kOff, capturedKind = 0, capturedPromoted = 0, special = 0, stage = 0, cost = 0;
  uint8_t flag = 0, spare = 0;
  int16_t score = 0;
  int16_t score2 = 0;

  bool IsNone() const { return side == kOff; }
  bool IsPass() const { return side != kOff && special == 1; }
  bool IsDrop() const { return from == kOff; }
  bool IsRealMove() const { return side != kOff && special == 0; }
};
// Two records are the same move when from, to, promote, kind, side and special agree.
bool SameMove(const ShogiMove& a, const ShogiMove& b);
ShogiMove NoMove();
ShogiMove PassMove(int side);

struct PositionKey {
  uint32_t side, hash1, hash2, hash3, pack;
  bool operator==(const PositionKey&) const = default;
};

struct UndoRecord {
  int32_t material;
  uint32_t hash1, hash2, hash3, pack;
  int32_t psTotal, psSente, psGote, stage, progress;
};

// The journal holds offsets into the attack table block (counts then piece rows). Its capacity
// leaves room for the deepest search path; a move that could overrun it is refused.
constexpr int kJournalCapacity = 65536;
constexpr int kMaxJournalPerMove = 1300;
constexpr int kAttackRows = 2 + kMaxPieces;

struct ShogiPosition {
  int32_t exchangeValue[2];
  int32_t exchangeTarget[2];  // piece index, -1 not valued since the last move, -2 none gains
  uint16_t journalOffset[kJournalCapacity];
  uint8_t journalByte[kJournalCapacity];
  int32_t journalTop;
  int32_t ply;
  int32_t sideToMove;
  int32_t pieceCount;
  PieceEntry pieces[kMaxPieces];
  int32_t stage;  // 0 opening, 2 middle game, 1 endgame
  int32_t progress;
  int32_t standardStart;
  uint8_t pieceBoard[256];
  uint8_t codeBoard[256];
  int32_t hands[2][8];
  uint8_t attack[kAttackRows][256];  // rows 0, 1: counts per side; row 2 + i: piece i
  // Bit i of a square: piece i's row is set there. The exchange and move-ordering code list a
  // square's attackers many times per node; the set spares them a pass over every piece's row.
  uint64_t attackers[256];
  uint8_t pawnFiles[2][9];
  int32_t material;
  uint32_t hash1, hash2, hash3;
  uint32_t mochigomaPack;
  int8_t kingTable[442];
  int32_t targetKing[2];
  int32_t psTotal, psSente, psGote;
  int32_t firstOfKind[8];
  int32_t countOfKind[8];
  int32_t sliders[12];
  int32_t sliderCount;
  uint64_t sliderSet;  // the listed sliders as bits: with a square's attacker set, its line attackers

  // The listed sliders with an entry on the square, in list order.
  uint64_t SlidersAt(int sq) const { return attackers[sq] & sliderSet; }

  uint8_t A(int side, int sq) const { return attack[side][sq]; }
  uint8_t P(int piece, int sq) const { return attack[2 + piece][sq]; }
  uint64_t Attackers(int sq) const { return attackers[sq]; }
  bool OnBoard(int sq) const { return sq >= 0 && sq < 256 && codeBoard[sq] != kOff; }
  bool IsEmpty(int sq) const { return pieceBoard[sq] == kEmpty; }
  // Piece-list index on a square, or kEmpty / kOff.
  uint8_t At(int sq) const { return pieceBoard[sq]; }
};

// Refused make: the journal has no room for one more move; nothing changed.
constexpr int kMakeRefused = -1;
inline bool JournalFull(const ShogiPosition& p) { return p.journalTop > kJournalCapacity - kMaxJournalPerMove; }

void InitKeyTables(uint32_t seed);
uint32_t KeyWord(int table, int code, int sq);
// Packs side 0's hand; kind k (1..7) in bits 4k..4k+3, pawn counts above 15 in bits 0..3.
uint32_t PackHand(const int32_t hand[8]);
// Count of a kind in a packed hand word.
int PackedCount(uint32_t pack, int kind);

void SetupStandard(ShogiPosition& p);
void SetupHandicap(ShogiPosition& p, int code0, int code1);
void ResetForDiagram(ShogiPosition& p);
// Sorts a freshly read piece list and runs the finishing steps (diagram reader).
void FinishSetup(ShogiPosition& p);
PositionKey GetKey(const ShogiPosition& p);
int FindHandPiece(const ShogiPosition& p, int kind, int side);
int PieceHasMoves(const ShogiPosition& p, int column, int row, int side);
// Piece index of side's king, -1 if none; the kings lead the piece list. Inline: the
// evaluation and move ordering ask it many times per node.
inline int FindKing(const ShogiPosition& p, int side) {
  for (int i = 0; i < 2 && i < p.pieceCount; ++i)
    if (p.pieces[i].kind == kKing && p.pieces[i].side == side && p.pieces[i].square != kOff) return i;
  return -1;
}

void RecountHands(ShogiPosition& p);
void IndexKinds(ShogiPosition& p);
void RecountMaterial(ShogiPosition& p);
void RehashAll(ShogiPosition& p);
void RecountPawnFiles(ShogiPosition& p);
void RebuildAttacks(ShogiPosition& p);

void SaveUndo(const ShogiPosition& p, UndoRecord& u);
// Returns 1 when the move captured a king, 0 otherwise, kMakeRefused when the journal is full.
int MakeMove(ShogiPosition& p, const ShogiMove& m, int incremental);
void UndoMove(ShogiPosition& p, const UndoRecord& u, const ShogiMove& m);

void PieceAttacks(ShogiPosition& p, int piece, int sq, int side, int kind, int promoted, int add);
void UpdateRaysThrough(ShogiPosition& p, int sq, int piece, int occupied);
void ExtendXray(ShogiPosition& p, int bsq, int slider, int blocker, int d, int step);

int IsAttackedAt(const ShogiPosition& p, int side);  // side attacks the other side's king
void KingZoneKey(const ShogiPosition& p, int attacker, uint32_t& w1, uint32_t& w2, uint32_t& w3);
float KingAttackEstimate(const ShogiPosition& p, int side);
int KingPressure(const ShogiPosition& p);

// Slide step of direction d for a slider of the given kind and side.
int SlideStep(int kind, int side, int d);

}  // namespace shogi
