// Game sharing between two consoles on loopback: the installed launcher as console 1 walks to darts,
// opens its sub menu and sends the package through the game-sharing dialog; the host's test peer
// as console 2 joins "GameShar" and stores what arrives on its Memory Stick. Then the same script
// starts darts from the sub menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "launcher/tests/launcher_run.h"
#include "platform/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"

namespace {

using namespace launcher_test;

constexpr char kDarts[] = "darts/src/darts.qmx.prx";
constexpr int kDartsSlot = 9;
constexpr int kReady = 240;       // vertical blanks: the carousel takes input from here
constexpr int kTapSpacing = 40;   // vertical blanks: longer than one scroll
constexpr int kFrames = 1700;

// The receiving console: the host's test peer as console 2 in its sharing role.
std::unique_ptr<net_test::ConsoleProcess> StartReceiver(const fs::path& dir) {
  return std::make_unique<net_test::ConsoleProcess>(NET_PEER, dir, 2, std::vector<std::string>{"share"},
                                                    "answer netconf ok\n");
}

// Both consoles on a port base of their own.
void OwnPortBase() {
  static const std::string base = std::to_string(net_test::FreePortBase({0}, 2));
  setenv("COLLECTION_NET_PORT_BASE", base.c_str(), 1);
}

// Console 1: the launcher on a port base of its own, with a stand-in darts that does not return.
struct SenderRun : LauncherRun {
  explicit SenderRun(const std::string& name) : LauncherRun(name) {
    OwnPortBase();
    StandIn(kDarts);
    NoReturn();
    AddOption("--console 1");
  }
};

// Walks to darts, opens its sub menu, moves to the sharing entry and presses CIRCLE at `choice`;
// `extra` lines come before the way back: UP and CIRCLE at `back` start darts with "NORMAL".
std::string Script(int* choice, int back, const std::string& extra) {
  std::string s = "answer message yes\n";
  int f = kReady;
  for (int i = 0; i < 8; ++i, f += kTapSpacing) s += std::to_string(f) + "-" + std::to_string(f + 3) + " pad down\n";
  s += std::to_string(f) + "-" + std::to_string(f + 1) + " pad start\n";
  s += std::to_string(f + 60) + "-" + std::to_string(f + 61) + " pad down\n";
  *choice = f + 100;
  s += std::to_string(*choice) + "-" + std::to_string(*choice + 1) + " pad circle\n";
  s += extra;
  s += std::to_string(back) + "-" + std::to_string(back + 1) + " pad up\n";
  s += std::to_string(back + 40) + "-" + std::to_string(back + 41) + " pad circle\n";
  return s;
}

// The highlight bar of each sub-menu row (y = 176 + 32 x row) over the darts panel, at its
// brightest and dimmest across the shots: the bar pulses while the sub menu runs.
struct Bars {
  int row0 = 0, row1Most = 0, row1Least = 1 << 30;
};
Bars BarsIn(const LauncherRun& run, const std::vector<int>& shots) {
  const RgbColour panel = SlotColour(kDartsSlot);
  Bars b;
  for (int f : shots) {
    const Image i = ReadPng(run.Shot(f));
    EXPECT_EQ(i.width, 480) << f;
    b.row0 = std::max(b.row0, CountOffSum(i, 133, 178, 146, 206, panel));
    const int row1 = CountOffSum(i, 133, 218, 146, 246, panel);
    b.row1Most = std::max(b.row1Most, row1);
    b.row1Least = std::min(b.row1Least, row1);
  }
  return b;
}

std::vector<int> ShotsBetween(int from, int to) {
  std::vector<int> shots;
  for (int f = from; f <= to; f += 10) shots.push_back(f);
  return shots;
}

TEST(sharing, SendToSecondConsole) {
  SenderRun run("sharing_send");
  const auto receiver = StartReceiver(run.dir());
  int choice = 0;
  // The dialog stays up 30 of its frames, so that the consoles have heard each other's beacons.
  const std::string script = Script(&choice, 1400, "answer gamesharing ok frames=60\n");
  // The sharing takes some 100 vertical blanks; the shots come long after it.
  const std::vector<int> shots = ShotsBetween(1200, 1380);
  const std::string log = run.Start(script, kFrames, shots);
  ASSERT_EQ(receiver->Wait(), 0) << receiver->Out() << log;

  const std::vector<unsigned char> sent = ReadBytes(run.dir() / "disc/PSP_GAME/USRDIR/topmenu/src/darts.dat");
  ASSERT_GT(sent.size(), 4096u);
  EXPECT_EQ(ReadBytes(run.dir() / "ms2/PSP/GAME/SHARED/darts.dat"), sent);
  EXPECT_NE(receiver->Out().find("stored " + std::to_string(sent.size()) + " bytes"), std::string::npos)
      << receiver->Out();

  const std::size_t start = log.find("filepath:disc0:/PSP_GAME/USRDIR/topmenu/src/darts.dat");
  const std::size_t shared = log.find("net: shared darts.dat");
  const std::size_t launched =
      log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/darts/src/darts.qmx.prx argument \"NORMAL\"");
  ASSERT_NE(start, std::string::npos) << log;
  ASSERT_NE(shared, std::string::npos) << log;
  ASSERT_NE(launched, std::string::npos) << log;
  EXPECT_LT(start, shared);
  EXPECT_LT(shared, log.find("result:0"));
  EXPECT_LT(log.find("adhocctl disconnect"), launched);
  EXPECT_NE(log.find("launcher_standin: argument [NORMAL]"), std::string::npos);

  // Back in the sub menu: the bar pulses on the sharing row, none on the normal-start row.
  const Bars bars = BarsIn(run, shots);
  EXPECT_EQ(bars.row0, 0);
  EXPECT_GT(bars.row1Most, 200);
  EXPECT_LT(bars.row1Least, bars.row1Most);
}

// The wireless switch is turned off before the choice: the switch message is answered, no network
// starts, and the launcher stays in the sub menu, from where darts starts.
TEST(sharing, SwitchOffBeforeTheChoice) {
  SenderRun run("sharing_switch_off");
  int choice = 0;
  const std::string script = Script(&choice, 900, "answer message ok\n");
  const std::string withSwitch = std::to_string(choice - 20) + " wlan-off\n" + script;
  const std::vector<int> shots = ShotsBetween(780, 880);
  const std::string log = run.Start(withSwitch, 1200, shots);
  EXPECT_NE(log.find("module = disc0:/PSP_GAME/USRDIR/topmenu/src/darts.dat"), std::string::npos) << log;
  EXPECT_EQ(log.find("filepath:"), std::string::npos) << log;
  EXPECT_EQ(log.find("接続開始"), std::string::npos) << log;
  EXPECT_NE(log.find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/darts/src/darts.qmx.prx argument \"NORMAL\""),
            std::string::npos)
      << log;
  const Bars bars = BarsIn(run, shots);
  EXPECT_EQ(bars.row0, 0);
  EXPECT_GT(bars.row1Most, 200);
  EXPECT_LT(bars.row1Least, bars.row1Most);
}

// No second console answers: the dialog looks for a partner for a hundred of its frames until the
// player cancels. Its status is logged as it changes, not once a frame.
TEST(sharing, NoPartnerLogsEachDialogStatusOnce) {
  SenderRun run("sharing_alone");
  int choice = 0;
  const std::string script = Script(&choice, 1100, "answer gamesharing cancel frames=100\n");
  const std::string log = run.Start(script, 1300);
  ASSERT_NE(log.find("result:1\n"), std::string::npos) << log;
  const auto count = [&](const std::string& line) {
    int n = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("game sharing dialog status 2\n"), 1) << log;
  EXPECT_EQ(count("\n2\n"), 0) << log;
  EXPECT_NE(log.find("darts.qmx.prx argument \"NORMAL\""), std::string::npos) << log;
}

}  // namespace
