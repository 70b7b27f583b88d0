// The character control. Timers count half frames: a running timer drops by 2 a frame.
#include "games/krakel/battle/btl_ctrl.h"

#include <algorithm>

#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_boss.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/battle/btl_motion.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/btl_walk.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"

namespace {

// Both tables start empty and any entry may be null, so the code below tests an entry or goes
// through Call before using it.
BtlCtrlHooks gHooks{};
BtlCharaModelIf gModel{};

constexpr float kPi = 3.14159265f;
constexpr int kIdleFrames = 300;
constexpr int kSeDeath = 12, kSeBossDeath = 51, kSeDefeatVoice = 18, kSeClearVoice = 23;
constexpr int kMsgClear = 37, kMsgVersusClear = 38;
constexpr int kCameraClear = 10;
constexpr int kBossType = 14, kIntroBossType = 38;
constexpr int kFamilyDark = 7;       // gimmick family of the unlit stages
constexpr int kDiseaseDarkUpTo = 8;  // timer 2's values of the disease's dark half

// The types A are deduced from both the hook and the arguments, so a call must pass exactly the
// hook's parameter types: an int given for a std::uint16_t parameter does not compile.
template <class... A>
void Call(void (*fn)(A...), A... args) {
  if (fn) fn(args...);
}

bool Versus() { return BtlSetupGetMode() == kBtlModeVersus; }
bool IsChara(const SprObj* obj) { return obj->kind <= 10; }

void ClearPose(SprObj* obj, int seChara) {
  // Going through motion 0 lets motion 9 start afresh below; UpdateAct ignores a request for the
  // motion already running. The 240 counts last 120 frames, after which RunState sets the freeze
  // to 4.
  UpdateAct(obj, 0);
  SprObjSetCounter(obj, 0, 240);
  if (obj->type == 9) BtlCharaSetScaleTurn(obj, 1.0f, 0.0f);
  if (seChara >= 0) BtlPlaySe(kSeClearVoice + seChara);
  SprObjSetAction(obj, kActClearPose);
  UpdateAct(obj, 9);
  SprObjSetDir(obj, 0);
}

// Steps 1 and 2 of every object's frame: the stage clear and the boss battles.
void BattleWide(SprObj* obj, bool first) {
  if (Versus()) {
    // A decided network battle: the first character of the pass poses, and the pose's end lets
    // the judge end the battle.
    if (BtlGetFreeze() == 1 && first && IsChara(obj)) {
      BtlNetMarkerDrop(obj->kind);
      BtlCtrlMessage(obj, kMsgVersusClear);
      // Moving the freeze from 1 to 2 makes this a one-time step: the next frame no longer finds
      // 1.
      BtlSetFreeze(2);
      ClearPose(obj, -1);
    }
    return;
  }
  const int type = BtlSetupGetGameType();
  // From freeze 2 on, objects other than player 0's are put back to neutral at every step, which
  // cancels whatever action they had begun. The boss of game type 14 is exempt.
  if (BtlGetFreeze() > 1 && obj->kind != 0 && !(type == kBossType && obj->kind == 1)) {
    SprObjSetAction(obj, kActNeutral);
    UpdateAct(obj, 0);
  }
  // Only the boss battles end in the pose. Elsewhere progress 1 opens the door, and the exit
  // through it ends the stage.
  if (type != kBossType && type != kIntroBossType) return;
  SprObj* boss = BtlCharaGet(1);
  // Any object's step may get here first once player 0 is out of play. The test on the action
  // keeps the later ones from restarting the triumph, a state RunState leaves alone.
  if (BtlPsGetState(0) != kPsInPlay && boss && boss->action != kActTriumph) {
    if (boss->type == 31) BtlBossRoseOff();
    SprObjSetCounter(boss, 0, 140);
    SprObjSetAction(boss, kActTriumph);
    UpdateAct(boss, 6);
  } else if ((BtlGetGiveUp() || BtlGetRetry()) && boss && boss->type == 31) {
    BtlBossRoseOff();
    boss->mode = 0;
  }
  if (BtlGetFreeze() == 1 && first && IsChara(obj)) {
    BtlSetFreeze(2);
    ClearPose(obj, BtlSetupGetChara(0));
    Call(gHooks.cameraMode, kCameraClear);
    Call(gHooks.removeEffects);
    BtlCtrlMessage(obj, kMsgClear);
    Call(gHooks.stopAll);
    BtlSetEntryLock(1);
  }
}

// Waits out the dying motion, frees the cell bit, leaves the items or the custom part, and then
// either hands the object to the revenant hook or releases it. A revenant needs the killed state,
// so a crushed character gets none; it also needs the rule switched on, slot 4 or below, and a
// battle that is not yet being decided.
void Dying(SprObj* obj) {
  if (!BtlCtrlTimerDone(obj)) return;
  // Copied first because the slot's state is still to be set after the object has been released.
  const int slot = obj->slot;
  FieldMapClearAttr(unsigned(obj->x >> 12), unsigned(obj->y >> 12), obj->cellBit);
  if (Versus()) Call(gHooks.dropItems, obj);
  else if (const int part = BtlGetCustomParts(obj->type))
    BtlItemEntry(int(obj->x >> 12), int(obj->y >> 12), kItemCustomPart, kItemEntryAppear, part);
  const bool decided = BtlIsPressureTime() || BtlGetPhase() == kPhaseJudgeWait;
  if (BtlPsGetState(slot) == kPsKilled && BtlSetupGetRevenantRule() != 0 && slot <= 4 && !decided && gHooks.revenant) {
    gHooks.revenant(obj);
    return;
  }
  // Every other death ends here, also a slot above 4 under the revenant rule: it has no
  // revenant to become and would otherwise stand in state 18 for ever.
  BtlCharaRelease(obj);
  BtlPsSetState(slot, kPsOut);
}

// Runs the leaving sequence 32, 30, 31, 29, 28, with each timer's end starting the next state. The
// end of 31 sets the freeze to 3 and the end of 28 sets it to 4.
void Exit(SprObj* obj) {
  const int state = obj->action;
  if (state == kActExitLast) {
    const int t = SprObjGetCounter(obj, 0);
    // Fades out over the first half of the 60 counts: 60 gives 1, 45 gives 0.5, and from 30 down
    // the character is invisible.
    const float a = t < 31 ? 0.0f : 1.0f - float(60 - t) / 30.0f;
    if (gModel.alpha) gModel.alpha(obj, a < 0 ? 0 : a);
  }
  if (!BtlCtrlTimerDone(obj)) return;
  switch (state) {
    case 32: {
      UpdateAct(obj, 9);
      const int chara0 = BtlSetupGetChara(0);
      if (chara0 > 4 && !Versus()) BtlPlaySe(kSeClearVoice + chara0);
      if (obj->type == 9) BtlCharaSetScaleTurn(obj, 1.0f, 0.0f);
      SprObjSetCounter(obj, 0, 236);
      SprObjSetAction(obj, 30);
      break;
    }
    case 30: SprObjSetCounter(obj, 0, 20); SprObjSetAction(obj, 31); break;
    case 31: SprObjSetCounter(obj, 0, 80); SprObjSetAction(obj, 29); BtlSetFreeze(3); break;
    case 29: SprObjSetCounter(obj, 0, 60); SprObjSetAction(obj, 28); break;
    default: BtlSetFreeze(4);
  }
}

float gTurn[kPsSlots] = {};  // radians, the warp's spin per slot

// Sinking shrinks the character as its timer runs down and rising grows it again, so 30 counts
// left means half size either way. The spin is kept per slot because it carries on from the sink
// into the rise, which turns it back by a tenth of pi a frame.
void WarpStep(SprObj* obj) {
  const bool sink = obj->action == kActWarpSink;
  float& turn = gTurn[obj->slot];
  turn += sink ? kPi / 10 : -kPi / 10;
  if (turn > kPi) turn -= 2 * kPi;
  if (turn < -kPi) turn += 2 * kPi;
  const float t = float(SprObjGetCounter(obj, 0)) / 60.0f;
  BtlCharaSetScaleTurn(obj, sink ? t : 1.0f - t, turn);
  if (!BtlCtrlTimerDone(obj)) return;
  if (!sink) {
    BtlCharaSetScaleTurn(obj, 1.0f, 0.0f);
    turn = 0;
    SprObjSetAction(obj, kActNeutral);
    return;
  }
  BtlCharaSetScaleTurn(obj, 0.0f, turn);
  const int kind = BtlStageGetGimmickAt(obj->x >> 12, obj->y >> 12);
  int col = 0, row = 0;
  // A gimmick that no longer names a destination leaves the character where it sank.
  const int index = BtlStageGetGimmickIndexAt(obj->x >> 12, obj->y >> 12);
  if (kind < 0 || !BtlStageQueryGimmick(index, &col, &row)) {
    BtlCharaSetScaleTurn(obj, 1.0f, 0.0f);
    SprObjSetAction(obj, kActNeutral);
    return;
  }
  SprObjSetAction(obj, kActWarpRise);
  SprObjSetCounter(obj, 0, 60);
  // A bomb on the destination blocks the move, and the character then rises where it sank.
  // Otherwise it lands in the middle of the column and 256 units short of the middle of the row:
  // column 2 gives x = 10240, and 10240 >> 12 is 2 again.
  if (!(FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_BOMB))
    SprObjMoveTo(obj, col * 4096 + 2048, row * 4096 + 1792, obj->z);
  BtlStageCallGimmick(0, kind);
}

void Neutral(SprObj* obj, std::uint16_t word) {
  // Walking comes first and may change the action; the rest is then skipped, so one frame does not
  // both start a new state and handle buttons.
  SprObjWalkByPad(obj, word & BPAD_DIRS);
  if (obj->action != kActNeutral) return;
  // UpdateAct starts idleCount at 1 on entering motion 0, and zero means not idle. At exactly 300
  // the waiting motion 10 is started once and loops. It bypasses UpdateAct, so act stays 0 and the
  // next real motion still counts as a change.
  if (obj->type >= 5 && obj->type <= 9 && obj->act == 0 && obj->chara.idleCount) {
    if (++obj->chara.idleCount == kIdleFrames && gModel.motionCount && gModel.motionCount(obj) > 10 && gModel.play)
      gModel.play(obj, 10, {kMotionLoop, 0, 0.16f});
  }
  // While type 6 has its skill flag, holding B keeps the faster speed and the button hook is not
  // called. Letting go clears the flag first, since SprObjUpdateSpeed reads it, and buttons count
  // again from the next frame.
  if (obj->type == 6 && obj->chara.skillFlag) {
    if (!(word & BPAD_B)) {
      obj->chara.skillFlag = 0;
      SprObjUpdateSpeed(obj);
    }
    return;
  }
  Call(gHooks.buttons, obj, word);
}

void RunState(SprObj* obj, std::uint16_t word) {
  const int state = obj->action;
  switch (state) {
    case kActNeutral: Neutral(obj, word); break;
    case kActLift: {
      SprObj* bomb = obj->partner;
      // The bomb rises with the timer, and the hook runs after it has been moved.
      if (bomb && SprObjGetCounter(obj, 0) > 0) {
        SprObjCountDown(obj, 0);
        SprObjSetPos(bomb, obj->x, obj->y, BtlCtrlLiftHeight(obj->type, SprObjGetCounter(obj, 0)));
      }
      Call(gHooks.stateStep, obj, word);
      break;
    }
    case 4: case 11:
      if (!BtlCtrlTimerDone(obj)) break;
      BtlCtrlToNeutral(obj);
      if (state == 11) BtlCharaSkillDone(obj->slot);
      break;
    case kActStun:
      if (SprObjGetCounter(obj, 0) > 0 && SprObjGetCounter(obj, 5) == 0) SprObjSetCounter(obj, 5, 8);
      if (BtlCtrlTimerDone(obj)) BtlCtrlToNeutral(obj);
      break;
    case kActDrop: case kActJump:
      // Flight takes two steps a frame, in line with the half-frame timers. The second is skipped
      // when the first ended the flight, so it cannot act on the new state.
      SprObjUpdateFlight(obj);
      if (obj->action == state) SprObjUpdateFlight(obj);
      break;
    case kActDying: Dying(obj); break;
    case kActHit:
      if (BtlCtrlTimerDone(obj)) {
        // When this answers true, the skill and the action stay as that call left them.
        if (BtlBossHitOver(obj)) break;
        BtlPsSetSkill(obj->slot, 0);
        SprObjSetAction(obj, kActNeutral);
      }
      break;
    case kActTriumph: break;
    case 28: case 29: case 30: case 31: case 32: Exit(obj); break;
    case kActPause:
      if (BtlCtrlTimerDone(obj)) SprObjSetAction(obj, obj->prevAction);
      break;
    case kActWarpSink: case kActWarpRise: WarpStep(obj); break;
    case kActClearPose:
      if (BtlCtrlTimerDone(obj)) BtlSetFreeze(4);
      break;
    case kActDeath:
      // Second stage of a death: after the 30 counts set by BtlCharaDie the dying motion 8 starts,
      // and Dying takes over for a time that depends on the type.
      if (!BtlCtrlTimerDone(obj)) break;
      UpdateAct(obj, 8);
      SprObjSetCounter(obj, 1, 0);
      SprObjSetAction(obj, kActDying);
      SprObjSetCounter(obj, 0, BtlCtrlDyingTime(obj->type));
      break;
    case 54:
      if (BtlCtrlTimerDone(obj)) {
        SprObjSetAction(obj, 13);
        SprObjSetCounter(obj, 0, 40);
      }
      break;
    default:
      // The action and skill states; anything above 54 is no state and does nothing.
      if (state < kActLast) Call(gHooks.stateStep, obj, word);
  }
}

// Tests for hits only while the slot is in play and its character is neither in flight nor
// warping, and takes no new hit during the hit state. With 2 hit points a hit leaves 1 and starts
// 60 counts of hit state and flashing; with 1 left it kills, unless grace is still running.
void CheckHits(SprObj* obj) {
  const int slot = obj->slot, state = obj->action;
  if (BtlPsGetState(slot) != kPsInPlay || state == kActDrop || state == kActJump || state == kActWarpSink ||
      state == kActWarpRise)
    return;
  if (state != kActHit && gHooks.hitTest && gHooks.hitTest(obj)) {
    if (BtlPsGetHp(slot) - 1 > 0) {
      BtlStageClearSignal();
      BtlPsSetHp(slot, BtlPsGetHp(slot) - 1);
      SprObjSetAction(obj, kActHit);
      SprObjSetCounter(obj, 0, 60);
      SprObjSetCounter(obj, 6, 60);
    } else if (BtlPsGetGrace(slot) == 0) {
      BtlCharaDie(obj, kPsKilled);
      BtlCtrlKillScore(obj);
    }
  }
  Call(gHooks.contacts, obj);
}

// The character's own look, or the disease's dark half of its flashing cycle.
void RestoreLook(const SprObj* obj) {
  const bool dark = BtlPsGetDisease(obj->slot) && SprObjGetCounter(obj, 2) <= kDiseaseDarkUpTo;
  BtlCharaSetLook(obj->modelSlot, dark ? kBtlLookDark : kBtlLookOwn);
}

// After a survived hit the character flashes every 8 counts of timer 6 (2 a frame) until it runs
// out; the dark stages give the models their light back every frame.
void HitBlink(SprObj* obj) {
  if (SprObjGetCounter(obj, 6) <= 0) {
    if (BtlStageGetGimmickFamily() == kFamilyDark) RestoreLook(obj);
    return;
  }
  SprObjCountDown(obj, 6);
  // From 60 the timer passes even values: 56 restores the look, 52 flashes, 48 restores, and so on
  // to 4 and 0. Ending on 0 leaves the normal look in place.
  const int t = SprObjGetCounter(obj, 6);
  if (t % 8 == 4) BtlCharaSetLook(obj->modelSlot, kBtlLookFlash);
  else if (t % 8 == 0) RestoreLook(obj);
}

void Timers(SprObj* obj) {
  const int slot = obj->slot;
  if (BtlPsGetState(slot) == kPsInPlay) {
    // CharaStep stops cycling the look once the disease is gone, so the own look is set here or
    // the character could stay dark.
    if (BtlPsTickDisease(slot)) BtlCharaSetLook(obj->modelSlot, kBtlLookOwn);
    BtlPsTickGrace(slot);
  }
  // Counter 1 runs upwards by 1 a frame and stops at 255, unlike the timers that count down.
  if (SprObjGetCounter(obj, 1) < 255) SprObjSetCounter(obj, 1, SprObjGetCounter(obj, 1) + 1);
  HitBlink(obj);
}

// One frame of a character: pad, disease look, speed, state, then hits and timers. The speed must
// be set before RunState, which walks with it, and the hit test follows the state because that may
// have released the object.
void CharaStep(SprObj* obj) {
  const int slot = obj->slot;
  const std::uint16_t word = BtlPadFilter(slot, obj);
  if (!Versus() && BtlSetupGetEndFlag() == 1 && slot == 0 && BtlSetupGetGameType() < 18) {
    if (++obj->chara.endCount > 300) {
      BtlSetupSetEndFlag(0);
      obj->chara.endCount = 0;
    }
  }
  if (BtlPsGetDisease(slot)) {
    const int t = SprObjGetCounter(obj, 2);
    SprObjSetCounter(obj, 2, t < 1 || t > 15 ? 2 : t + 2);
    // Timer 2 runs 2..16: dark in its first half, lit in its second.
    if (SprObjGetCounter(obj, 6) <= 0) RestoreLook(obj);
  }
  const int disease = BtlPsGetDisease(slot);
  // Disease 2 forces double the base speed of 512 and disease 3 a quarter of it. The object's own
  // speed is not touched, so it applies again as soon as the disease ends.
  BtlPsSetSpeed(slot, disease == 2 ? 1024 : disease == 3 ? 128 : SprObjGetSpeed(obj));
  RunState(obj, word);
  BtlPadCountHolds(slot, word);
  if (BtlPsGetObj(slot) != obj || !obj->head.flags) return;  // released while dying
  CheckHits(obj);
  Timers(obj);
}

int MotionCount(const SprObj* obj) { return gModel.motionCount ? gModel.motionCount(obj) : 0; }

}  // namespace

// The step of one pool object, installed as the loop's sprObjStep. BattleWide runs for other kinds
// too; the rest needs a character with a model slot. The model is placed last, from the final
// position, and only if the slot still holds this object.
int BtlCtrlProc(void* element) {
  auto* obj = static_cast<SprObj*>(element);
  if (!obj) return 0;
  // The first object of the pass is the one the pool hands out first: player 0's character.
  const bool first = obj == SprObjFirst();
  BattleWide(obj, first);
  if (!IsChara(obj) || obj->modelSlot < 0) return 0;
  CharaStep(obj);
  if (BtlPsGetObj(obj->slot) == obj) BtlCharaPlaceModel(obj);
  return 0;
}

// Counts and tests in one, so a second call in the same frame would make the timer run twice as
// fast. A value of 60 lasts 30 frames.
bool BtlCtrlTimerDone(SprObj* obj) {
  SprObjCountDown(obj, 0);
  return SprObjGetCounter(obj, 0) == 0;
}

void BtlCtrlToNeutral(SprObj* obj) {
  SprObjSetAction(obj, kActNeutral);
  UpdateAct(obj, 0);
  SprObjSetCounter(obj, 0, 0);
  SprObjSetCounter(obj, 1, 0);
}

SprObj* BtlCharaFind(int slot) { return BtlPsGetObj(slot); }

// Stricter than BtlCharaFind: an object that holds the slot under another kind gives null here.
SprObj* BtlCharaGet(int slot) {
  SprObj* obj = BtlPsGetObj(slot);
  return obj && obj->kind == slot ? obj : nullptr;
}

// Starts a death; the release comes later through kActDeath and Dying. The life state passed in
// matters there, since only kPsKilled can lead to a revenant. Setting it also takes the slot out
// of play, which stops further hit tests.
void BtlCharaDie(SprObj* obj, int lifeState) {
  if (!obj) return;
  UpdateAct(obj, 0);
  SprObjSetCounter(obj, 1, 0);
  SprObjSetAction(obj, kActDeath);
  SprObjSetCounter(obj, 0, 30);
  BtlPlaySe(obj->type >= 27 ? kSeBossDeath : kSeDeath);
  BtlPsSetState(obj->slot, lifeState);
  if (!Versus() && obj->slot == 0) {
    Call(gHooks.cameraMode, kCameraClear);
    if (obj->type > 4) BtlPlaySe(kSeDefeatVoice + obj->type);
  }
  SprObjSetCounter(obj, 4, 0);
}

// Kills regardless of hit points and grace, which only CheckHits looks at.
void BtlCharaCrush(int slot) {
  SprObj* obj = BtlCharaGet(slot);
  if (!obj || obj->action == kActDying) return;
  BtlCharaDie(obj, kPsCrushed);
  BtlCtrlKillScore(obj);
}

// Points for a defeated character; numbers outside 0..31 give 0. Type 12 is worth 400, but
// challenge mode flattens types 10 to 26 to 1000.
int BtlCtrlBaseScore(int chara, int mode) {
  static const int kScores[32] = {0,    0,    0,    0,    0,    0,    0,    0,    0,     0,     100,
                                  200,  400,  800,  1000, 1500, 2000, 3000, 300,  600,   800,   1000,
                                  1200, 1500, 2000, 800,  800,  15000, 15000, 15000, 15000, 15000};
  if (chara < 0 || chara > 31) return 0;
  if (mode == kBtlModeChallenge && chara >= 10) return chara >= 27 ? 15000 : 1000;
  return kScores[chara];
}

// Multiplies the base score by the blast's character count (0 counts as 1) and by its bomb count
// plus one. Type 12 outside challenge mode with counts 2 and 1 gives 400 * 2 * 2 = 1600. Without
// blast data the base score stands.
void BtlCtrlKillScore(const SprObj* obj) {
  if (!obj || Versus() || obj->slot == 0) return;
  int chara = 0, bomb = 0;
  if (!gHooks.blastChains || !gHooks.blastChains(obj->x >> 12, obj->y >> 12, &chara, &bomb)) chara = bomb = 0;
  BtlSetupAddScore(BtlCtrlBaseScore(obj->type, BtlSetupGetMode()) * (chara ? chara : 1) * (bomb + 1));
}

int BtlCharaTryStun(SprObj* obj) {
  if (!obj) return 0;
  // Read before the stun hook, which may change the action.
  const bool lifting = obj->action == kActLift;
  if (const auto stun = BtlWalkGetHooks().stun) stun(obj);
  return lifting ? -1 : 0;
}

void BtlCharaSkillDone(int slot) {
  BtlPsSetSkill(slot, 0);
  if (SprObj* obj = BtlCharaGet(slot)) obj->flags |= 1;
}

// Speed in steps from the base, with at most 8 ups and 4 downs counted. Player 0 with 3 ups and 1
// down gets 512 + 2 * 64 = 640; an ordinary enemy of the story or challenge mode gets 224 + 2 * 28
// = 280. Types from 27 up use the player's scale.
void SprObjUpdateSpeed(SprObj* obj) {
  if (!obj) return;
  const int slot = obj->slot;
  int d = std::min(BtlPsGetItem(slot, kItemSpeedUp), 8) - std::min(BtlPsGetItem(slot, kItemSpeedDown), 4);
  if (obj->type == 6 && obj->chara.skillFlag) d += 3;
  if (obj->type == 7) d -= 2;
  const int mode = BtlSetupGetMode();
  const bool enemy = (mode == kBtlModeStory || mode == kBtlModeChallenge) && slot != 0 && obj->type < 27;
  SprObjSetSpeed(obj, enemy ? 224 + 28 * d : 512 + 64 * d);
}

// Changes motion only when it differs from the current one, so it can be called every frame
// without restarting it. A motion the model lacks is ignored, except that 13 to 15 are still
// recorded in act, so the next change is noticed.
void UpdateAct(SprObj* obj, int motion) {
  if (!obj || obj->act == motion) return;
  if (motion == 0) obj->chara.idleCount = 1;
  else if (obj->act == 0) obj->chara.idleCount = 0;
  const bool has = motion < MotionCount(obj);
  if (has && gModel.play) gModel.play(obj, motion, BtlMotionOf(obj->type, motion));
  if (has || (motion >= 13 && motion <= 15)) obj->act = std::uint8_t(motion);
}

// Picks the motion from the state: 1 and 0 for walking and standing, 3 and 13 with a load, 14 in
// states 45 and 46 either way. Type 30 keeps its current motion in modes 2 and 3.
void BtlCtrlWalkMotion(SprObj* obj, bool moving) {
  const int state = obj->action, chara = obj->type;
  int motion = 0;
  if (state == kActPause) {
    motion = obj->prevAction == kActLift ? 13 : 0;
  } else if (moving) {
    motion = state == kActLift || state == 40 || (chara == 31 && state == 34) ? 3 : state == 45 || state == 46 ? 14 : 1;
  } else {
    motion = state == kActLift || state == 40 ? 13 : chara == 31 && state == 34 ? 3 : state == 45 || state == 46 ? 14 : 0;
  }
  if (chara == 30 && (obj->mode == 2 || obj->mode == 3)) return;
  UpdateAct(obj, motion);
}

namespace {

// The lift's time m (half frames) and height l (1/16 cell) by character.
void LiftShape(int chara, int* m, int* l) {
  *m = 14, *l = 25;
  if (chara == 5 || chara == 24) *m = 50, *l = 22;
  else if (chara == 6) *m = 80, *l = 18;
  else if (chara == 7) *m = 57, *l = 25;
  else if (chara == 8) *m = 57, *l = 28;
  else if (chara == 9) *m = 55, *l = 19;
  else if (chara == 22) *m = 35, *l = 25;
}

}  // namespace

int BtlCtrlLiftHeight(int chara, int timer) {
  int m = 0, l = 0;
  LiftShape(chara, &m, &l);
  // The division comes first and drops the remainder. With the default shape a step is 6400 / 14 =
  // 457, so the height goes from 0 at timer 14 to -6398 at timer 0, while BtlCtrlCarryHeight gives
  // -6400.
  return -((l * 256 / m) * (m - timer));
}

int BtlCtrlLiftTime(int chara) {
  int m = 0, l = 0;
  LiftShape(chara, &m, &l);
  return m;
}

int BtlCtrlCarryHeight(int chara) {
  int m = 0, l = 0;
  LiftShape(chara, &m, &l);
  return -256 * l;
}

// Half frames from the start of motion 8 until Dying may act: type 7 gets 100, which is 50 frames.
int BtlCtrlDyingTime(int chara) {
  switch (chara) {
    case 0: case 1: case 2: case 3: case 4: return 49;
    case 5: case 31: return 105;
    case 6: return 73;
    case 7: case 28: return 100;
    case 8: return 189;
    case 9: return 118;
    case 27: return 90;
    case 29: return 165;
    case 30: return 135;
    default: return 25;
  }
}

void BtlCtrlMessage(const SprObj* obj, int id) {
  if (obj && gHooks.message) gHooks.message(id, obj->x >> 12, obj->y >> 12);
}

void BtlCharaSetModelIf(const BtlCharaModelIf* model) {
  gModel = model ? *model : BtlCharaModelIf{};
}

float BtlCharaMotionTime(const SprObj* obj) { return gModel.motionTime && obj ? gModel.motionTime(obj) : 0.0f; }

void BtlCharaSetScaleTurn(const SprObj* obj, float scale, float turn) {
  if (gModel.scaleTurn && obj) gModel.scaleTurn(obj, scale, turn);
}

// Replaces the whole table, and null empties it. To change one hook, start from a copy of
// BtlCtrlGetHooks().
void BtlCtrlSetHooks(const BtlCtrlHooks* hooks) { gHooks = hooks ? *hooks : BtlCtrlHooks{}; }
const BtlCtrlHooks& BtlCtrlGetHooks() { return gHooks; }

void BtlCtrlInstall() {
  // Starts from the current hooks so that the other entries survive.
  BtlLoopHooks hooks = BtlGetLoopHooks();
  hooks.sprObjStep = BtlCtrlProc;
  hooks.charaCrush = BtlCharaCrush;
  BtlSetLoopHooks(&hooks);
}
