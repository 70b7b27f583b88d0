// Two installed modules on loopback, each its own process on one virtual clock: the first opens a
// normal-battle room from the title, the second starts with "MULTI PLAY", finds the room on its
// search and joins; the host starts with both members and both consoles enter game mode.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

TEST(Consoles, RoomTwoMembers) {
  ASSERT_TRUE(krakel_rooms::UseFreePorts());
  const fs::path dir = fs::temp_directory_path() / ("krakel_rooms_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "ms1");
  fs::create_directories(dir / "ms2");
  const std::vector<std::string> clock = net_test::ClockGroup(dir, 2);
  // Host: the title's room list and its host choice, a normal battle accepted; in the lobby right,
  // right and down to the start button, circle once the guest is in, circle in the decision window.
  const std::string host =
      "answer savedata ok frames=1\nanswer message ok frames=1\n200-201 pad down\n210-211 pad circle\n"
      "220-221 pad circle\n440-441 pad circle\n460-461 pad circle\n700-701 pad right\n710-711 pad right\n"
      "720-721 pad down\n1100-1101 pad circle\n1300-1301 pad circle\n";
  // Guest: circle on the first room once the host has advertised it.
  const std::string guest = "800-801 pad circle\n";
  const std::string lobbyShot = (dir / "lobby.png").string();
  net_test::ConsoleProcess one(kModule, dir, 1, host, dir / "ms1", Words("RETURN", clock, "1000:" + lobbyShot));
  net_test::ConsoleProcess two(kModule, dir, 2, guest, dir / "ms2", Words("MULTI PLAY", clock));
  EXPECT_EQ(one.Wait(), 0);
  EXPECT_EQ(two.Wait(), 0);
  const std::string hostLog = one.Log(), guestLog = two.Log();
  EXPECT_NE(guestLog.find("krakel: search joined 1 ante 0 rooms 1\n"), std::string::npos) << guestLog;
  EXPECT_NE(hostLog.find("krakel: lobby decide 1 members 2 reason 0\n"), std::string::npos) << hostLog;
  EXPECT_NE(guestLog.find("krakel: lobby decide 1 members 2 reason 0\n"), std::string::npos) << guestLog;
  // The host's lobby with the guest in: both default names numbered in member order.
  const headless::Image lobby = headless::ReadPng(lobbyShot);
  EXPECT_GT(White(lobby, 23, 95, 23 + 16 * 6, 111), 30) << "the host's name";
  EXPECT_GT(White(lobby, 175, 95, 175 + 16 * 6, 111), 30) << "the guest's name in the second cell";
  fs::remove_all(dir);
}
