// One frame of the field's fire work on a 27 x 11 field: 20 lying bombs updating and publishing
// their danger, an explosion pattern refilling the 96 blasts and their update, and 48 soft blocks.
// Budget: 1 ms, 3 % of a 33.3 ms frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"

namespace {

constexpr int kType = 0;  // 27 x 11

void Battle() {
  BtlSetupAlloc();
  BtlSetupReset();
  BtlSetupSetMode(kBtlModeStory);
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
  BtlBombInstall();
}

void Release() {
  BtlSoftBlockTerm();
  BtlFireDeletePool();
  SprObjDeletePool();
  BtlPsDelete();
  FieldMapFree();
  BtlStageFreeInfo();
  BtlSetupFree();
}

void BM_FireFrame(benchmark::State& state) {
  Battle();
  SprObj* owner = SprObjCreateChara(0);
  SprObjSetSlot(owner, 0);
  SprObjSetKind(owner, 0);
  std::vector<SprObj*> bombs;
  for (int n = 0; n < 20; ++n) bombs.push_back(BtlBombSet(owner, 0, 3, 1 + n, 1 + (n % 2) * 8));
  for (int n = 0; n < 48; ++n) BtlSoftBlockEntry(1 + n % 24, 3 + n / 24, -1, 0);
  FieldMapSelectLayer(1, 13, 5);
  for (auto _ : state) {
    BtlFireAllKill();
    // Twelve crosses of power 3 along rows 5 and 7 fill the pool.
    for (int n = 0; n < 12; ++n) BtlFireEntry(2 + (n % 6) * 4, 5 + (n / 6) * 2, 3, 0, 0, 0, -1);
    for (SprObj* b : bombs) SprObjSetCounter(b, 0, 0);
    SprObjForEach(BtlBombUpdate);
    BtlFireUpdateAll();
    BtlSoftBlockUpdate();
    benchmark::DoNotOptimize(BtlFireCount(-1));
  }
  state.counters["blasts"] = BtlFireCount(-1);
  Release();
}
BENCHMARK(BM_FireFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
