// The generator of TRIAL's two demonstrations. Each is a LIMITED round at the demonstration's slow
// timings, played through the real field rules by a planner that searches ahead: every few
// frames each walker takes the input whose next choices, played ahead through the same rules,
// score most, a vanishing die counting for a little (a chain kept going). New dice come from a
// schedule the generator draws as it plays (the one-player round's 17 early, the two-player
// round's 125 evenly): beside a vanishing group and showing its face when there is one
// (a chain to feed), else in a free cell showing the face most dice show; the game plays the
// schedule back in place of the random spawner. The best of a few drawn plays is kept.
// The header stores the score the round reached, so a playback that follows the same rules ends
// with it.
//
// The round is set up as TRIAL's round start does it (7 x 7 field, 2 walkers, 52 dice records,
// the settings' start dice and speeds, the random stream seeded with the demonstration's seed),
// and each play frame runs as the game runs it: the players' held words from their input bytes,
// the walkers, then the spawner, the dice and the chain reset. Writes a C++ source with the data.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "games/dicer/field/field.h"
#include "games/dicer/trial/demo.h"
#include "games/dicer/trial/replay.h"
#include "games/dicer/trial/trial.h"

namespace {

constexpr int kDemoFrames = 10800;   // play frames of a demonstration
constexpr int kFirstSpawn = 60;      // frames
constexpr int kDecideEvery = 12;     // frames between the planner's choices
constexpr int kSide = 7, kPlayers = 2, kTrialDiceRecords = 52;
constexpr int kFieldDice = kSide * kSide;
constexpr int kFeedWait = 1500;  // frames
constexpr std::uint8_t kRecordedOn[kDemoDateBytes] = {0xEA, 0x07, 12, 1, 12, 0, 0};  // 2026-12-01 12:00:00
enum : std::uint8_t { kUp = 0x01, kRight = 0x02, kDown = 0x04, kLeft = 0x08 };

// The planner's own numbers, apart from the round's random stream.
struct Lcg {
  std::uint32_t state;
  int Next(int n) {
    state = state * 1103515245u + 12345u;
    return int((state >> 16) % std::uint32_t(n));
  }
};

struct Generated {
  std::vector<std::uint8_t> image = std::vector<std::uint8_t>(kDemoBytes);
  std::uint8_t schedule[kDemoScheduleFrames] = {};
  std::vector<DemoSpawn> spawns;
  int score = 0;
  int bestChain[kPlayers] = {};
};

Generated* current = nullptr;
Lcg spawnDraw{1};
int spawnEntries = 0;

bool CellFree(int x, int y) { return CellAt(x, y).die == kNoDie; }

// The top face most standing dice show (2 to 6), so that new dice make bigger groups.
int CommonFace() {
  int count[7] = {};
  for (int n = 0; n < kTrialDiceRecords; ++n)
    if (diceRecords[n].state == kDieStanding) ++count[kDieTop(diceRecords[n].code) % 7];
  int best = 6;
  for (int f = 2; f <= 6; ++f)
    if (count[f] > count[best]) best = f;
  return best;
}

// The generator's spawn hook: at the planned frames a die rises in a free cell, and the schedule
// keeps the entry for the game.

int ScheduleSpawn() {
  Generated& g = *current;
  const int f = fieldContext.frame;
  const int made = int(g.spawns.size());
  if (made >= spawnEntries || f >= kDemoScheduleFrames) return 0;
  // A short list rises whole at the start, a field of dice to chain; a long one comes evenly.
  const int due = spawnEntries > kFieldDice ? kFirstSpawn + made * ((kDemoFrames - 100) / spawnEntries) : kFirstSpawn;
  if (f < due) return 0;
  std::vector<std::pair<int, int>> free;
  for (int y = 1; y <= kSide; ++y)
    for (int x = 1; x <= kSide; ++x)
      if (CellFree(x, y)) free.push_back({x, y});
  if (free.empty()) return 0;
  // Beside a vanishing group, showing its face, when there is one: a chain waiting to be made.
  int face = CommonFace();
  std::vector<std::pair<int, int>> beside;
  for (const auto& [x, y] : free)
    for (int d = 1; d <= 4; ++d) {
      const DiceRecord& next = DieRecord(CellAt(x + kStepX[d], y + kStepY[d]).die);
      if (next.state == kDieSinkEarly) beside.push_back({x, y}), face = kDieTop(next.code);
    }
  // The short list's dice wait a while for a chain to feed before they rise anywhere.
  if (beside.empty() && spawnEntries <= kFieldDice && f < kFirstSpawn + kFeedWait) return 0;
  const std::vector<std::pair<int, int>>& from = beside.empty() ? free : beside;
  const auto [x, y] = from[spawnDraw.Next(int(from.size()))];
  const DemoSpawn s{std::uint8_t(x - 1), std::uint8_t(y - 1), std::uint8_t(spawnDraw.Next(4)), std::uint8_t(face - 1)};
  g.spawns.push_back(s);
  g.schedule[f] = std::uint8_t(g.spawns.size());
  DemoSpawnPlace(s.x, s.y, s.row, s.column);
  return 1;
}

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

// Everything a frame of the round changes, kept and put back around a look ahead.
struct RoundCopy {
  DiceRecord dice[kDiceTable];
  FieldCell cells[kFieldCells][kFieldCells];
  WalkerRecord walker[kWalkers];
  FieldContext context;
  SpawnerState spawn;
  std::uint8_t steal[kWalkers];
  void Save() {
    std::memcpy(dice, diceRecords, sizeof dice);
    std::memcpy(cells, fieldCells, sizeof cells);
    std::memcpy(walker, walkers, sizeof walker);
    context = fieldContext;
    spawn = spawner;
    std::memcpy(steal, stealMarks, sizeof steal);
  }
  void Restore() const {
    std::memcpy(diceRecords, dice, sizeof dice);
    std::memcpy(fieldCells, cells, sizeof cells);
    std::memcpy(walkers, walker, sizeof walker);
    fieldContext = context;
    spawner = spawn;
    std::memcpy(stealMarks, steal, sizeof steal);
  }
};

Lcg aheadDraw{7};
int AheadRandom(int n) { return aheadDraw.Next(n); }
int NoSpawn() { return 0; }

int Score() { return walkers[0].score + walkers[1].score; }

// The planner: every few frames each walker takes the input whose next two choices, played ahead
// through the rules (with no new dice and a stream of its own), score the most once their rolls
// have landed; a walker on a die is worth a little, since only it can roll. Ties go to a draw.
constexpr std::uint8_t kChoices[5] = {0, kUp, kRight, kDown, kLeft};
constexpr int kSettleFrames = 24;
// Per demonstration: the worth of a vanishing die (a chain kept going) and the choices played ahead.
constexpr double kKeepAlive[kDemoCount] = {1.0, 5.0};
constexpr int kDepth[kDemoCount] = {3, 3};
int plans = 0, depth = 0;  // 5 to the depth
double keepAlive = 0;
constexpr int kAttempts[kDemoCount] = {8, 1};

std::uint8_t Plan(int p, int f, std::uint8_t (&held)[kPlayers], Lcg& draw) {
  static RoundCopy now;
  now.Save();
  const FieldHooks hooks = fieldHooks;
  fieldHooks.demoSpawn = NoSpawn;
  fieldHooks.random = AheadRandom;
  const int before = Score();
  double best = -1;
  std::uint8_t choice = 0;
  const std::uint8_t keep = held[p];
  for (int plan = 0; plan < plans; ++plan) {
    std::uint8_t ahead[kPlayers] = {held[0], held[1]};
    int t = f;
    for (int k = 0; k < depth * kDecideEvery + kSettleFrames && t < kDemoFrames; ++k, ++t) {
      int pick = plan;
      for (int d = 0; d < k / kDecideEvery; ++d) pick /= 5;
      ahead[p] = k < depth * kDecideEvery ? kChoices[pick % 5] : 0;
      Step(t, ahead);
    }
    const double value = (Score() - before) + (walkers[p].level == 1 ? 0.5 : 0.0) +
                         keepAlive * DiceCountState(kMaskVanishing) + draw.Next(100) / 1000.0;
    if (value > best) best = value, choice = kChoices[plan % 5];
    now.Restore();
  }
  fieldHooks = hooks;
  held[p] = keep;
  return choice;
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

void RoundStart(const ReplayHeader& h, int players) {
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
  fieldHooks.demoSpawn = ScheduleSpawn;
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

Generated Make(int n, int attempt) {
  Generated g;
  current = &g;
  spawnDraw = Lcg{std::uint32_t(kDemoSeeds[n] + attempt) * 7u + 1u};
  aheadDraw = Lcg{7u + std::uint32_t(attempt)};
  spawnEntries = kDemoSpawnEntries[n];
  depth = kDepth[n];
  keepAlive = kKeepAlive[n];
  plans = 1;
  for (int d = 0; d < depth; ++d) plans *= 5;
  ReplayHeader h = Header(n);
  RoundStart(h, kDemoPlayers[n]);
  ReplayRecording r;
  r.seed = h.seed;
  Lcg plan{std::uint32_t(kDemoSeeds[n]) + 7919u * std::uint32_t(attempt)};
  std::uint8_t held[kPlayers] = {};
  for (int f = 0; f < kDemoFrames; ++f) {
    for (int p = 0; p < kDemoPlayers[n]; ++p)
      if (f % kDecideEvery == 0) held[p] = Plan(p, f, held, plan);
    for (int p = 0; p < kPlayers; ++p) ReplayRecord(r, f, p, held[p]);
    Step(f, held);
  }
  // The list always holds its full number of entries; those the field had no room for are never due.
  while (int(g.spawns.size()) < spawnEntries) g.spawns.push_back(DemoSpawn{0, 0, 0, 0});
  TrialRoundValues v;
  v.players = kDemoPlayers[n];
  v.limited = true;
  v.frames = kDemoFrames;
  for (int p = 0; p < kPlayers; ++p) v.score[p] = walkers[p].score, v.bestChain[p] = g.bestChain[p] = walkers[p].bestChain;
  g.score = TrialRetStatus(3, v);
  h.resultValue = g.score;
  DemoImageWrite(g.image.data(), h, kRecordedOn, r);
  current = nullptr;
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
    // The planner's ties and the spawns' cells are drawn: the best of a few draws is kept.
    Generated g = Make(n, 0);
    for (int attempt = 1; attempt < kAttempts[n]; ++attempt) {
      Generated other = Make(n, attempt);
      if (other.score > g.score) g = std::move(other);
    }
    const std::string i = std::to_string(n);
    Bytes(out, ("kImage" + i).c_str(), g.image.data(), g.image.size());
    Bytes(out, ("kSchedule" + i).c_str(), g.schedule, sizeof g.schedule);
    std::fprintf(out, "const DemoSpawn kSpawns%d[%zu] = {", n, g.spawns.size());
    for (const DemoSpawn& s : g.spawns) std::fprintf(out, "{%u, %u, %u, %u},", s.x, s.y, s.row, s.column);
    std::fprintf(out, "};\n// Demonstration %d ends with the score %d.\n", n + 1, g.score);
    std::printf("demonstration %d: score %d, %zu spawns, best chains %d and %d\n", n + 1, g.score, g.spawns.size(),
                g.bestChain[0], g.bestChain[1]);
  }
  std::fprintf(out, "}  // namespace\n\nconst TrialDemo kTrialDemos[kDemoCount] = {\n");
  for (int n = 0; n < kDemoCount; ++n) std::fprintf(out, "    {kImage%d, kSchedule%d, kSpawns%d, %d},\n", n, n, n, kDemoSpawnEntries[n]);
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
