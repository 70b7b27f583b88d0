// Korvex: the reversi engine behind the computer opponent.
//
// One module-wide position, one game record and one search at a time, driven through entry
// points shaped like a console program's (an argument list, a game record, text output). The
// game sets it up with NewGame, records every move with RecordMove, asks ShowPosition /
// IsGameOver after each move and runs Search on its search thread for the computer's move.
#pragma once

#include <atomic>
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
};
extern Board board;

constexpr int Square(int column, int row) { return 9 * row + column; }  // 1-based
constexpr bool OnBoard(int square) {
  return square >= 10 && square <= 80 && square % 9 != 0;
}
// A square's bit in the disc sets: 8 * (row - 1) + column - 1; and back.
constexpr int BitOfSquare(int square) { return 8 * (square / 9 - 1) + square % 9 - 1; }
constexpr int SquareOfBit(int bit) { return 9 * (bit >> 3) + (bit & 7) + 10; }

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
// The squares the side to move can play, as disc-set bits.
uint64_t LegalMoves();
int MakeMove(int square);   // flips, or 0 when the move is illegal (a pass returns 0 too)
void UndoMove();
int CountFlips(int square);
bool IsLegal(int square);
bool HasMove();
void SyncPath();
int32_t PositionKey();
// The key after the move on top of the change stack, from the key before it.
int32_t UpdateKey(int32_t previousKey);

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
