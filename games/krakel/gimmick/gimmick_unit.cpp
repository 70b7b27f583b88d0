// The units' shared machinery and the choice of a unit by stage record.
#include "games/krakel/gimmick/gimmick.h"
#include "games/krakel/gimmick/gimmick_unit.h"

#include <algorithm>

#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/field_map.h"

namespace gimmick {
namespace {

// While this is null, Rand draws from vlibRand; GimmickSetRand swaps in another source for every
// unit at once, and passing it null goes back to vlibRand.
int (*gDraw)(int n) = nullptr;

constexpr int kNeighbours[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};

}  // namespace

// The s16 cast restores the sign: bytes 0xFE, 0xFF join to 0xFFFE and come back as -2. As two
// bytes are read, i may be 22 at most.
int Get16(GimmickObj* obj, int i) { return std::int16_t(Byte(obj, i) | Byte(obj, i + 1) << 8); }

// Keeps the low 16 bits only: 301 (0x12D) is stored as 0x2D, 0x01.
void Set16(GimmickObj* obj, int i, int value) {
  Byte(obj, i) = std::uint8_t(value);
  Byte(obj, i + 1) = std::uint8_t(value >> 8);
}

// Undoes the packing of Table::Entries: kind 3 is stored as flags 7, and 7 >> 1 gives 3 again. An
// object without an entry counts as kind 0.
int Kind(const GimmickObj* obj) { return obj->entry ? int(obj->entry->flags >> 1 & 0x7f) : 0; }

void MarkCross(int col, int row, std::uint32_t centre, std::uint32_t arms) {
  FieldMapSetAttr(unsigned(col), unsigned(row), centre);
  for (const auto& d : kNeighbours) FieldMapSetAttr(unsigned(col + d[0]), unsigned(row + d[1]), arms);
}

// Takes the same cell and masks as the MarkCross it undoes. No marks are counted, so a bit that
// two crosses share on a cell goes with the first one cleared.
void ClearCross(int col, int row, std::uint32_t centre, std::uint32_t arms) {
  FieldMapClearAttr(unsigned(col), unsigned(row), centre);
  for (const auto& d : kNeighbours) FieldMapClearAttr(unsigned(col + d[0]), unsigned(row + d[1]), arms);
}

int Rand(int n) { return gDraw ? gDraw(n) : int(vlibRand(n)); }

// Short records are padded with zeros and bytes past kGimmickDataBytes are dropped. Both vectors
// grow together, so one index serves a record and its kind.
void Table::Add(int kind, std::initializer_list<std::uint8_t> bytes) {
  std::array<std::uint8_t, kGimmickDataBytes> p{};
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), p.size()), p.begin());
  params_.push_back(p);
  kinds_.push_back(kind);
}

// Call it only after the last Add: the entries hold pointers into params_, which a later push_back
// could move. Later calls return the same array.
const GimmickEntry* Table::Entries() {
  if (entries_.size() == params_.size()) return entries_.data();
  for (std::size_t i = 0; i < params_.size(); ++i)
    entries_.push_back({std::uint32_t(1 | kinds_[i] << 1), params_[i].data()});
  return entries_.data();
}

}  // namespace gimmick

using namespace gimmick;

namespace {

struct Record {
  const StageGimmickUnits* units;
  const GimmickEntry* (*table)(int record);
};

// Records in one case share callbacks, but the table function still gets the record number and may
// pick a layout by it: WarpTable gives 22 the small one, 1 and 17 the wide.
Record RecordOf(int record) {
  switch (record) {
    case 1: case 17: case 22: return {&kWarpUnits, WarpTable};
    case 2: case 15: case 23: return {&kBeltUnits, BeltTable};
    case 3: case 16: case 24: return {&kPanelUnits, PanelTable};
    case 4: case 25: return {&kArrowUnits, ArrowTable};
    case 5: case 26: case 37: return {&kSpeedUnits, SpeedTable};
    case 6: case 18: case 27: return {&kBarUnits, BarTable};
    case 7: case 28: return {&kSearchlightUnits, SearchlightTable};
    case 8: case 29: return {&kDeflectUnits, DeflectTable};
    case 9: case 19: case 30: return {&kFanUnits, FanTable};
    case 12: case 33: return {&kDressUnits, DressTable};
    case 14: case 38: return {&kBossLightUnits, BossLightTable};
    case 10: case 31: return {&kPillarUnits, PillarTable};
    case 13: case 20: case 34: return {&kBarrelUnits, BarrelTable};
    case 11: case 32: return {&kConveyorUnits, ConveyorTable};
    default: return {nullptr, nullptr};
  }
}

}  // namespace

// Gives the unwrapped callbacks. The trace's own callbacks look their family up here; through
// GimmickRecordUnits they would find themselves and recurse.
const StageGimmickUnits& gimmick::FamilyUnits(int record) {
  static const StageGimmickUnits kNone{};
  const Record r = RecordOf(record);
  return r.units ? *r.units : kNone;
}

const StageGimmickUnits& GimmickRecordUnits(int record) {
  static const StageGimmickUnits kNone{};
  static const auto kTraced = [] {
    std::array<StageGimmickUnits, kStageTypes> units{};
    // Records without units keep their empty slots; wrapping them would put in a create callback
    // that calls a null one.
    for (int t = 0; t < kStageTypes; ++t)
      if (RecordOf(t).units) units[std::size_t(t)] = Traced(*RecordOf(t).units);
    return units;
  }();
  return record >= 0 && record < kStageTypes ? kTraced[std::size_t(record)] : kNone;
}

const GimmickEntry* GimmickRecordTable(int record) {
  const Record r = RecordOf(record);
  return r.table ? r.table(record) : nullptr;
}

void GimmickSetRand(int (*draw)(int n)) { gDraw = draw; }

// Works from the record's table and definition, not from live objects. The table must hold at
// least gimmickCount entries.
std::vector<GimmickFloorMark> GimmickFloorMarks(int record) {
  static constexpr int kStep[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  const GimmickEntry* table = GimmickRecordTable(record);
  const StageDef* def = BtlStageDefGet(record);
  if (!table || !def) return {};
  const int family = def->gimmickFamily;
  if (family != GIMMICK_WARP && family != GIMMICK_BELT && family != GIMMICK_ARROW) return {};
  std::vector<GimmickFloorMark> marks;
  for (int i = 0; i < def->gimmickCount; ++i) {
    const std::uint8_t* p = table[i].data;
    const int col = p[4], row = p[5];
    if (family == GIMMICK_WARP) {
      marks.push_back({kGimmickMarkHole, col, row, 0, 0});
    } else if (family == GIMMICK_ARROW) {
      // The low two bits of byte 2 choose the direction: 6 & 3 is 2, a step of 0, -1.
      marks.push_back({kGimmickMarkArrow, col, row, kStep[p[2] & 3][0], kStep[p[2] & 3][1]});
    } else {
      int x, y;
      BeltPush(p[2], &x, &y);
      // Only the sign of the push is kept, so a push of -3, 0 becomes -1, 0; a type of 16 or above
      // gives 0, 0.
      marks.push_back({kGimmickMarkBelt, col, row, (x > 0) - (x < 0), (y > 0) - (y < 0)});
    }
  }
  return marks;
}
