// The stage record, the gimmick dispatch and the battle's set-up and release order.
#include "games/krakel/battle/btl_stage.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dworld.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"

using vlib::graphics::v2dBase;
using vlib::graphics::v3dLight;
using vlib::graphics::v3dWorld;

namespace {

// Null until BtlStageCreateInfo succeeds and again after BtlStageFreeInfo; the small getters below
// then answer 0 or null.
BtlStageInfo* gInfo = nullptr;
// Functions of the other battle units, called through pointers; an empty entry means the step is
// left out.
BtlStageSteps gSteps{};
v3dWorld* gWorld = nullptr;
v2dBase* gLayer = nullptr;

// The world with the battle's three fixed directional lights, a black clear colour and the
// display's empty 2D layer.
void CreateWorld() {
  static const float kDirections[3][4] = {{-400, -400, -400, 0}, {0.873f, -0.218f, -0.436f, 0}, {0, 1.0f, 0, 0}};
  static const float kColours[3][4] = {{0.5f, 0.4f, 0.4f, 1}, {0.4f, 0.5f, 0.4f, 1}, {0.4f, 0.4f, 0.5f, 1}};
  gWorld = new v3dWorld();
  if (!gWorld) return;
  if (v3dLight* light = gWorld->GetLight())
    for (int i = 0; i < 3; ++i) light->AddDirectionalLight(kDirections[i], kColours[i]);
  gWorld->SetClearColor(0, 0, 0, 0);
  gLayer = new v2dBase();
  if (gLayer) {
    gWorld->AddFrame(gLayer);
    gLayer->ClearSprites();
  }
}

// Clearing both pointers makes a second call do nothing.
void ReleaseWorld() {
  if (gLayer) vlibObjectRelease(gLayer);
  if (gWorld) vlibObjectRelease(gWorld);
  gLayer = nullptr;
  gWorld = nullptr;
}

// Skips a step that is not set. Steps whose result decides whether the set-up goes on, netExchange
// and charaPlace, are called directly instead. The argument types must match the step's parameters
// exactly, as both take part in the deduction.
template <typename... A>
void Run(void (*step)(A...), A... args) {
  if (step) step(args...);
}

// The pool's element constructor: kind and the 24 bytes of data cleared.
void InitGimmick(void* element) {
  auto* obj = static_cast<GimmickObj*>(element);
  obj->tableIndex = 0;
  // The data is treated as a raw run of bytes starting at poolIndex, so the fields from there on
  // must keep their layout.
  std::memset(&obj->poolIndex, 0, kGimmickDataBytes);
}

const StageGimmickUnits* Units() { return gInfo ? &gInfo->def->units : nullptr; }

template <typename Fn>
void ForEachGimmick(Fn fn) {
  ObjPool* pool = BtlStageGetGimmickPool();
  if (!pool) return;
  for (void* e = pool->First(); e;) {
    // Fetched before the call, so fn may release the object it is given.
    void* next = pool->Next(e);
    fn(static_cast<GimmickObj*>(e));
    e = next;
  }
}

// The first live object, in pool order, whose hit test accepts the cell.
GimmickObj* GimmickAt(int col, int row) {
  const StageGimmickUnits* units = Units();
  if (!units || !units->gimmickHit) return nullptr;
  GimmickObj* found = nullptr;
  ForEachGimmick([&](GimmickObj* obj) {
    // The walk cannot be broken off, so once an object is found the later ones are passed without
    // a hit test.
    if (!found && units->gimmickHit(obj, col, row)) found = obj;
  });
  return found;
}

// The object pools and records of step 6 of the set-up, in their order.
int CreateBattleObjects() {
  // The only step here that can report failure; nothing else is created when it does.
  if (BtlPsCreate()) return -1;
  Run(gSteps.npcCreate);
  Run(gSteps.softInit);
  Run(gSteps.setupFrame);
  Run(gSteps.itemInit, 0);
  Run(gSteps.messageInit, 0);
  Run(gSteps.itemInit, 1);
  Run(gSteps.messageInit, 1);
  Run(gSteps.pbInit);
  Run(gSteps.fireInit);
  SprObjCreatePool();
  Run(gSteps.setupFrame);
  return 0;
}

void PutDoor(int gameType) {
  int col = 0, row = 0;
  if (BtlStageDoorCell(gameType, BtlSetupGetMode(), &col, &row)) Run(gSteps.itemPut, col, row, 12);
}

}  // namespace

// The table is copied, so the caller need not keep it; null empties every step.
void BtlStageSetSteps(const BtlStageSteps* steps) { gSteps = steps ? *steps : BtlStageSteps{}; }

v3dWorld* BtlStageGetWorld() { return gWorld; }
v2dBase* BtlStageGetLayer() { return gLayer; }

const BtlStageSteps& BtlStageGetSteps() { return gSteps; }

BtlStageInfo* BtlStageGet() { return gInfo; }

int BtlStageCreateInfo(int gameType) {
  const StageDef* def = BtlStageDefGet(gameType);
  if (!def) return -1;
  // An unknown type returns before this line and leaves the present record alone; from here on the
  // old one is gone even if the new one fails.
  BtlStageFreeInfo();
  // Zeroed memory starts the pushes and the signal at 0.
  gInfo = static_cast<BtlStageInfo*>(std::calloc(1, sizeof(BtlStageInfo)));
  if (!gInfo) return -1;
  gInfo->def = def;
  gInfo->gimmickPool =
      ObjPoolCreate(kGimmickPoolSize, sizeof(GimmickObj), ObjPoolHeadOps(InitGimmick));
  if (!gInfo->gimmickPool) {
    BtlStageFreeInfo();
    return -1;
  }
  for (int i = 0; i < kStartCorners; ++i) gInfo->startOrder[i] = std::uint8_t(i);
  return 0;
}

// Deletes the gimmick pool with the record, but leaves the stage definition, which the record
// merely points at. It may be called without a record.
void BtlStageFreeInfo() {
  if (!gInfo) return;
  ObjPoolDelete(gInfo->gimmickPool);
  std::free(gInfo);
  gInfo = nullptr;
}

int BtlStageInit(int gameType) {
  CreateWorld();
  // Returns -2 for a failed exchange and -1 for any later failure. A failure leaves what was
  // already made in place; BtlStageTerm does the releasing.
  if (BtlSetupGetMode() == kBtlModeVersus && gSteps.netExchange && gSteps.netExchange(gameType))
    return -2;
  if (!LoadArc(gameType) || LoadStage(gameType)) return -1;
  const StageDef* def = gInfo->def;
  if (FieldMapCreate(def->width, def->height, gameType)) return -1;
  BtlStageSetStartOrder();
  if (CreateBattleObjects()) return -1;
  // Gimmicks and characters come before the soft blocks: SetSoftBlock chooses cells by the field's
  // bits, so what must keep a block away has to be on the field by then.
  BtlStageInitGimmicks();
  if (gSteps.charaPlace && gSteps.charaPlace()) return -1;
  Run(gSteps.softPlace);
  PutDoor(gameType);
  return 0;
}

void BtlStageTerm() {
  // Characters, bombs and revenants are removed only while the player records exist, and before
  // the pools go.
  if (BtlPsExists()) {
    for (int slot = 0; slot < kStartCorners; ++slot) Run(gSteps.charaRemove, slot);
    Run(gSteps.bombRemoveAll);
    Run(gSteps.revenantRemoveAll);
  }
  Run(gSteps.pbTerm);
  Run(gSteps.itemTerm);
  Run(gSteps.messageTerm);
  Run(gSteps.fireTerm);
  SprObjDeletePool();
  Run(gSteps.softTerm);
  // Needs the stage record for both the pool and the release function, so it has to precede
  // BtlStageFreeInfo.
  BtlStageReleaseGimmicks();
  Run(gSteps.npcDelete);
  BtlPsDelete();
  FieldMapFree();
  BtlStageFreeInfo();
  BtlStageAssetsRelease();
  Run(gSteps.freeBattleData);
  // Last, since units released above put their models into this world.
  ReleaseWorld();
}

void BtlStageSetStartOrder() {
  if (!gInfo) return;
  for (int i = 0; i < kStartCorners; ++i) gInfo->startOrder[i] = std::uint8_t(i);
  if (BtlSetupGetStartShuffle() != 1) return;
  for (int i = 0; i < kStartCorners; ++i) {
    // Swaps each place with a randomly drawn one, so the result stays a permutation and no two
    // slots share a corner. From 0, 1, 2 a draw of 2 at i = 0 gives 2, 1, 0.
    const int r = RandRange(0, kStartCorners - 1);
    const std::uint8_t t = gInfo->startOrder[i];
    gInfo->startOrder[i] = gInfo->startOrder[r];
    gInfo->startOrder[r] = t;
  }
}

int BtlStageGetType() { return gInfo ? gInfo->gameType : 0; }
int BtlStageGetGimmickFamily() { return gInfo ? gInfo->def->gimmickFamily : 0; }
ObjPool* BtlStageGetGimmickPool() { return gInfo ? gInfo->gimmickPool : nullptr; }
// Without a record, or for a slot out of range, the slot number itself comes back.
int BtlStageGetStartCorner(int slot) {
  return gInfo && slot >= 0 && slot < kStartCorners ? gInfo->startOrder[slot] : slot;
}
int BtlStageGetPushX() { return gInfo ? gInfo->pushX : 0; }
// Sliding soft blocks add this to their step, so it counts in 1/4096 cell per frame; it is stored
// in 16 bits.
void BtlStageSetPushX(int speed) {
  if (gInfo) gInfo->pushX = std::int16_t(speed);
}
int BtlStageGetPushY() { return gInfo ? gInfo->pushY : 0; }
void BtlStageSetPushY(int speed) {
  if (gInfo) gInfo->pushY = std::int16_t(speed);
}
void BtlStageSetSignal(int value) {
  // The first signal that is not 0 holds until BtlStageClearSignal; later ones are ignored.
  if (gInfo && gInfo->signal == 0) gInfo->signal = std::int8_t(value);
}
void BtlStageClearSignal() {
  if (gInfo) gInfo->signal = 0;
}
int BtlStageGetSignal() { return gInfo ? gInfo->signal : 0; }

void BtlStageInitGimmicks() {
  const StageGimmickUnits* units = Units();
  if (!units || !units->gimmickCreate) return;
  const StageDef* def = gInfo->def;
  if (units->gimmickSetup) units->gimmickSetup(def);
  for (int i = 0; i < def->gimmickCount && def->gimmickTable; ++i) {
    const GimmickEntry& entry = def->gimmickTable[i];
    // Entries without bit 0 get no object, so an object's table index and its pool index can
    // differ.
    if (!(entry.flags & 1)) continue;
    auto* obj = static_cast<GimmickObj*>(gInfo->gimmickPool->Alloc(nullptr));
    if (!obj) return;  // the pool is full: the rest of the table stays uncreated
    obj->tableIndex = std::int8_t(i);
    obj->entry = &entry;
    obj->cleared = 0;
    if (entry.data) std::memcpy(&obj->poolIndex, entry.data, kGimmickDataBytes);
    // The copied data begins at poolIndex and overwrites it, so the real index is written
    // afterwards. The create function runs last, on a complete object.
    obj->poolIndex = std::uint8_t(gInfo->gimmickPool->IndexOf(obj));
    units->gimmickCreate(obj, def);
  }
}

// Runs the stage's release function on the live objects; the pool itself goes with the stage
// record.
void BtlStageReleaseGimmicks() {
  const StageGimmickUnits* units = Units();
  if (units && units->gimmickRelease) ForEachGimmick(units->gimmickRelease);
}

void BtlStageUpdateGimmicks() {
  const StageGimmickUnits* units = Units();
  if (units && units->gimmickFrame) ForEachGimmick(units->gimmickFrame);
}

void BtlStageCallGimmick(int event, int kind) {
  const StageGimmickUnits* units = Units();
  if (!units) return;
  // Only events 0 and 1 have a function; the test keeps other numbers from reading outside the
  // array.
  void (*call)(GimmickObj*, int) = event == 0 || event == 1 ? units->gimmickEvent[event] : nullptr;
  if (!call) return;
  ForEachGimmick([&](GimmickObj* obj) {
    // Here kind is a row of the gimmick table, not a pool index.
    if (obj->tableIndex == kind) call(obj, kind);
  });
}

int BtlStageGetGimmickAt(int col, int row) {
  const GimmickObj* obj = GimmickAt(col, row);
  return obj ? obj->tableIndex : -1;
}

int BtlStageGetGimmickIndexAt(int col, int row) {
  const GimmickObj* obj = GimmickAt(col, row);
  return obj ? gInfo->gimmickPool->IndexOf(obj) : -1;
}

// 0 can mean no gimmick or one whose attribute is 0; use BtlStageGetGimmickAt to tell them apart.
int BtlStageGetGimmickAttr(int col, int row) {
  const GimmickObj* obj = GimmickAt(col, row);
  return obj ? obj->attr : 0;
}

bool BtlStageOnRaisedGimmick(int col, int row) {
  if (!(FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_GIMMICK)) return false;
  const int family = BtlStageGetGimmickFamily();
  if (family == 8) return true;
  // In family 3 a marked cell counts as raised if no object claims it or if the object there has a
  // non-zero attribute. In family 8 the mark alone is enough.
  return family == 3 && (BtlStageGetGimmickAt(col, row) < 0 || BtlStageGetGimmickAttr(col, row) != 0);
}

// Tries the inner cells column by column and returns the first one the object's hit test accepts.
// With a result of 0, col and row are left untouched.
int BtlStageQueryGimmick(int index, int* col, int* row) {
  const StageGimmickUnits* units = Units();
  if (!units || !units->gimmickHit) return 0;
  auto* obj = static_cast<GimmickObj*>(gInfo->gimmickPool->GetItem(index));
  if (!obj || !(obj->head.flags & 1)) return 0;
  for (int c = 1; c <= gInfo->def->width - 2; ++c)
    for (int r = 1; r <= gInfo->def->height - 2; ++r)
      if (units->gimmickHit(obj, c, r)) {
        *col = c;
        *row = r;
        return 1;
      }
  return 0;
}

// The first two cases hold in challenge mode only, type 37 in every mode. Without a door it
// returns 0 and leaves col and row as they were.
int BtlStageDoorCell(int gameType, int mode, int* col, int* row) {
  if (mode == kBtlModeChallenge && gameType >= 15 && gameType <= 17) *col = 25, *row = 9;
  else if (mode == kBtlModeChallenge && gameType >= 18 && gameType <= 20) *col = 19, *row = 13;
  else if (gameType == 37) *col = 10, *row = 7;
  else return 0;
  return 1;
}
