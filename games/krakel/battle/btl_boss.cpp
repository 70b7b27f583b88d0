// Boss skills. Timers count half frames; the skill's events fall on fixed values of timer 0 as it
// counts down, so every console sees them on the same frame.
#include "games/krakel/battle/btl_boss.h"

#include "engine/gu/vlibgu.h"
#include <algorithm>
#include <cstdlib>

#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_bomb.h"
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
constexpr int kMsgBlast = 16, kMsgRing = 17, kMsgBombs = 19, kMsgArea = 20;
constexpr int kAreaPhase = 4;  // boss 30's sub-mode that marks the area ahead of it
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

// Boss 30's self-blast area: the 5 x 5 square round it without its centre and corners, or in its
// area phase the three cells two ahead.
void KibakuAtr(const SprObj* obj, bool on) {
  const int w = BtlGetMapWidth(), h = BtlGetMapHeight(), col = Col(obj), row = Row(obj);
  auto mark = [&](int dc, int dr) {
    const unsigned c = unsigned(Wrap(col + dc, w)), r = unsigned(Wrap(row + dr, h));
    on ? FieldMapSetAttr(c, r, CELL_AREA) : FieldMapClearAttr(c, r, CELL_AREA);
  };
  if (obj->mode == kAreaPhase) {
    const BtlDirStep ahead = kBtlDirSteps[SprObjGetDir(obj)];
    for (int across = -1; across <= 1; ++across)
      mark(2 * ahead.col + across * ahead.row, 2 * ahead.row + across * ahead.col);
    return;
  }
  for (int dr = -2; dr <= 2; ++dr)
    for (int dc = -2; dc <= 2; ++dc)
      if (!(dc == 0 && dr == 0) && !(std::abs(dc) == 2 && std::abs(dr) == 2)) mark(dc, dr);
}

// Four bombs two cells away: on the axes, or on the diagonals.
void FourBombs(SprObj* obj, bool diagonal) {
  static const int kAxes[4][2] = {{0, -2}, {0, 2}, {-2, 0}, {2, 0}};
  static const int kDiagonals[4][2] = {{-2, -2}, {2, -2}, {-2, 2}, {2, 2}};
  const int power = std::min(BtlPsGetItem(obj->slot, kItemFireUp), 8);
  for (const auto& d : diagonal ? kDiagonals : kAxes)
    BtlBombSet(obj, 0, power, Wrap(Col(obj) + d[0], BtlGetMapWidth()), Wrap(Row(obj) + d[1], BtlGetMapHeight()));
}

// The direction from the boss towards a cell: the axis with the larger distance decides.
int Towards(const SprObj* obj, const SprObj* target) {
  const int dc = Col(target) - Col(obj), dr = Row(target) - Row(obj);
  if (std::abs(dr) > std::abs(dc)) return dr > 0 ? 0 : 2;
  return dc < 0 ? 1 : 3;
}

// Boss 30's turn towards the player of slot 0: +1 or -1 by the side it lies on, 0 when it faces it.
int TurnStep(const SprObj* obj) {
  const SprObj* player = BtlCharaGet(0);
  if (obj->slot == 0 || !player) return 0;
  const int dir = SprObjGetDir(obj);
  if (Towards(obj, player) == dir) return 0;
  const BtlDirStep next = kBtlDirSteps[(dir + 1) % 4];
  const int side = (Col(player) - Col(obj)) * next.col + (Row(player) - Row(obj)) * next.row;
  return side > 0 ? 1 : -1;
}

void Boss30Start(SprObj* obj) {
  if (obj->mode == 3 && obj->chara.bossVariant == 4) {
    Active(obj, 450);
    BtlCtrlMessage(obj, kMsgArea);
    UpdateAct(obj, 4);
    obj->mode = kAreaPhase;
    if (const SprObj* player = BtlCharaGet(0)) SprObjSetDir(obj, Towards(obj, player));
    obj->chara.bossVariant = 3;
    return;
  }
  BtlPlaySe(kSeBossSkill);
  BtlCtrlMessage(obj, kMsgBombs);
  Active(obj, 300);
  FourBombs(obj, obj->mode == 3);
  if (obj->mode == 3) obj->chara.bossVariant = 4;
}

void Boss30Update(SprObj* obj, int timer) {
  if (obj->mode != kAreaPhase) {
    if (timer == 4) KibakuAtr(obj, false);
    return;
  }
  if (timer == 300) obj->chara.charaByte = std::uint8_t(TurnStep(obj));
  if (timer == 300 || timer == 150) {
    KibakuAtr(obj, false);
    SprObjSetDir(obj, Wrap(SprObjGetDir(obj) + std::int8_t(obj->chara.charaByte), 4));
  }
  if (timer == 400 || timer == 250 || timer == 100) KibakuAtr(obj, true);
  if (timer == 330 || timer == 180 || timer == 30) KibakuAtr(obj, false);
}

void BossSkillStart(SprObj* obj) {
  if (obj->type == 30) return Boss30Start(obj);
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
  const int timer = SprObjGetCounter(obj, 0);
  if (obj->type == 30) return Boss30Update(obj, timer);
  if (obj->type != 27) return;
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
  if (obj->type == 27) {
    WindUp(obj, 1, skill);
    if (skill != 4) BtlCtrlMessage(obj, kMsgBlast);
    return;
  }
  if (obj->type != 30 || (skill != 2 && skill != 3)) return;
  if (obj->mode > 1) return BtlCtrlToNeutral(obj);
  WindUp(obj, 180, skill);
  if (skill == 3 && obj->chara.bossVariant == 4) SprObjSetCounter(obj, 0, 0);
  else UpdateAct(obj, skill);
}

void BtlBossClearArea(SprObj* obj) {
  if (obj->type == 30 && obj->mode >= 2 && obj->mode <= kAreaPhase) KibakuAtr(obj, false);
}

bool BtlBossStep(SprObj* obj, std::uint16_t) {
  switch (obj->action) {
    case kActBossWindUp:
      if (BtlCtrlTimerDone(obj)) {
        BossSkillStart(obj);
      } else if (obj->type == 30 && SprObjGetCounter(obj, 0) == 30 &&
                 (obj->mode == 2 || (obj->mode == 3 && obj->chara.bossVariant != 4))) {
        KibakuAtr(obj, true);
      }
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
