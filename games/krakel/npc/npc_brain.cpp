// The general brain: condition words, the action queue and its executor, the ring scan round
// the computer player, the scorer that rates the scanned cells by their danger, and the short
// path search to the chosen cell.
#include <cstdlib>
#include <initializer_list>

#include "games/krakel/battle/btl_action.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_walk.h"
#include "games/krakel/battle/field_map.h"
#include "games/krakel/battle/spr_obj.h"
#include "games/krakel/npc/npc_brain.h"

namespace {

// Lacks 0x800, the bomb bit of kNpcBlockMask, so a cell holding a bomb can still become a
// candidate, the computer player's own cell included. Search is what refuses to enter one.
constexpr std::uint32_t kScanSkip = 0x1171000;  // soft, hard, pressure block, obstacle, one-way, 0x40000
// Shared by the centred condition and CentringDir. If the two differed, a centring step could be
// queued that is already over, or never be queued for a character that still counts as off centre.
constexpr int kCentre = 511;                     // 1/4096 cell either side of a cell's centre
constexpr int kDangerStep = 24;                  // margin lost per ring
constexpr int kDeadEnd = 4;
constexpr int kMoveRetries = 3;
constexpr int kStepWaitFrames = 25;
constexpr int kItemSkull = 9, kItemWorthless = 14;
constexpr std::uint16_t kPadBomb = 0x10, kPadCross = 0x20, kPadAction1 = 0x400, kPadAction2 = 0x800;
// Indexed by the four-bit walls mask: 0 open, 1 one side blocked, 2 two adjacent sides, 3 two
// opposite sides, 4 three sides, 5 closed. Mask 3 (directions 0 and 1) gives 2, mask 5 (directions
// 0 and 2) gives 3.
constexpr std::uint8_t kShapes[16] = {0, 1, 1, 2, 1, 3, 2, 4, 1, 2, 3, 4, 2, 4, 4, 5};
// Edge d of a ring's diamond moves by this diagonal after each cell.
constexpr BtlDirStep kRingEdge[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

std::uint16_t DirBit(int dir) { return dir >= 0 ? std::uint16_t(1u << (dir & 3)) : 0; }

// The low bits of a cell's attribute word serve as a slot mask. The computer player's own slot and
// slots of kind 0 are passed over.
bool StandsOn(const BtlNpc& npc, std::uint32_t attr, bool sameTeam) {
  const bool teams = BtlSetupGetTeamBattle() == 1;
  for (int slot = 0; slot < kNpcSlots; ++slot) {
    if (slot == npc.slot || !(attr & (1u << slot)) || BtlSetupGetKind(slot) == 0) continue;
    const bool mate = BtlSetupGetTeam(slot) == BtlSetupGetTeam(npc.slot);
    if (sameTeam ? (teams || mate) : (!teams || !mate)) return true;
  }
  return false;
}

// Takes the word by reference because the count condition keeps its remaining frames inside it;
// evaluating a copy would never reach the end.
bool Truth(BtlNpc& npc, std::uint32_t& word) {
  const int x = (word >> 8) & 0xff, y = (word >> 16) & 0xff;
  const std::uint32_t attr = FieldMapGetAttr(unsigned(x), unsigned(y));
  const SprObj* chara = npc.chara;
  switch (word & 0x7f) {
    case 0: return false;
    case 1: return true;
    case 2:
      // A count of 3 is false on three evaluations, storing 2, 1 and 0, and true on the fourth.
      // The field has eight bits, so one word holds 255 frames at most.
      if (x == 0) return true;
      word = (word & ~0xff00u) | std::uint32_t(x - 1) << 8;
      return false;
    case kNpcCondAt: return chara && (chara->x >> kCellShift) == x && (chara->y >> kCellShift) == y;
    case kNpcCondCentred:
      return chara && (chara->x >> kCellShift) == x && (chara->y >> kCellShift) == y &&
             std::abs(SprObjGetOffsetX(chara)) <= kCentre && std::abs(SprObjGetOffsetY(chara)) <= kCentre;
    case 5: return FieldMapGetLayer(npc.slot, unsigned(x), unsigned(y)) >= 96;
    case 6: return StandsOn(npc, attr, false);
    case 7: return StandsOn(npc, attr, true);
    case 8: return attr & CELL_ITEM;
    case 9: return attr & CELL_BOMB;
    case 10: return attr & CELL_SOFT;
    case kNpcCondAction: return chara && chara->action == x;
    default: return false;
  }
}

bool OwnCellHasBomb(const BtlNpc& npc) {
  return FieldMapGetAttr(npc.chara->x >> kCellShift, npc.chara->y >> kCellShift) & CELL_BOMB;
}

// A blocked probe still presses the direction and counts a retry. With the counter at 0, four
// blocked frames are tolerated and the fifth returns false, which makes RunQueue abort the plan.
bool Move(BtlNpc& npc, int dir) {
  int dx = 0, dy = 0;
  SprObjMove(npc.chara, dir, &dx, &dy);
  if (SprObjMoveDir(npc.chara, dir, dx, dy, 1) == kProbeBlocked) {
    if (npc.moveRetry > kMoveRetries) {
      npc.moveRetry = 0;
      return false;
    }
    ++npc.moveRetry;
  }
  npc.padDir = DirBit(dir);
  return true;
}

bool DropBomb(BtlNpc& npc) {
  if (OwnCellHasBomb(npc)) return false;
  // Type 29 picks its bomb by the time left in modeTimer: 300 gives 2, 200 gives 3, 60 gives 8.
  // This comes after the refusal above, so a refused drop leaves specialBomb alone.
  if (npc.chara->type == 29)
    npc.chara->chara.specialBomb = std::uint8_t(npc.modeTimer > 240 ? 2 : npc.modeTimer > 120 ? 3 : 8);
  npc.padDir = kPadBomb;
  return true;
}

// Alternates between pressing and releasing the bomb button. A reload of 6 keeps the new state for
// 7 frames: the frame of the switch and six that count down.
void Mash(BtlNpc& npc) {
  if (npc.mashWait > 0) {
    --npc.mashWait;
  } else {
    npc.mashWait = std::uint8_t(NpcLevelOf(npc).mashBase + RandRange(1, 3));
    npc.mashHold ^= 1;
  }
  npc.padDir = npc.mashHold ? kPadBomb : 0;
}

// Steps 6, 12 and 13: a button with an optional direction, when the character may use it.
bool Button(BtlNpc& npc, int arg, std::uint16_t button, bool may) {
  if (!may) return false;
  npc.padDir = DirBit(arg) | button;
  return true;
}

}  // namespace

// The negate bit flips only the answer; a negated count still counts down in the word.
bool NpcCondition(BtlNpc& npc, std::uint32_t& word) {
  const bool truth = Truth(npc, word);
  return (word & kNpcCondNegate) ? !truth : truth;
}

// A full queue drops the step and leaves the earlier ones intact, so a caller that ignores the
// result ends up with a shortened route.
bool NpcAppend(BtlNpc& npc, int action, int arg, std::uint32_t until) {
  if (npc.stepCount >= kNpcSteps) return false;
  npc.steps[npc.stepCount++] = {1, std::uint8_t(action), std::int8_t(arg), until};
  return true;
}

// Needs a non-null npc.chara, which NpcExecute checks first. padDir lasts one frame, since
// NpcExecute clears it, while padButtons stays set until a step changes it or the plan is reset;
// that is how a button is held across steps.
bool NpcStepRun(BtlNpc& npc, NpcStep& step) {
  SprObj* chara = npc.chara;
  const int arg = step.arg;
  switch (step.action) {
    case 1: return Move(npc, arg);
    case 2: return DropBomb(npc);
    case 4:
      if (!OwnCellHasBomb(npc)) return false;
      npc.padButtons = kPadBomb;
      return true;
    case 5: case 15:
      // The held buttons go out one last time together with the direction, then are dropped, so
      // the following frame releases them.
      npc.padDir = DirBit(arg) | npc.padButtons;
      npc.padButtons = 0;
      return true;
    case 6:
      if (!Button(npc, arg, kPadCross, SprObjCanUseButton(chara))) return false;
      // Type 19 keeps the button down after this step; step 8 lets go of it.
      if (chara->type == 19) npc.padButtons = kPadCross;
      return true;
    case 8: npc.padDir = npc.padButtons = 0; return true;
    case 10: Mash(npc); return true;
    case 12: return Button(npc, arg, kPadAction1, SprObjCanUseButton(chara) || (chara->type == 31 && SprObjGetMode(chara) == 3));
    case 13: return Button(npc, arg, kPadAction2, SprObjCanUseButton(chara) || (chara->type == 29 && SprObjGetMode(chara) == 4));
    case 14:
      npc.padButtons = kPadBomb;
      npc.padDir = DirBit(arg);
      return true;
    case 16:
      npc.padDir = DirBit(arg);
      npc.padButtons = npc.mode == 2 ? kPadCross : npc.mode == 3 ? kPadAction2 : kPadBomb;
      return true;
    case 17:
      npc.padButtons = 0;
      npc.padDir = DirBit(arg);
      return true;
    // Waits of type 0 end here: with padDir already cleared the character presses no direction,
    // and held buttons stay held.
    default: return true;
  }
}

namespace {

// A story enemy's queue ended: its step limit may let the route builder append the next one.
bool Refill(BtlNpc& npc) {
  ++npc.queuesRun;
  // queuesRun was just raised, so a limit of 3 allows three queues in all, a limit of 0 ends after
  // the first, and -1 never stops here.
  if (npc.stepLimit != -1 && npc.queuesRun >= npc.stepLimit) return false;
  if (NpcEnemyModeChoice(npc, false)) {
    npc.firstThink = 1;
    return false;
  }
  // The route builders append to the queue and some abort on a zero stepCount, so the finished
  // steps must go first. The route may also abort the plan, hence the state check below.
  npc.stepCount = npc.stepIndex = 0;
  NpcEnemyRoute(npc);
  return npc.state == kNpcRun && npc.stepCount > 0;
}

// Runs the queue from the current step; false when it stopped for this frame.
bool RunQueue(BtlNpc& npc, bool enemy) {
  while (npc.stepIndex < npc.stepCount) {
    NpcStep& step = npc.steps[npc.stepIndex];
    // The end condition is tested before the step acts, so steps already fulfilled are passed over
    // within one frame and the first unfulfilled one sets the pad.
    if (!NpcCondition(npc, step.until)) {
      if (!NpcStepRun(npc, step)) NpcAbort(npc);
      return false;
    }
    npc.reaction = NpcLevelOf(npc).reaction;
    ++npc.stepIndex;
    // Story enemies may change their mind between two steps. After the last step this is left to
    // Refill, so the mode choice does not run twice there.
    if (enemy && npc.stepIndex < npc.stepCount && NpcEnemyModeChoice(npc, true)) {
      npc.firstThink = 1;
      npc.stepCount = npc.stepIndex = 0;
      NpcAbort(npc);
      return false;
    }
  }
  return true;
}

}  // namespace

void NpcExecute(BtlNpc& npc) {
  // Restarted on every executed frame, even one that aborts, so planners that wait for zero hold
  // off after the last activity.
  npc.stepWait = kStepWaitFrames;
  npc.padDir = 0;
  if (!npc.chara || npc.stepIndex >= npc.stepCount) return NpcAbort(npc);
  if (!NpcCondition(npc, npc.planCheck)) return NpcAbort(npc);
  if ((npc.flags & 4u) && (npc.planKind == kNpcPlanGeneral || npc.planKind == 17)) return NpcAbort(npc);
  const bool enemy = NpcEnemyBuilt(npc.chara);
  if (!RunQueue(npc, enemy)) return;
  // A refilled queue starts in the same frame; one that ends at once ends the plan.
  if (enemy && Refill(npc) && !RunQueue(npc, enemy)) return;
  // The state check avoids a second abort when the refill's route has already ended the plan.
  if (npc.state == kNpcRun && npc.stepIndex >= npc.stepCount) NpcAbort(npc);
}

// A one-way cell can be entered only in direction 0.
bool NpcBlocked(std::uint32_t attr, int dir) { return (attr & kNpcBlockMask) || (dir != 0 && (attr & kNpcOneWay)); }

int NpcWalls(int x, int y) {
  int walls = 0;
  for (int d = 0; d < 4; ++d)
    if (NpcBlocked(FieldMapGetAttr(unsigned(x + kBtlDirSteps[d].col), unsigned(y + kBtlDirSteps[d].row)), d)) walls |= 1 << d;
  return walls;
}

int NpcShape(int walls) { return kShapes[walls & 15]; }

bool BtlNpcCanStep(int x, int y, int dir, std::uint32_t extra, std::uint32_t except) {
  const std::uint32_t attr = FieldMapGetAttr(unsigned(x + kBtlDirSteps[dir].col), unsigned(y + kBtlDirSteps[dir].row));
  // The constant is kNpcBlockMask without the bomb bit, so callers decide about bombs through
  // `extra`. `except` overrides both, but cannot lift the one-way rule below.
  if (attr & (extra | 0x131000) & ~except) return false;
  return dir == 0 || !(attr & kNpcOneWay);
}

namespace {

void Offer(BtlNpc& npc, int x, int y, int ring) {
  if (x <= 0 || y <= 0 || x >= BtlGetMapWidth() - 1 || y >= BtlGetMapHeight() - 1) return;
  if (FieldMapGetAttr(unsigned(x), unsigned(y)) & kScanSkip) return;
  const int walls = NpcWalls(x, y);
  // A diamond of radius 4 has 41 cells and fits the 48 entries; radius 5 has 61, so the last cells
  // scanned can be lost.
  if (walls == 15 || npc.candidateCount >= kNpcCandidates) return;
  const int v = FieldMapGetLayer(npc.slot, unsigned(x), unsigned(y));
  // The margin shrinks by the rings to cross: layer value 100 at ring 2 leaves 100 - 48 = 52,
  // stored as urgency 203. A value of 40 there leaves 0, urgency 255; a cell without danger gets
  // urgency 0.
  const int margin = v == kDangerNone ? 255 : (kDangerStep * ring >= v ? 0 : v - kDangerStep * ring);
  npc.candidates[npc.candidateCount++] = {0, std::uint8_t(ring), std::uint8_t(x), std::uint8_t(y),
                                          std::uint8_t(255 - margin), std::uint8_t(walls)};
}

}  // namespace

// Each ring starts one cell further out in scanDir and walks four diagonal edges of `ring` cells,
// so ring 2 offers 8. Four turns bring d back to its start, which the next ring relies on.
void NpcRingScan(BtlNpc& npc) {
  npc.candidateCount = 0;
  int x = npc.cellX, y = npc.cellY, d = npc.scanDir & 3;
  Offer(npc, x, y, 0);
  for (int ring = 1; ring <= npc.scanRadius; ++ring) {
    x += kBtlDirSteps[d].col;
    y += kBtlDirSteps[d].row;
    int cx = x, cy = y;
    for (int edge = 0; edge < 4; ++edge) {
      for (int i = 0; i < ring; ++i) {
        Offer(npc, cx, cy, ring);
        cx += kRingEdge[d].col;
        cy += kRingEdge[d].row;
      }
      d = (d + 1) & 3;
    }
  }
}

// Lower is better. Urgency outweighs the hunted target's predicted cell, then distance, where
// farther rings tend to win, then shape: levels below 2 favour enclosed cells, the others open
// ones. Urgency 0, off target, ring 2, draw 1, shape 1 at level 0 gives ((1 * 16 + 5) * 16 + 5) *
// 32 = 10912.
int NpcGeneralScore(BtlNpc& npc, const NpcCandidate& c) {
  const BtlNpc* hunted = BtlNpcGet(npc.target);
  const int off = hunted && c.x == hunted->predictX && c.y == hunted->predictY ? 0 : 1;
  const int far = 8 - c.ring - RandRange(0, 3);
  const int shape = NpcShape(c.walls);
  const int shapeValue = npc.level < 2 ? 6 - shape : shape;
  return (((c.urgency * 2 + off) * 16 + far) * 16 + shapeValue) * 32;
}

// Marks the winner used, so a repeated call yields the next choice. Negative scores strike a
// candidate out for good, a missing scorer strikes out all of them, and ties keep the one scanned
// first.
const NpcCandidate* NpcPick(BtlNpc& npc) {
  NpcCandidate* best = nullptr;
  int bestScore = 0;
  for (int i = 0; i < npc.candidateCount; ++i) {
    NpcCandidate& c = npc.candidates[i];
    if (c.used) continue;
    const int score = npc.scorer ? npc.scorer(npc, c) : -1;
    if (score < 0) {
      c.used = 1;
    } else if (!best || score < bestScore) {
      best = &c;
      bestScore = score;
    }
  }
  if (best) best->used = 1;
  return best;
}

// The longer axis comes first, horizontal on a tie, and the direct retreat last. For dx 3 and dy
// -1 the order is 3, 2, 0, 1.
bool NpcDirOrder(int x, int y, int gx, int gy, int order[4]) {
  const int dx = gx - x, dy = gy - y;
  if (dx == 0 && dy == 0) return false;
  if (std::abs(dx) < std::abs(dy)) {
    order[0] = dy < 0 ? 2 : 0;
    order[1] = dx <= 0 ? 1 : 3;
    order[2] = dx <= 0 ? 3 : 1;
  } else {
    order[0] = dx < 0 ? 1 : 3;
    order[1] = dy < 0 ? 2 : 0;
    order[2] = dy < 0 ? 0 : 2;
  }
  order[3] = (order[0] + 2) & 3;
  return true;
}

namespace {

// Depth-first, so it returns the first path found, not the shortest. Visited cells are not
// remembered; the limit of kNpcPathCells is what ends loops. The goal test precedes that limit, so
// a path of exactly eight cells counts.
bool Search(BtlNpc& npc, int x, int y, int forbidden) {
  if (x == npc.goal.x && y == npc.goal.y) return true;
  int order[4];
  if (npc.pathLength >= kNpcPathCells || !NpcDirOrder(x, y, npc.goal.x, npc.goal.y, order)) return false;
  const int at = npc.pathLength;
  for (const int d : order) {
    if (d == forbidden || !BtlNpcCanStep(x, y, d, CELL_BOMB, 0)) continue;
    const int nx = x + kBtlDirSteps[d].col, ny = y + kBtlDirSteps[d].row;
    if (npc.planKind == kNpcPlanGeneral) {
      const int item = BtlItemGetKind(nx, ny);
      if (item == kItemSkull || item == kItemWorthless) continue;
    }
    npc.path[at] = {std::uint8_t(nx), std::uint8_t(ny), std::uint8_t(d)};
    npc.pathLength = std::uint8_t(at + 1);
    if (Search(npc, nx, ny, (d + 2) & 3)) return true;
  }
  npc.pathLength = std::uint8_t(at);
  return false;
}

// Whether the path's second cell is a dead end with a watched opponent beyond or beside its exit.
bool TrapAhead(const BtlNpc& npc) {
  if (npc.pathLength < 2) return false;
  const NpcPathCell& cell = npc.path[1];
  if (NpcShape(NpcWalls(cell.x, cell.y)) != kDeadEnd) return false;
  const int d = cell.dir;
  // Pools the attributes of the cell beyond the dead end and that cell's neighbours to either side
  // and ahead, then matches their slot bits against the watched opponents.
  const int bx = cell.x + kBtlDirSteps[d].col, by = cell.y + kBtlDirSteps[d].row;
  std::uint32_t attr = FieldMapGetAttr(unsigned(bx), unsigned(by));
  for (const int side : {(d + 3) & 3, d, (d + 1) & 3})
    attr |= FieldMapGetAttr(unsigned(bx + kBtlDirSteps[side].col), unsigned(by + kBtlDirSteps[side].row));
  return attr & npc.watched;
}

// Gives the direction that cancels the offset, vertical first: oy -600 gives 0, ox 700 with oy in
// range gives 1. -1 means centred.
int CentringDir(const SprObj* chara) {
  const int ox = SprObjGetOffsetX(chara), oy = SprObjGetOffsetY(chara);
  if (oy < -kCentre) return 0;
  if (oy > kCentre) return 2;
  if (ox < -kCentre) return 3;
  if (ox <= kCentre) return -1;
  return 1;
}

}  // namespace

bool NpcBuildPath(BtlNpc& npc) {
  npc.pathLength = 0;
  npc.pathFlags = 0;
  if (!Search(npc, npc.cellX, npc.cellY, -1)) return false;
  if (TrapAhead(npc)) npc.pathFlags |= 1;
  for (int i = 0; i < npc.pathLength; ++i)
    NpcAppend(npc, 1, npc.path[i].dir, NpcCond(kNpcCondCentred, npc.path[i].x, npc.path[i].y));
  // The goal is the cell already occupied. If the character is also centred nothing is queued, and
  // an empty queue makes NpcExecute abort the plan.
  if (npc.pathLength == 0) {
    const int dir = CentringDir(npc.chara);
    if (dir >= 0) NpcAppend(npc, 1, dir, NpcCond(kNpcCondCentred, npc.goal.x, npc.goal.y));
  }
  npc.goalX = npc.goal.x;
  npc.goalY = npc.goal.y;
  return true;
}

void NpcGeneralPlan(BtlNpc& npc) {
  if (npc.stepWait) return;
  npc.state = kNpcGoal;
  npc.planKind = kNpcPlanGeneral;
  npc.scorer = NpcGeneralScore;
  npc.pathFlags = 0;
}

void NpcGoalChoice(BtlNpc& npc) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const NpcCandidate* c = NpcPick(npc);
    if (!c) return NpcAbort(npc);
    npc.goal = *c;
    // A failed search has queued nothing, and its candidate is used up, so the second attempt
    // tries the next best.
    if (!NpcBuildPath(npc)) continue;
    npc.planCheck = NpcCond(1);
    if (npc.pathFlags == 0) {
      npc.state = kNpcRun;
    } else {
      // A path into a trap is thrown away and the state is left unchanged, so this choice does not
      // start the queue.
      npc.stepIndex = 0;
      npc.stepCount = 0;
    }
    return;
  }
}
