// The room link's start and end, the host list and member names read from other consoles, the
// accessory worth and the battle hand-over; see room_link.h.
#include "games/krakel/menu/room_link.h"

#include <cstring>

#include "games/krakel/battle/btl_net.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_screen.h"
#include "platform/kernel/log.h"

vnetPort* gRoomPort = nullptr;
RoomHandOver gRoomHandOver = {};

namespace {

// A name record read within its 16 bytes, terminated.
void CopyName(char out[kRoomNameBytes + 1], const char* record) {
  std::memset(out, 0, kRoomNameBytes + 1);
  if (record != nullptr) std::strncpy(out, record, kRoomNameBytes);
}

bool Usable(int ante, int members, int limit) {
  return ante >= 0 && ante <= kRoomMaxAnte && limit >= 2 && limit <= kRoomMaxMembers && members >= 1 &&
         members <= limit;
}

}  // namespace

// The room's port is the battle's network object, so that the battles of the series run on the
// link the room was formed on.
bool RoomLinkStart(bool host, int ante) {
  RoomLinkEnd();
  vnet_Initialize(host ? 1 : 0, ante);
  gRoomPort = NetPort();
  if (gRoomPort != nullptr && NetRoomMade()) return true;
  platform::logf("krakel: room link refused (%s)", host ? "host" : "client");
  RoomLinkEnd();
  return false;
}

void RoomLinkEnd() {
  NetTerminate();
  gRoomPort = nullptr;
}

int RoomListBuild(const vnetHostEntry* entries, int count, RoomRow rows[kRoomListRows]) {
  int listed = 0;
  for (int i = 0; entries != nullptr && i < count && i < kVnetMaxMembers && listed < kRoomListRows; ++i) {
    const vnetHostEntry& e = entries[i];
    const int ante = vnetLe32(e.room.bytes + kRoomAnteAt), members = vnetLe32(e.room.bytes + kRoomMembersAt),
              limit = vnetLe32(e.room.bytes + kRoomLimitAt);
    if (!e.used || !Usable(ante, members, limit)) continue;
    RoomRow& row = rows[listed++];
    std::memcpy(row.mac, e.mac, sizeof row.mac);
    CopyName(row.name, reinterpret_cast<const char*>(e.room.bytes));
    row.ante = ante, row.members = members, row.limit = limit;
  }
  return listed;
}

int RoomAccessoryWorth() {
  int worth = 0;
  for (int kind = 0; kind < kGameDataPartKinds; ++kind) {
    const int rankId = kind < 6 ? 5 * (kind + 1) : kind + 25;
    worth += GameDataGetPartsStock(kind) * CusPartsGetRank(rankId);
  }
  for (int hero = 0; hero < kGameDataHeroes; ++hero)
    for (int slot = 0; slot < kGameDataSlots; ++slot) worth += CusPartsGetRank(GameDataGetCustomSlot(hero, slot));
  return worth;
}

void RoomDisplayNames(const char* const names[], int count, char shown[][kRoomNameBytes + 4]) {
  const char* fallback = MenuSjis("プレイヤー");
  const char* digits = MenuSjis("１２３４５");
  int numbered = 0;
  for (int i = 0; i < count; ++i) {
    char name[kRoomNameBytes + 1];
    CopyName(name, names[i]);
    std::strcpy(shown[i], name);
    if (std::strcmp(name, fallback) != 0 || numbered >= kRoomMaxMembers) continue;
    std::strncat(shown[i], digits + 2 * numbered++, 2);  // one full-width digit: two bytes
  }
}

void RoomStartBattle(kra_menu& menu, const RoomHandOver& handOver) {
  gRoomHandOver = handOver;
  menu.m_MemberNum = handOver.members;
  menu.m_Ante = handOver.ante;
  menu.m_State = kMenuVsRule;
}
