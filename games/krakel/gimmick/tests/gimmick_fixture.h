// A battle of one stage record with its gimmick units, on the battle harness: set-up and creation
// as the stage's set-up runs them, frame passes as the battle loop runs them, and scripted draws.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/tests/btl_harness.h"
#include "games/krakel/gimmick/gimmick.h"

class GimmickStage : public BattleHarness {
 protected:
  // The next draws (a test may queue them before Begin); with none queued, the engine's.
  static inline std::deque<int> draws;
  static inline std::vector<int> sounds;

  // The stage record set up as the battle's loader leaves it, before the gimmick step.
  void Open(int record) {
    Start(kBtlModeStory, record);
    BtlStageGet()->gameType = std::int16_t(record);
  }
  void Begin(int record) {
    Open(record);
    sounds.clear();
    GimmickSetRand([](int n) {
      if (draws.empty()) return int(vlibRand(n));
      const int d = draws.front();
      draws.pop_front();
      return d;
    });
    BtlSetSeListener([](int se) { sounds.push_back(se); });
    BtlFireCreatePool();
    BtlStageInitGimmicks();
  }
  void TearDown() override {
    BtlFireDeletePool();
    BtlSetSeListener(nullptr);
    GimmickSetRand(nullptr);
    draws.clear();
    BattleHarness::TearDown();
  }

  GimmickObj* Obj(int index) {
    return static_cast<GimmickObj*>(BtlStageGetGimmickPool()->GetItem(index));
  }
  template <typename Fn>
  void ForEachLive(Fn fn) {
    ObjPool* pool = BtlStageGetGimmickPool();
    for (void* e = pool->First(); e; e = pool->Next(e)) fn(static_cast<GimmickObj*>(e));
  }
  int Byte(int index, int i) {
    return reinterpret_cast<const std::uint8_t*>(Obj(index))[offsetof(GimmickObj, poolIndex) + std::size_t(i)];
  }
  int Get16(int index, int i) { return std::int16_t(Byte(index, i) | Byte(index, i + 1) << 8); }
  int State(int index) { return Obj(index)->state; }
  int Attr(int index) { return Obj(index)->attr; }
  // Gimmick frame passes.
  void Pass(int n) {
    for (int i = 0; i < n; ++i) BtlStageUpdateGimmicks();
  }
  static std::uint32_t Cell(int col, int row) { return FieldMapGetAttr(unsigned(col), unsigned(row)); }
};
