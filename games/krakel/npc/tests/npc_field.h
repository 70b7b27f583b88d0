// A battle harness whose field a test lays out: an open field of w x h cells inside a ring of hard
// blocks, every danger layer clear, and the computer-player block created for the slots placed.
#pragma once

#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/tests/btl_harness.h"
#include "games/krakel/npc/npc_brain.h"

class NpcField : public BattleHarness {
 protected:
  // Every test draws from the generator as it would alone in its own process, whatever ran before.
  void SetUp() override {
    BattleHarness::SetUp();
    vlibRandMain = kEngineVersion;
  }
  void Open(int w, int h, int mode = kBtlModeVersus) {
    Start(mode, 21);
    FieldMapFree();
    ASSERT_EQ(FieldMapCreate(std::uint16_t(w), std::uint16_t(h), -1), 0);
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1) FieldMapSetAttr(unsigned(x), unsigned(y), CELL_HARD);
    for (int layer = 0; layer < kFieldLayers; ++layer) FieldMapSelectLayer(layer, 0, 0);
  }
  void TearDown() override {
    BtlNpcDelete();
    BtlNpcSetActHook(nullptr);
    BtlStageSetSteps(nullptr);
    BattleHarness::TearDown();
  }
  // A computer player of the level at a cell's centre, with its record made afresh.
  BtlNpc& Npc(int slot, int chara, int x, int y, int level = 0) {
    Place(slot, chara, x, y);
    BtlSetupSetNpcLevel(slot, level);
    if (!BtlNpcGetBlock()) BtlNpcCreate();
    BtlNpcInit(slot);
    BtlNpc& npc = *BtlNpcGet(slot);
    npc.chara = BtlPsGetObj(slot);
    npc.cellX = std::uint8_t(x);
    npc.cellY = std::uint8_t(y);
    return npc;
  }
  // Puts the character of the record (ox, oy) away from its cell's centre, in 1/4096 cell.
  static void Offset(BtlNpc& npc, int x, int y, int ox, int oy) {
    npc.chara->x = x * 4096 + 2048 + ox;  // the centre where the battle places a character
    npc.chara->y = y * 4096 + 1792 + oy;
    ASSERT_EQ(SprObjGetOffsetX(npc.chara), ox);
    ASSERT_EQ(SprObjGetOffsetY(npc.chara), oy);
  }
  // Draws until the next vlibRand(n) answers `value`, leaving the generator just before it.
  static void RandAhead(int n, std::uint32_t value) {
    for (;;) {
      const std::uint32_t saved = vlibRandMain;
      if (vlibRand(n) == value) {
        vlibRandMain = saved;
        return;
      }
    }
  }
};
