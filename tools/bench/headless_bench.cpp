// Headless module runs on virtual time: the cube puzzle's scripted tour (out to the launcher), a
// darts zero-one match against the computer, a reversi quick game swept to its end, and every
// installed module's first minute from an empty Memory Stick (its first-run question answered,
// no other input). Each runs both skipping unseen frames and drawing every frame as a window
// does, and reports its speed as a multiple of real time (console seconds, vertical blanks /
// 59.94, per wall second) and the CPU seconds of the run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/tests/pad_script.h"

namespace fs = std::filesystem;
using pad_script::Press;

namespace {

constexpr double kVblanksPerSecond = 59.94;

struct Run {
  std::string program;       // under USRDIR
  std::string input;         // the input script
  int frames;                // vertical blanks the run lasts
  std::vector<int> shots;    // vertical blanks of the screenshots
  std::string argument;      // the launch argument, if any
  bool drawAll = false;      // every frame drawn, as in a window
};

// CPU seconds of the waited-for child processes so far.
double ChildCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void RunModule(benchmark::State& state, const Run& run) {
  const fs::path dir = fs::temp_directory_path() / ("headless_bench_" + std::to_string(getpid()));
  const fs::path usr = fs::path(COLLECTION_DISC) / "PSP_GAME/USRDIR";
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir);
    fs::create_directories(dir / "ms");
    fs::create_directories(dir / "host");
    std::ofstream(dir / "input.txt") << run.input;
    std::ofstream(dir / "settings.ini") << "clock = 2026-03-01 10:00:00\n";  // the same game each time
    std::string command = "cd " + dir.string() + " && " + (run.drawAll ? "COLLECTION_DRAW_ALL=1 " : "") +
                          (usr / run.program).string() + " --headless --disc " +
                          COLLECTION_DISC + " --ms ms --host host --input input.txt --frames " +
                          std::to_string(run.frames);
    for (int f : run.shots) command += " --screenshot " + std::to_string(f) + ":shot" + std::to_string(f) + ".png";
    if (!run.argument.empty()) command += " --argument " + run.argument;
    command += " >/dev/null 2>&1";
    const double cpuBefore = ChildCpuSeconds();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("the module failed");
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += ChildCpuSeconds() - cpuBefore;
  }
  fs::remove_all(dir);
  const double runs = double(state.iterations());
  state.counters["vblanks"] = run.frames;
  state.counters["cpu_s"] = cpu / runs;
  state.counters["times_real_time"] = run.frames / kVblanksPerSecond / (wall / runs);
  state.counters["times_real_time_cpu"] = run.frames / kVblanksPerSecond / (cpu / runs);
}

// The tour of scripts/run with its screenshots, out through EXTRA to the launcher.
void BM_CubePuzzleTour(benchmark::State& state, bool drawAll) {
  std::ifstream tour(fs::path(SOURCE_DIR) / "scripts/tour.txt");
  RunModule(state, {"cubist/src/cubist.qmx.prx", {std::istreambuf_iterator<char>(tour), {}}, 4740,
                    {824, 1034, 1444, 1980, 3080, 3730, 4050}, "", drawAll});
}

// Zero-one against the computer at its third level: the setup pages, then a throw every 64
// vertical blanks until the match is over.
void BM_DartsMatch(benchmark::State& state, bool drawAll) {
  std::string input = "400-403 pad circle\n";
  for (auto [frame, button] : std::vector<std::pair<int, const char*>>{
           {600, "up"}, {640, "circle"}, {740, "circle"}, {780, "up"}, {820, "circle"}, {860, "down"},
           {900, "circle"}, {940, "down"}, {1020, "circle"}, {1060, "down"}, {1100, "circle"}, {1140, "down"},
           {1180, "down"}, {1220, "circle"}, {1260, "cross"}, {1360, "down"}, {1400, "circle"}, {1460, "circle"}})
    input += Press(frame, button);
  constexpr int kLast = 1460 + 13000;  // the match ends some 12500 vertical blanks after play opens
  for (int f = 1560; f <= kLast; f += 64) input += Press(f, "left");
  RunModule(state, {"darts/src/darts.qmx.prx", input, kLast + 100, {}, "NORMAL", drawAll});
}

// The quick game against the first character; circle on every square in turn plays it to its end.
void BM_ReversiQuickGame(benchmark::State& state, bool drawAll) {
  std::string input = "answer message ok\n" + Press(500, "circle") + Press(1000, "circle") +
                      Press(1200, "circle") + Press(1300, "circle") + Press(1400, "circle");
  constexpr int kLast = 9000;
  input += pad_script::ReversiSweep(1700, kLast);
  RunModule(state, {"tgReversi/tgReversi.prx", input, kLast, {}, "", drawAll});
}

// One minute of a module from an empty Memory Stick: the first-run question answered, then the
// title and whatever it shows unattended.
void BM_ModuleMinute(benchmark::State& state, const char* program, bool drawAll) {
  RunModule(state, {program, "answer message ok\n", 3600, {}, "", drawAll});
}

constexpr const char* kModules[][2] = {
    {"launcher", "topmenu/src/entry.qmx.prx"},           {"cube_puzzle", "cubist/src/cubist.qmx.prx"},
    {"action", "krakel/src/krakel.qmx.prx"},             {"dice_puzzle", "dicer/src/dicer.qmx.prx"},
    {"block", "block/src/block.qmx.prx"},                {"bowling", "bowling/src/bowling.qmx.prx"},
    {"card", "card/src/card.qmx.prx"},                   {"darts", "darts/src/darts.qmx.prx"},
    {"number", "digito/src/digito.qmx.prx"},             {"party", "party/src/fiesta.qmx.prx"},
    {"dice_gambling", "pebblo/src/pebblo.qmx.prx"},      {"shooting", "shooting/src/shooting.qmx.prx"},
    {"table_tennis", "tablespin/src/tablespin.qmx.prx"}, {"ninja", "veilrunner/src/veilrunner.qmx.prx"},
    {"daifugo", "tgDaifugo/tgDaifugo.prx"},              {"koikoi", "tgKoikoi/tgKoikoi.prx"},
    {"mahjong", "tgMajyan/tgMajyan.prx"},                {"reversi", "tgReversi/tgReversi.prx"},
    {"shogi", "tgShogi/tgShogi.prx"}};

// Each run once skipping unseen frames ("headless") and once drawing every frame ("draw_all").
template <typename Fn>
void Register(const std::string& name, Fn run) {
  for (const bool drawAll : {false, true})
    benchmark::RegisterBenchmark((name + (drawAll ? "/draw_all" : "/headless")).c_str(),
                                 [run, drawAll](benchmark::State& state) { run(state, drawAll); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
}

const bool kRegistered = [] {
  Register("BM_CubePuzzleTour", BM_CubePuzzleTour);
  Register("BM_DartsMatch", BM_DartsMatch);
  Register("BM_ReversiQuickGame", BM_ReversiQuickGame);
  for (const auto& [name, program] : kModules)
    Register(std::string("BM_ModuleMinute/") + name,
             [program = program](benchmark::State& state, bool drawAll) { BM_ModuleMinute(state, program, drawAll); });
  return true;
}();

}  // namespace
