// The computer player's records, its set-up, the per-frame step with its loop and pause guards,
// the floor planner and the wandering, then its targets and roll plans.
#include "games/dicer/battle/com.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "games/dicer/battle/battle.h"

// Plays walkers by choosing a direction each frame and writing it as a held pad key. ComFrameBegin
// first rebuilds the list of linked dice, then ComStep observes a walker, thinks and sets its key.
// Thinking works through the record's direction: it is set to 0, the plans are tried in order of
// importance, and the first to set it wins, with wandering as the fallback. The position history
// breaks up loops, and delays hold back chases after a crush. ComInit has to run before play, as
// it builds the floor mask and the mode's settings.
ComState com;
ComContext comContext;

namespace {

// Directions are 1 for rising y, 2 for rising x, 3 for falling y, 4 for falling x and 0 for none.
// The zero entries keep "none" unchanged through every table.
constexpr int kOpposite[5] = {0, 3, 4, 1, 2};
constexpr int kTurnRight[5] = {0, 2, 3, 4, 1};
constexpr int kTurnLeft[5] = {0, 4, 1, 2, 3};
constexpr std::uint32_t kDirectionPad[5] = {0, 0x10, 0x20, 0x40, 0x80};
// Indexed by level. Level 4 aims at fewer faces than level 3, but from there on BattleAim also
// goes for faces the human holds.
constexpr int kLevelAimFaces[6] = {1, 2, 4, 6, 3, 6};
constexpr int kFloorEvery = 5;       // frames between floor plans
constexpr int kTurnPeriod = 12;      // floor periods: every 60 frames a wanderer may turn
constexpr int kAimAfterFrame = 30;   // frames
constexpr int kCrushDelay = 90, kChaseDelay = 15, kLateChaseDelay = 30;  // thinks
constexpr int kMaxLevel = 5;
constexpr std::uint32_t kVanishing = kDieSinkLate | kDieSinkEarly;

bool Battle() { return fieldContext.modeKind == kFieldBattle; }
bool Wars() { return fieldContext.modeKind == kFieldWars; }
int WalkerCount() { return std::clamp(fieldContext.walkers, 0, kWalkers); }

// A position packs x, y and level into 4 bits each: cell (3, 5) at level 1 is 0x351.
int CodeX(std::uint16_t code) { return (code >> 8) & 0xF; }
int CodeY(std::uint16_t code) { return (code >> 4) & 0xF; }
int CodeLevel(std::uint16_t code) { return code & 0xF; }
// The neighbour of a code in a direction; each field wraps within its 4 bits.
std::uint16_t CodeStep(std::uint16_t code, int d) {
  return ComPosCode(CodeX(code) + kStepX[d], CodeY(code) + kStepY[d], CodeLevel(code));
}

bool Inside(int x, int y) { return ComMaskAt(com.mask, x, y) == 0; }
int DieAt(int x, int y) { return CellAt(x, y).die; }
const DiceRecord& Die(int n) { return DieRecord(n); }

std::uint16_t WalkerCode(int n) {
  const WalkerRecord& w = walkers[n];
  return ComPosCode(w.cellX, w.cellY, w.level);
}

bool DieUnderIs(int n, std::uint32_t mask) {
  const int d = walkers[n].dieUnder;
  return d != kNoDie && (Die(d).state & mask) != 0;
}

void Turn(int& direction) { direction = RandomInt(2) == 0 ? kTurnRight[direction] : kTurnLeft[direction]; }

// The last move is worked out before lastX and lastY are overwritten, as it is the difference
// between the two cells. The old direction is kept in previous because thinking clears the current
// one.
void Observe(int n) {
  ComRecord& r = com.record[n];
  const WalkerRecord& w = walkers[n];
  r.cellX = w.cellX, r.cellY = w.cellY, r.level = w.level;
  if (r.cellX != r.lastX || r.cellY != r.lastY) {
    r.lastMove = ComLastMoveDir(n);
    r.lastX = r.cellX, r.lastY = r.cellY;
  }
  r.previous = r.direction;
}

// A new position enters the history; a repeated pattern of 2 to 7 positions is a loop.
void Remember(int n) {
  ComMemory& m = com.memory[n];
  const std::uint16_t p = WalkerCode(n);
  // Standing still adds nothing, so neighbouring entries differ and patterns need to be checked
  // from length 2 only.
  if (p == m.history[0]) return;
  std::memmove(m.history + 1, m.history, sizeof m.history - sizeof m.history[0]);
  m.history[0] = p;
  // During a loop's timer positions are still recorded, but no new loop is reported.
  if (m.loopTimer != 0) return;
  for (int L = 2; L <= 7; ++L)
    if (std::equal(m.history, m.history + L, m.history + L)) return ComLoopDetected(n);
}

// Looks for a standing die beside the walker with an empty cell behind it and heads for the die.
// The first fitting direction wins.
bool TryPush(int n) {
  ComRecord& r = com.record[n];
  for (int d = 1; d <= 4; ++d) {
    const int x1 = r.cellX + kStepX[d], y1 = r.cellY + kStepY[d];
    const int x2 = x1 + kStepX[d], y2 = y1 + kStepY[d];
    if (!Inside(x1, y1) || !Inside(x2, y2)) continue;
    const int near = DieAt(x1, y1);
    if (near == kNoDie || Die(near).state != kDieStanding || DieAt(x2, y2) != kNoDie) continue;
    r.direction = d;
    return true;
  }
  return false;
}

// ---- Targets ----------------------------------------------------------------------------------

int PreferredFace(int who) { return who >= 0 && who < kWalkers ? com.preferred[who] : 0; }

bool Holds(int player, int face) { return BTrightIndex(player, face) != 0; }

// A cell a rolled die may land in: inside, and free or holding a die sunk low enough.
bool LandingFree(int x, int y) {
  if (!Inside(x, y)) return false;
  const int d = DieAt(x, y);
  return d == kNoDie || Die(d).state == kDieSinkLate;
}

// The die a plan would roll from (x, y): a standing die on plain floor, else none.
int RollableAt(int x, int y) {
  if (!Inside(x, y) || CellType(x, y) != kCellFree) return kNoDie;
  const int d = DieAt(x, y);
  return d != kNoDie && Die(d).state == kDieStanding ? d : kNoDie;
}

// Asks whether the die under the walker, lying next to landing cell (ax, ay), shows the wanted
// face after one roll into it. d1 leads from the group's die to the landing cell and d2 from there
// to the walker's die, so the roll goes against d2.
bool OneRollPlan(int n, int ax, int ay, int d1, int face) {
  for (int d2 = 1; d2 <= 4; ++d2) {
    // This direction leads straight back to the group's own die.
    if (d2 == kOpposite[d1]) continue;
    const int d = RollableAt(ax + kStepX[d2], ay + kStepY[d2]);
    if (d == kNoDie || d != walkers[n].dieUnder) continue;
    if (kDieTop(nextState(Die(d).code, kOpposite[d2])) != face) continue;
    com.record[n].direction = kOpposite[d2];
    return true;
  }
  return false;
}

// Searches backwards from the landing cell: d2 leads to an empty cell between, d3 from there to
// the walker's die. The rolls happen in the reverse order, first against d3, then against d2. Only
// the first is stored; the next think plans again from the new position.
bool TwoRollPlan(int n, int ax, int ay, int d1, int face) {
  for (int d2 = 1; d2 <= 4; ++d2) {
    if (d2 == kOpposite[d1]) continue;
    const int cx = ax + kStepX[d2], cy = ay + kStepY[d2];
    if (!Inside(cx, cy) || DieAt(cx, cy) != kNoDie) continue;
    for (int d3 = 1; d3 <= 4; ++d3) {
      if (d3 == kOpposite[d2]) continue;
      const int d = RollableAt(cx + kStepX[d3], cy + kStepY[d3]);
      if (d == kNoDie || d != walkers[n].dieUnder) continue;
      const std::uint16_t code = nextState(nextState(Die(d).code, kOpposite[d3]), kOpposite[d2]);
      if (kDieTop(code) != face) continue;
      com.record[n].direction = kOpposite[d3];
      return true;
    }
  }
  return false;
}

using Plan = bool (*)(int n, int ax, int ay, int d1, int face);

// Tries the four sides of each die in the group and stops at the first plan that sets a direction.
bool TryPlans(int n, const int* members, int count, int face, Plan plan) {
  for (int i = 0; i < count; ++i) {
    const DiceRecord& m = Die(members[i]);
    for (int d1 = 1; d1 <= 4; ++d1) {
      const int ax = m.cellX + kStepX[d1], ay = m.cellY + kStepY[d1];
      if (LandingFree(ax, ay) && plan(n, ax, ay, d1, face)) return true;
    }
  }
  return false;
}

bool Directed(int n) { return com.record[n].direction != 0; }

// Entry 0 is never filled by ComBuildGroups, so index 0 can stand for no group.
const ComGroup* Group(int e) {
  if (e <= 0 || e >= kComGroups || com.groups[e].die == kComNoGroup) return nullptr;
  return &com.groups[e];
}

// ---- BATTLE thinking --------------------------------------------------------------------------

void BattleAim(int n) {
  if (fieldContext.frame < kAimAfterFrame) return;
  const int human = 1 - n;
  bool grow[7] = {};
  for (int f = 6; f >= 2; --f) {
    if (Holds(n, f) || (Holds(human, f) && com.level < 4) || com.aim[f] == 0) continue;
    const ComGroup* g = Group(ComBestGroup(2, f));
    // ComBestGroup returns the largest other group when no die shows f, so the face has to be
    // checked.
    if (g == nullptr || g->face != f) continue;
    if (g->size < f) {
      grow[f] = true;
      continue;
    }
    ComRollTo(n, g->die, f);
    if (Directed(n)) return;
  }
  if (com.aim[1] != 0 && !Holds(n, 1)) {
    const ComGroup* g = Group(ComBestGroup(3, 1));
    if (g != nullptr && g->size >= g->face) {
      ComRollTo(n, g->die, 1);
      if (Directed(n)) return;
    }
  }
  for (int f = 2; f <= 6; ++f) {
    if (!grow[f]) continue;
    const ComGroup* g = Group(ComBestGroup(2, f));
    if (g == nullptr || g->face != f) continue;
    ComRollTo(n, g->die, f);
    if (Directed(n)) return;
  }
}

int HumanRights() {
  int held = 0;
  for (int f = 1; f <= 6; ++f) held += Holds(0, f) ? 1 : 0;
  return held;
}

// Chases the human, taken to be walker 0, when it stands on the floor and holds at least three
// faces, flying ones included. The delay set after a crush runs down first, one per call.
void BattleCrush(int n) {
  ComMemory& m = com.memory[n];
  if (m.chaseDelay > 0) {
    --m.chaseDelay;
    return;
  }
  const WalkerRecord& human = walkers[0];
  if (HumanRights() < 3 || human.state != kWalkerNormal || human.level != 0) return;
  ComRollPath(n, ComPosCode(human.cellX, human.cellY, 0));
}

// ---- WARS thinking ----------------------------------------------------------------------------

void AimGroup(int n, int kind) {
  const ComGroup* g = Group(ComBestGroup(kind, n));
  if (g != nullptr) ComRollTo(n, g->die, g->face);
}

// chaseVictim does two jobs: -1 turns chasing off, and any other value is the walker to leave out.
// The search starts at a walker drawn at random for the game, so the same one is not always
// preferred.
void WarsChase(int n) {
  ComMemory& m = com.memory[n];
  if (m.chaseVictim == -1) return;
  if (m.chaseDelay > 0) {
    --m.chaseDelay;
    return;
  }
  for (int j = 0; j < kWalkers; ++j) {
    const int v = (j + com.warsChaseStart) % kWalkers;
    const WalkerRecord& w = walkers[v];
    if (w.life == 0 || v == m.chaseVictim || v == n || w.state != kWalkerNormal || w.dieUnder != kNoDie) continue;
    if (ComRollPath(n, ComPosCode(w.cellX, w.cellY, 0)) != 0) return;
  }
}

// Tries to bring a 1 to the largest group once that has as many dice as its face. Returns true
// only if a direction was set, so the caller can go on to its next aim.
bool WarsHeal(int n) {
  if (walkers[n].life >= 99) return false;
  const ComGroup* g = Group(ComBestGroup(3, 1));
  if (g != nullptr && g->size >= g->face) ComRollTo(n, g->die, 1);
  return Directed(n);
}

}  // namespace

// Cells outside the mask count as blocked, so callers may step over the edge without a test of
// their own.
int ComMaskAt(const std::uint8_t* mask, int x, int y) {
  if (x < 0 || y < 0 || x >= kComMaskSide || y >= kComMaskSide) return 1;
  return mask[x * kComMaskSide + y];
}

void ComInit() {
  if (!Battle() && !Wars()) return;
  // Everything starts blocked and the field's cells, counted from 1, are opened, which leaves row
  // and column 0 as a wall.
  std::memset(com.mask, 1, sizeof com.mask);
  for (int x = 1; x <= fieldContext.width && x < kComMaskSide; ++x)
    for (int y = 1; y <= fieldContext.height && y < kComMaskSide; ++y) com.mask[x * kComMaskSide + y] = 0;
  ComClearMemory();
  if (Battle()) ComBattleLevel();
  else ComWarsSetup();
}

// Leaves the chase fields alone; the mode's set-up fills those.
void ComClearMemory() {
  for (ComMemory& m : com.memory) {
    std::memset(m.history, 0, sizeof m.history);
    m.loopTimer = m.pauseTimer = m.rolling = 0;
  }
}

// The level follows the human's lead in wins: 7 against 2 is a lead of 5, level 3, which aims at
// six faces. When behind, the human gets level 0. A playback takes the level and face count kept
// from the recorded game instead of the wins.
void ComBattleLevel() {
  const int d = comContext.battleWins[0] - comContext.battleWins[1];
  com.memory[0].chaseDelay = com.memory[1].chaseDelay = 0;
  com.level = d >= 8 ? 5 : d >= 6 ? 4 : d >= 4 ? 3 : d >= 2 ? 2 : d >= 0 ? 1 : 0;
  int faces = kLevelAimFaces[com.level];
  std::fill(std::begin(com.aim), std::end(com.aim), 0);
  if (comContext.playback) {
    com.level = std::clamp(com.keptLevel, 0, kMaxLevel);
    faces = std::clamp(com.keptAimCount, 1, 6);
  } else {
    com.keptLevel = com.level;
    com.keptAimCount = faces;
  }
  for (int i = 0; i < faces; ++i) {
    int f;
    // Draws again until an unused face turns up. This ends only because the face count is at most
    // 6.
    do f = RandomInt(6) + 1;
    while (com.aim[f] != 0);
    com.aim[f] = 1;
  }
}

void ComWarsSetup() {
  for (int i = 0; i < WalkerCount(); ++i) com.memory[i].chaseVictim = -1, com.memory[i].chaseDelay = 0;
  // Walkers 3 and 4 are the ones that chase. Each starts with itself as the walker to leave out,
  // so no opponent is skipped.
  com.memory[4].chaseVictim = 4;
  com.memory[4].chaseDelay = kLateChaseDelay;
  com.memory[3].chaseVictim = 3;
  bool leads = true;
  // A strict comparison: the two-roll plans are allowed only while walker 0 has more wins than
  // every other, and a tie turns them off.
  for (int i = 1; i < kWalkers; ++i) leads = leads && comContext.warsWins[0] > comContext.warsWins[i];
  com.warsTwoRoll = leads ? 1 : 0;
  com.warsChaseStart = RandomInt(kWalkers);
  const int preferred[kWalkers] = {0, 3, 5, 6, 2};
  std::copy(preferred, preferred + kWalkers, com.preferred);
}

// The last cell is set to the present one, so the first frame is not taken for a move. The tens
// digit of code later decides whether ComStep thinks for this walker.
void ComSetup(int n, int code) {
  if (n < 0 || n >= kWalkers) return;
  WalkerRecord& w = walkers[n];
  ComRecord& r = com.record[n];
  r = ComRecord{};
  r.cellX = r.lastX = w.cellX;
  r.cellY = r.lastY = w.cellY;
  r.level = w.level;
  w.computer = code;
  WalkerSetFacing(n, 3, true);
  w.animation = 1;
}

void ComFrameBegin() {
  if (!Battle() && !Wars()) return;
  // ComThink writes 2 while the die rolls and this lowers it by one each frame, so 1 marks the
  // first frame after a roll and 0 the frames after that.
  for (int i = 0; i < WalkerCount(); ++i) com.memory[i].rolling = com.memory[i].rolling == 2 ? 1 : 0;
  com.nodeCount = 0;
  ComBuildGroups();
  com.warsThinks = 0;
}

// The held keys are rebuilt from the record on every call, so a direction left unchanged by
// thinking keeps its key down.
void ComStep(int n) {
  if (n < 0 || n >= kWalkers) return;
  fieldContext.padHeld[n] = 0;
  Observe(n);
  const int tens = walkers[n].computer / 10;
  if (tens == kComBattleCode / 10 || tens == kComWarsCode / 10) ComThink(n);
  fieldContext.padHeld[n] = kDirectionPad[std::clamp(com.record[n].direction, 0, 4)];
}

void ComFrameEnd() {}

// Expects the cell to have changed: with equal cells it would answer 2. If both coordinates
// changed, y decides.
int ComLastMoveDir(int n) {
  const ComRecord& r = com.record[n];
  if (r.cellY == r.lastY) return r.cellX < r.lastX ? 4 : 2;
  return r.cellY < r.lastY ? 3 : 1;
}

// The early returns are in order of urgency: a rolling die, a pause, the floor, a walk not yet
// finished, and at last a new plan. A return that leaves the direction alone keeps the walker
// going as before.
void ComThink(int n) {
  ComRecord& r = com.record[n];
  ComMemory& m = com.memory[n];
  if (r.started == 0) {
    r.started = 1;
    r.previous = r.direction = n;
  }
  if (DieUnderIs(n, kDieRolling)) {
    m.rolling = 2;
    return;
  }
  Remember(n);
  // Lowered before the pause test, so a loop's timer also runs during the pause.
  if (m.loopTimer > 0) --m.loopTimer;
  if (m.pauseTimer > 0) {
    --m.pauseTimer;
    r.direction = 0;
    return;
  }
  // On the floor or on a vanishing die no roll can be planned, so a push or a walk is chosen
  // instead.
  if (walkers[n].level == 0 || DieUnderIs(n, kVanishing)) return ComPlanFloor(n);
  if (!ComArrived(n)) {
    r.direction = r.previous;
    return;
  }
  if (Battle()) {
    // Plans report success through a direction other than 0, so it has to be cleared first.
    r.direction = 0;
    return m.loopTimer > 0 ? ComWander(n, false) : ComThinkBattle(n);
  }
  if (com.warsThinks > 0) {
    // Another COM planned this frame: keep going, but stop a die that was just rolling.
    if (m.rolling == 1) r.direction = 0;
    return;
  }
  // In WARS one walker plans per frame, which limits the searching done in that frame.
  ++com.warsThinks;
  r.direction = 0;
  if (m.loopTimer > 0) ComWander(n, false);
  else ComThinkWars(n);
}

// A walker enters a cell at its edge and counts as arrived once its offset reaches 500 along its
// direction. Going in direction 2, 480 is too early and 500 is enough; in direction 4 the offset
// falls towards 500.
bool ComArrived(int n) {
  const WalkerRecord& w = walkers[n];
  const ComRecord& r = com.record[n];
  const float ox = w.position[0] - float(r.cellX) * kCellUnits, oz = w.position[2] - float(r.cellY) * kCellUnits;
  switch (r.previous) {
    case 1: return oz >= 500.0f;
    case 2: return ox >= 500.0f;
    case 3: return oz <= 500.0f;
    case 4: return ox <= 500.0f;
    default: return true;
  }
}

void ComLoopDetected(int n) {
  ComMemory& m = com.memory[n];
  m.loopTimer = kComLoopThinks;
  // Breaks the stored pattern, so the same entries do not match again when the timer ends.
  m.history[1] = 0;
  const int die = walkers[n].dieUnder;
  if (die == kNoDie || m.pauseTimer != 0) return;
  // Two walkers on one die can block each other, so this one pauses, unless the other already
  // does.
  for (int i = 0; i < kWalkers; ++i)
    if (i != n && walkers[i].state != 0 && walkers[i].dieUnder == die && com.memory[i].pauseTimer == 0) {
      m.pauseTimer = kComPauseThinks;
      return;
    }
}

void ComPlanFloor(int n) {
  // Each walker has its own frame in five, so walker 2 plans at frames 2, 7, 12. In between it
  // keeps its direction.
  if (n != fieldContext.frame % kFloorEvery) return;
  com.nodeCount = 0;
  if (!TryPush(n)) ComWander(n, true);
}

void ComWander(int n, bool floor) {
  ComRecord& r = com.record[n];
  int d = std::clamp(r.previous, 0, 4);
  if (d == 0) d = RandomInt(4) + 1;
  // The new direction is not tested; if it is blocked as well, a later call turns again.
  if (ComMaskAt(com.mask, r.cellX + kStepX[d], r.cellY + kStepY[d]) == 1) Turn(d);
  // True for five frames in sixty, such as 60 to 64. A walker on the floor plans once in that span
  // and so turns once.
  if ((fieldContext.frame / kFloorEvery) % kTurnPeriod == 0) Turn(d);
  r.direction = d;
  if (!floor && Battle() && com.level <= 3 && RandomInt(100) == 0) com.memory[n].pauseTimer = kComPauseThinks;
}

// The new victim is left out of the next chase. For walker 4 one crush ends chasing altogether,
// since -1 switches it off.
void ComCrushNoteWars(int mover, int victim) {
  if (mover < 0 || mover >= kWalkers) return;
  ComMemory& m = com.memory[mover];
  if (m.chaseVictim == -1) return;
  m.chaseVictim = mover == 4 ? -1 : victim;
  m.chaseDelay += kChaseDelay;
}

void ComCrushNoteBattle(int mover) {
  if (mover >= 0 && mover < kWalkers) com.memory[mover].chaseDelay += kCrushDelay;
}

// Makes one entry per die rather than per group: three linked dice give three entries of size 3.
// Filling starts at 1 to keep entry 0 empty.
void ComBuildGroups() {
  for (ComGroup& g : com.groups) g = {kComNoGroup, 0, 0};
  int next = 1;
  const int records = std::min(DiceUsed(), kComGroups - 1);
  for (int i = 0; i < records && next < kComGroups; ++i) {
    const DiceRecord& d = Die(i);
    if (d.state == kDieEmpty) continue;
    const int face = kDieTop(d.code);
    com.groups[next++] = {std::uint8_t(i), std::uint8_t(face), std::uint8_t(ComLinkCount(i, face))};
  }
}

// Spreads from the first die to linkable neighbours with the same top face. com.list is both the
// queue and the result: i walks over it while new dice are added at the end. The first die counts
// whatever its state.
int ComLinkCount(int die, int face) {
  com.list[0] = die;
  com.listCount = 1;
  for (int i = 0; i < com.listCount && com.listCount < kComGroups; ++i) {
    const DiceRecord& d = Die(com.list[i]);
    for (int k = 1; k <= 4 && com.listCount < kComGroups; ++k) {
      const int next = DieAt(d.cellX + kStepX[k], d.cellY + kStepY[k]);
      if (next == kNoDie || (Die(next).state & kMaskLinkable) == 0 || kDieTop(Die(next).code) != face) continue;
      if (std::find(com.list, com.list + com.listCount, next) != com.list + com.listCount) continue;
      com.list[com.listCount++] = next;
    }
  }
  return com.listCount;
}

// The score is the size, plus 10 for a match, so a lone 4 scores 11 and beats six 5s at 6 when 4
// is wanted. Kinds 0 and 3 have no match and give the largest group. Groups of face 1 are passed
// over, and 0 comes back when there is nothing to choose.
int ComBestGroup(int kind, int who) {
  int best = 0, bestScore = -10;
  for (int e = 0; e < kComGroups; ++e) {
    const ComGroup& g = com.groups[e];
    if (g.face == 1) continue;
    const bool match = (kind == 1 && g.face == PreferredFace(who) && g.face != 0) || (kind == 2 && g.face == who);
    const int score = g.size + (match ? 10 : 0);
    if (score > bestScore) best = e, bestScore = score;
  }
  return best;
}

void ComRollTo(int n, int target, int face) {
  const int count = ComLinkCount(target, kDieTop(Die(target).code));
  int members[kComGroups];
  // com.list is overwritten by the next ComLinkCount call, so the plans work on a copy.
  std::copy(com.list, com.list + count, members);
  if (TryPlans(n, members, count, face, OneRollPlan)) return;
  // In WARS the longer plan depends on the set-up; in BATTLE it is open at every level.
  if (Wars() && com.warsTwoRoll == 0) return;
  TryPlans(n, members, count, face, TwoRollPlan);
}

// Searches breadth first over empty cells for the shortest way to roll the walker's die to the
// goal. Sets the direction of the first step and returns 1, or returns 0 when there is no way.
int ComRollPath(int n, std::uint16_t goal) {
  const WalkerRecord& w = walkers[n];
  if (w.dieUnder == kNoDie || w.level == 0 || DieUnderIs(n, kDieRolling)) return 0;
  if (CodeLevel(goal) == 0 && DieAt(CodeX(goal), CodeY(goal)) != kNoDie) return 0;
  std::memcpy(com.search, com.mask, sizeof com.search);
  com.nodes[0] = {WalkerCode(n), 0, 0};
  com.nodeCount = 1;
  const int back = kOpposite[std::clamp(com.record[n].lastMove, 0, 4)];
  for (int i = 0; i < com.nodeCount; ++i) {
    for (int k = 1; k <= 4; ++k) {
      // The first step may not undo the last move, which would send the walker back and forth.
      if (i == 0 && k == back) continue;
      const std::uint16_t code = CodeStep(com.nodes[i].code, k);
      const int x = CodeX(code), y = CodeY(code);
      if (CodeLevel(code) != 1 || ComMaskAt(com.search, x, y) != 0 || DieAt(x, y) != kNoDie) continue;
      const auto end = com.nodes + com.nodeCount;
      if (std::find_if(com.nodes, end, [code](const ComNode& c) { return c.code == code; }) != end) continue;
      // A full node table ends the search as if there were no way.
      if (com.nodeCount >= kComNodes) return 0;
      com.nodes[com.nodeCount++] = {code, std::uint8_t(i), std::uint8_t(k)};
      // Cells are compared without the level, because the goal is on the floor at 0 and the path
      // runs at 1.
      if (x != CodeX(goal) || y != CodeY(goal)) continue;
      // Climbs from the goal to the node whose parent is the start: with the way 0, 2, 5, 9 it
      // stops at node 2, whose direction is the step to take now.
      int node = com.nodeCount - 1;
      while (com.nodes[node].parent != 0) node = com.nodes[node].parent;
      com.record[n].direction = com.nodes[node].direction;
      return 1;
    }
  }
  return 0;
}

void ComThinkBattle(int n) {
  BattleAim(n);
  if (!Directed(n)) BattleCrush(n);
  if (!Directed(n)) ComWander(n, false);
}

// Chasing comes first, though for walkers 0 to 2 the set-up has switched it off. Walker 1 aims for
// face 3 and then 4, walker 3 tries to heal before its preferred face, and the others fall back on
// the largest group.
void ComThinkWars(int n) {
  WarsChase(n);
  if (n == 1) {
    com.preferred[1] = 3;
    if (!Directed(n)) AimGroup(1, 1);
    com.preferred[1] = 4;
    if (!Directed(n)) AimGroup(1, 1);
  } else if (n == 3) {
    if (!Directed(n) && !WarsHeal(3)) AimGroup(3, 1);
  } else {
    if (!Directed(n)) AimGroup(n, 1);
    if (!Directed(n)) AimGroup(n, 0);
  }
  if (!Directed(n)) ComWander(n, false);
}

void ComConnectHooks() {
  fieldHooks.comStep = ComStep;
  fieldHooks.comFrameBegin = ComFrameBegin;
  fieldHooks.comFrameEnd = ComFrameEnd;
}
