// One frame of the computer players' drive: ten computer players, all choosing a goal and building
// its path (state 3), on a 21 x 15 field with pillars and 20 bombs. Each iteration restores the ten
// records as they were after their scans, so every frame does the full goal choice.
// Budget: 1 ms, 3 % of a 33.3 ms frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "games/krakel/npc/npc_brain.h"

namespace {

constexpr int kWidth = 21, kHeight = 15;  // cells
constexpr int kPlayers = 10, kBombs = 20;

void Field() {
  BtlSetupAlloc();
  BtlSetupReset();
  BtlSetupSetMode(kBtlModeStory);
  BtlSetupSetGameType(21);
  BtlInitGlobals();
  FieldMapCreate(kWidth, kHeight, -1);
  for (int r = 0; r < kHeight; ++r)
    for (int c = 0; c < kWidth; ++c)
      if (r == 0 || c == 0 || r == kHeight - 1 || c == kWidth - 1 || (r % 2 == 0 && c % 2 == 0))
        FieldMapSetAttr(unsigned(c), unsigned(r), CELL_HARD);
  BtlPsCreate();
  SprObjCreatePool();
  BtlBombInstall();
}

void Release() {
  BtlNpcDelete();
  SprObjDeletePool();
  BtlPsDelete();
  FieldMapFree();
  BtlSetupFree();
}

// Player n on an odd cell spread over the field, its record scanned and ready to choose.
void Players() {
  for (int slot = 0; slot < kPlayers; ++slot) {
    BtlSetupSetKind(slot, 2);
    BtlSetupSetChara(slot, slot % 5);
    BtlSetupSetNpcLevel(slot, slot % 4);
    SprObj* obj = SprObjCreateChara(slot);
    BtlPsSetObj(slot, obj);
    SprObjSetSlot(obj, slot);
    SprObjSetKind(obj, slot);
    SprObjSetType(obj, slot % 5);
    const int col = 1 + 2 * (slot % 5) * 2 % (kWidth - 2), row = 1 + 4 * (slot / 5) + 2;
    SprObjSetPos(obj, col * 4096 + 2048, row * 4096 + 1792, 0);
  }
  BtlNpcCreate();
  for (int slot = 0; slot < kPlayers; ++slot) {
    BtlNpc& npc = *BtlNpcGet(slot);
    const SprObj* obj = BtlPsGetObj(slot);
    npc.cellX = std::uint8_t(obj->x >> 12);
    npc.cellY = std::uint8_t(obj->y >> 12);
    npc.scanDir = std::uint8_t(slot % 4);
    npc.scanRadius = NpcLevelOf(npc).scanRadius;
    FieldMapSelectLayer(slot, npc.cellX, npc.cellY);
    NpcRingScan(npc);
    npc.firstThink = 0;
    npc.state = kNpcGoal;
    npc.planKind = kNpcPlanGeneral;
    npc.scorer = NpcGeneralScore;
  }
}

void BM_NpcDrive(benchmark::State& state) {
  Field();
  SprObj* owner = SprObjCreateChara(kPlayers);
  SprObjSetSlot(owner, kPlayers);
  SprObjSetKind(owner, kPlayers);
  for (int n = 0; n < kBombs; ++n) BtlBombSet(owner, 0, 3, 1 + (n % 10) * 2, 1 + (n / 10) * 12);
  Players();
  BtlNpcBlock saved;
  std::memcpy(&saved, BtlNpcGetBlock(), sizeof saved);
  for (auto _ : state) {
    std::memcpy(BtlNpcGetBlock(), &saved, sizeof saved);
    BtlNpcCtrlDrive();
    benchmark::DoNotOptimize(BtlNpcGet(0)->stepCount);
  }
  int planned = 0;
  for (int slot = 0; slot < kPlayers; ++slot) planned += BtlNpcGet(slot)->state == kNpcRun;
  state.counters["planned"] = planned;
  Release();
}
BENCHMARK(BM_NpcDrive);

}  // namespace
