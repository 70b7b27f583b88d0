// The generator of TRIAL's two demonstrations. Each is a LIMITED round at the demonstration's slow
// timings, played through the real field rules by a simple planner: every few frames each walker
// either heads for the nearest standing die (from the floor) or rolls the die it stands on in a
// direction that stays on the field. New dice come from a schedule the generator draws as it
// plays (one spawn every 10,700 / entries frames, into a free cell), which the game then plays
// back in place of the random spawner. The header stores the score the round reached, so a
// playback that follows the same rules ends with it.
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
};

Generated* current = nullptr;
Lcg spawnDraw{1};
int spawnEntries = 0;

bool CellFree(int x, int y) { return CellAt(x, y).die == kNoDie; }

// The generator's spawn hook: at the planned frames a die rises in a free cell, and the schedule
// keeps the entry for the game.
int ScheduleSpawn() {
  Generated& g = *current;
  const int f = fieldContext.frame;
  const int made = int(g.spawns.size());
  if (made >= spawnEntries || f >= kDemoScheduleFrames) return 0;
  const int due = kFirstSpawn + made * ((kDemoFrames - 100) / spawnEntries);
  if (f < due) return 0;
  std::vector<std::pair<int, int>> free;
  for (int y = 1; y <= kSide; ++y)
    for (int x = 1; x <= kSide; ++x)
      if (CellFree(x, y)) free.push_back({x, y});
  if (free.empty()) return 0;
  const auto [x, y] = free[spawnDraw.Next(int(free.size()))];
  const DemoSpawn s{std::uint8_t(x - 1), std::uint8_t(y - 1), std::uint8_t(spawnDraw.Next(4)), std::uint8_t(spawnDraw.Next(6))};
  g.spawns.push_back(s);
  g.schedule[f] = std::uint8_t(g.spawns.size());
  DemoSpawnPlace(s.x, s.y, s.row, s.column);
  return 1;
}

int NearestDie(const WalkerRecord& w, int& tx, int& ty) {
  int best = 1 << 30;
  for (int n = 0; n < kTrialDiceRecords; ++n) {
    const DiceRecord& d = diceRecords[n];
    if (d.state != kDieStanding || d.cellX <= 0) continue;
    const int dist = std::abs(d.cellX - w.cellX) + std::abs(d.cellY - w.cellY);
    if (dist > 0 && dist < best) best = dist, tx = d.cellX, ty = d.cellY;
  }
  return best;
}

std::uint8_t Towards(const WalkerRecord& w, int tx, int ty, Lcg& draw) {
  const int dx = tx - w.cellX, dy = ty - w.cellY;
  const bool alongX = dy == 0 || (dx != 0 && draw.Next(2) == 0);
  if (alongX) return dx > 0 ? kRight : kLeft;
  return dy > 0 ? kUp : kDown;
}

// Standing dice next to (x, y), other than the one at (fromX, fromY), that show `face` on top.
int Matches(int x, int y, int fromX, int fromY, int face) {
  static const int kNext[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  int n = 0;
  for (const auto& d : kNext) {
    const int nx = x + d[0], ny = y + d[1];
    if ((nx == fromX && ny == fromY) || nx < 1 || ny < 1 || nx > kSide || ny > kSide) continue;
    const int die = CellAt(nx, ny).die;
    if (die != kNoDie && diceRecords[die].state == kDieStanding && kDieTop(diceRecords[die].code) == face) ++n;
  }
  return n;
}

// On a die: the roll (into a free cell) that lands its new top face next to the most dice
// showing it, ties drawn; without a free cell, any way that stays on the field.
std::uint8_t Roll(const WalkerRecord& w, Lcg& draw) {
  // Roll directions 1 up (+y), 2 right (+x), 3 down, 4 left, and the input bits that walk them.
  static const int kStep[5][2] = {{0, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}};
  static const std::uint8_t kBits[5] = {0, kUp, kRight, kDown, kLeft};
  const int die = w.dieUnder;
  std::uint8_t best[4];
  int count = 0, bestValue = -1;
  for (int d = 1; d <= 4; ++d) {
    const int x = w.cellX + kStep[d][0], y = w.cellY + kStep[d][1];
    if (x < 1 || y < 1 || x > kSide || y > kSide) continue;
    int value = 0;
    if (die >= 0 && die < kNoDie && CellAt(x, y).die == kNoDie) {
      const int face = kDieTop(nextState(diceRecords[die].code, d));
      value = 1 + 4 * Matches(x, y, w.cellX, w.cellY, face);
    }
    if (value > bestValue) bestValue = value, count = 0;
    if (value == bestValue) best[count++] = kBits[d];
  }
  return count == 0 ? 0 : best[draw.Next(count)];
}

std::uint8_t Plan(int p, Lcg& draw) {
  const WalkerRecord& w = walkers[p];
  if (w.state == kWalkerOut) return 0;
  if (draw.Next(8) == 0) return 0;  // a pause now and then
  if (w.level == 0) {
    int tx = 0, ty = 0;
    if (NearestDie(w, tx, ty) < (1 << 30)) return Towards(w, tx, ty, draw);
  }
  return Roll(w, draw);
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

Generated Make(int n) {
  Generated g;
  current = &g;
  spawnDraw = Lcg{std::uint32_t(kDemoSeeds[n]) * 7u + 1u};
  spawnEntries = kDemoSpawnEntries[n];
  ReplayHeader h = Header(n);
  RoundStart(h, kDemoPlayers[n]);
  ReplayRecording r;
  r.seed = h.seed;
  Lcg plan{std::uint32_t(kDemoSeeds[n])};
  std::uint8_t held[kPlayers] = {};
  for (int f = 0; f < kDemoFrames; ++f) {
    for (int p = 0; p < kPlayers; ++p) {
      if (f % kDecideEvery == 0) held[p] = Plan(p, plan);
      const std::uint8_t byte = p < kDemoPlayers[n] ? held[p] : 0;
      ReplayRecord(r, f, p, byte);
      fieldContext.padHeld[p] = ReplayHeldWord(byte);
    }
    WalkerUpdateAll();
    fieldContext.frame = f;
    DiceSpawn();
    DiceUpdateAll();
    if (DiceCountState(kMaskVanishing) == 0) walkers[0].chain = walkers[1].chain = 0;
  }
  // The list always holds its full number of entries; those the field had no room for are never due.
  while (int(g.spawns.size()) < spawnEntries) g.spawns.push_back(DemoSpawn{0, 0, 0, 0});
  TrialRoundValues v;
  v.players = kDemoPlayers[n];
  v.limited = true;
  v.frames = kDemoFrames;
  for (int p = 0; p < kPlayers; ++p) v.score[p] = walkers[p].score, v.bestChain[p] = walkers[p].bestChain;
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
    const Generated g = Make(n);
    const std::string i = std::to_string(n);
    Bytes(out, ("kImage" + i).c_str(), g.image.data(), g.image.size());
    Bytes(out, ("kSchedule" + i).c_str(), g.schedule, sizeof g.schedule);
    std::fprintf(out, "const DemoSpawn kSpawns%d[%zu] = {", n, g.spawns.size());
    for (const DemoSpawn& s : g.spawns) std::fprintf(out, "{%u, %u, %u, %u},", s.x, s.y, s.row, s.column);
    std::fprintf(out, "};\n// Demonstration %d ends with the score %d.\n", n + 1, g.score);
    std::printf("demonstration %d: score %d, %zu spawns\n", n + 1, g.score, g.spawns.size());
  }
  std::fprintf(out, "}  // namespace\n\nconst TrialDemo kTrialDemos[kDemoCount] = {\n");
  for (int n = 0; n < kDemoCount; ++n) std::fprintf(out, "    {kImage%d, kSchedule%d, kSpawns%d, %d},\n", n, n, n, kDemoSpawnEntries[n]);
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
