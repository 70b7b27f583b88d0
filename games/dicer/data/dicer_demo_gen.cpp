// The generator of TRIAL's two demonstrations. Each is a LIMITED round at the demonstration's slow
// timings, played through the real field rules by a planner that keeps one chain going: a link
// scores face x group size x chain, and a die that lands beside a vanishing group showing its face
// joins the whole group and raises the chain by one, so the score grows with the cube of the
// number of dice fed into one group. The planner therefore builds one group of 6s and then, die
// after die, takes its walker over the dice to a die it can roll (over free cells, its faces
// turning as they would) into a cell beside the group showing a 6, never landing a die where it
// would start another link on the way; a die beyond the floor is reached by riding another
// there. At each turn the cheapest plans are each played and followed greedily for a while, and
// the one that led to the most points is played. Every plan is played frame by frame through the
// same rules and kept only when the dice came to rest where it said; otherwise the round goes
// back to before it.
//
// New dice come from a schedule the planner writes as it plays (17 in the one-player round, 125 in
// the two-player one): 6s beside the group's start, or a die one roll from the group, showing a
// 6 only once rolled; a walker left on the floor gets a die rising under it, and a walker on a
// die near the end of its sinking steps over to one that lasts. In the two-player round the
// walkers take turns, and the feeding keeps a pace that lets the group's oldest dice sink away,
// so that the field does not fill while the chain goes on.
//
// The round is set up as TRIAL's round start does it (7 x 7 field, 2 walkers, 52 dice records,
// the settings' start dice and speeds, the random stream seeded with the demonstration's seed),
// and each play frame runs as the game runs it: the players' held words from their input bytes,
// the walkers, then the spawner, the dice and the chain reset. Once planned, the round is played
// again from its start with nothing but the recorded inputs and the schedule, as the game plays
// it, and the header stores the score that playback reached. Writes a C++ source with the data.
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/kit/kitrandom.h"
#include "games/dicer/field/field.h"
#include "games/dicer/trial/demo.h"
#include "games/dicer/trial/replay.h"
#include "games/dicer/trial/trial.h"

namespace {

constexpr int kSide = 7, kPlayers = 2, kTrialDiceRecords = 52;
constexpr int kChainFace = 6;
constexpr std::uint8_t kRecordedOn[kDemoDateBytes] = {0xEA, 0x07, 12, 1, 12, 0, 0};  // 2026-12-01 12:00:00
constexpr std::uint8_t kInput[5] = {0, 0x01, 0x02, 0x04, 0x08};  // input bytes by direction 1 up .. 4 left
constexpr int kMoveLimit = 40;       // frames a single step or roll may take before the plan is given up
constexpr int kSinkMargin = 300;     // frames: a walker on a sinking die this close to its end steps over
constexpr int kMoveFrames = 11;      // frames a step or a roll takes at the demonstration's speed, about
constexpr int kStepFrames = 12;      // the same, rounded up for what must not run short
constexpr int kSinkSlack = 10;       // frames kept over that
constexpr int kEndMargin = 60;       // frames to spare: at the round's end, and on a group the pace waits on

// The planner's own numbers (ties), apart from the round's random stream.
struct Lcg {
  std::uint32_t state;
  int Next(int n) {
    state = state * 1103515245u + 12345u;
    return int((state >> 16) % std::uint32_t(n));
  }
};

// How a play goes: dice spawned to start the group, the cheap plans below which a feeder die is
// spawned, the frames kept between links, and the rising dice allowed at once.
struct Tuning {
  int startSpawns;
  int feedBelow;
  int pace;
  int rising;
  int landings, breadth;  // landing cells per die, plans weighed at a turn
  int depth, horizon;     // links and frames a weighing plays on
  int ferryBelow;         // below this many plans, ferries are looked for
};

struct Generated {
  std::vector<std::uint8_t> image = std::vector<std::uint8_t>(kDemoBytes);
  std::uint8_t schedule[kDemoScheduleFrames] = {};
  std::vector<DemoSpawn> spawns;
  int score = 0;
  int bestChain[kPlayers] = {};
};

// ---- The round as the game runs it -------------------------------------------------------------

// One play frame as the game runs it: the players' held words, the walkers, the spawner, the dice
// and the chain reset.
void Step(int f, const std::uint8_t (&held)[kPlayers]) {
  for (int p = 0; p < kPlayers; ++p) fieldContext.padHeld[p] = ReplayHeldWord(held[p]);
  WalkerUpdateAll();
  fieldContext.frame = f;
  DiceSpawn();
  DiceUpdateAll();
  if (DiceCountState(kMaskVanishing) == 0) walkers[0].chain = walkers[1].chain = 0;
}

ReplayHeader Header(int n) {
  ReplayHeader h;
  TrialSettingsPreset(h.settings, kRuleLimited, kDemoPlayers[n], kDemoSpeedLevel);
  h.settings.seed = kDemoSeeds[n];
  h.settings.resultKind = 3;
  h.seed = kDemoSeeds[n];
  h.speedValue[0] = h.speedValue[1] = kDemoSpeedValue;
  h.rule = kRuleLimited;
  return h;
}

void RoundStart(const ReplayHeader& h, int players, int (*spawn)(), int (*random)(int)) {
  FieldContext& c = fieldContext;
  c = FieldContext{};
  const TrialGameSettings& s = h.settings;
  FieldContextSettings(c, s);
  c.demonstration = true;
  c.modeKind = kFieldTrial;
  c.width = c.height = kSide;
  c.walkers = kPlayers;
  c.diceRecords = kTrialDiceRecords;
  c.startDice = TrialStartDice(s);
  c.walkerSpeed = TrialWalkerSpeed(s);
  std::memcpy(c.timing, kDiceTimingSlow, sizeof c.timing);
  fieldHooks = FieldHooks{};
  fieldHooks.playerSpeed = [](int) { return kDemoSpeedValue; };
  fieldHooks.demoSpawn = spawn;
  fieldHooks.random = random;
  RandomSeed(std::uint32_t(h.seed));
  FieldReset();
  DiceInitAll();
  WalkerInitAll();
  for (int i = players; i < kWalkers; ++i) walkers[i].life = walkers[i].state = 0;
  c.frame = 0;
  c.level = 0;
  SpawnLevelStart();
  // The ready countdown leaves the first walker standing on its start die.
  walkers[0].position[1] = -1000.0f;
  walkers[0].animation = 0;
}

int Score() { return walkers[0].score + walkers[1].score; }

// ---- The planner's round: frames played so far, the inputs, the schedule ------------------------

struct Round {
  Generated* out = nullptr;
  int players = 1;
  int frame = 0;
  std::uint8_t held[kPlayers] = {};
  int draws = 0;           // numbers drawn from the round's stream, so a way back can redraw them
  std::uint32_t seed = 0;
  int pending = -1;        // the spawn list entry due on the next frame
  int lastLink = -100000;  // frame
};
Round round;
// The inputs recorded so far; a way back leaves them, since the frames after it are written again.
ReplayRecording recording;

int SpawnsLeft(int n) { return kDemoSpawnEntries[n] - int(round.out->spawns.size()); }

int CountedRandom(int n) {
  ++round.draws;
  return int(kitMtRand(n));
}

// The spawn hook while planning: the entry the planner asked for rises now, or is dropped when its
// cell was taken meanwhile.
int PlannedSpawn() {
  Round& r = round;
  if (r.pending < 0) return 0;
  const DemoSpawn s = r.out->spawns[std::size_t(r.pending)];
  r.pending = -1;
  if (fieldContext.frame >= kDemoScheduleFrames || !DemoSpawnPlace(s.x, s.y, s.row, s.column)) {
    r.out->spawns.pop_back();
    return 0;
  }
  r.out->schedule[fieldContext.frame] = std::uint8_t(r.out->spawns.size());
  return 1;
}

void Frame() {
  Round& r = round;
  for (int p = 0; p < kPlayers; ++p) ReplayRecord(recording, r.frame, p, p < r.players ? r.held[p] : 0);
  const int before = Score();
  Step(r.frame, r.held);
  if (Score() != before) r.lastLink = r.frame;
  ++r.frame;
}

// Everything a frame of the round changes, kept and put back around a plan that failed.
struct RoundCopy {
  DiceRecord dice[kDiceTable];
  FieldCell cells[kFieldCells][kFieldCells];
  WalkerRecord walker[kWalkers];
  FieldContext context;
  SpawnerState spawn;
  std::uint8_t steal[kWalkers];
  Round planned;
  std::size_t spawns;
  void Save() {
    std::memcpy(dice, diceRecords, sizeof dice);
    std::memcpy(cells, fieldCells, sizeof cells);
    std::memcpy(walker, walkers, sizeof walker);
    context = fieldContext;
    spawn = spawner;
    std::memcpy(steal, stealMarks, sizeof steal);
    planned = round;
    spawns = round.out->spawns.size();
  }
  void Restore() {
    std::memcpy(diceRecords, dice, sizeof dice);
    std::memcpy(fieldCells, cells, sizeof cells);
    std::memcpy(walkers, walker, sizeof walker);
    fieldContext = context;
    spawner = spawn;
    std::memcpy(stealMarks, steal, sizeof steal);
    for (int f = planned.frame; f < round.frame && f < kDemoScheduleFrames; ++f) round.out->schedule[f] = 0;
    round.out->spawns.resize(spawns);
    round = planned;
    RandomSeed(round.seed);
    for (int i = 0; i < round.draws; ++i) kitMtRand(1);
  }
};

// ---- The field as the planner reads it --------------------------------------------------------

bool Inside(int x, int y) { return x >= 1 && x <= kSide && y >= 1 && y <= kSide; }
int DieIn(int x, int y) { return Inside(x, y) ? CellAt(x, y).die : kNoDie; }

bool FloorWalkerIn(int x, int y) {
  for (int p = 0; p < round.players; ++p)
    if (walkers[p].level == 0 && walkers[p].cellX == x && walkers[p].cellY == y) return true;
  return false;
}
bool WalkerIn(int x, int y, int except) {
  for (int p = 0; p < round.players; ++p)
    if (p != except && walkers[p].cellX == x && walkers[p].cellY == y) return true;
  return false;
}
bool FreeCell(int x, int y) {
  return Inside(x, y) && CellAt(x, y).die == kNoDie && CellType(x, y) == kCellFree && !FloorWalkerIn(x, y);
}

// A sinking die the walker can cross at its `step`th step and leave again while it is still in its
// first half, where the walker stands on it as on a standing die.
bool SinkingEarly(int die, int step) {
  const DiceRecord& d = DieRecord(die);
  return d.state == kDieSinkEarly && d.timer > kDiceTimingSlow[kTimeVanish] / 2 + kStepFrames * (step + 1) + kSinkSlack;
}

// The dice of the chain: the vanishing group whose dice carry the highest chain.
struct Target {
  bool member[kDiceRecords] = {};
  int face = 0;
  int size = 0;
  int minTimer = 0;
};

Target FindTarget() {
  Target t;
  int best = kNoDie;
  for (int n = 0; n < kTrialDiceRecords; ++n) {
    const DiceRecord& d = diceRecords[n];
    if ((d.state == kDieSinkEarly || d.state == kDieSinkLate) && d.timer > 60 &&
        (best == kNoDie || d.chain > diceRecords[best].chain || (d.chain == diceRecords[best].chain && d.timer > diceRecords[best].timer)))
      best = n;
  }
  if (best == kNoDie) return t;
  t.face = kDieTop(diceRecords[best].code);
  const int count = LinkGroupCollect(best, t.face);
  t.minTimer = 1 << 30;
  for (int i = 0; i < count; ++i) {
    const DiceRecord& d = diceRecords[linkGroup[i]];
    if (d.state != kDieSinkEarly && d.state != kDieSinkLate) continue;
    t.member[linkGroup[i]] = true;
    ++t.size;
    t.minTimer = std::min(t.minTimer, int(d.timer));
  }
  return t;
}

// The standing dice of one face a group will start from: the largest touching set of them.
Target FindCluster(int face) {
  Target t;
  t.face = face;
  bool seen[kDiceRecords] = {};
  for (int n = 0; n < kTrialDiceRecords; ++n) {
    const DiceRecord& d = diceRecords[n];
    if (seen[n] || (d.state & (kDieStanding | kDieRiseLate)) == 0 || kDieTop(d.code) != face) continue;
    const int count = LinkGroupCollect(n, face);
    for (int i = 0; i < count; ++i) seen[linkGroup[i]] = true;
    if (count <= t.size) continue;
    t = Target{};
    t.face = face;
    t.size = count;
    for (int i = 0; i < count; ++i) t.member[linkGroup[i]] = true;
  }
  return t;
}

// The dice a die landing on (x, y) with top `face` would link, with the die `moved` gone from its
// cell: their count, and whether the target's dice are among them.
struct Landing {
  int count = 0;
  bool target = false;
};

Landing LandAt(int x, int y, int face, int moved, const Target& t) {
  Landing l;
  int qx[64], qy[64];
  bool seen[kFieldCells][kFieldCells] = {};
  qx[0] = x, qy[0] = y, seen[x][y] = true;
  int size = 1;
  for (int j = 0; j < size; ++j)
    for (int dir = 1; dir <= 4; ++dir) {
      const int nx = qx[j] + kStepX[dir], ny = qy[j] + kStepY[dir];
      if (!Inside(nx, ny) || seen[nx][ny]) continue;
      const int die = DieIn(nx, ny);
      if (die == kNoDie || die == moved || DiceLinkFace(die) != face) continue;
      seen[nx][ny] = true;
      qx[size] = nx, qy[size] = ny, ++size;
      if (t.member[die]) l.target = true;
    }
  l.count = size;
  return l;
}

bool BesideVanishing(int x, int y, int moved) {
  for (int dir = 1; dir <= 4; ++dir) {
    const int die = DieIn(x + kStepX[dir], y + kStepY[dir]);
    if (die != kNoDie && die != moved && (DieRecord(die).state & kMaskVanishing) != 0) return true;
  }
  return false;
}

// Whether a walker on a die in `from`'s state may step onto the die `to` (the field's crossing rules,
// kept to the crossings that never leave the walker on the floor).
bool MayStep(int from, int to, int step) {
  const std::uint32_t s = DieRecord(to).state;
  const bool up = s == kDieStanding || s == kDieRiseLate || SinkingEarly(to, step);
  switch (DieRecord(from).state) {
    case kDieStanding: return s == kDieStanding || s == kDieRiseLate;
    case kDieSinkEarly: return up;
    case kDieRiseEarly:
    case kDieRiseLate: return s == kDieStanding || s == kDieRiseLate;
    default: return false;
  }
}

// The walker's shortest way over the dice to every die: the first step's direction chain back.
struct Walk {
  int dist[kFieldCells][kFieldCells];
  int from[kFieldCells][kFieldCells];  // direction that reached the cell
};

Walk WalkFrom(int p) {
  Walk w;
  for (auto& row : w.dist) std::fill(std::begin(row), std::end(row), -1);
  const int sx = walkers[p].cellX, sy = walkers[p].cellY;
  if (walkers[p].level != 1 || !Inside(sx, sy) || walkers[p].dieUnder != DieIn(sx, sy)) return w;
  int qx[64], qy[64], size = 1;
  qx[0] = sx, qy[0] = sy, w.dist[sx][sy] = 0;
  for (int j = 0; j < size; ++j) {
    const int x = qx[j], y = qy[j];
    for (int dir = 1; dir <= 4; ++dir) {
      const int nx = x + kStepX[dir], ny = y + kStepY[dir];
      if (!Inside(nx, ny) || w.dist[nx][ny] >= 0 || DieIn(nx, ny) == kNoDie || WalkerIn(nx, ny, p)) continue;
      if (!MayStep(DieIn(x, y), DieIn(nx, ny), w.dist[x][y] + 1)) continue;
      w.dist[nx][ny] = w.dist[x][y] + 1;
      w.from[nx][ny] = dir;
      qx[size] = nx, qy[size] = ny, ++size;
    }
  }
  return w;
}

std::vector<int> WalkTo(const Walk& w, int x, int y) {
  std::vector<int> dirs;
  while (w.dist[x][y] > 0) {
    const int dir = w.from[x][y];
    dirs.push_back(dir);
    x -= kStepX[dir], y -= kStepY[dir];
  }
  std::reverse(dirs.begin(), dirs.end());
  return dirs;
}

int CodeIndex(std::uint16_t code) {
  for (int i = 0; i < 24; ++i)
    if (kOrientationTable[i / 6][i % 6] == code) return i;
  return 0;
}

// The shortest roll paths that bring the die from its cell to a landing beside the target showing
// its face (or, while the group is still to be made, a 6 beside the standing 6s), one per landing
// cell, landing nowhere on the way where it would link or set off the Happy One.
std::vector<std::vector<int>> Rolls(int die, const Target& t, bool starting, int limit, int most) {
  const DiceRecord& d = diceRecords[die];
  static int dist[kFieldCells][kFieldCells][24];
  static int back[kFieldCells][kFieldCells][24];
  std::memset(dist, -1, sizeof dist);
  bool landed[kFieldCells][kFieldCells] = {};
  std::vector<std::vector<int>> paths;
  struct Node {
    int x, y;
    std::uint16_t code;
  };
  std::vector<Node> queue{{d.cellX, d.cellY, d.code}};
  dist[d.cellX][d.cellY][CodeIndex(d.code)] = 0;
  for (std::size_t j = 0; j < queue.size() && int(paths.size()) < most; ++j) {
    const Node at = queue[j];
    const int here = dist[at.x][at.y][CodeIndex(at.code)];
    if (here >= limit) continue;
    for (int dir = 1; dir <= 4; ++dir) {
      const int nx = at.x + kStepX[dir], ny = at.y + kStepY[dir];
      if (!(FreeCell(nx, ny) || (nx == d.cellX && ny == d.cellY))) continue;
      const std::uint16_t code = nextState(at.code, dir);
      const int k = CodeIndex(code);
      if (dist[nx][ny][k] >= 0) continue;
      const int face = kDieTop(code);
      bool goal = false;
      if (face == 1) {
        if (BesideVanishing(nx, ny, die)) continue;
      } else {
        const Landing l = LandAt(nx, ny, face, die, t);
        goal = face == t.face && (l.target || (starting && t.size == 0));
        if (l.count >= face && !goal) continue;
      }
      dist[nx][ny][k] = here + 1;
      back[nx][ny][k] = dir;
      if (!goal) {
        queue.push_back({nx, ny, code});
        continue;
      }
      // A goal is the end of its path: the die links there.
      if (landed[nx][ny]) continue;
      landed[nx][ny] = true;
      std::vector<int> dirs;
      int x = nx, y = ny;
      std::uint16_t c = code;
      for (int left = here + 1; left > 0; --left) {
        const int bd = back[x][y][CodeIndex(c)];
        dirs.push_back(bd);
        x -= kStepX[bd], y -= kStepY[bd];
        // The code before the roll: the one a roll in bd turns into c.
        for (int i = 0; i < 24; ++i)
          if (nextState(kOrientationTable[i / 6][i % 6], bd) == c) {
            c = kOrientationTable[i / 6][i % 6];
            break;
          }
      }
      std::reverse(dirs.begin(), dirs.end());
      paths.push_back(dirs);
    }
  }
  return paths;
}

// A plan: the walker's steps onto a die, then that die's rolls; or, to reach a die beyond the
// floor, the steps onto a die that ferries the walker (its rolls), the step across onto the die
// to feed, then that die's rolls.
struct Plan {
  int die = kNoDie;
  std::vector<int> steps, ferry;
  int cross = 0;
  std::vector<int> rolls;
  int order = 0;  // cost, then a drawn tie-break
  int Cost() const { return int(steps.size() + ferry.size() + rolls.size()) + (cross != 0 ? 1 : 0); }
};

// The die `n` put in (x, y) showing `code` for as long as it lives: a plan weighed on the field
// as a ferry would leave it.
struct MovedDie {
  int n, fromX, fromY;
  std::uint16_t fromCode;
  MovedDie(int die, int x, int y, std::uint16_t code) : n(die) {
    DiceRecord& d = diceRecords[n];
    fromX = d.cellX, fromY = d.cellY, fromCode = d.code;
    CellAt(fromX, fromY).die = kNoDie;
    CellAt(x, y).die = std::int16_t(n);
    d.cellX = x, d.cellY = y, d.code = code;
  }
  ~MovedDie() {
    DiceRecord& d = diceRecords[n];
    CellAt(d.cellX, d.cellY).die = kNoDie;
    CellAt(fromX, fromY).die = std::int16_t(n);
    d.cellX = fromX, d.cellY = fromY, d.code = fromCode;
  }
};

// Walker p's plans, cheapest first (ties drawn), with up to `landings` landing cells per die.
// Plans that reach dice the walker cannot walk to: a die it can walk to rolls it over the floor
// (landing nowhere it would link) until it stands beside one, which it then feeds.
void Ferries(const Target& t, bool starting, const Walk& w, Lcg& draw, std::vector<Plan>& plans) {
  bool reached[kDiceRecords] = {};
  for (int n = 0; n < kTrialDiceRecords; ++n)
    reached[n] = diceRecords[n].state == kDieStanding && w.dist[diceRecords[n].cellX][diceRecords[n].cellY] >= 0;
  for (int y = 0; y < kTrialDiceRecords; ++y) {
    const DiceRecord& d = diceRecords[y];
    if (!reached[y] || t.member[y]) continue;
    const std::vector<int> walk = WalkTo(w, d.cellX, d.cellY);
    // The ferry's cells, nearest first.
    struct Node {
      int x, y;
      std::uint16_t code;
      std::vector<int> path;
    };
    bool seen[kFieldCells][kFieldCells] = {};
    std::vector<Node> queue{{d.cellX, d.cellY, d.code, {}}};
    seen[d.cellX][d.cellY] = true;
    for (std::size_t j = 0; j < queue.size(); ++j) {
      const Node at = queue[j];
      if (!at.path.empty()) {
        const MovedDie moved(y, at.x, at.y, at.code);
        for (int dir = 1; dir <= 4; ++dir) {
          const int z = DieIn(at.x + kStepX[dir], at.y + kStepY[dir]);
          if (z == kNoDie || z == y || reached[z] || diceRecords[z].state != kDieStanding || t.member[z]) continue;
          reached[z] = true;
          for (const std::vector<int>& rolls : Rolls(z, t, starting, 6, 1)) {
            Plan plan;
            plan.die = z;
            plan.steps = walk;
            plan.ferry = at.path;
            plan.cross = dir;
            plan.rolls = rolls;
            plan.order = plan.Cost() * 64 + draw.Next(64);
            plans.push_back(plan);
          }
        }
      }
      if (at.path.size() >= 6) continue;
      for (int dir = 1; dir <= 4; ++dir) {
        const int nx = at.x + kStepX[dir], ny = at.y + kStepY[dir];
        if (!FreeCell(nx, ny) || seen[nx][ny]) continue;
        const std::uint16_t code = nextState(at.code, dir);
        const int face = kDieTop(code);
        if (face == 1 ? BesideVanishing(nx, ny, y) : LandAt(nx, ny, face, y, t).count >= face) continue;
        seen[nx][ny] = true;
        Node next{nx, ny, code, at.path};
        next.path.push_back(dir);
        queue.push_back(next);
      }
    }
  }
}

int ferryBelow = 0;  // fewer plans than this: ferries are looked for

std::vector<Plan> Plans(int p, const Target& t, bool starting, Lcg& draw, int landings) {
  const Walk w = WalkFrom(p);
  std::vector<Plan> plans;
  for (int n = 0; n < kTrialDiceRecords; ++n) {
    const DiceRecord& d = diceRecords[n];
    if (d.state != kDieStanding || t.member[n]) continue;
    const int walk = w.dist[d.cellX][d.cellY];
    if (walk < 0) continue;
    for (const std::vector<int>& rolls : Rolls(n, t, starting, 10, landings)) {
      Plan plan;
      plan.die = n;
      plan.steps = WalkTo(w, d.cellX, d.cellY);
      plan.rolls = rolls;
      plan.order = plan.Cost() * 64 + draw.Next(64);
      plans.push_back(plan);
    }
  }
  if (int(plans.size()) < ferryBelow) Ferries(t, starting, w, draw, plans);
  std::sort(plans.begin(), plans.end(), [](const Plan& a, const Plan& b) { return a.order < b.order; });
  return plans;
}

// ---- Playing a plan -----------------------------------------------------------------------------

void Idle(int frames) {
  for (int k = 0; k < frames && round.frame < kDemoFrames; ++k) {
    round.held[0] = round.held[1] = 0;
    Frame();
  }
}

// Walker p holds a direction until the walker stands on the die it should, there.
bool StepOnto(int p, int dir) {
  const int x = walkers[p].cellX + kStepX[dir], y = walkers[p].cellY + kStepY[dir];
  const int die = DieIn(x, y);
  for (int k = 0; k < kMoveLimit && round.frame < kDemoFrames; ++k) {
    if (walkers[p].dieUnder == die && walkers[p].cellX == x && walkers[p].cellY == y && walkers[p].level == 1)
      return true;
    round.held[0] = round.held[1] = 0;
    round.held[p] = kInput[dir];
    Frame();
  }
  return false;
}

// Walker p rolls the die under it one cell, releasing the direction on the frame the die lands.
bool Roll(int p, int dir) {
  const int die = walkers[p].dieUnder;
  const DiceRecord& d = DieRecord(die);
  const int x = d.cellX + kStepX[dir], y = d.cellY + kStepY[dir];
  for (int k = 0; k < kMoveLimit && round.frame < kDemoFrames; ++k) {
    if (d.state != kDieRolling && d.cellX == x && d.cellY == y) return walkers[p].dieUnder == die;
    round.held[0] = round.held[1] = 0;
    round.held[p] = kInput[dir];
    Frame();
  }
  return false;
}

bool Play(int p, const Plan& plan) {
  for (int dir : plan.steps)
    if (!StepOnto(p, dir)) return false;
  for (int dir : plan.ferry)
    if (!Roll(p, dir) || DieRecord(walkers[p].dieUnder).state != kDieStanding) return false;
  if (plan.cross != 0 && !StepOnto(p, plan.cross)) return false;
  if (walkers[p].dieUnder != plan.die) return false;
  for (int dir : plan.rolls)
    if (!Roll(p, dir)) return false;
  round.held[p] = 0;
  return true;
}

// ---- Spawning -----------------------------------------------------------------------------------

int RisingDice() { return DiceCountState(kDieRiseEarly | kDieRiseLate); }

void AskSpawn(int x, int y, std::uint16_t code) {
  const int i = CodeIndex(code);
  round.out->spawns.push_back(DemoSpawn{std::uint8_t(x - 1), std::uint8_t(y - 1), std::uint8_t(i / 6), std::uint8_t(i % 6)});
  round.pending = int(round.out->spawns.size()) - 1;
  round.held[0] = round.held[1] = 0;
  Frame();
}

// The code of a feeder rising at (x, y): not a 6 on top while it waits (it would join the group
// without a link of its own), a 6 once rolled in `dir`, and a top no neighbour shows.
std::uint16_t FeederCode(int x, int y, int dir) {
  for (int i = 0; i < 24; ++i) {
    const std::uint16_t c = kOrientationTable[i / 6][i % 6];
    const int top = kDieTop(c);
    if (kDieTop(nextState(c, dir)) != kChainFace || top == kChainFace || top == 1) continue;
    bool near = false;
    for (int d = 1; d <= 4; ++d) near |= DiceLinkFace(DieIn(x + kStepX[d], y + kStepY[d])) == top;
    if (!near) return c;
  }
  return 0;
}

// A die rising one roll from the group, beside a die of it where the walker can step on it.
bool SpawnFeeder(int p, const Target& t) {
  int bestScore = -1, bx = 0, by = 0;
  std::uint16_t bestCode = 0;
  const Walk w = WalkFrom(p);
  for (int x = 1; x <= kSide; ++x)
    for (int y = 1; y <= kSide; ++y) {
      if (!FreeCell(x, y) || WalkerIn(x, y, -1)) continue;
      bool beside = false;
      int reach = 99;
      for (int d = 1; d <= 4; ++d) {
        const int nx = x + kStepX[d], ny = y + kStepY[d];
        const int die = DieIn(nx, ny);
        if (die != kNoDie && t.member[die]) beside = true;
        if (Inside(nx, ny) && w.dist[nx][ny] >= 0) reach = std::min(reach, w.dist[nx][ny]);
      }
      for (int d = 1; d <= 4; ++d) {
        const int ex = x + kStepX[d], ey = y + kStepY[d];
        if (!FreeCell(ex, ey)) continue;
        int touch = 0;
        for (int e = 1; e <= 4; ++e) {
          const int die = DieIn(ex + kStepX[e], ey + kStepY[e]);
          touch += die != kNoDie && t.member[die] ? 1 : 0;
        }
        if (touch == 0) continue;
        const std::uint16_t code = FeederCode(x, y, d);
        if (code == 0) continue;
        const int score = (beside ? 40 : 0) + (reach < 99 ? 20 - reach : 0) + touch;
        if (score > bestScore) bestScore = score, bx = x, by = y, bestCode = code;
      }
    }
  if (bestScore < 0) return false;
  AskSpawn(bx, by, bestCode);
  return true;
}

// A 6 rising beside the cluster of standing 6s (or near the walker when there is none), so that
// the group's first link comes soon.
bool SpawnStarter(int p, const Target& cluster) {
  int bestScore = -1, bx = 0, by = 0;
  for (int x = 1; x <= kSide; ++x)
    for (int y = 1; y <= kSide; ++y) {
      if (!FreeCell(x, y) || WalkerIn(x, y, -1)) continue;
      int touch = 0, other = 0;
      for (int d = 1; d <= 4; ++d) {
        const int die = DieIn(x + kStepX[d], y + kStepY[d]);
        touch += die != kNoDie && cluster.member[die] ? 1 : 0;
        other += die != kNoDie && !cluster.member[die] && DiceLinkFace(die) == kChainFace ? 1 : 0;
      }
      if (other > 0 || (cluster.size > 0 && touch == 0)) continue;
      const int distance = std::abs(x - walkers[p].cellX) + std::abs(y - walkers[p].cellY);
      const int score = touch * 20 + 20 - distance;
      if (score > bestScore) bestScore = score, bx = x, by = y;
    }
  if (bestScore < 0) return false;
  AskSpawn(bx, by, kOrientationTable[0][kChainFace - 1]);
  return true;
}

// A die rising under a walker left on the floor lifts it back onto the dice.
bool SpawnLift(int p) {
  const int x = walkers[p].cellX, y = walkers[p].cellY;
  if (!Inside(x, y) || CellAt(x, y).die != kNoDie || CellType(x, y) != kCellFree) return false;
  AskSpawn(x, y, kOrientationTable[0][2]);
  return true;
}

// ---- The round ----------------------------------------------------------------------------------

// What walker p's turn needs before a plan: a lift from the floor, new dice, the pace. True when
// that took the turn.
bool Prepare(int n, int p, const Tuning& tune, const Target& target, const Target& aim, bool starting, int cheap) {
  if (walkers[p].level != 1 || walkers[p].dieUnder == kNoDie) {
    if (SpawnsLeft(n) > 0 && SpawnLift(p)) return true;
    Idle(6);
    return true;
  }
  if (SpawnsLeft(n) > 0 && RisingDice() < tune.rising) {
    if (starting && aim.face == kChainFace && int(round.out->spawns.size()) < tune.startSpawns && aim.size < kChainFace - 1 &&
        SpawnStarter(p, aim))
      return true;
    if (!starting && cheap < tune.feedBelow && SpawnFeeder(p, target)) return true;
  }
  return false;
}

int Cheap(const std::vector<Plan>& plans) {
  int count = 0, last = kNoDie;
  for (const Plan& plan : plans)
    if (plan.Cost() <= 2 && plan.die != last) ++count, last = plan.die;
  return count;
}

// Plays one plan, waiting first for the pace; false when it did not come out as planned (the
// round is then back where it was).
bool Try(const Plan& plan, int p, const Tuning& tune, const Target& target, bool starting) {
  if (!starting && tune.pace > 0) {
    const int wait = round.lastLink + tune.pace - plan.Cost() * kMoveFrames - round.frame;
    if (wait > 0 && target.minTimer > wait + plan.Cost() * kMoveFrames + kEndMargin) Idle(wait);
  }
  if (round.frame + plan.Cost() * kStepFrames + kEndMargin > kDemoFrames) return false;
  RoundCopy before;
  before.Save();
  if (Play(p, plan)) return true;
  before.Restore();
  return false;
}

// What walker p aims at: the chain's group; with none, the standing 6s to start one from, or, once
// no 6 can be fed and no die is left to rise, the dice of a lower face, for the small links
// that are left.
Target Aim(int n, int p, const Target& target, Lcg& draw, int landings, std::vector<Plan>& plans) {
  if (target.size > 0) {
    plans = Plans(p, target, false, draw, landings);
    return target;
  }
  Target aim = FindCluster(kChainFace);
  plans = Plans(p, aim, true, draw, landings);
  for (int face = kChainFace - 1; face >= 2 && plans.empty() && SpawnsLeft(n) == 0; --face) {
    aim = FindCluster(face);
    plans = Plans(p, aim, true, draw, landings);
  }
  return aim;
}

bool GreedyTurn(int n, int p, const Tuning& tune, Lcg& draw) {
  const Target target = FindTarget();
  const bool starting = target.size == 0;
  std::vector<Plan> plans;
  const Target aim = Aim(n, p, target, draw, 1, plans);
  if (Prepare(n, p, tune, target, aim, starting, Cheap(plans))) return true;
  for (std::size_t i = 0; i < plans.size() && i < 4; ++i)
    if (Try(plans[i], p, tune, target, starting)) return true;
  return false;
}

int LinkCount() { return walkers[0].linkCount + walkers[1].linkCount; }

// The round played on greedily for a while: the score it reaches.
int Rollout(int n, int p, const Tuning& tune, int links, int frames) {
  Lcg draw{std::uint32_t(round.frame) * 7u + 1u};
  const int endLinks = LinkCount() + links, endFrame = std::min(kDemoFrames - 1, round.frame + frames);
  while (LinkCount() < endLinks && round.frame < endFrame) {
    bool done = GreedyTurn(n, p, tune, draw);
    if (!done && round.players == 2) done = GreedyTurn(n, 1 - p, tune, draw);
    if (!done) {
      if (DiceCountState(kMaskVanishing | kDieRiseEarly | kDieRiseLate) == 0) break;
      Idle(6);
    }
    if (round.players == 2 && done) p = 1 - p;
  }
  return Score();
}

// Walker p's turn: the plans it has, each played and then followed greedily for a while, the one
// that led furthest played.
bool Turn(int n, int p, const Tuning& tune, Lcg& draw) {
  const Target target = FindTarget();
  const bool starting = target.size == 0;
  std::vector<Plan> plans;
  const Target aim = Aim(n, p, target, draw, tune.landings, plans);
  if (Prepare(n, p, tune, target, aim, starting, Cheap(plans))) return true;
  if (plans.size() > std::size_t(tune.breadth)) plans.resize(std::size_t(tune.breadth));
  int best = -1, bestValue = -1;
  for (std::size_t i = 0; i < plans.size() && plans.size() > 1; ++i) {
    RoundCopy before;
    before.Save();
    if (Try(plans[i], p, tune, target, starting)) {
      const int value = Rollout(n, round.players == 2 ? 1 - p : p, tune, tune.depth, tune.horizon);
      if (value > bestValue) bestValue = value, best = int(i);
    }
    before.Restore();
  }
  if (plans.size() == 1) best = 0;
  if (best < 0) return false;
  return Try(plans[std::size_t(best)], p, tune, target, starting);
}

// A walker left on a die of the group near the end of its sinking steps over onto the die that
// lasts longest within reach (a standing one, or the group's freshest), so that it is not left on
// the floor.
bool Refresh(int p) {
  const DiceRecord& under = DieRecord(walkers[p].dieUnder);
  if (walkers[p].level != 1 || under.state != kDieSinkEarly || under.timer > kSinkMargin) return false;
  const Walk w = WalkFrom(p);
  int bestX = 0, bestY = 0, best = under.timer + 60;
  for (int x = 1; x <= kSide; ++x)
    for (int y = 1; y <= kSide; ++y) {
      if (w.dist[x][y] <= 0) continue;
      const DiceRecord& d = DieRecord(DieIn(x, y));
      const int life = (d.state == kDieStanding ? 1000 : d.state == kDieSinkEarly ? d.timer : 0) - kStepFrames * w.dist[x][y];
      if (life > best) best = life, bestX = x, bestY = y;
    }
  if (bestX == 0) return false;
  RoundCopy before;
  before.Save();
  for (int dir : WalkTo(w, bestX, bestY))
    if (!StepOnto(p, dir)) {
      before.Restore();
      return false;
    }
  round.held[p] = 0;
  return true;
}

void Plan(int n, const Tuning& tune) {
  Lcg draw{std::uint32_t(kDemoSeeds[n]) * 31u};
  int p = 0;
  while (round.frame < kDemoFrames - 1) {
    for (int q = 0; q < round.players; ++q) Refresh(q);
    bool done = Turn(n, p, tune, draw);
    if (!done && round.players == 2) done = Turn(n, 1 - p, tune, draw);
    if (!done) Idle(6);
    if (round.players == 2 && done) p = 1 - p;
  }
  Idle(kDemoFrames - round.frame);
}

// The round again from its start, with only the recorded inputs and the schedule, as the game
// plays it.
const Generated* playback = nullptr;
int ScheduledSpawn() {
  const TrialDemo demo{nullptr, playback->schedule, playback->spawns.data(), int(playback->spawns.size())};
  const DemoSpawn* due = DemoSpawnDue(demo, fieldContext.frame);
  if (due == nullptr) return 0;
  DemoSpawnPlace(due->x, due->y, due->row, due->column);
  return 1;
}

int Playback(int n, const Generated& g, const ReplayRecording& r, int (&bestChain)[kPlayers]) {
  playback = &g;
  RoundStart(Header(n), kDemoPlayers[n], ScheduledSpawn, nullptr);
  for (int f = 0; f < kDemoFrames; ++f) {
    const std::uint8_t held[kPlayers] = {ReplayInput(r, f, 0), ReplayInput(r, f, 1)};
    Step(f, held);
  }
  TrialRoundValues v;
  v.players = kDemoPlayers[n];
  v.limited = true;
  v.frames = kDemoFrames;
  for (int p = 0; p < kPlayers; ++p) v.score[p] = walkers[p].score, v.bestChain[p] = bestChain[p] = walkers[p].bestChain;
  playback = nullptr;
  return TrialRetStatus(3, v);
}

// The tunings tried per demonstration (start spawns, feed spawns below, pace, rising, landings,
// breadth, depth, horizon, ferries below), and the score each demonstration is known for; the
// play that comes nearest to it is kept. The plays are chaotic, one die landing elsewhere changing
// all that follows, so the list is a spread found by trying many: the one-player round's best
// plays stop a few dice short of feeding all 40 into its group, the two-player round's spread
// from 250,000 to past 900,000.
const std::vector<Tuning> kTuningList[kDemoCount] = {
    {{5, 1, 0, 2, 3, 12, 40, 3000, 3}, {5, 2, 0, 2, 1, 8, 40, 3000, 4}},
    {{5, 3, 110, 2, 2, 8, 16, 1200, 10},
     {5, 4, 115, 3, 2, 12, 16, 800, 3},
     {5, 4, 140, 2, 3, 8, 12, 1000, 3},
     {5, 2, 110, 2, 3, 8, 12, 1000, 3}},
};
constexpr int kKnownScore[kDemoCount] = {108360, 541339};

Generated Make(int n, const Tuning& tune) {
  Generated g;
  round = Round{};
  round.out = &g;
  round.players = kDemoPlayers[n];
  round.seed = std::uint32_t(kDemoSeeds[n]);
  ReplayHeader h = Header(n);
  RoundStart(h, kDemoPlayers[n], PlannedSpawn, CountedRandom);
  recording = ReplayRecording{};
  recording.seed = h.seed;
  ferryBelow = tune.ferryBelow;
  Plan(n, tune);
  const int planned = Score();
  // The list always holds its full number of entries; those never scheduled are never due.
  while (int(g.spawns.size()) < kDemoSpawnEntries[n]) g.spawns.push_back(DemoSpawn{0, 0, 0, 0});
  const ReplayRecording rec = recording;
  g.score = Playback(n, g, rec, g.bestChain);
  if (g.score != planned) std::fprintf(stderr, "demonstration %d: planned %d, played back %d\n", n + 1, planned, g.score);
  h.resultValue = g.score;
  DemoImageWrite(g.image.data(), h, kRecordedOn, rec);
  return g;
}

void Bytes(std::FILE* out, const char* name, const std::uint8_t* data, std::size_t size) {
  std::fprintf(out, "const std::uint8_t %s[%zu] = {", name, size);
  for (std::size_t i = 0; i < size; ++i) std::fprintf(out, "%s%u,", i % 32 == 0 ? "\n" : "", data[i]);
  std::fprintf(out, "};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dicer_demo_gen OUTPUT.cpp\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "// Generated by dicer_demo_gen: TRIAL's demonstrations.\n#include \"games/dicer/trial/demo.h\"\n\nnamespace {\n");
  for (int n = 0; n < kDemoCount; ++n) {
    static Generated g, other;
    g.score = -1;
    for (const Tuning& tune : kTuningList[n]) {
      other = Make(n, tune);
      if (g.score < 0 || std::abs(other.score - kKnownScore[n]) < std::abs(g.score - kKnownScore[n])) g = other;
    }
    const std::string i = std::to_string(n);
    Bytes(out, ("kImage" + i).c_str(), g.image.data(), g.image.size());
    Bytes(out, ("kSchedule" + i).c_str(), g.schedule, sizeof g.schedule);
    std::fprintf(out, "const DemoSpawn kSpawns%d[%zu] = {", n, g.spawns.size());
    for (const DemoSpawn& s : g.spawns) std::fprintf(out, "{%u, %u, %u, %u},", s.x, s.y, s.row, s.column);
    std::fprintf(out, "};\n// Demonstration %d ends with the score %d.\n", n + 1, g.score);
    std::printf("demonstration %d: score %d, best chains %d and %d\n", n + 1, g.score, g.bestChain[0], g.bestChain[1]);
  }
  std::fprintf(out, "}  // namespace\n\nconst TrialDemo kTrialDemos[kDemoCount] = {\n");
  for (int n = 0; n < kDemoCount; ++n) std::fprintf(out, "    {kImage%d, kSchedule%d, kSpawns%d, %d},\n", n, n, n, kDemoSpawnEntries[n]);
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
