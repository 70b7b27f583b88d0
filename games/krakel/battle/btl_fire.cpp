/*
 * Lays out an explosion's cells and runs each through waiting, ignition, flame and end.
 * BtlFireEntry takes an explosion number, then places the centre and the arms, square or column;
 * for each cell Place settles what stops the fire, tells blocks and items, sets off bombs and
 * fills a pool element. Outer cells wait on a negative timer until BtlFireUpdateAll lights them
 * and sets CELL_FIRE on the map, and they are released once both piece and joint have ended.
 * Lookups by cell go by that flag, so a cell still waiting is not found. The pool has to be
 * created before any explosion.
 */
#include "games/krakel/battle/btl_fire.h"

#include <cstdlib>

#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_draw.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/spr_obj.h"

namespace {

// Timers move by 2 an update, so neighbouring cells light two updates apart. The wait is kept in a
// signed 8-bit timer as -4 times the distance, which fits up to 32 cells.
constexpr int kDelayPerCell = 4;      // ticks between neighbouring cells lighting
constexpr int kIgnitionTicks = 4;
constexpr int kFlameTicks = 40;
constexpr int kLongFlameTicks = 80;
constexpr int kRingShorten = 6;       // ticks less flame per ring level of a column
constexpr int kPieceArmMiddle = 1, kPieceArmEnd = 5, kPieceTurned = 17;
constexpr int kFamilyTurn = 8, kFamilyHardBurns = 10;
constexpr int kFamilyHeard = 13;  // its gimmicks hear of the fire reaching and leaving their cells
constexpr std::uint32_t kAreaBlockers = CELL_WALL | CELL_NOBOMB | CELL_HARD;

ObjPool* gPool = nullptr;
int gId = 0;
// Counts are kept by explosion number, not by cell: the fires of one explosion carry the same id,
// so a hit on one of them raises the count read from the others.
std::int8_t gBombChain[kFireIds];
std::int8_t gCharChain[kFireIds];
BtlFireHooks gHooks{};

// The first 8 are the inner ring, the other 16 the outer one, each starting below the centre. The
// area tables are read with the same index, so their order must match this one.
constexpr int kRing[24][2] = {{0, 1},  {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0},  {1, 1},
                              {0, 2},  {-1, 2}, {-2, 2}, {-2, 1},  {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2},
                              {0, -2}, {1, -2}, {2, -2}, {2, -1},  {2, 0},  {2, 1},  {2, 2},  {1, 2}};
constexpr int kArea8[8] = {13, 9, 14, 10, 15, 11, 16, 12};
// -1 leaves the cell out, 0 burns it with the direction last set, and other values give the
// direction as (value - 1) % 4: 14 gives 1, left.
constexpr int kArea24[3][24] = {
    {1, -1, 2, -1, 3, -1, 4, -1, 13, 2, 9, 1, 14, 3, 10, 2, 15, 4, 11, 3, 16, 1, 12, 4},
    {-1, 1, 0, 3, -1, 3, 0, 1, 2, 13, 9, -1, 14, 3, 10, 15, 4, 15, 11, 1, 16, -1, 12, 13},
    {0, 2, -1, 2, 0, 4, -1, 4, 13, -1, 9, 14, 3, 14, 10, -1, 15, -1, 11, 16, 1, 16, 12, -1}};
// [attribute][direction in] gives the direction out, -1 stopping the fire. With attribute 0, fire
// going left (1) leaves downwards (0), fire going up (2) leaves to the right (3), and the other
// two ways end there.
constexpr int kTurn[4][4] = {{-1, 0, 3, -1}, {-1, -1, 1, 0}, {1, -1, -1, 2}, {3, 2, -1, -1}};

bool Versus() { return BtlSetupGetMode() == kBtlModeVersus; }
int Family() { return BtlStageGetGimmickFamily(); }

void InitFire(void* element) {
  auto* fire = static_cast<BtlFire*>(element);
  const ObjHead head = fire->head;
  *fire = BtlFire{};
  fire->head = head;
}

// What one explosion's cells share while it is laid out.
struct Layout {
  int srcCol, srcRow;
  int owner;
  bool pierce;
  bool longBurn;
  std::uint32_t raised;  // the centre's CELL_RAISED bit
};

BtlFire* FindAt(int col, int row) {
  if (!gPool || !(FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_FIRE)) return nullptr;
  // The cell keeps the low bits of the last element placed there: try those before walking.
  const int hint = FieldMapGetIndex(unsigned(col), unsigned(row));
  // The kept bits are the index modulo 8: element 21 leaves 5, and 5, 13 and 21 are tried. A later
  // placement on the cell may have overwritten them, hence the full walk afterwards.
  for (int i = hint; i < kFireCapacity; i += 8) {
    auto* fire = static_cast<BtlFire*>(gPool->GetItem(i));
    if ((fire->head.flags & 1) && fire->col == col && fire->row == row) return fire;
  }
  for (void* e = gPool->First(); e; e = gPool->Next(e)) {
    auto* fire = static_cast<BtlFire*>(e);
    if (fire->col == col && fire->row == row) return fire;
  }
  return nullptr;
}

void Fill(BtlFire* fire, const Layout& lay, int col, int row, int delay, int piece, int dir, int ring) {
  fire->col = std::uint8_t(col);
  fire->row = std::uint8_t(row);
  fire->srcCol = std::uint8_t(lay.srcCol);
  fire->srcRow = std::uint8_t(lay.srcRow);
  fire->piece = std::int8_t(piece);
  fire->dir = std::int8_t(dir);
  fire->owner = std::int8_t(lay.owner);
  fire->ring = std::uint8_t(ring);
  fire->timer = std::int8_t(delay);
  // An arm's joint lies nearer the centre, so it lights one update ahead of its cell: the first
  // arm cell waits at -4, its joint at -2.
  fire->joinTimer = std::int8_t(delay + 2);
  // An element taken over starts its phases again but keeps `shown`, so a cell already burning
  // stays lit through the new wait and burns on for the new explosion's time.
  fire->phase = fire->joinPhase = 0;
  fire->id = gId;
  fire->longBurn = lay.longBurn ? 1 : 0;
  const int index = gPool->IndexOf(fire);
  BtlDrawFireMake(fire, index);
  // The centre lights as it is laid out: it shows its ignition at once.
  if (piece == 0 && delay == 0) {
    FieldMapSetAttr(unsigned(col), unsigned(row), CELL_FIRE);
    if (!fire->shown) fire->shown = 1;
    BtlDrawFireShow(index, false, fire->shown);
  }
  FieldMapSetIndex(unsigned(col), unsigned(row), index);
}

// The characters of slots 1..10 inside a soft block the fire hits are crushed with it.
void CrushInSoft(std::uint32_t cell) {
  for (int slot = 1; slot <= 10; ++slot)
    if (cell & (1u << slot)) BtlCharaCrush(slot);
}

// The soft block, item or door a fire reaches: -1 stops the arm, 0 passes it without burning,
// 1 when the cell holds none of them.
int HitObstacle(const Layout& lay, int col, int row, int delay, std::uint32_t cell) {
  if (cell & CELL_SOFT) {
    // The block is told while the explosion is laid out, with `delay` saying how far off the fire
    // is. It also covers an item in the same cell, which is then not reported.
    if (gHooks.softHit) gHooks.softHit(col, row, delay);
    if (!Versus() && BtlSetupGetChara(0) < 5) CrushInSoft(cell);
  } else if (cell & (CELL_ITEM | CELL_DOOR)) {
    if (gHooks.itemHit) gHooks.itemHit(col, row, lay.owner, delay, BtlFireDirFrom(col, row, lay.srcCol, lay.srcRow));
  } else {
    return 1;
  }
  return lay.pierce ? 0 : -1;
}

// One cell of the shape: 0 when the arm goes on (also when the pool is full and the cell stays
// unburnt), -1 when it stops here. dir: the arm's direction, which a turning gimmick may change.
int Place(const Layout& lay, int col, int row, int delay, int piece, int* dir, int ring) {
  const int fw = BtlGetMapWidth(), fh = BtlGetMapHeight();
  if (col < 0 || row < 0 || col >= fw || row >= fh) return -1;
  if (!Versus() && (col == 0 || row == 0)) return -1;
  BtlFire* fire = nullptr;
  // A column's upper rings stand over the centre's own cell: they skip the obstacles and each take
  // a new element instead of the one burning there.
  if (ring == 0) {
    const std::uint32_t cell = FieldMapGetAttr(unsigned(col), unsigned(row));
    std::uint32_t stop = CELL_NOFIRE | CELL_PBLOCK | CELL_WALL;
    if (Family() != kFamilyHardBurns) stop |= CELL_HARD;
    if ((cell & stop) || (cell & CELL_RAISED) != lay.raised) return -1;
    const int obstacle = HitObstacle(lay, col, row, delay, cell);
    if (obstacle <= 0) return obstacle;
    if ((cell & CELL_GIMMICK) && Family() == kFamilyHeard) {
      const int kind = BtlStageGetGimmickAt(col, row);
      if (kind >= 0 && BtlStageGetGimmickAttr(col, row) == 0) BtlStageCallGimmick(0, kind);
    }
    if ((cell & CELL_GIMMICK) && Family() == kFamilyTurn && *dir >= 0) {
      const int attr = BtlStageGetGimmickAttr(col, row);
      if (attr >= 0 && attr <= 3) {
        *dir = BtlFireTurnDir(attr, *dir);
        if (*dir < 0) return -1;
        piece = kPieceTurned + attr;
      }
    }
    if (cell & CELL_FIRE) fire = FindAt(col, row);
    // Another bomb stops the arm, and this explosion puts no fire on its cell. The source cell is
    // exempt, or a bomb still marked there would keep the centre from burning.
    if ((cell & CELL_BOMB) && (col != lay.srcCol || row != lay.srcRow)) {
      BtlBombIgnite(BtlBombGetAt(col, row));
      return -1;
    }
  }
  if (!fire) fire = static_cast<BtlFire*>(gPool->Alloc(nullptr));
  if (!fire) return 0;
  Fill(fire, lay, col, row, delay, piece, *dir, ring);
  return 0;
}

int WrapCell(int v, int size) { return size > 0 ? (v % size + size) % size : v; }

void Arm(const Layout& lay, int dir, int n) {
  int col = lay.srcCol, row = lay.srcRow;
  for (int i = 0; i < n && dir >= 0 && dir < 4; ++i) {
    col = WrapCell(col + kBtlDirSteps[dir].col, BtlGetMapWidth());
    row = WrapCell(row + kBtlDirSteps[dir].row, BtlGetMapHeight());
    const int piece = (i < n - 1 ? kPieceArmMiddle : kPieceArmEnd) + dir;
    // Place may turn `dir`, and the loop spends the remaining cells going that way. To the right
    // with n = 3 the pieces are 4, 4, 8 and the waits -4, -8, -12.
    if (Place(lay, col, row, -kDelayPerCell * (i + 1), piece, &dir, 0)) return;
  }
}

// The 24-cell pattern's orientation: along a corridor the square keeps to it.
int AreaOrientation(int col, int row) {
  auto blocked = [](int c, int r) { return FieldMapGetAttr(unsigned(c), unsigned(r)) & kAreaBlockers; };
  if (FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_LINEFIRE) return 1;
  if (blocked(col, row - 1) && blocked(col, row + 1)) return 1;
  if (blocked(col - 1, row) && blocked(col + 1, row)) return 2;
  return 0;
}

void Area(const Layout& lay, int power) {
  const int cells = BtlFireAreaCells(power);
  const int* pattern = cells == 8 ? kArea8 : kArea24[AreaOrientation(lay.srcCol, lay.srcRow)];
  int dir = kBtlDirNone;
  for (int k = 0; k < cells; ++k) {
    const int p = pattern[k];
    if (p < 0) continue;
    if (p > 0) dir = (p - 1) % 4;
    const int dx = kRing[k][0], dy = kRing[k][1];
    // The result is ignored: each cell is judged alone, so a wall shelters nothing behind it. The
    // wait follows the steps across plus down, -16 for a corner two cells away.
    Place(lay, lay.srcCol + dx, lay.srcRow + dy, -kDelayPerCell * (std::abs(dx) + std::abs(dy)), p, &dir, 0);
  }
}

void NextId() {
  gId = gId + 1 >= kFireIds ? 0 : gId + 1;
  // A number comes round again after kFireIds explosions, so its old counts are cleared as it is
  // taken.
  gBombChain[gId] = gCharChain[gId] = 0;
}

void Release(BtlFire* fire, bool clearCell) {
  if (clearCell) FieldMapClearAttr(fire->col, fire->row, CELL_FIRE);
  // The pictures go first: once released, the element can be handed out again, and BtlDrawFireMake
  // would take leftovers for its own and make none.
  BtlDrawFireDrop(gPool->IndexOf(fire));
  gPool->Release(fire);
}

// One piece's timing: phase changes by the phase table, the wait running out, the time left.
// Answers true when the piece has just lit.
bool Tick(std::uint8_t& phase, std::int8_t& timer, std::uint8_t& shown, const BtlFire& fire) {
  // Each phase change takes an update of its own. A cell at -4 lights on the second update, enters
  // ignition on the third, counts 4, 2, 0, turns to flame on the sixth and then has 40 to count
  // down.
  if (timer == 0) {
    if (phase == 0) {
      timer = kIgnitionTicks;
      phase = kFirePhaseIgnition;
    } else if (phase == kFirePhaseIgnition) {
      // Higher rings burn shorter: ring 3 gets 40 - 18 = 22, and a result below 0 becomes 0.
      const int flame = (fire.longBurn ? kLongFlameTicks : kFlameTicks) - kRingShorten * fire.ring;
      timer = std::int8_t(flame > 0 ? flame : 0);
      phase = kFirePhaseFlame;
      if (shown) shown = 2;
    } else {
      phase = kFirePhaseEnd;
    }
    return false;
  }
  if (timer < 0) {
    timer = std::int8_t(timer + 2 > 0 ? 0 : timer + 2);
    if (timer == 0 && !shown) {
      shown = 1;
      return true;
    }
    return false;
  }
  timer = std::int8_t(timer < 3 ? 0 : timer - 2);
  return false;
}

int Update(void* element) {
  auto* fire = static_cast<BtlFire*>(element);
  const int index = gPool->IndexOf(fire);
  const std::uint8_t shown = fire->shown, joinShown = fire->joinShown;
  if (fire->phase == kFirePhaseEnd) {
    fire->shown = 0;
    if (Family() == kFamilyHeard && (FieldMapGetAttr(fire->col, fire->row) & CELL_GIMMICK)) {
      const int kind = BtlStageGetGimmickAt(fire->col, fire->row);
      if (kind >= 0) BtlStageCallGimmick(1, kind);
    }
    FieldMapClearAttr(fire->col, fire->row, CELL_FIRE);
    fire->phase = kFirePhaseDone;
  } else if (fire->phase < kFirePhaseEnd) {
    if (Tick(fire->phase, fire->timer, fire->shown, *fire)) FieldMapSetAttr(fire->col, fire->row, CELL_FIRE);
    FieldMapSetCurLayer(fire->col, fire->row, fire->timer < 0 ? -fire->timer : 0);
  }
  if (fire->joinPhase == kFirePhaseEnd) {
    fire->joinShown = 0;
    fire->joinPhase = kFirePhaseDone;
  } else if (fire->joinPhase < kFirePhaseEnd) {
    Tick(fire->joinPhase, fire->joinTimer, fire->joinShown, *fire);
  }
  if (fire->shown != shown) BtlDrawFireShow(index, false, fire->shown);
  if (fire->joinShown != joinShown) BtlDrawFireShow(index, true, fire->joinShown);
  // The cell is left alone here: its flag went when the main piece ended, and by the time the
  // joint has ended too another explosion may have lit it.
  if (fire->phase == kFirePhaseDone && fire->joinPhase == kFirePhaseDone) Release(fire, false);
  return 0;
}

}  // namespace

void BtlFireSetHooks(const BtlFireHooks* hooks) { gHooks = hooks ? *hooks : BtlFireHooks{}; }

void BtlFireCreatePool() {
  if (!gPool) gPool = ObjPoolCreate(kFireCapacity, sizeof(BtlFire), ObjPoolHeadOps(InitFire));
  gId = 0;
  for (int i = 0; i < kFireIds; ++i) gBombChain[i] = gCharChain[i] = 0;
}

void BtlFireDeletePool() {
  ObjPoolDelete(gPool);
  gPool = nullptr;
}

void BtlFireEntry(int col, int row, int power, int kind, int owner, int flags, int direction) {
  if (!gPool) return;
  if (kind == kFireKindPierce || kind == kFireKindPierceWide) flags |= kFireFlagPierce;
  const int n = (flags & kFireFlagWeak) ? 1 : power;
  NextId();
  const Layout lay{col, row, owner, (flags & kFireFlagPierce) != 0, kind == kFireKindLongBurn,
                   FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_RAISED};
  // An area explosion off the field or in a hard block gives nothing at all, not even a centre;
  // the other kinds still lay out their arms when the centre cell is refused.
  if (kind == kFireKindArea) {
    const bool outside = col < 0 || row < 0 || col >= BtlGetMapWidth() || row >= BtlGetMapHeight();
    if (outside || (FieldMapGetAttr(unsigned(col), unsigned(row)) & CELL_HARD)) return;
  }
  int none = kBtlDirNone;
  Place(lay, col, row, 0, 0, &none, 0);
  switch (kind) {
    case kFireKindArea: Area(lay, power); break;
    case kFireKindLineX: Arm(lay, 1, n); Arm(lay, 3, n); break;
    case kFireKindLineY: Arm(lay, 0, n); Arm(lay, 2, n); break;
    case kFireKindOneWay: Arm(lay, direction, n); break;
    case kFireKindColumn:
      for (int ring = 1; ring <= n; ++ring) {
        int dir = kBtlDirNone;
        Place(lay, col, row, -kDelayPerCell * ring, 0, &dir, ring);
      }
      break;
    default:
      for (int dir = 0; dir < 4; ++dir) Arm(lay, dir, n);
  }
}

void BtlFireUpdateAll() {
  if (gPool) gPool->ForEach(Update);
}

BtlFire* BtlFireGetAt(int col, int row) { return FindAt(col, row); }
int BtlFireIndexOf(const BtlFire* fire) { return fire && gPool ? gPool->IndexOf(fire) : -1; }

void BtlFireRemoveAt(int col, int row) {
  if (BtlFire* fire = FindAt(col, row)) Release(fire, true);
}

// Starts from First each time because Release takes that element out of the pool; fires still
// waiting go as well.
void BtlFireAllKill() {
  if (!gPool) return;
  while (void* e = gPool->First()) Release(static_cast<BtlFire*>(e), true);
}

int BtlFireGetOwnerAt(int col, int row) {
  const BtlFire* fire = FindAt(col, row);
  return fire ? fire->owner : -1;
}

int BtlFireCount(int owner) {
  int count = 0;
  // Counts pool elements, so waiting cells and the separate rings of a column are included; a
  // negative owner counts them whoever they belong to.
  for (void* e = gPool ? gPool->First() : nullptr; e; e = gPool->Next(e))
    if (owner < 0 || static_cast<BtlFire*>(e)->owner == owner) ++count;
  return count;
}

void SetChainChar(int col, int row) {
  if (const BtlFire* fire = FindAt(col, row)) ++gCharChain[fire->id];
}

void SetChainBomb(int col, int row) {
  if (const BtlFire* fire = FindAt(col, row)) ++gBombChain[fire->id];
}

int BtlFireGetCharChain(int col, int row) {
  const BtlFire* fire = FindAt(col, row);
  return fire ? gCharChain[fire->id] : 0;
}

int BtlFireGetBombChain(int col, int row) {
  const BtlFire* fire = FindAt(col, row);
  return fire ? gBombChain[fire->id] : 0;
}

int BtlFireTurnDir(int attr, int dir) {
  if (attr < 0 || attr > 3 || dir < 0 || dir > 3) return dir;
  return kTurn[attr][dir];
}

int BtlFireDirFrom(int col, int row, int srcCol, int srcRow) {
  // The way leads from the source to the cell: source (5, 5) and cell (7, 6) give 2 across and 1
  // down, so right, 3.
  const int dx = col - srcCol, dy = row - srcRow;
  if (dx == 0 && dy == 0) return 0;
  const int vertical = dy > 0 ? 0 : 2, horizontal = dx < 0 ? 1 : 3;
  if (dx == 0) return vertical;
  if (dy == 0) return horizontal;
  // Off both axes the longer way decides; a true diagonal is a toss-up.
  if (std::abs(dx) == std::abs(dy)) return RandRange(0, 1) ? vertical : horizontal;
  return std::abs(dx) > std::abs(dy) ? horizontal : vertical;
}

int BtlFireAreaCells(int power) {
  // Other powers give 0 cells, leaving the area explosion its centre alone.
  if (power == 3) return 8;
  return power >= 4 && power <= 8 ? 24 : 0;
}

void GetRingOffset(int n, int* dx, int* dy) {
  const int k = n >= 0 && n < 24 ? n : 0;
  *dx = kRing[k][0];
  *dy = kRing[k][1];
}

int BtlFireCurrentId() { return gId; }
