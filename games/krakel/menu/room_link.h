// The action game's room link: the ad-hoc port the room screens open as host or client, the room
// record a host advertises, the reading of other consoles' host entries and member blocks (foreign
// data, bounded before use), the accessory worth an ante room asks for, and the hand-over with
// which a lobby that reached game mode starts the versus battle.
#pragma once

#include <cstdint>

#include "engine/net/vnetlink.h"

class kra_menu;

constexpr int kRoomMaxMembers = 5;
constexpr int kRoomListRows = 5;
constexpr int kRoomNameBytes = 16;   // a player's name record as it travels (Shift-JIS)
constexpr int kRoomMaxAnte = 3;
// The advertised room record (bytes of vnetRoomSettings): the host's name, then three words.
constexpr int kRoomAnteAt = 36, kRoomMembersAt = 40, kRoomLimitAt = 44;
// A member's net-sync block (bytes): its lobby state byte and its name record; the host also
// carries the battle's seed.
constexpr int kRoomStateAt = 2, kRoomBlockNameAt = 4, kRoomSeedAt = 20;

// The port of the open room, null while no link is up.
extern vnetPort* gRoomPort;
// Opens the link as host of a room with `ante` (advertising the player's name, member count 1 and
// limit 5) or as a client; false when the layer refuses, with the port released again.
bool RoomLinkStart(bool host, int ante);
// Ends the link and releases the port (nothing without one).
void RoomLinkEnd();

// One listed room, read from a host entry.
struct RoomRow {
  std::uint8_t mac[6];
  char name[kRoomNameBytes + 1];  // Shift-JIS, zero-terminated
  int ante, members, limit;
};
// Rows from the first `count` host entries that are alive and whose words the screens can use
// (ante 0..3, limit 2..5, members 1..limit); at most five. Returns the number of rows.
int RoomListBuild(const vnetHostEntry* entries, int count, RoomRow rows[kRoomListRows]);

// The customization accessories' worth: stock × rank per kind plus the ranks of the worn parts.
int RoomAccessoryWorth();

// The names the lobby's cells show for `count` name records (each read within 16 bytes): the
// default name numbered by how many members before it carry it too, others as they are.
void RoomDisplayNames(const char* const names[], int count, char shown[][kRoomNameBytes + 4]);

// What a lobby that reached game mode hands to the battle.
struct RoomHandOver {
  int members;      // 2..5
  int ante;         // 0 normal battle, 1..3 ante level
  int myIndex;      // this console's member number
  std::uint32_t seed;
};
// The last hand-over (members 0 until a lobby has ended in game mode).
extern RoomHandOver gRoomHandOver;
// Starts the versus battle from the hand-over: for now the menus go on to the versus rule state.
void RoomStartBattle(kra_menu& menu, const RoomHandOver& handOver);
