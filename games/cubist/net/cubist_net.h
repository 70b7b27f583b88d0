// The cube puzzle's link between consoles: the net object's set-up and end, the member word each
// console writes into its data block in the lobby, the lobby step, the start synchronisation and
// the lockstep wait of a net game, and the state words the lobby menus read.
#pragma once

#include <cstdint>

#include "engine/net/vnetlink.h"

constexpr int kNetMembers = 3;       // stages, slots and figures exist for three players
constexpr int kRoomNameBytes = 36;   // the nickname field of the room record, terminated
constexpr int kRoomListEntries = 16;

// The fields of a member word (bits 0-7 start value, 8-11 character, 12-15 level, 20-23 key type,
// 24-27 start flag, 28 bit 0 of the net frame count).
struct MemberWordFields {
  std::uint32_t startValue, character, level, keyType, startFlag, frameBit;
};
std::uint32_t CubistMemberWord(const MemberWordFields& f);
MemberWordFields CubistMemberWordFields(std::uint32_t word);
// A peer's character (0..8) and level (0..2); anything else becomes 0 and is logged.
int CubistCheckedCharacter(std::uint32_t value);
int CubistCheckedLevel(std::uint32_t value);
// A host's start value from its frame count: never 0 (bit 0 forced).
std::uint8_t CubistStartValue(std::int32_t frames);

// A room as the guest lobby reads it: its address, name (always terminated), level, players and
// size.
struct CubistRoom {
  std::uint8_t mac[6];
  char name[kRoomNameBytes + 1];
  std::int32_t level, players, size;
};
// A found host's room record read bounded (name cut and terminated, level checked).
CubistRoom CubistRoomOf(const vnetHostEntry& host);
// The name of a member entry, copied bounded and terminated.
void CubistMemberName(const vnetMemberName& member, char out[kVnetJoinBytes + 1]);

extern vnetPort* netObject;
extern std::int32_t netHost, netMyIndex, netFrames, lobbyState;
extern std::int32_t lobbyError, hostStartFrames, hostStarting, memberPending, startHintShown;
extern std::int32_t joinStarting, joinedLevel, joinMessageFrames, joinMessageKind;
extern std::int32_t roomCursor, roomTop, roomCount, roomsFound;
extern char joinedRoomName[kRoomNameBytes + 1];
extern std::uint8_t joinedAddress[6];
extern std::int32_t startSeenFrames, netPlayerCount;
extern std::int32_t sharedLevel;  // the host's versus level as received (cubist_v3d_scenery.cpp)
extern std::int32_t memberKeyType[kNetMembers], memberCharacter[kNetMembers];
extern std::int32_t hostStartFlag;
extern std::uint8_t hostStartValue;
extern std::int32_t messageFrames;  // the connection message's cycle, 0..119 frames
extern std::uint8_t* memberSlots[kNetMembers];
extern vnetMemberName memberList[kVnetMaxMembers];  // host: entry k is guest seat k + 1
extern CubistRoom roomList[kRoomListEntries];       // guest: the rooms found

// The net branch of the pad update (netPlay 1): 1, or 0 when the game wait failed.
int CubistNetPadStep();
int CubistNetMemberCount();
void cubist_update_msg();
void CubistNetWaitStep();
void CubistNetDialogStep();
