// A battle without a world: the setup record, the stage record and field map of a chosen game
// type, the player status and the sprite pool, with characters placed on cells and frames of the
// object pass driven by scripted battle pad words per slot. The later action-game tests include
// this header.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_npc.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"

class BattleHarness : public ::testing::Test {
 protected:
  static inline std::array<std::uint16_t, kPsSlots> pads{};
  static inline int opponents = 0;  // slots 1..opponents are the judge's opponents
  StageDef def{};  // the stage's definition, whose gimmick slots a test may fill

  // A battle of the mode and type with every slot driven by the scripted pads.
  void Start(int mode, int type) {
    BtlSetupAlloc();
    BtlSetupReset();
    BtlSetupSetMode(mode);
    BtlSetupSetGameType(type);
    BtlInitGlobals();
    BtlSetFreeze(0);
    ASSERT_EQ(BtlStageCreateInfo(type), 0);
    def = *BtlStageDefGet(type);
    BtlStageGet()->def = &def;
    ASSERT_EQ(FieldMapCreate(def.width, def.height, type), 0);
    ASSERT_EQ(BtlPsCreate(), 0);
    SprObjCreatePool();
    pads.fill(0);
    BtlNpcHooks npc{[](int slot) { return pads[std::size_t(slot)]; }, nullptr};
    BtlNpcSetHooks(&npc);
    BtlCtrlSetHooks(nullptr);
    BtlCharaSetModelIf(nullptr);
    opponents = 0;
    BtlLoopHooks loop{};
    loop.enemyCount = [] { return opponents; };
    BtlSetLoopHooks(&loop);
    BtlSetPhaseOnly(kPhaseRun);
  }
  void TearDown() override {
    BtlNpcSetHooks(nullptr);
    BtlCtrlSetHooks(nullptr);
    BtlSetLoopHooks(nullptr);
    SprObjDeletePool();
    BtlPsDelete();
    FieldMapFree();
    BtlStageFreeInfo();
    BtlSetupFree();
  }

  // A character of the slot on a cell, as the battle's entry makes it (without a model).
  SprObj* Place(int slot, int chara, int col, int row) {
    BtlSetupSetKind(slot, 2);
    if (slot > opponents) opponents = slot;
    BtlSetupSetChara(slot, chara);
    SprObj* obj = SprObjCreateChara(slot);
    BtlPsSetObj(slot, obj);
    SprObjSetSlot(obj, slot);
    SprObjSetKind(obj, slot);
    SprObjSetType(obj, chara);
    SprObjSetAction(obj, 0);
    obj->cellBit = std::uint16_t(1u << slot);
    SprObjSetPos(obj, col * 4096 + 2048, row * 4096 + 1792, 0);
    FieldMapSetAttr(unsigned(col), unsigned(row), obj->cellBit);
    obj->chara.idleCount = chara >= 5 && chara <= 9 ? 1 : 0;
    obj->chara.enteredCell = 0;
    obj->act = 0;
    BtlPsSetHp(slot, chara > 26 ? 5 : 1);
    SprObjUpdateSpeed(obj);
    return obj;
  }

  // Frames of the object pass and the judge, as the battle loop runs them.
  void Frames(int n) {
    for (int f = 0; f < n; ++f) {
      BtlGatherPads(0);
      SprObjForEach(BtlCtrlProc);
      judge();
    }
  }
};
