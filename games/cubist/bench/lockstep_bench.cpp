// The cube puzzle's lockstep between two console processes on loopback: this process plays the
// host (console 1), the partner program the guest (console 2); both go through the lobby and the
// start synchronisation and then exchange their pads frame by frame. Reports the time the pad
// step adds to a frame (the exchange and the wait for the partner's pad): median, 99th percentile
// and maximum over the frames, in milliseconds of real time. The goal is under 3 ms, a tenth of a
// 33.3 ms frame.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/system/vlibsystem.h"
#include "games/cubist/bench/lockstep_side.h"
#include "platform/kernel/scheduler.h"

extern char** environ;

namespace {

constexpr int kFrames = 300;  // 10 s of play at 30 frames a second

pid_t StartPartner() {
  std::vector<std::string> words = {LOCKSTEP_PEER, "--console", "2", "--headless", "--argument",
                                    std::to_string(kFrames + 30)};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  posix_spawn(&pid, LOCKSTEP_PEER, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void BM_CubistLockstep(benchmark::State& state) {
  setenv("COLLECTION_NET_PORT_BASE", std::to_string(12000 + int(getpid() % 1500) * 10).c_str(), 1);
  std::vector<double> steps;
  for (auto _ : state) {
    const pid_t partner = StartPartner();
    steps.clear();
    const int r = platform::kernel::runConsole(
        [&] {
          // The engine's threads end with this console: each repetition starts and ends its own.
          vlibInitialize();
          const int played = CubistLockstepSide(true, kFrames, &steps);
          vlibShutdown();
          return played;
        },
        32);
    kill(partner, SIGKILL);
    waitpid(partner, nullptr, 0);
    if (r != 0 || steps.size() != std::size_t(kFrames)) {
      state.SkipWithError(("the lockstep did not run (" + std::to_string(r) + ")").c_str());
      return;
    }
  }
  // The first frame holds the game-mode entry; the figures are of the frames after it.
  steps.erase(steps.begin());
  std::sort(steps.begin(), steps.end());
  state.counters["median_ms"] = steps[steps.size() / 2];
  state.counters["p99_ms"] = steps[steps.size() * 99 / 100];
  state.counters["max_ms"] = steps.back();
}
BENCHMARK(BM_CubistLockstep)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
