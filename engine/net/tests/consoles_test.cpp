// Several consoles on loopback, each its own process (the engine module vnet_peer): rooms of two
// and four play in lock-step and agree on every record, a second game, a second session in one run,
// a console that is killed mid-game, and a client whose member list never comes.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"

namespace {

namespace fs = std::filesystem;

// The UDP ports the layer uses, as offsets from the port base: control, matching, frame
// datagrams, the spare socket and the member list.
// A port base the system reports free on every console's address.
int TestPortBase() { return net_test::FreePortBase({0, 1, 4654, 6000, 7000}, 4); }

// Each console's own pad pattern (vertical blanks): runs of buttons that differ per console, and
// answers for the communication-error dialogs.
std::string ScriptOf(int n) {
  static const char* const kButtons[] = {"circle", "cross", "square", "triangle", "start", "left up", "rtrigger"};
  std::ostringstream s;
  s << "answer message ok\nanswer message ok\nanswer message ok\n";
  for (int k = 0; k < 400; ++k) {
    int first = 40 + k * 23 + n * 5;
    s << first << "-" << first + 7 + (k + n) % 9 << " pad " << kButtons[(k * 3 + n) % 7] << "\n";
  }
  return s.str();
}

// One console of the layer's scenario words.
class Console : public net_test::ConsoleProcess {
 public:
  // clock: the consoles' shared clock (net_test::ClockGroup).
  Console(const fs::path& dir, int n, const std::vector<std::string>& args, const std::vector<std::string>& clock)
      : ConsoleProcess(VNET_PEER, dir, n, ScriptOf(n), dir / ("ms" + std::to_string(n)), Words(args, clock)) {}

 private:
  static std::vector<std::string> Words(const std::vector<std::string>& args, const std::vector<std::string>& clock) {
    std::vector<std::string> words = clock;
    for (auto& a : args) words.push_back("--argument"), words.push_back(a);
    return words;
  }
};

class VnetConsoles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vnet_consoles_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    setenv("COLLECTION_NET_PORT_BASE", std::to_string(TestPortBase()).c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // n consoles on one clock, a group of their own.
  std::vector<std::unique_ptr<Console>> Start(int n, const std::vector<std::string>& args) {
    const std::vector<std::string> clock = net_test::ClockGroup(dir_, n, "clock" + std::to_string(++groups_));
    std::vector<std::unique_ptr<Console>> consoles;
    for (int c = 1; c <= n; ++c) consoles.push_back(std::make_unique<Console>(dir_, c, args, clock));
    return consoles;
  }

  int groups_ = 0;

  fs::path dir_;
};

struct Result {
  std::string digest;
  int advanced = -1, pressed = -1, checked = -1, mismatches = -1;
};

Result ResultOf(const std::string& out) {
  Result r;
  std::smatch m;
  if (std::regex_search(out, m, std::regex("vnet_peer: advanced (\\d+) digest ([0-9a-f]{8}) pressed (\\d+)")))
    r.advanced = std::stoi(m[1]), r.digest = m[2], r.pressed = std::stoi(m[3]);
  if (std::regex_search(out, m, std::regex("vnet_peer: delay checked (\\d+) mismatches (\\d+)")))
    r.checked = std::stoi(m[1]), r.mismatches = std::stoi(m[2]);
  return r;
}

// Every console of a room of n plays `frames` advanced frames per game; all print one digest, and
// each console's own records are its pad of three frames earlier.
std::vector<Result> PlayRoom(std::vector<std::unique_ptr<Console>> consoles, int frames, int games) {
  std::vector<Result> results;
  for (auto& c : consoles) {
    EXPECT_EQ(c->Wait(), 0) << "console " << c->Number() << ":\n" << c->Log();
    results.push_back(ResultOf(c->Out()));
  }
  for (size_t i = 0; i < results.size(); ++i) {
    const Result& r = results[i];
    EXPECT_EQ(r.advanced, frames * games) << consoles[i]->Log();
    EXPECT_FALSE(r.digest.empty());
    EXPECT_EQ(r.digest, results[0].digest) << "console " << i + 1;
    EXPECT_EQ(r.pressed, results[0].pressed);
    EXPECT_EQ(r.mismatches, 0) << "console " << i + 1;
    EXPECT_GT(r.checked, frames / 2) << "console " << i + 1;
  }
  EXPECT_GT(results[0].pressed, 0) << "the scripted pads reached the records";
  return results;
}

TEST_F(VnetConsoles, TwoThenFourConsolesPrintOneDigest) {
  PlayRoom(Start(2, {"lockstep", "2", "150"}), 150, 1);
  PlayRoom(Start(4, {"lockstep", "4", "150"}), 150, 1);
}

TEST_F(VnetConsoles, SecondGamePassesState5WithoutANewListOrGameMode) {
  auto consoles = Start(2, {"lockstep", "2", "90", "2"});
  std::vector<std::string> logs;
  for (auto& c : consoles) c->WaitFor("vnet_peer: exit", 110);
  for (auto& c : consoles) logs.push_back(c->Out());
  PlayRoom(std::move(consoles), 90, 2);
  for (const std::string& out : logs)
    EXPECT_NE(out.find("vnet_peer: further games kept the list and the game mode"), std::string::npos) << out;
}

// Both consoles play a game, end the link and open it again in the same run, the host hosting
// again: the second session matches, enters game mode and plays in lock-step as the first did.
TEST_F(VnetConsoles, SecondSessionInOneRunHostsAndPlaysAgain) {
  auto consoles = Start(2, {"lockstep", "2", "60", "1", "2"});
  std::vector<std::vector<Result>> sessions;
  for (auto& c : consoles) {
    EXPECT_EQ(c->Wait(), 0) << "console " << c->Number() << ":\n" << c->Log();
    // Each session prints its delay line, then its digest line.
    const std::string out = c->Out();
    const std::regex session("vnet_peer: delay checked \\d+ mismatches \\d+\nvnet_peer: advanced \\d+ [^\n]*");
    std::vector<Result> played;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), session); it != std::sregex_iterator(); ++it)
      played.push_back(ResultOf(it->str()));
    ASSERT_EQ(played.size(), 2u) << "console " << c->Number() << ":\n" << c->Log();
    for (const Result& r : played) {
      EXPECT_EQ(r.advanced, 60) << c->Log();
      EXPECT_GT(r.checked, 30) << "the lock-step ran: console " << c->Number() << "\n" << c->Log();
      EXPECT_EQ(r.mismatches, 0) << c->Log();
      EXPECT_GT(r.pressed, 0) << "the scripted pads reached the records: console " << c->Number();
    }
    sessions.push_back(played);
  }
  for (size_t s = 0; s < 2; ++s)
    EXPECT_EQ(sessions[0][s].digest, sessions[1][s].digest) << "session " << s + 1 << ": both consoles agree";
}

TEST_F(VnetConsoles, KilledConsoleMakesTheOthersHoldThenFail) {
  auto consoles = Start(3, {"lockstep", "3", "0"});
  for (auto& c : consoles) ASSERT_TRUE(c->WaitFor("vnet_peer: playing")) << c->Log();
  consoles[2]->Kill();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(consoles[size_t(i)]->Wait(), 0) << consoles[size_t(i)]->Log();
    EXPECT_TRUE(consoles[size_t(i)]->Said(
        "vnet_peer: lost a member: debug line from held frame 75, state 8 error 1 at held frame 151"))
        << consoles[size_t(i)]->Log();
  }
}

TEST_F(VnetConsoles, ClientWhoseMemberListNeverComesFailsAfter90Passes) {
  auto consoles = Start(2, {"nolist"});
  EXPECT_EQ(consoles[1]->Wait(), 0) << consoles[1]->Log();
  EXPECT_TRUE(consoles[1]->Said("vnet_peer: no member list: update -1 error 1 after 90 passes state 4"))
      << consoles[1]->Log();
  EXPECT_EQ(consoles[0]->Wait(), 0) << consoles[0]->Log();
}

}  // namespace
