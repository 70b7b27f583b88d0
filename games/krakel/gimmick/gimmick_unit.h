// What every gimmick unit shares: the object's state block read by byte, its cells marked and
// cleared, the random draw, and the per-record tables of 24-byte parameter records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "games/krakel/battle/btl_stage.h"

namespace gimmick {

constexpr std::uint32_t kKeepClear = 0x800000;
constexpr std::uint32_t kGimmickKeepClear = 0x808000;
constexpr std::uint32_t kSolid = 0x700000;  // blocks walking, bombs and blasts

// Byte i (0..23) of the state block: 0 pool index, 1 state, 2 attr, then per family.
inline std::uint8_t& Byte(GimmickObj* obj, int i) {
  return reinterpret_cast<std::uint8_t*>(obj)[offsetof(GimmickObj, poolIndex) + std::size_t(i)];
}
inline int State(const GimmickObj* obj) { return obj->state; }
inline void SetState(GimmickObj* obj, int state) { obj->state = std::uint8_t(state); }
// A little-endian s16 at bytes i, i+1 (counters and timers, frames).
int Get16(GimmickObj* obj, int i);
void Set16(GimmickObj* obj, int i, int value);
// The object's kind: bits 1..7 of its entry's flags.
int Kind(const GimmickObj* obj);

// The cell and its four neighbours: `centre` bits on the cell, `arms` bits beside it.
void MarkCross(int col, int row, std::uint32_t centre, std::uint32_t arms);
void ClearCross(int col, int row, std::uint32_t centre, std::uint32_t arms);

int Rand(int n);

// The push of a belt type 0..15 in position units a frame (x along columns, y along rows); 0, 0
// for 16 and above.
void BeltPush(int type, int* x, int* y);

// The live objects of the running stage's pool, in pool order.
template <typename Fn>
void ForEachObject(Fn fn) {
  ObjPool* pool = BtlStageGetGimmickPool();
  if (!pool) return;
  for (void* e = pool->First(); e; e = pool->Next(e)) fn(static_cast<GimmickObj*>(e));
}

// A stage record's table. Every parameter record is held as the 24 bytes the battle core copies
// (the family's bytes, the rest zero), so no copy reads past the table's end.
class Table {
 public:
  void Add(int kind, std::initializer_list<std::uint8_t> bytes);
  // The entries, pointing at the parameter records; made once, after the last Add.
  const GimmickEntry* Entries();
  int Size() const { return int(params_.size()); }

 private:
  std::vector<std::array<std::uint8_t, kGimmickDataBytes>> params_;
  std::vector<int> kinds_;
  std::vector<GimmickEntry> entries_;
};

// The family units of a stage record (empty slots on a record without), and the same wrapped in
// the trace, as the stage record holds them.
const StageGimmickUnits& FamilyUnits(int record);
StageGimmickUnits Traced(const StageGimmickUnits& family);

// The family units and the tables of their records.
extern const StageGimmickUnits kWarpUnits, kBeltUnits, kConveyorUnits, kPanelUnits, kPillarUnits, kArrowUnits,
    kDeflectUnits, kSpeedUnits, kBarUnits, kBarrelUnits, kFanUnits, kSearchlightUnits, kBossLightUnits, kDressUnits;
const GimmickEntry* WarpTable(int record);
const GimmickEntry* BeltTable(int record);
const GimmickEntry* ConveyorTable(int record);
const GimmickEntry* PanelTable(int record);
const GimmickEntry* PillarTable(int record);
const GimmickEntry* ArrowTable(int record);
const GimmickEntry* DeflectTable(int record);
const GimmickEntry* SpeedTable(int record);
const GimmickEntry* BarTable(int record);
const GimmickEntry* BarrelTable(int record);
const GimmickEntry* FanTable(int record);
const GimmickEntry* SearchlightTable(int record);
const GimmickEntry* BossLightTable(int record);
const GimmickEntry* DressTable(int record);

}  // namespace gimmick
