// Two consoles play reversi over loopback, each the installed module run headless from the demo
// disc as a process of its own: the host (console 1) opens a room, the client (console 2) joins
// it, they are seated with opposite colours, the host's move reaches the client's board, the
// client quits through the menu (statuses 6 and 7), the host shows that the opponent has left,
// and both leave the network and reach the title. The scripts act at frames; everything the test
// asserts is read from the logs after waiting for the states the consoles log.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"

namespace {

namespace fs = std::filesystem;
using net_test::ConsoleProcess;

constexpr int kWaitSeconds = 150;
constexpr int kQuitFrame = 2300;  // vertical blanks: the client leaves long after the host's first move

std::string Press(int frame, const char* button) {
  return std::to_string(frame) + "-" + std::to_string(frame + 1) + " pad " + button + "\n";
}

// Both: the first-run notice and the network configuration answered, the second logo skipped,
// the title's network item.
std::string Opening() {
  return "answer message ok\nanswer netconf ok\n" + Press(500, "circle") + Press(1000, "down") + Press(1030, "circle");
}

// The host: hosting, its character, the options and the confirmation as they are; then every 20
// frames up and circle: circle leads through the lobby, and in the game the cursor climbs column
// d until circle plays d3, the first move. Up is ignored in the lobby's screens that the host sees.
std::string HostScript() {
  std::string s = Opening();
  for (int f : {1250, 1300, 1350, 1400}) s += Press(f, "circle");
  for (int f = 1500; f < 6000; f += 20) s += Press(f, "up") + Press(f + 6, "circle");
  return s;
}

// The client: joining, its character; circle every 20 frames through the lobby (in the game it
// falls on an occupied square); the quit through the menu long after the host's first move.
std::string ClientScript(int quitFrame) {
  std::string s = Opening() + Press(1250, "down") + Press(1280, "circle") + Press(1330, "circle");
  for (int f = 1500; f < quitFrame - 40; f += 20) s += Press(f, "circle");
  s += Press(quitFrame, "start") + Press(quitFrame + 20, "circle") + Press(quitFrame + 40, "up") +
       Press(quitFrame + 60, "circle");
  return s;
}

// The lines a console logged, from the first that contains `from` on (none when it never came).
std::string After(const std::string& log, const std::string& from) {
  const size_t at = log.find(from);
  return at == std::string::npos ? "" : log.substr(at);
}

// The last board the engine printed in a piece of log: its eight rows of cells.
std::string LastBoard(const std::string& log) {
  static const std::regex row("reversi \\d+: ( [.*o]){8}\n");
  std::string board, rows;
  int count = 0;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), row); it != std::sregex_iterator(); ++it) {
    const std::string cells = (*it)[0].str().substr((*it)[0].str().find(':') + 1);
    rows += cells;
    if (++count % 8 == 0) board = rows, rows.clear();
  }
  return board;
}

// Waits until `text` has been logged after the first `from` (polling), false after the deadline.
// The module logs to stderr: waits read the whole log.
bool WaitFor(const ConsoleProcess& c, const std::string& text, const std::string& from = "") {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
  for (;;) {
    const std::string log = c.Log();
    const size_t at = log.find(from);
    if (at != std::string::npos && log.find(text, at) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int Count(const std::string& text, char c) { return static_cast<int>(std::count(text.begin(), text.end(), c)); }

class ReversiConsoles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("reversi_consoles_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // Seven characters: the play screen shows five and "…".
    std::ofstream(dir_ / "settings.ini") << "nickname = ななつのもじだ\n";
    const int base = net_test::FreePortBase({0, 1, 2}, 2);
    ASSERT_GT(base, 0);
    setenv("COLLECTION_NET_PORT_BASE", std::to_string(base).c_str(), 1);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  // A console of the pair, on the pair's clock, with further options.
  std::unique_ptr<ConsoleProcess> Start(int n, const std::string& script, std::vector<std::string> options = {}) {
    const std::vector<std::string> clock = net_test::ClockGroup(dir_, 2);
    options.insert(options.end(), clock.begin(), clock.end());
    return std::make_unique<ConsoleProcess>(REVERSI_MODULE, dir_, n, std::vector<std::string>{}, script, options);
  }

  fs::path dir_;
};

TEST_F(ReversiConsoles, HostMovesClientQuitsAndBothReachTheTitle) {
  auto host = Start(1, HostScript());
  auto client = Start(2, ClientScript(kQuitFrame));
  ConsoleProcess* both[2] = {host.get(), client.get()};
  // Seated: the host plays mode 2, the client mode 3, and exactly one of them moves first.
  ASSERT_TRUE(WaitFor(*host, "reversi: play mode 2,")) << host->Log();
  ASSERT_TRUE(WaitFor(*client, "reversi: play mode 3,")) << client->Log();
  EXPECT_TRUE(WaitFor(*host, ", order 0,")) << host->Log();
  EXPECT_TRUE(WaitFor(*client, ", order 1,")) << client->Log();
  // The game logs the names after the scene has logged its settings.
  EXPECT_TRUE(WaitFor(*host, "reversi: member 0, names ななつのも… / ななつのも…\n")) << host->Log();
  EXPECT_TRUE(WaitFor(*client, "reversi: member 1, names ななつのも… / ななつのも…\n")) << client->Log();
  // The handshake: each answers the other and starts the game.
  for (ConsoleProcess* c : both) ASSERT_TRUE(WaitFor(*c, ": flow 4\n")) << c->Log();
  // The host's move goes out and the client answers that it has it.
  ASSERT_TRUE(WaitFor(*host, ": sent 3 move ")) << host->Log();
  ASSERT_TRUE(WaitFor(*client, ": sent 4 move ")) << client->Log();
  // The client quits (6), the host acknowledges (7) and shows that the opponent has left (14).
  ASSERT_TRUE(WaitFor(*client, ": sent 6 move ")) << client->Log();
  ASSERT_TRUE(WaitFor(*host, ": sent 7 move ")) << host->Log();
  // Both leave the network and the game, and open the title again.
  for (ConsoleProcess* c : both) {
    ASSERT_TRUE(WaitFor(*c, ": flow 18\n")) << c->Log();
    EXPECT_TRUE(WaitFor(*c, "title: menu open", ": flow 18\n")) << c->Log();
  }
  const std::string h = host->Log(), c = client->Log();
  host->Kill();
  client->Kill();
  // The board the host showed after its move is the client's board after taking it: d3 played,
  // d4 turned, five discs.
  const std::string hostBoard = LastBoard(h.substr(0, h.find(": sent 7 move"))),
                    clientBoard = LastBoard(c.substr(0, c.find(": sent 6 move")));
  EXPECT_EQ(hostBoard, clientBoard) << h << c;
  EXPECT_EQ(Count(clientBoard, '*'), 4) << clientBoard;
  EXPECT_EQ(Count(clientBoard, 'o'), 1) << clientBoard;
  EXPECT_NE(h.find(": sent 3 move 31\n"), std::string::npos) << h;  // d3
  // The order of the statuses on each side.
  const std::vector<std::string> hostSteps = {": sent 1 move", ": peer 1 status 2", ": sent 2 move", ": sent 5 move",
                                              ": sent 3 move 31", ": peer 1 status 4", ": peer 1 status 6",
                                              ": sent 7 move", ": flow 14\n", ": flow 15\n", ": flow 17\n", ": flow 18\n"};
  const std::vector<std::string> clientSteps = {": peer 1 status 1", ": sent 2 move", ": sent 5 move",
                                                ": peer 1 status 3", ": sent 4 move", ": flow 12\n", ": sent 6 move",
                                                ": flow 13\n", ": flow 15\n", ": flow 17\n", ": flow 18\n"};
  for (auto [log, steps] : {std::pair{&h, &hostSteps}, std::pair{&c, &clientSteps}}) {
    size_t at = 0;
    for (const std::string& step : *steps) {
      const size_t found = log->find(step, at);
      EXPECT_NE(found, std::string::npos) << step << " after " << at << "\n" << *log;
      if (found != std::string::npos) at = found;
    }
  }
  // The client left once the host had answered, not by its wait running out.
  const std::string quit = After(c, ": flow 13\n");
  EXPECT_LT(quit.find(": peer 1 status 7"), quit.find(": flow 15\n")) << c;
}

// The client is taken away after the host's first move (its run ends at the frame where the first
// test's client quits): the host stops hearing from it, shows the error message (answered by the
// script), leaves the network and reaches the title.
TEST_F(ReversiConsoles, HostLosingTheClientShowsTheErrorAndReturnsToTheTitle) {
  auto host = Start(1, HostScript() + "answer message ok\n");
  auto client = Start(2, ClientScript(100000), {"--frames", std::to_string(kQuitFrame)});
  ASSERT_TRUE(WaitFor(*host, ": sent 3 move ")) << host->Log();
  EXPECT_EQ(client->Wait(), 0) << client->Log();
  ASSERT_NE(client->Log().find(": sent 4 move "), std::string::npos) << client->Log();
  ASSERT_TRUE(WaitFor(*host, ": flow 18\n")) << host->Log();
  EXPECT_TRUE(WaitFor(*host, "title: menu open", ": flow 18\n")) << host->Log();
  const std::string h = host->Log();
  host->Kill();
  const std::string lost = After(h, ": peer 1 status 4");
  EXPECT_NE(lost.find(": flow 16\n"), std::string::npos) << h;
  EXPECT_LT(lost.find(": flow 16\n"), lost.find(": flow 15\n")) << h;
  EXPECT_EQ(lost.find(": flow 14\n"), std::string::npos) << h;
}

}  // namespace
