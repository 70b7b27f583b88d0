/*
 * Turns room and move records into fixed little-endian bytes and back, so that both consoles agree
 * on the layout whatever their structs look like in memory. Readers return nothing for a buffer
 * that is too short, and a room must also have its options in range. Move records are decoded
 * without judging their content; AcceptRemote then decides whether one is the next event of this
 * game.
 */
#include "table/shogi/game/shogi_net.h"

#include <algorithm>

namespace shogi {

namespace {

void PutLe32(uint8_t* out, int32_t value) {
  // Shifting the unsigned form keeps negative values exact: -2 is stored as FE FF FF FF and comes
  // back as -2.
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t GetLe32(const uint8_t* in) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[i]) << (8 * i);
  return static_cast<int32_t>(v);
}

void PutLe16(uint8_t* out, int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}

int16_t GetLe16(const uint8_t* in) { return static_cast<int16_t>(in[0] | (in[1] << 8)); }

constexpr size_t kRoomValuesAt = 16;
constexpr int kHostMode = 2, kGuestMode = 3;
// The take-back value of a room is the option page's index, not yet the count.
constexpr int kUndoPageMax = 3;

// One value out of range rejects the whole room, so it never reaches the list.
bool RoomValuesValid(const MatchOptions& v) {
  for (int i = 0; i < kOptUndoCount; ++i)
    if (v[i] < 0 || v[i] > kOptionMax[i]) return false;
  for (int i : {kOptOwnCharacter, kOptOpponentCharacter})
    if (v[i] < 0 || v[i] > kOptionMax[i]) return false;
  return v[kOptUndoCount] >= 0 && v[kOptUndoCount] <= kUndoPageMax &&
         (v[kOptMode] == kHostMode || v[kOptMode] == kGuestMode);
}

// Byte offsets of the game-mode record.
constexpr size_t kMessageAt = 4, kFaceAt = 8, kDecidedAt = 12, kSequenceAt = 16, kSecondsAt = 20,
                 kMoveAt = 24, kReadyAt = 45;

}  // namespace

RoomRecordBytes WriteRoomRecord(const RoomRecord& room) {
  RoomRecordBytes out{};
  // The last unit stays the terminator whatever the caller left there.
  for (int i = 0; i + 1 < kNicknameUnits; ++i) {
    out[2 * i] = static_cast<uint8_t>(room.nickname[i]);
    out[2 * i + 1] = static_cast<uint8_t>(room.nickname[i] >> 8);
  }
  for (int i = 0; i < kMatchOptionCount; ++i) PutLe32(&out[kRoomValuesAt + 4 * i], room.values[i]);
  return out;
}

std::optional<RoomRecord> ReadRoomRecord(const uint8_t* data, size_t bytes) {
  if (bytes < kRoomRecordBytes) return std::nullopt;
  RoomRecord room;
  for (int i = 0; i < kNicknameUnits; ++i) {
    const uint16_t unit = static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    // Units after the first zero are ignored, so leftovers behind a short name are not taken over.
    if (unit == 0) break;
    room.nickname[i] = unit;
  }
  room.nickname[kNicknameUnits - 1] = 0;
  for (int i = 0; i < kMatchOptionCount; ++i) room.values[i] = GetLe32(&data[kRoomValuesAt + 4 * i]);
  if (!RoomValuesValid(room.values)) return std::nullopt;
  return room;
}

// Relies on the message values forming one unbroken range; a new message must lie between these
// two ends.
bool IsNetMessage(int32_t message) { return message >= kNetWaiting && message <= kNetQuitAck; }

void WriteShogiMove(const ShogiMove& m, uint8_t* out) {
  // The order of these 15 bytes is the wire format and must match ReadShogiMove. Byte 15 is
  // padding, and the two scores follow at 16 and 18, making 20 bytes in all.
  const uint8_t bytes[15] = {m.piece,      m.kind,    m.side,    m.from,         m.wasPromoted,
                             m.to,         m.promote, m.captured, m.capturedKind, m.capturedPromoted,
                             m.special,    m.stage,   m.cost,    m.flag,         m.spare};
  std::copy(bytes, bytes + 15, out);
  out[15] = 0;
  PutLe16(out + 16, m.score);
  PutLe16(out + 18, m.score2);
}

ShogiMove ReadShogiMove(const uint8_t* in) {
  ShogiMove m;
  uint8_t* fields[15] = {&m.piece,    &m.kind,    &m.side,     &m.from,         &m.wasPromoted,
                         &m.to,       &m.promote, &m.captured, &m.capturedKind, &m.capturedPromoted,
                         &m.special,  &m.stage,   &m.cost,     &m.flag,         &m.spare};
  for (int i = 0; i < 15; ++i) *fields[i] = in[i];
  m.score = GetLe16(in + 16);
  m.score2 = GetLe16(in + 18);
  return m;
}

NetRecordBytes WriteNetRecord(const NetMoveRecord& r) {
  // Starts zeroed, so bytes that no field covers are sent as 0. The move fills bytes 24 to 43, and
  // ready sits at 45.
  NetRecordBytes out{};
  PutLe32(&out[kMessageAt], r.message);
  PutLe32(&out[kFaceAt], r.rouletteFace);
  PutLe32(&out[kDecidedAt], r.rouletteDecided);
  PutLe32(&out[kSequenceAt], r.sequence);
  PutLe32(&out[kSecondsAt], r.seconds);
  WriteShogiMove(r.move, &out[kMoveAt]);
  out[kReadyAt] = r.ready;
  return out;
}

std::optional<NetMoveRecord> ReadNetRecord(const uint8_t* data, size_t bytes) {
  if (bytes < kNetRecordBytes) return std::nullopt;
  NetMoveRecord r;
  r.message = GetLe32(&data[kMessageAt]);
  r.rouletteFace = GetLe32(&data[kFaceAt]);
  r.rouletteDecided = GetLe32(&data[kDecidedAt]);
  r.sequence = GetLe32(&data[kSequenceAt]);
  r.seconds = GetLe32(&data[kSecondsAt]);
  r.move = ReadShogiMove(&data[kMoveAt]);
  r.ready = data[kReadyAt];
  return r;
}

bool AcceptRemote(ShogiEngine& engine, const NetMoveRecord& other, ShogiMove& legal) {
  // With 12 records in the history only sequence 13 is accepted. A record that is still being
  // published after it was applied is therefore not played twice.
  if (other.sequence != engine.historyCount + 1) return false;
  // A resignation leaves legal untouched, so the caller must look at the message before using the
  // move.
  if (other.message == kNetGameOver) return true;
  return other.message == kNetMoved && ShogiEngine::ToLegalMove(engine.position, other.move, legal);
}

// The other console's time is limited for display: -5 shows as 0, and anything above the maximum
// shows as the maximum.
int32_t ShownRemoteSeconds(int32_t seconds) { return std::clamp(seconds, 0, kMaxShownSeconds); }

}  // namespace shogi
