// Revenants at the arena edge. They draw no random numbers: in network versus every console runs
// them alike from the gathered pad words.
#include "games/krakel/battle/btl_revenant.h"

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibtexture.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_draw.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/battle/btl_npc.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "platform/kernel/log.h"

#include <string>

using vlib::graphics::v2dBase;
using vlib::graphics::v3dModel;

namespace {

// Slot n pairs with revenant kind kSprKindRevenantFirst + n and with gLooks[n]. BtlRvEntry derives
// the slot from the kind that way and BtlRvFind looks it up again the same way.
constexpr int kSlots = 5;                 // network players 0..4
constexpr int kAppearTicks = 40;          // 20 frames
constexpr int kFirstBombTicks = 30;       // timer 5 after appearing: 15 frames
constexpr int kLiftTicks = 14;            // 7 frames
constexpr int kThrownTicks = 4;           // 2 frames
constexpr int kHoldMax = 26;              // timer 0, the circle's hold
constexpr int kHoldRepeat = 25;           // a hold above this throws again
constexpr int kReturnTicks = 40;          // timer 4 of a return
constexpr int kEdgeSpeed = 256;           // 1/4096 cell a frame, doubled with cross
constexpr int kCornerNear = 2730;         // 1/4096 cell: the near corner turn
constexpr int kCornerFar = 6827;          // 1/4096 cell before the far end
constexpr int kRevenantPower = 2;
constexpr int kRevenantBombs = 1;
constexpr int kGraceFrames = 60;
constexpr int kHintCells = 5;
constexpr int kHintDanger = 80;
constexpr int kMotionEdge = 16, kMotionLift = 17, kMotionAim = 18, kMotionThrow = 19;
// Set-up covers the walk to the edge and the way back into play. On-edge begins when Appear has
// made the model, and only then does BtlRvDrawFrame draw, Bunish fade and CtrlKill drop the model.
constexpr int kRvStateNone = 0, kRvStateOnEdge = 1, kRvStateSetUp = 2;
constexpr int kFramePriority = 0;
constexpr int kAntePosFrom = 1024, kAntePosTo = 1536;  // 1/4096 cell into the column
constexpr float kFadeStep = 0.1f;
constexpr float kCellWorld = 200.0f;      // world units a cell
constexpr float kRevenantHeight = -200.0f;
constexpr const char* kRevenantModel = "men_revenant.qms.psp.qmr";

// Each slot's revenant model and its fade.
struct Look {
  v3dModel* model = nullptr;
  float alpha = 1.0f;
};
Look gLooks[kSlots];

// Null counts as no revenant, so BtlRevenantKill can hand the result of BtlRvFind straight to
// CtrlKill.
bool IsRevenant(const SprObj* obj) {
  return obj && obj->kind >= kSprKindRevenantFirst && obj->kind <= kSprKindRevenantLast;
}
int Width() { return BtlGetMapWidth(); }
int Height() { return BtlGetMapHeight(); }
// On the edge, x and y name the corner of the revenant's cell, unlike a character's position, so
// half a cell is added to round to the nearest one. With x = 57344 this gives (57344 + 2048) /
// 4096 = column 14.
int CellOfX(const SprObj* obj) { return (obj->x + 2048) >> kCellShift; }
int CellOfY(const SprObj* obj) { return (obj->y + 2048) >> kCellShift; }

void PlaceLook(const SprObj* obj) {
  Look& look = gLooks[obj->slot];
  if (!look.model) return;
  // The field's middle cell is the world's origin and rows run against the third axis. On a 15 x
  // 11 field x = 57344, y = 0 becomes (14 - 7) * 200 = 1400 and (5 - 0) * 200 = 1000.
  const float at[3] = {(float(obj->x) / kCellUnits - float(Width() / 2)) * kCellWorld, kRevenantHeight,
                       (float(Height() / 2) - float(obj->y) / kCellUnits) * kCellWorld};
  BtlPlaceFrame(look.model, at);
  look.model->SetAlpha(look.alpha);
}

// Replaces the slot's model with a fresh, opaque copy of the stage's template. Without a world or
// template the slot stays without a model: PlaceLook then does nothing and Bunish deletes the
// revenant at once instead of fading it.
void MakeLook(const SprObj* obj) {
  Look& look = gLooks[obj->slot];
  BtlDropModel(look.model);
  look.alpha = 1.0f;
  vlib::graphics::v3dWorld* world = BtlStageGetWorld();
  const v3dModel* from = world ? BtlStageGetExtra(kRevenantModel) : nullptr;
  if (!from) return;
  look.model = new v3dModel(*from);
  world->AddFrame(look.model);
  PlaceLook(obj);
}

// The revenant's bomb while it still holds it: the battle's end may have removed it already.
SprObj* Held(SprObj* obj) {
  SprObj* b = obj->partner;
  // The bomb must be live, still a bomb, still lifted and linked back to this revenant. If one
  // test fails the link is cleared here, so later calls see no bomb.
  if (b && ((b->head.flags & 1) == 0 || b->kind != kSprKindBomb || b->partner != obj || b->action != kBombLifted))
    b = obj->partner = nullptr;
  return b;
}

// The held bomb goes on its next update: deleting it here, inside the object pass, would cut the
// pass's walk at the freed element.
void DropHeld(SprObj* obj) {
  if (SprObj* b = Held(obj)) {
    // The link is cut on both sides, so the bomb no longer passes the test in Held while it waits
    // for its removal.
    b->command = std::uint16_t(b->command | kBombCmdRemove);
    b->partner = nullptr;
  }
  obj->partner = nullptr;
}

void PlaceHeld(SprObj* obj) {
  if (SprObj* b = Held(obj)) SprObjSetPos(b, obj->x + 2048, obj->y + 2048, -2048);
}

// The pad's right and left along the revenant's edge: +1, -1 or 0 along its axis.
int Along(int facing, std::uint16_t pad) {
  // Right wins when both directions are pressed.
  const int right = (pad & BPAD_RIGHT) ? 1 : (pad & BPAD_LEFT) ? -1 : 0;
  // Seen from outside the arena, right runs clockwise: -x on the top edge, -y on the right.
  return facing == 0 || facing == 1 ? -right : right;
}

// Past a corner the revenant goes on along the next edge.
void TurnCorner(int& facing, int& x, int& y) {
  const int sw = Width() * kCellUnits, sh = Height() * kCellUnits;
  switch (facing) {
    case 0:
    case 2: {
      // Each turn lands just inside the limits that the new edge tests, so the revenant does not
      // turn straight back. On 11 rows sh is 45056: from the top edge y becomes 2731, which is not
      // <= 2730; from the bottom edge it becomes 38229, which is not > 38229.
      const int edgeY = facing == 0 ? kCornerNear + 1 : sh - kCornerFar;
      if (x <= kCornerNear) facing = 3, x = 0, y = edgeY;
      else if (x > sw - kCornerFar) facing = 1, x = sw - kCellUnits, y = edgeY;
      break;
    }
    default: {
      // The same placing for the columns: on a 15-wide field the right edge leads to x = 61440 -
      // 6827 = 54613, the left edge to 2731.
      const int edgeX = facing == 1 ? sw - kCornerFar : kCornerNear + 1;
      if (y <= kCornerNear) facing = 0, x = edgeX, y = 0;
      else if (y > sh - kCornerFar) facing = 2, x = edgeX, y = sh - kCellUnits;
      break;
    }
  }
}

void MoveAlongEdge(SprObj* obj, std::uint16_t pad) {
  int facing = SprObjGetDir(obj), x = obj->x, y = obj->y;
  const int along = Along(facing, pad);
  // At 256 a frame a cell takes 16 frames, and 8 with the doubled step.
  const int step = along * ((pad & BPAD_B) ? 2 * kEdgeSpeed : kEdgeSpeed);
  if (facing == 0 || facing == 2) x += step;
  else y += step;
  // Only a step can turn a corner; a revenant standing still keeps its edge wherever it arrived.
  if (along != 0) TurnCorner(facing, x, y);
  if (facing != SprObjGetDir(obj)) SprObjSetDir(obj, facing);
  SprObjSetPos(obj, x, y, obj->z);
  // The bomb and the model have no movement of their own here and must follow each position
  // change.
  PlaceHeld(obj);
  PlaceLook(obj);
  obj->act = std::uint8_t(obj->action == kRvLifting ? kMotionLift : obj->action == kRvAiming ? kMotionAim : kMotionEdge);
}

void Appear(SprObj* obj) {
  // The first step measures the way to the nearer side edge and sets the walking speed; the later
  // ones only walk. From x = 14336 on the left half the speed is -14336 / 40 = -358.
  if (obj->counters[3] < kAppearTicks) {
    if (obj->counters[3] == 0) {
      const bool left = obj->x < Width() * 2048;
      SprObjSetDir(obj, left ? 3 : 1);
      const int distance = left ? -obj->x : Width() * kCellUnits - obj->x - kCellUnits;
      SprObjSetSpeed(obj, distance / kAppearTicks);
    }
    // The speed is stored in 16 bits: a walk to the left reads back negative.
    SprObjSetPos(obj, obj->x + std::int16_t(SprObjGetSpeed(obj)), obj->y, obj->z);
    SprObjCountUp(obj, 3);
    if (obj->counters[3] < kAppearTicks) return;
  }
  // Time ran out during the walk: the revenant still finishes it, but gets no model and never
  // becomes on-edge, so its next step in kRvLeaving deletes it without a fade.
  const bool leave = obj->flags & kRvFlagLeave;
  SprObjSetAction(obj, leave ? kRvLeaving : kRvReady);
  BtlPsSetState(obj->slot, kPsOut);
  SprObjSetSpeed(obj, kEdgeSpeed);
  SprObjSetCounter(obj, 3, 0);
  SprObjSetCounter(obj, 5, kFirstBombTicks);
  // The edge column is set outright, so it does not matter how far the truncated speed carried the
  // walk.
  const int x = SprObjGetDir(obj) == 3 ? 0 : (Width() - 1) * kCellUnits;
  SprObjSetPos(obj, x, obj->y, obj->z);
  platform::logf("krakel: revenant %d at the edge %d %d facing %d elapsed %u", obj->kind, CellOfX(obj), CellOfY(obj),
                 SprObjGetDir(obj), unsigned(BtlGetElapsed()));
  if (leave) return;
  MakeLook(obj);
  BtlPsSetRevenantState(obj->slot, kRvStateOnEdge);
}

void TakeBomb(SprObj* obj) {
  // A new bomb has to wait until the slot has none placed, no fire of this revenant's kind burns
  // and timer 5 has run out.
  if (BtlPsGetPlaced(obj->slot) != 0 || BtlFireCount(obj->kind) != 0 || obj->counters[5] != 0) return;
  SprObj* bomb = BtlBombSet(obj, kBombNormal, SprObjGetPower(obj), CellOfX(obj), CellOfY(obj));
  if (!bomb) return;
  // The bomb exists from the lift on but stays hidden until Aim throws it.
  BtlDrawBombShow(bomb, false);
  BtlBombLift(bomb, obj);
  SprObjSetPartner(obj, bomb);
  SprObjSetAction(obj, kRvLifting);
  // PlaceHeld goes through Held, which wants a lifted bomb linked both ways, so it must come after
  // the lift and the partner link.
  PlaceHeld(obj);
}

// The computer players' hint: the first of five cells ahead where player 0 stands is in danger.
void DangerHint(const SprObj* obj) {
  // The row or column across the edge is replaced by a start inside the field, while the other
  // coordinate stays the revenant's own; the scan then steps along the facing.
  const int facing = SprObjGetDir(obj);
  int col = CellOfX(obj), row = CellOfY(obj);
  switch (facing) {
    case 0: row = 2; break;
    case 1: col = Width() - 2; break;
    case 2: row = Height() - 2; break;
    default: col = 2; break;
  }
  const BtlDirStep& s = kBtlDirSteps[facing & 3];
  for (int n = 0; n < kHintCells; ++n, col += s.col, row += s.row) {
    if (col < 0 || row < 0 || col >= Width() || row >= Height()) return;
    if (FieldMapGetAttr(unsigned(col), unsigned(row)) & 1u) {
      FieldMapSetCurLayer(unsigned(col), unsigned(row), kHintDanger);
      return;
    }
  }
}

void Aim(SprObj* obj, std::uint16_t pad) {
  const int hold = obj->counters[0];
  SprObj* bomb = Held(obj);
  // Hold is 0 only on the frame of a fresh press. A button held since an earlier state throws once
  // the timer has passed 25; a press made during the lift waits until then or until it is released
  // and pressed again.
  if ((pad & BPAD_A) && bomb && (hold == 0 || hold > kHoldRepeat)) {
    BtlDrawBombShow(bomb, true);
    SprObjSetPos(bomb, bomb->x, bomb->y, 0);
    // MoveAlongEdge has already set the aiming motion this frame, so the throw motion must be set
    // after it. It lasts through kRvThrown, where MoveAlongEdge is not called.
    obj->act = kMotionThrow;
    BtlBombThrow(bomb, SprObjGetDir(obj), 1);
    // The aim of the flight (a cell it cannot rest on pushes the landing further on).
    const int col = (bomb->x + bomb->stepX * bomb->flightDuration) >> kCellShift;
    const int row = (bomb->y + bomb->stepY * bomb->flightDuration) >> kCellShift;
    platform::logf("krakel: revenant %d throws from %d %d facing %d to %d %d elapsed %u", obj->kind, CellOfX(obj),
                   CellOfY(obj), SprObjGetDir(obj), col, row, unsigned(BtlGetElapsed()));
    SprObjSetAction(obj, kRvThrown);
    SprObjSetCounter(obj, 2, 0);
    // The bomb flies on its own now. Without this, dropping the held bomb would still look at it.
    obj->partner = nullptr;
  }
  DangerHint(obj);
}

// The frame's end: circle's hold time and the bomb timer.
void Timers(SprObj* obj, std::uint16_t pad) {
  // This runs after the action's step, so Aim sees 0 on the frame of the press. The count stops at
  // kHoldMax, above kHoldRepeat, so a button kept down throws each following bomb on the first
  // aiming frame.
  if (!(pad & BPAD_A)) SprObjSetCounter(obj, 0, 0);
  else if (obj->counters[0] < kHoldMax) SprObjCountUp(obj, 0);
  SprObjCountDown(obj, 5);
}

void DropLook(int slot) {
  BtlDropModel(gLooks[slot].model);
  gLooks[slot].alpha = 1.0f;
}

void KillAll() {
  for (int kind = kSprKindRevenantFirst; kind <= kSprKindRevenantLast; ++kind) BtlRevenantKill(kind);
}

void TimeUpAll() {
  for (int kind = kSprKindRevenantFirst; kind <= kSprKindRevenantLast; ++kind) BtlRevenantOnTimeUp(kind);
}

// The object pass of network versus: character, revenant, bomb.
int StepObj(void* obj) {
  BtlCtrlProc(obj);
  // Objects that are not revenants fall straight through this call.
  if (BtlSetupGetMode() == kBtlModeVersus) BtlRVCtrlProc(obj);
  return BtlBombUpdate(obj);
}

}  // namespace

// Turns a character's object into its slot's revenant in place, or makes a new object when given
// none. The position and character come in by value, since the object is reset before they are
// written back. Returns null for a kind outside the revenants or when no object can be made.
SprObj* BtlRvEntry(SprObj* obj, int kind, int chara, int x, int y) {
  if (kind < kSprKindRevenantFirst || kind > kSprKindRevenantLast) return nullptr;
  // A character turning revenant leaves its marker with its models.
  if (obj && obj->kind == obj->slot) BtlNetMarkerDrop(obj->slot);
  if (!obj) obj = SprObjCreate(-1);
  if (!obj) return nullptr;
  const int slot = kind - kSprKindRevenantFirst;
  BtlCharaDropModels(obj);
  SprObjReset(obj);
  obj->act = kMotionEdge;
  BtlPsSetObj(slot, obj);
  SprObjSetSlot(obj, slot);
  SprObjSetAction(obj, kRvAppearing);
  SprObjSetKind(obj, kind);
  SprObjSetType(obj, chara);
  // Half a cell comes off y to change from a character's standing point to the cell's corner. x
  // keeps its value because Appear moves it to the edge.
  SprObjSetPos(obj, x, y - 2048, 0);
  SprObjSetDir(obj, x < Width() * 2048 ? 3 : 1);
  SprObjSetSpeed(obj, kEdgeSpeed);
  BtlPsSetItem(slot, kItemBombUp, kRevenantBombs);
  BtlPsSetItem(slot, kItemFireUp, kRevenantPower);
  SprObjSetPower(obj, kRevenantPower);
  BtlPsSetRevenantState(slot, kRvStateSetUp);
  platform::logf("krakel: revenant %d of character %d from %d %d elapsed %u", kind, chara, x >> kCellShift,
                 y >> kCellShift, unsigned(BtlGetElapsed()));
  return obj;
}

// One frame of a revenant: it appears, then circles through ready, lifting, aiming and thrown. It
// can steer in the first three of these and stands still in thrown. Leaving and returning are set
// from outside and end its life as a revenant.
int BtlRVCtrlProc(void* o) {
  auto* obj = static_cast<SprObj*>(o);
  if (!IsRevenant(obj)) return 0;
  const std::uint16_t pad = std::uint16_t(BtlPsGetPad(obj->slot));
  switch (obj->action) {
    case kRvAppearing: Appear(obj); break;
    case kRvReady:
      MoveAlongEdge(obj, pad);
      TakeBomb(obj);
      break;
    case kRvLifting:
      MoveAlongEdge(obj, pad);
      if (obj->counters[1] < kLiftTicks) SprObjCountUp(obj, 1);
      if (obj->counters[1] >= kLiftTicks) {
        SprObjSetCounter(obj, 1, 0);
        SprObjSetAction(obj, kRvAiming);
      }
      break;
    case kRvAiming:
      MoveAlongEdge(obj, pad);
      Aim(obj, pad);
      break;
    case kRvThrown:
      if (obj->counters[2] < kThrownTicks) SprObjCountUp(obj, 2);
      if (obj->counters[2] >= kThrownTicks) {
        SprObjSetCounter(obj, 2, 0);
        SprObjSetAction(obj, kRvReady);
      }
      break;
    // Bunish may have deleted the object, so the timers must not run on it.
    case kRvLeaving: Bunish(obj); return 0;
    case kRvReturning:
      // The kind has to be the slot's own before the call: BtlCharaRevive refuses an object that
      // is still a revenant.
      SprObjSetKind(obj, obj->slot);
      BtlCharaRevive(obj->slot, obj->targetCol, obj->targetRow);
      return 0;
    default: break;
  }
  Timers(obj, pad);
  return 0;
}

SprObj* BtlRvFind(int kind) {
  if (kind < kSprKindRevenantFirst || kind > kSprKindRevenantLast) return nullptr;
  SprObj* obj = BtlPsGetObj(kind - kSprKindRevenantFirst);
  // The slot's object may be the living character, so the kind decides whether there is a revenant
  // at all.
  return obj && obj->kind == kind ? obj : nullptr;
}

// Only prepares the return: the next BtlRVCtrlProc step turns the object back into a character at
// the stored cell. Returns null when the slot has no revenant.
SprObj* BtlRvReturn(int kind, int col, int row) {
  SprObj* obj = BtlRvFind(kind);
  if (!obj) return nullptr;
  BtlPsSetState(obj->slot, kPsRevenant);
  DropHeld(obj);
  // The edge's model goes now: the character's own comes back with it.
  DropLook(obj->slot);
  SprObjSetAction(obj, kRvReturning);
  obj->act = kMotionEdge;
  obj->targetCol = std::uint8_t(col);
  obj->targetRow = std::uint8_t(row);
  SprObjSetCounter(obj, 4, kReturnTicks);
  BtlPsSetRevenantState(obj->slot, kRvStateSetUp);
  platform::logf("krakel: revenant %d returns at %d %d", kind, col, row);
  return obj;
}

void BtlRevenantKill(int kind) { CtrlKill(BtlRvFind(kind)); }

void BtlRevenantOnTimeUp(int kind) {
  SprObj* obj = BtlRvFind(kind);
  if (!obj) return;
  // A revenant still walking in is only flagged, and Appear sends it off at the edge. One already
  // returning to play is left alone, and the others start to fade.
  if (obj->action == kRvAppearing) obj->flags = std::uint8_t(obj->flags | kRvFlagLeave);
  else if (obj->action != kRvReturning) SprObjSetAction(obj, kRvLeaving);
}

// Phase 1 is moving without being able to throw, 3 is ready to throw; 0 stands for no revenant and
// for all other actions.
int BtlRvGetPhase(int kind) {
  const SprObj* obj = BtlRvFind(kind);
  if (!obj) return 0;
  switch (obj->action) {
    case kRvReady: case kRvLifting: return 1;
    case kRvAiming: return 3;
    default: return 0;
  }
}

void CtrlKill(SprObj* obj) {
  if (!IsRevenant(obj)) return;
  // The slot is read first because the object is gone after SprObjDelete; afterwards only its
  // address is compared, and a slot that already holds another object keeps it.
  const int slot = obj->slot;
  DropHeld(obj);
  if (BtlPsGetRevenantState(slot) == kRvStateOnEdge) DropLook(slot);
  BtlPsSetRevenantState(slot, kRvStateNone);
  SprObjDelete(obj);
  if (BtlPsGetObj(slot) == obj) BtlPsSetObj(slot, nullptr);
}

// Called once a frame while leaving. Each call takes 0.1 off the opacity, so the model is gone
// after about ten, and the call that would go below zero deletes the revenant.
void Bunish(SprObj* obj) {
  if (!IsRevenant(obj)) return;
  Look& look = gLooks[obj->slot];
  if (BtlPsGetRevenantState(obj->slot) != kRvStateOnEdge || !look.model) {
    CtrlKill(obj);
    return;
  }
  DropHeld(obj);
  if (look.alpha - kFadeStep < 0.0f) {
    CtrlKill(obj);
    return;
  }
  look.alpha -= kFadeStep;
  look.model->SetAlpha(look.alpha);
}

// Puts the slot's character back into play at the cell with disease and skill cleared and a short
// grace. The object must already have the character's kind. A failed rebuild is only logged and
// the player returns all the same.
void BtlCharaRevive(int slot, int col, int row) {
  SprObj* obj = BtlPsGetObj(slot);
  if (!obj || obj->kind != slot) return;
  obj->act = 0;
  SprObjSetAction(obj, kActNeutral);
  BtlNpcNotifyAct(slot, kActNeutral);
  if (!BtlCharaRebuild(obj, col, row)) platform::logf("krakel: character %d of slot %d has no model", obj->type, slot);
  BtlNetMarkerMake(obj);
  BtlPsSetState(slot, kPsInPlay);
  BtlPsSetReturnTime(slot, 0);
  BtlPsSetDisease(slot, 0, obj->modelSlot);
  BtlPsSetSkill(slot, 0);
  BtlPsSetGrace(slot, kGraceFrames);
  BtlPsSetRevenantState(slot, kRvStateNone);
  if (auto* layer = BtlStageGetLayer()) layer->ClearSprites();
}

int CheckAntiPos(int col, int row, int kind) {
  const SprObj* obj = BtlRvFind(kind);
  if (!obj) return 0;
  // On column 7 the window is x = 29696 to 30208, both ends included. It is 512 wide, the length
  // of a doubled step, so a revenant moving along the row cannot jump over it.
  const int from = col * kCellUnits + kAntePosFrom, to = col * kCellUnits + kAntePosTo;
  return obj->x >= from && obj->x <= to && (obj->y >> kCellShift) == row ? 1 : 0;
}

// Makes the first object, if it is a character of slots 0..4, a revenant and runs its steps at
// once until it stands at the middle of the bottom edge. Returns null when there is no such
// character.
SprObj* SetAntiRevenant() {
  SprObj* first = SprObjFirst();
  if (!first || first->kind >= kSlots) return nullptr;
  const int slot = first->kind;
  // The cell bit must go before the move, while x and y still name the cell it was set on.
  FieldMapClearAttr(unsigned(first->x >> kCellShift), unsigned(first->y >> kCellShift), first->cellBit);
  // Where a character stands on that cell: the middle column counts as the right half.
  SprObjSetPos(first, (Width() / 2) * kCellUnits + 2048, (Height() - 2) * kCellUnits + 1792, 0);
  SprObj* rv = BtlRvEntry(first, kSprKindRevenantFirst + slot, first->type, first->x, first->y);
  if (!rv) return nullptr;
  BtlPsSetRevenantState(slot, kRvStateNone);
  // Both runs end within a lap of the border; the bound only guards against a field without one.
  const int bound = 4 * (Width() + Height()) * kCellUnits / kEdgeSpeed;
  // No frame passes here: the loop runs the whole walk to the right edge in one call.
  for (int n = 0; rv->action != kRvReady && n < bound; ++n) BtlRVCtrlProc(rv);
  // With right held it goes up the right edge, along the top, down the left edge and along the
  // bottom. A lap is about 32 * (width + height) steps and the bound is twice that, 1664 on a 15 x
  // 11 field.
  for (int n = 0; n < bound && !(CellOfX(rv) == Width() / 2 && CellOfY(rv) == Height() - 1); ++n) {
    const std::uint32_t right = BPAD_RIGHT;
    BtlPsSetPad(slot, &right);
    BtlRVCtrlProc(rv);
  }
  const std::uint32_t none = 0;
  // Releases the simulated button, or the revenant would walk on with the next step.
  BtlPsSetPad(slot, &none);
  platform::logf("krakel: ante revenant %d at %d %d", rv->kind, CellOfX(rv), CellOfY(rv));
  return rv;
}

void BtlRvDrawFrame() {
  v2dBase* layer = BtlStageGetLayer();
  // Only the console's own player sees the frame, and only while on the edge.
  if (!layer || BtlPsGetRevenantState(BtlGetOwnSlot()) != kRvStateOnEdge) return;
  const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
  layer->FillRect(black, kFramePriority, 0, 0, 480, 8);
  layer->FillRect(black, kFramePriority, 0, 264, 480, 8);
  struct Piece {
    float screen[4], source[4];
  };
  static const Piece kPieces[3] = {{{0, 8, 480, 256}, {8, 0, 248, 128}},
                                   {{0, 8, 480, 256}, {8, 0, 248, 128}},
                                   {{192, 15, 128, 64}, {0, 0, 64, 32}}};
  // The stage set-up holds the pictures: each look-up here only borrows a reference.
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  for (int i = 0; i < 3; ++i) {
    const std::string file = std::string(kRvFramePictures[i]) + ".gim";
    const int picture = registry->Load(kRvFramePictures[i], file.c_str());
    // A picture that cannot be loaded is left out and holds no reference to release.
    if (picture < 0) continue;
    layer->DrawSpriteAt(kPieces[i].screen, kPieces[i].source, picture, white, kFramePriority);
    registry->Release(picture);
  }
}

void BtlRvCharaDied(SprObj* obj) {
  if (!obj) return;
  const int owner = SprObjGetOwnerKind(obj);
  // Under rule 2 a revenant whose blast killed the character takes over the victim's cell. This
  // comes before the victim's own change, which resets the object that the cell is read from.
  if (BtlSetupGetRevenantRule() == 2 && owner >= kSprKindRevenantFirst && owner <= kSprKindRevenantLast)
    BtlRvReturn(owner, obj->x >> kCellShift, obj->y >> kCellShift);
  if (obj->slot < kSlots) BtlRvEntry(obj, kSprKindRevenantFirst + obj->slot, obj->type, obj->x, obj->y);
}

void BtlRevenantInstall() {
  // Each hook table is read, changed and written back, so entries set by other modules survive.
  BtlLoopHooks loop = BtlGetLoopHooks();
  loop.sprObjStep = StepObj;
  loop.revenantKillAll = KillAll;
  loop.revenantOnTimeUp = TimeUpAll;
  BtlSetLoopHooks(&loop);
  BtlCtrlHooks ctrl = BtlCtrlGetHooks();
  ctrl.revenant = BtlRvCharaDied;
  BtlCtrlSetHooks(&ctrl);
  BtlStageSteps steps = BtlStageGetSteps();
  steps.revenantRemoveAll = [] {
    KillAll();
    // CtrlKill drops a model only for a revenant in the on-edge state, so the slots are swept once
    // more for models left over.
    for (int slot = 0; slot < kSlots; ++slot) DropLook(slot);
  };
  BtlStageSetSteps(&steps);
}
