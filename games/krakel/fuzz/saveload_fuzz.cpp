// Any bytes as a save loaded from the Memory Stick: the load's check, then what the records screen
// reads of the game data. A record the check accepts must read within the screen's ranges; the
// readers themselves must hold whatever the record holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "games/krakel/battle/gamedata.h"
#include "games/krakel/menu/kra_menudata.h"
#include "games/krakel/save/kra_savecheck.h"

namespace {

volatile int gSink;  // keeps the answers from being optimised away

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool accepted = KraGameDataCheck(data, size);
  std::memset(&gGameData, 0, sizeof gGameData);
  std::memcpy(&gGameData, data, size < sizeof gGameData ? size : sizeof gGameData);
  bool fits = InRange(RecordsClears(0), 0, 25) && InRange(RecordsClears(1), 0, 50) &&
              InRange(RecordsBattles(), 0, kRecordsCountMax) && InRange(RecordsCount(GameDataGetVsResult(0)), 0, kRecordsCountMax);
  int sum = int(strnlen(GameDataGetPlayerName(), sizeof gGameData.name));  // any bytes: perhaps no zero
  for (int kind = 0; kind < kGameDataPartKinds; ++kind) {
    const int part = RecordsKindPart(kind);
    fits = fits && InRange(RecordsKindCount(kind), 0, kRecordsKindMax) && GameDataGetPartsKind(part) == kind;
    sum += int(std::strlen(CusPartsGetName(part))) + CusPartsGetOwner(part) + CusPartsGetRank(part);
  }
  gSink = sum;
  if (!fits) std::abort();
  // An accepted record is one the game could have written: its stock and flags read back as stored.
  if (accepted && (GameDataGetPartsStock(0) > 9 || GameDataGetPartsNew(15) > 1 || IsFirstDirectDone() > 1)) std::abort();
  return 0;
}
