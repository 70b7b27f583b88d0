// The records the consoles of an ad-hoc mahjong table exchange before play: the own record each
// announces in its matching data, and the start record through which the host hands out the seats.
// Everything read from another console is checked here, so that a record no console could write
// never reaches the lobby's texts or the table's seats.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class tg_App;
struct TableSettings;

namespace mahjong_room {

constexpr int kOwnRecordBytes = 20, kStartRecordBytes = 64, kGameModeBytes = 96;
constexpr int kNameBytes = 14, kNameUnits = 7;  // seven UTF-16 units
constexpr uint8_t kEmptySeat = 255;
enum StartKind : uint8_t { kNothing = 0, kSeating = 1, kAcknowledged = 2 };

using OwnBytes = std::array<uint8_t, kOwnRecordBytes>;
using StartBytes = std::array<uint8_t, kStartRecordBytes>;
using Name = std::array<uint8_t, kNameBytes>;

struct OwnRecord {
  int character = 0;  // 0-7
  Name name{};
  uint8_t rules[4] = {};
};

struct StartRecord {
  uint8_t kind = kNothing;
  uint8_t seats[4] = {kEmptySeat, kEmptySeat, kEmptySeat, kEmptySeat};
  Name names[4]{};
};

// The nickname field: the UTF-8 nickname as at most six UTF-16 units, the sixth "…" when the name
// is longer than five characters, zero-filled.
Name WriteNickname(const std::string& utf8);
// The units of a nickname field before its first zero, at most seven: a peer's field need not end.
int NameUnits(const Name& name, uint16_t units[kNameUnits]);
OwnBytes WriteOwnRecord(int character, const std::string& nicknameUtf8, const uint8_t rules[4]);
// Nothing when the record is short, its character lies above 7 or a rule value is beyond its
// option's count.
std::optional<OwnRecord> ReadOwnRecord(const uint8_t* data, int bytes);

// The host's seating: member j (0 the host) takes seat j as a human; every seat left becomes a
// computer of a character drawn by `draw` (any int; taken modulo 8).
StartRecord SeatMembers(const OwnRecord* members, int count, int (*draw)());
StartBytes WriteStartRecord(const StartRecord& record);
// Nothing when the record is short, of an unknown kind, or (with the seating) its seat bytes are not
// four distinct seats of characters 0-7.
std::optional<StartRecord> ReadStartRecord(const uint8_t* data, int bytes);

// The seating as this console keeps it: index 0 its own seat (member `ownIndex`), the others in
// member order after it.
void TakeSeating(const StartRecord& record, int ownIndex, tg_App& app);
// The table of an ad-hoc game from the kept seating: the seat bytes back in member order.
TableSettings AdhocTableSettings(const tg_App& app);

}  // namespace mahjong_room
