// One battle logic frame on a 27 x 11 field, drawing excluded: five characters walking to and fro
// and setting bombs by their pad words, 20 bombs updating and publishing their danger, an
// explosion pattern refilling the pool of 96 blasts (the characters' bombs stop an arm or two),
// 48 soft blocks and 30 items, with what the blasts burnt away topped up inside the frame.
// Budget: 2 ms, 6 % of a 33.3 ms frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "games/krakel/battle/btl_action.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/battle/btl_npc.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"

namespace {

constexpr int kType = 0;  // 27 x 11
constexpr int kCharas = 5, kBombs = 20, kBlocks = 48, kItems = 30;
int gFrame = 0;

// Each character walks 16 frames right, 16 left, pressing circle every 30th frame.
std::uint16_t Pad(int slot) {
  const int f = gFrame + slot * 7;
  std::uint16_t word = (f / 16) % 2 ? BPAD_LEFT : BPAD_RIGHT;
  if (f % 30 == 0) word |= BPAD_A;
  return word;
}

void Battle() {
  BtlSetupAlloc();
  BtlSetupReset();
  BtlSetupSetMode(kBtlModeStory);  // every slot's pad word comes from its computer player
  BtlSetupSetGameType(kType);
  BtlInitGlobals();
  BtlStageCreateInfo(kType);
  const StageDef* def = BtlStageDefGet(kType);
  FieldMapCreate(def->width, def->height, kType);
  for (int r = 0; r < def->height; ++r)
    for (int c = 0; c < def->width; ++c) FieldMapClearAttr(unsigned(c), unsigned(r), CELL_FLAGS);
  BtlPsCreate();
  SprObjCreatePool();
  BtlFireCreatePool();
  BtlSoftBlockInit();
  BtlItemCreatePool();
  BtlCtrlInstall();
  BtlBombInstall();
  BtlItemInstall();
  BtlActionInstall();
  static const BtlNpcHooks npc{Pad, nullptr, nullptr};
  BtlNpcSetHooks(&npc);
  BtlSetPhaseOnly(kPhaseRun);
}

void Release() {
  BtlNpcSetHooks(nullptr);
  BtlItemDeletePool();
  BtlSoftBlockTerm();
  BtlFireDeletePool();
  SprObjDeletePool();
  BtlPsDelete();
  FieldMapFree();
  BtlStageFreeInfo();
  BtlSetupFree();
}

// The characters on row 9, each able to set four bombs; none is hurt by blasts or touches.
void Characters() {
  for (int slot = 0; slot < kCharas; ++slot) {
    BtlSetupSetKind(slot, 2);
    BtlSetupSetChara(slot, slot);
    SprObj* obj = SprObjCreateChara(slot);
    BtlPsSetObj(slot, obj);
    SprObjSetSlot(obj, slot);
    SprObjSetKind(obj, slot);
    SprObjSetType(obj, slot);
    obj->cellBit = std::uint16_t(1u << slot);
    SprObjSetPos(obj, (2 + slot * 5) * 4096 + 2048, 9 * 4096 + 1792, 0);
    FieldMapSetAttr(unsigned(2 + slot * 5), 9, obj->cellBit);
    BtlPsSetHp(slot, 1);
    BtlPsSetInvulnerable(slot, 1);
    BtlPsSetItem(slot, kItemBombUp, 4);
    BtlPsSetItem(slot, kItemFireUp, 2);
    SprObjSetPower(obj, 2);
    SprObjUpdateSpeed(obj);
  }
}

// Brings the field back to its numbers: lying bombs on rows 1 and 2, blocks on rows 3 and 4,
// items on rows 6 and 8.
void TopUp(SprObj* owner) {
  int bombs = 0;
  for (SprObj* o = SprObjFirst(); o; o = SprObjNext(o)) bombs += o->kind == kSprKindBomb;
  for (int n = 0; n < 40 && bombs < kBombs; ++n)
    if (BtlBombSet(owner, 0, 3, 1 + n % 20, 1 + n / 20)) ++bombs;
  for (int n = 0; n < kBlocks; ++n) BtlSoftBlockEntry(1 + n % 24, 3 + n / 24, -1, 0);
  for (int n = 0; n < kItems; ++n) BtlItemEntry(1 + n % 15, 6 + (n / 15) * 2, n % 9, kItemEntryAppear, 0);
}

void BM_BattleFrame(benchmark::State& state) {
  Battle();
  Characters();
  SprObj* owner = SprObjCreateChara(9);  // the lying bombs' owner, off the field's cells
  SprObjSetSlot(owner, 9);
  SprObjSetKind(owner, 9);
  BtlPsSetItem(9, kItemBombUp, 8);
  FieldMapSelectLayer(1, 13, 5);
  const BtlLoopHooks& loop = BtlGetLoopHooks();
  std::int64_t placed = 0, walking = 0;
  int lastX[kCharas] = {};
  for (auto _ : state) {
    ++gFrame;
    TopUp(owner);
    BtlFireAllKill();
    // Twelve crosses of power 3 along row 5 fill the pool, less what the bombs there stop.
    for (int n = 0; n < 12; ++n) BtlFireEntry(1 + n * 2, 5, 3, 0, 0, 0, -1);
    BtlGatherPads(0);
    SprObjForEach(loop.sprObjStep);
    loop.fireUpdate();
    loop.softUpdate();
    loop.itemUpdate();
    benchmark::DoNotOptimize(BtlFireCount(-1));
    for (int slot = 0; slot < kCharas; ++slot) {
      const SprObj* c = BtlPsGetObj(slot);
      placed += BtlPsGetPlaced(slot);
      walking += c->x != lastX[slot];
      lastX[slot] = c->x;
    }
  }
  // Per frame on average: the characters' bombs on the field and the characters running.
  state.counters["blasts"] = BtlFireCount(-1);
  state.counters["chara_bombs"] = double(placed) / double(state.iterations());
  state.counters["running"] = double(walking) / double(state.iterations());
  Release();
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
