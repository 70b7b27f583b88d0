// What the room screens read from other consoles, bounded before use: the host entries the search
// lists, the names in member blocks and the member table, the entry a kick names. Also the
// accessory worth an ante room asks for of the player.
#pragma once

#include <cstdint>

#include "engine/net/vnetlink.h"
#include "games/krakel/menu/room_link.h"

constexpr int kRoomListRows = 5;
// The advertised room record (bytes of vnetRoomSettings): the host's name, then three words.
constexpr int kRoomAnteAt = 36, kRoomMembersAt = 40, kRoomLimitAt = 44;
// A member's net-sync block (bytes): its lobby state byte and its name record.
constexpr int kRoomStateAt = 2, kRoomBlockNameAt = 4;
// A name as a cell shows it: the record and one full-width digit, terminated (bytes).
constexpr int kRoomShownBytes = kRoomNameBytes + 4;

// One listed room, read from a host entry.
struct RoomRow {
  std::uint8_t mac[6];
  char name[kRoomNameBytes + 1];  // Shift-JIS, zero-terminated
  int ante, members, limit;
};
// Rows from the first `count` host entries that are alive and whose words the screens can use as
// indexes and single digits (ante 0..3, limit 2..5, members 1..limit); at most five. Returns the
// number of rows.
int RoomListBuild(const vnetHostEntry* entries, int count, RoomRow rows[kRoomListRows]);

// The customization accessories' worth: stock × rank per kind (the ranks of part ids 5(k+1) for
// kinds 0-5, k+25 beyond) plus the ranks of the parts the heroes wear (0 and 0xff: none).
int RoomAccessoryWorth();

// The names the lobby's cells show for `count` name records (each read within 16 bytes, null as
// empty): the default name numbered by 1 plus the members before it that carry it too, others as
// they are.
void RoomDisplayNames(const char* const names[], int count, char shown[][kRoomShownBytes]);

// The member table's entry a kick of member cell `cell` (1..4) names: entry cell - 1 when the
// table marks it as used, else null.
const vnetMemberName* RoomKickEntry(const vnetMemberName table[kVnetMaxMembers], int cell);
