// Walking on the grid. Positions are 1/4096 cell; a character rests at (col + 1/2, row + 7/16)
// of its cell and its box reaches 2048 down and left, 1792 up and right of the position.
#include "games/krakel/battle/btl_walk.h"

#include <cstdlib>

#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "platform/kernel/log.h"

namespace {

// Turns pad bits into grid movement and handles what follows from it: sliding round corners,
// ledges, gimmick cells, jumps and landings. A step goes from SprObjWalkByPad through SprObjWalk,
// where SprObjMove works out the velocity, SprObjMoveDir probes the cells ahead and the move
// function commits the position. Two pieces of state tie the parts together: the object's cellBit
// in the field map, cleared before a position changes and set after it, and enteredCell, which
// keeps a gimmick from acting again until the object changes cell. Bombs, burning and stunning are
// reached through the hooks, and an empty hook is skipped.
BtlWalkHooks gHooks{};

// Gimmick families as the stage definitions number them; walking has no special case for the
// families not listed here.
constexpr int kFamilyWarp = 1, kFamilyConveyor = 2, kFamilyStop = 3, kFamilySpeed = 5, kFamilyStopAll = 8;
constexpr int kFamilyFan = 9, kFamilyBelt = 11, kFamilySuper = 12;
constexpr int kLineMax = 1791;       // offsets within which a wall ahead stops the walk
constexpr int kCentre = 512;         // the centre rule: offsets below this in size
constexpr std::uint32_t kCellSolid = CELL_SOFT | CELL_HARD | CELL_PBLOCK | CELL_NOWALK | CELL_WALL;
// Differs from kCellSolid in two bits: CELL_NOBOMB refuses a landing though it does not shorten a
// jump, while CELL_WALL shortens a jump but does not refuse a landing.
constexpr std::uint32_t kLandBlocked = CELL_SOFT | CELL_HARD | CELL_PBLOCK | CELL_NOWALK | CELL_NOBOMB;
constexpr int kCrushBounces = 41;    // a flight bouncing on past this crushes its character
constexpr int kArcLedge = 2, kArcJump = 3;
constexpr int kLedgeTicks = 16, kJumpTicks = 40;
constexpr int kMsgSpeedUp = 24, kMsgSpeedDown = 25, kMsgPause = 26, kMsgSuper = 32;
constexpr int kSeSpeedUp = 20, kSeSpeedDown = 21;
constexpr int kStateLift = 1, kStateStun = 5, kStateDrop = 6, kStateJump = 7, kStatePause = 37;
constexpr int kStateWarpSink = 50, kStateWarpRise = 51;
constexpr int kDasher = 21, kStateDashFirst = 44, kStateDashLast = 46, kDashKnockCells = 3;

bool IsChara(const SprObj* obj) { return obj->kind <= 10; }
int Col(const SprObj* obj) { return obj->x >> kCellShift; }
int Row(const SprObj* obj) { return obj->y >> kCellShift; }
std::uint32_t CellOf(const SprObj* obj) { return FieldMapGetAttr(unsigned(Col(obj)), unsigned(Row(obj))); }

// Speed in 1/4096 cell per step. Diseases 2 and 3 replace the normal speed altogether, with a
// quarter and a thirty-second of a cell, so speed items have no effect meanwhile.
int SpeedOf(const SprObj* obj) {
  if (IsChara(obj)) {
    const int disease = BtlPsGetDisease(obj->slot);
    if (disease == 2) return 1024;
    if (disease == 3) return 128;
  }
  return SprObjGetSpeed(obj);
}

// The conveyor's push kept by the character's side of the cell.
void FilterPush(int attr, const SprObj* obj, int& px, int& py) {
  // On attributes 4 to 11 one axis of the push survives, chosen by the side of the rest line the
  // character is on, which leads it round the bend. With attribute 4 and oy = -300 px is dropped
  // and py kept; from oy = 0 on it is the reverse. Attributes 12 to 15 give no push, and other
  // values leave both axes as they are.
  const int ox = SprObjGetOffsetX(obj), oy = SprObjGetOffsetY(obj);
  switch (attr) {
    case 4: case 8: (oy < 0 ? px : py) = 0; break;
    case 5: case 9: (ox > 0 ? py : px) = 0; break;
    case 6: case 10: (oy > 0 ? px : py) = 0; break;
    case 7: case 11: (ox < 0 ? py : px) = 0; break;
    default:
      if (attr >= 12 && attr <= 15) px = py = 0;
  }
}

// The push this object gets in this step. On conveyor and belt cells event 0 lets the gimmick set
// the push, which is why it is read a second time and then zeroed, so that the next object does
// not inherit it. On other families the stage-wide push is used and left in place.
void StagePush(SprObj* obj, int& px, int& py) {
  px = BtlStageGetPushX();
  py = BtlStageGetPushY();
  const int family = BtlStageGetGimmickFamily();
  const bool monster = obj->type >= 10;
  if (family == kFamilyFan && monster) px = py = 0;
  if (family != kFamilyConveyor && family != kFamilyBelt) return;
  if ((obj->action == 0 || obj->action == kStateLift) && (CellOf(obj) & CELL_GIMMICK)) {
    const int kind = BtlStageGetGimmickAt(Col(obj), Row(obj));
    if (kind >= 0) BtlStageCallGimmick(0, kind);
    px = BtlStageGetPushX();
    py = BtlStageGetPushY();
    FilterPush(BtlStageGetGimmickAttr(Col(obj), Row(obj)), obj, px, py);
    BtlStageSetPushX(0);
    BtlStageSetPushY(0);
  }
  // Done after the event and the reset, so a monster still triggers the gimmick and still uses up
  // the push, but is not moved by it.
  if (monster) px = py = 0;
}

// Directions are 0 down, 1 left, 2 up, 3 right, so odd ones are horizontal. A horizontal part wins
// over a vertical one, and no movement gives -1.
int DirOf(int vx, int vy) { return vx < 0 ? 1 : vx > 0 ? 3 : vy < 0 ? 2 : vy > 0 ? 0 : -1; }

// The point a direction's margin away along its axis.
void Margin(const SprObj* obj, int dir, std::int32_t& x, std::int32_t& y) {
  (dir & 1 ? x : y) += SprObjGetEdge(obj, dir);
}

// Shifting rounds towards minus infinity, so a point at -1 lies in cell -1 and not in cell 0; a
// step over the left or top edge therefore counts as a new cell.
bool SameCell(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
  return ax >> kCellShift == bx >> kCellShift && ay >> kCellShift == by >> kCellShift;
}

// SprObjMoveDir reads the answer as a ledge below 0 and free at 0; among the positive ones, 1, 3
// and 5 get their own treatment in Ahead.
int Hit(const SprObj* obj, std::int32_t px, std::int32_t py) {
  return SprObjHitTest(obj, obj->x, obj->y, px - obj->x, py - obj->y);
}

// The second modulo brings negative cells back into the field: -1 on a width of 27 gives 26. A
// span of 0 leaves the value alone.
int WrapCell(int v, int span) { return span > 0 ? ((v % span) + span) % span : v; }

// A positive answer of the point ahead: kicks and burns first, then blocked or on to the corners
// (-1 when the corners decide).
int Ahead(SprObj* obj, int dir, int hit, std::int32_t mx, std::int32_t my, std::int32_t px, std::int32_t py, int second) {
  const int col = WrapCell(px >> kCellShift, BtlGetMapWidth()), row = WrapCell(py >> kCellShift, BtlGetMapHeight());
  // Only the first probe of a step may kick. Corner slides and the trial probe of a diagonal pass
  // second as 1, so they never set a bomb moving.
  if (!second && IsChara(obj) && hit == 3) {
    SprObj* bomb = SprObjFindBombAt(col, row);
    if (bomb && obj->type == 27 && BtlPsGetBossKick(obj->slot)) {
      if (gHooks.knockBomb) gHooks.knockBomb(bomb, dir, 4);
      return 0;
    }
    // Unlike the knock above, a kick does not free the way: the code falls through to the blocked
    // answer, and the character stands still for this step.
    if (bomb && BtlPsGetItem(obj->slot, kItemKick) > 0 && gHooks.kickBomb) gHooks.kickBomb(obj, bomb, dir);
  }
  if (hit == 5) {
    if (gHooks.burnSoft) gHooks.burnSoft(col, row);
    return 0;
  }
  if (hit != 1) return kProbeBlocked;
  // The offsets are those of the position after the step. Within 1791 of the rest point on both
  // axes the wall simply blocks; further out, at 2000 say, the character overlaps a neighbouring
  // cell and the corner probes decide whether it can slide.
  const int ox = SprObjOffsetOfX(obj, mx), oy = SprObjOffsetOfY(obj, my);
  return std::abs(ox) <= kLineMax && std::abs(oy) <= kLineMax ? kProbeBlocked : -1;
}

// The hook runs while partner is still set, and partner is cleared afterwards. Outside the lift
// state nothing is touched.
void LetGoOfBomb(SprObj* obj) {
  if (obj->action != kStateLift) return;
  if (gHooks.dropHeldBomb) gHooks.dropHeldBomb(obj);
  obj->partner = nullptr;
}

void StartLedgeDrop(SprObj* obj, int dir) {
  if (obj->action == kStateLift) obj->partner = nullptr;
  // The walk has just marked this cell. The mark must go before y changes, or it would stay
  // behind; the flight then carries no mark until SprObjUpdateFlight lands it.
  FieldMapClearAttr(unsigned(Col(obj)), unsigned(Row(obj)), obj->cellBit);
  obj->y += kCellUnits;
  obj->z -= kCellUnits;
  SprObjSetAction(obj, kStateDrop);
  SprObjSetMoveDir(obj, dir);
  SprObjSetBounces(obj, 0);
  SprObjStartFlight(obj, kArcLedge, dir, 1, kLedgeTicks);
}

// The entry rule (a new cell) and the centre rule (near the rest point) of the gimmick cells.
bool EntryRule(SprObj* obj) {
  // The flag is set even when the answer is false, so asking uses up the cell: walking calls skip
  // it until SprObjMoveTo sees a change of cell. Callers therefore test first whether there is a
  // gimmick at all.
  obj->chara.enteredCell = 1;
  return !SameCell(obj->x, obj->y, obj->prevX, obj->prevY);
}
bool CentreRule(SprObj* obj) {
  obj->chara.enteredCell = 1;
  return std::abs(SprObjGetOffsetX(obj)) < kCentre && std::abs(SprObjGetOffsetY(obj)) < kCentre;
}

void Warp(SprObj* obj) {
  int col = 0, row = 0;
  const int index = BtlStageGetGimmickIndexAt(Col(obj), Row(obj));
  if (index < 0 || !BtlStageQueryGimmick(index, &col, &row) || !EntryRule(obj)) return;
  LetGoOfBomb(obj);
  SprObjSetAction(obj, kStateWarpSink);
  SprObjSetCounter(obj, 0, 60);
  UpdateAct(obj, 0);
  // Snaps to the rest point of the same cell: x = 10000 becomes 8192 + 2048 = 10240. As the cell
  // does not change, enteredCell stays set and the warp does not start again.
  SprObjMoveTo(obj, (obj->x & ~4095) + 2048, (obj->y & ~4095) + 1792, obj->z);
}

// Uses no entry rule and leaves enteredCell alone, so it can act on step after step within one
// cell.
void Stop(SprObj* obj) {
  LetGoOfBomb(obj);
  SprObjSetAction(obj, 0);
  SprObjSetCounter(obj, 0, 0);
  UpdateAct(obj, 0);
}

void SpeedCell(SprObj* obj) {
  if (BtlStageGetGimmickAt(Col(obj), Row(obj)) < 0) return;
  const int attr = BtlStageGetGimmickAttr(Col(obj), Row(obj));
  if (attr == 0) {
    if (!CentreRule(obj)) return;
    SprObjSetAction(obj, kStatePause);
    SprObjSetCounter(obj, 0, 120);
    BtlCtrlMessage(obj, kMsgPause);
    return;
  }
  if (!EntryRule(obj)) return;
  const int before = SprObjGetSpeed(obj);
  // The attribute replaces the speed items instead of adding to them, with 3 as neutral: 5 gives
  // two ups and no downs, 1 gives no ups and two downs. SprObjUpdateSpeed must follow for the new
  // counts to take effect, and the old speed is saved beforehand to choose message and sound; an
  // equal speed counts as faster.
  BtlPsSetItem(obj->slot, kItemSpeedUp, attr > 3 ? attr - 3 : 0);
  BtlPsSetItem(obj->slot, kItemSpeedDown, attr < 3 ? 3 - attr : 0);
  SprObjUpdateSpeed(obj);
  BtlStageCallGimmick(0, BtlStageGetGimmickAt(Col(obj), Row(obj)));
  const bool slower = SprObjGetSpeed(obj) < before;
  BtlCtrlMessage(obj, slower ? kMsgSpeedDown : kMsgSpeedUp);
  BtlPlaySe(slower ? kSeSpeedDown : kSeSpeedUp);
}

void SuperCell(SprObj* obj) {
  const int kind = BtlStageGetGimmickAt(Col(obj), Row(obj));
  if (kind < 0 || !EntryRule(obj)) return;
  BtlStageCallGimmick(0, kind);
  // Read after event 0, so a change made by the gimmick counts. Values 5 to 9 become special bombs
  // 9 to 13, and others clear it. With 7 the bomb becomes 11, and entering another 7 stops at the
  // comparison, so no message repeats. 0 falls back to the character's number modulo 5, and 32
  // changes nothing.
  int b = BtlStageGetGimmickAttr(Col(obj), Row(obj));
  if (b == 0) b = BtlSetupGetChara(obj->slot) % 5;
  if (b == 32 || b + 4 == obj->chara.specialBomb) return;
  obj->chara.specialBomb = std::uint8_t(b >= 5 && b <= 9 ? b + 4 : 0);
  BtlCtrlMessage(obj, kMsgSuper);
}

bool Solid(int col, int row) {
  return (FieldMapGetAttr(unsigned(col), unsigned(row)) & kCellSolid) || BtlStageOnRaisedGimmick(col, row);
}

// Character 21 dashing through bombs knocks the one it stands on three cells off to a side.
void KnockAside(SprObj* obj) {
  if (obj->type != kDasher || obj->action < kStateDashFirst || obj->action > kStateDashLast) return;
  if (BtlStageGetGimmickFamily() == kFamilyStopAll && (CellOf(obj) & CELL_GIMMICK)) return;
  SprObj* bomb = SprObjFindBombAt(Col(obj), Row(obj));
  if (!bomb || !gHooks.knockBomb) return;
  // Adding 1 or 3 modulo 4 turns the facing by a quarter either way: facing down (0) the bomb goes
  // left (1) or right (3). The random number is drawn only once a bomb and a hook are known to
  // exist.
  const int side = RandRange(0, 1) ? 1 : 3;
  gHooks.knockBomb(bomb, (SprObjGetDir(obj) + side) & 3, kDashKnockCells);
}

}  // namespace

// The hooks are copied, so the caller's struct need not outlive the call; null empties them.
void BtlWalkSetHooks(const BtlWalkHooks* hooks) { gHooks = hooks ? *hooks : BtlWalkHooks{}; }
const BtlWalkHooks& BtlWalkGetHooks() { return gHooks; }

// Adds the push only along the walking axis, and the returned direction is that of the sum: speed
// 256 to the right against a push of -300 gives -44, so the result is 1. Without a direction the
// push alone moves the object. Calling this is not free of effects, since it stores the speed and
// may fire a gimmick's event.
int SprObjMove(SprObj* obj, int dir, int* vx, int* vy) {
  *vx = *vy = 0;
  if (!obj) return -1;
  const int s = SpeedOf(obj);
  BtlPsSetSpeed(obj->slot, s);
  int px = 0, py = 0;
  StagePush(obj, px, py);
  if (dir < 0 || dir > 3) {
    *vx = px;
    *vy = py;
  } else {
    *vx = s * kBtlDirSteps[dir].col + (dir & 1 ? px : 0);
    *vy = s * kBtlDirSteps[dir].row + (dir & 1 ? 0 : py);
  }
  return DirOf(*vx, *vy);
}

int SprObjMoveDir(SprObj* obj, int dir, int dx, int dy, int second) {
  if (!obj || dir < 0 || dir > 3) return 0;
  const std::int32_t mx = obj->x + dx, my = obj->y + dy;
  std::int32_t px = mx, py = my;
  Margin(obj, dir, px, py);
  // Nothing can be hit while the front edge stays inside the object's own cell. Resting at 2048
  // and walking right with a reach of 1792, a step of 255 ends at 4095 and is free; 256 reaches
  // 4096 and is probed.
  if (SameCell(px, py, obj->x, obj->y)) return 0;
  const int hit = Hit(obj, px, py);
  if (hit < 0) return kProbeLedge;
  if (hit > 0) {
    const int answer = Ahead(obj, dir, hit, mx, my, px, py, second);
    if (answer >= 0) return answer;
  }
  int bits = 0;
  for (int side = 0; side < 2; ++side) {
    std::int32_t cx = px, cy = py;
    // Bit 0 stands for the corner towards dir - 1 and bit 1 for the one towards dir + 1: walking
    // right, bit 0 is the upper corner and bit 1 the lower. Any non-zero answer blocks a corner, a
    // ledge included.
    Margin(obj, (dir + (side ? 1 : 3)) & 3, cx, cy);
    if (Hit(obj, cx, cy) != 0) bits |= 1 << side;
  }
  return bits;
}

int SprObjWalk(SprObj* obj, int a, SprMoveFn move) {
  if (!obj) return -1;
  int vx = 0, vy = 0;
  int r = SprObjMove(obj, a, &vx, &vy);
  if (r < 0) {
    if (a >= 0) SprObjSetDir(obj, a);
    return -1;
  }
  // Type 29 advances only between 0.66 and 1.5 of its motion time; outside that it neither moves
  // nor turns.
  if (BtlSetupGetGameType() == 14 && BtlSetupGetMode() != kBtlModeVersus && obj->kind == 1 && obj->type == 29) {
    const float t = BtlCharaMotionTime(obj);
    if (t < 0.66f || t > 1.5f) return -1;
  }
  const int p = SprObjMoveDir(obj, r, vx, vy, 0);
  if (p & 3) {
    if ((p & 3) != 3) {
      // One blocked corner turns the step away from it: walking right (3) with the upper corner
      // blocked gives (3 + 1) & 3 = 0, down. The velocity is then worked out anew for that
      // direction.
      r = (r + ((p & 3) == 1 ? 1 : 3)) & 3;
      SprObjMove(obj, r, &vx, &vy);
    }
    if (SameCell(obj->x, obj->y, obj->x + vx, obj->y + vy)) {
      // Sliding round a corner stops on the rest line instead of crossing it.
      const int ox0 = SprObjGetOffsetX(obj), ox1 = SprObjOffsetOfX(obj, obj->x + vx);
      const int oy0 = SprObjGetOffsetY(obj), oy1 = SprObjOffsetOfY(obj, obj->y + vy);
      // With ox0 = -100 and vx = 256, ox1 is 156, so vx shrinks to 100 and the step ends exactly
      // on the line.
      if ((ox0 < 0 && ox1 > 0) || (ox0 > 0 && ox1 < 0)) vx -= ox1;
      if ((oy0 < 0 && oy1 > 0) || (oy0 > 0 && oy1 < 0)) vy -= oy1;
    }
    // The turned step must be wholly free; a wall, a corner or a ledge there cancels the movement.
    if (SprObjMoveDir(obj, r, vx, vy, 1) != 0) r = -1;
  }
  if (r >= 0) {
    SprObjSetMoveDir(obj, r);
    move(obj, obj->x + vx, obj->y + vy, obj->z);
    if (p & kProbeLedge) StartLedgeDrop(obj, r);
  }
  // Facing follows the direction really taken, slides included. When blocked the character still
  // turns to the input, and without input a stopped one keeps its facing.
  if (a >= 0) SprObjSetDir(obj, r >= 0 ? r : a);
  return r;
}

// Expects b to be the direction after a, as in 0,1 or 3,0. It tries the axis not walked last, so
// open ground gives a staircase. If the corner on the old axis's side is blocked it stays on the
// old axis, because SprObjWalk would otherwise slide away from it, against the other held
// direction.
int SprObjWalkDiagonal(SprObj* obj, int a, int b, SprMoveFn move) {
  if (!obj) return -1;
  const bool wasA = SprObjGetPrevMoveDir(obj) == a;
  const int probe = wasA ? b : a;
  int vx = 0, vy = 0;
  const int r = SprObjMove(obj, probe, &vx, &vy);
  const int p = r < 0 ? 0 : SprObjMoveDir(obj, r, vx, vy, 1);
  if (wasA) return SprObjWalk(obj, p & 1 ? a : b, move);
  return SprObjWalk(obj, p & 2 ? b : a, move);
}

int SprObjWalkByPad(SprObj* obj, int bits) {
  if (!obj) return -1;
  int r = -1;
  const bool given = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 3 || bits == 6 || bits == 9 || bits == 12;
  switch (bits) {
    case 1: r = SprObjWalk(obj, 0, SprObjMoveTo); break;
    case 2: r = SprObjWalk(obj, 1, SprObjMoveTo); break;
    case 4: r = SprObjWalk(obj, 2, SprObjMoveTo); break;
    case 8: r = SprObjWalk(obj, 3, SprObjMoveTo); break;
    case 3: r = SprObjWalkDiagonal(obj, 0, 1, SprObjMoveTo); break;
    case 6: r = SprObjWalkDiagonal(obj, 1, 2, SprObjMoveTo); break;
    case 12: r = SprObjWalkDiagonal(obj, 2, 3, SprObjMoveTo); break;
    case 9: r = SprObjWalkDiagonal(obj, 3, 0, SprObjMoveTo); break;
    default:
      // Opposed or tripled bits, such as 5 or 7, count as no input. The walk still runs so that a
      // push can carry the object.
      r = SprObjWalk(obj, -1, SprObjMoveTo);
      SprObjSetCounter(obj, 4, 0);
  }
  if (r >= 0 && (CellOf(obj) & CELL_GIMMICK)) SprObjOnGimmick(obj, 1);
  // A held direction keeps the walking motion going even when the way is blocked.
  if (obj->action != kStateStun) BtlCtrlWalkMotion(obj, r >= 0 || given);
  KnockAside(obj);
  if (r < 0) obj->latchDir = 0;
  return r;
}

void SprObjMoveTo(SprObj* obj, std::int32_t x, std::int32_t y, std::int32_t z) {
  if (!obj) return;
  const int col = Col(obj), row = Row(obj);
  FieldMapClearAttr(unsigned(col), unsigned(row), obj->cellBit);
  const int w = BtlGetMapWidth() * kCellUnits, h = BtlGetMapHeight() * kCellUnits;
  const bool floating = obj->type == 28 && BtlPsGetItem(obj->slot, kItemSpeedUp) == 7;
  if (!floating && w > 0 && h > 0) {
    // Adding the size first lets a position up to one field below zero wrap: on 27 columns w is
    // 110592, and -100 becomes 110492.
    x = (x + w) % w;
    y = (y + h) % h;
  }
  SprObjSetPos(obj, x, y, z);
  const bool unmarked = (obj->type == 28 && (z <= 0 || floating)) || (obj->type == 29 && obj->mode == 4) ||
                        (obj->type == 31 && obj->mode == 3);
  if (!unmarked) FieldMapSetAttr(unsigned(Col(obj)), unsigned(Row(obj)), obj->cellBit);
  if (Col(obj) != col || Row(obj) != row) {
    obj->chara.enteredCell = 0;
    if (IsChara(obj)) SprObjTraceCell(obj);
  }
}

void SprObjTraceCell(const SprObj* obj) {
  platform::logf("krakel: slot %d cell %d %d vcount %d", obj->slot, Col(obj), Row(obj), vlibGetVcount());
}

void SprObjOnGimmick(SprObj* obj, int once) {
  if (!obj || (once && obj->chara.enteredCell)) return;
  const bool hero = obj->type <= 9;
  const int kind = BtlStageGetGimmickAt(Col(obj), Row(obj));
  switch (BtlStageGetGimmickFamily()) {
    case kFamilyWarp:
      if (hero) Warp(obj);
      break;
    case kFamilyStop:
      // Matches the family 3 case of BtlStageOnRaisedGimmick: a cell without its object or with a
      // non-zero attribute stops the walker.
      if (kind < 0 || BtlStageGetGimmickAttr(Col(obj), Row(obj)) != 0) Stop(obj);
      break;
    case kFamilyStopAll: Stop(obj); break;
    case kFamilySpeed:
      if (hero) SpeedCell(obj);
      break;
    case kFamilyBelt:
      if (EntryRule(obj) && kind >= 0 && BtlStageGetGimmickAttr(Col(obj), Row(obj)) == 16) BtlStageCallGimmick(1, kind);
      break;
    case kFamilySuper:
      if (hero) SuperCell(obj);
      break;
    default: break;
  }
}

int SprObjJumpLength(const SprObj* obj, int dir) {
  if (!obj || dir < 0 || dir > 3) return 0;
  const int col = Col(obj), row = Row(obj), w = BtlGetMapWidth(), h = BtlGetMapHeight();
  // Next to the border the jump stays on the spot: with 11 rows, a downward jump from row 9 on has
  // length 0.
  const bool last = (dir == 0 && row >= h - 2) || (dir == 1 && col <= 1) || (dir == 2 && row <= 1) ||
                    (dir == 3 && col >= w - 2);
  if (last) return 0;
  const BtlDirStep s = kBtlDirSteps[dir];
  // The far cell is tried first and the one between is not looked at, so a jump of two clears an
  // obstacle. Only when the far cell is solid does the near one matter.
  if (!Solid(WrapCell(col + 2 * s.col, w), WrapCell(row + 2 * s.row, h))) return 2;
  return Solid(WrapCell(col + s.col, w), WrapCell(row + s.row, h)) ? 0 : 1;
}

void SprObjJump(SprObj* obj, int dir) {
  if (!obj) return;
  const int length = SprObjJumpLength(obj, dir);
  SprObjSetMoveDir(obj, dir);
  SprObjStartFlight(obj, kArcJump, dir, length, kJumpTicks);
}

void SprObjUpdateFlight(SprObj* obj) {
  if (!obj) return;
  if (SprObjUpdateBound(obj, BtlGetMapWidth(), BtlGetMapHeight()) > 0) return;
  // Read before this object marks the cell, so the stun loop and the landing test see who and what
  // was there already. Bits of the low slots name the characters standing on it.
  const std::uint32_t cell = CellOf(obj);
  if (((obj->motionWord >> 24) & 3) == 1 && gHooks.stun) {
    for (int slot = 0; slot < kPsSlots; ++slot) {
      SprObj* other = BtlCharaGet(slot);
      if (other && (cell & (1u << slot))) gHooks.stun(other);
    }
  }
  if ((cell & kLandBlocked) && obj->type != 9) {
    // Counting from 0, blocked landings hop on 42 times and the 43rd kills.
    if (SprObjGetBounces(obj) > kCrushBounces) {
      SprObjSetAction(obj, 0);
      BtlCharaDie(obj, kPsCrushed);
      BtlCtrlKillScore(obj);
      return;
    }
    SprObjSetBounces(obj, SprObjGetBounces(obj) + 1);
    SprObjHop(obj);
    return;
  }
  FieldMapSetAttr(unsigned(Col(obj)), unsigned(Row(obj)), obj->cellBit);
  if (obj->type == 9) BtlCharaSetScaleTurn(obj, 1.0f, 0.0f);
  SprObjSetAction(obj, 0);
  SprObjSetCounter(obj, 0, 0);
  UpdateAct(obj, 0);
  SprObjSetCounter(obj, 1, 0);
  if (cell & CELL_GIMMICK) {
    // The flag is set first and once is passed as 0, so the landing triggers the gimmick here and
    // later walking steps in the same cell do not repeat it.
    obj->chara.enteredCell = 1;
    SprObjOnGimmick(obj, 0);
  } else {
    obj->chara.enteredCell = 0;
  }
}
