// Table-game consoles on loopback, each its own process (the program adhoc_peer): a pair matches,
// exchanges counters in game mode and the host marks the client that falls silent; a client
// withdraws and joins again; the host leaves a joined client; a cancelled configuration; a room of
// three.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"

namespace {

namespace fs = std::filesystem;
using net_test::ConsoleProcess;
using Consoles = std::vector<std::unique_ptr<ConsoleProcess>>;

// Enough answers for every dialog a scenario opens.
constexpr char kScript[] = "answer netconf ok\nanswer netconf ok\nanswer message ok\nanswer message ok\n";

class TableConsoles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("table_consoles_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // The ad-hoc control, the matching port and the room channel, as offsets from the base.
    const int base = net_test::FreePortBase({0, 1, 2}, 3);
    ASSERT_GT(base, 0);
    setenv("COLLECTION_NET_PORT_BASE", std::to_string(base).c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The consoles of a scenario, on one clock.
  Consoles Start(int count, const std::vector<std::string>& args, const std::string& script = kScript) {
    Consoles consoles;
    for (int n = 1; n <= count; ++n)
      consoles.push_back(
          std::make_unique<ConsoleProcess>(ADHOC_PEER, dir_, n, args, script, net_test::ClockGroup(dir_, count)));
    return consoles;
  }
  static void AllEnd(Consoles& consoles) {
    for (auto& c : consoles) EXPECT_EQ(c->Wait(), 0) << "console " << c->Number() << ":\n" << c->Log();
  }

  fs::path dir_;
};

int Number(const std::string& out, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(out, m, std::regex(pattern)) ? std::stoi(m[1]) : -1;
}

TEST_F(TableConsoles, PairMatchesExchangesCountersAndMarksTheSilentClient) {
  Consoles c = Start(2, {"pair"});
  AllEnd(c);
  const std::string host = c[0]->Out(), client = c[1]->Out();
  EXPECT_TRUE(c[1]->Said("room of console 1 data \"profile of 22 bytes!!\"")) << client;
  EXPECT_FALSE(c[1]->Said("found (nil)")) << client;
  EXPECT_TRUE(c[1]->Said("peers, first console 1")) << client;
  EXPECT_TRUE(c[0]->Said("members 2")) << host;
  for (auto& console : c) EXPECT_TRUE(console->Said("game mode members 2")) << console->Out();
  EXPECT_TRUE(c[0]->Said("local 0 host console 1 peers 0")) << host;
  EXPECT_TRUE(c[1]->Said("local 1 host console 1 peers 0")) << client;
  // Both read the other's counter rising to near its end, never going down.
  for (auto& console : c) {
    EXPECT_GE(Number(console->Out(), "exchange least (\\d+)"), 200) << console->Out();
    EXPECT_EQ(Number(console->Out(), "decreases (\\d+)"), 0) << console->Out();
  }
  // The silent client is marked after a little more than the 2 s replica time-out (60 a second).
  const int lost = Number(host, "lost 1 after (\\d+) frames flag 1");
  EXPECT_GE(lost, 100) << host;
  EXPECT_LE(lost, 200) << host;
  EXPECT_TRUE(c[0]->Said("still lost 1 mask 2")) << host;
  EXPECT_TRUE(c[0]->Said("states 4 1 2 7 8 9 10 3 4\n")) << host;
  EXPECT_TRUE(c[1]->Said("states 4 1 2 5 6 7 8 9 10 3 4\n")) << client;
}

TEST_F(TableConsoles, ClientWithdrawsItsRequestAndJoinsAgain) {
  Consoles c = Start(2, {"withdraw"});
  AllEnd(c);
  EXPECT_TRUE(c[1]->Said("withdrawn rooms 0")) << c[1]->Out();
  EXPECT_TRUE(c[1]->Said("states 4 1 2 5 6 5 6 7 8 9 10 3 4\n")) << c[1]->Out();
  EXPECT_TRUE(c[0]->Said("members 2")) << c[0]->Out();
  for (auto& console : c) EXPECT_TRUE(console->Said("game mode members 2")) << console->Out();
}

TEST_F(TableConsoles, HostLeavingSendsTheClientBackToTheRoomList) {
  Consoles c = Start(2, {"hostleaves"});
  AllEnd(c);
  const std::string client = c[1]->Out();
  EXPECT_TRUE(c[1]->Said("room datagram peers 2")) << client;
  EXPECT_TRUE(c[1]->Said("host gone peers 0 rooms 0")) << client;
  // The room list fills again from the reopened room's hellos, and the client joins it.
  EXPECT_EQ(std::regex_search(client, std::regex("host gone[^]*room of console 1[^]*joined with")), true)
      << client;
  EXPECT_TRUE(c[1]->Said("states 4 1 2 5 6 7 5 6 7 5 3 4\n")) << client;
  EXPECT_TRUE(c[0]->Said("member joined round 1")) << c[0]->Out();
  EXPECT_TRUE(c[0]->Said("states 4 1 2 7 3 4 1 2 7 3 4\n")) << c[0]->Out();
}

TEST_F(TableConsoles, CancelledConfigurationDialogFails) {
  Consoles c = Start(1, {"cancel"}, "answer netconf cancel\n");
  AllEnd(c);
  EXPECT_TRUE(c[0]->Said("states 4 1 13\n")) << c[0]->Out();
}

TEST_F(TableConsoles, ThreeConsolesMeetInADaifugoRoom) {
  Consoles c = Start(3, {"daifugo", "3"});
  AllEnd(c);
  EXPECT_TRUE(c[0]->Said("members 3")) << c[0]->Out();
  std::set<int> indices;
  for (auto& console : c) {
    const std::string out = console->Out();
    EXPECT_TRUE(console->Said("game mode members 3")) << out;
    EXPECT_TRUE(console->Said("host console 1")) << out;
    indices.insert(Number(out, "game mode members 3 local (\\d+)"));
    EXPECT_GE(Number(out, "exchange least (\\d+)"), 1) << out;
    EXPECT_EQ(Number(out, "decreases (\\d+)"), 0) << out;
  }
  EXPECT_EQ(indices, (std::set<int>{0, 1, 2}));
  EXPECT_TRUE(c[0]->Said("local 0")) << c[0]->Out();
}

}  // namespace
