// Boss skills. Timers count half frames; the skill's events fall on fixed values of timer 0 as it
// counts down, so every console sees them on the same frame.
#include "games/krakel/battle/btl_boss.h"

#include "engine/gu/vlibgu.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"

namespace {

constexpr int kSeExplode = 5, kSeBossSkill = 49;
constexpr int kMsgBlast = 16, kMsgRing = 17;
constexpr int kBlastPower = 5, kBlastCells = 3;
constexpr int kBlastKindColumn = 6, kBlastKindRow = 7;
constexpr int kSignalRing = 1, kSignalBlast = 2;
constexpr int kRingHeight = -800;  // 1/4096 cell above the ground
constexpr int kActNeutralFlag = 1;

int Col(const SprObj* obj) { return obj->x >> kCellShift; }
int Row(const SprObj* obj) { return obj->y >> kCellShift; }
int Wrap(int v, int span) { return ((v % span) + span) % span; }

// The screen shakes while a boss skill strikes: offsets -4, -4, widened by 8, 8 pixels.
void Shake(bool on) {
  if (on) vlibGuSetFrameFeedback(176, -4, -4, 8, 8);
  else vlibGuSetFrameFeedback(0, 0, 0, 0, 0);
}

void WindUp(SprObj* obj, int ticks, int subMode) {
  SprObjSetCounter(obj, 0, ticks);
  SprObjSetAction(obj, kActBossWindUp);
  obj->mode = std::int8_t(subMode);
  obj->flags = std::uint8_t(obj->flags & ~kActNeutralFlag);
}

void Active(SprObj* obj, int ticks) {
  BtlPsSetSkill(obj->slot, 1);
  SprObjSetAction(obj, kActBossSkill);
  SprObjSetCounter(obj, 0, ticks);
}

// The ring of boss 27's soft blocks: every other cell `inset` cells inside the border.
template <typename Fn>
void ForRingCells(const SprObj* obj, int inset, Fn fn) {
  const int w = BtlGetMapWidth(), h = BtlGetMapHeight();
  for (int row = inset; row <= h - 1 - inset; ++row)
    for (int col = inset; col <= w - 1 - inset; ++col) {
      const bool onRing = col == inset || row == inset || col == w - 1 - inset || row == h - 1 - inset;
      if (onRing && (col + row) % 2 == 0 && !(col == Col(obj) && row == Row(obj))) fn(col, row);
    }
}

int RingInset(const SprObj* obj) { return obj->chara.bossVariant == 0 ? 1 : 3; }

void Boss27Blast(SprObj* obj, int timer) {
  if (timer == 60) {
    const int dir = SprObjGetDir(obj);
    const int col = Wrap(Col(obj) + kBtlDirSteps[dir].col * kBlastCells, BtlGetMapWidth());
    const int row = Wrap(Row(obj) + kBtlDirSteps[dir].row * kBlastCells, BtlGetMapHeight());
    const int kind = dir % 2 == 0 ? kBlastKindColumn : kBlastKindRow;
    BtlFireEntry(col, row, kBlastPower, kind, obj->kind, 0, dir);
    BtlStageSetSignal(kSignalBlast);
    Shake(true);
    BtlPlaySe(kSeExplode);
    BtlPlaySe(kSeBossSkill);
  } else if (timer == 40) {
    BtlStageClearSignal();
    Shake(false);
  }
}

void Boss27Ring(SprObj* obj, int timer) {
  switch (timer) {
    case 90:
      BtlCtrlMessage(obj, kMsgRing);
      BtlStageSetSignal(kSignalRing);
      BtlPlaySe(kSeBossSkill);
      Shake(true);
      break;
    case 60:
      ForRingCells(obj, RingInset(obj), [](int col, int row) { BtlSoftBlockEntry(col, row, -1, kRingHeight); });
      break;
    case 58:
      ForRingCells(obj, RingInset(obj), [](int col, int row) { BtlSoftBlockDrop(col, row); });
      obj->chara.bossVariant = std::uint8_t(obj->chara.bossVariant == 0 ? 1 : 0);
      break;
    case 30:
      BtlStageClearSignal();
      Shake(false);
      break;
    default: break;
  }
}

void BossSkillStart(SprObj* obj) {
  if (obj->type != 27) return Active(obj, 1);
  if (obj->mode == 4) {
    Active(obj, 190);
    UpdateAct(obj, 4);
    return;
  }
  Active(obj, 160);
  UpdateAct(obj, obj->mode);
}

void BossSkillUpdate(SprObj* obj) {
  if (obj->type != 27) return;
  const int timer = SprObjGetCounter(obj, 0);
  if (obj->mode == 4) Boss27Ring(obj, timer);
  else Boss27Blast(obj, timer);
}

void BossSkillEnd(SprObj* obj) {
  BtlCtrlToNeutral(obj);
  obj->mode = 0;
  BtlCharaSkillDone(obj->slot);
}

}  // namespace

void BtlBossButtons(SprObj* obj, std::uint16_t word) {
  const bool ready = SprObjGetCounter(obj, 0) < 1;
  if (word & BPAD_TRIANGLE) {
    if (ready) SetUpBossSkill(obj, 2);
    else SprObjCountDown(obj, 0);
  } else if (word & BPAD_SQUARE) {
    if (!ready) SprObjCountDown(obj, 0);
    else if (obj->type == 27 || obj->type == 29) SetUpBossSkill(obj, 4);
    else if (obj->type == 30) SetUpBossSkill(obj, 3);
    else if (obj->type == 31) SetUpBossSkill(obj, 5);
  }
}

void SetUpBossSkill(SprObj* obj, int skill) {
  if (obj->type != 27) return;
  WindUp(obj, 1, skill);
  if (skill != 4) BtlCtrlMessage(obj, kMsgBlast);
}

bool BtlBossStep(SprObj* obj, std::uint16_t) {
  switch (obj->action) {
    case kActBossWindUp:
      if (BtlCtrlTimerDone(obj)) BossSkillStart(obj);
      return true;
    case kActBossSkill:
      if (SprObjGetCounter(obj, 0) == 0) {
        BossSkillEnd(obj);
        return true;
      }
      if (SprObjGetCounter(obj, 0) > 0) SprObjCountDown(obj, 0);
      BossSkillUpdate(obj);
      return true;
    default: return false;
  }
}
