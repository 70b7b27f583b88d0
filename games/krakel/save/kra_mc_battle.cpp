// The battle's save hook; see kra_mc.h.
#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/save/kra_mc.h"

namespace {

// The shade goes on a layer added for the call and cleared before and after, so that nothing of
// the battle's own layers is touched.
void SaveFromBattle() {
  vlib::graphics::v3dWorld* world = BtlStageGetWorld();
  auto* layer = new vlib::graphics::v2dBase();
  if (world != nullptr) world->AddFrame(layer);
  layer->ClearSprites();
  KraStartSaveBattle(world, layer);
  layer->ClearSprites();
  if (world != nullptr) world->RemoveFrame(layer);
  vlibObjectRelease(layer);
}

}  // namespace

void KraSaveInstallBattleHook() {
  BtlLoopHooks hooks = BtlGetLoopHooks();
  hooks.saveBattle = SaveFromBattle;
  BtlSetLoopHooks(&hooks);
}
