// The room screens' reading of other consoles' data and the accessory worth; see room_intake.h.
#include "games/krakel/room/room_intake.h"

#include <cstring>

#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/menu_screen.h"

namespace {

// A name record read within its 16 bytes, terminated.
void CopyName(char out[kRoomNameBytes + 1], const char* record) {
  // strncpy adds no terminator when the record fills all its bytes, so the zeroed extra byte ends
  // the name; a null record leaves it empty.
  std::memset(out, 0, kRoomNameBytes + 1);
  if (record != nullptr) std::strncpy(out, record, kRoomNameBytes);
}

// With limit at most 5 and members at most limit, DrawRow can index its ten digits by both.
bool Usable(int ante, int members, int limit) {
  return ante >= 0 && ante <= kRoomMaxAnte && limit >= 2 && limit <= kRoomMaxMembers && members >= 1 &&
         members <= limit;
}

// The rank that counts for one accessory in stock of kind `kind`.
int KindRank(int kind) { return CusPartsGetRank(kind < 6 ? 5 * (kind + 1) : kind + 25); }

}  // namespace

// Skipped entries take no row, so used, unused, used fills rows 0 and 1; rows past the returned
// count keep what they held.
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
  // A stock of 3 in kind 2 adds three times the rank of part 15; kind 6 uses part 31.
  for (int kind = 0; kind < kGameDataPartKinds; ++kind) worth += GameDataGetPartsStock(kind) * KindRank(kind);
  for (int hero = 0; hero < kGameDataHeroes; ++hero)
    for (int slot = 0; slot < kGameDataSlots; ++slot) worth += CusPartsGetRank(GameDataGetCustomSlot(hero, slot));
  return worth;
}

void RoomDisplayNames(const char* const names[], int count, char shown[][kRoomShownBytes]) {
  const char* fallback = MenuSjis("プレイヤー");
  const char* digits = MenuSjis("１２３４５");
  int numbered = 0;
  for (int i = 0; i < count; ++i) {
    char name[kRoomNameBytes + 1];
    CopyName(name, names[i]);
    std::strcpy(shown[i], name);
    // Only names equal to the fallback take a number: in A, fallback, B, fallback the second gets
    // 1 and the fourth 2. The limit keeps the offset within the five digits.
    if (std::strcmp(name, fallback) != 0 || numbered >= kRoomMaxMembers) continue;
    std::strncat(shown[i], digits + 2 * numbered++, 2);  // one full-width digit: two bytes
  }
}

const vnetMemberName* RoomKickEntry(const vnetMemberName table[kVnetMaxMembers], int cell) {
  // Cell 0 has no entry, so cells 1 to 4 map to entries 0 to 3. The result points into the table.
  if (cell < 1 || cell >= kRoomMaxMembers) return nullptr;
  const vnetMemberName& entry = table[cell - 1];
  return entry.used ? &entry : nullptr;
}
