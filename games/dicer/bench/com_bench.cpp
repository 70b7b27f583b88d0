// The computer player's cost with the field rules: a BATTLE frame whose COM plans at a cell centre
// on a crowded field (67 records), and a WARS frame with four COMs. The budget of each is 1 ms,
// 3 % of a 33.3 ms frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "games/dicer/battle/battle.h"
#include "games/dicer/battle/com.h"
#include "games/dicer/field/tests/harness.h"

namespace {

struct Saved {
  DiceRecord dice[kDiceTable];
  FieldCell cells[kFieldCells][kFieldCells];
  WalkerRecord walkers[kWalkers];
  ComState com;
};

void Save(Saved& s) {
  std::memcpy(s.dice, diceRecords, sizeof s.dice);
  std::memcpy(s.cells, fieldCells, sizeof s.cells);
  std::memcpy(s.walkers, walkers, sizeof s.walkers);
  s.com = com;
}

void Restore(const Saved& s) {
  std::memcpy(diceRecords, s.dice, sizeof s.dice);
  std::memcpy(fieldCells, s.cells, sizeof s.cells);
  std::memcpy(walkers, s.walkers, sizeof s.walkers);
  com = s.com;
}

// Standing dice of random faces on every cell but `free` of them (one in seven).
void Crowd(int side, int records) {
  int n = 0;
  for (int x = 1; x <= side; ++x)
    for (int y = 1; y <= side; ++y)
      if ((x * 3 + y * 5) % 7 != 0 && n < records) DicePlace(n++, x, y, kOrientationTable[RandomInt(4)][RandomInt(6)], 0);
}

void ComOn(int n, int x, int y, int code) {
  if (CellAt(x, y).die == kNoDie) {
    int d = 0;
    while (diceRecords[d].state != kDieEmpty) ++d;
    DicePlace(d, x, y, 0x123, 0);
  }
  PutWalker(n, x, y);
  ComSetup(n, code);
  com.record[n].started = 1;
}

// An empty cell for a walker on the floor.
void Clear(int x, int y) {
  if (CellAt(x, y).die != kNoDie) DiceClear(CellAt(x, y).die);
  FieldCellClear(x, y);
}

void Frame(const Saved& s) {
  Restore(s);
  WalkerUpdateAll();
  DiceUpdateAll();
}

void BattleComFrame(benchmark::State& state) {
  FieldSetup setup;
  setup.modeKind = kFieldBattle;
  setup.width = setup.height = 8;
  setup.walkers = 2;
  setup.records = 67;
  FieldTestReset(setup);
  ComConnectHooks();
  RandomSeed(3);
  Crowd(8, 60);
  battleRights = BattleRights{};
  BTrightsReset();
  battleRights.square[0][1] = 2, battleRights.square[0][2] = 3, battleRights.square[0][3] = 4;  // the crush is tried
  comContext.battleWins[0] = 9;  // level 5: every face aimed at
  ComInit();
  fieldContext.frame = 100;
  Clear(1, 7);
  PutWalker(0, 1, 7);  // on the floor: the crush target
  ComOn(1, 5, 5, kComBattleCode);
  Saved saved;
  Save(saved);
  for (auto _ : state) Frame(saved);
  // The COM's direction and the search nodes of its crush path: the frame did plan.
  state.counters["direction"] = com.record[1].direction;
  state.counters["nodes"] = com.nodeCount;
}
BENCHMARK(BattleComFrame)->Unit(benchmark::kMicrosecond);

void WarsFourComsFrame(benchmark::State& state) {
  FieldSetup setup;
  setup.modeKind = kFieldWars;
  setup.width = setup.height = 10;
  setup.walkers = 5;
  setup.records = 100;
  FieldTestReset(setup);
  ComConnectHooks();
  RandomSeed(5);
  Crowd(10, 80);
  comContext.warsWins[0] = 3;  // two-roll plans allowed
  ComInit();
  fieldContext.frame = 100;
  Clear(1, 10);
  PutWalker(0, 1, 10);  // on the floor: the chasers' target
  for (int n = 1; n < kWalkers; ++n) ComOn(n, 2 + 2 * n, 2 + n, kComWarsCode + n);
  for (ComMemory& m : com.memory) m.chaseDelay = 0;
  Saved saved;
  Save(saved);
  for (auto _ : state) Frame(saved);
  state.counters["thinks"] = com.warsThinks;
  state.counters["nodes"] = com.nodeCount;
}
BENCHMARK(WarsFourComsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
