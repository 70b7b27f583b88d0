// Consoles of a room formed by the view tool, each its own process on one virtual clock, on the
// versus screens that must stay in step through the member blocks alone: the rule screen (every
// console applies the host's pad and takes the host's stage) and the character select (a member
// withdrawing while the others count their all-ready latch sends them back), and a series of one
// win played to its end, each console saving its own count, and in an ante room on through the
// ante battle to the settlement of the stakes; and the wager screen of an ante room.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "games/krakel/battle/gamedata.h"
#include "games/krakel/tests/krakel_save_fixture.h"
#include "games/krakel/tests/room_ports.h"
#include "games/krakel/tests/window_probe.h"
#include "platform/net/tests/console_process.h"
#include "tools/contact_sheet/contact_sheet.h"
#include "tools/headless/headless_run.h"
#include "tools/headless/wav_peak.h"

namespace {

namespace fs = std::filesystem;

const std::string kBoot = "answer savedata ok frames=1\nanswer message ok frames=1\n";

// Presses of two vertical blanks each, `gap` vertical blanks apart from `first` on.
std::string Presses(int first, const std::vector<std::string>& buttons, int gap = 10) {
  std::string script;
  for (const std::string& b : buttons) {
    script += std::to_string(first) + "-" + std::to_string(first + 2) + " pad " + b + "\n";
    first += gap;
  }
  return script;
}

// The lines of `log` that match `pattern`, in order.
std::vector<std::string> Lines(const std::string& log, const std::string& pattern) {
  std::vector<std::string> lines;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
    lines.push_back(it->str());
  return lines;
}

// The menu sounds of `log` other than the cursor's (3), in order, each followed by a space.
std::string Sounds(const std::string& log) {
  std::string sounds;
  for (const std::string& line : Lines(log, "krakel: menu sound [0-9]+"))
    if (line.back() != '3') sounds += line.substr(line.rfind(' ') + 1) + " ";
  return sounds;
}

// A two-vertical-blank press of a button.
std::string At(int vblank, const char* button) {
  return std::to_string(vblank) + "-" + std::to_string(vblank + 2) + " pad " + button + "\n";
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
    dir_ = fs::temp_directory_path() / ("krakel_versus_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The view tool from state `first` to `stop` for `vblanks` vertical blanks, console 1 the host
  // of a room of every console, each console with its input script; their logs.
  // `shots`: per console the vertical blank of a screenshot taken as shotN.png (0 or none: none).
  std::vector<std::string> Run(const std::vector<std::string>& scripts, int first, int stop, int vblanks,
                               int ante = 0, const std::vector<std::vector<std::uint8_t>>& saves = {},
                               const std::vector<int>& shots = {}) {
    std::vector<std::vector<std::string>> words(scripts.size());
    for (std::size_t i = 0; i < shots.size() && i < words.size(); ++i)
      if (shots[i] != 0) words[i] = {"--screenshot", std::to_string(shots[i]) + ":" + Shot(int(i) + 1)};
    return RunWith(scripts, first, stop, vblanks, ante, saves, words);
  }
  // The same with further words of the view tool's per console (screenshots, a recording).
  std::vector<std::string> RunWith(const std::vector<std::string>& scripts, int first, int stop, int vblanks, int ante,
                                   const std::vector<std::vector<std::uint8_t>>& saves,
                                   const std::vector<std::vector<std::string>>& extra) {
    const int n = int(scripts.size());
    const std::vector<std::string> clock = net_test::ClockGroup(dir_, n);
    std::vector<std::unique_ptr<net_test::ConsoleProcess>> running;
    for (int i = 0; i < n; ++i) {
      const fs::path ms = dir_ / ("ms" + std::to_string(i + 1));
      fs::create_directories(ms);
      if (std::size_t(i) < saves.size()) {
        EXPECT_TRUE(krakel_save::Write(ms, saves[i]));
      }
      const std::string room = (i == 0 ? "room-host:" + std::to_string(n) : std::string("room-client")) +
                               (ante != 0 ? ":" + std::to_string(ante) : "");
      std::vector<std::string> words = {"--disc", KRAKEL_DISC, "--frames", std::to_string(vblanks),
                                        "--argument", std::to_string(first), "--argument", std::to_string(stop),
                                        "--argument", room};
      words.insert(words.end(), clock.begin(), clock.end());
      if (std::size_t(i) < extra.size()) words.insert(words.end(), extra[i].begin(), extra[i].end());
      running.push_back(std::make_unique<net_test::ConsoleProcess>(KRAKEL_MENU_VIEW, dir_, i + 1,
                                                                   kBoot + scripts[i], ms, words));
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

TEST_F(Consoles, VersusRulesInStep) {
  constexpr int kActive = 900;  // vertical blanks: the rule screen takes the pads from here on
  // The host turns the carousel left onto the random panel, opens the rule list, raises every rule
  // by one (down between them) and decides in the confirm box. The guests press their own
  // directions and circles meanwhile, which no console may apply.
  const std::string host = Presses(kActive, {"left"}) +
                           Presses(kActive + 100, {"circle", "right", "down", "right", "down", "right", "down",
                                                   "right", "down", "right", "circle", "circle"});
  const std::string guest = Presses(kActive + 40, {"right", "circle", "down", "down", "right", "circle"}, 14);
  const auto logs = Run({host, guest, guest}, 14, 12, kActive + 600);
  ASSERT_EQ(logs.size(), 3u);
  const auto decided = Lines(logs[0], "krakel: vsrule decide [^\\n]*");
  ASSERT_EQ(decided.size(), 1u) << logs[0];
  // Every rule one up from its default (three wins wrap to one, revenants to 0), and a random stage
  // below 15 drawn by the host.
  EXPECT_TRUE(std::regex_match(decided[0], std::regex("krakel: vsrule decide 1 next 0 stage ([0-9]|1[0-4]) rules 1 3 1 1 0")))
      << decided[0];
  for (const std::string& log : logs) {
    EXPECT_EQ(Lines(log, "krakel: vsrule decide [^\\n]*"), decided) << log;
    EXPECT_NE(log.find("krakel_menu_view: state 14 -> 12\n"), std::string::npos) << log;
  }
}

TEST_F(Consoles, VersusLineups) {
  constexpr int kActive = 700;  // vertical blanks: the character select takes the pads from here on
  constexpr int kLast = 1000;   // the host's ready, and the third console's withdrawal
  // Each console picks five plain characters: the host from red on, the second console from pink
  // back, the third from the second colour on, round to red. The other two are ready first; in the
  // frame the host gets ready the third withdraws (cross in its wait window), so the host, having
  // seen every member ready, latches on the third's stale byte and is sent back. Then the third and
  // the host confirm again and all decide.
  const std::string host = Presses(kActive, {"down", "circle", "right", "circle", "right", "circle", "right", "circle",
                                             "right", "circle", "circle"}) +
                           Presses(kLast, {"circle"}) + Presses(kLast + 200, {"circle", "circle"});
  const std::string second = Presses(kActive, {"down", "left", "left", "circle", "left", "circle", "left", "circle",
                                               "left", "circle", "left", "circle", "circle", "circle"});
  const std::string third = Presses(kActive, {"down", "right", "circle", "right", "circle", "right", "circle", "right",
                                              "circle", "right", "right", "circle", "circle", "circle"}) +
                            Presses(kLast, {"cross"}) + Presses(kLast + 100, {"circle", "circle"});
  // A shot of the second console waiting for the others, before the host's ready.
  const auto logs = Run({host, second, third}, 12, 18, kLast + 600, 0, {}, {0, kLast - 20});
  ASSERT_EQ(logs.size(), 3u);
  const headless::Image wait = headless::ReadPng(Shot(2));
  EXPECT_GT(krakel_window::TopFrame(wait, 120, 360, 68), 500) << "the waiting window's frame";
  EXPECT_GT(krakel_window::Centre(wait, 130, 168, 350, 194), 4000) << "its centre";
  EXPECT_GT(headless::Count(wait, 120, 95, 360, 111, [](const unsigned char* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }), 100)
      << "its first line";
  // The host was ready, latched and went back without a cross of its own, then confirmed again;
  // the third withdrew with its cross; the second stayed ready throughout.
  EXPECT_EQ(Sounds(logs[0]), "1 1 1 1 1 1 1 2 1 1 ") << logs[0];
  EXPECT_EQ(Sounds(logs[1]), "1 1 1 1 1 1 1 ") << logs[1];
  EXPECT_EQ(Sounds(logs[2]), "1 1 1 1 1 1 1 2 1 1 ") << logs[2];
  // Every console holds every member's lineup, member 0's the host's, and all decide.
  const auto lineups = Lines(logs[0], "krakel: lineup [^\\n]*");
  ASSERT_EQ(lineups.size(), 3u) << logs[0];
  EXPECT_EQ(lineups[0], "krakel: lineup 0 1 2 3 4");
  EXPECT_EQ(std::set<std::string>(lineups.begin() + 1, lineups.end()),
            (std::set<std::string>{"krakel: lineup 4 3 2 1 0", "krakel: lineup 1 2 3 4 0"}));
  for (const auto& log : logs) {
    EXPECT_EQ(Lines(log, "krakel: lineup [^\\n]*"), lineups) << log;
    EXPECT_NE(log.find("krakel_menu_view: state 12 -> 18\n"), std::string::npos) << log;
  }
}

// A field of the game data record as the save holds it (little-endian 32 bits); -1 when short.
std::int32_t SavedWord(const std::vector<std::uint8_t>& record, std::size_t at) {
  if (record.size() < at + 4) return -1;
  return std::int32_t(record[at] | record[at + 1] << 8 | record[at + 2] << 16 | std::uint32_t(record[at + 3]) << 24);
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

TEST_F(Consoles, VersusSeriesToEnd) {
  // A series of one win between two consoles, both started with "RETURN": the host takes the
  // first stage with one win (circle, right, circle, circle in the confirm box); each picks five
  // plain characters (as in the lineups run); in the battle the guest sets a bomb where it stands,
  // so the host wins the only battle. Both show the result with the host the winner, and each
  // saves its own count: a win on the host, a loss on the guest; both go back to the title.
  constexpr int kActive = 900;                 // vertical blanks: the rule screen takes the pads
  constexpr int kPicks = kActive + 600;        // the character select takes them
  constexpr int kBomb = kActive + 3770;        // the battle is under way
  const std::string host = Presses(kActive, {"circle", "right", "circle", "circle"}) +
                           Presses(kPicks, {"down", "circle", "right", "circle", "right", "circle", "right", "circle",
                                            "right", "circle", "circle", "circle"});
  const std::string guest = Presses(kPicks, {"down", "left", "left", "circle", "left", "circle", "left", "circle",
                                             "left", "circle", "left", "circle", "circle", "circle"}) +
                            Presses(kBomb, {"circle", "cross"});
  const auto logs = Run({host, guest}, 14, 0, 7000);
  ASSERT_EQ(logs.size(), 2u);
  for (const auto& log : logs) {
    EXPECT_NE(log.find("krakel: vsrule decide 1 next 0 stage 0 rules 1 2 0 0 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("krakel: versus battle 0 charas 0 4\n"), std::string::npos) << log;
    EXPECT_EQ(Lines(log, "krakel: result [^\\n]*"),
              std::vector<std::string>{"krakel: result battle 0 winner 0 cups 1"}) << log;
    EXPECT_EQ(log.find("krakel: versus battle 1"), std::string::npos) << "one win ends the series\n" << log;
    EXPECT_NE(log.find("krakel: save auto code 1 result 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("krakel_menu_view: state 18 -> 0\n"), std::string::npos) << log;
  }
  const std::vector<std::uint8_t> won = krakel_save::Read(dir_ / "ms1"), lost = krakel_save::Read(dir_ / "ms2");
  EXPECT_EQ(SavedWord(won, offsetof(GameData, vsWins)), 1);
  EXPECT_EQ(SavedWord(won, offsetof(GameData, vsLosses)), 0);
  EXPECT_EQ(SavedWord(lost, offsetof(GameData, vsWins)), 0);
  EXPECT_EQ(SavedWord(lost, offsetof(GameData, vsLosses)), 1);
}

TEST_F(Consoles, VersusAnteToSettlement) {
  // The series of one win in a level-2 ante room, then its ante battle and the settlement. The
  // host holds one part of kind 1 (rank 2) and stakes it (right, circle, circle on the decide
  // box); the guest holds one part of kind 0 and wears another, and stakes both (circle, circle,
  // circle). The guest bombs itself, so the host wins the series and then the ante battle; member
  // 0's draw (0 of two members) makes the guest the loser: the host gains the guest's two kind-0
  // parts, the guest gives up its stock and then the part it wears, and each saves.
  constexpr int kActive = 900;            // vertical blanks: the rule screen takes the pads
  constexpr int kPicks = kActive + 600;   // the character select
  constexpr int kWager = kPicks + 600;    // the wager screen
  constexpr int kBomb = kActive + 4320;   // the battle is under way
  const std::string host = Presses(kActive, {"circle", "right", "circle", "circle"}) +
                           Presses(kPicks, {"down", "circle", "right", "circle", "right", "circle", "right", "circle",
                                            "right", "circle", "circle", "circle"}) +
                           Presses(kWager, {"right", "circle", "circle"}, 20);
  const std::string guest = Presses(kPicks, {"down", "left", "left", "circle", "left", "circle", "left", "circle",
                                             "left", "circle", "left", "circle", "circle", "circle"}) +
                            Presses(kWager, {"circle", "circle", "circle"}, 20) + Presses(kBomb, {"circle", "cross"});
  constexpr int kWorn = 5;  // a part of kind 0
  const auto logs = Run({host, guest}, 14, 0, 11000, 2, {Stocked(1, 1), Stocked(0, 1, kWorn)});
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[0].find("krakel: ante need 2 kinds 1 -1 -1 draw 0\n"), std::string::npos) << logs[0];
  EXPECT_NE(logs[1].find("krakel: ante need 2 kinds 0 0 -1 draw 0\n"), std::string::npos) << logs[1];
  for (const auto& log : logs) {
    EXPECT_NE(log.find("krakel: result battle 0 winner 0 cups 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("krakel: ante battle members 2 winner 0 value 0 throw"), std::string::npos) << log;
    EXPECT_NE(log.find("krakel: ante battle over 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("krakel: save auto code 1 result 0\n", log.find("krakel: ante battle over")),
              std::string::npos) << log;
  }
  const std::vector<std::uint8_t> won = krakel_save::Read(dir_ / "ms1"), lost = krakel_save::Read(dir_ / "ms2");
  ASSERT_GE(won.size(), sizeof(GameData));
  ASSERT_GE(lost.size(), sizeof(GameData));
  const std::size_t stock = offsetof(GameData, partStock), worn = offsetof(GameData, equipped) + CusPartsGetSlot(kWorn);
  EXPECT_EQ(won[stock + 0], 2) << "the guest's two kind-0 parts gained";
  EXPECT_EQ(won[stock + 1], 1) << "the winner keeps his stake";
  EXPECT_EQ(lost[stock + 0], 0) << "the loser's stock given up";
  EXPECT_EQ(lost[worn], 0) << "then the part he wore";
}

// Two consoles in a level-2 ante room from the wager screen to the versus battle: each stakes from
// its own stock (the guest counting a part its hero wears), the guest decides, withdraws and decides
// again while the host is still choosing, and both go on only once each has seen the other ready,
// agreeing on member 0's draw.
constexpr int kWagerVblanks = 1400;

TEST_F(Consoles, VersusWagerRoom) {
  // The host (member 0) holds one part of kind 1 (rank 2): right to it, circle, circle on the
  // decide box, late. The guest holds one part of kind 0 (rank 1) and wears another: circle twice
  // fills level 2; it decides, withdraws with cross and decides again, all before the host.
  constexpr int kActive = 500;  // vertical blanks: the screen takes input from here on
  const std::string host = At(kActive + 200, "right") + At(kActive + 220, "circle") + At(kActive + 240, "circle");
  const std::string guest = At(kActive, "circle") + At(kActive + 20, "circle") + At(kActive + 40, "circle") +
                            At(kActive + 100, "cross") + At(kActive + 140, "circle");
  const auto logs = Run({host, guest}, 15, 18, kWagerVblanks, 2, {Stocked(1, 1), Stocked(0, 1, 5)}, {0, kActive + 80});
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
  EXPECT_GT(krakel_window::TopFrame(wait, 120, 360, 68), 500) << "the waiting window's frame";
  EXPECT_GT(krakel_window::Centre(wait, 130, 168, 350, 194), 4000) << "its centre";
  // Round the window, the wager screen's sheet pieces: the chosen accessories' window rimmed in
  // green, the panel's plain frame (the decide box has the cursor), its decide choice lit orange.
  const auto near = [&](int x0, int y0, int x1, int y1, int r, int g, int b) {
    return headless::Count(wait, x0, y0, x1, y1, [=](const unsigned char* p) {
      return std::abs(p[0] - r) < 30 && std::abs(p[1] - g) < 30 && std::abs(p[2] - b) < 30;
    });
  };
  EXPECT_GT(near(28, 80, 120, 220, 90, 200, 150), 300) << "the wager window's rim";
  EXPECT_GT(near(360, 80, 460, 190, 160, 150, 210), 150) << "the panel's plain rim";
  EXPECT_EQ(near(360, 80, 460, 190, 250, 215, 90), 0) << "not its active rim";
  EXPECT_GT(near(384, 196, 456, 228, 240, 150, 30), 800) << "the decide choice lit";
  EXPECT_EQ(near(300, 204, 372, 228, 240, 150, 30), 0) << "the leave choice plain";
  // Both go on to the versus battle, and the draw each reports is member 0's.
  const std::string drawn = Capture(logs[0], "krakel: ante need \\d kinds [-\\d ]+ draw (\\d)\n");
  ASSERT_FALSE(drawn.empty()) << logs[0];
  EXPECT_LE(std::stoi(drawn), 2);
  for (const std::string& log : logs) {
    EXPECT_NE(log.find("krakel_menu_view: state 15 -> 18\n"), std::string::npos) << log;
    EXPECT_EQ(Capture(log, "krakel: ante need \\d kinds [-\\d ]+ draw (\\d)\n"), drawn) << log;
  }
}

// The versus screens as two consoles of a level-2 ante room show them, shot by shot: the rule
// screen's stage page (host and client), its rule page with the row under the cursor lit and the
// values as pictures (three wins, a time or the no-limit mark, the switches, two wager icons), the
// host's confirm box beside the client's waiting window, then the character select's grid over its
// backdrop. The shots go on the versus screens' contact sheet.
TEST_F(Consoles, VersusScreensShowTheirPictures) {
  constexpr int kActive = 900;  // vertical blanks: the rule screen takes the pads from here on
  struct Shot {
    int console, vblank;
    const char* name;
  };
  const Shot shots[] = {{1, kActive + 60, "rule_stage_host"},   {2, kActive + 60, "rule_stage_client"},
                        {1, kActive + 140, "rule_wins_host"},   {1, kActive + 240, "rule_time_host"},
                        {1, kActive + 320, "rule_switch_host"}, {1, kActive + 370, "rule_confirm_host"},
                        {2, kActive + 370, "rule_confirm_client"}, {1, kActive + 1150, "lineup_host"},
                        {2, kActive + 1150, "lineup_client"}};
  // The host: the rule page (circle), down to the time, right twice (8:00, then no limit), down to
  // the start positions, right (on), circle (the confirm box), cross, circle twice (decided).
  const std::string host = Presses(kActive + 100, {"circle"}) + Presses(kActive + 160, {"down", "right", "right"}, 20) +
                           Presses(kActive + 260, {"down", "right"}, 20) + Presses(kActive + 340, {"circle"}) +
                           Presses(kActive + 400, {"cross", "circle", "circle"}, 20) +
                           Presses(kActive + 1100, {"down", "circle"});
  const std::string guest = Presses(kActive + 1100, {"down", "right", "circle"});
  std::vector<std::vector<std::string>> words(2);
  for (const Shot& shot : shots)
    words[shot.console - 1].insert(words[shot.console - 1].end(),
                                   {"--screenshot", std::to_string(shot.vblank) + ":" + (dir_ / (std::string(shot.name) + ".png")).string()});
  const auto logs = RunWith({host, guest}, 14, 18, kActive + 1160, 2, {}, words);
  ASSERT_EQ(logs.size(), 2u);
  const auto image = [&](const char* name) { return headless::ReadPng((dir_ / (std::string(name) + ".png")).string()); };
  using Pixel = const unsigned char*;
  const auto lit = [](Pixel p) { return std::abs(p[0] - 200) < 25 && std::abs(p[1] - 100) < 25 && p[2] < 50; };
  const auto white = [](Pixel p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; };
  const auto gem = [](Pixel p) { return p[1] > 150 && p[2] > 200 && p[0] < 150; };
  const auto on = [](Pixel p) { return p[1] > 180 && p[0] < 150 && p[2] < 150; };
  // Row r's caption, its value's place, and the wager's three icons (pixel boxes).
  const auto row = [](int r) { return 43 + 28 * r; };
  const auto caption = [&](const headless::Image& i, int r, auto test) { return headless::Count(i, 248, row(r), 408, row(r) + 18, test); };
  const auto value = [&](const headless::Image& i, int r, auto test) { return headless::Count(i, 400, row(r), 454, row(r) + 18, test); };
  const auto icon = [&](const headless::Image& i, int k) { return headless::Count(i, 396 + 20 * k, row(5), 414 + 20 * k, row(5) + 18, gem); };
  const headless::Image stage = image("rule_stage_host"), wins = image("rule_wins_host"), time = image("rule_time_host"),
                        sw = image("rule_switch_host"), box = image("rule_confirm_host"), wait = image("rule_confirm_client");
  // The stage page: the list dimmed, nothing lit, no word in white.
  for (int r = 0; r < 7; ++r) {
    EXPECT_EQ(caption(stage, r, lit), 0) << "row " << r;
    EXPECT_EQ(caption(stage, r, white), 0) << "row " << r;
  }
  // The rule page: the cursor's row lit, captions in white; three wins, 8:00 then no limit, the
  // start positions switched on, two wager icons of the level-2 room.
  const struct {
    const headless::Image* shot;
    int cursor;
  } pages[] = {{&wins, 0}, {&time, 1}, {&sw, 2}};
  for (const auto& page : pages)
    for (int r = 0; r < 7; ++r) {
      SCOPED_TRACE(testing::Message() << "cursor " << page.cursor << " row " << r);
      if (r == page.cursor) {
        EXPECT_GT(caption(*page.shot, r, lit), 800);
      } else {
        EXPECT_EQ(caption(*page.shot, r, lit), 0);
        EXPECT_GT(caption(*page.shot, r, white), 20);
      }
    }
  EXPECT_GT(value(wins, 0, lit), 100) << "the wins' digit lit";
  EXPECT_GT(headless::Count(time, 412, row(1), 452, row(1) + 18, lit), 300) << "the no-limit mark lit";
  EXPECT_EQ(headless::Count(time, 396, row(1), 411, row(1) + 18, [](Pixel p) { return p[0] > 230 && p[1] > 200 && p[2] < 150; }), 0)
      << "no digit before the mark";
  EXPECT_GT(headless::Count(wins, 400, row(1), 448, row(1) + 18, white), 40) << "the time in digits before";
  EXPECT_GT(value(sw, 2, on), 20) << "switched on, green";
  for (int r = 3; r <= 4; ++r) EXPECT_EQ(value(sw, r, on), 0) << "row " << r << " off";
  EXPECT_EQ(value(wins, 2, on), 0) << "off before the switch";
  for (const headless::Image* shot : {&wins, &time, &sw}) {
    EXPECT_GT(icon(*shot, 0), 30);
    EXPECT_GT(icon(*shot, 1), 30);
    EXPECT_EQ(icon(*shot, 2), 0) << "a level-2 room shows two icons";
  }
  // The ticker: the stage's caption on the stage page, each row's on the rule page.
  const auto ticker = [](const headless::Image& i) {
    std::string strip;
    for (int y = 250; y < 268; ++y)
      for (int x = 0; x < 480; ++x) strip += i.At(x, y)[0] > 200 ? '1' : '0';
    return strip;
  };
  const std::set<std::string> strips = {ticker(stage), ticker(wins), ticker(time), ticker(sw)};
  EXPECT_EQ(strips.size(), 4u) << "four captions";
  for (const headless::Image* shot : {&stage, &wins, &time, &sw}) EXPECT_GT(headless::Lit(*shot, 0, 250, 480, 268), 300);
  // The confirm box: the menus' choice box on the host, its dark blue centre within a gold rim,
  // its two answers and their buttons in words; the client's window says the host is setting
  // the rules.
  const auto navy = [](Pixel p) { return std::abs(p[0] - 30) < 15 && std::abs(p[1] - 40) < 15 && std::abs(p[2] - 100) < 15; };
  const auto gold = [](Pixel p) { return p[0] > 200 && p[1] > 160 && p[2] < 110; };
  EXPECT_GT(headless::Count(box, 168, 80, 312, 200, navy), 8000) << "the choice box";
  EXPECT_GT(headless::Count(box, 160, 72, 320, 80, gold), 300) << "its rim";
  for (int line = 0; line < 4; ++line)
    EXPECT_GT(headless::Count(box, 192, 84 + 32 * line, 290, 100 + 32 * line, [](Pixel p) { return p[0] > 220 && p[1] > 200; }), 10)
        << "its line " << line;
  EXPECT_EQ(headless::Count(sw, 168, 80, 312, 200, navy), 0) << "no box before the circle";
  EXPECT_EQ(headless::Count(wait, 168, 80, 312, 200, navy), 0) << "a client shows no box";
  EXPECT_GT(headless::Count(wait, 120, 113, 360, 129, white), 100) << "the client's first line";
  EXPECT_GT(krakel_window::TopFrame(wait, 120, 360, 68), 500) << "the client's window";
  // The character select over its backdrop, dimmed in its light set: the dark purple all round
  // the grid, neither the flat plate of old nor black.
  for (const char* name : {"lineup_host", "lineup_client"}) {
    const headless::Image lineup = image(name);
    const auto backdrop = [](Pixel p) { return std::abs(p[0] - 32) < 12 && p[1] < 20 && std::abs(p[2] - 45) < 12; };
    EXPECT_GT(headless::Count(lineup, 0, 40, 30, 240, backdrop), 5000) << name;
    EXPECT_GT(headless::Count(lineup, 0, 168, 480, 182, backdrop), 5000) << name;
    EXPECT_EQ(headless::Count(lineup, 0, 40, 30, 240, [](Pixel p) { return p[0] == 51 && p[1] == 0 && p[2] == 76; }), 0)
        << name;
  }
  // Each screen's title on its header in the top right corner: white words on a banner, one for
  // the rules, another for the lineups.
  const auto header = [&](const char* name) {
    const headless::Image shot = image(name);
    std::string words;
    for (int y = 8; y < 30; ++y)
      for (int x = 270; x < 476; ++x) words += white(shot.At(x, y)) ? '1' : '0';
    return words;
  };
  const std::string ruleHeader = header("rule_stage_host"), lineupHeader = header("lineup_host");
  for (const std::string* h : {&ruleHeader, &lineupHeader})
    EXPECT_GT(std::count(h->begin(), h->end(), '1'), 100) << "the title's words";
  EXPECT_NE(ruleHeader, lineupHeader) << "each screen's own title";
  EXPECT_EQ(header("rule_wins_host"), ruleHeader) << "the rule page keeps the screen's title";
  const fs::path folder = fs::current_path() / "versus_shots";
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const Shot& shot : shots) {
    const fs::path png = dir_ / (std::string(shot.name) + ".png");
    ASSERT_TRUE(fs::exists(png)) << shot.name;
    fs::copy_file(png, folder / png.filename());
  }
  EXPECT_TRUE(tools::contact_sheet::WriteModuleSheet("krakel-versus", folder.string()));
}

// The versus result: two consoles go straight into a series from the formed room (fresh blocks:
// stage 0, both red, decided by its first battle) and stand still until the time limit's pressure
// blocks end the battle; the winner's cup stands beside its row on both consoles, and the host's
// recording holds the menus' versus tune's top note (its root's octave, 440 Hz, a note no battle
// tune holds) while the result is shown.
TEST_F(Consoles, VersusResultShowsTheWinnersCup) {
  const fs::path folder = fs::current_path() / "versus_result_shots";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string hostShot = (folder / "result_host.png").string(), guestShot = (folder / "result_client.png").string();
  const std::string wav = (dir_ / "host.wav").string();
  const auto logs = RunWith({"", ""}, 18, 0, 5400, 0, {},
                            {{"--audio-out", wav, "--screenshot", "5300:" + hostShot}, {"--screenshot", "5300:" + guestShot}});
  ASSERT_EQ(logs.size(), 2u);
  ASSERT_NE(logs[0].find("krakel: result battle 0 winner"), std::string::npos) << logs[0];
  EXPECT_TRUE(tools::contact_sheet::WriteModuleSheet("krakel-versus-result", folder.string()));
  // The winner's row holds its cup beside the icons, the other row none, on both consoles.
  const int winner = logs[0].find("krakel: result battle 0 winner 1") != std::string::npos ? 1 : 0;
  for (const std::string& png : {hostShot, guestShot}) {
    const headless::Image shot = headless::ReadPng(png);
    const auto gold = [&](int row) {
      return headless::Count(shot, 368, 56 + 40 * row, 400, 92 + 40 * row,
                             [](const unsigned char* p) { return p[0] > 200 && p[1] > 175 && p[2] < 90; });
    };
    EXPECT_GT(gold(winner), 40) << png;
    EXPECT_EQ(gold(1 - winner), 0) << png;
  }
  // The loudest 440 Hz over the battle and its end, then over the result (from vertical blank
  // 4800 on, once the battle's judge has passed).
  const auto loudest = [&](int from, int to) {
    int most = 0;
    for (int v = from; v < to; v += 4) most = std::max(most, headless::ToneAfter(wav, v, 440.0));
    return most;
  };
  const int battle = loudest(0, 4800), result = loudest(4800, 5400);
  EXPECT_LT(battle, 400) << "no battle tune holds the note";
  EXPECT_GT(result, 800) << "the versus tune over the result (the battle's loudest " << battle << ")";
}
