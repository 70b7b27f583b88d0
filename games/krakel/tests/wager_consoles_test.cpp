// Two consoles in a level-2 ante room formed by the view tool, each its own process on one virtual
// clock, from the wager screen to the versus battle: each stakes from its own stock (the guest
// counting a part its hero wears), the guest decides, withdraws and decides again while the host is
// still choosing, and both go on only once each has seen the other ready, agreeing on member 0's
// draw.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "games/krakel/battle/gamedata.h"
#include "games/krakel/tests/krakel_save_fixture.h"
#include "games/krakel/tests/room_ports.h"
#include "platform/net/tests/console_process.h"
#include "tools/headless/headless_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRunVblanks = 1400;
const std::string kBoot = "answer savedata ok frames=1\nanswer message ok frames=1\n";

// A two-vertical-blank press of a button.
std::string At(int vblank, const char* button) {
  return std::to_string(vblank) + "-" + std::to_string(vblank + 2) + " pad " + button + "\n";
}

// A new game's record with `stock` parts of `kind` and, with `wornId`, that part on hero 0.
std::vector<std::uint8_t> Stocked(int kind, int stock, int wornId = 0) {
  std::vector<std::uint8_t> record = krakel_save::DefaultRecord();
  const auto set = [&](std::size_t at, int value) {
    EXPECT_TRUE(krakel_save::SetField(record, std::to_string(at) + ":1=" + std::to_string(value)));
  };
  set(offsetof(GameData, partStock) + kind, stock);
  if (wornId != 0) set(offsetof(GameData, equipped) + CusPartsGetSlot(wornId), wornId);
  return record;
}

// The first capture of `pattern`'s group 1 in `log`; empty when it is not there.
std::string Capture(const std::string& log, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(log, m, std::regex(pattern)) ? m.str(1) : "";
}

}  // namespace

class Consoles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(krakel_rooms::UseFreePorts());
    dir_ = fs::temp_directory_path() / ("krakel_wager_" + std::to_string(getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The view tool from the wager state to the versus battle's, on a room word, with a save.
  // `shots`: per console the vertical blank of a screenshot taken as shotN.png (0 none).
  std::vector<std::string> Run(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& consoles,
                               const std::vector<std::string>& roomWords, const std::vector<int>& shots) {
    const std::vector<std::string> clock = net_test::ClockGroup(dir_, int(consoles.size()));
    std::vector<std::unique_ptr<net_test::ConsoleProcess>> running;
    for (std::size_t i = 0; i < consoles.size(); ++i) {
      const fs::path ms = dir_ / ("ms" + std::to_string(i + 1));
      fs::create_directories(ms);
      EXPECT_TRUE(krakel_save::Write(ms, consoles[i].second));
      std::vector<std::string> words = {"--disc", KRAKEL_DISC, "--frames", std::to_string(kRunVblanks),
                                        "--argument", "15", "--argument", "18", "--argument", roomWords[i]};
      words.insert(words.end(), clock.begin(), clock.end());
      if (shots[i] != 0) words.insert(words.end(), {"--screenshot", std::to_string(shots[i]) + ":" + Shot(int(i + 1))});
      running.push_back(std::make_unique<net_test::ConsoleProcess>(KRAKEL_MENU_VIEW, dir_, int(i + 1),
                                                                   kBoot + consoles[i].first, ms, words));
    }
    std::vector<std::string> logs;
    for (auto& c : running) {
      EXPECT_EQ(c->Wait(), 0) << "console " << c->Number();
      logs.push_back(c->Log());
    }
    return logs;
  }
  std::string Shot(int n) const { return (dir_ / ("shot" + std::to_string(n) + ".png")).string(); }
  fs::path dir_;
};

TEST_F(Consoles, VersusWagerRoom) {
  // The host (member 0) holds one part of kind 1 (rank 2): right to it, circle, circle on the
  // decide box, late. The guest holds one part of kind 0 (rank 1) and wears another: circle twice
  // fills level 2; it decides, withdraws with cross and decides again, all before the host.
  constexpr int kActive = 500;  // vertical blanks: the screen takes input from here on
  const std::string host = At(kActive + 200, "right") + At(kActive + 220, "circle") + At(kActive + 240, "circle");
  const std::string guest = At(kActive, "circle") + At(kActive + 20, "circle") + At(kActive + 40, "circle") +
                            At(kActive + 100, "cross") + At(kActive + 140, "circle");
  const auto logs = Run({{host, Stocked(1, 1)}, {guest, Stocked(0, 1, 5)}},
                        {"room-host:2:2", "room-client:2"}, {0, kActive + 80});
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[0].find("krakel: ante need 2 kinds 1 -1 -1 draw"), std::string::npos) << logs[0];
  EXPECT_NE(logs[1].find("krakel: ante need 2 kinds 0 0 -1 draw"), std::string::npos) << logs[1];
  EXPECT_NE(logs[1].find("===== cancel ====="), std::string::npos) << logs[1];
  // The guest's screen while it waits: the window's four lines (the third a blank).
  const headless::Image wait = headless::ReadPng(Shot(2));
  const auto white = [&](int y) {
    return headless::Count(wait, 120, y, 360, y + 16, [](const unsigned char* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; });
  };
  EXPECT_GT(white(95), 100) << "the first line";
  EXPECT_GT(white(113), 60) << "the second line";
  EXPECT_GT(white(149), 100) << "the cancel line";
  // Both go on to the versus battle, and the draw each reports is member 0's.
  const std::string drawn = Capture(logs[0], "krakel: ante need \\d kinds [-\\d ]+ draw (\\d)\n");
  ASSERT_FALSE(drawn.empty()) << logs[0];
  EXPECT_LE(std::stoi(drawn), 2);
  for (const std::string& log : logs) {
    EXPECT_NE(log.find("krakel_menu_view: state 15 -> 18\n"), std::string::npos) << log;
    EXPECT_EQ(Capture(log, "krakel: ante need \\d kinds [-\\d ]+ draw (\\d)\n"), drawn) << log;
  }
}
