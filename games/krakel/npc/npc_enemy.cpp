// The story and challenge enemies: each turns its behaviour mode into a short queue of pad steps
// and walks about by simple route builders, watching the player (the character of slot 0).
#include <algorithm>
#include <cstdlib>

#include "engine/system/vlibdebug.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "games/krakel/npc/npc_brain.h"

namespace {

constexpr int kPlayerSlot = 0;
constexpr int kModeHit = 10;
constexpr int kActStunned = 5, kActHitThrown = 21;
constexpr int kBombKindIgnored = kBombKindHarmless;
constexpr int kBaseSpeed = 224;       // 1/4096 cell per frame
constexpr int kSafeDanger = 200;
constexpr int kGimmickFamilyDeflect = 8;
constexpr int kRunCells = 31;         // cells a straight or kick-away run walks at most
constexpr int kPlanWalk = 4, kPlanKick = 22, kPlanLineUp = 23, kPlanBackOff = 24, kPlanShort = 17;
constexpr int kPlanStop = 25, kPlanKickBomb = 26, kPlanSkill = 13, kPlanHop = 27;
constexpr std::uint32_t kLineBlock = 0x131800;

struct Cell {
  int x, y;
};

Cell CellOf(const SprObj* obj) { return {obj->x >> kCellShift, obj->y >> kCellShift}; }
Cell Next(Cell c, int d) { return {c.x + kBtlDirSteps[d].col, c.y + kBtlDirSteps[d].row}; }

const SprObj* Player() { return BtlPsGetState(kPlayerSlot) == kPsInPlay ? BtlPsGetObj(kPlayerSlot) : nullptr; }

void SetMode(BtlNpc& npc, int mode) {
  npc.prevMode = npc.mode;
  npc.mode = std::uint8_t(mode);
}

int Facing(const BtlNpc& npc) { return SprObjGetDir(npc.chara) & 3; }

bool BombOfConcern(int x, int y) {
  const SprObj* bomb = BtlBombGetAt(x, y);
  return bomb && bomb->type != kBombKindIgnored;
}

void ScaleSpeed(const BtlNpc& npc, int num, int den) { SprObjSetSpeed(npc.chara, SprObjGetSpeed(npc.chara) * num / den); }

int Danger(const BtlNpc& npc, Cell c) { return FieldMapGetLayer(npc.slot, unsigned(c.x), unsigned(c.y)); }

// ---- the move check with the character's extras ----

// Bits a move refuses beyond the walls (bombs and items), and those a character walks through.
struct Extras {
  std::uint32_t block, pass;
  bool border;  // new cells keep clear of the outer three rings
};

Extras ExtrasOf(const BtlNpc& npc) {
  switch (npc.chara->type) {
    case 14: case 15: case 17: return {CELL_BOMB | CELL_ITEM, CELL_SOFT, false};
    case 21: return {npc.mode == 4 ? CELL_ITEM : CELL_BOMB | CELL_ITEM, 0, false};
    case 22: case 29: return {CELL_ITEM, 0, false};
    case 27: return {BtlPsGetFlag27(npc.slot) ? 0u : CELL_BOMB | CELL_ITEM, CELL_SOFT, true};
    case 30: return {CELL_BOMB | CELL_ITEM, 0, true};
    case 31: return {SprObjGetMode(npc.chara) == 3 ? CELL_ITEM : CELL_BOMB | CELL_ITEM, 0, false};
    default: return {CELL_BOMB | CELL_ITEM, 0, false};
  }
}

bool InsideBorder(Cell c) { return c.x > 2 && c.y > 2 && c.x < BtlGetMapWidth() - 3 && c.y < BtlGetMapHeight() - 3; }

bool Allowed(const BtlNpc& npc, Cell from, int d) {
  const Extras e = ExtrasOf(npc);
  return BtlNpcCanStep(from.x, from.y, d, e.block, e.pass) && (!e.border || InsideBorder(Next(from, d)));
}

// ---- route builders ----

// Appends one move into the next cell; the queue's end keeps the cell reached.
bool Step(BtlNpc& npc, Cell& at, int d) {
  const Cell next = Next(at, d);
  if (!NpcAppend(npc, 1, d, NpcCond(kNpcCondCentred, next.x, next.y))) return false;
  at = next;
  return true;
}

void Finish(BtlNpc& npc, Cell last) {
  npc.goalX = std::uint8_t(last.x);
  npc.goalY = std::uint8_t(last.y);
  npc.planCheck = NpcCond(1);
  npc.state = kNpcRun;
}

Cell Own(const BtlNpc& npc) { return CellOf(npc.chara); }

// The first allowed direction going round from a random one, `skip` (if any) only after the
// other three; -1 none.
int FirstFromRandom(const BtlNpc& npc, Cell at, int skip = -1) {
  const int start = int(vlibRand(4));
  for (int i = 0; i < 4; ++i) {
    const int d = (start + i) & 3;
    if (d != skip && Allowed(npc, at, d)) return d;
  }
  return skip >= 0 && Allowed(npc, at, skip) ? skip : -1;
}

void WalkWhileAllowed(BtlNpc& npc, int d, int cells) {
  Cell at = Own(npc);
  for (int i = 0; i < cells && Allowed(npc, at, d); ++i) Step(npc, at, d);
  Finish(npc, at);
}

void RandomRun(BtlNpc& npc, int cells, int skip = -1) {
  const int d = FirstFromRandom(npc, Own(npc), skip);
  if (d < 0) return NpcAbort(npc);
  WalkWhileAllowed(npc, d, cells);
}

void StraightRun(BtlNpc& npc, int stopPercent) {
  Cell at = Own(npc);
  const int d = FirstFromRandom(npc, at);
  if (d < 0) return NpcAbort(npc);
  for (int i = 0; i < kRunCells; ++i) {
    Step(npc, at, d);
    if (int(vlibRand(100)) + 1 <= stopPercent || !Allowed(npc, at, d)) break;
  }
  Finish(npc, at);
}

// A step the chase accepts: either the dice allow it or it does not lead into more danger.
bool Accept(const BtlNpc& npc, Cell at, int d, int percent) {
  return int(vlibRand(100)) >= percent || Danger(npc, Next(at, d)) >= Danger(npc, at);
}

// Up to `cells` in d, stopping where the way ends or the dice turn away from more danger.
void ChaseWalk(BtlNpc& npc, int d, int cells, int percent) {
  Cell at = Own(npc);
  for (int i = 0; i < cells; ++i) {
    if (i > 0 && (!Allowed(npc, at, d) || !Accept(npc, at, d, percent))) break;
    Step(npc, at, d);
  }
  Finish(npc, at);
}

void Chase(BtlNpc& npc, int cells, int percent) {
  const Cell at = Own(npc), p = CellOf(Player());
  int order[4];
  if (!NpcDirOrder(at.x, at.y, p.x, p.y, order)) return NpcAbort(npc);
  for (const int d : order)
    if (Allowed(npc, at, d) && Accept(npc, at, d, percent)) return ChaseWalk(npc, d, cells, percent);
  NpcAbort(npc);
}

// Backwards first, then the other three from a random start, each as the chase accepts them.
void BackOff(BtlNpc& npc, int cells, int percent) {
  const Cell at = Own(npc);
  const int back = (Facing(npc) + 2) & 3, start = int(vlibRand(4));
  if (Allowed(npc, at, back) && Accept(npc, at, back, percent)) return ChaseWalk(npc, back, cells, percent);
  for (int i = 0; i < 4; ++i) {
    const int d = (start + i) & 3;
    if (d != back && Allowed(npc, at, d) && Accept(npc, at, d, percent)) return ChaseWalk(npc, d, cells, percent);
  }
  NpcAbort(npc);
}

void LineUp(BtlNpc& npc) {
  const Cell at = Own(npc), p = CellOf(Player());
  int order[4];
  const bool towards = NpcDirOrder(at.x, at.y, p.x, p.y, order);
  int d = -1;
  if (NpcEnemyLine(npc).inLine) {
    if (towards) d = order[0];
    npc.stepLimit = d >= 0 && Allowed(npc, at, d) ? -1 : 0;
    if (npc.stepLimit == 0) d = -1;
  } else if (npc.stepLimit != 0) {
    d = Allowed(npc, at, Facing(npc)) ? Facing(npc) : -1;
    if (d < 0) npc.stepLimit = 0;
  } else if (towards) {
    for (const int o : order)
      if (Allowed(npc, at, o)) {
        d = o;
        npc.stepLimit = -1;
        break;
      }
  }
  if (d < 0) {
    npc.stepLimit = 0;
    return NpcAbort(npc);
  }
  Cell end = at;
  Step(npc, end, d);
  Finish(npc, end);
}

// Away from a bomb ahead (one step back first), else on ahead; then on while the way is open.
void KickAway(BtlNpc& npc) {
  Cell at = Own(npc);
  const int f = Facing(npc), back = (f + 2) & 3;
  const bool bomb = BombOfConcern(Next(at, f).x, Next(at, f).y);
  int steps = 0;
  if (bomb && Allowed(npc, at, back)) {
    Step(npc, at, back);
    ++steps;
  }
  const int first = vlibRand(2) ? (f + 1) & 3 : (f + 3) & 3;
  const int second = (first + 2) & 3;
  int d = -1;
  if (!bomb && Allowed(npc, at, f)) d = f;
  for (const int o : {first, second, back})
    if (d < 0 && Allowed(npc, at, o)) d = o;
  if (d < 0 && !bomb) d = f;
  while (d >= 0 && steps < kRunCells && Allowed(npc, at, d)) {
    Step(npc, at, d);
    ++steps;
  }
  if (steps == 0) return NpcAbort(npc);
  Finish(npc, at);
}

// A vertical move from an odd column and even row, or a horizontal one from an even column and
// odd row, crosses a lane of boss 27's field.
bool Crossing(Cell c, int d) { return (d & 1) ? (c.x % 2 == 0 && c.y % 2 == 1) : (c.x % 2 == 1 && c.y % 2 == 0); }

constexpr int kLaneCells = 20;

int LaneStart(const BtlNpc& npc, Cell at) {
  if (npc.modeCount < 8) return Facing(npc);
  const Cell p = CellOf(Player());
  int order[4];
  if (!NpcDirOrder(at.x, at.y, p.x, p.y, order)) return -1;
  for (const int d : order)
    if (Allowed(npc, at, d)) return d;
  return -1;
}

// Boss 27 runs its lanes to the next crossing, turning back once where the way ends.
void LaneRun(BtlNpc& npc) {
  Cell at = Own(npc);
  int d = LaneStart(npc, at);
  if (d >= 0 && Crossing(at, d)) {
    NpcAppend(npc, 1, d, NpcCond(2, 1));
    return Finish(npc, at);
  }
  bool turned = false;
  for (int i = 0; d >= 0 && i < kLaneCells; ++i) {
    if (!Allowed(npc, at, d) && !turned) {
      d = (d + 2) & 3;
      turned = true;
    }
    if (!Allowed(npc, at, d)) break;
    Step(npc, at, d);
    if (Crossing(at, d)) break;
  }
  if (npc.stepCount == 0) {
    npc.modeCount = 0;
    return NpcAbort(npc);
  }
  Finish(npc, at);
}

constexpr Cell kRoutePoints[16] = {{7, 1}, {13, 7}, {5, 9}, {1, 3}, {11, 9}, {13, 3}, {3, 1}, {1, 5},
                                   {9, 1}, {7, 9}, {13, 5}, {5, 1}, {1, 7}, {9, 9}, {11, 1}, {3, 9}};
constexpr int kRouteSteps = 21;

// Boss 31 walks to its route point, putting the way back after the next choice at each cell.
void RouteRun(BtlNpc& npc) {
  const Cell goal = kRoutePoints[npc.routeIndex & 15];
  Cell at = Own(npc);
  int last = -1, order[4];
  for (int i = 0; i < kRouteSteps && NpcDirOrder(at.x, at.y, goal.x, goal.y, order); ++i) {
    for (int k = 0; last >= 0 && k < 3; ++k)
      if (order[k] == ((last + 2) & 3)) {
        std::swap(order[k], order[k + 1]);
        break;
      }
    last = -1;
    for (const int d : order)
      if (Allowed(npc, at, d)) {
        last = d;
        break;
      }
    if (last < 0) break;
    Step(npc, at, last);
  }
  if (npc.stepCount == 0) return NpcAbort(npc);
  Finish(npc, at);
}

// ---- mode choices ----

bool HitHolds(const BtlNpc& npc) {
  const int act = npc.chara->action;
  return act == kActHitThrown || act == kActStunned;
}

int Watcher(BtlNpc& npc, int enterTimer, bool leaveOffLine) {
  if (npc.mode == 0) {
    if (npc.modeTimer > 0 || !NpcEnemyLine(npc).inLine) return 0;
    npc.modeTimer = enterTimer;
    SetMode(npc, 1);
    return 1;
  }
  if (npc.modeTimer > 0 && (!leaveOffLine || NpcEnemyLine(npc).inLine)) return 0;
  npc.modeTimer = 90 + int(vlibRand(60));
  SetMode(npc, 0);
  return 1;
}

int BombWatcher(BtlNpc& npc) {
  const Cell ahead = Next(Own(npc), Facing(npc));
  const bool bomb = BombOfConcern(ahead.x, ahead.y);
  if (npc.mode == 0) {
    if (!bomb) return 0;
    npc.actTimer = 75;
    SetMode(npc, 1);
    return 1;
  }
  if (bomb) npc.actTimer = 75;
  if (npc.actTimer > 0) return 0;
  if (!NpcEnemyLine(npc).inLine && Allowed(npc, Own(npc), Facing(npc))) return 0;
  SetMode(npc, 0);
  return 1;
}

// A burst of double speed for 240 frames (mode 1) once the trigger holds, half speed after it.
void Burst(BtlNpc& npc, bool trigger) {
  if (npc.mode == 0 && trigger) {
    ScaleSpeed(npc, 2, 1);
    npc.actTimer = 240;
    SetMode(npc, 1);
  } else if (npc.mode == 1 && npc.actTimer <= 0) {
    ScaleSpeed(npc, 1, 2);
    SetMode(npc, 0);
  }
}

int Runner(BtlNpc& npc) {
  const int old = npc.mode;
  Burst(npc, npc.mode == 0 && NpcEnemyNear(npc, 3, 3));
  return npc.mode != old;
}

bool InLineWithin5(const BtlNpc& npc) {
  return npc.modeTimer <= 0 && NpcEnemyLine(npc).inLine && NpcEnemyNear(npc, 5, 5) && !NpcEnemyGimmickFloor(npc);
}
bool CarriesHere(const BtlNpc& npc) { return NpcEnemyBombHere(npc) && !NpcEnemyGimmickFloor(npc); }

// 18 and 22: bursts, and a stop in mode 2 that returns to the mode before it (with a new
// `modeTimer` unless it is negative).
int Sprinter(BtlNpc& npc, bool trigger, bool (*stop)(const BtlNpc&), int backTimer) {
  if (npc.mode == 2) {
    SetMode(npc, npc.prevMode);
    if (backTimer >= 0) npc.modeTimer = backTimer;
    return 1;
  }
  const int old = npc.mode;
  Burst(npc, trigger);
  if (stop(npc)) SetMode(npc, 2);
  return npc.mode != old;
}

int Change(BtlNpc& npc, int mode) {
  SetMode(npc, mode);
  return 1;
}

// Character 19: watches its line, then charges (2), recovers (3, 4) and rests.
int Charger(BtlNpc& npc) {
  const NpcLine line = NpcEnemyLine(npc);
  switch (npc.mode) {
    case 0:
      if (line.clear && npc.modeTimer <= 0) return Change(npc, 2);
      if (!line.inLine) return 0;
      npc.actTimer = 240;
      return Change(npc, 1);
    case 1:
      if (line.clear && npc.modeTimer <= 0) return Change(npc, 2);
      if (npc.actTimer > 0) return 0;
      if (!line.clear) return Change(npc, 0);
      npc.actTimer = 240;
      return 0;
    case 2: npc.actTimer = 120; return Change(npc, 3);
    case 3: return npc.actTimer <= 0 ? Change(npc, 4) : 0;
    case 4: npc.modeTimer = 300; return Change(npc, 0);
    default: return 0;
  }
}

// Character 20: keeps off bombs near it (modes 2, 1, 3) and shoots along a clear line (4).
int Shooter(BtlNpc& npc) {
  switch (npc.mode) {
    case 0:
      if (npc.actTimer <= 0 && NpcEnemyBombNear(npc, 2)) {
        npc.actTimer = 150;
        return Change(npc, 2);
      }
      return NpcEnemyLine(npc).clear && npc.modeTimer <= 0 && !NpcEnemyGimmickFloor(npc) ? Change(npc, 4) : 0;
    case 1:
      if (npc.actTimer > 0) return 0;
      if (!NpcEnemyBombNear(npc, 2)) return Change(npc, 3);
      npc.actTimer = 150;
      return 0;
    case 2: return Change(npc, 1);
    case 3: npc.actTimer = 450; return Change(npc, 0);
    case 4: npc.modeTimer = 150; return Change(npc, 0);
    default: return 0;
  }
}

// Character 21: one of three attacks along a clear line, a chase (4), then a pause (5).
int Attacker(BtlNpc& npc) {
  switch (npc.mode) {
    case 0:
      if (npc.actTimer > 0 || !NpcEnemyLine(npc).clear) return 0;
      return Change(npc, int(vlibRand(100)) >= 50 ? 3 : 2);
    case 1: case 2: case 3: npc.actTimer = 240; return Change(npc, 4);
    case 4: return npc.actTimer <= 0 ? Change(npc, 5) : 0;
    case 5:
      npc.actTimer = 120;
      SetMode(npc, 0);
      return 0;  // the pause ends without a change told: the queue it ends in runs on
    default: return 0;
  }
}

// Keeps close (mode 1) while the player is near; `actTimer` counts the next look.
int StayNear(BtlNpc& npc, int farMode) {
  if (npc.actTimer > 0) return 0;
  if (NpcEnemyNear(npc, 3, 3)) {
    npc.actTimer = 120;
    return 0;
  }
  return Change(npc, farMode);
}

bool NearFrom(BtlNpc& npc, int mode) {
  if (!NpcEnemyNear(npc, 3, 3)) return false;
  npc.actTimer = 120;
  SetMode(npc, mode);
  return true;
}

// Character 23: shoots (2) from a safe spot when its timer allows, else keeps near the player.
int Marksman(BtlNpc& npc) {
  switch (npc.mode) {
    case 0:
      if (npc.modeTimer <= 0 && NpcEnemySafeSpot(npc) && !NpcEnemyGimmickFloor(npc)) return Change(npc, 2);
      return NearFrom(npc, 1) ? 1 : 0;
    case 1:
      if (npc.modeTimer <= 0 && !NpcEnemyGimmickFloor(npc)) return Change(npc, 2);
      return StayNear(npc, 0);
    case 2:
      npc.modeTimer = 120 + int(vlibRand(60));
      return Change(npc, npc.prevMode);
    default: return 0;
  }
}

bool BombChance(const BtlNpc& npc) {
  return npc.modeTimer <= 0 && NpcEnemyCanBomb(npc) && NpcEnemySafeSpot(npc) && !NpcEnemyGimmickFloor(npc);
}

// Character 24 while carrying (modes 2, 3): throws (5) once its timer has run out or the player
// stands in its clear line, and drops back to walking when it no longer carries.
int Carrying(BtlNpc& npc, int walkMode) {
  if (npc.chara->action != 1) {
    npc.modeTimer = 150 + int(vlibRand(60));
    return Change(npc, walkMode);
  }
  if (npc.modeTimer <= 0 || NpcEnemyLine(npc).clear) return Change(npc, 5);
  if (npc.mode == 2) return NearFrom(npc, 3) ? 1 : 0;
  return StayNear(npc, 2);
}

// Character 24: lifts bombs (action state 1, modes 2 and 3), bombs from a safe spot (4) and
// throws (5); modes 1 and 3 keep near the player.
int Lifter(BtlNpc& npc) {
  const bool lifting = npc.chara->action == 1;
  switch (npc.mode) {
    case 0:
      if (lifting) return Change(npc, 2);
      if (BombChance(npc)) return Change(npc, 4);
      return NearFrom(npc, 1) ? 1 : 0;
    case 1:
      if (lifting) return Change(npc, 3);
      if (BombChance(npc)) return Change(npc, 4);
      return StayNear(npc, 0);
    case 2: return Carrying(npc, 0);
    case 3: return Carrying(npc, 1);
    case 4:
      npc.modeTimer = 150;
      return Change(npc, npc.prevMode + 2);
    case 5:
      npc.modeTimer = 150 + int(vlibRand(60));
      return Change(npc, npc.prevMode - 2);
    default: return 0;
  }
}

// ---- the bosses (group B) ----

void StartLanes(BtlNpc& npc) {
  npc.modeCount = 8;
  BtlPsSetFlag27(npc.slot, 1);
  SetMode(npc, 1);
}

void EndLanes(BtlNpc& npc) {
  npc.modeTimer = 300;
  BtlPsSetFlag27(npc.slot, 0);
  SetMode(npc, 0);
}

// Boss 27: runs its lanes (1), blasting at eight crossings (2), then a last blast at the player (3).
int Boss27(BtlNpc& npc) {
  switch (npc.mode) {
    case 0:
      if (npc.modeTimer > 0) return 0;
      StartLanes(npc);
      return 1;
    case 1:
      if (npc.modeCount == 0) return Change(npc, 3);
      return Crossing(Own(npc), Facing(npc)) ? Change(npc, 2) : 0;
    case 2: return Change(npc, npc.modeCount > 0 ? 1 : 3);
    case 3: EndLanes(npc); return 1;
    default: return 0;
  }
}

// Boss 28: alternates a rush at the player (1, 2) with a walk after it (3).
int Boss28(BtlNpc& npc) {
  switch (npc.mode) {
    case 0:
      if (npc.prevMode == kModeHit) return Change(npc, 1);
      if (npc.modeTimer > 0) return 0;
      if (npc.prevMode != 2) return Change(npc, 1);
      npc.modeTimer = 300;
      return Change(npc, 3);
    case 1: return Change(npc, 2);
    case 2:
      if (SprObjGetMode(npc.chara) != 0) return 0;
      npc.modeTimer = 0;
      return Change(npc, 0);
    case 3: return npc.modeTimer <= 0 ? Change(npc, 0) : 0;
    default: return 0;
  }
}

// Boss 29 hops (sub-mode 4, mode 1) and drops up to three bombs as its hop time runs down.
int Boss29(BtlNpc& npc) {
  const int t = npc.modeTimer, n = npc.modeCount;
  switch (npc.mode) {
    case 0:
      if (SprObjGetMode(npc.chara) == 4) return Change(npc, 1);
      if (NpcEnemyBombNear(npc, 1)) return Change(npc, 2);
      return npc.modeTimer <= 0 ? Change(npc, 3) : 0;
    case 1:
      if (SprObjGetMode(npc.chara) != 4) return Change(npc, 0);
      if (((t < 361 && n > 2) || (t < 241 && n > 1) || (t < 121 && n > 0)) && NpcEnemyCanBomb(npc)) return Change(npc, 5);
      return t <= 0 ? Change(npc, 4) : 0;
    case 2: return Change(npc, 3);
    case 3:
      npc.modeTimer = 360;
      npc.modeCount = 3;
      return Change(npc, 1);
    case 4: npc.modeTimer = 600; return Change(npc, 0);
    case 5: return Change(npc, 1);
    default: return 0;
  }
}

bool HardNeighbour(const BtlNpc& npc) {
  for (int d = 0; d < 4; ++d) {
    const Cell n = Next(Own(npc), d);
    if (FieldMapGetAttr(unsigned(n.x), unsigned(n.y)) & CELL_HARD) return true;
  }
  return false;
}

// Boss 30: a skill from a safe spot in the open (1 or 2 by its sub-mode), then a rest.
int Boss30(BtlNpc& npc) {
  if (npc.mode == 0) {
    if (npc.modeTimer > 0 || !NpcEnemySafeSpot(npc) || HardNeighbour(npc)) return 0;
    return Change(npc, SprObjGetMode(npc.chara) == 0 ? 1 : 2);
  }
  npc.modeTimer = 300;
  return Change(npc, 0);
}

bool OnRoutePoint(const BtlNpc& npc) {
  const Cell a = Own(npc), p = kRoutePoints[npc.routeIndex & 15];
  return a.x == p.x && a.y == p.y;
}

// Boss 31: three rounds of a skill (2), a walk to its next route point (1) and a second skill (3, 4).
int Boss31(BtlNpc& npc) {
  switch (npc.mode) {
    case 0:
      if (npc.modeTimer > 0) return 0;
      npc.modeCount = 3;
      return Change(npc, 2);
    case 1: return npc.actTimer <= 0 && OnRoutePoint(npc) ? Change(npc, 3) : 0;
    case 2:
      npc.actTimer = 120 + int(vlibRand(120));
      return Change(npc, 1);
    case 3: return Change(npc, 4);
    case 4:
      if (npc.modeCount > 0) return Change(npc, 2);
      npc.modeTimer = 300;
      return Change(npc, 0);
    default: return 0;
  }
}

// The bosses' way out of the hit mode, by the mode the hit broke off.
int RecoverBoss(BtlNpc& npc) {
  const int prev = npc.prevMode;
  switch (npc.chara->type) {
    case 27:
      if (prev == 0) StartLanes(npc);
      else if (prev > 2) EndLanes(npc);
      else SetMode(npc, 1);
      return 1;
    case 28: return Change(npc, prev == 2 ? 2 : 1);
    case 29: return Change(npc, 3);
    case 30:
      npc.modeTimer = 300;
      return Change(npc, 0);
    default:
      if (prev == 4) {
        npc.mode = 4;  // as leaving mode 4, the hit stored as the mode before
        Boss31(npc);
        npc.prevMode = kModeHit;
        return 1;
      }
      // A hit in modes 0 and 1 returns there: staying in the hit mode would stop the boss for good.
      return Change(npc, prev == 2 ? 2 : prev == 3 ? 4 : prev);
  }
}

// Leaving the hit mode once the character stands again.
int Recover(BtlNpc& npc) {
  if (HitHolds(npc)) return 0;
  if (npc.chara->type >= 27) return RecoverBoss(npc);
  switch (npc.chara->type) {
    case 18: case 22: SprObjSetSpeed(npc.chara, kBaseSpeed); break;
    case 20: npc.actTimer = 0; break;
    case 21: if (npc.prevMode != 0) npc.actTimer = 120; break;
    case 25: case 26: if (npc.prevMode == 1) ScaleSpeed(npc, 1, 2); break;
    default: break;
  }
  return Change(npc, 0);
}

bool BusySkips(int c, int mode) {
  if (c >= 13 && c <= 15) return mode == 1;
  switch (c) {
    case 18: return mode == 2;
    case 19: case 20: case 22: case 23: return mode > 1;
    case 21: return mode != 0;
    case 24: return mode > 3;
    case 27: case 30: case 31: return mode != 0;
    case 28: return mode != 3;
    case 29: return mode > 1;
    default: return false;
  }
}

// ---- plan steps ----

void WalkPlan(BtlNpc& npc, int kind) {
  npc.state = kNpcGoal;
  npc.planKind = std::uint8_t(kind);
  npc.pathFlags = 0;
}

void StartPlan(BtlNpc& npc, int kind) {
  const Cell at = Own(npc);
  npc.planKind = std::uint8_t(kind);
  npc.goalX = std::uint8_t(at.x);
  npc.goalY = std::uint8_t(at.y);
  npc.stepWait = 0;
  npc.planCheck = NpcCond(1);
  npc.state = kNpcRun;
}

std::uint32_t Frames(int n) { return NpcCond(2, n); }

// A walk waits until the last executed step lies 25 frames back.
void WalkRested(BtlNpc& npc, int kind) {
  if (npc.stepWait == 0) WalkPlan(npc, kind);
}

// The mode choice first while the mode is below `below` and no step ran lately.
void Update(BtlNpc& npc, int below) {
  if (npc.mode < below && npc.stepWait == 0) NpcEnemyModeChoice(npc, false);
}

struct Queued {
  int type, arg, frames;
};

constexpr int kCountMost = 255;  // frames one count condition holds

// A wait longer than one count condition holds runs as several waits in a row.
void Queue(BtlNpc& npc, int kind, std::initializer_list<Queued> steps) {
  npc.stepCount = npc.stepIndex = 0;
  for (const Queued& q : steps) {
    int frames = q.frames;
    for (; q.type == 0 && frames > kCountMost; frames -= kCountMost) NpcAppend(npc, 0, -1, Frames(kCountMost));
    NpcAppend(npc, q.type, q.arg, Frames(frames));
  }
  StartPlan(npc, kind);
}

int TowardPlayer(const BtlNpc& npc) {
  const Cell a = Own(npc), p = CellOf(Player());
  return NpcTowardPlayer(a.x, a.y, p.x, p.y);
}

// Turns to the player and presses the cross button, then stands for `frames`.
void FireAtPlayer(BtlNpc& npc, int frames, bool orFacing) {
  int d = TowardPlayer(npc);
  if (d < 0 && !orFacing) return NpcAbort(npc);
  if (d < 0) d = Facing(npc);
  SprObjSetDir(npc.chara, d);
  Queue(npc, kPlanShort, {{6, -1, 1}, {0, -1, frames}});
}

void Plan18(BtlNpc& npc) {
  Update(npc, 2);
  if (npc.mode <= 1) return WalkRested(npc, kPlanLineUp);
  if (npc.mode == 2) return FireAtPlayer(npc, 160, false);
  NpcAbort(npc);
}

void Plan19(BtlNpc& npc) {
  Update(npc, 2);
  switch (npc.mode) {
    case 0: return WalkRested(npc, kPlanWalk);
    case 1: case 3: return WalkRested(npc, kPlanLineUp);
    case 2: return FireAtPlayer(npc, 40, true);
    case 4: return Queue(npc, kPlanStop, {{8, Facing(npc), 1}});
    default: return NpcAbort(npc);
  }
}

void Plan20(BtlNpc& npc) {
  switch (npc.mode) {
    case 0: case 1: return WalkRested(npc, kPlanWalk);
    case 2: case 3: return Queue(npc, kPlanKickBomb, {{npc.mode == 2 ? 14 : 15, Facing(npc), 1}, {0, -1, 10}});
    case 4: return FireAtPlayer(npc, 160, false);
    default: return NpcAbort(npc);
  }
}

void Plan21(BtlNpc& npc) {
  static constexpr int kAttackFrames[4] = {0, 30, 50, 100};
  Update(npc, 1);
  switch (npc.mode) {
    case 0: return WalkRested(npc, kPlanWalk);
    case 4: return WalkRested(npc, kPlanLineUp);
    case 1: case 2: case 3: return Queue(npc, kPlanShort, {{16, Facing(npc), 1}, {0, -1, kAttackFrames[npc.mode]}});
    case 5: return Queue(npc, kPlanStop, {{17, 0, 1}});
    default: return NpcAbort(npc);
  }
}

void Plan22(BtlNpc& npc) {
  Update(npc, 2);
  if (npc.mode < 2) return WalkRested(npc, npc.mode == 0 ? kPlanWalk : kPlanLineUp);
  if (npc.mode != 2 || !NpcEnemyBombHere(npc)) return NpcAbort(npc);
  // The side step turns a quarter either way from the facing, kept inside the four directions.
  const int side = (Facing(npc) + (vlibRand(2) ? 1 : 3)) & 3;
  Queue(npc, kPlanShort, {{4, 0, 1}, {0, -1, 35}, {5, side, 1}});
}

void Plan23(BtlNpc& npc) {
  switch (npc.mode) {
    case 0: return WalkRested(npc, kPlanLineUp);
    case 1: return WalkRested(npc, kPlanBackOff);
    case 2: return Queue(npc, kPlanShort, {{6, Facing(npc), 1}, {0, -1, 160}});
    default: return NpcAbort(npc);
  }
}

void Plan24(BtlNpc& npc) {
  Update(npc, 4);
  switch (npc.mode) {
    case 0: case 2: return WalkRested(npc, kPlanLineUp);
    case 1: case 3: return WalkRested(npc, kPlanBackOff);
    case 4:
      if (!NpcEnemyCanBomb(npc) || NpcEnemyGimmickFloor(npc)) return NpcAbort(npc);
      return Queue(npc, kPlanShort, {{2, 0, 1}, {0, -1, 1}, {4, 0, 1}, {0, -1, 50}});
    case 5: {
      const int d = TowardPlayer(npc);
      return Queue(npc, kPlanShort, {{5, d < 0 ? Facing(npc) : d, 1}});
    }
    default: return NpcAbort(npc);
  }
}

// The bosses walk without waiting for the last step's rest.
void BossWalk(BtlNpc& npc, int kind) {
  npc.stepWait = 0;
  WalkPlan(npc, kind);
}

// Moves a frame toward the player, then presses `button` toward it and stands for `frames`.
void RushAtPlayer(BtlNpc& npc, int button, int frames) {
  const int d = TowardPlayer(npc);
  if (d < 0) return NpcAbort(npc);
  Queue(npc, kPlanShort, {{1, d, 1}, {button, d, 1}, {0, -1, frames}});
}

void Plan27(BtlNpc& npc) {
  switch (npc.mode) {
    case 0: case 1: return BossWalk(npc, kPlanLineUp);
    case 2:
      --npc.modeCount;
      return Queue(npc, kPlanShort, {{1, Facing(npc), 1}, {12, Facing(npc), 1}, {0, -1, 160}});
    case 3: return RushAtPlayer(npc, 13, 190);
    default: return NpcAbort(npc);
  }
}

void Plan28(BtlNpc& npc) {
  if (npc.mode == 1) return RushAtPlayer(npc, 12, 30);
  if (npc.mode == 3) return BossWalk(npc, kPlanLineUp);
  NpcAbort(npc);
}

void Plan29(BtlNpc& npc) {
  switch (npc.mode) {
    case 0: case 1: return BossWalk(npc, kPlanLineUp);
    case 2: return Queue(npc, kPlanHop, {{12, Facing(npc), 1}, {0, -1, 30}});
    case 3: case 4: return Queue(npc, kPlanSkill, {{13, Facing(npc), 1}, {0, -1, npc.mode == 3 ? 60 : 80}});
    case 5:
      if (!NpcEnemyCanBomb(npc)) return NpcAbort(npc);
      --npc.modeCount;
      return Queue(npc, kPlanShort, {{2, -1, 1}, {0, -1, 1}});
    default: return NpcAbort(npc);
  }
}

void Plan30(BtlNpc& npc) {
  if (npc.mode == 0) return BossWalk(npc, kPlanLineUp);
  if (npc.mode > 2) return NpcAbort(npc);
  Queue(npc, kPlanShort, {{npc.mode == 1 ? 12 : 13, Facing(npc), 1}, {0, -1, 600}});
}

// Boss 31's turn at its route point: away from the wall it stands by.
int RouteTurn(const BtlNpc& npc) {
  const Cell a = Own(npc);
  if (a.x == 1) return 3;
  if (a.x == BtlGetMapWidth() - 2) return 1;
  if (a.y == 1) return 0;
  if (a.y == BtlGetMapHeight() - 2) return 2;
  return Facing(npc);
}

void Plan31(BtlNpc& npc) {
  switch (npc.mode) {
    case 0: case 1: return BossWalk(npc, kPlanLineUp);
    case 2: case 3: return Queue(npc, kPlanSkill, {{12, -1, 1}, {0, -1, npc.mode == 2 ? 105 : 50}});
    case 4: {
      const bool last = npc.modeCount == 1;
      --npc.modeCount;
      npc.routeIndex = std::uint8_t((npc.routeIndex + 1) & 15);
      SprObjSetDir(npc.chara, RouteTurn(npc));
      return Queue(npc, kPlanShort, {{13, -1, 1}, {0, -1, last ? 240 : 150}});
    }
    default: return NpcAbort(npc);
  }
}

// Chase one cell at a time with a new queue after each (the step limit -1).
void Hunt(BtlNpc& npc, int percent) {
  npc.stepLimit = -1;
  Chase(npc, 1, percent);
}

void Route27(BtlNpc& npc) {
  if (npc.mode == 0) return Hunt(npc, 80);
  npc.stepLimit = 0;
  LaneRun(npc);
}

void Route31(BtlNpc& npc) {
  if (npc.mode == 0) return Hunt(npc, 80);
  if (npc.actTimer <= 0) {
    npc.stepLimit = 0;
    return RouteRun(npc);
  }
  npc.stepLimit = -1;
  RandomRun(npc, 1, (Facing(npc) + 2) & 3);
}

void Route21(BtlNpc& npc) {
  if (npc.mode == 0) return RandomRun(npc, 3);
  if (npc.mode != 4) return NpcAbort(npc);
  npc.stepLimit = 3;
  Chase(npc, 1, 0);
}

// 19, 23 and 24 close in one cell at a time for three queues.
void Approach(BtlNpc& npc, int percent) {
  npc.stepLimit = 3;
  if (npc.planKind == kPlanBackOff) return BackOff(npc, 1, percent);
  Chase(npc, 1, percent);
}

}  // namespace

bool NpcIsStoryEnemy(const SprObj* chara) {
  const int mode = BtlSetupGetMode();
  return chara && (mode == kBtlModeStory || mode == kBtlModeChallenge) && chara->type >= 10;
}

bool NpcEnemyKnown(int c) { return c >= 10 && c <= 31; }

bool NpcEnemyBuilt(const SprObj* chara) { return NpcIsStoryEnemy(chara) && NpcEnemyKnown(chara->type); }

NpcLine NpcEnemyLine(const BtlNpc& npc) {
  const SprObj* player = Player();
  if (!player) return {false, false};
  const Cell a = Own(npc), p = CellOf(player);
  if (a.x != p.x && a.y != p.y) return {false, false};
  const int dx = (p.x > a.x) - (p.x < a.x), dy = (p.y > a.y) - (p.y < a.y);
  for (Cell c{a.x + dx, a.y + dy}; (dx || dy) && (c.x != p.x || c.y != p.y); c.x += dx, c.y += dy)
    if (FieldMapGetAttr(unsigned(c.x), unsigned(c.y)) & kLineBlock) return {true, false};
  return {true, true};
}

bool NpcEnemyNear(const BtlNpc& npc, int reach, int reachY) {
  const SprObj* player = Player();
  if (!player) return false;
  const Cell a = Own(npc), p = CellOf(player);
  return std::abs(p.x - a.x) <= reach && std::abs(p.y - a.y) <= reachY;
}

// The square is clipped to the field: a bomb can lie on no cell beyond it.
bool NpcEnemyBombNear(const BtlNpc& npc, int radius) {
  const Cell a = Own(npc);
  for (int y = std::max(0, a.y - radius); y <= std::min(BtlGetMapHeight() - 1, a.y + radius); ++y)
    for (int x = std::max(0, a.x - radius); x <= std::min(BtlGetMapWidth() - 1, a.x + radius); ++x)
      if (BombOfConcern(x, y)) return true;
  return false;
}

bool NpcEnemyBombHere(const BtlNpc& npc) {
  const Cell a = Own(npc);
  const SprObj* bomb = BtlBombGetAt(a.x, a.y);
  return bomb && (bomb->type == 0 || bomb->type == 2 || bomb->type == 3);
}

bool NpcEnemySafeSpot(const BtlNpc& npc) {
  static constexpr int kPoints[4][2] = {{-1024, 1024}, {-1024, 0}, {768, 0}, {768, 1024}};
  int lowest = kDangerNone;
  for (const auto& pt : kPoints) {
    const int x = (npc.chara->x + pt[0]) >> kCellShift, y = (npc.chara->y + pt[1]) >> kCellShift;
    const bool blast = FieldMapGetAttr(unsigned(x), unsigned(y)) & CELL_FIRE;
    lowest = std::min(lowest, blast ? 0 : FieldMapGetLayer(npc.slot, unsigned(x), unsigned(y)));
  }
  return lowest >= kSafeDanger;
}

bool NpcEnemyGimmickFloor(const BtlNpc& npc) {
  const Cell a = Own(npc);
  return BtlStageGetGimmickFamily() == kGimmickFamilyDeflect && (FieldMapGetAttr(unsigned(a.x), unsigned(a.y)) & CELL_GIMMICK);
}

bool NpcEnemyCanBomb(const BtlNpc& npc) {
  const int disease = BtlPsGetDisease(npc.slot), placed = BtlPsGetPlaced(npc.slot);
  if (disease == 1 || (disease == 5 && placed != 0)) return false;
  const Cell a = Own(npc);
  return placed < BtlPsGetBombCount(npc.slot) && !(FieldMapGetAttr(unsigned(a.x), unsigned(a.y)) & (CELL_BOMB | CELL_NOBOMB));
}

int NpcTowardPlayer(int x, int y, int px, int py) {
  const int dx = px - x, dy = py - y;
  if (std::abs(dy) < std::abs(dx)) return dx < 0 ? 1 : 3;
  if (dx == 0 && dy == 0) return -1;
  if (std::abs(dx) == std::abs(dy) && (y & 1)) return dx < 0 ? 1 : 3;
  return dy < 0 ? 2 : 0;
}

int NpcEnemyModeChoice(BtlNpc& npc, bool busy) {
  if (!Player() || !npc.chara) return 1;
  const int c = npc.chara->type;
  if (busy && BusySkips(c, npc.mode)) return 0;
  if (npc.mode == kModeHit) return Recover(npc);
  switch (c) {
    case 10: return 0;
    case 11: return Watcher(npc, 90, true);
    case 12: return Watcher(npc, 90, false);
    case 13: case 14: case 15: return Watcher(npc, 30, false);
    case 16: case 17: return BombWatcher(npc);
    case 18: return Sprinter(npc, npc.mode == 0 && NpcEnemyNear(npc, 2, 2), InLineWithin5, 210);
    case 19: return Charger(npc);
    case 20: return Shooter(npc);
    case 21: return Attacker(npc);
    case 22: return Sprinter(npc, npc.mode == 0 && NpcEnemyLine(npc).inLine, CarriesHere, -1);
    case 23: return Marksman(npc);
    case 24: return Lifter(npc);
    case 27: return Boss27(npc);
    case 28: return Boss28(npc);
    case 29: return Boss29(npc);
    case 30: return Boss30(npc);
    case 31: return Boss31(npc);
    default: return Runner(npc);
  }
}

void NpcEnemyPlan(BtlNpc& npc) {
  if (!Player() || !npc.chara) return NpcAbort(npc);
  const int c = npc.chara->type, m = npc.mode;
  if (c == 10) return WalkPlan(npc, npc.planKind);
  if (c <= 15) return m <= 1 ? WalkPlan(npc, m == 0 ? kPlanWalk : kPlanLineUp) : NpcAbort(npc);
  if (c <= 17) return m <= 1 ? WalkPlan(npc, m == 0 ? kPlanLineUp : kPlanKick) : NpcAbort(npc);
  switch (c) {
    case 18: return Plan18(npc);
    case 19: return Plan19(npc);
    case 20: return Plan20(npc);
    case 21: return Plan21(npc);
    case 22: return Plan22(npc);
    case 23: return Plan23(npc);
    case 24: return Plan24(npc);
    case 27: return Plan27(npc);
    case 28: return Plan28(npc);
    case 29: return Plan29(npc);
    case 30: return Plan30(npc);
    case 31: return Plan31(npc);
    default: return m <= 1 ? WalkRested(npc, kPlanLineUp) : NpcAbort(npc);
  }
}

void NpcEnemyRoute(BtlNpc& npc) {
  if (!Player() || !npc.chara) return NpcAbort(npc);
  const int c = npc.chara->type;
  const bool walk = npc.planKind == kPlanWalk;
  switch (c) {
    case 10: return StraightRun(npc, 25);
    case 11: case 14: return walk ? StraightRun(npc, 25) : LineUp(npc);
    case 12: case 13: case 15: return walk ? StraightRun(npc, 10) : LineUp(npc);
    case 16: case 17: return npc.planKind == kPlanKick ? KickAway(npc) : LineUp(npc);
    case 19: return walk ? RandomRun(npc, 3) : Approach(npc, 0);
    case 20: return RandomRun(npc, 3, Facing(npc));
    case 21: return Route21(npc);
    case 22: return walk ? RandomRun(npc, 2) : Chase(npc, 2, 0);
    case 23: case 24: return Approach(npc, 80);
    case 27: return Route27(npc);
    case 28: case 30: return Hunt(npc, 50);
    case 29: return Hunt(npc, 0);
    case 31: return Route31(npc);
    default: return Chase(npc, 3, 0);
  }
}
