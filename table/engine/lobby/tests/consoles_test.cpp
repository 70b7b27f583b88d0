// The lobby on consoles over loopback, each its own process (the program lobby_peer): the host
// and its clients go through the lobby's states to the seating, agree on it in their logs, and
// show the room list, the members screen and the starting panel as probed at pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"

namespace {

namespace fs = std::filesystem;
using net_test::ConsoleProcess;
using Consoles = std::vector<std::unique_ptr<ConsoleProcess>>;

// ○ every 20 frames from `from` to frame 3000, with the answers of the first-run notice and the
// network configuration.
std::string PressScript(int from, const std::string& answers = "answer netconf ok\n") {
  std::string s = "answer message ok\n" + answers;
  for (int f = from; f <= 3000; f += 20) s += std::to_string(f) + " pad circle\n";
  return s;
}

class LobbyConsoles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lobby_consoles_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // Seven characters: the lobby keeps six and "…".
    std::ofstream(dir_ / "settings.ini") << "nickname = \xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88"
                                            "\xE3\x81\x8A\xE3\x81\x8B\xE3\x81\x8D\n";
    const int base = net_test::FreePortBase({0, 1, 2}, 4);
    ASSERT_GT(base, 0);
    setenv("COLLECTION_NET_PORT_BASE", std::to_string(base).c_str(), 1);
  }
  // A failed test keeps its folder (logs, screens) for a look.
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // Console 1 is the host; the scripts are given in console order, and so are the launch words
  // (the game first) when they differ between consoles. They share a clock of their own.
  Consoles Launch(const std::vector<std::vector<std::string>>& args, const std::vector<std::string>& scripts) {
    const std::vector<std::string> clock =
        net_test::ClockGroup(dir_, int(scripts.size()), "clock" + std::to_string(++groups_));
    Consoles consoles;
    for (size_t n = 0; n < scripts.size(); ++n) {
      const std::vector<std::string>& words = args[std::min(n, args.size() - 1)];
      const char* program = words[0] == "koikoi" ? LOBBY_PEER_KOIKOI : LOBBY_PEER;
      consoles.push_back(std::make_unique<ConsoleProcess>(program, dir_, int(n + 1), words, scripts[n],
                                                          clock));
    }
    return consoles;
  }
  static void WaitAll(Consoles& consoles) {
    for (auto& c : consoles) EXPECT_EQ(c->Wait(), 0) << "console " << c->Number() << ":\n" << c->Log();
  }
  Consoles Start(const std::vector<std::string>& args, const std::vector<std::string>& scripts) {
    Consoles consoles = Launch({args}, scripts);
    WaitAll(consoles);
    return consoles;
  }

  fs::path dir_;
  int groups_ = 0;  // clock groups started
};

bool Has(const ConsoleProcess& c, const std::string& text) { return c.Log().find(text) != std::string::npos; }

std::string Match(const std::string& log, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(log, m, std::regex(pattern)) ? std::string(m[1]) : "";
}

void ExpectProbes(const ConsoleProcess& c, const std::vector<std::string>& probes) {
  const std::string log = c.Log();
  EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
  for (const std::string& p : probes) EXPECT_NE(log.find("lobby_peer: " + p + " ok"), std::string::npos) << p << "\n" << log;
}

const std::vector<std::string> kHostProbes = {"members: rules panel", "members: the rules' white inner box",
                                              "members: the second rule's value", "starting panel",
                                              "starting panel: white frame"};
const std::vector<std::string> kClientProbes = {
    "room list: main panel", "room list: white frame", "room list: shadow line", "room list: button bar",
    "room list: cursor frame around the first room", "room list: the host's character in the first slot",
    "room list: no cursor on the second slot", "room list: the host's name", "starting panel"};

TEST_F(LobbyConsoles, ReversiPairIsSeatedWithOneFirstMover) {
  Consoles c = Start({"reversi"}, {PressScript(300), PressScript(100)});
  const std::string host = c[0]->Log(), client = c[1]->Log();
  EXPECT_TRUE(Has(*c[0], "lobby_peer: states 0 1 7 8 10\n")) << host;
  EXPECT_TRUE(Has(*c[1], "lobby_peer: states 0 1 2 3 5 7 8 10\n")) << client;
  ExpectProbes(*c[0], kHostProbes);
  ExpectProbes(*c[1], kClientProbes);
  // The client took the host's rules before joining, and plays them.
  EXPECT_TRUE(Has(*c[1], "client rules 2 2 3 4 5\n")) << client;
  EXPECT_NE(Match(client, "\nlobby_peer: rules \\d( 2 3 4 5)\n"), "") << client;
  // Each sees itself as its own character; exactly one moves first.
  EXPECT_TRUE(Has(*c[0], "seated index 0 members 2 own 1 second 2 first ")) << host;
  EXPECT_TRUE(Has(*c[1], "seated index 1 members 2 own 2 second 1 first ")) << client;
  const std::string first0 = Match(host, "own 1 second 2 first (\\d)"), first1 = Match(client, "own 2 second 1 first (\\d)");
  ASSERT_FALSE(first0.empty());
  ASSERT_FALSE(first1.empty());
  EXPECT_EQ(std::stoi(first0) + std::stoi(first1), 1) << host << client;
  // Seven characters of the nickname: six and "…".
  EXPECT_TRUE(Has(*c[0], "profile character 1 name 3042.3044.3046.3048.304A.304B.2026\n")) << host;
}

TEST_F(LobbyConsoles, DaifugoThreeConsolesFillTheFourthSeatWithAComputer) {
  // The host starts pressing when both clients have had time to join.
  Consoles c = Start({"daifugo"}, {PressScript(1200), PressScript(100), PressScript(100)});
  const std::string host = c[0]->Log();
  EXPECT_TRUE(Has(*c[0], "lobby_peer: states 0 1 7 8 10\n")) << host;
  ExpectProbes(*c[0], kHostProbes);
  const std::string seats = Match(host, "seated index 0 members 3 seats (\\d+ \\d+ \\d+ \\d+) ");
  ASSERT_FALSE(seats.empty()) << host;
  int s[4];
  ASSERT_EQ(std::sscanf(seats.c_str(), "%d %d %d %d", &s[0], &s[1], &s[2], &s[3]), 4);
  EXPECT_EQ(s[0], 1);
  EXPECT_GE(s[3], 0);
  EXPECT_LE(s[3], 7);
  // The computer seat has no name; the members have the nickname.
  EXPECT_NE(Match(host, "names \\S+ \\S+ \\S+ (-)\n"), "") << host;
  const std::string start = Match(host, "start (\\d) names");
  for (int n = 1; n < 3; ++n) {
    const std::string log = c[size_t(n)]->Log();
    EXPECT_TRUE(Has(*c[size_t(n)], "lobby_peer: states 0 1 2 3 5 7 8 10\n")) << log;
    ExpectProbes(*c[size_t(n)], kClientProbes);
    const std::string e = Match(log, "seated index (\\d) members 3");
    ASSERT_FALSE(e.empty()) << log;
    const std::string own = Match(log, "seats (\\d+ \\d+ \\d+ \\d+) ");
    int t[4];
    ASSERT_EQ(std::sscanf(own.c_str(), "%d %d %d %d", &t[0], &t[1], &t[2], &t[3]), 4);
    const int idx = std::stoi(e);
    // Itself in seat 0; the host's seat 0 at (4 - e) mod 4; every seat the host's turned by e.
    EXPECT_EQ(t[0], n + 1) << log;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t[i], s[(idx + i) % 4]) << log;
    EXPECT_EQ(t[(4 - idx) % 4], 1) << log;
    EXPECT_EQ(Match(log, "start (\\d) names"), start) << log;
    EXPECT_TRUE(Has(*c[size_t(n)], "client rules 0 1 2 0 1 2 0 1 0 0 1 2 0 1 2 0 1 2 0 1 2 0\n")) << log;
  }
}

// Koi-koi's own title is led to network play (its second row) before the presses begin.
std::string KoikoiScript(const std::string& answers = "answer netconf ok\n") {
  return "200 pad down\n210 pad circle\n" + PressScript(500, answers);
}

TEST_F(LobbyConsoles, KoikoiPairIsSeatedWithTheStartRecord) {
  Consoles c = Start({"koikoi"}, {KoikoiScript(), KoikoiScript()});
  const std::string host = c[0]->Log(), client = c[1]->Log();
  EXPECT_TRUE(Has(*c[0], "lobby_peer: states 0 1 7 8 9 17\n")) << host;
  EXPECT_TRUE(Has(*c[1], "lobby_peer: states 0 1 2 3 5 7 8 9 17\n")) << client;
  ExpectProbes(*c[0], kHostProbes);
  ExpectProbes(*c[1], kClientProbes);
  // The host's options (1, 1, 0, 1, 0, 1: packed 0x55) reach the client before it joins.
  EXPECT_TRUE(Has(*c[1], "client rules 1 1 0 1 0 1\n")) << client;
  // Seat bytes: character | 0x10 | seat << 5; five units of the name and "…".
  const std::string name = "3042.3044.3046.3048.304A.2026";
  EXPECT_TRUE(Has(*c[0], "seated index 0 members 2 netSeat " + std::to_string(1 | 0x10) + " " +
                             std::to_string(2 | 0x10 | 1 << 5) + " netOwnIndex 0 names " + name + " " + name +
                             " packed 85\n"))
      << host;
  EXPECT_TRUE(Has(*c[1], "seated index 1 members 2 netSeat " + std::to_string(2 | 0x10 | 1 << 5) + " " +
                             std::to_string(1 | 0x10) + " netOwnIndex 1 names " + name + " " + name +
                             " packed 85\n"))
      << client;
  EXPECT_TRUE(Has(*c[0], "profile character 1 name " + name + "\n")) << host;
}

TEST_F(LobbyConsoles, KoikoiCancelledConfigurationReturnsToTheFirstPage) {
  Consoles c = Start({"koikoi"}, {KoikoiScript("answer netconf cancel\n")});
  EXPECT_TRUE(Has(*c[0], "lobby_peer: page 1 state 0\n")) << c[0]->Log();
  EXPECT_TRUE(Has(*c[0], "lobby_peer: states 0 1 16\n")) << c[0]->Log();
}

// A cancelled network configuration dialog: the card games leave the network page.
TEST_F(LobbyConsoles, ReversiAndDaifugoCancelledConfigurationLeavesTheNetworkPage) {
  for (const char* game : {"reversi", "daifugo"}) {
    Consoles c = Start({game}, {PressScript(100, "answer netconf cancel\n")});
    const std::string log = c[0]->Log();
    EXPECT_TRUE(Has(*c[0], "lobby_peer: page 0 state 4\n")) << game << "\n" << log;
    EXPECT_TRUE(Has(*c[0], "lobby_peer: states 0 1 16\n")) << game << "\n" << log;
  }
}

TEST_F(LobbyConsoles, ReversiHostLeavingRemovesTheClientFromTheRoom) {
  // The host withdraws (✕, then ○ to the question) once the client is in the room; the client's
  // presses then take it from "参加が取り消されました。" back to the room list.
  const std::string host = "answer message ok\nanswer netconf ok\n";
  Consoles c = Launch({{"reversi", "leave-after", "600"}, {"reversi", "until-back", "15"}}, {host, PressScript(100)});
  WaitAll(c);
  const std::string client = c[1]->Log();
  EXPECT_TRUE(Has(*c[0], "lobby_peer: states 0 1 7 12 16\n")) << c[0]->Log();
  EXPECT_TRUE(Has(*c[0], "lobby_peer: page 0 state 4\n")) << c[0]->Log();
  EXPECT_TRUE(Has(*c[1], "lobby_peer: states 0 1 2 3 5 7 15 2\n")) << client;
  ExpectProbes(*c[1], {"removed: message panel", "removed: no members drawn"});
}

// The client holds its ○ on the chosen room's details until the host has withdrawn its room: the
// room is gone ("部屋がなくなりました。"), and ○ returns to the room list.
TEST_F(LobbyConsoles, DaifugoRoomVanishingFromItsDetailsIsReported) {
  const std::string host = "answer message ok\nanswer netconf ok\n";
  Consoles c = Launch({{"daifugo", "leave-after", "600"}, {"daifugo", "hold-details", "until-back", "4"}},
                      {host, PressScript(100)});
  WaitAll(c);
  EXPECT_TRUE(Has(*c[0], "lobby_peer: states 0 1 7 12 16\n")) << c[0]->Log();
  EXPECT_TRUE(Has(*c[1], "lobby_peer: states 0 1 2 3 4 2\n")) << c[1]->Log();
  ExpectProbes(*c[1], {"room gone: message panel", "room gone: over the room's details"});
}

}  // namespace
