// Boss skills. Timers count half frames; the skill's events fall on fixed values of timer 0 as it
// counts down, so every console sees them on the same frame.
#include "games/krakel/battle/btl_boss.h"

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/gu/vlibgu.h"
#include "engine/io/vlibfile.h"
#include <algorithm>
#include <cstdlib>

#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "games/krakel/battle/btl_walk.h"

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
  if (on) vlibSetFrameFeedback(176, -4, -4, 8, 8);
  else vlibSetFrameFeedback(0, 0, 0, 0, 0);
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

// Boss 28 hops through the field, under it or above it, entering at fixed cells outside the border.
// Its pattern table, by (hit points - 1) x 3 + the pattern counter, names one of four hop patterns,
// each a number of hops under the ground and a number in the air.
constexpr int kHopPatterns[15] = {3, 2, 3, 1, 3, 1, 1, 1, 3, 2, 0, 2, 0, 2, 0};
constexpr int kHopKinds[4][2] = {{1, 3}, {2, 2}, {1, 1}, {1, 0}};
constexpr int kLandingRows[3] = {5, 2, 8};
constexpr int kLandingCols[5] = {5, 9, 2, 7, 12};
constexpr int kOutsideLeft = -1, kOutsideRight = 15, kOutsideTop = -1, kOutsideBottom = 11;
constexpr int kFinalPattern = 3;  // the one pattern that ends on a random cell and lands
constexpr int kUnderground = 5760, kHighUp = -5760, kLowUp = -2560;  // 1/4096 cell
constexpr int kHop28Rise = 64;    // 1/4096 cell a frame
constexpr int kDirDown = 0, kDirLeft = 1, kDirUp = 2, kDirRight = 3;
constexpr int kSpeedFloating = 7;  // boss 28's speed-up count while it flies high
constexpr int kFly29 = 6400;       // 1/4096 cell a frame
constexpr int kSignalLanding = 3;
constexpr int kRise31 = 256, kLand31 = 512;  // 1/4096 cell a frame
constexpr int kMsgHop = 18, kMsgFlight = 22, kMsgKickLine = 23;
// The shadow's size in tenths: boss 28's half shadow in the air and its rise's shrink a frame,
// boss 29's shrink and growth a frame.
constexpr int kShadowHalf = 5, kShadowStep28 = 1, kShadowStep29 = 2;
constexpr int kShadowGrowsAbove = 30;  // boss 29's landing timer (half frames)

void SetShadow(SprObj* obj, int tenths) { obj->chara.shadowTenths = std::uint8_t(tenths); }
void ShrinkShadow(SprObj* obj, int step, int smallest) {
  if (obj->chara.shadowTenths > smallest) SetShadow(obj, std::max(obj->chara.shadowTenths - step, smallest));
}
void GrowShadow(SprObj* obj, int step) {
  if (obj->chara.shadowTenths < kShadowFull) SetShadow(obj, std::min(obj->chara.shadowTenths + step, kShadowFull));
}

BtlBossHops gHops;

int Reverse(int dir) { return dir ^ 2; }
void SetCellBit(const SprObj* obj, bool on) {
  const unsigned col = unsigned(Col(obj)), row = unsigned(Row(obj));
  on ? FieldMapSetAttr(col, row, obj->cellBit) : FieldMapClearAttr(col, row, obj->cellBit);
}
void SetSpeedCounts(const SprObj* obj, int up, int down) {
  BtlPsSetItem(obj->slot, kItemSpeedUp, up);
  BtlPsSetItem(obj->slot, kItemSpeedDown, down);
}

int HopPatternFor(int slot, int cycle) {
  const int hp = std::clamp(BtlPsGetHp(slot), 1, 5);
  return kHopPatterns[(hp - 1) * 3 + cycle];
}

// Timer 0 of a hop (half frames): the way to the field's edge in `dir`, or to a random odd column
// or row. A random line behind the boss would give a negative time that never runs out and a hop
// without end, so the way is counted whichever side the line lies on.
int HopTime(const SprObj* obj, int dir, bool random) {
  const int w = BtlGetMapWidth(), h = BtlGetMapHeight(), col = Col(obj), row = Row(obj);
  const bool horizontal = dir == kDirLeft || dir == kDirRight;
  const int line = random ? 2 * RandRange(0, (horizontal ? w : h) / 2 - 1) + 1 : 0;
  int cells = 0;
  switch (dir) {
    case kDirLeft: cells = random ? col - line : col + 1; break;
    case kDirRight: cells = random ? line - col : w - col; break;
    case kDirUp: cells = random ? row - line : row + 1; break;
    case kDirDown: cells = random ? line - row : h - row; break;
    default: return 2;
  }
  return std::abs(cells) * kCellUnits / std::max(SprObjGetSpeed(obj), 1) * 2;
}

// The start of a hop: low and slow or high and fast, from a cell just outside the border.
void HopAway(SprObj* obj) {
  const bool low = RandRange(0, 1) == 0;
  SetSpeedCounts(obj, low ? 3 : kSpeedFloating, low ? 3 : 0);
  UpdateAct(obj, low ? 3 : 9);
  SprObjUpdateSpeed(obj);
  const int index = RandRange(0, 7), number = RandRange(0, 99), facing = SprObjGetDir(obj);
  int col = 0, row = 0, dir = 0;
  if (index >= 3) {
    col = kLandingCols[index - 3];
    const bool top = facing == kDirUp || ((facing == kDirLeft || facing == kDirRight) && number < 50);
    row = top ? kOutsideTop : kOutsideBottom;
    dir = top ? kDirUp : kDirDown;
  } else {
    row = kLandingRows[index];
    const bool left = facing == kDirLeft || ((facing == kDirDown || facing == kDirUp) && number < 50);
    col = left ? kOutsideLeft : kOutsideRight;
    dir = left ? kDirLeft : kDirRight;
  }
  SprObjSetPos(obj, col * kCellUnits + kCellUnits / 2, row * kCellUnits + kCellUnits / 2,
               low ? kLowUp : kHighUp);
  gHops.dir = dir;
}

// A hop in the air; one that starts from a landing cell is up there already. The half shadow is
// set either way, so it shows whenever the boss is up.
void Lift28(SprObj* obj) {
  if (obj->z >= 0) obj->z = BtlPsGetItem(obj->slot, kItemSpeedUp) == kSpeedFloating ? kHighUp : kLowUp;
  SetShadow(obj, kShadowHalf);
}

void Land28(SprObj* obj) {
  obj->z = 0;
  SetShadow(obj, kShadowFull);
  SetCellBit(obj, true);
  SetSpeedCounts(obj, 3, 0);
  SprObjUpdateSpeed(obj);
}

// One frame of the hops, sub-modes 3 (across the field) and 4 (coming down at the end).
void Boss28Hop(SprObj* obj, int timer) {
  const int a = kHopKinds[gHops.pattern][0], n = a + kHopKinds[gHops.pattern][1];
  if (timer > 0) {
    if (obj->mode == 3) {
      int vx = 0, vy = 0;
      SprObjMove(obj, gHops.dir, &vx, &vy);
      SprObjSetPos(obj, obj->x + vx, obj->y + vy, obj->z);  // no collision, no wrap, no cell bit
    } else {
      obj->z += kHop28Rise;
      SetShadow(obj, kShadowFull);
    }
    return;
  }
  if (gHops.counter < n && gHops.counter % 2 == 0) HopAway(obj);
  gHops.dir = Reverse(gHops.dir);
  SprObjSetDir(obj, gHops.dir);
  SprObjSetMoveDir(obj, gHops.dir);
  const int h = gHops.counter;
  bool random = false;
  if (h < a) {
    ++gHops.counter;
    if (obj->z <= 0) obj->z = kUnderground;
    SetShadow(obj, 0);  // under the ground
  } else if (h < n) {
    ++gHops.counter;
    Lift28(obj);
  } else if (h == n && gHops.pattern == kFinalPattern) {
    gHops.counter = n + 1;
    Lift28(obj);
    random = true;
  } else if (h == n) {
    gHops.counter = 0;
    gHops.dir = Reverse(gHops.dir);
    SprObjSetCounter(obj, 0, 10);
    gHops.cycle = (gHops.cycle + 1) % 3;
    gHops.pattern = HopPatternFor(obj->slot, gHops.cycle);
    return;
  } else if (h == n + 1) {
    gHops.counter = n + 2;
    SprObjSetCounter(obj, 0, 60);
    UpdateAct(obj, 4);
    obj->mode = 4;
    return;
  } else {
    Land28(obj);
    return;
  }
  SprObjSetCounter(obj, 0, HopTime(obj, gHops.dir, random));
}

void StartHops(SprObj* obj) {
  gHops.dir = SprObjGetDir(obj);
  gHops.counter = 0;
  gHops.pattern = HopPatternFor(obj->slot, gHops.cycle);
  SprObjSetCounter(obj, 0, HopTime(obj, gHops.dir, false));
}

void Boss28Update(SprObj* obj, int timer) {
  if (obj->mode == 3 || obj->mode == 4) return Boss28Hop(obj, timer);
  if (obj->mode != 2) return;
  if (obj->z == 0) SetCellBit(obj, false);
  obj->z -= kHop28Rise;
  ShrinkShadow(obj, kShadowStep28, kShadowHalf);
  if (timer != 0) return;
  UpdateAct(obj, 3);
  obj->mode = 3;
  StartHops(obj);
}

// Every bomb round boss 29 fades away; the skill lasts while it finds some.
void Boss29Gather(SprObj* obj) {
  bool found = false;
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc)
      if (SprObj* bomb = BtlBombGetAt(Wrap(Col(obj) + dc, BtlGetMapWidth()), Wrap(Row(obj) + dr, BtlGetMapHeight()))) {
        if (bomb->action != kBombFading) SprObjSetAction(bomb, kBombFading);
        found = true;
      }
  if (found) SprObjSetCounter(obj, 0, 25);
}

void Boss29Update(SprObj* obj, int timer) {
  switch (obj->mode) {
    case 2: return Boss29Gather(obj);
    case 4:
      if (obj->z == 0) {
        SetCellBit(obj, false);
        BtlPlaySe(kSeBossSkill);
      }
      obj->z -= kFly29;
      ShrinkShadow(obj, kShadowStep29, 0);
      return;
    case 5:
      if (timer > 35 && obj->z < 0) {
        obj->z += kFly29;
        if (obj->z >= 0) {
          obj->z = 0;
          SetCellBit(obj, true);
          BtlStageSetSignal(kSignalLanding);
          Shake(true);
        }
      }
      if (timer > kShadowGrowsAbove) GrowShadow(obj, kShadowStep29);
      if (timer == 0) {
        BtlStageClearSignal();
        Shake(false);
      }
      return;
    default: return;
  }
}

using vlib::graphics::v3dModel;
constexpr char kCharDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/char/";
constexpr float kCellWorld = 200.0f;  // world units a cell
v3dModel* gRoseTemplate = nullptr;
v3dModel* gRoses[kBossRoseSets] = {};

void RoseOn(int set, const SprObj* obj);

void RoseOff(int set) { BtlDropModel(gRoses[set]); }

// The shown roses stand on the boss, at its height.
void RoseFollow(const SprObj* obj) {
  const float at[3] = {(float(obj->x) / kCellUnits - float(BtlGetMapWidth()) / 2) * kCellWorld,
                       float(obj->z) / kCellUnits * kCellWorld,
                       (float(BtlGetMapHeight()) / 2 - float(obj->y) / kCellUnits) * kCellWorld};
  for (v3dModel* rose : gRoses)
    if (rose) BtlPlaceFrame(rose, at);
}

void RoseOn(int set, const SprObj* obj) {
  RoseOff(set);
  if (!gRoseTemplate || !BtlStageGetWorld()) return;
  gRoses[set] = new v3dModel(*gRoseTemplate);
  BtlStageGetWorld()->AddFrame(gRoses[set]);
  if (auto* control = gRoses[set]->Control()) control->Play(0, 1, 0.0f);
  RoseFollow(obj);
}

// Boss 31's line of three bombs two cells ahead, across its facing; the middle one last.
void KickLineCells(const SprObj* obj, int cells[3][2]) {
  const BtlDirStep ahead = kBtlDirSteps[SprObjGetDir(obj)];
  const int across[3] = {-2, 2, 0};
  for (int i = 0; i < 3; ++i) {
    cells[i][0] = Wrap(Col(obj) + 2 * ahead.col + across[i] * ahead.row, BtlGetMapWidth());
    cells[i][1] = Wrap(Row(obj) + 2 * ahead.row + across[i] * ahead.col, BtlGetMapHeight());
  }
}

// Where the kicked bombs stop: every one on the middle line (pattern byte 1), or the middle one
// three cells before the far border (0).
void StopKickLine(SprObj* obj) {
  const int dir = SprObjGetDir(obj), w = BtlGetMapWidth(), h = BtlGetMapHeight();
  const bool vertical = dir == kDirDown || dir == kDirUp;
  if (obj->chara.bossVariant == 1) {
    vertical ? BtlBombStopKickedInRow(obj, h / 2) : BtlBombStopKickedInCol(obj, w / 2);
    return;
  }
  SprObj* middle = obj->partner;
  if (!middle || !middle->head.flags || middle->kind != kSprKindBomb) return;
  const int stop[4] = {h - 4, 3, 3, w - 4};
  if ((vertical ? Row(middle) : Col(middle)) == stop[dir])
    middle->command = std::uint16_t(middle->command | kBombCmdStop);
}

void Boss31KickLine(SprObj* obj, int timer) {
  int cells[3][2];
  KickLineCells(obj, cells);
  if (timer == 80) {
    BtlCtrlMessage(obj, kMsgKickLine);
    for (const auto& c : cells) BtlBombSet(obj, 0, 1, c[0], c[1]);
    obj->chara.bossVariant = std::uint8_t(RandRange(0, 1));
  } else if (timer == 46) {
    for (const auto& c : cells)
      if (SprObj* bomb = BtlBombGetAt(c[0], c[1])) {
        BtlBombKick(bomb, obj, SprObjGetDir(obj), 0);
        obj->partner = bomb;
      }
  } else if (timer < 46) {
    StopKickLine(obj);
  }
}

void Boss31Update(SprObj* obj, std::uint16_t word, int timer) {
  switch (obj->mode) {
    case 3:
      if (word & BPAD_TRIANGLE) {
        SprObjSetCounter(obj, 0, 65);
        RoseOff(0);
        obj->mode = 4;
        BtlPsSetItem(obj->slot, kItemSpeedUp, 0);
        SprObjUpdateSpeed(obj);
      } else {
        SprObjSetCounter(obj, 0, 10);
        SprObjWalkByPad(obj, word & BPAD_DIRS);
      }
      return;
    case 4:
      if (timer >= 40 && obj->z < 0) {
        obj->z += kLand31;
        if (obj->z >= 0) {
          obj->z = 0;
          SetCellBit(obj, true);
        }
      }
      if (timer == 39) UpdateAct(obj, 4);
      return;
    case 5: return Boss31KickLine(obj, timer);
    default: return;
  }
}

void Boss27Start(SprObj* obj) {
  if (obj->mode == 4) {
    Active(obj, 190);
    UpdateAct(obj, 4);
    return;
  }
  Active(obj, 160);
  UpdateAct(obj, obj->mode);
}

void Boss29Start(SprObj* obj) {
  const int ticks = obj->mode == 2 ? 20 : obj->mode == 4 ? 10 : obj->mode == 5 ? 60 : 0;
  Active(obj, ticks);
}

void Boss31Start(SprObj* obj) {
  if (obj->mode == 2) {
    BtlCtrlMessage(obj, kMsgFlight);
    RoseOn(0, obj);
    BtlPsSetItem(obj->slot, kItemSpeedUp, 3);
    SprObjUpdateSpeed(obj);
    Active(obj, 10);
    UpdateAct(obj, 3);
    obj->mode = 3;
  } else if (obj->mode == 5) {
    Active(obj, 120);
    UpdateAct(obj, 5);
    RoseOn(1, obj);
  }
}

void BossSkillStart(SprObj* obj) {
  switch (obj->type) {
    case 27: return Boss27Start(obj);
    case 28:
      Active(obj, 90);
      BtlPlaySe(kSeBossSkill);
      return;
    case 29: return Boss29Start(obj);
    case 30: return Boss30Start(obj);
    case 31: return Boss31Start(obj);
    default: return Active(obj, 1);
  }
}

void BossSkillUpdate(SprObj* obj, std::uint16_t word) {
  const int timer = SprObjGetCounter(obj, 0);
  switch (obj->type) {
    case 27: return obj->mode == 4 ? Boss27Ring(obj, timer) : Boss27Blast(obj, timer);
    case 28: return Boss28Update(obj, timer);
    case 29: return Boss29Update(obj, timer);
    case 30: return Boss30Update(obj, timer);
    case 31: return Boss31Update(obj, word, timer);
    default: return;
  }
}

void BossSkillEnd(SprObj* obj) {
  BtlCtrlToNeutral(obj);
  if (obj->type == 29 && obj->mode == 4) return;  // it flies on until its landing skill
  if (obj->type == 28) {
    gHops.cycle = (gHops.cycle + 1) % 3;
    BtlPsSetItem(obj->slot, kItemSpeedDown, 0);
    SprObjUpdateSpeed(obj);
  }
  if (obj->type == 31) {
    if (obj->mode == 5) RoseOff(1);
    obj->partner = nullptr;
  }
  obj->mode = 0;
  BtlCharaSkillDone(obj->slot);
}

// Boss 31's wind-up to its flight: it leaves its cell and rises for the last 12 frames. Its
// wind-up of 105 counts down through odd values only, so the cell is left on the first value
// below 25 rather than on 24, which never comes.
void Boss31WindUp(SprObj* obj) {
  const int timer = SprObjGetCounter(obj, 0);
  if (timer >= 25) return;
  if (obj->z == 0) SetCellBit(obj, false);
  obj->z -= kRise31;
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
  switch (obj->type) {
    case 27:
      WindUp(obj, 1, skill);
      if (skill != 4) BtlCtrlMessage(obj, kMsgBlast);
      return;
    case 28:
      if (skill != 2) return;
      WindUp(obj, 15, 2);
      UpdateAct(obj, 2);
      BtlCtrlMessage(obj, kMsgHop);
      return;
    case 29:
      if (obj->mode == 0) {
        UpdateAct(obj, skill == 2 ? 2 : 4);
        WindUp(obj, skill == 2 ? 0 : 40, skill == 2 ? 2 : 4);
      } else if (obj->mode == 4) {
        UpdateAct(obj, 5);
        WindUp(obj, 40, 5);
      }
      return;
    case 30:
      if (skill != 2 && skill != 3) return;
      if (obj->mode > 1) return BtlCtrlToNeutral(obj);
      WindUp(obj, 180, skill);
      if (skill == 3 && obj->chara.bossVariant == 4) SprObjSetCounter(obj, 0, 0);
      else UpdateAct(obj, skill);
      return;
    case 31:
      if (skill == 2) {
        WindUp(obj, 105, 2);
        UpdateAct(obj, 2);
      } else if (skill == 5) {
        WindUp(obj, 1, 5);
      }
      return;
    default: return;
  }
}

void BtlBossClearArea(SprObj* obj) {
  if (obj->type == 30 && obj->mode >= 2 && obj->mode <= kAreaPhase) KibakuAtr(obj, false);
}

bool BtlBossStep(SprObj* obj, std::uint16_t word) {
  if (obj->type == 31) RoseFollow(obj);
  switch (obj->action) {
    case kActBossWindUp:
      if (BtlCtrlTimerDone(obj)) {
        BossSkillStart(obj);
      } else if (obj->type == 31 && obj->mode == 2) {
        Boss31WindUp(obj);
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
      BossSkillUpdate(obj, word);
      return true;
    default: return false;
  }
}

bool BtlBossHitOver(SprObj* obj) {
  if (!obj || obj->type < 28 || obj->type > 30) return false;
  if (obj->type == 28 && obj->mode == 3) {
    gHops.cycle = 0;
    SprObjSetAction(obj, kActBossSkill);
    BtlPsSetItem(obj->slot, kItemSpeedDown, 0);
    SprObjUpdateSpeed(obj);
    StartHops(obj);
    return true;
  }
  if (obj->mode != 0) {
    obj->mode = 0;
    BtlCharaSkillDone(obj->slot);
  }
  return false;
}

void BtlBossResetHops() { gHops = BtlBossHops{}; }
BtlBossHops& BtlBossGetHops() { return gHops; }

void BtlBossLoadRose() {
  if (gRoseTemplate || !BtlStageGetWorld()) return;
  vlibSetDataDir(kCharDir);
  gRoseTemplate = BtlLoadModel(kBossRoseModel, {kBossRoseMotion});
}

void BtlBossReleaseRose() {
  BtlBossRoseOff();
  if (gRoseTemplate) vlibObjectRelease(gRoseTemplate);
  gRoseTemplate = nullptr;
}

void BtlBossRoseOff() {
  for (int set = 0; set < kBossRoseSets; ++set) RoseOff(set);
}

bool BtlBossRoseShown(int set) { return set >= 0 && set < kBossRoseSets && gRoses[set]; }
