// The board: moves with their change stack, the position key, the clock, the random numbers
// and the text output.
#include "table/reversi/engine/korvex.h"

#include <array>
#include <bit>
#include <chrono>
#include <cstdio>

namespace Korvex {

Board board;
Clock clockState;

namespace {

uint64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ClockSource clockSource = SteadyMilliseconds;
OutputSink outputSink = nullptr;
uint32_t randomState = 1;

void Push(int byte) { board.changes[board.changeTop++] = static_cast<uint8_t>(byte); }

// A set moved `shift` bits, towards higher rows and columns when positive.
template <int shift>
uint64_t Moved(uint64_t set) {
  return shift > 0 ? set << shift : set >> -shift;
}

// The opponent discs in an unbroken line from a disc of `from`, `shift` bits a step: at most six,
// the most a line between two squares holds, gathered by doubling the step.
template <int shift>
uint64_t LineFrom(uint64_t from, uint64_t opponent) {
  uint64_t line = opponent & Moved<shift>(from);
  line |= opponent & Moved<shift>(line);
  const uint64_t pairs = opponent & Moved<shift>(opponent);
  line |= pairs & Moved<2 * shift>(line);
  return line | (pairs & Moved<2 * shift>(line));
}

// `towards` (a template call operator of a shift) ORed over the eight directions. Lines along a
// row or a diagonal never hold a disc of the outer columns, so none wraps round an edge.
template <class Towards>
uint64_t InEveryDirection(const Towards& towards, uint64_t opponent) {
  const uint64_t inner = opponent & 0x7e7e7e7e7e7e7e7eull;
  return towards.template operator()<1>(inner) | towards.template operator()<-1>(inner) |
         towards.template operator()<8>(opponent) | towards.template operator()<-8>(opponent) |
         towards.template operator()<7>(inner) | towards.template operator()<-7>(inner) |
         towards.template operator()<9>(inner) | towards.template operator()<-9>(inner);
}

// The opponent's discs that a disc of `own` placed on `bit` turns over: the lines that end on an
// own disc.
uint64_t FlipSet(uint64_t own, uint64_t opponent, int bit) {
  const uint64_t placed = 1ull << bit;
  return InEveryDirection(
      [&]<int shift>(uint64_t discs) {
        const uint64_t line = LineFrom<shift>(placed, discs);
        return Moved<shift>(line) & own ? line : 0;
      },
      opponent);
}

// The empty squares at the far end of a line from an own disc.
uint64_t MoveSet(uint64_t own, uint64_t opponent) {
  const uint64_t moves = InEveryDirection(
      [&]<int shift>(uint64_t discs) { return Moved<shift>(LineFrom<shift>(own, discs)); }, opponent);
  return moves & ~(own | opponent);
}

constexpr std::array<int8_t, kPlaneSize> MakeBitOfSquare() {
  std::array<int8_t, kPlaneSize> bits{};
  for (int square = 0; square < kPlaneSize; ++square) bits[square] = OnBoard(square) ? BitOfSquare(square) : -1;
  return bits;
}
constexpr std::array<int8_t, kPlaneSize> kBitOfSquare = MakeBitOfSquare();

uint64_t FlipsOfSideToMove(int square) {
  const int me = board.side;
  return FlipSet(board.bits[me], board.bits[me ^ 3], kBitOfSquare[square]);
}

}  // namespace

// ---- Moves ----------------------------------------------------------------------------------

void SetupStart(bool parallel) {
  for (int i = 0; i < kPlaneSize; ++i) board.sq[i] = OnBoard(i) ? kEmpty : kBorder;
  board.side = kBlack;
  board.sq[40] = kWhite;
  board.sq[41] = kBlack;
  board.sq[49] = parallel ? kWhite : kBlack;
  board.sq[50] = parallel ? kBlack : kWhite;
  board.discs = 4;
  board.diff = 0;
  board.changeTop = 0;
  SyncBitboards();
}

void SyncBitboards() {
  board.bits[kBlack] = board.bits[kWhite] = 0;
  for (int bit = 0; bit < 64; ++bit) {
    const uint8_t disc = board.sq[SquareOfBit(bit)];
    if (disc == kBlack || disc == kWhite) board.bits[disc] |= 1ull << bit;
  }
}

uint64_t LegalMoves() { return MoveSet(board.bits[board.side], board.bits[board.side ^ 3]); }

int MakeMove(int square) {
  // A move can never run the stack over: refuse it rather than write past the end.
  if (board.changeTop + kMaxMoveBytes > kChangeCapacity) return 0;
  if (square == 0) {
    Push(0);
    board.side ^= 3;
    board.diff = static_cast<int16_t>(-board.diff);
    return 0;
  }
  if (!OnBoard(square) || board.sq[square] != kEmpty) return 0;
  const uint64_t flipSet = FlipsOfSideToMove(square);
  if (flipSet == 0) return 0;
  const uint8_t me = static_cast<uint8_t>(board.side), them = me ^ 3;
  int flips = 0;
  for (uint64_t rest = flipSet; rest; rest &= rest - 1) {
    const int x = SquareOfBit(std::countr_zero(rest));
    board.sq[x] = me;
    Push(x);
    ++flips;
  }
  board.bits[me] |= flipSet | 1ull << kBitOfSquare[square];
  board.bits[them] &= ~flipSet;
  board.sq[square] = me;
  Push(square);
  Push(flips);
  board.diff = static_cast<int16_t>(-(board.diff + 2 * flips + 1));
  ++board.discs;
  board.side ^= 3;
  return flips;
}

void UndoMove() {
  if (board.changeTop == 0) return;
  int n = board.changes[--board.changeTop];
  board.side ^= 3;
  if (n == 0) {
    board.diff = static_cast<int16_t>(-board.diff);
    return;
  }
  board.diff = static_cast<int16_t>(-board.diff - (2 * n + 1));
  --board.discs;
  const int square = board.changes[--board.changeTop];
  board.sq[square] = kEmpty;
  const uint8_t other = static_cast<uint8_t>(board.side ^ 3);
  uint64_t flipSet = 0;
  for (int i = 0; i < n; ++i) {
    const int x = board.changes[--board.changeTop];
    board.sq[x] = other;
    flipSet |= 1ull << kBitOfSquare[x];
  }
  board.bits[other] |= flipSet;
  board.bits[board.side] &= ~(flipSet | 1ull << kBitOfSquare[square]);
}

int CountFlips(int square) {
  if (!OnBoard(square) || board.sq[square] != kEmpty) return 0;
  return std::popcount(FlipsOfSideToMove(square));
}

bool IsLegal(int square) { return CountFlips(square) > 0; }

bool HasMove() { return LegalMoves() != 0; }

void SyncPath() { board.changeTop = 0; }

int32_t PositionKey() {
  int32_t key = 0;
  for (int s = 10; s <= 80; ++s) {
    if (board.sq[s] == kEmpty || board.sq[s] == kBorder) continue;
    key += board.sq[s] == board.side ? -s * s : s * s;
  }
  return key;
}

int32_t UpdateKey(int32_t previousKey) {
  int top = board.changeTop;
  int n = board.changes[top - 1];
  if (n == 0) return -previousKey;
  int m = board.changes[top - 2];
  int32_t sum = 0;
  for (int i = 0; i < n; ++i) {
    int f = board.changes[top - 3 - i];
    sum += f * f;
  }
  return m * m + 2 * sum - previousKey;
}

// ---- Clock ----------------------------------------------------------------------------------

void SetClockSource(ClockSource source) { clockSource = source ? source : SteadyMilliseconds; }

uint64_t Now() { return clockSource(); }

// The clock is read before the lock is taken: reading it may hand the processor to another
// console thread, which must never find the lock held by a thread that waits for its turn.
void UpdateClock(bool check) {
  uint64_t now = Now();
  std::lock_guard<std::mutex> hold(clockState.lock);
  int64_t elapsed = static_cast<int64_t>(now - clockState.lastUpdate);
  if (now < clockState.lastUpdate || elapsed < clockState.interval) return;
  clockState.lastUpdate = now;
  clockState.running += static_cast<uint64_t>(elapsed);
  clockState.total[clockState.side] = clockState.running;
  clockState.interval = 1000 - static_cast<int64_t>(clockState.running % 1000);
  if (check && clockState.running > clockState.hardLimit) clockState.abort = true;
  // The key source of a console program is polled here; this system has none.
}

uint64_t RunningTime() {
  std::lock_guard<std::mutex> hold(clockState.lock);
  return clockState.running;
}

void RestartClock() {
  uint64_t now = Now();
  std::lock_guard<std::mutex> hold(clockState.lock);
  clockState.lastUpdate = now;
  clockState.side = board.side;
  clockState.running = clockState.total[board.side];
  clockState.interval = 1;
}

// ---- Random numbers -------------------------------------------------------------------------

void SeedRandom(int32_t seed) { randomState = static_cast<uint32_t>(seed); }

int Random() {
  randomState = randomState * 1103515245u + 12345u;
  return static_cast<int>((randomState >> 16) & 0x7fff);
}

// ---- Text output ----------------------------------------------------------------------------

void SetOutput(OutputSink sink) { outputSink = sink; }

void Write(const char* text) {
  if (outputSink) outputSink(text);
}

void WriteValue(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  Write(text);
}

void EndLine() { Write("\n"); }

}  // namespace Korvex
