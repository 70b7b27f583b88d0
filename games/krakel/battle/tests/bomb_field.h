// A battle without a world whose field is emptied, with the bombs, blasts and soft blocks
// installed: frames run the object pass (characters and bombs), then the blasts and the blocks, as
// the battle loop does.
#pragma once

#include <utility>
#include <vector>

#include "games/krakel/battle/btl_action.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/btl_walk.h"
#include "games/krakel/battle/tests/btl_harness.h"

class BombField : public BattleHarness {
 protected:
  static inline std::vector<std::pair<int, int>> softHits;  // (col * 100 + row, delay ticks)
  static inline std::vector<int> messages;                   // pop-up message ids in the order shown

  void Open(int mode, int type = 0) {
    Start(mode, type);
    for (int r = 0; r < BtlGetMapHeight(); ++r)
      for (int c = 0; c < BtlGetMapWidth(); ++c) FieldMapClearAttr(unsigned(c), unsigned(r), CELL_FLAGS);
    BtlFireCreatePool();
    BtlSoftBlockInit();
    BtlBombInstall();
    softHits.clear();
    BtlFireHooks fire{[](int col, int row, int delay) { softHits.emplace_back(col * 100 + row, delay); }, nullptr};
    BtlFireSetHooks(&fire);
    owner = Place(0, 0, 1, 1);
  }
  // A walled field whose owner carries one bomb and one blast length more than the type's start.
  void OpenArmed(int mode, int type) {
    Open(mode, type);
    Wall();
    BtlPsSetItem(0, kItemBombUp, 1);
    BtlPsSetItem(0, kItemFireUp, 1);
  }
  // An armed field with the player actions installed and their pop-up messages recorded.
  void OpenActing(int mode, int type) {
    OpenArmed(mode, type);
    BtlActionInstall();
    BtlCtrlHooks ctrl = BtlCtrlGetHooks();
    ctrl.message = [](int id, int, int) { messages.push_back(id); };
    BtlCtrlSetHooks(&ctrl);
    messages.clear();
  }
  void TearDown() override {
    BtlFireSetHooks(nullptr);
    BtlWalkSetHooks(nullptr);
    BtlStageSetSteps(nullptr);
    BtlFireDeletePool();
    BtlSoftBlockTerm();
    BattleHarness::TearDown();
  }
  // Frames of the object pass and the blasts.
  void Run(int n) {
    for (int f = 0; f < n; ++f) {
      BtlGatherPads(0);
      SprObjForEach(BtlGetLoopHooks().sprObjStep);
      BtlGetLoopHooks().fireUpdate();
      BtlGetLoopHooks().softUpdate();
    }
  }
  // Frames until the object's action becomes `action`; the frames run, or -1 after `limit`.
  int RunUntil(const SprObj* obj, int action, int limit = 400) {
    for (int f = 1; f <= limit; ++f) {
      Run(1);
      if (obj->action == action) return f;
    }
    return -1;
  }
  // Frames until no block on the field is in `state` any more; -1 after `limit`.
  int RunWhile(int state, int limit = 100) {
    for (int f = 1; f <= limit; ++f) {
      Run(1);
      bool any = false;
      for (int r = 0; r < BtlGetMapHeight(); ++r)
        for (int c = 0; c < BtlGetMapWidth(); ++c)
          if (const SoftBlock* b = BtlSoftBlockAt(c, r)) any = any || b->state == state;
      if (!any) return f;
    }
    return -1;
  }
  // A ring of hard blocks round the field.
  static void Wall() {
    const int w = BtlGetMapWidth(), h = BtlGetMapHeight();
    for (int c = 0; c < w; ++c) {
      Mark(c, 0, CELL_HARD);
      Mark(c, h - 1, CELL_HARD);
    }
    for (int r = 0; r < h; ++r) {
      Mark(0, r, CELL_HARD);
      Mark(w - 1, r, CELL_HARD);
    }
  }
  static bool Burning(int col, int row) { return FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_FIRE; }
  static void Mark(int col, int row, std::uint32_t bits) { FieldMapSetAttr(unsigned(col), unsigned(row), bits); }
  // A bomb of the owner set off at once: its explosion is laid out on the next frame.
  SprObj* Blast(int col, int row, int type, int power) {
    SprObj* b = BtlBombSet(owner, type, power, col, row);
    EXPECT_NE(b, nullptr);
    if (b) SprObjSetCounter(b, 0, SprObjGetFuse(b));
    return b;
  }

  SprObj* owner = nullptr;
};
