// Game-mode round trip between two console processes on loopback: this process (console 1)
// updates its master with a frame number, the echo console (net_peer "echo", console 2) copies its
// replica into its own master, and the frame is done when the number comes back. Reports the
// median and the 99th percentile over 10,000 frames.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/net/net.h"

extern char** environ;

namespace {

constexpr int kFrames = 10000;

struct Block {
  uint32_t frame, payload, previous, index;
};

pid_t startEcho() {
  std::vector<std::string> words = {NET_PEER, "--console", "2", "--headless", "--argument", "echo"};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  posix_spawn(&pid, NET_PEER, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs the frames on the console; fills the round-trip times in microseconds.
int gameModeFrames(std::vector<double>* times) {
  SceNetAdhocctlAdhocId id = {};
  std::memcpy(id.productId, "QRTZ40029", 9);
  if (sceNetInit(0x20000, 30, 4096, 30, 4096) < 0 || sceNetAdhocInit() < 0 || sceNetAdhocctlInit(8192, 30, &id) < 0)
    return 1;
  uint8_t macs[12] = {0x02, 0, 0x7F, 0, 0, 1, 0x02, 0, 0x7F, 0, 0, 2};
  sceNetAdhocctlConnect("NETBENCH");
  if (sceNetAdhocctlCreateEnterGameMode("NETGAME", 2, 2, macs, 30000000, 0) < 0) return 2;
  int state = 0;
  for (int64_t end = sceKernelGetSystemTimeWide() + 30000000; state != SCE_NET_ADHOCCTL_STATE_GAMEMODE;) {
    if (sceKernelGetSystemTimeWide() > end) return 3;
    sceKernelDelayThread(1000);
    sceNetAdhocctlGetState(&state);
  }
  static Block out, in;
  sceNetAdhocGameModeCreateMaster(&out, sizeof out);
  int replica = sceNetAdhocGameModeCreateReplica(macs + 6, &in, sizeof in);
  for (uint32_t f = 1; f <= uint32_t(kFrames); ++f) {
    auto start = std::chrono::steady_clock::now();
    out.frame = f;
    sceNetAdhocGameModeUpdateMaster();
    for (int polls = 1; in.frame != f; ++polls) {
      SceNetAdhocGameModeBufferStat stat = {sizeof stat, 0, 0};
      sceNetAdhocGameModeUpdateReplica(replica, &stat);
      if (in.frame == f) break;
      if (polls % 2000 == 0) sceNetAdhocGameModeUpdateMaster();  // lost on the way: send again
      sceKernelDelayThread(20);
    }
    times->push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  sceNetAdhocGameModeDeleteReplica(replica);
  sceNetAdhocGameModeDeleteMaster();
  return 0;
}

// The frames between a whole start and end of the network, so that every repetition starts clean.
int roundTrips(std::vector<double>* times) {
  int r = gameModeFrames(times);
  sceNetAdhocctlDisconnect();
  sceNetAdhocctlTerm();
  sceNetAdhocTerm();
  sceNetTerm();
  return r;
}

void BM_GameModeRoundTrip(benchmark::State& state) {
  setenv("COLLECTION_NET_PORT_BASE", std::to_string(10000 + int(getpid() % 1500) * 10).c_str(), 1);
  std::vector<double> times;
  for (auto _ : state) {
    pid_t echo = startEcho();
    times.clear();
    int r = platform::kernel::runConsole([&] { return roundTrips(&times); }, 32);
    kill(echo, SIGKILL);
    waitpid(echo, nullptr, 0);
    if (r != 0 || times.size() != size_t(kFrames)) {
      state.SkipWithError("the game mode did not run");
      return;
    }
  }
  std::sort(times.begin(), times.end());
  state.counters["median_us"] = times[times.size() / 2];
  state.counters["p99_us"] = times[times.size() * 99 / 100];
  state.counters["max_us"] = times.back();
}
BENCHMARK(BM_GameModeRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
