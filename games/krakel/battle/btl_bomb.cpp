/*
 * Runs the bombs of a battle, from being set on a cell, through sliding, carrying and flight, to
 * the blast or removal. BtlBombUpdate is called once per object and frame and lets Actions choose
 * the handler for the current action; the entry points for kicks, throws, punches and blasts
 * switch that action, and the next update carries on from there. Bombs and characters meet through
 * the field map: a resting or sliding bomb marks its cell, and each move has to clear the old mark
 * before setting the new one. Every bomb also publishes its expected blast to the danger layer.
 * BtlBombInstall hooks all this into the other battle modules and has to run before they can reach
 * it.
 */
#include "games/krakel/battle/btl_bomb.h"

#include <cstdlib>

#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_draw.h"
#include "games/krakel/battle/btl_fire.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/battle/btl_menu.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_soft.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/btl_walk.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "platform/kernel/log.h"

namespace {

constexpr std::uint32_t kRefuseSet = CELL_NOBOMB | CELL_HARD | CELL_SOFT | CELL_BOMB;
// Without CELL_HARD, so an owner of a revenant kind may set a bomb on a hard cell where other
// owners are refused.
constexpr std::uint32_t kRefuseSetRevenant = CELL_NOBOMB | CELL_SOFT | CELL_BOMB;
constexpr std::uint32_t kBlockingMark = CELL_NOFIRE | CELL_HARD;  // type 11's cell
constexpr std::uint32_t kSlideBlockers = CELL_NOBOMB | CELL_PBLOCK | CELL_HARD | CELL_SOFT;
constexpr std::uint32_t kLandBlockers = kSlideBlockers | CELL_BOMB | CELL_CHARA;
// Used for predicting where a flight ends. Unlike kLandBlockers it ignores characters, who may
// have moved on by then, but it does push the aim past walls.
constexpr std::uint32_t kLandPush = kSlideBlockers | CELL_BOMB | CELL_WALL;
constexpr int kModelSlotFirstVersus = 5;
constexpr int kSeExplode = 5, kSeKick = 7, kSeThrow = 8, kSeBounce = 10;
constexpr int kMsgExplode = 4, kMsgKick = 9;
constexpr int kDiseaseWeak = 5, kDiseaseShortFuse = 8, kDiseaseLongFuse = 9;
constexpr int kFuseShort = 80, kFuseLong = 250, kFuseOneWay = 40, kFuseBlocking = 500;  // ticks
constexpr int kSlideSpeed = 512, kKickSpeed = 1024;  // 1/4096 cell per frame
constexpr int kTicksPerCell = 4;                     // of a throw or punch
constexpr int kHopTicks = 8;                         // of a bounce or ledge hop
constexpr int kChargeTicks = 180, kLiftTicks = 14, kVanishTicks = 31;
constexpr int kFallStep = 5120;                      // 1/4096 cell per frame
constexpr int kArcLow = 0, kArcThrow = 1, kArcLedge = 2;
constexpr int kAligned = 255;                        // 1/4096 cell from a centre
// Gimmick families whose cells bombs obey.
constexpr int kFamilyWarp = 1, kFamilyConveyor = 2, kFamilyRaised = 3, kFamilyGuide = 4, kFamilyTurn = 8;
constexpr int kFamilyFan = 9, kFamilyBelt = 11;
constexpr int kBeltKickFirst = 12, kBeltKickAny = 16;  // belt attributes a bomb may be kicked off
constexpr int kBossFlyer = 29, kBossStage = 14;

bool Versus() { return BtlSetupGetMode() == kBtlModeVersus; }
bool IsBomb(const SprObj* obj) { return obj && obj->kind == kSprKindBomb; }
int Col(const SprObj* b) { return b->x >> kCellShift; }
int Row(const SprObj* b) { return b->y >> kCellShift; }
std::uint32_t CellMark(const SprObj* b) { return b->type == kBombBlocking ? kBlockingMark : CELL_BOMB; }
int Wrap(int v, int size) { return size > 0 ? (v % size + size) % size : v; }
int Fw() { return BtlGetMapWidth(); }
int Fh() { return BtlGetMapHeight(); }
int Family() { return BtlStageGetGimmickFamily(); }
std::uint32_t Cell(const SprObj* b) { return FieldMapGetAttr(unsigned(Col(b)), unsigned(Row(b))); }

// Slots have no table of their own: a slot is taken while some bomb in the pool carries its
// number, so deleting the bomb frees it.
bool SlotTaken(int value, bool spark) {
  for (SprObj* o = SprObjFirst(); o; o = SprObjNext(o))
    if (IsBomb(o) && (spark ? o->sparkSlot : o->modelSlot) == value) return true;
  return false;
}

// In network versus the first model slots stay with the members' characters.
int FreeModelSlot() {
  for (int s = Versus() ? kModelSlotFirstVersus : 0; s < kBombModelSlots; ++s)
    if (!SlotTaken(s, false)) return s;
  // No free model slot means no bomb, since BtlBombSet gives up on -1. A missing spark slot merely
  // leaves the bomb without a spark.
  return -1;
}

int FreeSparkSlot() {
  for (int s = 0; s < kBombSparkSlots; ++s)
    if (!SlotTaken(s, true)) return s;
  return -1;
}

// The type is looked at before the disease, so a one-way bomb burns 40 ticks even when its owner
// has the short-fuse disease, while an ordinary bomb of that owner gets 80.
int FuseFor(int type, int disease) {
  switch (type) {
    case kBombOneWay: return kFuseOneWay;
    case kBombBlocking: return kFuseBlocking;
    case kBombQuiet: case kBombSuperArea: case kBombLongBurn: return kBombFuseTicks;
    default:
      if (disease == kDiseaseShortFuse) return kFuseShort;
      return disease == kDiseaseLongFuse ? kFuseLong : kBombFuseTicks;
  }
}

bool HasSpark(int type) {
  return type != kBombBouncing && type != kBombSuperArea && type != kBombQuiet && type != kBombLongBurn;
}

// Ends the steering and tells the owner's character that its skill is over. The early return keeps
// that report to one per steered bomb, however many of the kick, hold, punch and removal paths
// call this.
void Unsteer(SprObj* b) {
  if (!(b->flags & kBombFlagSteered)) return;
  b->flags = std::uint8_t(b->flags & ~kBombFlagSteered);
  BtlCharaSkillDone(b->slot);
}

// The gauge is credited for owner kinds 0 to 4. The display is triggered only when the bomb
// belongs to this machine's own player and that player's character is one of 5 to 9.
void SuperGauge(const SprObj* b) {
  const int kind = SprObjGetOwnerKind(b);
  if (kind < 0 || kind > 4 || !BtlPsAddSuperGauge(b->slot)) return;
  const int chara = BtlSetupGetChara(b->slot);
  if (b->slot != BtlGetOwnSlot() || chara < 5 || chara > 9) return;
  if (BtlGaugeState* gauge = BtlHudGauge()) gauge->trigger = 1;
}

void StartExplosion(SprObj* b) {
  SprObjSetAction(b, kBombExploding);
  BtlCtrlMessage(b, kMsgExplode);
  BtlPlaySe(kSeExplode);
  SuperGauge(b);
}

void Explode(SprObj* b) {
  const int col = Col(b), row = Row(b);
  // The blocking bomb's mark contains CELL_NOFIRE and CELL_HARD, so it has to leave the cell
  // before the fire is entered there.
  if (b->type == kBombBlocking) FieldMapClearAttr(unsigned(col), unsigned(row), kBlockingMark);
  const int flags = (b->flags & kBombFlagWeak) ? kFireFlagWeak : 0;
  // A raised gimmick under the bomb makes its blast the strongest and hears of it.
  const int gimmick = Family() == kFamilyRaised && (Cell(b) & CELL_GIMMICK) ? BtlStageGetGimmickAt(col, row) : -1;
  // Must come before BtlFireEntry, which takes the power as an argument; raising it later would
  // not change this blast.
  if (gimmick >= 0 && BtlStageGetGimmickAttr(col, row) != 0) SprObjSetPower(b, 8);
  platform::logf("krakel: blast %d %d power %d vcount %d", col, row, SprObjGetPower(b), vlibGetVcount());
  BtlFireEntry(col, row, SprObjGetPower(b), b->type, SprObjGetOwnerKind(b), flags, SprObjGetDir(b));
  if (gimmick >= 0) BtlStageCallGimmick(0, gimmick);
  // The bomb is not deleted here, because Actions still publishes its danger after this returns.
  // BtlBombUpdate sees the flag at the start of the next update and removes it then.
  b->command = std::uint16_t(b->command | kBombCmdRemove);
  if (b->chara.chain == 1) SetChainBomb(col, row);
}

// The fuse of a lying or sliding bomb; true once it has started exploding. A fuse that ran out
// between two cells waits for the bomb to come near a centre.
bool FuseCheck(SprObj* b) {
  // A steered bomb has no running fuse; its counter starts once Unsteer has cleared the flag.
  if (b->flags & kBombFlagSteered) return false;
  if (b->counters[0] < SprObjGetFuse(b)) SprObjCountUp(b, 0);
  if (b->counters[0] < SprObjGetFuse(b)) return false;
  // A bomb kicked from a centre moves 1024 units a frame, so its offset falls within 255 only on
  // every fourth frame. The counter stays at its limit meanwhile, and the blast starts on the
  // first frame that qualifies.
  if (std::abs(SprObjGetOffsetX(b)) > kAligned || std::abs(SprObjGetOffsetY(b)) > kAligned) return false;
  StartExplosion(b);
  return true;
}

// A blast under a corner of the box sets the bomb off.
void BlastCheck(SprObj* b) {
  for (int n = 0; n < 4; ++n) {
    // The edges are in sixteenths of a cell, hence the factor 256. Bit 0 of n picks the right or
    // left edge and bit 1 the lower or upper one, which gives the four corners.
    const int x = b->x + (n & 1 ? b->edges[3] : b->edges[1]) * 256;
    const int y = b->y + (n & 2 ? b->edges[0] : b->edges[2]) * 256;
    if (FieldMapGetAttr(unsigned(x >> kCellShift), unsigned(y >> kCellShift)) & CELL_FIRE) {
      BtlBombIgnite(b);
      return;
    }
  }
}

// What a point ahead does to a moving bomb: 0 free, 3 blocked, 4 a ledge down. A sliding heavy
// bomb stuns the characters it meets instead of stopping.
int BtlBombCellTest(SprObj* b, int col, int row) {
  const std::uint32_t cell = FieldMapGetAttr(unsigned(col), unsigned(row));
  if (cell & kSlideBlockers) return 3;
  // A wall is a drop only when seen from a raised cell; from level ground the same cell is an
  // obstacle.
  if (cell & CELL_WALL) return (FieldMapGetAttr(unsigned(Col(b)), unsigned(Row(b))) & CELL_RAISED) ? 4 : 3;
  if (cell & CELL_BOMB) {
    // The bomb the cell's lookup finds: a fading one still on the flag lets others pass.
    const SprObj* other = BtlBombGetAt(col, row);
    if (other && other != b) return 3;
  }
  if (cell & CELL_CHARA) {
    if (b->type != kBombHeavy || b->action != kBombSliding) return 3;
    const BtlWalkHooks& walk = BtlWalkGetHooks();
    // The low eleven bits of a cell stand for the character slots. The loop does nothing while no
    // stun hook is installed, and the bomb passes either way.
    for (int slot = 0; slot < 11 && walk.stun; ++slot)
      if (cell & (1u << slot))
        if (SprObj* chara = BtlCharaFind(slot)) walk.stun(chara);
  }
  return 0;
}

// The map is a torus: one cell left of column 0 is the last column. Wrap adds the size before the
// second remainder so that negative positions come out right.
int CellOfX(int x) { return Wrap(x >> kCellShift, Fw()); }
int CellOfY(int y) { return Wrap(y >> kCellShift, Fh()); }

// The collision of a motion (vx, vy) in dir: 0 free, 3 blocked ahead, 4 a ledge ahead, else bit 0
// for the leading edge's corner on the side of dir - 1 blocked and bit 1 for the side of dir + 1.
int BtlBombMoveDir(SprObj* b, int dir, int vx, int vy) {
  const bool alongX = dir & 1;
  const int lead = alongX ? b->x + (vx < 0 ? b->edges[1] : b->edges[3]) * 256 + vx
                          : b->y + (vy < 0 ? b->edges[2] : b->edges[0]) * 256 + vy;
  // As long as the leading edge stays within the bomb's own cell nothing new can be hit, so the
  // neighbours are not looked at.
  if (alongX ? CellOfX(lead) == Col(b) : CellOfY(lead) == Row(b)) return 0;
  const int col = alongX ? CellOfX(lead) : Col(b), row = alongX ? Row(b) : CellOfY(lead);
  // A guiding cell lets a sliding bomb out in its own direction only. Any other way counts as
  // blocked, which is what makes BtlBombSlide ask TurnOnGimmick for the new direction.
  if (Family() == kFamilyGuide && b->action == kBombSliding && (Cell(b) & CELL_GIMMICK) &&
      dir != BtlStageGetGimmickAttr(Col(b), Row(b)))
    return 3;
  const int ahead = BtlBombCellTest(b, col, row);
  if (ahead) return ahead;
  int result = 0;
  for (int side : {-1, 1}) {
    // The corner towards dir + side: down and right lie at the box's far edges.
    const int towards = (dir + side + 4) & 3;
    const int edge = b->edges[towards] * 256;
    const int c = alongX ? col : CellOfX(b->x + edge), r = alongX ? CellOfY(b->y + edge) : row;
    // For a bomb moving right (3) the sides are 2, up, and 0, down. If both corners are blocked
    // the bits add up to 3, the same value as blocked ahead, so callers need no extra case. A
    // ledge at a corner is not counted.
    if (BtlBombCellTest(b, c, r) == 3) result |= side < 0 ? 1 : 2;
  }
  return result;
}

// Keeps the push of a belt that runs along the bomb's side of the cell.
void BeltPush(const SprObj* b, int attr, int& px, int& py) {
  // Attributes 4 to 15 keep one axis of the push, chosen by the side of the centre the bomb is on.
  // With attribute 5 a bomb right of the centre keeps px, and from the centre onwards it keeps py,
  // so it turns the belt's corner there. Other attributes keep both.
  if (attr < 4 || attr > 15) return;
  const int ox = SprObjGetOffsetX(b), oy = SprObjGetOffsetY(b);
  switch (attr % 4) {
    case 1: (ox > 0 ? py : px) = 0; break;
    case 2: (oy > 0 ? px : py) = 0; break;
    case 3: (ox < 0 ? py : px) = 0; break;
    default: (oy < 0 ? px : py) = 0; break;
  }
}

// The stage's push this frame: a resting bomb on a belt first lets the belt set it.
void PushOf(SprObj* b, int* px, int* py) {
  const int family = Family();
  const bool belt = family == kFamilyConveyor || family == kFamilyBelt;
  const bool fixed = b->type == kBombBlocking || b->type == kBombOneWay;
  if (belt && !fixed && b->action == kBombLying && (Cell(b) & CELL_GIMMICK)) {
    const int kind = BtlStageGetGimmickAt(Col(b), Row(b));
    // The callback has to run before the push is read, because it is what sets the push for this
    // bomb.
    if (kind >= 0) BtlStageCallGimmick(0, kind);
    *px = BtlStageGetPushX();
    *py = BtlStageGetPushY();
    BeltPush(b, BtlStageGetGimmickAttr(Col(b), Row(b)), *px, *py);
  } else {
    *px = BtlStageGetPushX();
    *py = BtlStageGetPushY();
  }
  // A belt's push belongs to the bomb that has just read it, so it is cleared before the next one
  // asks. The push of other gimmick families is left standing for all the bombs of the frame.
  if (belt) {
    BtlStageSetPushX(0);
    BtlStageSetPushY(0);
  }
}

// The motion of a frame in dir with the push (px, py); its direction, -1 for none.
int BtlBombMove(const SprObj* b, int dir, int px, int py, int* vx, int* vy) {
  *vx = px;
  *vy = py;
  // A lying bomb that is not steered ignores dir and moves by the push alone, even though
  // BtlBombSlide passes its last direction in.
  const bool driven = b->action == kBombSliding || (b->flags & kBombFlagSteered);
  if (dir >= 0 && dir < 4 && driven) {
    // A negative speedSelect, set by a kick, selects the bomb's own speed; other slides run at the
    // fixed 512 units. Only the axis of dir is overwritten, so a push across it still applies.
    const int speed = b->speedSelect < 0 || (b->flags & kBombFlagSteered) ? SprObjGetSpeed(b) : kSlideSpeed;
    if (kBtlDirSteps[dir].col) *vx = kBtlDirSteps[dir].col * speed;
    if (kBtlDirSteps[dir].row) *vy = kBtlDirSteps[dir].row * speed;
  }
  // Directions run 0 down, 1 left, 2 up, 3 right, so odd ones lie along x. When both axes move,
  // the x direction is the one reported.
  return *vx < 0 ? 1 : *vx > 0 ? 3 : *vy < 0 ? 2 : *vy > 0 ? 0 : -1;
}

// Turns a step off a ledge into a short flight of one cell. The landing action remembers a slide
// so that Land can resume it. The cell bit has to be cleared before y changes, since Row is worked
// out from the position.
void Hop(SprObj* b, int dir) {
  if (b->action == kBombSliding) SprObjSetLandAction(b, kBombSliding);
  FieldMapClearAttr(unsigned(Col(b)), unsigned(Row(b)), CELL_BOMB);
  b->y += kCellUnits;
  b->z -= kCellUnits;
  SprObjSetAction(b, kBombFlying);
  SprObjSetMoveDir(b, dir);
  SprObjSetBounces(b, 0);
  SprObjStartFlight(b, kArcLedge, dir, 1, kHopTicks);
}

// A step sideways round a corner stops where the box lines up with its cell.
void StopAtAlignment(const SprObj* b, int* vx, int* vy) {
  if (CellOfX(b->x + *vx) != Col(b) || CellOfY(b->y + *vy) != Row(b)) return;
  const int ox = SprObjGetOffsetX(b), oy = SprObjGetOffsetY(b);
  // Without this the bomb would overshoot and swing about the line. With an offset of -300 and a
  // step of 1024 the sign would flip, so the step is cut to 300 and the bomb ends exactly aligned.
  if (*vx && (ox < 0) != (ox + *vx < 0) && ox != 0) *vx = -ox;
  if (*vy && (oy < 0) != (oy + *vy < 0) && oy != 0) *vy = -oy;
}

// One frame's move in dir (-1: only the stage's push); the direction moved, -1 when blocked.
int BtlBombStep(SprObj* b, int dir) {
  if (Family() == kFamilyFan && (b->type == kBombBlocking || b->type == kBombOneWay)) return -1;
  int px = 0, py = 0, vx = 0, vy = 0;
  PushOf(b, &px, &py);
  int moved = BtlBombMove(b, dir, px, py, &vx, &vy);
  if (moved < 0) return -1;
  const int test = BtlBombMoveDir(b, moved, vx, vy);
  if (test == 3) return -1;
  // Hop has already moved the bomb and switched it to flying, so the normal step is skipped.
  // Callers must check for kBombFlying before they touch the direction or the item.
  if (test == 4) {
    Hop(b, moved);
    return moved;
  }
  if (test == 1 || test == 2) {
    // With no direction of its own, which is a bomb that did not move last frame, the push may not
    // carry the bomb round a corner.
    if (dir < 0) return -1;
    // The step goes away from the blocked corner: moving right (3) with the upper corner caught
    // gives 0, down. The sidestep has to be entirely free, otherwise the bomb counts as blocked.
    const int turn = test == 1 ? (moved + 1) & 3 : (moved + 3) & 3;
    moved = BtlBombMove(b, turn, px, py, &vx, &vy);
    StopAtAlignment(b, &vx, &vy);
    if (moved < 0 || BtlBombMoveDir(b, moved, vx, vy) != 0) return -1;
  }
  // The clear uses the old position and the set the new one, so the order around SprObjSetPos
  // matters. Swapped, the old cell would stay marked as occupied.
  FieldMapClearAttr(unsigned(Col(b)), unsigned(Row(b)), b->cellBit);
  SprObjSetPos(b, Wrap(b->x + vx, Fw() * kCellUnits), Wrap(b->y + vy, Fh() * kCellUnits), b->z);
  FieldMapSetAttr(unsigned(Col(b)), unsigned(Row(b)), b->cellBit);
  SprObjSetDir(b, moved);
  return moved;
}

// A moving bomb deals with the item of the cell it has come to.
void RunOverItem(const SprObj* b) {
  if (Cell(b) & CELL_ITEM) BtlItemRunOver(Col(b), Row(b));
}

// A sliding bomb blocked on a turning or guiding gimmick cell takes the cell's way on.
int TurnOnGimmick(SprObj* b) {
  if (b->action != kBombSliding || !(Cell(b) & CELL_GIMMICK) || BtlStageGetGimmickAt(Col(b), Row(b)) < 0) return -1;
  const int attr = BtlStageGetGimmickAttr(Col(b), Row(b));
  int dir = -1;
  if (Family() == kFamilyTurn && attr < 4) dir = BtlFireTurnDir(attr, b->kickDir);
  else if (Family() == kFamilyGuide) dir = attr;
  if (dir < 0 || dir > 3) return -1;
  SprObjSetKickDir(b, dir);
  // The bomb takes its step in the new direction within the same frame, so a turn costs no
  // standstill.
  return BtlBombStep(b, dir);
}

// Moves a sliding bomb along its kick direction and a lying one by the stage's push. When neither
// the step nor a gimmick's turn succeeds, a bouncing bomb reverses for the next frame, for
// instance from 3 to 1, and any other comes to rest on its cell's position. A lying bomb without a
// push takes that path each frame too.
void BtlBombSlide(SprObj* b) {
  const int dir = b->action == kBombSliding ? b->kickDir : SprObjGetMoveDir(b);
  int moved = BtlBombStep(b, dir);
  if (moved < 0) moved = TurnOnGimmick(b);
  if (moved < 0 && b->action == kBombSliding && b->type == kBombBouncing) {
    SprObjSetKickDir(b, (b->kickDir + 2) & 3);
  } else if (moved < 0 && b->action != kBombFlying) {
    SprObjSetAction(b, kBombLying);
    SprObjSetCellPos(b, Col(b), Row(b));
  }
  if (moved >= 0 && b->action != kBombFlying) RunOverItem(b);
  // A blocked bomb stores -1 here. After a hop the flight has its own direction, which must not be
  // overwritten.
  if (b->action != kBombFlying) SprObjSetMoveDir(b, moved);
}

// The collision test of a steering choice, without moving.
int Probe(SprObj* b, int dir) {
  int vx = 0, vy = 0;
  const int moved = BtlBombMove(b, dir, 0, 0, &vx, &vy);
  return moved < 0 ? 0 : BtlBombMoveDir(b, moved, vx, vy);
}

// A steered bomb follows its owner's direction bits; two of them go round the corner the bomb
// meets first.
void BtlBombSteer(SprObj* b) {
  // The owner's character by its slot: the partner pointer may outlive a released character.
  const SprObj* owner = BtlCharaGet(b->slot);
  // The low four bits of the command mirror the owner's direction bits, with 1, 2, 4 and 8 for
  // down, left, up and right. Without an owner they become 0, and the bomb then moves by the
  // stage's push alone.
  b->command = std::uint16_t((b->command & ~0xf) | (owner ? owner->command & 0xf : 0));
  int a = -1, c = -1;
  switch (b->command & 0xf) {
    case 1: a = 0; break;
    case 2: a = 1; break;
    case 4: a = 2; break;
    case 8: a = 3; break;
    case 3: a = 0, c = 1; break;
    case 6: a = 1, c = 2; break;
    case 9: a = 3, c = 0; break;
    case 12: a = 2, c = 3; break;
    default: break;
  }
  int dir = a;
  // In the open the bomb keeps whichever of the two directions it was already taking, and takes c
  // if it was taking neither. It leaves a for c when a probe of c catches just the corner on a's
  // side, and c for a in the mirrored case.
  if (c >= 0) dir = SprObjGetPrevMoveDir(b) == a ? (Probe(b, c) == 1 ? c : a) : (Probe(b, a) == 2 ? a : c);
  const int moved = BtlBombStep(b, dir);
  if (moved >= 0) RunOverItem(b);
  SprObjSetMoveDir(b, moved);
}

// The cell a flight ends on: its aim, pushed on past cells it cannot rest on.
bool LandingCell(const SprObj* b, int* col, int* row) {
  const int left = b->flightDuration - b->flightElapsed;
  *col = Wrap((b->x + b->stepX * left) >> kCellShift, Fw());
  *row = Wrap((b->y + b->stepY * left) >> kCellShift, Fh());
  const int dir = SprObjGetMoveDir(b);
  // Without a direction there is no line to push the aim along, so the aim is taken as it is.
  if (dir < 0 || dir > 3) return true;
  const int startCol = *col, startRow = *row;
  while (FieldMapGetAttr(unsigned(*col), unsigned(*row)) & kLandPush) {
    *col = Wrap(*col + kBtlDirSteps[dir].col, Fw());
    *row = Wrap(*row + kBtlDirSteps[dir].row, Fh());
    // Back at the start means the whole row or column is blocked. The callers then treat the
    // flight as having no known end, and the loop does not run for ever.
    if (*col == startCol && *row == startRow) return false;
  }
  return true;
}

// Starts another hop of one cell, or lets the bomb vanish once it has used up its bounces. A hop
// off a ledge goes down, a bouncing bomb picks a random direction, and others keep theirs. Eight
// ticks at two a frame make a hop of four frames.
void Bounce(SprObj* b, bool ledge) {
  BtlPlaySe(kSeBounce);
  if (SprObjGetBounces(b) >= kBombBounceMax) {
    SprObjSetAction(b, kBombVanishing);
    SprObjSetCounter(b, 3, 0);
    return;
  }
  SprObjSetBounces(b, SprObjGetBounces(b) + 1);
  int dir = SprObjGetMoveDir(b);
  if (ledge) dir = kBtlDirDown;
  else if (b->type == kBombBouncing) dir = RandRange(0, 3);
  SprObjSetMoveDir(b, dir);
  SprObjStartFlight(b, kArcLow, dir, 1, kHopTicks);
}

// A bomb landing on characters stuns them; one holding a bomb sends it back the way it came.
// The flying boss's stage lets its own bombs land on anyone.
bool StunsOrBouncesBack(SprObj* b) {
  const std::uint32_t cell = Cell(b);
  bool back = false;
  for (int slot = 0; slot < 11; ++slot) {
    SprObj* chara = (cell & (1u << slot)) ? BtlCharaFind(slot) : nullptr;
    // Every character on the cell gets its stun, since the loop does not stop at the first one
    // that sends the bomb back.
    if (chara && BtlCharaTryStun(chara) < 0) back = true;
  }
  const SprObj* boss = BtlCharaFind(1);
  // Tested after the stuns on purpose of order: the characters are still hit, but the boss's bomb
  // goes on landing instead of being returned.
  if (BtlSetupGetGameType() == kBossStage && !Versus() && boss && boss->type == kBossFlyer && SprObjGetOwnerKind(b) == 1)
    return false;
  if (!back) return false;
  const int dir = (SprObjGetMoveDir(b) + 2) & 3;
  SprObjSetMoveDir(b, dir);
  // Bits 26 to 31 of the motion word are handed on as the cell count, with the old duration, so
  // the way back uses the same measures as the flight that ended.
  SprObjStartFlight(b, kArcLow, dir, int((b->motionWord >> 26) & 63), b->flightDuration);
  return true;
}

// Settles a finished flight, and the order of the cases decides. A blast foreseen by FlightTick
// comes first, then characters, then bounces still owed or a cell that cannot hold a bomb, and
// only then does the bomb rest. The cell is marked where it stays, not where it bounces on.
void Land(SprObj* b) {
  const int col = Col(b), row = Row(b);
  const std::uint32_t cell = FieldMapGetAttr(unsigned(col), unsigned(row));
  if (SprObjGetLandBlast(b)) {
    BtlBombIgnite(b);
    FieldMapSetAttr(unsigned(col), unsigned(row), CELL_BOMB);
  } else if (StunsOrBouncesBack(b)) {
    return;
  } else if (SprObjGetBounces(b) < SprObjGetMinBounce(b) || !BtlBombCanLand(col, row)) {
    Bounce(b, SprObjGetBounces(b) >= SprObjGetMinBounce(b) && (cell & CELL_WALL));
  } else {
    // Bits 24 and 25 of the motion word hold the arc. Only a ledge hop that began as a slide goes
    // on sliding; a throw or punch ends lying.
    const bool hop = ((b->motionWord >> 24) & 3) == kArcLedge;
    const bool slide = b->landAction == kBombSliding && hop && b->type != kBombBouncing;
    SprObjSetAction(b, slide ? kBombSliding : kBombLying);
    SprObjSetLandAction(b, 0);
    FieldMapSetAttr(unsigned(col), unsigned(row), CELL_BOMB);
  }
  RunOverItem(b);
  if (b->action == kBombLying) SprObjSetMoveDir(b, kBtlDirNone);
}

// One tick of a flight. Three ticks before the end a blast on the landing cell makes the bomb
// go off where it lands.
void FlightTick(SprObj* b) {
  // The return value is the number of ticks left, so the landing is handled in the same tick that
  // brings it to 0.
  const int left = SprObjUpdateBound(b, Fw(), Fh());
  if (left == 3) {
    int col = 0, row = 0;
    if (LandingCell(b, &col, &row) && (FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_FIRE))
      SprObjSetLandBlast(b, 1);
  }
  if (left == 0) Land(b);
}

void Publish(const SprObj* b, int col, int row, int ticks) {
  FieldMapSpreadDanger(col, row, b->type, SprObjGetPower(b), ticks, SprObjGetDir(b));
}

void PublishDanger(const SprObj* b) {
  int col = Col(b), row = Row(b);
  if (b->action == kBombFlying) {
    // A flight with no cell to end on publishes nothing.
    if (!LandingCell(b, &col, &row)) return;
    const int left = b->flightDuration - b->flightElapsed;
    const int known = FieldMapGetCurLayer(unsigned(col), unsigned(row));
    const int late = BtlBombFuseLeft(b) + left - 80;
    // With 150 ticks of fuse and 20 of flight left, late is 90. If the landing cell's known danger
    // is 100, the bomb lands well before it and 90 is published; if it is 10, the bomb comes down
    // into a blast and 20 is published.
    Publish(b, col, row, left > 26 || left < known - 3 ? (late > 0 ? late : 0) : left);
    return;
  }
  BtlBombDangerAhead(b, &col, &row);
  Publish(b, col, row, BtlBombFuseLeft(b));
}

// Counts the lift and the charge of a carried bomb. After the full charge it becomes an area bomb
// and falls back to the lifted action, so the charge does not run again by itself.
void HeldUpdate(SprObj* b) {
  if (b->counters[1] < kLiftTicks) SprObjCountUp(b, 1);
  if (b->action != kBombCharging) return;
  if (b->counters[4] < kChargeTicks) {
    SprObjCountUp(b, 4);
    return;
  }
  if (b->type != kBombArea) {
    BtlBombRearm(b, b->partner, kBombArea);
    // Has to follow BtlBombRearm, which copies the holder's power into the bomb and would
    // overwrite the 5.
    SprObjSetPower(b, 5);
  }
  SprObjSetAction(b, kBombLifted);
}

// A sliding bomb stops at the next centre once a warp's cell takes it, or a belt's below its kick
// attributes carries it.
void GimmickStop(SprObj* b, int fromCol, int fromRow) {
  if (b->action != kBombSliding || (b->command & kBombCmdStop) || !(Cell(b) & CELL_GIMMICK)) return;
  const int family = Family();
  // A warp stops the bomb only on the frame it crosses into the cell. One kicked off the warp it
  // lay on is therefore not stopped by that same cell.
  const bool entered = Col(b) != fromCol || Row(b) != fromRow;
  const bool stops = (family == kFamilyWarp && entered) ||
                     ((family == kFamilyConveyor || family == kFamilyBelt) &&
                      BtlStageGetGimmickAt(Col(b), Row(b)) >= 0 && BtlStageGetGimmickAttr(Col(b), Row(b)) < kBeltKickFirst);
  if (stops) b->command = std::uint16_t(b->command | kBombCmdStop);
}

void LyingOrSliding(SprObj* b) {
  const int fromCol = Col(b), fromRow = Row(b);
  if (b->action == kBombLying && (b->flags & kBombFlagSteered)) BtlBombSteer(b);
  else BtlBombSlide(b);
  if (b->command & kBombCmdRemove) return;
  GimmickStop(b, fromCol, fromRow);
  // The offset must be exactly 0. Both slide speeds, 512 and 1024, divide the 4096 units of a
  // cell, so a bomb that started on a centre meets the next one exactly.
  if (b->action == kBombSliding && (b->command & kBombCmdStop) && SprObjGetOffsetX(b) == 0 &&
      SprObjGetOffsetY(b) == 0) {
    b->command = 0;
    SprObjSetAction(b, kBombLying);
  }
  // The step may have made the bomb hop off a ledge. It is then flying, and neither the fuse nor a
  // blast on the ground is looked at.
  if (b->action != kBombLying && b->action != kBombSliding) return;
  if (!FuseCheck(b)) BlastCheck(b);
}

// Height above the ground is negative z. From -8192 the first frame gives -3072, and the second
// would give 2048, which is set to 0 as the landing. The cell is marked on landing, not during the
// fall.
void Fall(SprObj* b) {
  b->prevZ = b->z;
  b->z += kFallStep;
  if (b->z < 0) return;
  b->z = b->prevZ = 0;
  if (b->type == kBombBouncing) {
    SprObjSetAction(b, kBombFlying);
    return;
  }
  SprObjSetAction(b, kBombLying);
  FieldMapSetAttr(unsigned(Col(b)), unsigned(Row(b)), CELL_BOMB);
}

void Actions(SprObj* b) {
  switch (b->action) {
    case kBombLying: case kBombSliding:
      LyingOrSliding(b);
      // Asked again because the handler may have changed the action to flying, ignited or
      // exploding, which publish their own danger from the next update on.
      if (b->action == kBombLying || b->action == kBombSliding) PublishDanger(b);
      break;
    case kBombLifted: case kBombCharging: HeldUpdate(b); break;
    case kBombFlying:
      // Flights run at two ticks a frame. The condition stops the second tick once the bomb has
      // landed; after a bounce it is already the first tick of the new hop.
      for (int i = 0; i < 2 && b->action == kBombFlying; ++i) FlightTick(b);
      if (b->action == kBombFlying) PublishDanger(b);
      break;
    case kBombExploding: Explode(b); PublishDanger(b); break;
    case kBombIgnited:
      if (b->counters[2] < 2) {
        SprObjCountUp(b, 2);
      } else {
        StartExplosion(b);
        // Marks the blast as set off by another one. Explode reads this on the next update and
        // passes the cell to SetChainBomb; a bomb whose own fuse ran out stays at 0.
        b->chara.chain = 1;
      }
      PublishDanger(b);
      break;
    case kBombVanishing:
      if (b->counters[3] <= kVanishTicks) SprObjCountUp(b, 3);
      else BtlBombRemove(b);
      break;
    case kBombFalling: Fall(b); break;
    case kBombFading:
      // The character code enters the fade without setting counter 0: the fade then lasts as long
      // as the fuse had burnt, and a model's alpha would have to be clamped to 1 above 20.
      if (b->counters[0] < 1) BtlBombRemove(b);
      else SprObjCountDown(b, 0);
      break;
    default: break;
  }
}

bool CharaAhead(const SprObj* b, int dir, int cells) {
  const int col = Wrap(Col(b) + kBtlDirSteps[dir].col * cells, Fw());
  const int row = Wrap(Row(b) + kBtlDirSteps[dir].row * cells, Fh());
  return FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_CHARA;
}

void Fly(SprObj* b, int arc, int dir, int cells, int ticks) {
  SprObjSetAction(b, kBombFlying);
  SprObjSetMoveDir(b, dir);
  SprObjSetBounces(b, 0);
  SprObjStartFlight(b, arc, dir, cells, ticks);
}

// Shared by lifting and grabbing: a lying bomb leaves the map and remembers its holder as partner,
// which HeldUpdate later uses for power and fuse. Returns -1 and changes nothing for a bomb in any
// other action.
int Hold(SprObj* b, SprObj* chara, int action) {
  if (!b || !chara || b->action != kBombLying) return -1;
  SprObjSetAction(b, action);
  SprObjSetCounter(b, 1, 0);
  SprObjSetPartner(b, chara);
  FieldMapClearAttr(unsigned(Col(b)), unsigned(Row(b)), CELL_BOMB);
  Unsteer(b);
  return 0;
}

// On a belt a bomb can only be kicked off the belt's end cells, from the side the belt brings it.
bool BeltLetsKick(const SprObj* b) {
  const int family = Family();
  // Off a belt the rule does not apply. On one, attributes outside 12 to 16 refuse the kick, so a
  // bomb carried along the middle of a belt cannot be kicked.
  if ((family != kFamilyConveyor && family != kFamilyBelt) || !(Cell(b) & CELL_GIMMICK)) return true;
  const int ox = SprObjGetOffsetX(b), oy = SprObjGetOffsetY(b);
  switch (BtlStageGetGimmickAttr(Col(b), Row(b))) {
    case kBeltKickFirst: return oy >= 0;
    case kBeltKickFirst + 1: return ox <= 0;
    case kBeltKickFirst + 2: return oy <= 0;
    case kBeltKickFirst + 3: return ox >= 0;
    case kBeltKickAny: return true;
    default: return false;
  }
}

// Flags the sliding bombs kicked by this character; they stop at the next centre, not at once. A
// negative column or row matches any, and the negative speedSelect leaves out slides that no kick
// began.
void StopKickedWhere(const SprObj* chara, int col, int row) {
  if (!chara) return;
  for (SprObj* o = SprObjFirst(); o; o = SprObjNext(o))
    if (IsBomb(o) && o->action == kBombSliding && SprObjGetKicker(o) == (chara->slot & 3) && o->speedSelect < 0 &&
        (col < 0 || Col(o) == col) && (row < 0 || Row(o) == row))
      o->command = std::uint16_t(o->command | kBombCmdStop);
}

int StepObj(void* obj) {
  BtlCtrlProc(obj);
  return BtlBombUpdate(obj);
}

void RemoveEffects() {
  if (const auto messages = BtlGetLoopHooks().messageRemoveAll) messages();
  BtlBombAllKill();
  BtlFireAllKill();
}

int BlastChains(int col, int row, int* chara, int* bomb) {
  // Without a fire on the cell the two outputs stay untouched, so callers may read them only after
  // a 1.
  if (!BtlFireGetAt(col, row)) return 0;
  *chara = BtlFireGetCharChain(col, row);
  *bomb = BtlFireGetBombChain(col, row);
  return 1;
}

}  // namespace

// Sets a bomb for owner and returns it, or null when entry is locked, the cell refuses it or no
// model slot or object is free. All refusals come before anything is counted or marked, so a null
// leaves the map and the owner's count as they were.
SprObj* BtlBombSet(SprObj* owner, int type, int power, int col, int row) {
  if (BtlIsEntryLocked() || !owner) return nullptr;
  const bool revenant = owner->kind >= kSprKindRevenantFirst && owner->kind <= kSprKindRevenantLast;
  if (FieldMapGetAttr(unsigned(col), unsigned(row)) & (revenant ? kRefuseSetRevenant : kRefuseSet)) return nullptr;
  const int model = FreeModelSlot();
  // The model slot doubles as the argument for creating the object, so both limits are met by one
  // search.
  SprObj* b = model < 0 ? nullptr : SprObjCreate(model);
  if (!b) return nullptr;
  SprObjSetKind(b, kSprKindBomb);
  SprObjSetType(b, type);
  SprObjSetCellBit(b, CELL_BOMB);
  SprObjSetSlot(b, owner->slot);
  SprObjSetOwnerKind(b, owner->kind);
  const int box[4] = {8, -8, -7, 7};
  // In the order of the directions: down 8, left -8, up -7, right 7, in sixteenths of a cell.
  // BtlBombMoveDir depends on it, since it indexes the edges with a direction.
  for (int n = 0; n < 4; ++n) b->edges[n] = std::int8_t(box[n]);
  SprObjSetCellPos(b, col, row);
  b->z = 0;
  SprObjSetSpeed(b, kKickSpeed);
  b->flags = 0;
  SprObjSetMinBounce(b, type == kBombBouncing ? RandRange(1, 4) : 0);
  SprObjSetPartner(b, owner);
  // Balanced by BtlPsSubPlaced in BtlBombRemove.
  BtlPsAddPlaced(owner->slot);
  platform::logf("krakel: bomb %d %d vcount %d", col, row, vlibGetVcount());
  SprObjSetCounter(b, 0, 0);
  SprObjSetPower(b, power);
  b->chara.chain = 0;
  const int modelType = type;  // the special area bomb keeps its own look as an area bomb
  if (type == kBombSuperArea) {
    // From here on the spark, fuse and pulse are chosen as for an area bomb. Only modelType still
    // knows the difference.
    type = kBombArea;
    SprObjSetType(b, type);
    SprObjSetPower(b, 5);
  }
  if (type == kBombOneWay) {
    SprObjSetDir(b, SprObjGetDir(owner));
    SprObjSetPower(b, 8);
  }
  b->sparkSlot = std::int16_t(HasSpark(type) ? FreeSparkSlot() : -1);
  if (type == kBombHeavy) SprObjSetPower(b, 8);
  const int disease = BtlPsGetDisease(owner->slot);
  if (disease == kDiseaseWeak) b->flags |= kBombFlagWeak;
  // Depends on the final type, so it has to stay below the change of the special area bomb.
  SprObjSetFuse(b, FuseFor(type, disease));
  if (type == kBombSteered) {
    b->flags |= kBombFlagSteered;
    SprObjSetSpeed(b, SprObjGetSpeed(owner));
  }
  SprObjSetMoveDir(b, kBtlDirNone);
  FieldMapSetAttr(unsigned(col), unsigned(row), CellMark(b));
  // The fuse pulses on the bombs of the usual fuse and on the long burn's.
  const bool pulse = (type <= 8 && SprObjGetFuse(b) == kBombFuseTicks) || type == kBombLongBurn;
  BtlDrawBombMake(b, modelType, pulse);
  return b;
}

int BtlBombUpdate(void* obj) {
  auto* b = static_cast<SprObj*>(obj);
  if (!IsBomb(b)) return 0;
  if (b->command & kBombCmdRemove) {
    BtlBombRemove(b);
    return 0;
  }
  Actions(b);
  // A bomb flagged during its own step while still sliding goes in this same frame. An exploding
  // one waits for the check at the top of the next update.
  if ((b->command & kBombCmdRemove) && b->action == kBombSliding) BtlBombRemove(b);
  if (b->head.flags & 1) BtlDrawBombPlace(b);
  return 0;
}

namespace {

bool LyingAt(const SprObj* o, int col, int row) {
  if (!o || !o->head.flags || !IsBomb(o) || Col(o) != col || Row(o) != row) return false;
  // These actions keep a bomb on its cell. Lifted, flying, falling and fading bombs are left out,
  // so lookups do not find them even if their position matches.
  switch (o->action) {
    case kBombLying: case kBombSliding: case kBombExploding: case kBombIgnited:
    case kBombVanishing: case kBombFrozen:
      return true;
    default: return false;
  }
}

}  // namespace

// The cell's 3-bit hint names a pool element to try first; it only saves the walk, since the
// element there may be anything by now.
SprObj* BtlBombGetAt(int col, int row) {
  // The mark is tested before any search. A blocking bomb sets kBlockingMark instead of CELL_BOMB,
  // so its own mark does not lead here.
  if (!(FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_BOMB)) return nullptr;
  SprObj* hinted = SprObjGet(FieldMapGetIndex(unsigned(col), unsigned(row)));
  if (LyingAt(hinted, col, row)) return hinted;
  for (SprObj* o = SprObjFirst(); o; o = SprObjNext(o))
    if (LyingAt(o, col, row)) return o;
  return nullptr;
}

// Sets a bomb off by way of the short ignited wait. A bomb that is already ignited or exploding is
// left alone, so a blast lasting several frames does not restart its counter.
void BtlBombIgnite(SprObj* b) {
  if (!b || (b->action != kBombLying && b->action != kBombSliding && b->action != kBombFlying)) return;
  SprObjSetAction(b, kBombIgnited);
  SprObjSetCounter(b, 2, 0);
}

// Accepts the same actions as BtlBombIgnite but skips the wait, and the blast is not marked as
// part of a chain.
void BtlBombCrush(SprObj* b) {
  if (!b || (b->action != kBombLying && b->action != kBombSliding && b->action != kBombFlying)) return;
  SprObjSetCounter(b, 2, 0);
  StartExplosion(b);
}

void BtlBombKick(SprObj* b, SprObj* kicker, int dir, int withMessage) {
  if (!b || !kicker || dir < 0 || dir > 3) return;
  const int moving = SprObjGetMoveDir(b);
  // A sliding bomb can be kicked again along its axis but not across it: moving right (3), a kick
  // to the left (1) turns it round and a kick down (0) is ignored.
  const bool sameAxis = b->action == kBombSliding && moving >= 0 && (moving & 1) == (dir & 1);
  if (!sameAxis && b->action != kBombLying) return;
  if (!BeltLetsKick(b)) return;
  SprObjSetKickDir(b, dir);
  SprObjSetMoveDir(b, dir);
  SprObjSetAction(b, kBombSliding);
  SprObjSetSpeed(b, kKickSpeed);
  SprObjSetKicker(b, kicker->slot);
  // The negative value makes BtlBombMove use the speed set above, and it is how StopKickedWhere
  // recognises a kicked bomb.
  SprObjSetSpeedSelect(b, -1);
  if (withMessage) BtlCtrlMessage(b, kMsgKick);
  BtlPlaySe(kSeKick);
  Unsteer(b);
}

void BtlBombStopKicked(const SprObj* chara) { StopKickedWhere(chara, -1, -1); }
void BtlBombStopKickedInCol(const SprObj* chara, int col) { StopKickedWhere(chara, col, -1); }
void BtlBombStopKickedInRow(const SprObj* chara, int row) { StopKickedWhere(chara, -1, row); }

int BtlBombLift(SprObj* b, SprObj* chara) {
  if (!b || !chara || b->type == kBombSuperArea || b->type == kBombArea) return -1;
  if (BtlStageOnRaisedGimmick(Col(chara), Row(chara))) return -1;
  return Hold(b, chara, kBombLifted);
}

int BtlBombGrab(SprObj* b, SprObj* chara) {
  if (!chara || BtlStageOnRaisedGimmick(Col(chara), Row(chara))) return -1;
  const int result = Hold(b, chara, kBombCharging);
  // The charge restarts only when the grab succeeded; a refused grab leaves the bomb's counters
  // alone.
  if (result == 0) SprObjSetCounter(b, 4, 0);
  return result;
}

void BtlBombThrow(SprObj* b, int dir, int mode) {
  if (!b || b->action == kBombVanishing || dir < 0 || dir > 3) return;
  int cells = 5;
  if (mode == 1) {
    // Mode 1 goes three cells, or two if a character stands there. Other throws aim at the nearest
    // character two to four cells ahead, and at five cells if there is none, which takes 20 ticks.
    cells = CharaAhead(b, dir, 2) ? 2 : 3;
  } else {
    for (int n = 2; n <= 4; ++n)
      if (CharaAhead(b, dir, n)) {
        cells = n;
        break;
      }
  }
  Fly(b, kArcThrow, dir, cells, kTicksPerCell * cells);
  BtlPlaySe(kSeThrow);
}

void BtlBombToss(SprObj* b, int dir) {
  if (!b || b->action == kBombVanishing) return;
  // A flight of zero cells: the bomb comes down where it is, with the reversed direction kept for
  // any bounce that follows.
  Fly(b, kArcThrow, (dir + 2) & 3, 0, kTicksPerCell);
  BtlPlaySe(kSeThrow);
}

int BtlBombPunch(SprObj* b, int dir, int distance) {
  if (!b || (b->action != kBombLying && b->action != kBombSliding)) return -1;
  if (BtlStageOnRaisedGimmick(Col(b), Row(b))) return -1;
  // Cleared before the flight starts, while the position is still that of the cell the bomb lay
  // on.
  FieldMapClearAttr(unsigned(Col(b)), unsigned(Row(b)), CELL_BOMB);
  Fly(b, kArcLow, dir, distance, kTicksPerCell * distance);
  Unsteer(b);
  return 0;
}

// Gives an existing bomb a new type and restarts its fuse. With a source it also takes over that
// character's power and disease, and the fuse is then chosen as for a normal bomb whatever the new
// type. Without one, power, flags and fuse length stay, apart from the steering.
void BtlBombRearm(SprObj* b, const SprObj* source, int type) {
  if (!b) return;
  SprObjSetType(b, type);
  SprObjSetMinBounce(b, 0);
  SprObjSetCounter(b, 0, 0);
  if (source) {
    SprObjSetPower(b, SprObjGetPower(source));
    const int disease = BtlPsGetDisease(source->slot);
    b->flags = std::uint8_t(disease == kDiseaseWeak ? b->flags | kBombFlagWeak : b->flags & ~kBombFlagWeak);
    SprObjSetFuse(b, FuseFor(kBombNormal, disease));
  }
  Unsteer(b);
}

int BtlBombFuseLeft(const SprObj* b) { return b ? SprObjGetFuse(b) - b->counters[0] : kFuseLong; }
int BtlBombIsSteered(const SprObj* b) { return b && (b->flags & kBombFlagSteered) ? 1 : 0; }

void BtlBombStopAll() {
  for (SprObj* o = SprObjFirst(); o; o = SprObjNext(o)) {
    if (!IsBomb(o)) continue;
    const bool rests = o->action == kBombLying || o->action == kBombSliding || o->action == kBombIgnited;
    // Actions has no case for a frozen bomb, so it stays on its cell without burning down. Held,
    // flying and exploding bombs vanish instead, with counter 3 started from 0.
    SprObjSetAction(o, rests ? kBombFrozen : kBombVanishing);
    if (!rests) SprObjSetCounter(o, 3, 0);
  }
}

void BtlBombAllKill() {
  SprObj* o = SprObjFirst();
  while (o) {
    // Taken before the deletion, since the walk cannot go on from a deleted object.
    SprObj* next = SprObjNext(o);
    if (IsBomb(o)) {
      FieldMapClearAttr(unsigned(Col(o)), unsigned(Row(o)), CellMark(o));
      BtlDrawBombDrop(o);
      SprObjDelete(o);
    }
    o = next;
  }
}

void BtlBombDiscard(SprObj* obj) {
  if (IsBomb(obj)) BtlBombRemove(obj);
}

void BtlBombRemove(SprObj* b) {
  if (!IsBomb(b)) return;
  // A flying bomb has no mark of its own; clearing the cell beneath it could erase that of another
  // bomb.
  if (b->action != kBombFlying) FieldMapClearAttr(unsigned(Col(b)), unsigned(Row(b)), CellMark(b));
  BtlPsSubPlaced(b->slot);
  Unsteer(b);
  BtlDrawBombDrop(b);
  SprObjDelete(b);
}

int BtlBombCanLand(int col, int row) {
  const std::uint32_t cell = FieldMapGetAttr(unsigned(col), unsigned(row));
  if (cell & kLandBlockers) return 0;
  // Turning gimmicks and raised ones hold no bomb, so a landing there becomes another bounce in
  // Land.
  if (Family() == kFamilyTurn && (cell & CELL_GIMMICK)) return 0;
  return Family() == kFamilyRaised && BtlStageOnRaisedGimmick(col, row) ? 0 : 1;
}

namespace {

// Frames a moving bomb takes for a cell (g), until its box leaves its cell (f) and until it enters
// the next (e), by its motion of the last frame (dx, dy; 1/4096 cell), the y motion deciding.
struct CellTimes {
  int g, f, e;
};
// From the middle of a cell at dx = 1024, X is 2048: g is 4 frames, f is 5119 / 1024 = 4 and e is
// 3071 / 1024 = 2. The limits in f for leaving a cell come from the box edges, 8 or 7 sixteenths
// behind the centre.
CellTimes TimesOf(const SprObj* b, int dx, int dy) {
  const int X = b->x & 4095, Y = b->y & 4095;
  CellTimes t{0, 0, 0};
  if (dx > 0) t = {4096 / dx, (dx - X + 6143) / dx, (dx - X + 4095) / dx};
  if (dx < 0) t = {4096 / -dx, (X - dx + 1793) / -dx, (X - dx + 1) / -dx};
  if (dy > 0) t = {4096 / dy, (dy - Y + 5887) / dy, (dy - Y + 4095) / dy};
  if (dy < 0) t = {4096 / -dy, (Y - dy + 2049) / -dy, (Y - dy - 1) / -dy};
  return t;
}

int LayerAt(int col, int row) { return FieldMapGetCurLayer(unsigned(col), unsigned(row)); }

}  // namespace

// The walk counts in ticks, as the fuse and the danger layer do: two a frame of motion.
void BtlBombDangerAhead(const SprObj* b, int* col, int* row) {
  *col = Col(b);
  *row = Row(b);
  const int dx = b->x - b->prevX, dy = b->y - b->prevY;
  const int dir = SprObjGetMoveDir(b);
  // A bomb that did not move last frame, or has no direction, is expected to blow up where it is.
  if ((dx == 0 && dy == 0) || dir < 0 || dir > 3) return;
  const CellTimes frames = TimesOf(b, dx, dy);
  const int g = 2 * frames.g, f = 2 * frames.f, e = 2 * frames.e;
  const int fuse = BtlBombFuseLeft(b);
  // The fuse counts in ticks and the motion in frames, hence the half.
  auto atFuseEnd = [&] {
    *col = CellOfX(b->x + dx * (fuse / 2));
    *row = CellOfY(b->y + dy * (fuse / 2));
  };
  int px = b->x, py = b->y;
  // Goes on while the bomb would be out of the current cell before that cell's danger falls due.
  // If it would not, that cell is where the blast is expected.
  for (int t = 0; LayerAt(CellOfX(px), CellOfY(py)) >= f + t;) {
    const int c = CellOfX(px), r = CellOfY(py);
    const int nc = Wrap(c + kBtlDirSteps[dir].col, Fw()), nr = Wrap(r + kBtlDirSteps[dir].row, Fh());
    const std::uint32_t next = FieldMapGetAttr(unsigned(nc), unsigned(nr));
    const bool raised = FieldMapGetAttr(unsigned(c), unsigned(r)) & CELL_RAISED;
    if ((next & kSlideBlockers) || ((next & CELL_WALL) && !raised) || LayerAt(nc, nr) < e + t) break;
    px += frames.g * dx;
    py += frames.g * dy;
    t += g;
    // With the motion of TimesOf's example g is 8 ticks, so a fuse of 20 is passed at t = 24. The
    // result is then 10 frames ahead, 10240 units, which from the middle of column 0 is column 3.
    if (t >= fuse) return atFuseEnd();
  }
  *col = CellOfX(px);
  *row = CellOfY(py);
}

// Each hook table except the fire's is fetched, changed and written back, so entries installed by
// other modules survive. The fire hooks are replaced as a whole.
void BtlBombInstall() {
  BtlLoopHooks loop = BtlGetLoopHooks();
  loop.sprObjStep = StepObj;
  loop.fireUpdate = BtlFireUpdateAll;
  loop.bombStopAll = BtlBombStopAll;
  loop.bombRemoveAll = BtlBombAllKill;
  loop.fireRemoveAll = BtlFireAllKill;
  loop.fireCount = [] { return BtlFireCount(-1); };
  loop.softUpdate = BtlSoftBlockUpdate;
  loop.softBreaking = BtlSoftBlockCountBusy;
  BtlSetLoopHooks(&loop);
  BtlStageSteps steps = BtlStageGetSteps();
  steps.fireInit = BtlFireCreatePool;
  steps.fireTerm = [] {
    // The drawing resources are released before the fire pool is deleted.
    BtlDrawReleaseAll();
    BtlFireDeletePool();
  };
  steps.bombRemoveAll = BtlBombAllKill;
  steps.softInit = [] {
    BtlSoftBlockInit();
    BtlSoftBlockLoadModels();
  };
  steps.softPlace = SetSoftBlock;
  steps.softTerm = BtlSoftBlockTerm;
  BtlStageSetSteps(&steps);
  BtlWalkHooks walk = BtlWalkGetHooks();
  // The hook passes the character first and BtlBombKick the bomb first. The final 0 means that a
  // kick from walking sends no message from here.
  walk.kickBomb = [](SprObj* chara, SprObj* bomb, int dir) { BtlBombKick(bomb, chara, dir, 0); };
  walk.knockBomb = [](SprObj* bomb, int dir, int cells) { BtlBombPunch(bomb, dir, cells); };
  walk.burnSoft = [](int col, int row) { BtlSoftBlockFire(col, row, 0); };
  BtlWalkSetHooks(&walk);
  const BtlFireHooks fire{BtlSoftBlockFire, nullptr};
  BtlFireSetHooks(&fire);
  BtlCtrlHooks ctrl = BtlCtrlGetHooks();
  ctrl.blastChains = BlastChains;
  ctrl.removeEffects = RemoveEffects;
  ctrl.stopAll = BtlBombStopAll;
  BtlCtrlSetHooks(&ctrl);
}
