// The walkers: placement, the per-frame update of all five, and the rules that decide at each
// cell crossing whether a walker enters, is held back, pushes or rolls a die.
#include <cmath>
#include <numbers>

#include "games/dicer/field/field.h"

WalkerRecord walkers[kWalkers];

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDiagonalTakeBack = 0.29289f;  // 1 - 1/sqrt(2): a diagonal step is speed long
constexpr float kApart = 600.0f;               // world units walkers keep between them
constexpr int kPushFramesToSlide = 13;         // frames of pushing before the die slides
constexpr int kDropHold = 30;                  // drop-counter units before stepping down
constexpr int kCrushFrames = 10;
constexpr int kIdleFrames = 91;
constexpr std::uint32_t kPadUp = 0x10, kPadRight = 0x20, kPadDown = 0x40, kPadLeft = 0x80;
constexpr std::uint32_t kPadDirections = kPadUp | kPadRight | kPadDown | kPadLeft;
const std::uint32_t kDirectionBits[5] = {0, kPadUp, kPadRight, kPadDown, kPadLeft};
// Indexed by facing code: 1 to 4 are the step directions up, right, down and left, 5 to 8 the
// diagonals up-left, up-right, down-right and down-left.
const float kFacings[9] = {0.0f,           kPi,           3 * kPi / 2, 0.0f,          kPi / 2,
                           3 * kPi / 4,    5 * kPi / 4,   7 * kPi / 4, kPi / 4};

// Matters to a walker at level 0 who enters a cell with a die: E0 keeps it on the floor, E1 lifts
// it to level 1 unless the cell is of type kCellLeaving, and E2 lifts it in either case.
enum class Enter { E0, E1, E2 };

bool InPlay(const WalkerRecord& w) { return w.life > 0; }
bool StandsOn(const WalkerRecord& w, int die) { return InPlay(w) && w.level == 1 && w.dieUnder == die; }
int Opposite(int direction) { return direction == 0 ? 0 : (direction + 1) % 4 + 1; }
bool Puzzle() { return fieldContext.modeKind == kFieldPuzzle; }
bool Demo() { return fieldContext.demonstration; }
float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// Keeps the walker on the top of the die, from centre - 500 to centre + 499 on both axes. A shrink
// of 130 narrows this to -370 and +369.
void ClampToDie(WalkerRecord& w, const DiceRecord& die, float shrink) {
  w.position[0] = Clamp(w.position[0], die.position[0] - 500.0f + shrink, die.position[0] + 499.0f - shrink);
  w.position[2] = Clamp(w.position[2], die.position[2] - 500.0f + shrink, die.position[2] + 499.0f - shrink);
}

// Accepts a crossing: cellX and cellY stay as they are, while dieUnder and level follow the new
// cell. Without a die there the level drops to 0. A walker already at level 1 keeps it on a die,
// whatever the form.
void EnterCell(int n, Enter form) {
  WalkerRecord& w = walkers[n];
  const FieldCell& cell = CellAt(w.cellX, w.cellY);
  const bool present = DieRecord(cell.die).state != kDieEmpty;
  w.dieUnder = cell.die;
  if (!present) w.level = 0;
  else if (w.level == 0 && (form == Enter::E2 || (form == Enter::E1 && (cell.flags & kCellTypeMask) != kCellLeaving)))
    w.level = 1;
}

bool Moving(const DiceRecord& die) { return (die.state & kMaskMoving) != 0; }

// What a crossing meets: the new cell and the dice involved.
struct Crossing {
  // Direction as WalkerStepDir returns it, 1 to 4.
  int step;
  int t;
  int d;
  std::uint32_t s;
  // Heights of the die in the new cell and of the die underfoot. Heights grow downwards, with the
  // floor at 0 and a standing die at -500, so hu - hd is how far the new die rises above the old
  // one.
  float hd, hu;
};

void FloorRules(int n, const Crossing& c) {
  const WalkerRecord& w = walkers[n];
  const DiceRecord& prev = DieRecord(CellAt(w.prevX, w.prevY).die);
  const DiceRecord& d = DieRecord(c.d);
  if (c.t == kCellWall) return WalkerBlock(n);
  // The die is leaving the new cell towards the walker, for example to the left (4) while the
  // walker steps right (2).
  if (c.t == kCellLeaving && Moving(d) && d.moveDir == Opposite(c.step)) return WalkerBlock(n);
  // The die leaving the walker's own cell goes the same way as the step, so both would head for
  // one cell.
  if (CellType(w.prevX, w.prevY) == kCellLeaving && Moving(prev) && prev.moveDir == c.step) return WalkerBlock(n);
  if (c.s == kDieEmpty) return EnterCell(n, Enter::E1);
  if (c.t == kCellLeaving) return EnterCell(n, Enter::E0);
  if (c.s == kDieSinkLate || c.s == kDieRiseEarly) return EnterCell(n, Enter::E2);
  // The top of a die is 500 above its centre, so beyond -300 it is less than 800 above the floor:
  // at -250 the walker climbs on, at -350 it is blocked.
  if ((c.s == kDieSinkEarly || c.s == kDieRiseLate) && (Puzzle() || c.hd > -300.0f)) return EnterCell(n, Enter::E2);
  WalkerBlock(n);
}

// Stepping off a standing die rolls it along when the next cell is empty or holds a die that is
// nearly sunk or has barely risen. A neighbour that stands or is late in its rise is walked onto
// instead.
void StandingRules(int n, const Crossing& c) {
  WalkerRecord& w = walkers[n];
  // Kept because EnterCell overwrites dieUnder, and the height of the old die is still to be set
  // below.
  const int u = w.dieUnder;
  if (c.t != kCellFree) WalkerBlock(n);
  else if (Demo() && w.position[1] < c.hu - 1000.0f) WalkerBlock(n);
  else if (c.s == kDieEmpty || c.s == kDieSinkLate || c.s == kDieRiseEarly) DiceRollStart(u, n, c.step);
  else if (c.s == kDieStanding || c.s == kDieRiseLate) EnterCell(n, Enter::E1);
  else WalkerBlock(n);
  DiceRecord& under = DieRecord(u);
  // A die with a walker on it sits 100 lower than a free one, at -400 instead of -500, and goes
  // back up once WalkerOnDie finds nobody on it.
  if (under.state == kDieStanding && w.dieUnder == u && w.level == 1 && under.kind != 4) under.position[1] = -400.0f;
  if (WalkerOnDie(u) == kNoWalker && under.state == kDieStanding) under.position[1] = -500.0f;
}

// Outside puzzle mode a rising die holds its walker back from empty cells; only a standing or
// rising neighbour can be entered.
void RisingRules(int n, const Crossing& c) {
  if (c.t != kCellFree) return WalkerBlock(n);
  if (c.s == kDieEmpty) return Puzzle() ? EnterCell(n, Enter::E0) : WalkerBlock(n);
  if (c.s == kDieStanding || c.s == kDieRiseEarly || c.s == kDieRiseLate) return EnterCell(n, Enter::E2);
  WalkerBlock(n);
}

void VanishingRules(int n, const Crossing& c) {
  WalkerRecord& w = walkers[n];
  if (c.t != kCellFree) return WalkerBlock(n);
  if (c.s == kDieStanding || c.s == kDieSinkEarly || c.s == kDieHappy || c.s == kDieRiseEarly || c.s == kDieRiseLate)
    return EnterCell(n, Enter::E2);
  if (c.s == kDieSinkLate && !Demo() && c.hu - c.hd < 800.0f) return EnterCell(n, Enter::E2);
  if (c.s == kDieSinkLate && Demo() && c.hu - c.hd < 500.0f) return EnterCell(n, Enter::E1);
  if (c.s != kDieEmpty && c.s != kDieSinkLate) return WalkerBlock(n);
  if (Puzzle()) return EnterCell(n, Enter::E1);
  // Stepping down from a sinking die waits until the direction was held about 30 frames.
  w.dropCount += 2;
  // WalkerMove takes 1 off per frame, so a held frame adds 1 net. The 29th crossing in a row
  // brings the count to 30 and is blocked; the 30th brings it to 31 and passes. Letting go drains
  // the count step by step.
  if (w.dropCount <= kDropHold) return WalkerBlock(n);
  w.dropCount = 0;
  EnterCell(n, Enter::E1);
}

void SunkRules(int n, const Crossing& c) {
  if (c.t != kCellFree) return WalkerBlock(n);
  if (c.s == kDieEmpty) return EnterCell(n, Enter::E0);
  if (c.s == kDieSinkLate || c.s == kDieRiseEarly) return EnterCell(n, Enter::E2);
  const bool higher = c.s == kDieStanding || c.s == kDieSinkEarly || c.s == kDieHappy || c.s == kDieRiseLate;
  // With the neighbour at -500 the walker can climb until its own die has sunk to 100; from there
  // on only puzzle mode lets it up.
  if (higher && c.hu - c.hd < 600.0f) return EnterCell(n, Demo() ? Enter::E1 : Enter::E2);
  if (higher && Puzzle()) return EnterCell(n, Enter::E1);
  WalkerBlock(n);
}

// The cell beyond a pushed or kicked die takes it.
bool BeyondFree(int d, int step) {
  const DiceRecord& die = DieRecord(d);
  const int x = die.cellX + kStepX[step], y = die.cellY + kStepY[step];
  const std::uint32_t s = DieRecord(CellAt(x, y).die).state;
  // A walker on the floor of that cell does not stop the die.
  return CellType(x, y) == kCellFree && (s == kDieEmpty || (s & kMaskEnterable) != 0);
}

void BlockIfMoved(int n) {
  const WalkerRecord& w = walkers[n];
  if (w.cellX != w.prevX || w.cellY != w.prevY) WalkerBlock(n);
}

// Returns true when the crossing is settled, so that CellChange applies no further rules. A die
// already moving counts as settled, and the new cell is then kept. If the die cannot move on, the
// walker is blocked but the count does not grow.
bool WalkerPush(int n, const Crossing& c) {
  WalkerRecord& w = walkers[n];
  const DiceRecord& d = DieRecord(c.d);
  if (Moving(d)) return true;
  const std::uint32_t under = DieRecord(w.dieUnder).state;
  const bool underOk = under == kDieEmpty || under == kDieStanding || under == kDieSinkLate ||
                       under == kDieSinkEarly || under == kDieHappy || under == kDieRiseLate;
  if (!underOk || d.state != kDieStanding || d.kind == 1 || d.kind == 3 || d.kind == 4) return false;
  if (BeyondFree(c.d, c.step)) {
    w.pushDir = c.step;
    if (w.pushCount++ >= kPushFramesToSlide) {
      DiceSlideStart(c.d, n, c.step);
      // A walker who keeps pushing needs two pushes for the next slide: the first raises 12 to 13,
      // the second passes the test.
      w.pushCount = 12;
    }
  }
  BlockIfMoved(n);
  return true;
}

// Returns true on the same terms as WalkerPush. A die of kind 1 rolls off at the first contact,
// with no count of pushes.
bool WalkerKickRoll(int n, const Crossing& c) {
  const DiceRecord& d = DieRecord(c.d);
  if (Moving(d)) return true;
  if (d.state != kDieStanding || d.kind != 1) return false;
  if (BeyondFree(c.d, c.step)) DiceRollStart(c.d, n, c.step);
  BlockIfMoved(n);
  return true;
}

// Resolves a diagonal crossing into one axis with one draw, also when no diagonal is involved.
int WalkerStepDir(int n) {
  WalkerRecord& w = walkers[n];
  // On a diagonal, 1 keeps the row change and 0 the column change. A crossing on one axis ignores
  // the value, but leaving out the draw would shift the random numbers that follow.
  const int r = RandomInt(2);
  const bool rowChanged = w.cellY != w.prevY, columnChanged = w.cellX != w.prevX;
  if ((r == 1 && rowChanged) || !columnChanged) {
    w.cellX = w.prevX;
    if (w.level == 1) w.position[0] = Clamp(w.position[0], w.prevX * kCellUnits, w.prevX * kCellUnits + 999.0f);
    return w.cellY > w.prevY ? 1 : 3;
  }
  w.cellY = w.prevY;
  w.position[2] = Clamp(w.position[2], w.prevY * kCellUnits, w.prevY * kCellUnits + 999.0f);
  return w.cellX > w.prevX ? 2 : 4;
}

// A walker cannot step off a die while it moves, so the crossing is taken back. The mover gets
// less room when others ride along: its speed is cut from each side of the top.
void RideClamp(int n) {
  WalkerRecord& w = walkers[n];
  const DiceRecord& die = DieRecord(w.dieUnder);
  int riders = 0;
  for (const WalkerRecord& other : walkers) riders += StandsOn(other, w.dieUnder) ? 1 : 0;
  const float shrink = die.mover == n && riders > 1 ? float(w.speed) : 0.0f;
  ClampToDie(w, die, shrink);
  w.cellX = w.prevX;
  w.cellY = w.prevY;
}

// Needs CellUpdate to have run, so that prevX and prevY hold the last accepted cell. The draw
// comes before the check for a moving die, so a crossing undone by RideClamp uses one too.
void CellChange(int n) {
  WalkerRecord& w = walkers[n];
  if (w.cellX == w.prevX && w.cellY == w.prevY) return;
  Crossing c{};
  c.step = WalkerStepDir(n);
  const DiceRecord& under = DieRecord(w.dieUnder);
  if (Moving(under)) return RideClamp(n);
  c.t = CellType(w.cellX, w.cellY);
  c.d = CellAt(w.cellX, w.cellY).die;
  c.s = DieRecord(c.d).state;
  c.hd = DieRecord(c.d).position[1];
  c.hu = under.position[1];
  // Crushed walkers skip the blocking rules, so they can leave whatever stands next to them.
  if (w.state == kWalkerCrushed) return EnterCell(n, Enter::E1);
  if (w.level == 0) {
    if (!WalkerPush(n, c) && !WalkerKickRoll(n, c)) FloorRules(n, c);
    return;
  }
  if (under.state == kDieSinkLate && WalkerPush(n, c)) return;
  switch (under.state) {
    case kDieEmpty: FloorRules(n, c); break;
    case kDieStanding: StandingRules(n, c); break;
    case kDieRiseEarly:
    case kDieRiseLate: RisingRules(n, c); break;
    case kDieSinkEarly:
    case kDieHappy: VanishingRules(n, c); break;
    case kDieSinkLate: SunkRules(n, c); break;
    default: break;
  }
}

// Turns a roll of the die under back when the walker walks against it early enough.
void ReverseAgainst(int n, int rollDirection) {
  const WalkerRecord& w = walkers[n];
  const DiceRecord& die = DieRecord(w.dieUnder);
  // Only the walker who set the die rolling can turn it back, and only in the first 60 % of the
  // move: at speed 130 a timer of 4 still passes, 5 does not.
  if (die.mover == n && die.state == kDieRolling && die.moveDir == rollDirection &&
      float(die.timer) < 0.6f * MoveFrames(n))
    DiceRollReverse(w.dieUnder);
}

void WalkerMove(int n) {
  WalkerRecord& w = walkers[n];
  const std::uint32_t pad = fieldContext.padHeld[n];
  const float speed = float(w.speed);
  const DiceRecord& cellDie = DieRecord(CellAt(w.cellX, w.cellY).die);
  if (w.state == kWalkerCrushed &&
      (cellDie.state == kDieEmpty || cellDie.state == kDieRiseEarly || cellDie.state == kDieRiseLate || w.level == 1))
    w.state = kWalkerNormal;
  // Opposite directions held together do not cancel: up wins over down, and right over left.
  const bool up = pad & kPadUp, down = !up && (pad & kPadDown);
  if (up || down) {
    w.position[2] += up ? speed : -speed;
    w.targetFacing = up ? kPi : 0.0f;
    ReverseAgainst(n, up ? 3 : 1);
  }
  const bool right = pad & kPadRight, left = !right && (pad & kPadLeft);
  if (right || left) {
    const float sign = right ? 1.0f : -1.0f;
    w.position[0] += sign * speed;
    if (up || down) {
      w.position[0] -= sign * speed * kDiagonalTakeBack;
      w.position[2] -= (up ? 1.0f : -1.0f) * speed * kDiagonalTakeBack;
    }
    w.targetFacing = right ? (up ? kFacings[6] : down ? kFacings[7] : kFacings[2])
                           : (up ? kFacings[5] : down ? kFacings[8] : kFacings[4]);
    ReverseAgainst(n, right ? 4 : 2);
  }
  if (w.dropCount > 0) --w.dropCount;
  // The push is lost as soon as its direction is released. pushDir is checked before it serves as
  // an index, since WalkerPlace leaves it at 0.
  if (w.pushCount != 0 && (w.pushDir < 1 || w.pushDir > 4 || !(pad & kDirectionBits[w.pushDir]))) w.pushCount = 0;
}

// Turns the shorter way by a fixed step per frame, slower while the die rolls. From 0 to 3 * pi /
// 2 the difference wraps to -pi / 2, so the walker turns backwards. The last step lands exactly on
// the target, which ends the turning.
void TurnFacing(WalkerRecord& w) {
  if (w.facing == w.targetFacing) return;
  const float step = DieRecord(w.dieUnder).state == kDieRolling ? kPi / 12 : kPi / 8;
  float diff = std::fmod(w.targetFacing - w.facing, 2 * kPi);
  if (diff > kPi) diff -= 2 * kPi;
  if (diff < -kPi) diff += 2 * kPi;
  if (std::fabs(diff) <= step) {
    w.facing = w.targetFacing;
    return;
  }
  w.facing = std::fmod(w.facing + (diff > 0 ? step : -step) + 2 * kPi, 2 * kPi);
}

// The target is the top of the die, 500 above its centre, or 0 on the floor. Climbing covers 200 a
// frame, so five frames from the floor to -1000. A fall gains 8 a frame and covers 4 * n * (n + 1)
// in n frames, so the same way down takes sixteen.
void HeightUpdate(int n) {
  WalkerRecord& w = walkers[n];
  TurnFacing(w);
  const DiceRecord& under = DieRecord(w.dieUnder);
  const float target = (under.state == kDieEmpty ? 500.0f : under.position[1]) - 500.0f;
  float& h = w.position[1];
  if (h > target) {
    h = h - 200.0f < target ? target : h - 200.0f;
    w.fallCount = 0;
  } else if (h < target) {
    ++w.fallCount;
    h += 8.0f * float(w.fallCount);
    if (h >= target) {
      h = target;
      w.fallCount = 0;
    }
  }
}

void CellUpdate(int n) {
  WalkerRecord& w = walkers[n];
  if (!Demo()) {
    // Cells count from 1, so a width of 7 allows 1000 to 7999; at 8000 the division below would
    // give cell 8.
    w.position[0] = Clamp(w.position[0], kCellUnits, float(fieldContext.width + 1) * kCellUnits - 1.0f);
    w.position[2] = Clamp(w.position[2], kCellUnits, float(fieldContext.height + 1) * kCellUnits - 1.0f);
  }
  w.prevX = w.cellX;
  w.prevY = w.cellY;
  w.cellX = int(w.position[0] / kCellUnits);
  w.cellY = int(w.position[2] / kCellUnits);
}

void WalkerUpdate(int n) {
  WalkerRecord& w = walkers[n];
  if (!InPlay(w)) return;
  if (!fieldContext.roundEnding) {
    if (w.crushTimer == 0) {
      // Runs before WalkerMove, so a pad set there, for instance through WalkerSteerTo, counts in
      // the same frame.
      if (w.computer != 0 && fieldHooks.comStep != nullptr) fieldHooks.comStep(n);
      WalkerMove(n);
    } else {
      --w.crushTimer;
    }
  }
  HeightUpdate(n);
  CellUpdate(n);
  // Taken after WalkerMove may have cleared the count and before CellChange can raise it, so that
  // AnimSelect recognises a push made in this frame.
  w.pushSnapshot = w.pushCount;
  CellChange(n);
}

// Moves two normal walkers closer than 600 to 300 on either side of their midpoint, whatever their
// levels. It runs before the updates, so a shift over a cell border meets the crossing rules like
// a step. Walkers at one point are skipped, as dist would be a zero divisor.
void Separate() {
  for (int i = 0; i < kWalkers; ++i)
    for (int j = 0; j < kWalkers; ++j) {
      WalkerRecord& a = walkers[i];
      WalkerRecord& b = walkers[j];
      if (i == j || a.state != kWalkerNormal || b.state != kWalkerNormal) continue;
      const float dx = b.position[0] - a.position[0], dz = b.position[2] - a.position[2];
      const float dist = std::sqrt(dx * dx + dz * dz);
      if (dist <= 0.0f || dist > kApart) continue;
      const float mx = (a.position[0] + b.position[0]) / 2, mz = (a.position[2] + b.position[2]) / 2;
      const float ux = dx / dist * kApart / 2, uz = dz / dist * kApart / 2;
      a.position[0] = mx - ux, a.position[2] = mz - uz;
      b.position[0] = mx + ux, b.position[2] = mz + uz;
      // Walkers left on one line are nudged apart so that neither stands exactly behind the other.
      if (a.position[0] == b.position[0]) {
        const float nudge = a.position[2] < b.position[2] ? 1.0f : -1.0f;
        a.position[0] += nudge, b.position[0] -= nudge;
      }
      if (a.position[2] == b.position[2]) {
        const float nudge = a.position[0] > b.position[0] ? 1.0f : -1.0f;
        a.position[2] += nudge, b.position[2] -= nudge;
      }
    }
}

// The first match wins: script, crush, push, walking, standing. While the round is ending the last
// animation stays.
void AnimSelect(int n) {
  WalkerRecord& w = walkers[n];
  if (fieldContext.roundEnding) return;
  if (w.scriptFrames > 0) {
    --w.scriptFrames;
    w.animation = w.scriptAnimation;
  } else if (w.state == kWalkerCrushed) {
    w.animation = 6;
  } else if (w.pushCount > w.pushSnapshot) {
    w.animation = 2;
  } else if (fieldContext.padHeld[n] & kPadDirections) {
    w.animation = 1;
    w.idleCount = 0;
  } else {
    w.animation = 0;
    if (fieldContext.roundPhase == 1) ++w.idleCount;
    if (w.idleCount >= kIdleFrames && fieldContext.modeKind != kFieldManual) w.animation = 4;
  }
}

int WalkerCount() {
  const int count = fieldContext.walkers;
  return count < 0 ? 0 : count > kWalkers ? kWalkers : count;
}

void StartCell(int i, int& x, int& y) {
  const FieldContext& c = fieldContext;
  x = y = 5 - i;
  if (c.modeKind == kFieldTrial && i == 0) x = y = c.limited != 0 ? 4 : 3;
  if (c.modeKind == kFieldTrial && i == 1) x = y = 5;
  if (c.modeKind == kFieldBattle && i < 2) x = y = i == 0 ? 3 : 6;
}

void ResetCounters(WalkerRecord& w) {
  w.score = w.score2 = w.vanished = w.chain = w.chainExtra = w.linkCount = 0;
  for (int& face : w.vanishedFace) face = 0;
}

}  // namespace

// A cell with a die puts the walker on its top at level 1; otherwise it starts at the cell centre
// on the floor. This sets life to 99 and clears computer, so other values have to be set
// afterwards. Speed and score are left alone.
void WalkerPlace(int n, int x, int y, int direction) {
  if (n < 0 || n >= kWalkers) return;
  WalkerRecord& w = walkers[n];
  x = x < 0 ? 0 : x;
  y = y < 0 ? 0 : y;
  const int d = CellAt(x, y).die;
  const DiceRecord& die = DieRecord(d);
  const int on = die.state != kDieEmpty ? 1 : 0;
  w.level = w.startLevel = on;
  w.dieUnder = std::int16_t(d);
  w.life = 99;
  w.state = kWalkerNormal;
  w.cellX = w.prevX = x;
  w.cellY = w.prevY = y;
  if (on) {
    w.position[0] = die.position[0], w.position[1] = die.position[1] - 500.0f, w.position[2] = die.position[2];
  } else {
    w.position[0] = x * kCellUnits + 500.0f, w.position[1] = 0.0f, w.position[2] = y * kCellUnits + 500.0f;
  }
  w.position[3] = 1.0f;
  WalkerSetFacing(n, direction == 1 || direction == 2 || direction == 4 ? direction : 3, true);
  w.animation = w.shownAnimation = -1;
  w.pushCount = w.pushDir = w.pushSnapshot = w.dropCount = w.crushTimer = w.fallCount = 0;
  w.computer = w.knockTimer = w.scriptAnimation = w.scriptFrames = w.bestChain = 0;
}

// Takes cells counted from 0, one less than WalkerPlace expects; direction 0 ends up as 3.
void WalkerPlaceCell(int n, int x, int y) { WalkerPlace(n, x + 1, y + 1, 0); }

void PuzzleSetStart(int x, int y, int steps) {
  WalkerPlace(0, x + 1, y + 1, 0);
  walkers[0].stepsLeft = steps;
}

void WalkerSetFacing(int n, int code, bool immediate) {
  WalkerRecord& w = walkers[n];
  w.targetFacing = code >= 1 && code <= 8 ? kFacings[code] : 0.0f;
  if (immediate) w.facing = w.targetFacing;
}

void WalkerSetScriptCell(int n, int animation, int frames) {
  walkers[n].scriptAnimation = animation;
  walkers[n].scriptFrames = frames;
}

// Overwrites the whole pad. Within 200 units of the target no direction is pressed on that axis;
// this is wider than a step of 130, so at that speed the walker does not swing to and fro.
void WalkerSteerTo(int n, float x, float z) {
  const WalkerRecord& w = walkers[n];
  std::uint32_t pad = 0;
  if (x - w.position[0] > 200.0f) pad |= kPadRight;
  if (x - w.position[0] < -200.0f) pad |= kPadLeft;
  if (z - w.position[2] > 200.0f) pad |= kPadUp;
  if (z - w.position[2] < -200.0f) pad |= kPadDown;
  fieldContext.padHeld[n] = pad;
}

void WalkerInitAll() {
  const FieldContext& c = fieldContext;
  for (int i = 0; i < kWalkers; ++i) {
    WalkerRecord& w = walkers[i];
    if (c.modeKind == kFieldWars && fieldHooks.placeWalker != nullptr) {
      fieldHooks.placeWalker(i);
    } else {
      int x, y;
      StartCell(i, x, y);
      WalkerPlace(i, x, y, 0);
    }
    // Has to follow the placement, which sets both angles itself.
    if (c.modeKind == kFieldTrial && i < 2) w.facing = w.targetFacing = -3 * kPi / 16;
    if (c.modeKind == kFieldBattle && i < 2) w.facing = w.targetFacing = i == 0 ? 5 * kPi / 4 : kPi / 4;
    const bool own = (c.modeKind == kFieldTrial || c.modeKind == kFieldBattle) && i < 2;
    w.speed = own && fieldHooks.playerSpeed != nullptr ? fieldHooks.playerSpeed(i) : c.walkerSpeed;
    if (i < WalkerCount()) {
      w.life = 99;
    } else {
      w.life = 0;
      w.state = kWalkerOut;
    }
    ResetCounters(w);
  }
}

bool WalkerAt(int x, int y) {
  for (const WalkerRecord& w : walkers)
    if (InPlay(w) && w.cellX == x && w.cellY == y) return true;
  return false;
}

// Counts steps along rows and columns, so a diagonal neighbour is at distance 2. Walkers on the
// floor are ignored.
bool WalkerNear(int x, int y, int d) {
  for (const WalkerRecord& w : walkers)
    if (InPlay(w) && w.level == 1 && std::abs(w.cellX - x) + std::abs(w.cellY - y) <= d) return true;
  return false;
}

// True for a walker on the floor of a cell without a die whose four neighbours are walls or
// standing dice. A die in another state leaves a way out.
bool WalkerIsEnclosed(int n) {
  const WalkerRecord& w = walkers[n];
  if (w.dieUnder != kNoDie || w.state == kWalkerOut || w.state == kWalkerDown) return false;
  if (CellAt(w.cellX, w.cellY).die != kNoDie) return false;
  for (int dir = 1; dir <= 4; ++dir) {
    const int x = w.cellX + kStepX[dir], y = w.cellY + kStepY[dir];
    if (CellType(x, y) != kCellWall && DieRecord(CellAt(x, y).die).state != kDieStanding) return false;
  }
  return true;
}

// Gives the lowest number when several share the die. The level is not checked, so a walker who
// entered with E0 and stayed on the floor counts too.
int WalkerOnDie(int die) {
  for (int n = 0; n < kWalkers; ++n) {
    const WalkerRecord& w = walkers[n];
    if (InPlay(w) && w.state != kWalkerOut && w.dieUnder == die) return n;
  }
  return kNoWalker;
}

void WalkerUpdateAll() {
  const FieldContext& c = fieldContext;
  if (fieldHooks.comFrameBegin != nullptr) fieldHooks.comFrameBegin();
  Separate();
  const bool wars = c.modeKind == kFieldWars;
  if (wars && fieldHooks.lifeStep != nullptr) fieldHooks.lifeStep();
  const int count = WalkerCount();
  const bool odd = (c.frame & 1) != 0;
  for (int k = 0; k < count; ++k) {
    // Odd frames go up through the numbers and even frames down; wars mode also shifts the start
    // by the frame number. The order matters because crossings draw from one random sequence and
    // can set dice moving that the next walker meets.
    const int i = odd ? k : count - 1 - k;
    WalkerUpdate(wars ? (i + c.frame) % count : i);
  }
  for (int n = 0; n < kWalkers; ++n) AnimSelect(n);
  int active = 0;
  for (const WalkerRecord& w : walkers) active += w.state != kWalkerOut && !(wars && w.state == kWalkerDown) ? 1 : 0;
  fieldContext.activePlayers = active;
  if (fieldHooks.comFrameEnd != nullptr) fieldHooks.comFrameEnd();
}

// With life at 0 the walker is out of play and WalkerUpdate passes over it. One already down is
// left alone, so its knockTimer does not start over.
void WalkerKnockDown(int n) {
  WalkerRecord& w = walkers[n];
  if (w.state == kWalkerOut || w.state == kWalkerDown) return;
  w.state = kWalkerDown;
  w.knockTimer = 90;
  w.life = 0;
}

// Undoes a crossing and leaves the walker at the border of its old cell. Held back at 3000 it
// stands at 2999, and the next step of 130 crosses again. The push and drop counts rely on this to
// grow on each frame the direction is held.
void WalkerBlock(int n) {
  if (n < 0 || n >= kWalkers) return;
  WalkerRecord& w = walkers[n];
  w.cellX = w.prevX;
  w.cellY = w.prevY;
  WalkerKeepInCell(n, w.cellX, w.cellY);
}

void WalkerKeepInCell(int n, int x, int y) {
  WalkerRecord& w = walkers[n];
  w.position[2] = Clamp(w.position[2], y * kCellUnits, y * kCellUnits + 999.0f);
  w.position[0] = Clamp(w.position[0], x * kCellUnits, x * kCellUnits + 999.0f);
}

// Riders take over the cell of the die, so the next CellUpdate compares against the right one.
// Walkers on the floor of that cell are crushed.
void WalkerCrushCheck(int die) {
  const DiceRecord& d = DieRecord(die);
  for (int n = 0; n < kWalkers; ++n) {
    WalkerRecord& w = walkers[n];
    if (StandsOn(w, die)) {
      w.cellX = d.cellX, w.cellY = d.cellY;
      continue;
    }
    if (!InPlay(w) || w.level != 0 || w.cellX != d.cellX || w.cellY != d.cellY) continue;
    w.crushTimer = kCrushFrames;
    w.state = kWalkerCrushed;
    FieldCue(21);
    if (FieldModeIs(kFieldWars, 7) && fieldHooks.crushWars != nullptr) fieldHooks.crushWars(n, d.mover);
    if (fieldContext.modeKind == kFieldBattle && fieldHooks.crushBattle != nullptr)
      fieldHooks.crushBattle(n, kDieTop(d.code), d.mover);
  }
}

namespace {

// Riders move with the die at half the mover's speed and stay on its top.
void Ride(int die) {
  const DiceRecord& d = DieRecord(die);
  const float carry = float(d.mover < kWalkers ? walkers[d.mover].speed : fieldContext.walkerSpeed) * 0.5f;
  for (WalkerRecord& w : walkers) {
    if (!StandsOn(w, die)) continue;
    w.position[0] += float(kStepX[d.moveDir]) * carry;
    w.position[2] += float(kStepY[d.moveDir]) * carry;
    ClampToDie(w, d, 0.0f);
    if (d.state != kDieRolling) continue;
    // The rider stays behind the edge the die tips over.
    const float f = 1.0f - 0.2f * float(d.timer) / MoveFrames(d.mover);
    const int axis = d.moveDir == 1 || d.moveDir == 3 ? 2 : 0;
    const float centre = d.position[axis];
    if (d.moveDir == 1 || d.moveDir == 2) w.position[axis] = std::fmin(w.position[axis], centre + 500.0f * f - 1.0f);
    else w.position[axis] = std::fmax(w.position[axis], centre - 500.0f * f);
  }
}

}  // namespace

void WalkerRideRoll(int die) { Ride(die); }

void WalkerRideSlide(int die) {
  const int mover = DieRecord(die).mover;
  if (mover >= 0 && mover < kWalkers && walkers[mover].computer == 0) walkers[mover].animation = 2;
  Ride(die);
}

// Clearing dieUnder is what lets the riders fall: HeightUpdate would otherwise keep aiming for the
// top of the die.
void WalkerDropOff(int die) {
  const DiceRecord& d = DieRecord(die);
  for (WalkerRecord& w : walkers) {
    if (!StandsOn(w, die)) continue;
    w.dieUnder = kNoDie;
    w.cellX = d.cellX, w.cellY = d.cellY;
    w.level = 0;
  }
}

void WalkerLiftOnRise(int die) {
  const DiceRecord& d = DieRecord(die);
  for (WalkerRecord& w : walkers) {
    if (InPlay(w) && w.level == 0 && w.cellX == d.cellX && w.cellY == d.cellY) {
      w.level = 1;
      w.dieUnder = std::int16_t(die);
    }
    // Also covers the walkers lifted just above, since they now pass StandsOn.
    if (StandsOn(w, die)) ClampToDie(w, d, 0.0f);
  }
}
