// One play frame of the rules with two ships, 12 enemies on the field, 8 ship shots and 15 enemy
// shells, over a world that only records (no rasterisation). Goal: under 1 ms, 3 % of the 33.3 ms
// frame.
#include <benchmark/benchmark.h>

#include "games/shooting/tests/stg_fixture.h"

namespace {

// Keeps the field full: a fresh wave of one group of 12 when the last one ended, every free shell
// launched from an enemy.
void Crowd(StgFixture& f) {
  StgEnemyManager& m = *f.game->enemies;
  if (m.state != 1 || m.launched == 0) {
    m.wave = 10;  // the next is formation 12: one group of 12
    m.NextWave();
  }
  for (StgShot* shell : m.shells) {
    if (shell->IsFree()) shell->Launch(m.enemy[0].position, 10);
  }
}

void PlayFrame(benchmark::State& state) {
  StgFixture f(1);
  f.world.randomValue = 0;  // every firing moment fires
  f.RunToPlay();
  const StgPad pads[2] = {{kStgCircle | kStgRight, 0}, {kStgSquare | kStgLeft, 0}};
  for (auto _ : state) {
    if (f.game->framesLeft < 10) f.game->framesLeft = 1800;
    Crowd(f);
    f.world.sprites.clear();
    f.world.ses.clear();
    f.game->Step(pads);
  }
  // What the last frame had on the field, to show the load is the one aimed at.
  int enemies = 0, shots = 0, shells = 0;
  for (const StgEnemy& e : f.game->enemies->enemy) enemies += e.state != 0;
  for (StgPlayer* ship : f.game->players)
    for (const StgShot* shot : ship->shots) shots += !shot->IsFree();
  for (const StgShot* shell : f.game->enemies->shells) shells += !shell->IsFree();
  state.counters["enemies"] = enemies;
  state.counters["shots"] = shots;
  state.counters["shells"] = shells;
}
BENCHMARK(PlayFrame);

}  // namespace
