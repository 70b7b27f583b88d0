// The stage definitions. The table below is written compactly (one line a type, the item row
// shared by all five hero rows); BtlStageDefGet expands it once into full records.
#include "games/krakel/battle/btl_stagedef.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns compact rows, one for each game type, into full stage definitions that last for the rest
// of the program. The first call of BtlStageDefGet builds a Table, whose constructor sends the
// rows through Expand; later calls just check the number and hand out a pointer into it. A row's
// position is both its game type and the record number for the gimmick table and units, so a row
// inserted in the middle renumbers those after it. Rows are filled by position, so the field order
// here must match them.
struct Row {
  std::uint8_t width, height;
  const char* models[4];  // names 0..3 without the package extension; "" = empty
  std::uint8_t soft, family, objects;
  std::uint8_t items[kStageItemKinds];
};

// A macro because a braced list cannot come from a variable inside the row initialisers. It gives
// six counts and the other nine of the fifteen become zero, just as {} leaves a whole item row
// zero.
#define VS {4, 4, 3, 2, 2, 2}
const Row kRows[kStageTypes] = {
    {27, 11, {"map01_bg", "map01_stag", "", "map01_SB"}, 15, 0, 0, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {27, 11, {"map02_stag", "map02_bg", "map02_sky", "map02_SB"}, 15, 1, 5, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {27, 11, {"map03", "map03_o1", "map03_o2", "map03_SB"}, 15, 2, 40, {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {27, 11, {"map04_bg", "map04_bg_o1", "map04_bg_o2", "map04_sb"}, 15, 3, 17, {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
    {27, 11, {"map05_bg", "map05_bg_o1", "map05_bg_o2", "map05_sb"}, 15, 4, 12, {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1}},
    {21, 15, {"bg06", "on06", "bg06_sky", "bg06_sb"}, 15, 5, 8, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {21, 15, {"bg07", "on07", "bg07_sky", "bg06_sb"}, 15, 6, 6, {1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
    {21, 15, {"bg08", "on08", "bg08_sky", "bg06_sb"}, 15, 7, 4, {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
    {21, 15, {"bg09", "on09", "bg09_sky", "bg09_sb"}, 15, 8, 10, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {21, 15, {"bg09", "on10", "bg09_sky", "bg09_sb"}, 15, 9, 29, {0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}},
    {21, 15, {"on11", "bg09", "bg09_sky", "bg09_sb"}, 15, 10, 54, {0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1}},
    {21, 15, {"bg12", "on12", "", "bg12_sb"}, 15, 11, 58, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {21, 15, {"on13", "bg12", "", "bg12_sb"}, 15, 12, 2, {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1}},
    {21, 15, {"bg14", "on14", "", "bg12_sb"}, 15, 13, 7, {1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1}},
    {15, 11, {"bg15", "bg15_sky", "", "bg15_sb"}, 0, 14, 1, {1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1}},
    {27, 11, {"map03", "map03_o1", "map03_o2", "map03_SB"}, 20, 2, 40, {}},
    {27, 11, {"map04_bg", "map04_bg_o1", "map04_bg_o2", "map04_sb"}, 20, 3, 17, {}},
    {27, 11, {"map02_stag", "map02_bg", "map02_sky", "map02_SB"}, 20, 1, 5, {}},
    {21, 15, {"bg07", "on07", "bg07_sky", "bg06_sb"}, 17, 6, 6, {}},
    {21, 15, {"bg09", "on10", "bg09_sky", "bg09_sb"}, 17, 9, 29, {}},
    {21, 15, {"bg14", "on14", "", "bg12_sb"}, 20, 13, 7, {}},
    {15, 11, {"map01_bg", "map16_stag", "", "map01_SB"}, 20, 0, 0, VS},
    {15, 11, {"map17_stag", "map02_bg", "map02_sky", "map02_SB"}, 20, 1, 4, VS},
    {15, 11, {"map03L", "map03L_o1", "map03L_o2", "map03_SB"}, 20, 2, 24, VS},
    {15, 11, {"map04L_bg", "map04L_bg_o1", "map04L_bg_o2", "map04_sb"}, 20, 3, 9, VS},
    {15, 11, {"map05L_bg", "map05_bg_o1", "map05_bg_o2", "map05_sb"}, 20, 4, 8, VS},
    {15, 11, {"bg06", "lan21", "bg06_sky", "bg06_sb"}, 20, 5, 8, VS},
    {15, 11, {"bg07", "lan22", "", "bg06_sb"}, 20, 6, 4, VS},
    {15, 11, {"bg08", "lan23", "", "bg06_sb"}, 20, 7, 4, VS},
    {15, 11, {"bg09", "lan24", "bg09_sky", "bg09_sb"}, 20, 8, 6, VS},
    {15, 11, {"bg09", "lan25", "bg09_sky", "bg09_sb"}, 20, 9, 21, VS},
    {15, 11, {"bg09", "lan26", "bg09_sky", "bg09_sb"}, 20, 10, 12, VS},
    {15, 11, {"bg12", "lan27", "", "bg12_sb"}, 20, 11, 40, VS},
    {15, 11, {"bg12", "lan28", "", "bg12_sb"}, 20, 12, 2, VS},
    {15, 11, {"bg14", "lan29", "", "bg12_sb"}, 20, 13, 4, VS},
    {15, 11, {"bg15", "bg15_sky", "", "bg15_sb"}, 0, 14, 0, VS},
    {15, 11, {"map01_bg", "map16_stag", "", "map01_SB"}, 0, 0, 0, {}},
    {21, 15, {"bg06", "on06", "bg06_sky", "bg06_sb"}, 15, 5, 8, {}},
    {15, 11, {"bg15", "bg15_sky", "", "bg15_sb"}, 0, 14, 1, {}},
};
#undef VS

// Every stage shares the soft block's burn model and its motion.
constexpr const char* kSoftBurn = "bsof.qms.psp.qmr";
constexpr const char* kSoftBurnMotion = "bsof.qms.qmm";

// Taking the array by reference keeps its size known, so the name is cut to fit 30 bytes and stays
// zero-terminated. An empty base writes nothing, which leaves the zeros of the fresh definition:
// an unused model keeps an empty name instead of becoming a bare extension. The longest name in
// the rows, map04L_bg_o1 with its extension, takes 24 characters.
void SetName(char (&out)[kStageModelName], const char* base, const char* extension) {
  if (*base) std::snprintf(out, sizeof out, "%s%s", base, extension);
}

StageDef Expand(const Row& row, int record) {
  StageDef def{};
  def.width = row.width;
  def.height = row.height;
  for (int m = 0; m < 4; ++m) SetName(def.models[m], row.models[m], ".qms.psp.qmr");
  SetName(def.models[kStageModelSoftBurn], kSoftBurn, "");
  SetName(def.models[kStageModelSoftBurnMotion], kSoftBurnMotion, "");
  // The loop variable is a reference to a whole 15-byte row, so sizeof gives the row's length and
  // not that of a pointer.
  for (auto& items : def.items) std::memcpy(items, row.items, sizeof items);
  def.softCount = row.soft;
  def.gimmickFamily = row.family;
  def.gimmickCount = row.objects;
  // Looked up by record and not by family, because stages of one family can differ: types 2 and 23
  // are both family 2 but hold 40 and 24 objects.
  def.gimmickTable = BtlGimmickTable(record);
  def.units = BtlGimmickUnits(record);
  return def;
}

struct Table {
  StageDef defs[kStageTypes];
  Table() {
    for (int t = 0; t < kStageTypes; ++t) defs[t] = Expand(kRows[t], t);
  }
};

}  // namespace

// The local static is built once, even if two threads make the first call together, and its
// address never changes, so callers may keep the pointer.
const StageDef* BtlStageDefGet(int gameType) {
  static const Table table;
  return gameType >= 0 && gameType < kStageTypes ? &table.defs[gameType] : nullptr;
}
