// WARS's rules: see wars.h.
#include "games/dicer/wars/wars.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "games/dicer/battle/com.h"

// Keeps one signed pending life change per player: attacks, crushes and landed shots push it down,
// healing pushes it up, and WRlifeStep spends it point by point. A life that reaches 0 there
// knocks the walker down, and WRknockDownFlight then moves walkers in the down state. WarsStanding
// leaves such walkers out, which feeds the attack shares, the spawn limit and the round's end.
// Everything works on the shared round state and the walker and dice records, so WRroundReset has
// to clear the leftovers before a new round.
WarsRound warsRound;
WarsHooks warsHooks;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kFlightRise = -160.0f, kTimeUpFlightRise = -120.0f;  // world units per frame, upward
constexpr float kFlightFall = 6.0f;                                  // world units per frame per frame
constexpr float kFlightSpin = kPi / 8;                               // radians per frame
constexpr float kOutOfSight = 100000.0f;                             // world units below the floor
constexpr int kFlightVisibleFrom = 19;                               // frames left
constexpr int kSpawnNear = 2;                                        // cells
constexpr float kFacingBase = -0.589049f, kFacingStep = 0.06f;       // radians

WarsRound& wr = warsRound;

bool Slot(int n) { return n >= 0 && n < kWarsSlots; }

// A is deduced from the hook and from the arguments, so the argument types must match the hook's
// parameters exactly. An unset hook is skipped.
template <typename... A>
void Call(void (*hook)(A...), A... args) {
  if (hook != nullptr) hook(args...);
}

void Damage(int n, int amount) {
  wr.pending[n] -= amount;
  Call(warsHooks.damage, n, amount);
}

// A low life is left to LowLifeBlink, which shows it whether or not it changed this frame.
void LifeChanged(int n) {
  const int life = walkers[n].life;
  if (WarsStanding(n) && life > kWarsLowLife) Call(warsHooks.popup, n, life);
}

void LowLifeBlink(int frame) {
  // Shown in the odd blocks of 24 frames: 0 to 23 hidden, 24 to 47 shown, and so on.
  if ((frame / kWarsPopupBlink) % 2 == 0) return;
  for (int n = 0; n < WarsPlayerCount(); ++n)
    if (WarsStanding(n) && walkers[n].life > 0 && walkers[n].life <= kWarsLowLife) Call(warsHooks.popup, n, walkers[n].life);
}

void FlightStart(int n, bool timeUp) {
  WalkerRecord& w = walkers[n];
  float* v = wr.flight[n];
  // Constant speed sideways: from x = 4000 to -5000 in 90 frames is -100 per frame. Only the
  // height speed changes during the flight.
  v[0] = (kWarsFlightEnd[0] - w.position[0]) / kWarsFlightFrames;
  v[1] = timeUp ? kTimeUpFlightRise : kFlightRise;
  v[2] = (kWarsFlightEnd[1] - w.position[2]) / kWarsFlightFrames;
}

void FlightStep(int n) {
  WalkerRecord& w = walkers[n];
  const float* v = wr.flight[n];
  // Height grows downward, so the negative start speed lifts the walker. Once 19 frames are left
  // it is put far below the floor, while x and z carry on to the end point.
  w.position[1] = w.knockTimer > kFlightVisibleFrom ? w.position[1] + v[1] : kOutOfSight;
  w.position[0] += v[0];
  w.position[2] += v[2];
  w.facing += kFlightSpin;
  if (w.facing < 0) w.facing += 2 * kPi;
  if (w.facing > 2 * kPi) w.facing -= 2 * kPi;
  wr.flight[n][1] += kFlightFall;
}

}  // namespace

int WarsPlayerCount() { return std::clamp(wr.playerCount, kWarsMinPlayers, kWarsSlots); }

bool WarsStanding(int n) {
  return Slot(n) && n < WarsPlayerCount() && walkers[n].state != kWalkerOut && walkers[n].state != kWalkerDown;
}

int WarsStandingCount() {
  int count = 0;
  for (int n = 0; n < kWarsSlots; ++n) count += WarsStanding(n) ? 1 : 0;
  return count;
}

int WRattackSend(int die, int value, int attacker, int spared) {
  const int standing = WarsStandingCount();
  if (standing < 2 || !Slot(attacker)) return 0;
  const bool spares = spared != kNoWalker && standing >= 3 && spared != attacker;
  // The attacker never receives, and a spared player lowers the divisor further. With four
  // standing, one of them spared, a value of 12 is split by 2, so each receives 6; the division
  // drops any remainder.
  const int receivers = standing - (spares ? 2 : 1);
  const int damage = std::min(value / receivers, kWarsMaxDamage);
  if (damage < 1) return 0;
  for (int n = 0; n < WarsPlayerCount(); ++n) {
    if (n == attacker || n == spared || walkers[n].life <= 0) continue;
    Call(warsHooks.attack, attacker, n, damage);
    // A started shot brings the damage later through WRshotLands. Queuing it here as well would
    // count it twice.
    if (warsHooks.shotStart == nullptr || warsHooks.shotStart(die, attacker, n, damage) == 0) Damage(n, damage);
  }
  return damage;
}

void WRgroupKeep(int die, int size) {
  if (die >= 0 && die < kDiceTable) wr.groupSize[die] = size;
}

void WRattackFromDie(int die, int spared) {
  if (die < 0 || die >= kDiceTable) return;
  // Taking the size out clears it before any of the returns below, so a kept group can attack at
  // most once.
  const int size = std::exchange(wr.groupSize[die], 0);
  const DiceRecord& d = diceRecords[die];
  const int face = kDieTop(d.code);
  if (size < 2 || face == 1 || !Slot(d.linkOwner)) return;
  // The value is face times size: four dice showing 5 send 20 to be shared.
  WRattackSend(die, face * size, d.linkOwner, spared);
}

void WRcrushDamage(int die, int n) {
  if (!Slot(n)) return;
  const int damage = kDieTop(DieRecord(die).code);
  Damage(n, damage);
  Call(warsHooks.crush, n, damage);
}

void WRshotLands(int target, int damage) {
  if (Slot(target)) Damage(target, damage);
}

void WRheal(int n) {
  // Pending healing counts towards the cap: at life 97 with 1 pending one more point is taken, and
  // the next is refused. While damage is pending, a heal cancels one point of it.
  if (!Slot(n) || walkers[n].life + wr.pending[n] >= kWarsMaxLife) return;
  ++wr.pending[n];
  Call(warsHooks.heal, n);
}

void WRlifeStep(int frame) {
  for (int n = 0; n < kWarsSlots; ++n) {
    int& pending = wr.pending[n];
    WalkerRecord& w = walkers[n];
    if (w.life <= 0) continue;
    // A queued damage of 6 takes six multiples of 6 frames, one life point at each.
    if (pending < 0 && frame % kWarsDamageTick == 0) {
      ++pending, --w.life;
      if (w.life == 0) {
        WalkerKnockDown(n);
        Call(warsHooks.knockDown, n);
      }
      LifeChanged(n);
    } else if (pending > 0 && frame % kWarsHealPeriod == kWarsHealPhase) {
      --pending;
      w.life = std::min(w.life + 1, kWarsMaxLife);
      LifeChanged(n);
    }
  }
  LowLifeBlink(frame);
}

// The flight is laid out to end at kWarsFlightEnd after its 90 frames; the walker then stays there
// out of sight.
void WRknockDownFlight(bool timeUp) {
  for (int n = 0; n < WarsPlayerCount(); ++n) {
    WalkerRecord& w = walkers[n];
    if (w.state != kWalkerDown || w.knockTimer <= 0) continue;
    // The speed is computed only when the timer stands at exactly 90, before the first step moves
    // the walker. A timer set to another value would reuse whatever speed the slot last held.
    if (w.knockTimer == kWarsFlightFrames) FlightStart(n, timeUp);
    FlightStep(n);
    --w.knockTimer;
  }
}

int WRroundWinner() {
  int best = kNoWalker;
  bool alone = false;
  for (int n = 0; n < kWarsSlots; ++n) {
    if (!WarsStanding(n)) continue;
    // A tie counts only against the current best: lives 40, 60, 60 give no winner, but a later 70
    // leads alone again.
    if (best == kNoWalker || walkers[n].life > walkers[best].life) best = n, alone = true;
    else if (walkers[n].life == walkers[best].life) alone = false;
  }
  return alone ? best : kNoWalker;
}

int WRfindWinner() {
  for (int n = 0; n < kWarsSlots; ++n)
    if (wr.wins[n] >= kWarsMatchWins) return n;
  return kNoWalker;
}

int WRendCheck(int frame) {
  if (frame >= kWarsRoundFrames + 1) return kWarsEndTimeUp;
  const int standing = WarsStandingCount();
  // The short circuit keeps the delay from running while two or more stand. After that, the 75th
  // call ends the round with the count of that moment, so a last player who falls during the delay
  // makes it a draw.
  if (standing >= 2 || --wr.endDelay > 0) return kWarsGoOn;
  return standing == 1 ? kWarsEndWinner : kWarsEndDraw;
}

void WRstartCell(int slot, int width, int height, int& x, int& y) {
  // The double remainder also wraps negative slots: -1 becomes 4.
  const int k = ((slot % kWarsSlots) + kWarsSlots) % kWarsSlots;
  x = k * (width - 1) / 5 + 2;
  // Odd slots sit three cells further along y. On a 21 by 21 field slot 3 gets x = 3 * 20 / 5 + 2
  // = 14 and y = 3 + 3 * 20 / 10 + 2 = 11.
  y = (k % 2) * 3 + k * (height - 1) / 10 + 2;
}

float WRfacing(int slot) { return kFacingStep * float(slot) + kFacingBase; }

// Uses the same cells as WRplaceWalker, so each player in the count starts where a die is placed.
void WRplaceStartDice() {
  for (int i = 0; i < WarsPlayerCount(); ++i) {
    int x, y;
    WRstartCell(i, fieldContext.width, fieldContext.height, x, y);
    DicePlace(i, x, y, DiceRandomOrientation(0), 0);
  }
}

void WRplaceWalker(int i) {
  if (!Slot(i)) return;
  WalkerRecord& w = walkers[i];
  if (i < WarsPlayerCount()) {
    int x, y;
    WRstartCell(i, fieldContext.width, fieldContext.height, x, y);
    WalkerPlace(i, x, y, 3);
  } else {
    // Nothing of an earlier round or mode stays in an absent slot: consoles that came to the
    // round by different ways hold the same records.
    w = WalkerRecord{};
    w.state = kWalkerOut;
  }
  // Set last, because clearing an absent slot's record would wipe it.
  w.facing = w.targetFacing = WRfacing(i);
}

void WRslotsSetup() {
  for (int i = 0; i < kWarsSlots; ++i) {
    if (wr.kinds[i] == kWarsCom) ComSetup(i, kComWarsCode + i);
    // A slot inside the player count can still be empty; marking it out keeps WarsStanding false
    // for it.
    if (wr.kinds[i] != kWarsNobody) continue;
    walkers[i].life = 0;
    walkers[i].state = kWalkerOut;
  }
}

bool WRcellIsolated(int x, int y) {
  return CellAt(x, y + 1).die == kNoDie && CellAt(x + 1, y).die == kNoDie && CellAt(x, y - 1).die == kNoDie &&
         CellAt(x - 1, y).die == kNoDie;
}

bool WRdiceSpawn() {
  const int n = RandomInt(WarsPlayerCount());
  const WalkerRecord& boxed = walkers[n];
  // An enclosed walker gets a die at its own cell, ahead of the limit and distance checks. If that
  // allocation fails, the normal attempt follows.
  if (WalkerIsEnclosed(n) && DiceAlloc(boxed.cellX, boxed.cellY, DiceRandomOrientation(0), 0) != kNoDie) return true;
  const int standing = WarsStandingCount();
  const int inUse = DiceUsed() - DiceCountState(0);
  // With a width of 14 and four standing, spawning stops at 140 - 4 - 40 = 96 dice in use.
  if (inUse >= fieldContext.width * 10 - standing - 40) return false;
  const int x = RandomInt(10) + 1, y = RandomInt(10) + 1;
  if (!WRcellIsolated(x, y) || WalkerAt(x, y)) return false;
  // Distance is counted in steps along x and y, so one cell off diagonally (2) is still too near.
  // A rejected cell is not redrawn in this call.
  for (int i = 0; i < kWarsSlots; ++i)
    if (WarsStanding(i) && std::abs(walkers[i].cellX - x) + std::abs(walkers[i].cellY - y) <= kSpawnNear) return false;
  return DiceAlloc(x, y, DiceRandomOrientation(0), 0) != kNoDie;
}

// Wins and kinds are left alone, since they last for the whole match.
void WRroundReset() {
  std::fill(std::begin(wr.pending), std::end(wr.pending), 0);
  std::fill(std::begin(wr.groupSize), std::end(wr.groupSize), 0);
  wr.endDelay = kWarsEndDelay;
  wr.playerCount = WarsPlayerCount();
}
