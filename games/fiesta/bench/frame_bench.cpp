// One title frame (input, the carousel's draw) and one frame of the running ten-second game (its
// update, the twelve digits placed on the watch's nodes and the draw); the world is a host that
// keeps nothing, so rasterisation is excluded. Goal: under 1 ms, 3 % of the 33.3 ms frame.
#include <benchmark/benchmark.h>

#include "games/fiesta/app/fiesta.h"

namespace {

class NullHost : public FiHost {
 public:
  int Rand(int n) override { return n > 1 ? next_++ % n : 0; }
  bool ReadPad(FiPad* pad) override {
    *pad = {};
    return true;
  }
  void SetWaveDir(const char*) override {}
  int LoadBank(const char*) override { return 1; }
  void ReleaseBank(int) override {}
  void Se(int) override {}
  void PlayBank(int, bool) override {}
  void StopMusic() override {}
  void StopAllSe() override {}
  void Volumes(int, int) override {}
  void SetDataDir(const char*) override {}
  int LoadArchive(const char*, int) override { return 1; }
  int ArchiveStatus(int) override { return kFiReady; }
  void UnloadArchive(int) override {}
  int LoadTexture(const char*, const char*) override { return 1; }
  void ReleaseTexture(int) override {}
  int NewLayer() override { return 1; }
  void ReleaseLayer(int) override {}
  void ClearLayer(int) override { sprites_ = 0; }
  void Sprite(int, FiRect, FiRect, int, FiColour, int) override { ++sprites_; }
  int NewModel(const char*) override { return ++models_; }
  int CopyModel(int) override { return ++models_; }
  void ReleaseModel(int) override {}
  void AddModel(int) override {}
  void RemoveModel(int) override {}
  void LoadMotion(int, const char*, int) override {}
  void PlayMotion(int, int, bool, float, float, float) override {}
  float MotionTime(int) override { return 0; }
  void Scale(int, float) override {}
  void Position(int, float, float, float) override {}
  void Alpha(int, float) override {}
  bool PlaceOnNode(int, int, const char*) override { return true; }
  void MaterialTexture(int, const char*, int) override {}
  void Light(float, float, float, float, float) override {}
  void Camera(float, bool) override {}
  void CameraMotion(const char*, float, float) override {}
  void ClearColour(float, float, float) override {}
  void ListText(const char* const*, int) override {}
  void Step() override {}
  void Trace(const char*) override {}

 private:
  int next_ = 0, models_ = 0, sprites_ = 0;
};

void TitleFrame(benchmark::State& state) {
  NullHost host;
  fiesta::Party party(&host);
  fiesta::PartyTitleScene scene;
  fiesta::TitleLoad(scene, party);
  for (auto _ : state) {
    benchmark::DoNotOptimize(fiesta::TitleInput(scene));
    fiesta::TitleDraw(scene);
  }
}
BENCHMARK(TitleFrame);

void StopwatchFrame(benchmark::State& state) {
  NullHost host;
  fiesta::Party party(&host);
  fiesta::WatchTool watch;
  fiesta::WatchLoad(watch, party);
  watch.mode = 1, watch.state = 1;
  for (auto _ : state) {
    if (watch.time >= 1198) watch.time = 0;  // keep it running, every digit changing in turn
    fiesta::WatchTenSeconds(watch);
    fiesta::UpdateTime(watch);
    fiesta::WatchDraw(watch);
  }
}
BENCHMARK(StopwatchFrame);

}  // namespace
