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

struct StageGimmickEntry {
  std::uint32_t flags;          // bit 0: create this object
  const std::uint8_t* data;     // kGimmickDataBytes of initial data, or null
};

struct StageGimmickObject;
struct StageDef;

// The gimmick units' entry points, in the order the units fill them; any slot may be empty.
struct StageGimmickUnits {
  void (*stageInit)(const StageDef* def);
  void (*objectInit)(StageGimmickObject* obj, const StageDef* def);
  void (*objectRelease)(StageGimmickObject* obj);
  void (*objectUpdate)(StageGimmickObject* obj);
  int (*objectHitTest)(StageGimmickObject* obj, int col, int row);
  void (*event0)(StageGimmickObject* obj, int kind);
  void (*event1)(StageGimmickObject* obj, int kind);
  void (*event2)(StageGimmickObject* obj, int kind);
};

// The units fill the slots in this order.
static_assert(offsetof(StageGimmickUnits, objectInit) > offsetof(StageGimmickUnits, stageInit) &&
              offsetof(StageGimmickUnits, objectRelease) > offsetof(StageGimmickUnits, objectInit) &&
              offsetof(StageGimmickUnits, objectUpdate) > offsetof(StageGimmickUnits, objectRelease) &&
              offsetof(StageGimmickUnits, objectHitTest) > offsetof(StageGimmickUnits, objectUpdate) &&
              offsetof(StageGimmickUnits, event0) > offsetof(StageGimmickUnits, objectHitTest) &&
              offsetof(StageGimmickUnits, event1) > offsetof(StageGimmickUnits, event0) &&
              offsetof(StageGimmickUnits, event2) > offsetof(StageGimmickUnits, event1));

struct StageDef {
  std::uint8_t width, height;  // cells
  char models[kStageModels][kStageModelName];
  std::uint8_t items[kStageItemRows][kStageItemKinds];
  std::uint8_t softCount;
  std::uint8_t gimmickFamily;  // 0 none, 1..14
  std::uint8_t gimmickCount;
  const StageGimmickEntry* gimmicks;
  StageGimmickUnits units;
};

// The definition of a game type 0..38; null for any other number.
const StageDef* BtlStageDefGet(int gameType);

// The gimmick units of a stage record: its callbacks and object table (StageGimmickUnits empty and
// the table null on a record without gimmicks).
const StageGimmickUnits& BtlGimmickUnits(int record);
const StageGimmickEntry* BtlGimmickTable(int record);
