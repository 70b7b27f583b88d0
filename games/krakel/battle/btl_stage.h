// The stage record of the running battle: its definition, the gimmick objects and the few
// stage-wide values (start corners, push speeds, signal), the battle's set-up in its steps and its
// release in the opposite order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "games/krakel/battle/btl_stagedef.h"
#include "games/krakel/battle/obj_pool.h"

namespace vlib::graphics {
class v2dBase;
class v3dWorld;
}  // namespace vlib::graphics

constexpr int kGimmickPoolSize = 58;  // gimmick objects a stage can hold
constexpr int kStartCorners = 5;

struct GimmickObj {
  ObjHead head;
  std::int8_t tableIndex;  // index of the object's entry in the definition's table
  const GimmickEntry* entry;
  // The 24 bytes of initial data, whose first byte is overwritten with the pool index.
  std::uint8_t poolIndex;
  std::uint8_t state;
  std::uint8_t attr;
  std::uint8_t cleared;
  std::uint8_t rest[20];
};
static_assert(sizeof(GimmickObj) - offsetof(GimmickObj, poolIndex) == kGimmickDataBytes);

struct BtlStageInfo {
  const StageDef* def;
  ObjPool* gimmickPool;
  std::int16_t gameType;
  std::uint8_t startOrder[kStartCorners];  // start corner of player slots 0..4
  std::int16_t pushX, pushY;  // push a gimmick gives what stands on it this frame, 1/4096 cell
  std::int8_t signal;
};

// Steps of the set-up and release that other battle parts own. Each is skipped while empty, so a
// battle can be set up before those parts exist; the parts install theirs at start-up.
struct BtlStageSteps {
  int (*netExchange)(int gameType);  // network versus: seed and custom parts; 0 ok
  void (*setupFrame)();              // one frame drawn while the battle is being set up
  void (*npcCreate)();
  void (*npcDelete)();
  void (*softInit)();
  void (*softPlace)();               // soft blocks and their hidden items
  void (*softTerm)();
  void (*itemInit)(int step);        // steps 0 and 1
  void (*itemTerm)();
  void (*itemPut)(int col, int row, int kind);
  void (*messageInit)(int step);     // steps 0 and 1
  void (*messageTerm)();
  void (*pbInit)();
  void (*pbTerm)();
  void (*fireInit)();
  void (*fireTerm)();
  int (*charaPlace)();               // characters at their start cells; 0 ok
  void (*charaRemove)(int slot);
  void (*bombRemoveAll)();
  void (*revenantRemoveAll)();
  void (*freeBattleData)();
  int (*isRetry)();                  // 1 when this battle repeats the previous one
};
void BtlStageSetSteps(const BtlStageSteps* steps);  // null empties every step
const BtlStageSteps& BtlStageGetSteps();

// The battle's scene root and the 2D layer of its display; null between battles.
vlib::graphics::v3dWorld* BtlStageGetWorld();
vlib::graphics::v2dBase* BtlStageGetLayer();

// Set-up: 0 ok, -1 a load or creation failure, -2 a network failure.
int BtlStageInit(int gameType);
void BtlStageTerm();
// The stage record of the running battle (null between battles). LoadStage makes it.
BtlStageInfo* BtlStageGet();
int BtlStageCreateInfo(int gameType);
void BtlStageFreeInfo();

// Start corners 0..4 in slot order, shuffled when the setup's start-shuffle rule is 1.
void BtlStageSetStartOrder();

int BtlStageGetType();
int BtlStageGetGimmickFamily();
ObjPool* BtlStageGetGimmickPool();
int BtlStageGetStartCorner(int slot);
int BtlStageGetPushX();
void BtlStageSetPushX(int speed);
int BtlStageGetPushY();
void BtlStageSetPushY(int speed);
void BtlStageSetSignal(int value);  // kept only while no signal is raised
void BtlStageClearSignal();
int BtlStageGetSignal();

// Gimmick objects and the dispatch of the battle's events to their units.
void BtlStageInitGimmicks();
void BtlStageReleaseGimmicks();
void BtlStageUpdateGimmicks();
void BtlStageCallGimmick(int event, int kind);
int BtlStageGetGimmickAt(int col, int row);
// The pool index of the object on the cell (what BtlStageQueryGimmick takes), -1 for none. The
// kind is the object's entry in the stage's table, which differs once an entry is left out.
int BtlStageGetGimmickIndexAt(int col, int row);
int BtlStageGetGimmickAttr(int col, int row);
// A gimmick cell raised above the floor: on family 3 one without its object or with a non-zero
// attribute, on family 8 every one. Nothing is lifted, punched, stunned or landed there.
bool BtlStageOnRaisedGimmick(int col, int row);
int BtlStageQueryGimmick(int index, int* col, int* row);

// Door cell of a game type and mode; 0 when it has no fixed door.
int BtlStageDoorCell(int gameType, int mode, int* col, int* row);
