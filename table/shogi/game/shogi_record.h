// The shogi save record: a fixed-size ASCII text with the best score of the quick game and, for
// a suspended game, its options, both clocks and its move history (36 characters a record).
// Every field read back is checked: a record that does not read as a whole, or whose moves are
// not legal where they are replayed, offers nothing to continue.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "table/shogi/game/match_options.h"

namespace shogi {

class ShogiRecord {
 public:
  static constexpr int kBytes = 21623;  // the whole record, bytes
  static constexpr int kHeadBytes = 31;
  static constexpr int kMoveChars = 36;  // one history record, bytes
  static constexpr int kMaxMoves = 599;  // what fits after the head
  static constexpr int kMaxClockSeconds = 99 * 3600 + 59 * 60 + 59;
  // Field positions, bytes from the start.
  static constexpr int kBestAt = 0, kSuspendedAt = 5, kOptionsAt = 6, kClocksAt = 16, kCountAt = 28;

  ShogiRecord() { Clear(); }
  void Clear() { text_.fill(0); }
  // Takes at most kBytes of the loaded data; the rest stays 0.
  void CopyFrom(const uint8_t* data, size_t length);
  const char* GetText() const { return text_.data(); }
  // The decimal value of `length` characters (at most 5), -1 when they are not digits.
  int ReadNumber(int position, int length) const;

  int BestScore() const;
  // Character 5 a digit other than '0' (a 0 byte counts as '0').
  bool SuspendedMark() const;

  void WriteHead(int bestScore, bool suspended);
  // Options, both clocks and the history (at most kMaxMoves records are kept).
  void WriteMatch(const MatchOptions& options, const ShogiEngine& engine);

  bool ReadOptions(MatchOptions& options) const;
  // Both clocks as total and shown seconds; false when a clock is no valid time.
  bool RestoreClocks(ShogiEngine& engine) const;
  // Replays the history on an engine set up for the game; false, with nothing replayed past the
  // first bad record, when a record does not read or is not a legal move there.
  bool ReplayHistory(ShogiEngine& engine) const;
  // The whole suspended game reads back and replays (tried on a scratch engine).
  bool Resumable() const;

  static void WriteClock(int seconds, char* out);          // 6 characters hhmmss
  static int ReadClock(const char* text);                  // seconds, -1 when invalid
  static void WriteValue(int value, char* out);            // 6 characters
  static void WriteMove(const ShogiMove& m, char* out);    // kMoveChars characters
  static bool ReadMove(const char* text, ShogiMove& m);

 private:
  std::array<char, kBytes> text_;
};

}  // namespace shogi
