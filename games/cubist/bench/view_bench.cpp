// One three-player frame of the 3D view's model calls: 270 cube placements (a rolling wave moves
// every cube each frame), 100 mark placements and three figures, each through the change test;
// without a world, so the rasterising is not part of it. The goal is under 1 ms a frame, 3 % of
// the 33.3 ms of a frame.
#include <benchmark/benchmark.h>

#include "games/cubist/game/cubist_game.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/tests/disc_archives.h"
#include "games/cubist/view/cubist_v3d.h"

namespace {

void ViewFrame(benchmark::State& state) {
  if (!RegisterDiscArchives()) {
    state.SkipWithError("no disc archives");
    return;
  }
  gApp = new DUZAZOVIZav();
  playerCount = 3;
  CubistResetOptions();
  cubist_v3d_tables_clear();
  cubist_v3d_set_player_slots(0, 3);
  cubist_v3d_etc_init(0);
  for (int p = 0; p < 3; ++p) {
    cubist_v3d_etc_init(p);
    cubist_v3d_player_new(p, p);
    for (int s = 0; s < kViewCubeSlots; ++s) cubist_v3d_cube_new(p, s % 3, s);
  }
  int frame = 0;
  for (auto _ : state) {
    const float roll = float(frame % 25) * 4.0f;
    for (int p = 0; p < 3; ++p) {
      for (int s = 0; s < kViewCubeSlots; ++s) {
        cubist_v3d_cube_pos(p, s, float(s % 9) * 100 - 450, -roll, 2000 - float(s / 9) * 100 - roll);
        cubist_v3d_cube_rot(p, s, roll * 0.01f, 0, 0);
      }
      cubist_v3d_mark_blue(p, -100, 900);
      for (int n = 0; n < 16; ++n) {
        cubist_v3d_mark_red(p, n, n * 100 - 450, 1000);
        cubist_v3d_mark_green(p, n, n * 100 - 450, 1100);
      }
      cubist_v3d_player_pos(p, float(frame % 100), 0, 800);
      cubist_v3d_player_rot(p, float(frame % 4) * 1.57f);
      cubist_v3d_player_pose(p, (frame / 30) % 7);
    }
    cubist_v3d_mark_blue(0, -200, 800);
    ++frame;
  }
  cubist_v3d_player_term(1);
  for (int p = 2; p >= 0; --p) cubist_v3d_etc_term(p);
  cubist_v3d_cube_termZZZ();
  delete gApp;
  gApp = nullptr;
}
BENCHMARK(ViewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
