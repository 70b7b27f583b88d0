// The cross-button skills. A skill winds up in state 12, acts on its last frame and then runs
// in state 13 (or its own walking state) while the slot's skill-running bit keeps the buttons off.
#include "games/krakel/battle/btl_skill.h"

#include "games/krakel/battle/btl_action.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_motion.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_font.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/btl_walk.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"

namespace {

constexpr int kSeSoftPush = 43, kSeSpeed = 44, kSeLine = 45, kSeKick = 46, kSeJump = 47, kSeSpray = 48;
constexpr int kSePushHit = 9;
constexpr int kMsgPush = 7, kMsgJump = 8, kMsgSpeed = 10, kMsgLine = 11, kMsgSpray = 12, kMsgGuard = 13,
              kMsgDash = 15;
// Character 21's dashes by kind (circle, cross, square): the button held, the wind-up (half
// frames) and motion, the speed factor in halves, and the motion and timer of the stop.
struct Dash {
  std::uint16_t button;
  int windUp, motion, speedHalves, stopMotion, stopTicks;
};
constexpr Dash kDashes[3] = {{BPAD_A, 30, 10, 3, 10, 30}, {BPAD_B, 32, 11, 4, 15, -1}, {BPAD_SQUARE, 55, 12, 5, 15, -1}};
constexpr int kMotionDashStop = 15;
constexpr int kActNeutralFlag = 1;  // action flag bit 0: the character may act again

int Col(const SprObj* obj) { return obj->x >> kCellShift; }
int Row(const SprObj* obj) { return obj->y >> kCellShift; }
int Wrap(int v, int span) { return ((v % span) + span) % span; }

void WindUp(SprObj* obj, int ticks, int motion) {
  SprObjSetCounter(obj, 0, ticks);
  if (motion >= 0) UpdateAct(obj, motion);
}

void Run(SprObj* obj, int state, int ticks) {
  BtlPsSetSkill(obj->slot, 1);
  SprObjSetAction(obj, state);
  SprObjSetCounter(obj, 0, ticks);
}

// Character 5 pushes the soft block ahead, wrapping at the field's edges.
void PushSoft(SprObj* obj) {
  const int dir = SprObjGetDir(obj);
  const int col = Wrap(Col(obj) + kBtlDirSteps[dir].col, BtlGetMapWidth());
  const int row = Wrap(Row(obj) + kBtlDirSteps[dir].row, BtlGetMapHeight());
  if (BtlSoftBlockKick(col, row, dir, obj->slot)) {
    BtlPlaySe(kSeSoftPush);
    BtlFontEntry(col, row, kFontIdFlash, 1, 0);
    BtlCtrlMessage(obj, kMsgPush);
    BtlPlaySe(kSePushHit);
  }
  Run(obj, kActSkill, 28);
}

// Character 8 kicks the bomb ahead; the field's border cells are out of its reach.
void KickAhead(SprObj* obj) {
  const int dir = SprObjGetDir(obj);
  const int col = Col(obj) + kBtlDirSteps[dir].col, row = Row(obj) + kBtlDirSteps[dir].row;
  const bool inner = col >= 1 && row >= 1 && col <= BtlGetMapWidth() - 2 && row <= BtlGetMapHeight() - 2;
  if (inner) BtlBombKick(BtlBombGetAt(col, row), obj, dir, 1);
  Run(obj, kActSkill, 54);
}

// Character 9 jumps the way the pad points (one direction only), else in place.
void Jump(SprObj* obj, std::uint16_t word) {
  int dir = -1;
  switch (word & BPAD_DIRS) {
    case BPAD_DOWN: dir = 0; break;
    case BPAD_LEFT: dir = 1; break;
    case BPAD_UP: dir = 2; break;
    case BPAD_RIGHT: dir = 3; break;
    default: break;
  }
  if (dir >= 0) SprObjSetDir(obj, dir);
  SprObjJump(obj, dir);
  SprObjSetBounces(obj, 0);
  FieldMapClearAttr(unsigned(Col(obj)), unsigned(Row(obj)), obj->cellBit);
  SprObjSetAction(obj, kActJump);
  SprObjSetCounter(obj, 0, 45);
}

// The spray goes the way the character faces; character 23 sprays all four ways.
void Spray(SprObj* obj, bool withMessage) {
  if (obj->type == 23)
    for (int dir = 0; dir < 4; ++dir) BtlFontEntry(obj->x, obj->y, kFontIdSpray, 1, dir);
  else
    BtlFontEntry(obj->x, obj->y, kFontIdSpray, 1, SprObjGetDir(obj));
  if (withMessage) BtlCtrlMessage(obj, kMsgSpray);
  Run(obj, kActSkill, 120);
  BtlPlaySe(kSeSpray);
}

void SkillStart(SprObj* obj, std::uint16_t word) {
  switch (obj->type) {
    case 5: return PushSoft(obj);
    case 8: return KickAhead(obj);
    case 9: return Jump(obj, word);
    case 18: return Spray(obj, true);
    case 20: case 23: return Spray(obj, false);
    case 19:
      SprObjSetSpeed(obj, SprObjGetSpeed(obj) * 3);
      Run(obj, kActSkillWalk, 0);
      UpdateAct(obj, 3);
      BtlPlaySe(kSeSpray);
      return;
    default: return Run(obj, kActSkill, 1);
  }
}

// A skill that walks while its button is held; true once the button is let go.
bool WalkWhileHeld(SprObj* obj, std::uint16_t word, std::uint16_t button) {
  if (!(word & button)) return true;
  SprObjWalkByPad(obj, word & BPAD_DIRS);
  return false;
}

void DashStep(SprObj* obj, std::uint16_t word) {
  const int state = obj->action;
  if (state < kActDash) {
    if (!BtlCtrlTimerDone(obj)) return;
    const Dash& d = kDashes[state - kActDashWindUp];
    SprObjSetSpeed(obj, SprObjGetSpeed(obj) * d.speedHalves / 2);
    SprObjSetAction(obj, state + 3);
    BtlCtrlMessage(obj, kMsgDash);
    BtlPsSetSkill(obj->slot, 1);
    SprObjSetCounter(obj, 0, 0);
    return;
  }
  if (state < kActDashStop) {
    const Dash& d = kDashes[state - kActDash];
    if (!WalkWhileHeld(obj, word, d.button)) return;
    SprObjUpdateSpeed(obj);
    UpdateAct(obj, d.stopMotion);
    SprObjSetAction(obj, state + 3);
    SprObjSetCounter(obj, 0, d.stopTicks);
    return;
  }
  // A negative timer waits for the stop motion's end, a positive one runs out.
  if (SprObjGetCounter(obj, 0) < 0) {
    if (BtlCharaMotionTime(obj) * kBtlMotionFps < BtlMotionFrames(obj->type, kMotionDashStop)) return;
    SprObjSetCounter(obj, 0, 0);
  } else if (SprObjGetCounter(obj, 0) > 0 && !BtlCtrlTimerDone(obj)) {
    return;
  }
  BtlPsSetSkill(obj->slot, 0);
  SprObjSetAction(obj, kActNeutral);
}

void SkillEnd(SprObj* obj) {
  BtlPsSetSkill(obj->slot, 0);
  obj->flags |= kActNeutralFlag;
  SprObjSetAction(obj, kActNeutral);
}

}  // namespace

void FuncBtnBPress(SprObj* obj) {
  const int chara = obj->type;
  if (chara <= 4) return;
  switch (chara) {
    case 5: WindUp(obj, 12, 5); break;
    case 6:
      obj->chara.skillFlag = 1;
      SprObjUpdateSpeed(obj);
      BtlPlaySe(kSeSpeed);
      BtlCtrlMessage(obj, kMsgSpeed);
      break;
    case 7:
      if (SetLineBomb(obj) > 0) {
        BtlPlaySe(kSeLine);
        BtlCtrlMessage(obj, kMsgLine);
      }
      break;
    case 8:
      WindUp(obj, 27, 6);
      BtlPlaySe(kSeKick);
      break;
    case 9:
      WindUp(obj, 15, 11);
      BtlPlaySe(kSeJump);
      BtlCtrlMessage(obj, kMsgJump);
      break;
    case 18: case 19: case 20: WindUp(obj, 40, 12); break;
    case 23: WindUp(obj, 45, 12); break;
    case 21: return BtlSkillDash(obj, 1);
    default: break;
  }
  SprObjSetAction(obj, kActSkillWindUp);
  SprObjSetCounter(obj, 1, 0);
  obj->flags = std::uint8_t(obj->flags & ~kActNeutralFlag);
}

void BtlSkillGuard(SprObj* obj) {
  WindUp(obj, 10, 2);
  SprObjSetAction(obj, kActGuardWindUp);
  obj->flags = std::uint8_t(obj->flags & ~kActNeutralFlag);
}

void BtlSkillDash(SprObj* obj, int kind) {
  WindUp(obj, kDashes[kind].windUp, kDashes[kind].motion);
  SprObjSetAction(obj, kActDashWindUp + kind);
  SprObjSetCounter(obj, 1, 0);
  obj->flags = std::uint8_t(obj->flags & ~kActNeutralFlag);
}

bool BtlSkillStep(SprObj* obj, std::uint16_t word) {
  if (obj->action >= kActDashWindUp && obj->action <= kActDashStop + 2) {
    DashStep(obj, word);
    return true;
  }
  switch (obj->action) {
    case kActSkillWindUp:
      if (BtlCtrlTimerDone(obj)) SkillStart(obj, word);
      return true;
    case kActSkill:
      if (obj->type == 8 && (word & BPAD_TRIANGLE)) BtlBombStopKicked(obj);
      if (BtlCtrlTimerDone(obj)) SkillEnd(obj);
      return true;
    case kActSkillWalk:
      if (WalkWhileHeld(obj, word, BPAD_B)) {
        SprObjUpdateSpeed(obj);
        BtlPsSetSkill(obj->slot, 0);
        SprObjSetAction(obj, kActNeutral);
      }
      return true;
    case kActGuardWindUp:
      if (BtlCtrlTimerDone(obj)) {
        BtlPsSetSkill(obj->slot, 1);
        SprObjSetAction(obj, kActGuard);
        SprObjSetCounter(obj, 0, 0);
        BtlCtrlMessage(obj, kMsgGuard);
      }
      return true;
    case kActGuard:
      if (WalkWhileHeld(obj, word, BPAD_A)) {
        BtlPsSetSkill(obj->slot, 0);
        SprObjSetAction(obj, kActNeutral);
      }
      return true;
    default: return false;
  }
}
