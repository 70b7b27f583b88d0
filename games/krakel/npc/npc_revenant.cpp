// The brain of a computer slot's revenant: it walks the outside of the arena towards a target
// or a random point and throws bombs in.
#include <cstdlib>

#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_revenant.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "games/krakel/npc/npc_brain.h"

namespace {

struct RevenantLevel {
  std::uint16_t aimWait;   // frames
  std::uint16_t throwWait; // frames
  std::int16_t choose;     // out of 256: a target is chosen when this fails
  std::int16_t holdThrow;  // out of 256: an aimed throw is refused when this passes
};
constexpr RevenantLevel kRevenantLevels[4] = {{120, 1, 253, 253}, {90, 5, 230, 230}, {60, 10, 204, 204}, {30, 30, 128, 128}};

constexpr int kAimShift = 1365;   // 1/4096 cell: the point the revenant measures from
constexpr int kNear = 256;        // 1/4096 cell: close enough along the edge
constexpr int kGuardLimit = 60;   // frames
constexpr std::uint16_t kPadThrow = 0x10, kPadFar = 0x20;
constexpr int kMayMove = 1, kMayThrow = 2;

const RevenantLevel& LevelOf(const BtlNpc& npc) { return kRevenantLevels[npc.level & 3]; }

// From the revenant's phase: ready or lifting it may move, aiming it may also throw.
int Abilities(const SprObj* obj) {
  switch (BtlRvGetPhase(obj->kind)) {
    case 1: return kMayMove;
    case 3: return kMayMove | kMayThrow;
    default: return 0;
  }
}

int AlongEdge(int at, int to, int less, int more) {
  const int distance = std::abs(at - to);
  if (distance <= kNear) return 0;
  return (at < to ? less : more) | (distance >= kCellUnits ? kPadFar : 0);
}

// Facing 0 and 2: the point lies across the arena, so the way goes round a corner.
int CrossVertical(int facing, int x, int px, int mx) {
  if (facing == 0) return px <= mx ? (x < mx ? 0x21 : 0x22) : (x <= mx ? 0x28 : 0x21);
  return px > mx ? (x > mx ? 0x24 : 0x28) : (x < mx ? 0x24 : 0x22);
}

int CrossHorizontal(int facing, int y, int py, int my) {
  const int turn = facing == 1 ? 0x22 : 0x28;
  return py > my ? (y > my ? turn : 0x21) : (y < my ? turn : 0x24);
}

bool AimedThrow(const BtlNpc& npc, const SprObj* obj) {
  if (NpcChance(LevelOf(npc).holdThrow)) return false;
  const int d = SprObjGetDir(obj) & 3;
  const int cx = (obj->x + kAimShift) >> kCellShift, cy = (obj->y + kAimShift) >> kCellShift;
  const BtlDirStep& s = kBtlDirSteps[d];
  const std::uint32_t near = FieldMapGetAttr(unsigned(cx + 2 * s.col), unsigned(cy + 2 * s.row));
  const unsigned fx = unsigned(cx + 3 * s.col), fy = unsigned(cy + 3 * s.row);
  const std::uint32_t far = FieldMapGetAttr(fx, fy);
  if ((near | far) & npc.rvTargets) return true;
  return (far & CELL_FIRE) || FieldMapGetLayer(npc.slot, fx, fy) < 16;
}

int AimMove(BtlNpc& npc, const SprObj* obj) {
  const SprObj* target = BtlCharaFind(npc.rvTarget);
  int move = 0;
  if (target && BtlPsGetState(npc.rvTarget) == kPsInPlay) {
    if (npc.rvAimWait > 0) --npc.rvAimWait;
    move = NpcEdgeMove(obj->x, obj->y, SprObjGetDir(obj), target->x, target->y);
  }
  if (move == 0) npc.rvAimWait = std::uint16_t(RandRange(15, 30) + LevelOf(npc).aimWait);
  return move;
}

// A random attackable opponent other than the hunted one; false when there is none.
bool ChooseOther(BtlNpc& npc) {
  int list[4], n = 0;
  for (int slot = 0; slot < 4; ++slot)
    if (slot != npc.target && BtlPsGetReturnTime(slot) <= kGuardLimit && BtlPsGetState(slot) == kPsInPlay &&
        (npc.rvTargets & (1u << slot)))
      list[n++] = slot;
  if (n == 0) return false;
  npc.rvTarget = std::int8_t(list[RandRange(0, n - 1)]);
  return true;
}

// The brain steers by the field's directions (down +y, left -x, up -y, right +x), but the edge
// walk takes only left and right as seen from outside the arena. A direction along the edge
// becomes the side that walks that way; one across it (the way to the far half) walks round the
// nearer corner of the revenant's half. Other bits pass unchanged.
std::uint16_t ForEdgeWalk(const SprObj* obj, std::uint16_t pad) {
  const int facing = SprObjGetDir(obj), dirs = pad & 0xf;
  if (dirs == 0 || facing < 0 || facing > 3) return pad;
  const bool horizontal = facing == 0 || facing == 2;
  const int half = horizontal ? BtlGetMapWidth() / 2 * kCellUnits : BtlGetMapHeight() / 2 * kCellUnits;
  const int at = horizontal ? obj->x : obj->y;
  const int forward = horizontal ? 8 : 1, back = horizontal ? 2 : 4;
  const int way = dirs & forward ? 1 : dirs & back ? -1 : at < half ? -1 : 1;
  // Seen from outside, right runs clockwise: towards -x on the top edge, -y on the right one.
  const int right = facing == 0 || facing == 1 ? -way : way;
  return std::uint16_t((pad & ~0xfu) | (right > 0 ? 8u : 2u));
}

}  // namespace

int NpcEdgeMove(int x, int y, int facing, int px, int py) {
  x += kAimShift;
  y += kAimShift;
  const int mx = BtlGetMapWidth() / 2 * kCellUnits + kAimShift, my = BtlGetMapHeight() / 2 * kCellUnits + kAimShift;
  switch (facing) {
    case 0:
      if (py > my) return CrossVertical(0, x, px, mx);
      return AlongEdge(x, px, 8, 2);
    case 2:
      if (py < my) return CrossVertical(2, x, px, mx);
      return AlongEdge(x, px, 8, 2);
    case 1:
      if (px < mx) return CrossHorizontal(1, y, py, my);
      return AlongEdge(y, py, 1, 4);
    case 3:
      if (px > mx) return CrossHorizontal(3, y, py, my);
      return AlongEdge(y, py, 1, 4);
    default: return kPadFar;
  }
}

void NpcRevenantTarget(BtlNpc& npc) {
  if (npc.rvRetarget) {
    if (!(npc.rvTarget >= 0 && BtlPsGetReturnTime(npc.rvTarget) > kGuardLimit)) {
      --npc.rvRetarget;
      return;
    }
    npc.rvTarget = -1;
    npc.rvRetarget = 0;
  }
  npc.rvRetarget = std::uint16_t(RandRange(60, 120));
  if (!NpcChance(LevelOf(npc).choose)) {
    if (BtlPsGetReturnTime(npc.target) <= kGuardLimit && int(vlibRand(256)) + 1 <= 128) {
      npc.rvTarget = npc.target;
      return;
    }
    if (ChooseOther(npc)) return;
  }
  npc.rvTarget = -1;
  npc.rvGoalX = std::uint8_t(RandRange(1, BtlGetMapWidth() - 2));
  npc.rvGoalY = std::uint8_t(RandRange(1, BtlGetMapHeight() - 2));
}

void NpcRevenant(BtlNpc& npc) {
  const SprObj* obj = npc.chara;
  const int may = Abilities(obj);
  npc.padDir = npc.padButtons = 0;
  NpcRevenantTarget(npc);
  if (npc.rvTarget >= 0) {
    if ((may & kMayThrow) && AimedThrow(npc, obj)) {
      npc.padDir = kPadThrow;
      return;
    }
    if (may & kMayMove) npc.padDir = std::uint16_t(AimMove(npc, obj));
  } else if (may & kMayMove) {
    npc.padDir = std::uint16_t(NpcEdgeMove(obj->x, obj->y, SprObjGetDir(obj), npc.rvGoalX * kCellUnits, npc.rvGoalY * kCellUnits));
  }
  if ((may & kMayThrow) && !(npc.padDir & kPadFar) && npc.rvThrowWait == 0)
    npc.rvThrowWait = std::uint16_t(LevelOf(npc).throwWait + RandRange(15, 45));
  if (npc.rvThrowWait && --npc.rvThrowWait == 0) npc.padDir = kPadThrow;
  npc.padDir = ForEdgeWalk(obj, npc.padDir);
}
