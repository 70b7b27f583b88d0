// The room's member blocks from other consoles: any bytes as the blocks, the member count, the
// local member, the absent members and the winner bits, through the versus series' reads and the
// wager settlement, with the parts the heroes wear from the bytes after the blocks (none when the
// input ends before them). The settlement must leave every kind's stock within 0..8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/kra_menuvs.h"

namespace {

// Bytes before the blocks: count, local member, winner bits, series members, battle, absent bits.
constexpr std::size_t kHeader = 6;
// Bytes after the blocks: a part id (modulo 41) for each hero's three slots.
constexpr std::size_t kWornBytes = kGameDataHeroes * kGameDataSlots;
constexpr int kPartIds = 41;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  static std::uint8_t blocks[kNetMembersMax][kNetBlockBytes];
  std::memset(blocks, 0, sizeof blocks);
  std::memcpy(blocks, data + kHeader, std::min(size - kHeader, sizeof blocks));
  NetMembers room;
  room.count = std::int8_t(data[0]);
  room.mine = std::int8_t(data[1]);
  for (int i = 0; i < kNetMembersMax; ++i) room.block[i] = data[5] >> i & 1 ? nullptr : blocks[i];

  BtlSetupAlloc();
  InitializeGameData();
  for (int kind = 0; kind < kGameDataPartKinds; ++kind) gGameData.partStock[kind] = std::int8_t(kind % 9);
  const std::size_t worn = kHeader + sizeof blocks;
  for (std::size_t i = 0; worn + i < size && i < kWornBytes; ++i)
    GameDataSetCustomSlot(int(i / kGameDataSlots), data[worn + i] % kPartIds);
  kra_menu menu;
  menu.m_MemberNum = std::int8_t(data[3]);
  int type = 0;
  if (VsStageType(room, type)) VsSetupBattle(menu, room, std::int8_t(data[4]), type);
  const int w = data[2];
  BtlSetupSetWinners(w & 1, w >> 1 & 1, w >> 2 & 1, w >> 3 & 1, w >> 4 & 1);
  AnteExec(room);
  for (int kind = 0; kind < kGameDataPartKinds; ++kind)
    if (GameDataGetPartsStock(kind) < 0 || GameDataGetPartsStock(kind) > kGameDataKindLimit) std::abort();
  BtlSetupFree();
  return 0;
}
