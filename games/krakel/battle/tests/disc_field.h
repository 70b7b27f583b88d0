// A battle on the stage that the battle sets up from the built disc, for the tables of the
// character control and the walk: the set-up's own characters are taken away, a test puts its
// characters (with their models) on cells, and frames of the battle loop drive them by scripted
// pad words. The judge's opponents are the slots above 0 that a test placed.
#pragma once

#include <functional>

#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/tests/btl_harness.h"

class DiscField : public BattleOnDisc {
 protected:
  static inline int opponents = 0;

  // Runs the body on the type's stage in the mode, once its objects move.
  void With(int mode, int type, const std::function<void()>& body) {
    Run(mode, type, [&] {
      Stage(type);
      pads.fill(0);
      UntilObjectsMove();
      // No frame runs between taking the set-up's characters away and the body's placing its
      // own, so the judge never sees a field without them.
      BtlCharaRemoveOthers(-1);
      opponents = 0;
      BtlLoopHooks loop = BtlGetLoopHooks();
      loop.enemyCount = [] { return opponents; };
      BtlSetLoopHooks(&loop);
      body();
    });
  }
  // The slot's character, with its model, on a cell; read by the scripted pads.
  SprObj* Place(int slot, int chara, int col, int row) {
    BtlCharaRemove(slot);
    BtlSetupSetKind(slot, 2);
    BtlSetupSetChara(slot, chara);
    if (slot > opponents) opponents = slot;
    SprObj* obj = BtlCharaEntry(slot, chara, col, row);
    EXPECT_NE(obj, nullptr) << "slot " << slot;
    return obj;
  }
  void Frames(int n) { LoopFrames(n); }
};
