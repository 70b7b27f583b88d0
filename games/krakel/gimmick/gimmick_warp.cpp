// Warp holes: each hole keeps one destination among the other holes and draws a new one after
// every warp through it. The holes are drawn by the stage model; the unit marks their cells.
#include "games/krakel/gimmick/gimmick_unit.h"

#include <utility>

namespace gimmick {
namespace {

// Parameter bytes: 4 column, 5 row.
constexpr int kCol = 4, kRow = 5;
enum { kFromTable = 1, kReady = 2 };

int Holes() { return BtlStageGet() ? BtlStageGet()->def->gimmickCount : 0; }

// One of the other holes, each equally likely: a draw over the others, skipping the hole itself.
void ChooseDestination(GimmickObj* obj) {
  int d = Rand(100 * (Holes() - 1)) / 100;
  if (d >= obj->poolIndex) ++d;
  obj->attr = std::uint8_t(d);
}

void Create(GimmickObj* obj, const StageDef*) {
  if (State(obj) != kFromTable) return;
  SetState(obj, kReady);
  ChooseDestination(obj);
  // Keep-clear beside the hole too, so no soft block hides where a character comes up.
  MarkCross(Byte(obj, kCol), Byte(obj, kRow), kGimmickKeepClear, kKeepClear);
}

void Release(GimmickObj* obj) {
  if (State(obj) == 0) return;
  ClearCross(Byte(obj, kCol), Byte(obj, kRow), kGimmickKeepClear, kKeepClear);
  SetState(obj, 0);
}

int Hit(GimmickObj* obj, int col, int row) { return col == Byte(obj, kCol) && row == Byte(obj, kRow); }

void Used(GimmickObj* obj, int) {
  if (State(obj) == kReady) ChooseDestination(obj);
}

}  // namespace

const StageGimmickUnits kWarpUnits = {nullptr, Create, Release, nullptr, Hit, Used, nullptr, nullptr};

const GimmickEntry* WarpTable(int record) {
  static Table wide, small;
  if (!wide.Size()) {
    for (auto [c, r] : {std::pair{3, 7}, {7, 3}, {13, 5}, {19, 3}, {23, 7}})
      wide.Add(0, {0, kFromTable, 0, 0, std::uint8_t(c), std::uint8_t(r)});
    for (auto [c, r] : {std::pair{3, 5}, {7, 3}, {7, 7}, {11, 5}})
      small.Add(0, {0, kFromTable, 0, 0, std::uint8_t(c), std::uint8_t(r)});
  }
  return (record == 22 ? small : wide).Entries();
}

}  // namespace gimmick
