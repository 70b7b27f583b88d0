// The 39 compiled-in stage definitions, one per game type: field size, the stage's model files,
// hidden items, soft-block count and the gimmick family whose units drive the stage's objects.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kStageTypes = 39;
constexpr int kStageModels = 6;
constexpr int kStageModelName = 30;   // bytes of a zero-padded model file name
constexpr int kStageItemRows = 5;     // one row per hero 0..4 (or custom form 5..9)
constexpr int kStageItemKinds = 15;
constexpr int kGimmickDataBytes = 24;

// Model indices of StageDef::models.
enum StageModel { kStageModelMain, kStageModelSecond, kStageModelSky, kStageModelSoft,
                  kStageModelSoftBurn, kStageModelSoftBurnMotion };

struct GimmickEntry {
  std::uint32_t flags;          // bit 0: create this object
  const std::uint8_t* data;     // kGimmickDataBytes of initial data, or null
};

struct GimmickObj;
struct StageDef;

// The gimmick units' entry points, in the order the units fill them; any slot may be empty.
struct StageGimmickUnits {
  void (*gimmickSetup)(const StageDef* def);
  void (*gimmickCreate)(GimmickObj* obj, const StageDef* def);
  void (*gimmickRelease)(GimmickObj* obj);
  void (*gimmickFrame)(GimmickObj* obj);
  int (*gimmickHit)(GimmickObj* obj, int col, int row);
  void (*gimmickEvent[3])(GimmickObj* obj, int kind);
};

// The units fill the slots in this order.
static_assert(offsetof(StageGimmickUnits, gimmickCreate) > offsetof(StageGimmickUnits, gimmickSetup) &&
              offsetof(StageGimmickUnits, gimmickRelease) > offsetof(StageGimmickUnits, gimmickCreate) &&
              offsetof(StageGimmickUnits, gimmickFrame) > offsetof(StageGimmickUnits, gimmickRelease) &&
              offsetof(StageGimmickUnits, gimmickHit) > offsetof(StageGimmickUnits, gimmickFrame) &&
              offsetof(StageGimmickUnits, gimmickEvent) > offsetof(StageGimmickUnits, gimmickHit));

struct StageDef {
  std::uint8_t width, height;  // cells
  char models[kStageModels][kStageModelName];
  std::uint8_t items[kStageItemRows][kStageItemKinds];
  std::uint8_t softCount;
  std::uint8_t gimmickFamily;  // 0 none, 1..14
  std::uint8_t gimmickCount;
  const GimmickEntry* gimmickTable;
  StageGimmickUnits units;
};

// The definition of a game type 0..38; null for any other number.
const StageDef* BtlStageDefGet(int gameType);

// The gimmick units of a stage record: its callbacks and object table (StageGimmickUnits empty and
// the table null on a record without gimmicks).
const StageGimmickUnits& BtlGimmickUnits(int record);
const GimmickEntry* BtlGimmickTable(int record);
