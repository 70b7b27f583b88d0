// Two installed modules on loopback, each its own process on one virtual clock: the first opens a
// normal-battle room from the title, the second starts with "MULTI PLAY", finds the room on its
// search and joins; the host starts with both members and both consoles enter game mode.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "games/krakel/tests/room_ports.h"
#include "platform/net/tests/console_process.h"
#include "tools/headless/headless_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kModule = std::string(KRAKEL_DISC) + "/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx";

std::vector<std::string> Words(const std::string& argument, const std::vector<std::string>& clock,
                               const std::string& shot = "") {
  std::vector<std::string> words = {"--disc", KRAKEL_DISC, "--frames", "3000", "--argument", argument};
  words.insert(words.end(), clock.begin(), clock.end());
  if (!shot.empty()) words.insert(words.end(), {"--screenshot", shot});
  return words;
}

int White(const headless::Image& i, int x0, int y0, int x1, int y1) {
  return headless::Count(i, x0, y0, x1, y1, [](const unsigned char* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; });
}

}  // namespace

// The consoles of one test in a folder of their own, on one virtual clock.
class Consoles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(krakel_rooms::UseFreePorts());
    dir_ = fs::temp_directory_path() / ("krakel_rooms_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Starts `scripts.size()` consoles, the first with "RETURN" (the host), the others with
  // "MULTI PLAY", and waits for them all; returns their logs.
  std::vector<std::string> Run(const std::vector<std::string>& scripts, const std::string& hostShot = "") {
    const std::vector<std::string> clock = net_test::ClockGroup(dir_, int(scripts.size()));
    std::vector<std::unique_ptr<net_test::ConsoleProcess>> consoles;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      const fs::path ms = dir_ / ("ms" + std::to_string(i + 1));
      fs::create_directories(ms);
      consoles.push_back(std::make_unique<net_test::ConsoleProcess>(
          kModule, dir_, int(i + 1), scripts[i], ms,
          Words(i == 0 ? "RETURN" : "MULTI PLAY", clock, i == 0 ? hostShot : "")));
    }
    std::vector<std::string> logs;
    for (auto& c : consoles) {
      EXPECT_EQ(c->Wait(), 0) << "console " << c->Number();
      logs.push_back(c->Log());
    }
    return logs;
  }
  fs::path dir_;
};

// The host's way into its lobby: the title's room list and its host choice, a normal battle
// accepted, then right, right and down to the start button.
const std::string kHostToStart =
    "answer savedata ok frames=1\nanswer message ok frames=1\n200-201 pad down\n210-211 pad circle\n"
    "220-221 pad circle\n440-441 pad circle\n460-461 pad circle\n700-701 pad right\n710-711 pad right\n"
    "720-721 pad down\n";
// A guest's circle on the first room, once the host has advertised it.
const std::string kGuestJoins = "800-801 pad circle\n";

TEST_F(Consoles, RoomTwoMembers) {
  // The host starts once the guest is in and decides in the window.
  const std::string lobbyShot = (dir_ / "lobby.png").string();
  const auto logs = Run({kHostToStart + "1100-1101 pad circle\n1300-1301 pad circle\n", kGuestJoins}, "1000:" + lobbyShot);
  EXPECT_NE(logs[1].find("krakel: search joined 1 ante 0 rooms 1\n"), std::string::npos) << logs[1];
  EXPECT_NE(logs[0].find("krakel: lobby decide 1 members 2 reason 0\n"), std::string::npos) << logs[0];
  EXPECT_NE(logs[1].find("krakel: lobby decide 1 members 2 reason 0\n"), std::string::npos) << logs[1];
  // The host's lobby with the guest in: both default names numbered in member order.
  const headless::Image lobby = headless::ReadPng(lobbyShot);
  EXPECT_GT(White(lobby, 23, 95, 23 + 16 * 6, 111), 30) << "the host's name";
  EXPECT_GT(White(lobby, 175, 95, 175 + 16 * 6, 111), 30) << "the guest's name in the second cell";
}

TEST_F(Consoles, RoomHostGone) {
  // The host goes up from the start button to leave and takes the room with it; the guest's
  // message waits for its circle, then a "MULTI PLAY" start goes back to the launcher.
  const auto logs = Run({kHostToStart + "1000-1001 pad down\n1100-1101 pad circle\n", kGuestJoins + "2400-2401 pad circle\n"});
  EXPECT_NE(logs[0].find("krakel: lobby decide 0 members 0 reason 0\n"), std::string::npos) << logs[0];
  EXPECT_NE(logs[1].find("krakel: lobby decide 0 members 0 reason 2\n"), std::string::npos) << logs[1];
  EXPECT_NE(logs[1].find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx"), std::string::npos) << logs[1];
}

TEST_F(Consoles, RoomClosed) {
  // The host closes the room with one guest and keeps its decision window open; a second guest
  // asking then is not admitted.
  const auto logs = Run({kHostToStart + "1100-1101 pad circle\n", kGuestJoins, "1300-1301 pad circle\n2400-2401 pad circle\n"});
  EXPECT_NE(logs[2].find("krakel: lobby decide 0 members 0 reason 5\n"), std::string::npos) << logs[2];
}
