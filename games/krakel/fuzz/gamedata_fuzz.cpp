// The game data record as a loaded save: any 1052 bytes, then bytes read as part ids, heroes,
// slots, kinds, stages and characters from a peer or a damaged save, through every accessor and
// the name font.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "games/krakel/battle/gamedata.h"

namespace {

volatile int gSink;  // keeps the answers from being optimised away

void ReadEverything(int a, int b) {
  int font[3] = {0, 0, 0};
  GetNameFontChar(std::uint8_t(a), std::uint8_t(b), font);
  const char* name = GameDataGetPlayerName();
  const char* part = CusPartsGetName(a);
  const GameDataRow* row = GameDataGetRankEntry(a & 3, b);
  // Summed as unsigned: the values are arbitrary, and only their use matters.
  gSink = 0u + int(std::strlen(name)) + int(std::strlen(part)) + int(std::strlen(CusPartsGetBone(b))) +
          int(std::strlen(CusPartsGetModel(a))) + CusPartsGetSlot(a) + CusPartsGetColour(b) +
          CusPartsGetOwner(a) + CusPartsGetRank(b) + GameDataGetPartsKind(a) + CusPartsKindToId(b) +
          GameDataGetPartsStock(a) + GameDataGetPartsNew(b) + GameDataGetCustomSlot(a, b) +
          BtlGetPlayerCustom(a, b) + GameDataGetAnte(a) + GameDataGetVsResult(b) + VsGetWinCount(a, b) +
          GameDataIsStageClear(a, b) + GameDataIsGroupClear(a) + IsFirstDirectDone() + IsNameEntryDone() +
          (row ? row->entry[0].score : 0) + font[0] + font[1];
}

void WriteEverything(int a, int b, int c) {
  GameDataSetStageClear(a, b);
  GameDataAddCustomParts(a);
  GameDataSubCustomParts(b);
  GameDataSetCustomSlot(a, b);
  GameDataClearCustomSlot(b, c);
  BtlSetPlayerCustom(a, b);
  GameDataSetAnte(a, b);
  VsAddWin(a, b);
  GameDataCountVsResult(c);
  GameDataRecordResult(a & 3, b, c * 1000, c * 60, a, b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InitializeGameData();
  const std::size_t record = size < sizeof gGameData ? size : sizeof gGameData;
  std::memcpy(&gGameData, data, record);
  ReadEverything(0, 1);
  for (std::size_t i = record; i + 2 < size; i += 3) {
    const int a = std::int8_t(data[i]), b = std::int8_t(data[i + 1]), c = std::int8_t(data[i + 2]);
    ReadEverything(a, b);
    WriteEverything(a, b, c);
    ReadEverything(b, c);
  }
  return 0;
}
