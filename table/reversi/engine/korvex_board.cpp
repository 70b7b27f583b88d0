// The board: its set-up and the position key (the moves themselves are inline in the header), the
// clock, the random numbers and the text output.
#include "table/reversi/engine/korvex.h"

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
