// The time-up pressure blocks between two consoles on loopback, each console its own process of
// the installed module on one shared virtual clock: versus stage 0 with time setting 1 (a limit of
// 5400 clock units), both players standing on their start cells, under pressure-block rules 0
// and 1. The drop starts 3560 units before the limit, drops a block every 10 or 15 frames, lands
// the same blocks on the same frames on both consoles and crushes a player on its start cell,
// which decides the battle alike on both.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRunFrames = 4000;  // vertical blanks: the battle ends and hands over by about 3000

// One console of the pair: its battle file, Memory Stick and host folders in dir/cN.
std::unique_ptr<net_test::ConsoleProcess> StartConsole(const fs::path& dir, int n, int rule) {
  const fs::path folder = dir / ("c" + std::to_string(n));
  fs::create_directories(folder / "ms");
  fs::create_directories(folder / "host");
  std::ofstream(folder / "host" / "krakel_battle.txt")
      << (n == 1 ? "net host\n" : "net client\n") << "members 2\nstage 0\ntime 1\npbrule " << rule
      << "\ncharas 0 1\nexit 0\nintro 0\n";
  std::vector<std::string> words = {"--disc", KRAKEL_DISC, "--host", (folder / "host").string(),
                                    "--frames", std::to_string(kRunFrames)};
  const std::vector<std::string> group = net_test::ClockGroup(dir, 2);
  words.insert(words.end(), group.begin(), group.end());
  return std::make_unique<net_test::ConsoleProcess>(KRAKEL_EXECUTABLE, dir, n, "", folder / "ms", words);
}

// The pressure-block lines of a log, each with the battle frame it was written in.
struct Trace {
  std::vector<std::pair<int, std::string>> lines;  // (frame, line) of every "pbcheckNUm" and block line
  std::map<int, std::string> digests;               // frame -> digest and pads
};

Trace Read(const std::string& log) {
  Trace t;
  const std::regex frame("^krakel: frame (\\d+) digest (.*)$");
  std::istringstream in(log);
  int at = -1;
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_match(line, m, frame)) {
      at = std::stoi(m[1]);
      t.digests[at] = m[2];
    } else if (line.rfind("pbcheckNUm = ", 0) == 0 || line.rfind("krakel: pressure block ", 0) == 0) {
      t.lines.emplace_back(at, line);
    }
  }
  return t;
}

class PressureBlocks : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("krakel_pb_consoles_" + std::to_string(getpid()) + "_" + std::to_string(GetParam()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const int base = net_test::FreePortBase({0, 1, 4654, 6000, 7000}, 2);
    ASSERT_GT(base, 0);
    setenv("COLLECTION_NET_PORT_BASE", std::to_string(base).c_str(), 1);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_P(PressureBlocks, CloseInAlikeOnBothConsolesAndCrushThePlayers) {
  const int rule = GetParam();
  std::vector<std::unique_ptr<net_test::ConsoleProcess>> consoles;
  for (int n = 1; n <= 2; ++n) consoles.push_back(StartConsole(dir_, n, rule));
  std::vector<std::string> logs;
  for (auto& c : consoles) {
    EXPECT_EQ(c->Wait(), 0);
    logs.push_back(c->Log());
  }
  const std::string start = "krakel: pressure start pattern 0 interval " + std::string(rule == 0 ? "20" : "30") +
                            " elapsed 1840";
  const int pace = rule == 0 ? 10 : 15;  // frames between two blocks
  const Trace first = Read(logs[0]);
  std::vector<std::string> results;
  for (std::size_t n = 0; n < logs.size(); ++n) {
    SCOPED_TRACE("console " + std::to_string(n + 1));
    const std::string& log = logs[n];
    EXPECT_NE(log.find(start), std::string::npos) << log.substr(0, 4000);
    for (const char* model : {"pblock", "pbring15x11_1", "pbring15x11_2"})
      EXPECT_EQ(log.find(std::string("krakel: no model ") + model), std::string::npos) << model;
    const Trace t = Read(log);
    EXPECT_EQ(t.lines, first.lines) << "the same blocks on the same frames";
    EXPECT_EQ(t.digests, first.digests) << "the same frames";
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex("krakel: phase 13 result (\\d)"))) << log.substr(0, 4000);
    results.push_back(m[1]);

    // Landings fall on the pace, a hard-block cell on the path leaving a beat out.
    std::vector<int> landings;
    for (const auto& [frame, line] : t.lines)
      if (line.find(" lands ") != std::string::npos) landings.push_back(frame);
    ASSERT_GE(landings.size(), 4u);
    int onPace = 0;
    for (std::size_t i = 1; i < landings.size(); ++i) {
      EXPECT_EQ((landings[i] - landings[i - 1]) % pace, 0) << landings[i - 1] << " to " << landings[i];
      onPace += landings[i] - landings[i - 1] == pace;
    }
    EXPECT_GT(onPace, int(landings.size()) / 2);
    EXPECT_NE(std::find_if(t.lines.begin(), t.lines.end(),
                           [](const auto& l) { return l.second == "pbcheckNUm = 1"; }),
              t.lines.end());

    // A player is crushed by the block that lands on its start cell, in that block's frame; the
    // first one crushed decides the battle, and the blocks already falling still land.
    int crushed = 0;
    for (int slot = 0; slot < 2; ++slot) {
      ASSERT_TRUE(std::regex_search(log, m, std::regex("krakel: slot " + std::to_string(slot) + " cell (\\d+) (\\d+)")));
      const std::string cell = "krakel: pressure block lands " + m[1].str() + " " + m[2].str();
      const std::string crush = "krakel: pressure block crushes slot " + std::to_string(slot);
      for (std::size_t i = 1; i < t.lines.size(); ++i)
        if (t.lines[i].second == crush) {
          ++crushed;
          EXPECT_EQ(t.lines[i - 1].second, cell) << "slot " << slot;
        }
    }
    EXPECT_GE(crushed, 1);
    EXPECT_LT(landings.back() - landings.front(), 40 * pace + 24) << "the drop ends with the battle";
  }
  EXPECT_EQ(results[0], "1") << "decided";
  EXPECT_EQ(results[1], results[0]);
}

INSTANTIATE_TEST_SUITE_P(Rules, PressureBlocks, ::testing::Values(0, 1));

}  // namespace
