// Korvex: the reversi engine behind the computer opponent.
//
// One module-wide position, one game record and one search at a time, driven through entry
// points shaped like a console program's (an argument list, a game record, text output). The
// game sets it up with NewGame, records every move with RecordMove, asks ShowPosition /
// IsGameOver after each move and runs Search on its search thread for the computer's move.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace Korvex {

// ---- Board ---------------------------------------------------------------------------------

// Square index = 9 * row + column (row and column 1..8): a1 = 10, h8 = 80.
constexpr int kPlaneSize = 92;
constexpr int kListHead = 81;        // head and end of the chained empty lists
constexpr int kSolveList = 82;       // offset of the solver's empty list in the link plane
constexpr uint8_t kEmpty = 0, kBlack = 1, kWhite = 2, kBorder = 255;
constexpr int kNoValue = -32767;

// Worst case of one move on the change stack: 19 flipped squares, the square and the count.
constexpr int kMaxMoveBytes = 21;
// Deep enough for a search that plays every remaining square and a pass before each.
constexpr int kChangeCapacity = 64 * kMaxMoveBytes + 64;

// Flag bits of the disc-flag plane.
constexpr uint8_t kOpenEnds = 0x10, kSecondEnd = 0x20, kFlippable = 0x40,
                  kUnsafe = 0x80;

struct Board {
  uint8_t sq[kPlaneSize];
  // Analysis planes, rebuilt by every Analyse.
  uint8_t flags[kPlaneSize];
  int8_t own[kPlaneSize];   // own move values (side to move)
  int8_t opp[kPlaneSize];   // opponent move values
  uint8_t corner[kPlaneSize];
  uint8_t link[kPlaneSize + kSolveList];
  int16_t side = kBlack;  // side to move
  int16_t discs = 4;
  int16_t diff = 0;       // own minus opponent discs, side to move's view
  uint8_t changes[kChangeCapacity];
  int changeTop = 0;
  // The discs by colour (1 black, 2 white) as sets of bits, kept in step with sq by the board
  // operations: the move generator works on them.
  uint64_t bits[3] = {};
  // What each move changed besides the squares, for its undo to put back without waiting on the
  // move's flips: a ring as deep as the moves a board can hold, which no reset of the change stack
  // has to follow.
  struct Before {
    uint64_t own, opponent;
    int changeTop;
    int16_t diff;
  } before[64];
  unsigned movesMade = 0;
};
extern Board board;

constexpr int Square(int column, int row) { return 9 * row + column; }  // 1-based
constexpr bool OnBoard(int square) {
  return square >= 10 && square <= 80 && square % 9 != 0;
}
// A square's bit in the disc sets: 8 * (row - 1) + column - 1; and back.
constexpr int BitOfSquare(int square) { return 8 * (square / 9 - 1) + square % 9 - 1; }
constexpr int SquareOfBit(int bit) { return bit + (bit >> 3) + 10; }  // 9 * row + column + 10

// ---- Settings and record --------------------------------------------------------------------

struct Settings {
  bool human[3];   // indexed by colour 1 black, 2 white
  int level[3];
  bool randomize;
  int trace;
  bool showCounts;
  int target;      // "K": target difference from black's view
  bool quiet;
  bool parallel;
  int excludedRoot;
};
extern Settings settings;

constexpr int kLineLength = 19;

struct RecordEntry {
  uint8_t mode;                 // search mode, or top bit set for a move that was not searched
  uint8_t side;                 // mover, or disc colour for set-up entries
  uint8_t line[kLineLength];    // the move and its predicted continuation
  int16_t value;                // mover's view; kNoValue when none
  uint32_t time;                // mover's total thinking time, sixtieths of a second
};

// Four set-up discs, a pass, sixty moves and a pass before each of them fit with room to spare.
constexpr int kRecordCapacity = 128;
struct GameRecord {
  RecordEntry entries[kRecordCapacity];
  int setupCount = 0;
  int length = 0;
};
extern GameRecord record;

// Fields the game reads directly.
extern int chosenMove;   // square, 0 for a pass, 255 for none
extern int moveCount;    // legal moves of the side to move, -1 when the game is over
extern int discCount[3]; // per colour, filled by ShowPosition(true)
extern int32_t gameSeed;
constexpr int32_t kInitialSeed = -13356;

// ---- Clock ----------------------------------------------------------------------------------

struct Clock {
  uint64_t total[3];      // per colour, milliseconds
  uint64_t running;       // running total of the side to move
  int side = kBlack;      // whose clock runs: set when the clock restarts, not read from the
                          // board, which the search turns over while the main thread ticks
  uint64_t lastUpdate;
  int64_t interval;       // milliseconds until the next check is due
  uint64_t hardLimit;
  std::atomic<bool> abort{false};
  std::mutex lock;        // serialises UpdateClock between the main and the search thread
};
extern Clock clockState;

using ClockSource = uint64_t (*)();
// The milliseconds source behind Now(); the game installs the real-time clock's tick.
void SetClockSource(ClockSource source);
uint64_t Now();
void UpdateClock(bool check);
// The running total of the side whose clock runs, read under the clock's lock.
uint64_t RunningTime();
void RestartClock();

// ---- Text output ----------------------------------------------------------------------------

using OutputSink = void (*)(const char* text);
// Where the engine's text goes; with none installed everything is discarded.
void SetOutput(OutputSink sink);
void Write(const char* text);
void WriteValue(int value);
void EndLine();

// ---- Random numbers -------------------------------------------------------------------------

void SeedRandom(int32_t seed);
int Random();  // 0..32767

// ---- Tables ---------------------------------------------------------------------------------

struct WeightSet {
  uint8_t square[72];       // a1..h8, nine per row (the ninth unused)
  int8_t pattern[64][5];    // {weight, down-left, vertical, down-right, horizontal}
  uint8_t mobility[50];
};
extern const WeightSet kDefaultWeights;
extern const WeightSet kAlternativeWeights;
extern WeightSet weights;   // the blended working copy

extern const int8_t kDirections[8];
extern const int8_t* const* const kDirectionListTable;  // zero-terminated per square
extern const uint8_t kLineTable[];
struct CornerRecord {
  int16_t corner, s, t;
  uint8_t masks[4];
};
extern const CornerRecord kCornerRecords[8];
extern const uint8_t kEmptyOrder[64];

// ---- Board operations -----------------------------------------------------------------------

void SetupStart(bool parallel);
// Rebuilds the disc sets from sq, after discs were placed there directly.
void SyncBitboards();
void SyncPath();
int32_t PositionKey();
// The key after the move on top of the change stack, from the key before it.
int32_t UpdateKey(int32_t previousKey);

// The move generator over the disc sets. It sits in the header with the moves below so that the
// search, the solver and the perft inline it into their loops.
namespace bitboard {

// A set moved `shift` bits, towards higher rows and columns when positive.
template <int shift>
constexpr uint64_t Moved(uint64_t set) {
  return shift > 0 ? set << shift : set >> -shift;
}

// The opponent discs in an unbroken line from a disc of `from`, `shift` bits a step: at most six,
// the most a line between two squares holds, gathered by doubling the step. `pairs` holds the
// opponent discs whose neighbour one step back is an opponent disc too.
template <int shift>
[[gnu::always_inline]] inline uint64_t LineFrom(uint64_t from, uint64_t opponent, uint64_t pairs) {
  uint64_t line = opponent & Moved<shift>(from);
  line |= opponent & Moved<shift>(line);
  line |= pairs & Moved<2 * shift>(line);
  return line | (pairs & Moved<2 * shift>(line));
}

// Two disc sets side by side: the board, and the board mirrored top to bottom (its bytes swapped),
// where a step towards higher bits is a step towards lower rows on the board. One vector shift
// then follows a line both ways along a column or a diagonal.
using BoardPair = uint64_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline BoardPair Mirrored(uint64_t set) { return BoardPair{set, __builtin_bswap64(set)}; }

template <int shift>
[[gnu::always_inline]] inline BoardPair MovesAlong(BoardPair own, BoardPair opponent) {
  const BoardPair pairs = opponent & (opponent << shift);
  BoardPair line = opponent & (own << shift);
  line |= opponent & (line << shift);
  line |= pairs & (line << 2 * shift);
  line |= pairs & (line << 2 * shift);
  return line << shift;
}

// Lines along a row or a diagonal never hold a disc of the outer columns, so none wraps round an
// edge. The columns and diagonals go in pairs of mirrored boards, the rows in plain sets.
[[gnu::always_inline]] inline uint64_t MoveSet(uint64_t own, uint64_t opponent) {
  constexpr uint64_t kInner = 0x7e7e7e7e7e7e7e7eull;  // the same mirrored
  const uint64_t inner = opponent & kInner;
  const BoardPair ownPair = Mirrored(own), opponentPair = Mirrored(opponent);
  const BoardPair innerPair = opponentPair & BoardPair{kInner, kInner};
  const BoardPair pairMoves = MovesAlong<8>(ownPair, opponentPair) |
                              MovesAlong<7>(ownPair, innerPair) | MovesAlong<9>(ownPair, innerPair);
  const uint64_t rowPairs = inner & (inner << 1);
  const uint64_t rowMoves = LineFrom<1>(own, inner, rowPairs) << 1 | LineFrom<-1>(own, inner, rowPairs >> 1) >> 1;
  return (pairMoves[0] | __builtin_bswap64(pairMoves[1]) | rowMoves) & ~(own | opponent);
}

// Per square, the squares beyond it up to the edge in the four directions towards higher bits
// (+1, +7, +8, +9) and in the four towards lower bits.
struct Rays {
  uint64_t up[4], down[4];
};
constexpr std::array<Rays, 64> MakeRays() {
  constexpr int kColumnStep[4] = {1, -1, 0, 1}, kRowStep[4] = {0, 1, 1, 1};
  std::array<Rays, 64> rays{};
  for (int bit = 0; bit < 64; ++bit) {
    for (int d = 0; d < 4; ++d) {
      for (int way : {1, -1}) {
        uint64_t ray = 0;
        for (int column = bit % 8 + way * kColumnStep[d], row = bit / 8 + way * kRowStep[d];
             column >= 0 && column < 8 && row >= 0 && row < 8;
             column += way * kColumnStep[d], row += way * kRowStep[d])
          ray |= 1ull << (8 * row + column);
        (way > 0 ? rays[bit].up : rays[bit].down)[d] = ray;
      }
    }
  }
  return rays;
}
inline constexpr std::array<Rays, 64> kRays = MakeRays();

// All ones when the set is not empty: the flips below choose without a branch, which the
// unpredictable shapes of the lines would miss half the time.
constexpr uint64_t AllIfAny(uint64_t set) { return 0 - static_cast<uint64_t>(set != 0); }

// The opponent discs along a ray flip when the first square of the ray that is not one of theirs
// holds an own disc: towards higher bits that square is the lowest such bit of the ray.
[[gnu::always_inline]] inline uint64_t FlipsUp(uint64_t ray, uint64_t own, uint64_t opponent) {
  const uint64_t stops = ray & ~opponent;
  const uint64_t first = stops & (0 - stops);
  return (first - 1) & ray & AllIfAny(first & own);
}
// Towards lower bits it is the highest; with no stop on the ray the bit found is bit 0, which is
// then off the ray or an opponent disc.
[[gnu::always_inline]] inline uint64_t FlipsDown(uint64_t ray, uint64_t own, uint64_t opponent) {
  const uint64_t first = 0x8000000000000000ull >> std::countl_zero((ray & ~opponent) | 1);
  return ray & (0 - (first << 1)) & AllIfAny(first & own & ray);
}

// The opponent's discs that a disc of `own` placed on `bit` turns over.
[[gnu::always_inline]] inline uint64_t FlipSet(uint64_t own, uint64_t opponent, int bit) {
  const Rays& rays = kRays[bit];
  return FlipsUp(rays.up[0], own, opponent) | FlipsUp(rays.up[1], own, opponent) |
         FlipsUp(rays.up[2], own, opponent) | FlipsUp(rays.up[3], own, opponent) |
         FlipsDown(rays.down[0], own, opponent) | FlipsDown(rays.down[1], own, opponent) |
         FlipsDown(rays.down[2], own, opponent) | FlipsDown(rays.down[3], own, opponent);
}

constexpr std::array<int8_t, kPlaneSize> MakeBitOfSquare() {
  std::array<int8_t, kPlaneSize> bits{};
  for (int square = 0; square < kPlaneSize; ++square) bits[square] = OnBoard(square) ? BitOfSquare(square) : -1;
  return bits;
}
inline constexpr std::array<int8_t, kPlaneSize> kBitOfSquare = MakeBitOfSquare();

// The side to move's flips on an empty square of the board; 0 for any other square.
[[gnu::always_inline]] inline uint64_t FlipsOfSideToMove(int square) {
  if (static_cast<unsigned>(square) >= kPlaneSize) return 0;
  const int bit = kBitOfSquare[square];
  const int me = board.side;
  const uint64_t own = board.bits[me], opponent = board.bits[me ^ 3];
  if (bit < 0 || ((own | opponent) >> bit & 1)) return 0;
  return FlipSet(own, opponent, bit);
}

}  // namespace bitboard

// The squares the side to move can play, as disc-set bits.
[[gnu::always_inline]] inline uint64_t LegalMoves() {
  const int me = board.side;
  return bitboard::MoveSet(board.bits[me], board.bits[me ^ 3]);
}

inline bool HasMove() { return LegalMoves() != 0; }

inline int CountFlips(int square) { return std::popcount(bitboard::FlipsOfSideToMove(square)); }

inline bool IsLegal(int square) { return bitboard::FlipsOfSideToMove(square) != 0; }

// Flips, or 0 when the move is illegal (a pass returns 0 too).
[[gnu::always_inline]] inline int MakeMove(int square) {
  // The stack top stays in a register: the byte stores below could otherwise alias it.
  int top = board.changeTop;
  // A move can never run the stack over: refuse it rather than write past the end.
  if (top + kMaxMoveBytes > kChangeCapacity) return 0;
  const int me = board.side, them = me ^ 3;
  if (square == 0) {
    board.changes[top] = 0;
    board.changeTop = top + 1;
    board.side = static_cast<int16_t>(them);
    board.diff = static_cast<int16_t>(-board.diff);
    return 0;
  }
  const uint64_t flipSet = bitboard::FlipsOfSideToMove(square);
  if (flipSet == 0) return 0;
  const int bit = bitboard::kBitOfSquare[square];
  const uint64_t own = board.bits[me], opponent = board.bits[them];
  board.before[board.movesMade++ % 64] = {own, opponent, top, board.diff};
  board.bits[me] = own | flipSet | 1ull << bit;
  board.bits[them] = opponent & ~flipSet;
  const int first = top;
  for (uint64_t rest = flipSet; rest; rest &= rest - 1) {
    const int x = SquareOfBit(std::countr_zero(rest));
    board.sq[x] = static_cast<uint8_t>(me);
    board.changes[top++] = static_cast<uint8_t>(x);
  }
  const int flips = top - first;
  board.sq[square] = static_cast<uint8_t>(me);
  board.changes[top] = static_cast<uint8_t>(square);
  board.changes[top + 1] = static_cast<uint8_t>(flips);
  board.changeTop = top + 2;
  board.diff = static_cast<int16_t>(-(board.diff + 2 * flips + 1));
  ++board.discs;
  board.side = static_cast<int16_t>(them);
  return flips;
}

[[gnu::always_inline]] inline void UndoMove() {
  const int top = board.changeTop;
  if (top == 0) return;
  const int n = board.changes[top - 1];
  const int me = board.side ^ 3, them = board.side;
  board.side = static_cast<int16_t>(me);
  if (n == 0) {
    board.changeTop = top - 1;
    board.diff = static_cast<int16_t>(-board.diff);
    return;
  }
  const Board::Before& before = board.before[--board.movesMade % 64];
  board.changeTop = before.changeTop;
  board.diff = before.diff;
  --board.discs;
  board.sq[board.changes[top - 2]] = kEmpty;
  for (int i = top - 3; i >= top - 2 - n; --i) board.sq[board.changes[i]] = static_cast<uint8_t>(them);
  board.bits[me] = before.own;
  board.bits[them] = before.opponent;
}

// ---- Analysis -------------------------------------------------------------------------------

void Analyse();
int Score();
int CountMoves();
void BlendWeights();
extern int ownMoves;   // own move count of the last analysis

// ---- Game interface -------------------------------------------------------------------------

void NewGame(int argc, const char* const argv[]);
void ShowPosition(bool print);
bool IsGameOver();
bool RecordMove(int square);
void MoveText(int square, char out[3]);
void AddExtension(char* name, int capacity, const char* extension);
void PasteMoves(const char* text);
void ReplayRecord();
void PrintLine(const uint8_t* line, int firstPly, int value, int mode);
void PrintResult();
void PrintUsage();

// ---- Opening books ---------------------------------------------------------------------------

// The eight books by role: the main book, the second book, five further books for the levels
// above 3 and the book whose lines start from the parallel start.
constexpr int kMainBook = 0, kSecondBook = 1, kFirstFurtherBook = 2, kFurtherBooks = 5,
              kParallelBook = 7, kBookCount = 8;

// The symmetries the lookup sees the position under: identity, 180-degree rotation,
// reflections in the a1-h8 and a8-h1 diagonals, top-bottom mirror. Each is its own inverse.
constexpr int kSymmetries = 5;
int SymmetricSquare(int symmetry, int square);

// True when the bytes hold a sound book: every node in bounds, every disc count on the tree
// and every move legal when replayed from the book's starting position.
bool CheckBook(const uint8_t* data, size_t size, bool parallel);
// Installs the book of a role after checking it; its bytes must outlive the installation. A
// damaged book is refused (false) and leaves the role without a book; null clears the role.
bool SetBook(int role, const uint8_t* data, size_t size);
// The book's move for the position (0 for none); `line` (by ply, 1..19) receives the chosen
// continuation mapped onto the position.
int BookLookup(int role, uint8_t* line);
// The move of the first book that knows the position, in the order of the level; 0 for none.
// The continuation becomes the principal line.
int BookMove(int level);

// ---- Search ---------------------------------------------------------------------------------

struct Line {
  uint8_t side;
  uint8_t moves[kLineLength + 1];  // by ply, index 1..19
};

// The principal line, its value and search mode, left for the record and the next search.
struct Principal {
  Line line;
  int value = kNoValue;
  int mode = 'f';
};
extern Principal principal;
extern int endgameReference;   // the "K" value of the side to move, set by the game
extern bool principalFresh;    // the principal line belongs to the move the search chose

// The search's module-wide state; the game and the tests read it.
constexpr int kMaxPly = 19;
struct SearchState {
  int ply;
  int maxDepth;
  int boundary;         // iteration boundary: below it the previous principal line is followed
  int storeThreshold;   // entries get values only at or beyond this ply
  int delta;            // aspiration delta of the root sweeps
  int mode;             // 1..99 a depth, or 'f', 'i', 'e', 'd'
  int orderMode[kMaxPly + 2];
  int margin[kMaxPly + 1];   // plies 1..18
  int rootBound[2];          // alpha at ply p is -rootBound[p & 1], beta rootBound[(p + 1) & 1]
  int endLow, endHigh;       // endgame bounds
  int pruningMargin;
  int rootValue;
  int32_t key[kMaxPly + 2];
  uint8_t line[kMaxPly + 2]; // the moves played from the root, by ply
};
extern SearchState search;

int Search(int level, int mode, int window);
// The depth and time base of a search for the position as it stands.
struct SearchPlan {
  int depth;
  uint64_t timeBase;
};
SearchPlan PlanSearch(int level, int mode);
int Solve(int alpha, int beta, int lastMove);
void BuildSolveList();
int GreedyMove();
int RandomMove();
// Raised from outside to stop a running search at its next node.
void RequestAbort();
// Withdraws a stop request; NewGame does it for every new game.
void ClearAbortRequest();
bool TableHeld();
extern uint64_t nodeCount;
extern bool tableFull;

}  // namespace Korvex
