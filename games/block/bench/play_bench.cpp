// One play frame of the block game's rules with the last stage's 168 blocks and both balls smashed
// at eight times the launch speed; the world is a host that draws nothing, so rasterisation is
// excluded. Goal: under 1 ms, 3 % of the 33.3 ms frame.
#include <benchmark/benchmark.h>

#include "games/block/block_game.h"
#include "games/framework/app/fwmodule.h"

const FwModule fwModuleRecord{};

namespace {

class NullHost : public KdHost {
 public:
  int Rand(int n) override { return n > 1 ? next_++ % n : 0; }
  std::uint32_t Held() override { return 0; }
  std::uint32_t Pressed() override { return 0; }
  void Se(int) override {}
  void Bgm(int) override {}
  void StopAllSe() override {}
  int AddModel(int) override { return 1; }
  void RemoveModel(int) override {}
  void Place(int, float, float, float, float) override {}
  void Alpha(int, float) override {}
  void Motion(int, int, int) override {}
  void Pause(int, bool) override {}
  void PaddleLight(int, float) override {}
  void Camera(const float*, float, float) override {}
  void WorldFrame() override {}
  void Fade(float) override {}
  void Sprite(int, float, float, float, float, float, float, float, float, float) override {}
  void Text(const char*, float, float, float, float) override {}
  void Button(const char*, float, float, float, float, bool, float) override {}
  int SaveRanking() override { return 0; }
  void Trace(const char*) override {}

 private:
  int next_ = 0;
};

// The last stage laid out at once, both balls smashed and moving, lives to spare.
void Lay(TKdGame& game) {
  game.ClearStage();
  game.SetupStage(1);
  const StageLayout& layout = kdLayout(29);
  for (int n = 0; n < layout.count; ++n) {
    const StageEntry& e = layout.entries[n];
    game.AddBlock(e.kind, e.column, e.row, e.level, 0);
  }
  for (TBar* p : game.paddles) p->heldBall = nullptr;
  for (int j = 0; j < 2; ++j) {
    TBall& b = *game.balls[j];
    b.state = 3, b.x = j == 0 ? -17000 : 17000, b.z = j == 0 ? 3100 : -2900;
    b.vx = j == 0 ? 1500 : -1500, b.vz = j == 0 ? 700 : -700;
    b.SetState(4);
  }
  game.state = KD_PLAY;
}

int Standing(const TKdGame& game) {
  int n = 0;
  for (const TBlock* b : game.blocks) n += b != nullptr && b->state < 4;
  return n;
}

void PlayFrame(benchmark::State& state) {
  NullHost host;
  KdSettings settings;
  TKdGame game(host, settings);
  Lay(game);
  for (auto _ : state) {
    if (game.state != KD_PLAY || Standing(game) < 120 || game.balls[0]->state != 4 || game.balls[1]->state != 4) {
      state.PauseTiming();
      Lay(game);
      state.ResumeTiming();
    }
    game.lives[0] = 5;
    game.Step();
  }
}
BENCHMARK(PlayFrame);

}  // namespace
