// The button actions, stun, blast hits and contacts of the characters. Timers count half frames.
#include "games/krakel/battle/btl_action.h"

#include "sound/kit/kitsound.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_boss.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/battle/btl_npc.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_skill.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/btl_walk.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"

namespace {

constexpr int kSePickUp = 3, kSeSetBomb = 4, kSeSetBounceBomb = 10, kSePunch = 9, kSeStun = 11, kSeCustomStun = 33;
constexpr int kMsgSetBomb = 3, kMsgThrowWindUp = 5, kMsgPunch = 6, kMsgThrow = 14, kMsgStun = 31;
constexpr int kMsgSkull = 33, kMsgNetworkItem = 34, kMsgItem = 35, kMsgClear = 37;
constexpr int kCameraClear = 10;
constexpr int kMsgRevenantHit = 36;
constexpr int kRevenantFirst = 17, kRevenantLast = 21;  // owner kinds of the revenants' blasts
constexpr int kSeSuperOwn = 28;        // + character: a custom hero's own super bomb
constexpr int kMotionSuper = 12;
constexpr int kActSuperThrow = 54;
constexpr int kSuperThrowTicks = 40;
constexpr int kDiseaseSlow = 3, kDiseaseSwap = 10, kDiseaseKinds = 11;
constexpr int kFreezeLeaving = 2;
// The door takes the player within this window of its cell (1/4096 cell): x exclusive, y inclusive.
constexpr int kDoorLeft = 1548, kDoorRight = 2548, kDoorTop = 1292, kDoorBottom = 2292;
constexpr int kMotionLift = 2, kMotionThrow = 4, kMotionPunch = 5, kMotionDamage = 7;
constexpr int kHandLift = 4, kHandLine = 6, kFootPunch = 5;
constexpr int kPunchCells = 3;
constexpr int kStunTicks = 80;
constexpr std::uint32_t kLineStop = CELL_BOMB | CELL_ITEM | CELL_HARD | CELL_PBLOCK | CELL_WALL | CELL_DOOR;
// The blast test's points around the character (1/4096 cell): its feet and the box's corners.
constexpr int kProbe[4][2] = {{-1024, 1024}, {-1024, 0}, {768, 0}, {768, 1024}};
constexpr int kTouchReach = 2047, kLongReach = 6143;  // 1/4096 cell

bool Versus() { return BtlSetupGetMode() == kBtlModeVersus; }
int Col(const SprObj* obj) { return obj->x >> kCellShift; }
int Row(const SprObj* obj) { return obj->y >> kCellShift; }
int Wrap(int v, int span) { return ((v % span) + span) % span; }
bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }
bool CustomHero(int chara) { return In(chara, 5, 9); }

// In network versus only the console's own character shows its messages.
void LocalMessage(const SprObj* obj, int id) {
  if (!Versus() || obj->slot == BtlGetOwnSlot()) BtlCtrlMessage(obj, id);
}

// The cell one step ahead in the facing direction, wrapping at the field's edges.
void Ahead(int col, int row, int dir, int* outCol, int* outRow) {
  *outCol = Wrap(col + kBtlDirSteps[dir].col, BtlGetMapWidth());
  *outRow = Wrap(row + kBtlDirSteps[dir].row, BtlGetMapHeight());
}


void Throw(SprObj* obj) {
  SprObj* bomb = obj->partner;
  obj->partner = nullptr;
  BtlBombThrow(bomb, SprObjGetDir(obj), 0);
}

// A lifting or winding-up character lets its bomb fall behind it.
void LetGoBackwards(SprObj* obj) {
  if (obj->action != kActLift && obj->action != kActThrowWindUp) return;
  BtlBombToss(obj->partner, SprObjGetDir(obj));
  obj->partner = nullptr;
}

void Lift(SprObj* obj, SprObj* bomb) {
  if (BtlStageOnRaisedGimmick(Col(obj), Row(obj)) || BtlBombLift(bomb, obj) != 0) return;
  UpdateAct(obj, kMotionLift);
  SprObjSetAction(obj, kActLift);
  SprObjSetCounter(obj, 0, BtlCtrlLiftTime(obj->type));
  obj->partner = bomb;
}

// State 1 once the bomb is up: the throw starts when A is let go, else the bomb is carried.
void Carry(SprObj* obj, std::uint16_t word) {
  if (SprObjGetCounter(obj, 0) > 0) return;
  if (!(word & BPAD_A)) {
    FuncBtnARelease(obj);
    return;
  }
  SprObjWalkByPad(obj, word & BPAD_DIRS);
  if (obj->action == kActLift && obj->partner)
    SprObjSetPos(obj->partner, obj->x, obj->y, BtlCtrlCarryHeight(obj->type));
}

void ThrowWindUp(SprObj* obj) {
  if (!BtlCtrlTimerDone(obj)) return;
  const int chara = obj->type;
  SprObjSetCounter(obj, 0, chara == 6 || chara == 7 ? 65 : chara == 8 ? 54 : chara == 9 ? 51 : 48);
  Throw(obj);
  SprObjSetAction(obj, kActThrow);
  LocalMessage(obj, kMsgThrowWindUp);
}

void Punch(SprObj* obj) {
  if (!BtlCtrlTimerDone(obj)) return;
  const int dir = SprObjGetDir(obj);
  int col = 0, row = 0;
  Ahead(Col(obj), Row(obj), dir, &col, &row);
  if (SprObj* bomb = BtlBombGetAt(col, row); bomb && BtlBombPunch(bomb, dir, kPunchCells) == 0)
    LocalMessage(obj, kMsgPunch);
  BtlPsSetSkill(obj->slot, 1);
  SprObjSetAction(obj, kActPunch);
  BtlPlaySe(kSePunch);
  const int chara = obj->type;
  SprObjSetCounter(obj, 0, chara <= 4 ? 4 : In(chara, 6, 8) ? 30 : chara == 9 ? 32 : 28);
}

void StateStep(SprObj* obj, std::uint16_t word) {
  switch (obj->action) {
    case kActLift: Carry(obj, word); break;
    case kActThrowWindUp: ThrowWindUp(obj); break;
    case kActPunchWindUp: Punch(obj); break;
    default:
      if (!BtlSkillStep(obj, word)) BtlBossStep(obj, word);
      break;
  }
}

// The neutral state's buttons: the first one down decides, even when its own rule then
// withholds the action.
void Buttons(SprObj* obj, std::uint16_t word) {
  const int slot = obj->slot;
  if (BtlPsGetDisease(slot) == kDiseaseBombEveryFrame) SetBomb(obj, Col(obj), Row(obj));
  if (word & BPAD_A) {
    if (BtlPadRepeats(word, BPAD_A, BtlPsGetHoldA(slot))) FuncBtnAPress(obj);
    return;
  }
  if (word & BPAD_B) {
    if (SprObjCanUseButton(obj)) FuncBtnBPress(obj);
    return;
  }
  if (obj->type >= 27 && (word & (BPAD_TRIANGLE | BPAD_SQUARE))) return BtlBossButtons(obj, word);
  if (word & BPAD_TRIANGLE) {
    BtlBombStopKicked(obj);
    BtlSoftBlockStopAll();
    return;
  }
  if (word & BPAD_SQUARE) {
    FuncBtnSquarePress(obj);
    return;
  }
  const int type = BtlSetupGetGameType();
  if ((word & BPAD_L) && type != 37 && type != 38 && BtlPadRepeats(word, BPAD_L, BtlPsGetHoldL(slot))) FuncBtnLPress(obj);
}

// Diseases pass on a new touch: copies wear off by themselves under rule 1, under rule 0 there is
// only ever the one disease, which moves.
void PassDisease(int a, int b) {
  const bool hasA = BtlPsGetDisease(a) != 0, hasB = BtlPsGetDisease(b) != 0;
  if (hasA && hasB) {
    BtlPsSwapDisease(a, b);
    return;
  }
  if (!hasA && !hasB) return;
  const int from = hasA ? a : b, to = hasA ? b : a;
  const SprObj *catcher = BtlCharaGet(to), *giver = BtlCharaGet(from);
  if (BtlSetupGetDiseaseRule() == 1) {
    BtlPsCopyDisease(from, to, catcher ? catcher->modelSlot : -1);
    return;
  }
  BtlPsMoveDisease(from, to);
  if (catcher) BtlCharaSetLook(catcher->modelSlot, kBtlLookDark);
  if (giver) BtlCharaSetLook(giver->modelSlot, kBtlLookOwn);
}

// Bosses out of reach of blasts by their skill's phase.
bool BossOutOfReach(const SprObj* obj) {
  const int mode = obj->mode;
  switch (obj->type) {
    case 28: return BtlPsGetItem(obj->slot, kItemSpeedUp) == 7 || obj->z > 0;
    case 29: return mode == 4 || mode == 5;
    case 30: return mode == 0 || mode == 1;
    case 31: return mode == 3;
    default: return false;
  }
}

// A revenant's blast names the revenant: the message shows where it stands.
void RevenantMessage(const SprObj* obj, int ownerKind) {
  if (ownerKind < kRevenantFirst || ownerKind > kRevenantLast || (Versus() && obj->slot != BtlGetOwnSlot())) return;
  for (SprObj* o = SprObjFirst(); o; o = SprObjNext(o))
    if (o->kind == ownerKind) {
      BtlCtrlMessage(o, kMsgRevenantHit);
      return;
    }
}

void BlastHit(SprObj* obj, int col, int row) {
  SprObjSetOwnerKind(obj, BtlFireGetOwnerAt(col, row));
  RevenantMessage(obj, BtlFireGetOwnerAt(col, row));
  SetChainChar(col, row);
  LetGoBackwards(obj);
  if (obj->z != 0 && !(obj->type == 28 && obj->mode == 3)) {
    obj->z = 0;
    FieldMapSetAttr(unsigned(Col(obj)), unsigned(Row(obj)), obj->cellBit);
  }
}


// Under disease rule 0 a cured character throws its skull out again, so the one disease stays in
// play.
void ThrowSkull(int col, int row) { BtlItemThrow(col, row, kItemSkull, RandRange(0, 3), -1); }

bool OtherHasDisease(int slot, int disease) {
  for (int n = 0; n <= 9; ++n)
    if (n != slot && BtlCharaGet(n) && BtlPsGetDisease(n) == disease) return true;
  return false;
}

// Characters standing still in play that a swapping disease may trade places with.
std::vector<SprObj*> StandingOthers(int slot) {
  std::vector<SprObj*> found;
  for (int n = 0; n <= 9; ++n) {
    SprObj* other = n == slot ? nullptr : BtlCharaGet(n);
    if (other && BtlPsGetState(n) == kPsInPlay && other->action == kActNeutral) found.push_back(other);
  }
  return found;
}

// Disease 10 trades places with a character standing still and is gone; with none it slows.
void SwapPlaces(SprObj* obj) {
  const int slot = obj->slot;
  const std::vector<SprObj*> others = obj->action == kActNeutral ? StandingOthers(slot) : std::vector<SprObj*>{};
  if (others.empty()) {
    BtlPsSetDisease(slot, kDiseaseSlow, obj->modelSlot);
    return;
  }
  SprObj* other = others[std::size_t(RandRange(0, int(others.size()) - 1))];
  const std::int32_t x = obj->x, y = obj->y, z = obj->z;
  SprObjMoveTo(obj, other->x, other->y, other->z);
  SprObjMoveTo(other, x, y, z);
  BtlNpcSetParam(slot, kDiseaseSwap);
  BtlNpcSetParam(other->slot, kDiseaseSwap);
  if (BtlSetupGetDiseaseRule() == 0) ThrowSkull(Col(obj), Row(obj));
  BtlPsSetDisease(slot, 0, obj->modelSlot);
}

void GetDokuro(SprObj* obj) {
  const int slot = obj->slot;
  int disease = RandRange(1, kDiseaseKinds);
  // Under rule 0 only one character at a time may be unable to bomb.
  if (BtlSetupGetDiseaseRule() == 0 && disease == kDiseaseNoBomb && OtherHasDisease(slot, kDiseaseNoBomb))
    disease = RandRange(2, kDiseaseKinds);
  BtlPsSetDisease(slot, disease, obj->modelSlot);
  BtlNpcSetParam(slot, disease);
  SprObjSetCounter(obj, 2, 0);
  if (disease == kDiseaseSwap) SwapPlaces(obj);
}

// A stunned character 0..9 loses its newest item unless an earlier one is still in the air.
void DropNewest(SprObj* obj) {
  const int slot = obj->slot;
  if (obj->type > 9 || BtlPsGetItemFlying(slot)) return;
  const int kind = BtlPsDropNewest(slot);
  if (kind < 0) return;
  BtlItemThrow(Col(obj), Row(obj), kind, RandRange(0, 3), slot);
  SprObjSetPower(obj, std::min(BtlPsGetItem(slot, kItemFireUp), 8));
  SprObjUpdateSpeed(obj);
}

bool InDoorWindow(const SprObj* obj, int col, int row) {
  const int dx = obj->x - col * kCellUnits, dy = obj->y - row * kCellUnits;
  return dx > kDoorLeft && dx < kDoorRight && dy >= kDoorTop && dy <= kDoorBottom;
}

// The player walks into the open door: the stage is left through the exit sequence.
void EnterDoor(SprObj* obj) {
  if (obj->action == kActLift && obj->partner) {
    SprObjSetAction(obj->partner, kBombFading);
    obj->partner = nullptr;
  }
  SprObjSetAction(obj, kActExitFirst);
  UpdateAct(obj, 0);
  SprObjSetCounter(obj, 0, 90);
  SprObjSetDir(obj, 0);
  BtlSetFreeze(kFreezeLeaving);
  const BtlCtrlHooks& ctrl = BtlCtrlGetHooks();
  if (ctrl.cameraMode) ctrl.cameraMode(kCameraClear);
  if (ctrl.removeEffects) ctrl.removeEffects();
  BtlCtrlMessage(obj, kMsgClear);
  if (ctrl.stopAll) ctrl.stopAll();
  BtlItemStopAll();
  BtlSetEntryLock(1);
}

void CheckPickup(SprObj* obj) {
  const int col = Col(obj), row = Row(obj), slot = obj->slot;
  const std::uint32_t cell = FieldMapGetAttr(unsigned(col), unsigned(row));
  if ((cell & CELL_ITEM) && BtlItemGetPhase(col, row) == kItemPhaseResting) {
    const int kind = BtlItemGetKind(col, row);
    if (kind == kItemCustomPart) {
      BtlAddWonPart(BtlItemGetValue(col, row));
      LocalMessage(obj, kMsgItem);
    }
    BtlItemTake(col, row);
    BtlPlaySe(kSePickUp);
    // The enemies of single-player stages only destroy what they walk over.
    if (kind != kItemCustomPart && (Versus() || slot == 0)) SprObjGetItem(obj, kind);
  }
  if ((cell & CELL_DOOR) && !Versus() && slot == 0 && BtlItemGetPhase(col, row) == kItemPhaseDoorOpen &&
      InDoorWindow(obj, col, row) && obj->action != kActDying && obj->action != kActDeath)
    EnterDoor(obj);
}

// Touching others first: a player killed by the touch picks nothing up.
void Contacts(SprObj* obj) {
  SprObjCheckContacts(obj);
  if (BtlPsGetState(obj->slot) == kPsInPlay) CheckPickup(obj);
}

}  // namespace

int SprObjCanUseButton(const SprObj* obj) {
  // Characters whose skill button repeats once held long enough (bit 0).
  static const std::uint16_t kFlags[32] = {1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 1,
                                           0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1};
  if (!obj) return 0;
  const int slot = obj->slot;
  if (BtlPsGetSkill(slot) || BtlPsGetDisease(slot) == kDiseaseNoButton) return 0;
  const int hold = BtlPsGetHoldB(slot);
  const bool repeats = obj->type < 32 && (kFlags[obj->type] & 1);
  return hold == 0 || (repeats && hold >= kBtlRepeatFrom) ? 1 : 0;
}

namespace {

// The diseases and the capacity that refuse any bomb of the slot's.
bool BombRefused(int slot) {
  const int disease = BtlPsGetDisease(slot), placed = BtlPsGetPlaced(slot);
  return disease == kDiseaseNoBomb || (disease == kDiseaseOneBomb && placed > 0) || placed >= BtlPsGetBombCount(slot);
}

// A custom hero's own super bomb has its battle voice; one taken from another hero plays that
// kind's cue from the module's sound table, numbered per hero.
void SuperBombSound(int chara, int kind) {
  if (kind == chara + 4 || chara < 5 || chara > 9) {
    BtlPlaySe(kSeSuperOwn + chara);
    return;
  }
  switch (chara) {
    case 5: playSe(kind - 10); break;
    case 6: playSe(kind == kBombSuperArea ? 4 : kind - 6); break;
    case 7: playSe(kind > 10 ? kind - 2 : kind - 1); break;
    case 8: playSe(kind < 12 ? kind + 3 : 15); break;
    default: playSe(kind + 7); break;
  }
}

}  // namespace

int SetSuperBomb(SprObj* obj, int col, int row) {
  if (!obj || BombRefused(obj->slot)) return -1;
  const int slot = obj->slot, kind = obj->chara.specialBomb;
  if (!BtlBombSet(obj, kind, std::min(BtlPsGetItem(slot, kItemFireUp), 8), col, row)) return -1;
  SuperBombSound(obj->type, kind);
  BtlPsUseSuperBomb(slot);
  return 0;
}

void FuncBtnLPress(SprObj* obj) {
  if (!obj || !CustomHero(obj->type) || BtlPsGetSuperBomb(obj->slot) <= 0) return;
  if (obj->chara.specialBomb != kBombOneWay) {
    SetSuperBomb(obj, Col(obj), Row(obj));
    return;
  }
  // The one-way bomb goes ahead: from the blast probe point on the facing side, one cell on.
  const int dir = SprObjGetDir(obj) & 3;
  int col = Wrap((obj->x + kProbe[dir][0]) >> kCellShift, BtlGetMapWidth());
  int row = Wrap((obj->y + kProbe[dir][1]) >> kCellShift, BtlGetMapHeight());
  Ahead(col, row, dir, &col, &row);
  if (SetSuperBomb(obj, col, row) != 0) return;
  SprObjSetCounter(obj, 0, kSuperThrowTicks);
  UpdateAct(obj, kMotionSuper);
  SprObjSetAction(obj, kActSuperThrow);
  obj->flags &= ~1u;
}

int SetBomb(SprObj* obj, int col, int row) {
  if (!obj || BombRefused(obj->slot)) return -1;
  const int slot = obj->slot;
  const int type = BtlPsGetItem(slot, kItemBounceBomb) ? kBombBouncing
                   : BtlPsGetItem(slot, kItemPierceBomb) ? kBombPiercing
                                                         : kBombNormal;
  const int power = std::min(BtlPsGetItem(slot, kItemFireUp), 8);
  SprObj* bomb = BtlBombSet(obj, type, power, col, row);
  if (!bomb) return -1;
  if (obj->type == 29 && obj->mode == 4) {
    // Dropped from high above the flying boss.
    bomb->z -= 51200;
    SprObjSetAction(bomb, kBombFalling);
    FieldMapClearAttr(unsigned(col), unsigned(row), CELL_BOMB);
  }
  return 0;
}

int SetLineBomb(SprObj* obj) {
  if (!obj) return 0;
  const int dir = SprObjGetDir(obj);
  int col = 0, row = 0, set = 0;
  Ahead(Col(obj), Row(obj), dir, &col, &row);
  // The field wraps: a free row or column would bring the line back to the character's own cell,
  // where its bomb lies and ends it.
  while (!(FieldMapGetAttr(unsigned(col), unsigned(row)) & kLineStop) && SetBomb(obj, col, row) == 0) {
    if (set++ == 0) BtlPlaySe(kSeSetBomb);
    Ahead(col, row, dir, &col, &row);
  }
  return set;
}

void FuncBtnAPress(SprObj* obj) {
  if (!obj) return;
  if (obj->type == 20 || obj->type == 21) {
    if (!SprObjCanUseButton(obj)) return;
    if (obj->type == 20) BtlSkillGuard(obj);
    else BtlSkillDash(obj, 0);
    return;
  }
  const int slot = obj->slot, col = Col(obj), row = Row(obj);
  if (SprObj* bomb = BtlBombGetAt(col, row)) {
    const int hand = BtlPsGetHandAbility(slot);
    if (hand == kHandLine) SetLineBomb(obj);
    else if (hand == kHandLift && BtlPsGetHoldA(slot) == 0) Lift(obj, bomb);
    return;
  }
  if (SetBomb(obj, col, row) != 0 || obj->type == 29) return;
  BtlPlaySe(BtlPsGetItem(slot, kItemBounceBomb) ? kSeSetBounceBomb : kSeSetBomb);
  LocalMessage(obj, kMsgSetBomb);
}

void FuncBtnARelease(SprObj* obj) {
  if (!obj) return;
  SprObj* bomb = obj->partner;
  // A bomb that went off in the hands leaves nothing to throw.
  if (!bomb) {
    BtlCtrlToNeutral(obj);
    return;
  }
  bomb->chara.thrower = obj->type;
  UpdateAct(obj, kMotionThrow);
  if (CustomHero(obj->type)) {
    SprObjSetCounter(obj, 0, 22);
    SprObjSetAction(obj, kActThrowWindUp);
    return;
  }
  SprObjSetCounter(obj, 0, 14);
  LocalMessage(obj, kMsgThrow);
  Throw(obj);
  SprObjSetAction(obj, kActThrow);
}

void FuncBtnSquarePress(SprObj* obj) {
  if (!SprObjCanUseButton(obj)) return;
  if (obj->type == 21) return BtlSkillDash(obj, 2);
  if (BtlPsGetPunchAbility(obj->slot) != kFootPunch) return;
  const int chara = obj->type;
  UpdateAct(obj, kMotionPunch);
  SprObjSetAction(obj, kActPunchWindUp);
  SprObjSetCounter(obj, 0, chara <= 4 ? 4 : In(chara, 6, 9) ? 15 : 12);
  obj->flags &= ~1u;
}

void Piyori(SprObj* obj) {
  if (!obj) return;
  const int slot = obj->slot, state = obj->action;
  if (BtlStageOnRaisedGimmick(Col(obj), Row(obj)) || BtlPsGetGrace(slot) > 0) return;
  if (state == kActStun || state == kActDying || In(state, 21, 27) || state == 39 || state == 40 || state == 50 ||
      state == 51 || state == kActDeath)
    return;
  if (state == kActLift || state == kActThrowWindUp) Throw(obj);
  const bool busy = state == kActLift || state == kActThrowWindUp || state == 8 || In(state, 10, 13) ||
                    state == 33 || state == 34 || state == 38 || In(state, 41, 49) || state == 54;
  BtlBossClearArea(obj);
  if (busy && (BtlPsGetSkill(slot) || (obj->flags & 2))) {
    // The running skill ends with the stun.
    if (obj->type == 18 || obj->type == 19 || obj->type == 21) SprObjUpdateSpeed(obj);
    obj->mode = 0;
    BtlPsSetSkill(slot, 0);
    obj->flags &= ~2u;
  }
  SprObjSetAction(obj, kActStun);
  BtlCtrlMessage(obj, kMsgStun);
  UpdateAct(obj, In(obj->type, 10, 23) ? 0 : kMotionDamage);
  SprObjSetCounter(obj, 1, 0);
  SprObjSetCounter(obj, 0, kStunTicks);
  SprObjSetCounter(obj, 4, 0);
  DropNewest(obj);
  if (CustomHero(obj->type)) {
    BtlPlaySe(kSeCustomStun + obj->type);
  } else {
    SprObjSetCounter(obj, 5, 0);
    BtlPlaySe(kSeStun);
  }
}

int ChkFire(SprObj* obj) {
  if (!obj || BtlPsGetInvulnerable(obj->slot) || BossOutOfReach(obj)) return 0;
  const int state = obj->action;
  if (state == 39 || state == 40 || state == kActWarpSink || state == kActWarpRise) return 0;
  for (const auto& p : kProbe) {
    const int col = Wrap((obj->x + p[0]) >> kCellShift, BtlGetMapWidth());
    const int row = Wrap((obj->y + p[1]) >> kCellShift, BtlGetMapHeight());
    if (FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_FIRE) {
      BlastHit(obj, col, row);
      return 1;
    }
  }
  // A burning item is a blast of its own, blamed on the owner of the fire that lit it.
  for (const auto& p : kProbe) {
    const int col = Wrap((obj->x + p[0]) >> kCellShift, BtlGetMapWidth());
    const int row = Wrap((obj->y + p[1]) >> kCellShift, BtlGetMapHeight());
    if ((FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_ITEM) && BtlItemGetPhase(col, row) == kItemPhaseBurning) {
      SprObjSetOwnerKind(obj, BtlItemGetBurnOwner(col, row));
      return 1;
    }
  }
  return 0;
}

int ChkAreaHit(SprObj* obj) {
  if (!obj || BtlPsGetInvulnerable(obj->slot) || obj->action == kActGuard || obj->type > 9) return 0;
  for (const auto& p : kProbe) {
    const int col = Wrap((obj->x + p[0]) >> kCellShift, BtlGetMapWidth());
    const int row = Wrap((obj->y + p[1]) >> kCellShift, BtlGetMapHeight());
    if (FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_AREA) {
      LetGoBackwards(obj);
      return 1;
    }
  }
  return 0;
}

int SprObjTouches(const SprObj* obj, const SprObj* other) {
  if (!obj || !other) return 0;
  const int chara = other->type;
  if (chara == 28) {
    if (BtlPsGetItem(other->slot, kItemSpeedUp) == 7 || other->z > 0) return 0;
  } else if (chara == 29) {
    if (other->mode == 4 || other->mode == 5) return 0;
  } else if (chara != 30 && (obj->z != 0 || other->z != 0)) {
    return 0;
  }
  const int dx = obj->x - other->x, dy = obj->y - other->y;
  int reachX = kTouchReach, reachY = kTouchReach;
  if (chara == 29) (SprObjGetDir(other) & 1 ? reachX : reachY) = kLongReach;
  return std::abs(dx) <= reachX && std::abs(dy) <= reachY ? 1 : 0;
}

void SprObjCheckContacts(SprObj* obj) {
  if (!obj) return;
  const int slot = obj->slot;
  for (int n = 0; n < kPsSlots; ++n) {
    SprObj* other = n == slot ? nullptr : BtlCharaGet(n);
    if (!other || other->action == kActDying || other->action == kActDeath) continue;
    if (!SprObjTouches(obj, other)) {
      BtlPsClearTouching(slot, n);
      continue;
    }
    if (!BtlPsTouching(slot, n)) {
      PassDisease(slot, n);
      BtlPsSetTouching(slot, n);
    }
    // Outside network versus every other character is the player's enemy.
    if (!Versus() && slot == 0 && !BtlPsGetInvulnerable(0) && !In(obj->action, kActExitLast, kActExitFirst)) {
      LetGoBackwards(obj);
      BtlCharaDie(obj, kPsKilled);
      return;
    }
  }
}

void SprObjGetItem(SprObj* obj, int kind) {
  if (!obj || kind < 0) return;
  const int slot = obj->slot;
  if (kind != kItemSkull && kind != kItemNetwork) {
    // One bomb kind at a time: a bouncing or piercing bomb replaces either.
    if (kind == kItemBounceBomb || kind == kItemPierceBomb)
      for (int k : {kItemBounceBomb, kItemPierceBomb})
        while (BtlPsGetItem(slot, k) > 0) BtlPsRemoveItem(slot, k);
    BtlPsApplyItem(slot, kind);
    if (obj->type < 27) BtlCtrlMessage(obj, kMsgItem);
  }
  if (kind == kItemNetwork) {
    // Another player took it: the local camera turns to the taker until the flag is cleared.
    if (BtlGetOwnSlot() != slot) {
      BtlSetupSetEndFlag(1);
      if (SprObj* own = BtlCharaGet(BtlGetOwnSlot())) own->chara.endCount = 1;
    }
    if (const auto camera = BtlGetLoopHooks().cameraUpdate) camera(1);
    LocalMessage(obj, kMsgNetworkItem);
  }
  if (BtlSetupGetDiseaseRule() == 0 && BtlPsGetDisease(slot)) {
    ThrowSkull(Col(obj), Row(obj));
    BtlPsSetDisease(slot, 0, obj->modelSlot);
  }
  if (kind == kItemFireUp) SprObjSetPower(obj, std::min(BtlPsGetItem(slot, kItemFireUp), 8));
  if (kind == kItemSpeedUp || kind == kItemSpeedDown) SprObjUpdateSpeed(obj);
  if (kind == kItemSkull) {
    GetDokuro(obj);
    LocalMessage(obj, kMsgSkull);
  }
}

void DropItemAll(SprObj* obj) {
  if (!obj) return;
  std::vector<int> cells;
  for (int row = 0; row < BtlGetMapHeight(); ++row)
    for (int col = 0; col < BtlGetMapWidth(); ++col)
      if (FieldMapGetAttr(unsigned(col), unsigned(row)) == 0) cells.push_back(row * BtlGetMapWidth() + col);
  while (!cells.empty()) {
    const int kind = BtlPsDropNewest(obj->slot);
    if (kind < 0) break;
    const std::size_t pick = std::size_t(RandRange(0, int(cells.size()) - 1));
    BtlItemEntry(cells[pick] % BtlGetMapWidth(), cells[pick] / BtlGetMapWidth(), kind, kItemEntryPopUp, 0);
    cells.erase(cells.begin() + std::ptrdiff_t(pick));
  }
}

void BtlActionInstall() {
  BtlCtrlHooks ctrl = BtlCtrlGetHooks();
  ctrl.buttons = Buttons;
  ctrl.stateStep = StateStep;
  ctrl.hitTest = [](SprObj* obj) { return ChkFire(obj) || ChkAreaHit(obj) ? 1 : 0; };
  ctrl.contacts = Contacts;
  ctrl.dropItems = DropItemAll;
  BtlCtrlSetHooks(&ctrl);
  BtlWalkHooks walk = BtlWalkGetHooks();
  walk.stun = Piyori;
  BtlWalkSetHooks(&walk);
  BtlItemHooks items = BtlItemGetHooks();
  items.give = [](int slot, int kind) { SprObjGetItem(BtlCharaGet(slot), kind); };
  items.message = [](int id, int col, int row) {
    if (const auto message = BtlCtrlGetHooks().message) message(id, col, row);
  };
  BtlItemSetHooks(&items);
}
