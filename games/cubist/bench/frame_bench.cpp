// One frame of three stages playing 9 x 10 questions: their update and draw tasks, the follow
// camera and the heads-up display queued on the 2D frame (the rasterising of a world is not part
// of it). The goal is under 2 ms a frame, 6 % of the 33.3 ms of a frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/graphics/v2dbase.h"
#include "games/cubist/game/cubist_game.h"
#include "games/cubist/hud/cubist_display.h"
#include "games/cubist/hud/cubist_hud.h"
#include "games/cubist/net/cubist_pad.h"
#include "games/cubist/stage/cubist_stage.h"
#include "games/cubist/tests/disc_archives.h"
#include "games/cubist/view/cubist_v3d.h"

namespace {

// A stage of kind 33 (9 wide, 37 long) with a fresh 9 x 10 question in play.
void StartQuestion(Stage* s) {
  s->width = 9;
  s->widthCopy = 9;
  s->rows = 37;
  s->xMax = 450;
  s->xMin = -450;
  s->zBack = 2000;
  s->zFront = 2000 - 37 * 100;
  s->firstCell = 0;
  s->question.width = 9;
  s->question.depth = 10;
  s->question.standard = 12;
  for (int i = 0; i < 90; ++i) s->question.grid[i] = std::uint8_t(i % 11 == 0 ? 2 : i % 7 == 0 ? 1 : 0);
  CubeWaveStart(s->wave);
  s->player->z = s->zFront + 300;
  s->updateTasks[kTaskWaveStep].enable = 1;
  s->updateTasks[kTaskPlayerStep].enable = 1;
  s->drawTasks[kDrawMarks].enable = 1;
  s->drawTasks[kDrawWave].enable = 1;
  s->drawTasks[kDrawPlayer].enable = 1;
}

void CubistFrame(benchmark::State& state) {
  if (!RegisterDiscArchives()) {
    state.SkipWithError("no disc archives");
    return;
  }
  gApp = new DUZAZOVIZav();
  playerCount = 3;
  StageTablesPrepare();
  CubistResetOptions();
  hudFrame = new vlib::graphics::v2dBase();
  for (int& slot : hudPicture) slot = -1;
  Stage* stages[3];
  for (int i = 0; i < 3; ++i) {
    stages[i] = new Stage(nullptr, i);
    stages[i]->Init(nullptr);
    StartQuestion(stages[i]);
  }
  cubist_v3d_player_new(0, 0);
  cubist_v3d_set_camera_mode(103);
  int frame = 0;
  for (auto _ : state) {
    // The pad walks the players left and right and keeps marking and capturing.
    playerPad[0].held = (frame / 40) % 2 ? kPadLeft : kPadRight;
    playerPad[0].pressed = frame % 3 == 0 ? std::uint32_t(kPadCircle) : 0;
    cubist_hud_display(0);
    for (Stage* s : stages) {
      if (s->wave->liveCount == 0 || s->player->state == 3) StartQuestion(s);
      s->RunUpdateTasks();
      s->RunDrawTasks();
    }
    cubist_v3d_set_camera_loc();
    ++frame;
  }
  for (Stage* s : stages) delete s;
  vlibObjectRelease(hudFrame);
  hudFrame = nullptr;
  delete gApp;
  gApp = nullptr;
}
BENCHMARK(CubistFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
