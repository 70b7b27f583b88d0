// The ad-hoc table's own and start records.
#include "table/mahjong/app/mahjong_room.h"

#include <algorithm>
#include <cstring>

#include "table/engine/text/text_encoding.h"
#include "table/mahjong/app/mahjong_app.h"
#include "table/mahjong/app/mahjong_rules.h"
#include "table/mahjong/game/table.h"

namespace mahjong_room {

namespace {

constexpr uint16_t kEllipsis = 0x2026;
// A name field has seven units but at most six are filled, so a name written here keeps at least
// one zero unit at its end.
constexpr int kShownUnits = 6, kWholeCharacters = 5;
constexpr int kNameAt = 1, kRulesAt = 16;        // own record bytes
constexpr int kSeatsAt = 1, kNamesAt = 5;        // start record bytes
// A seat byte holds the character in bits 0-3, the human mark in bit 4 and the seat in bits 5-6;
// bit 7 must be clear. A human of character 5 on seat 2 is 2 << 5 | 0x10 | 5 = 0x55.
constexpr uint8_t kHuman = 0x10, kUnused = 0x80;

int SeatOf(uint8_t seatByte) { return seatByte >> 5 & 3; }

}  // namespace

Name WriteNickname(const std::string& utf8) {
  uint16_t units[128] = {};
  Utf8ToUtf16(units, sizeof units, utf8.c_str());
  // Counts UTF-16 units: a name of six or more loses everything from the sixth on to the "…", so
  // "ABCDEF" becomes "ABCDE…". A shorter name is padded by the zeroes the buffer began with.
  if (Utf16Length(units) > kWholeCharacters) units[kWholeCharacters] = kEllipsis;
  Name name{};
  std::memcpy(name.data(), units, kShownUnits * 2);
  return name;
}

int NameUnits(const Name& name, uint16_t units[kNameUnits]) {
  std::memcpy(units, name.data(), kNameBytes);
  // Without a zero in the field, find returns the end and the count is 7.
  return int(std::find(units, units + kNameUnits, uint16_t{0}) - units);
}

OwnBytes WriteOwnRecord(int character, const std::string& nicknameUtf8, const uint8_t rules[4]) {
  OwnBytes bytes{};
  bytes[0] = static_cast<uint8_t>(character);
  const Name name = WriteNickname(nicknameUtf8);
  std::copy(name.begin(), name.end(), bytes.begin() + kNameAt);
  std::copy(rules, rules + 4, bytes.begin() + kRulesAt);
  return bytes;
}

std::optional<OwnRecord> ReadOwnRecord(const uint8_t* data, int bytes) {
  // The length is tested before the first byte is read, so a short block is never looked into.
  if (!data || bytes < kOwnRecordBytes || data[0] > 7) return std::nullopt;
  OwnRecord record;
  record.character = data[0];
  std::copy(data + kNameAt, data + kNameAt + kNameBytes, record.name.begin());
  std::copy(data + kRulesAt, data + kRulesAt + 4, record.rules);
  // The unpacked options are thrown away; unpacking serves only to check that each value is in
  // range.
  int option[kRuleCount];
  if (!UnpackRuleOptions(record.rules, option)) return std::nullopt;
  return record;
}

StartRecord SeatMembers(const OwnRecord* members, int count, int (*draw)()) {
  StartRecord record;
  record.kind = kSeating;
  for (int j = 0; j < std::min(count, 4); ++j) {
    record.seats[j] = static_cast<uint8_t>(j << 5 | kHuman | (members[j].character & 0x0f));
    record.names[j] = members[j].name;
  }
  // The mask also brings a negative draw into 0-7. With two members, seats 2 and 3 become 0x40 and
  // 0x60 plus the drawn character, without the human bit and with empty names.
  for (int j = count; j < 4; ++j) record.seats[j] = static_cast<uint8_t>(j << 5 | (draw() & 7));
  return record;
}

StartBytes WriteStartRecord(const StartRecord& record) {
  StartBytes bytes{};
  bytes[0] = record.kind;
  std::copy(record.seats, record.seats + 4, bytes.begin() + kSeatsAt);
  // Four names of 14 bytes from byte 5 end at byte 61; the last three of the 64 stay zero.
  for (int j = 0; j < 4; ++j) std::copy(record.names[j].begin(), record.names[j].end(), bytes.begin() + kNamesAt + kNameBytes * j);
  return bytes;
}

std::optional<StartRecord> ReadStartRecord(const uint8_t* data, int bytes) {
  if (!data || bytes < kStartRecordBytes || data[0] > kAcknowledged) return std::nullopt;
  StartRecord record;
  record.kind = data[0];
  std::copy(data + kSeatsAt, data + kSeatsAt + 4, record.seats);
  for (int j = 0; j < 4; ++j) std::copy(data + kNamesAt + kNameBytes * j, data + kNamesAt + kNameBytes * (j + 1), record.names[j].begin());
  // Only a seating has its seat bytes checked; for the other kinds the caller must not rely on
  // them.
  if (record.kind != kSeating) return record;
  bool taken[4] = {};
  for (uint8_t seat : record.seats) {
    // An untouched seat of 255 fails on bit 7. Four bytes with no seat repeated must cover all
    // four seats.
    if ((seat & kUnused) || (seat & 0x0f) > 7 || taken[SeatOf(seat)]) return std::nullopt;
    taken[SeatOf(seat)] = true;
  }
  return record;
}

void TakeSeating(const StartRecord& record, int ownIndex, tg_App& app) {
  for (int i = 0; i < 4; ++i) {
    // For own index 2 the kept order is members 2, 3, 0, 1. The seat itself travels inside the
    // byte, so the rotation does not lose it.
    const int s = (ownIndex + i) & 3;
    app.member[i] = record.seats[s];
    std::memcpy(app.memberName[i], record.names[s].data(), kNameBytes);
  }
  app.ownSeat = static_cast<int8_t>(ownIndex);
}

TableSettings AdhocTableSettings(const tg_App& app) {
  TableSettings settings;
  settings.adhoc = true;
  for (int m = 0; m < 4; ++m) {
    // Undoes the rotation of TakeSeating: with own index 2, member 0 is found at (0 - 2) & 3 = 2.
    settings.memberBytes[m] = app.member[(m - app.ownSeat) & 3];
    std::memcpy(settings.memberNames[m], app.memberName[(m - app.ownSeat) & 3], kNameBytes);
  }
  // The table seat comes from the seat bits of this console's own byte, not from its member index.
  settings.ownSeat = SeatOf(app.member[0]);
  std::copy(app.rules, app.rules + 4, settings.rules);
  return settings;
}

}  // namespace mahjong_room
