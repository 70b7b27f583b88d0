#include "table/shogi/game/shogi_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace shogi {

namespace {

// Characters of ShogiMove bytes 0 to 14 in a history record; the two 16-bit values follow with
// kValueChars each.
constexpr int kByteChars[15] = {2, 1, 1, 3, 1, 3, 1, 3, 1, 1, 1, 1, 3, 1, 1};
constexpr int kValueChars = 6;

// The value of `length` characters (digits, a '-' allowed in front); false when they are not a
// number.
bool Number(const char* text, int length, int& value) {
  const bool negative = text[0] == '-';
  int v = 0, digits = 0;
  for (int i = negative ? 1 : 0; i < length; ++i, ++digits) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  if (digits == 0) return false;
  value = negative ? -v : v;
  return true;
}

// A field that must be a number not below 0, or -1.
int Unsigned(const char* text, int length) {
  int v = -1;
  return text[0] != '-' && Number(text, length, v) ? v : -1;
}

// Writes `value` zero-padded into `length` characters; a single character keeps the first
// character of the plain decimal text, as the record has always done.
void WriteField(int value, int length, char* out) {
  char buffer[16];
  if (length == 1) {
    std::snprintf(buffer, sizeof buffer, "%d", value);
    out[0] = buffer[0];
    return;
  }
  std::snprintf(buffer, sizeof buffer, "%.*d", length, value);
  std::memcpy(out, buffer, static_cast<size_t>(length));
}

// Byte i of a move record (const or not).
template <class Move>
auto MoveBytes(Move& m, int i) {
  decltype(&m.piece) fields[15] = {&m.piece,    &m.kind,         &m.side,           &m.from,    &m.wasPromoted,
                         &m.to,       &m.promote,      &m.captured,       &m.capturedKind,
                         &m.capturedPromoted, &m.special, &m.stage,       &m.cost,    &m.flag, &m.spare};
  return fields[i];
}

}  // namespace

void ShogiRecord::CopyFrom(const uint8_t* data, size_t length) {
  Clear();
  if (data) std::memcpy(text_.data(), data, std::min(length, static_cast<size_t>(kBytes)));
}

int ShogiRecord::ReadNumber(int position, int length) const {
  if (position < 0 || length < 1 || length > 5 || position + length > kBytes) return -1;
  return Unsigned(text_.data() + position, length);
}

int ShogiRecord::BestScore() const { return std::max(ReadNumber(kBestAt, 5), 0); }

bool ShogiRecord::SuspendedMark() const {
  char c = text_[kSuspendedAt];
  return c >= '1' && c <= '9';
}

void ShogiRecord::WriteHead(int bestScore, bool suspended) {
  WriteField(std::clamp(bestScore, 0, 99999), 5, text_.data() + kBestAt);
  text_[kSuspendedAt] = suspended ? '1' : '0';
}

void ShogiRecord::WriteClock(int seconds, char* out) {
  seconds = std::clamp(seconds, 0, kMaxClockSeconds);
  WriteField(seconds / 3600, 2, out);
  WriteField(seconds / 60 % 60, 2, out + 2);
  WriteField(seconds % 60, 2, out + 4);
}

int ShogiRecord::ReadClock(const char* text) {
  int h = Unsigned(text, 2), m = Unsigned(text + 2, 2), s = Unsigned(text + 4, 2);
  if (h < 0 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
  return h * 3600 + m * 60 + s;
}

void ShogiRecord::WriteValue(int value, char* out) {
  // The sign takes one of the six places.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, value < 0 ? "%.5d" : "%.6d", value);
  std::memcpy(out, buffer, kValueChars);
}

void ShogiRecord::WriteMove(const ShogiMove& m, char* out) {
  for (int i = 0; i < 15; ++i) {
    WriteField(*MoveBytes(m, i), kByteChars[i], out);
    out += kByteChars[i];
  }
  WriteValue(m.score, out);
  WriteValue(m.score2, out + kValueChars);
}

bool ShogiRecord::ReadMove(const char* text, ShogiMove& m) {
  m = ShogiMove{};
  for (int i = 0; i < 15; ++i) {
    int v = Unsigned(text, kByteChars[i]);
    if (v < 0 || v > 255) return false;
    *MoveBytes(m, i) = static_cast<uint8_t>(v);
    text += kByteChars[i];
  }
  int score = 0, score2 = 0;
  if (!Number(text, kValueChars, score) || !Number(text + kValueChars, kValueChars, score2)) return false;
  if (score < -32768 || score > 32767 || score2 < -32768 || score2 > 32767) return false;
  m.score = static_cast<int16_t>(score);
  m.score2 = static_cast<int16_t>(score2);
  return true;
}

void ShogiRecord::WriteMatch(const MatchOptions& options, const ShogiEngine& engine) {
  for (int i = 0; i < kMatchOptionCount; ++i) WriteField(options[i], 1, text_.data() + kOptionsAt + i);
  WriteClock(engine.engineClock[0], text_.data() + kClocksAt);
  WriteClock(engine.engineClock[1], text_.data() + kClocksAt + 6);
  // The match keeps up to 601 records; only the first kMaxMoves fit in the record.
  const int count = std::min(engine.historyCount, kMaxMoves);
  WriteField(count, 3, text_.data() + kCountAt);
  for (int i = 0; i < count; ++i) WriteMove(engine.history[i], text_.data() + kHeadBytes + kMoveChars * i);
}

bool ShogiRecord::ReadOptions(MatchOptions& options) const {
  for (int i = 0; i < kMatchOptionCount; ++i) options[i] = ReadNumber(kOptionsAt + i, 1);
  return OptionsInRange(options);
}

bool ShogiRecord::RestoreClocks(ShogiEngine& engine) const {
  int s0 = ReadClock(text_.data() + kClocksAt), s1 = ReadClock(text_.data() + kClocksAt + 6);
  if (s0 < 0 || s1 < 0) return false;
  engine.engineClock[0] = engine.savedClock[0] = s0;
  engine.engineClock[1] = engine.savedClock[1] = s1;
  return true;
}

bool ShogiRecord::ReplayHistory(ShogiEngine& engine) const {
  const int count = ReadNumber(kCountAt, 3);
  if (count < 0 || count > kMaxMoves) return false;
  ShogiPosition& p = engine.position;
  for (int i = 0; i < count; ++i) {
    ShogiMove m, legal;
    if (!ReadMove(text_.data() + kHeadBytes + kMoveChars * i, m)) return false;
    if (m.special >= 2) {
      // An end record closes the game: it is the last record, written by the side to move.
      if (m.special > 8 || i != count - 1 || m.side != p.sideToMove) return false;
      engine.PushMove(m, p, std::string());
      continue;
    }
    if (!ShogiEngine::ToLegalMove(p, m, legal)) return false;
    legal.score2 = m.score2;
    if (MakeMove(p, legal, 1) == kMakeRefused) return false;
    p.journalTop = 0;
    engine.PushMove(legal, p, std::string());
  }
  return true;
}

bool ShogiRecord::Resumable() const {
  MatchOptions options;
  if (!SuspendedMark() || !ReadOptions(options) || options[kOptMode] > 1) return false;
  auto scratch = std::make_unique<ShogiEngine>();
  ConfigureEngine(*scratch, options);
  return RestoreClocks(*scratch) && ReplayHistory(*scratch);
}

}  // namespace shogi
