// The bowling frame's game work. Goal for each: under 1 ms, 3 % of the 33.3 ms frame.
// - PhysicsStep: one step with the ball and the ten pins in contact range of each other (the 55
//   pair tests sweep instead of leaving early), started again from the same racked pins.
// - PlayFrame: the flow, the ball's display and the display's cells queued (into a list no world
//   rasterises), over one-player games whose aim is confirmed on a scripted pad.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "games/bowling/hud/bowling_hud.h"
#include "games/bowling/play/bowling_physics.h"
#include "games/bowling/play/bowling_play.h"
#include "games/bowling/play/bowling_rack.h"
#include "games/bowling/play/bowling_score.h"

namespace {

class ScriptHost : public BowlingHost {
 public:
  std::uint32_t pressed = 0;
  std::uint32_t Held() override { return 0; }
  std::uint32_t Pressed() override { return pressed; }
  void Se(int) override {}
  void SeStopAll() override {}
  void Bgm(int) override {}
  void LaneCamera() override {}
  void ChaseCamera(const float*) override {}
  void CharacterMotion(int, int, bool, float, float) override {}
  void ArrowMotion(float, float) override {}
  float ArrowTime() override { return 0.5f; }
  void PinMotion(int, int, float) override {}
  void PauseMotions(bool) override {}
  bool HandMatrix(int, float m[16]) override {
    std::memset(m, 0, 16 * sizeof(float));
    for (int i = 0; i < 4; ++i) m[i * 5] = 1.0f;
    m[12] = bowlingPlay.arrowX, m[13] = -15.0f, m[14] = -900.0f;
    return true;
  }
  void BallMatrix(const float*) override {}
  void LeaveToTitle() override { bowlingEnterPlay(0, 1); }
  void Trace(const char*) override {}
};

class QueueCanvas : public BowlingCanvas {
 public:
  std::vector<float> queue;
  void Cell(int cell, float x, float y) override { queue.insert(queue.end(), {float(cell), x, y}); }
  void CellSized(int cell, const float*, float x, float y, float, float) override { queue.insert(queue.end(), {float(cell), x, y}); }
  void CellPart(int cell, const float*, float x, float y, float, float) override { queue.insert(queue.end(), {float(cell), x, y}); }
};

// The ball among the pins, every body moving toward its neighbours.
void PackedRack() {
  rackStandard();
  launchBall();
  BowlingBody& ball = bowlingBodies[0];
  ball.position[0] = 0, ball.position[1] = -15, ball.position[2] = 950;
  ball.velocity[2] = 20;
  for (int i = 1; i < kBowlingBodies; ++i) {
    BowlingBody& pin = bowlingBodies[i];
    pin.position[0] *= 0.6f;
    pin.position[2] = 975 + (pin.position[2] - 975) * 0.6f;
    pin.velocity[0] = -pin.position[0] * 0.05f;
    pin.velocity[2] = 0.5f;
  }
}

void PhysicsStep(benchmark::State& state) {
  ScriptHost host;
  bowlingSetHost(&host);
  for (auto _ : state) {
    state.PauseTiming();
    PackedRack();
    state.ResumeTiming();
    stepPhysics();
    benchmark::DoNotOptimize(bowlingBodies[1].velocity[0]);
  }
}
BENCHMARK(PhysicsStep);

void PlayFrame(benchmark::State& state) {
  ScriptHost host;
  QueueCanvas canvas;
  bowlingSetHost(&host);
  bowlingEnterPlay(0, 1);
  int frame = 0;
  for (auto _ : state) {
    host.pressed = frame++ % 9 == 0 ? kBowlPadCircle : 0;
    PLrunGame();
    bowlingModelStep();
    canvas.queue.clear();
    PLdrawHudOn(&canvas);
    benchmark::DoNotOptimize(canvas.queue.data());
  }
}
BENCHMARK(PlayFrame);

}  // namespace
