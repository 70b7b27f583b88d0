// The loaded record's check; see kra_savecheck.h.
#include "games/krakel/save/kra_savecheck.h"

#include <bit>
#include <cstring>

#include "games/krakel/battle/gamedata.h"

// KraGameDataCheck and the load copy the whole struct with memcpy, so a field added to GameData
// must stop the build here until kKraSaveBytes follows.
static_assert(sizeof(GameData) == kKraSaveBytes);
// The record is stored as it lies in memory, which is the stored little-endian form only here.
static_assert(std::endian::native == std::endian::little, "the save data is little-endian");

namespace {

constexpr int kStockMax = 9;           // the game holds 8 of a kind; 9 is tolerated
constexpr std::uint8_t kEmpty = 0xff;  // an empty worn slot or record entry
constexpr std::uint8_t kCharacterMax = 9;
constexpr std::uint8_t kRankMax = 6;

bool Flag(std::uint8_t value) { return value <= 1; }

bool NameTerminated(const GameData& d) { return std::memchr(d.name, 0, sizeof d.name) != nullptr; }

bool StockAndNewInRange(const GameData& d) {
  for (int kind = 0; kind < kGameDataPartKinds; ++kind)
    if (d.partStock[kind] < 0 || d.partStock[kind] > kStockMax || !Flag(d.partNew[kind])) return false;
  return true;
}

bool WornInTheirSlots(const GameData& d) {
  // The worn parts lie flat as hero times kGameDataSlots plus slot; with 3 slots, index 7 is hero
  // 2, slot 1, which is what the remainder gives.
  for (int at = 0; at < kGameDataHeroes * kGameDataSlots; ++at) {
    // Read unsigned, a stored -1 becomes 0xff and counts as empty, while -2 becomes 254 and is
    // refused as too large.
    const int id = std::uint8_t(d.equipped[at]);
    if (id == 0 || id == kEmpty) continue;
    // The id bound comes first, so CusPartsGetSlot is asked only about ids below kGameDataParts.
    if (id >= kGameDataParts || CusPartsGetSlot(id) != at % kGameDataSlots) return false;
  }
  return true;
}

bool Character(std::uint8_t c) { return c <= kCharacterMax || c == kEmpty; }

bool RowInRange(const GameDataRow& row) {
  for (const GameDataEntry& e : row.entry)
    if (!Character(e.scoreCharacter) || !Character(e.timeCharacter) || e.rank > kRankMax) return false;
  return true;
}

bool RecordsInRange(const GameData& d) {
  for (const GameDataRow& row : d.stageRecords)
    if (!RowInRange(row)) return false;
  for (const GameDataRow& row : d.challengeRecords)
    if (!RowInRange(row)) return false;
  return true;
}

}  // namespace

bool KraGameDataCheck(const std::uint8_t* bytes, std::size_t size) {
  // The exact size has to hold before the copy, which reads sizeof d bytes whatever `size` says.
  if (bytes == nullptr || size != kKraSaveBytes) return false;
  GameData d;
  std::memcpy(&d, bytes, sizeof d);
  return NameTerminated(d) && StockAndNewInRange(d) && Flag(d.firstDirectDone) && Flag(d.nameEntered) &&
         WornInTheirSlots(d) && RecordsInRange(d) && d.vsWins >= 0 && d.vsLosses >= 0;
}
