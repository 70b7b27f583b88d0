// Installed modules on loopback, each its own process, all on one virtual clock: a host opens a
// room from the title, guests started with "MULTI PLAY" (or through the title's join choice) find
// and join it. Two members start together; a host leaving, a room closed while its host decides,
// an ante room's worth check, and five members with one kicked.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "games/krakel/battle/gamedata.h"
#include "games/krakel/tests/krakel_save_fixture.h"
#include "games/krakel/tests/room_ports.h"
#include "games/krakel/tests/title_timing.h"
#include "games/krakel/tests/window_probe.h"
#include "platform/net/tests/console_process.h"
#include "tools/headless/headless_run.h"

namespace {

namespace fs = std::filesystem;

constexpr char kLauncherLine[] = "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx";
const std::string kModule = std::string(KRAKEL_DISC) + "/PSP_GAME/USRDIR/krakel/src/krakel.qmx.prx";

std::vector<std::string> Words(const std::vector<std::string>& arguments, const std::vector<std::string>& clock,
                               const std::string& shot, int frames) {
  std::vector<std::string> words = {"--disc", KRAKEL_DISC, "--frames", std::to_string(frames)};
  for (const std::string& a : arguments) words.insert(words.end(), {"--argument", a});
  words.insert(words.end(), clock.begin(), clock.end());
  if (!shot.empty()) words.insert(words.end(), {"--screenshot", shot});
  return words;
}

// The presses of `script` from vertical blank `from` on, `by` later.
std::string Later(const std::string& script, int from, int by) {
  std::string out;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    int first = 0, last = 0;
    char rest[64] = "";
    if (std::sscanf(line.c_str(), "%d-%d pad %63s", &first, &last, rest) == 3 && first >= from)
      line = std::to_string(first + by) + "-" + std::to_string(last + by) + " pad " + rest;
    out += line + "\n";
  }
  return out;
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

 public:
  // One console: its input script, its launch word, a save on its Memory Stick (none when empty)
  // and a screenshot "FRAME:" taken into the test's folder as shotN.png.
  struct Form {
    std::string script;
    std::string argument = "MULTI PLAY";
    std::vector<std::uint8_t> save = {};
    int shot = 0;
    std::string program = kModule;
    std::vector<std::string> more = {};  // further launch words
  };

 protected:
  // Starts the consoles together (console 1 the host) for `frames` vertical blanks and waits for
  // them all; returns their logs.
  std::vector<std::string> Run(const std::vector<Form>& forms, int frames) {
    const std::vector<std::string> clock = net_test::ClockGroup(dir_, int(forms.size()));
    std::vector<std::unique_ptr<net_test::ConsoleProcess>> consoles;
    for (std::size_t i = 0; i < forms.size(); ++i) {
      const int n = int(i + 1);
      const fs::path ms = dir_ / ("ms" + std::to_string(n));
      fs::create_directories(ms);
      if (!forms[i].save.empty()) {
        EXPECT_TRUE(krakel_save::Write(ms, forms[i].save));
      }
      const std::string shot = forms[i].shot ? std::to_string(forms[i].shot) + ":" + Shot(n) : "";
      std::vector<std::string> arguments = {forms[i].argument};
      arguments.insert(arguments.end(), forms[i].more.begin(), forms[i].more.end());
      consoles.push_back(std::make_unique<net_test::ConsoleProcess>(forms[i].program, dir_, n, forms[i].script, ms,
                                                                    Words(arguments, clock, shot, frames)));
    }
    std::vector<std::string> logs;
    for (auto& c : consoles) {
      EXPECT_EQ(c->Wait(), 0) << "console " << c->Number();
      logs.push_back(c->Log());
    }
    return logs;
  }
  std::string Shot(int n) const { return (dir_ / ("shot" + std::to_string(n) + ".png")).string(); }
  fs::path dir_;
};

// The title's opening (its black plate) and its closing (the plate, its layer out, the music's
// silence and release) in vertical blanks: a console that passes the title reaches its next
// screen that much later, and a "MULTI PLAY" guest waits that much longer for the host's room.
using krakel_title::kTitleClose;
using krakel_title::kTitleOpen;
constexpr int kPastTitle = kTitleOpen + kTitleClose;
// Presses and shots from these vertical blanks on come after the title's opening (by 40; its first
// choice at 200) and after its last choice (by 230).
constexpr int kOnTitle = 100, kAfterTitle = 300;

namespace {

// `forms` with every press and shot after the title's opening moved by it, and after its exit by
// its closing too.
std::vector<Consoles::Form> ThroughTitle(std::vector<Consoles::Form> forms) {
  for (Consoles::Form& f : forms) {
    f.script = Later(Later(f.script, kAfterTitle, kTitleClose), kOnTitle, kTitleOpen);
    if (f.shot >= kAfterTitle) f.shot += kTitleClose;
    if (f.shot >= kOnTitle) f.shot += kTitleOpen;
  }
  return forms;
}

}  // namespace

// The host's way into its lobby: the title's room list and its host choice, a normal battle
// accepted, then right, right and down to the start button. The room screens read directions as
// held at their frames, so those are held for four vertical blanks (two frames).
const std::string kHostToStart =
    "answer savedata ok frames=1\nanswer message ok frames=1\n200-201 pad down\n210-211 pad circle\n"
    "220-221 pad circle\n440-441 pad circle\n460-461 pad circle\n700-703 pad right\n710-713 pad right\n"
    "720-723 pad down\n";
// A guest's circle on the first room, once the host has advertised it.
const std::string kGuestJoins = "800-801 pad circle\n";

// The white pixels of the 16-pixel glyph at (x, y).
std::vector<bool> Glyph(const headless::Image& i, int x, int y) {
  std::vector<bool> mask;
  for (int dy = 0; dy < 16; ++dy)
    for (int dx = 0; dx < 16; ++dx) {
      const unsigned char* p = i.At(x + dx, y + dy);
      mask.push_back(p[0] > 220 && p[1] > 220 && p[2] > 220);
    }
  return mask;
}

TEST_F(Consoles, RoomTwoMembers) {
  // The host starts once the guest is in and decides in the window.
  const auto logs = Run(ThroughTitle({{kHostToStart + "1100-1101 pad circle\n1300-1301 pad circle\n", "RETURN", {}, 1000},
                         {kGuestJoins, "MULTI PLAY", {}, 1379}}),
                        1800 + kPastTitle);
  EXPECT_NE(logs[1].find("krakel: search joined 1 ante 0 rooms 1\n"), std::string::npos) << logs[1];
  // The guest waits for the game mode behind the connection window on its lobby's layer.
  const headless::Image waiting = headless::ReadPng(Shot(2));
  EXPECT_EQ(headless::Lit(waiting, 0, 0, 480, 60), 0) << "the screen black around the window";
  EXPECT_GT(headless::Lit(waiting, 104, 80, 180, 100), 1000) << "the window";
  EXPECT_GT(krakel_window::TopFrame(waiting, 100, 380, 68), 600) << "the connection window's frame";
  EXPECT_GT(krakel_window::Centre(waiting, 110, 175, 370, 194), 4000) << "its centre";
  EXPECT_GT(White(waiting, 190, 112, 290, 130), 30) << "the connecting line";
  EXPECT_GT(White(waiting, 120, 144, 360, 162), 60) << "the cancel line";
  for (const std::string& log : logs) {
    const std::size_t decided = log.find("krakel: lobby decide 1 members 2 reason 0\n");
    ASSERT_NE(decided, std::string::npos) << log;
    EXPECT_NE(log.find("krakel: menu state 14\n", decided), std::string::npos) << "on to the versus rule\n" << log;
  }
  // The host's lobby with the guest in: both carry the default name, numbered in member order,
  // so the two cells' names differ in their sixth glyph only.
  const headless::Image lobby = headless::ReadPng(Shot(1));
  EXPECT_GT(White(lobby, 23, 95, 23 + 16 * 6, 111), 30) << "the host's name";
  EXPECT_GT(White(lobby, 175, 95, 175 + 16 * 6, 111), 30) << "the guest's name in the second cell";
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Glyph(lobby, 23 + 16 * k, 95), Glyph(lobby, 175 + 16 * k, 95)) << "glyph " << k;
  EXPECT_NE(Glyph(lobby, 23 + 16 * 5, 95), Glyph(lobby, 175 + 16 * 5, 95)) << "the numbers 1 and 2";
  EXPECT_GT(headless::Lit(lobby, 23 + 16 * 5, 95, 23 + 16 * 6, 111), 5) << "a number after the host's name";
}

TEST_F(Consoles, RoomFormedByTheViewTool) {
  // The view tool's room words form the room before the first state (here also the stop state),
  // so runs of the versus screens can start on a room of N members without the room screens.
  const std::string boot = "answer savedata ok frames=1\nanswer message ok frames=1\n";
  const auto logs = Run({{boot, "14", {}, 0, KRAKEL_MENU_VIEW, {"14", "room-host:3"}},
                         {boot, "14", {}, 0, KRAKEL_MENU_VIEW, {"14", "room-client"}},
                         {boot, "14", {}, 0, KRAKEL_MENU_VIEW, {"14", "room-client"}}},
                        1500);
  for (const std::string& log : logs) {
    EXPECT_NE(log.find("krakel_menu_view: room formed members 3\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ante 0 members 3\n"), std::string::npos) << "the context's member count\n" << log;
  }
}

TEST_F(Consoles, RoomHostGone) {
  // The host goes up from the start button to leave and takes the room with it; the guest's
  // message waits for its circle, then a "MULTI PLAY" start goes back to the launcher.
  const auto logs = Run(ThroughTitle({{kHostToStart + "1000-1003 pad down\n1100-1101 pad circle\n", "RETURN"},
                         {kGuestJoins + "1800-1801 pad circle\n", "MULTI PLAY", {}, 1790}}),
                        2100 + kPastTitle);
  const headless::Image gone = headless::ReadPng(Shot(2));
  EXPECT_GT(White(gone, 100, 123, 380, 139), 50) << "the guest's message";
  EXPECT_GT(krakel_window::TopFrame(gone, 100, 380, 68), 600) << "in the lobby's window";
  EXPECT_GT(krakel_window::Centre(gone, 110, 150, 370, 194), 8000) << "its centre";
  EXPECT_NE(logs[0].find("krakel: lobby decide 0 members 0 reason 0\n"), std::string::npos) << logs[0];
  EXPECT_NE(logs[1].find("krakel: lobby decide 0 members 0 reason 2\n"), std::string::npos) << logs[1];
  EXPECT_NE(logs[1].find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx"), std::string::npos) << logs[1];
}

TEST_F(Consoles, RoomClosed) {
  // The host closes the room with one guest and keeps its decision window open; a second guest
  // asking then is not admitted.
  const auto logs = Run(ThroughTitle({{kHostToStart + "1100-1101 pad circle\n", "RETURN"},
                         {kGuestJoins},
                         {"1300-1301 pad circle\n1600-1601 pad circle\n", "MULTI PLAY", {}, 1590}}),
                        1900 + kPastTitle);
  EXPECT_GT(White(headless::ReadPng(Shot(3)), 100, 123, 380, 139), 50) << "the late guest's message";
  EXPECT_NE(logs[2].find("krakel: lobby decide 0 members 0 reason 5\n"), std::string::npos) << logs[2];
}

// A save whose hero 0 wears a part of rank 2.
std::vector<std::uint8_t> WearingRankTwo() {
  std::vector<std::uint8_t> record = krakel_save::DefaultRecord();
  for (int id = 1; id < kGameDataParts; ++id)
    if (CusPartsGetRank(id) == 2) {
      const int at = int(offsetof(GameData, equipped)) + CusPartsGetSlot(id);
      EXPECT_TRUE(krakel_save::SetField(record, std::to_string(at) + ":1=" + std::to_string(id)));
      return record;
    }
  ADD_FAILURE() << "no part of rank 2";
  return record;
}

TEST_F(Consoles, RoomAnte) {
  // The host opens a level-2 ante room (down to the ante plate, right to level 2). A "MULTI PLAY"
  // guest has no parts and is refused with the accessory message; a guest whose save wears a
  // rank-2 part comes through the title's join choice and gets in.
  const std::string host = "answer savedata ok frames=1\n200-201 pad down\n210-211 pad circle\n220-221 pad circle\n"
                           "440-443 pad down\n450-453 pad right\n460-461 pad circle\n480-481 pad circle\n";
  const std::string joiner = "answer savedata ok frames=1\n200-201 pad down\n210-211 pad circle\n"
                             "220-221 pad down\n230-231 pad circle\n";
  const auto logs = Run(ThroughTitle({{host, "RETURN", WearingRankTwo()},
                         {kGuestJoins, "MULTI PLAY", {}, 900},
                         {joiner + kGuestJoins, "RETURN", WearingRankTwo(), 1000}}),
                        1100 + kPastTitle);
  EXPECT_NE(logs[0].find("krakel: rule decide 1 ante 2\n"), std::string::npos) << logs[0];
  EXPECT_EQ(logs[1].find("krakel: search joined"), std::string::npos) << logs[1];
  const headless::Image refused = headless::ReadPng(Shot(2));
  EXPECT_GT(White(refused, 100, 110, 380, 150), 50) << "the accessory message";
  EXPECT_GT(krakel_window::TopFrame(refused, 100, 380, 68), 600) << "in the search's window";
  EXPECT_GT(krakel_window::Centre(refused, 110, 155, 370, 194), 8000) << "its centre";
  EXPECT_NE(logs[2].find("krakel: search joined 1 ante 2 rooms 1\n"), std::string::npos) << logs[2];
  // The joiner's lobby: two level marks of three.
  const headless::Image lobby = headless::ReadPng(Shot(3));
  const auto mark = [&](int x) { const unsigned char* p = lobby.At(x, 55); return p[0] > 220 && p[1] > 200 && p[2] < 120; };
  EXPECT_TRUE(mark(95) && mark(115)) << "levels 1 and 2";
  EXPECT_FALSE(mark(135)) << "no third mark";
}

TEST_F(Consoles, RoomFiveMembers) {
  // Four guests join one after another (a host takes one join request at a time); the host kicks
  // the member of its second cell, then (once the member count has settled, as a change reopens
  // the room) starts with the other three and decides. The guests press circle once the host has
  // decided (their pads are ignored by then, but the kicked guest's message takes it) and the
  // kicked guest goes back to the launcher.
  const std::string host = "answer savedata ok frames=1\nanswer message ok frames=1\n200-201 pad down\n"
                           "210-211 pad circle\n220-221 pad circle\n440-441 pad circle\n460-461 pad circle\n"
                           "1000-1003 pad right\n1010-1011 pad circle\n1060-1061 pad circle\n1100-1103 pad right\n"
                           "1110-1113 pad down\n1300-1301 pad circle\n1400-1401 pad circle\n";
  // Shots: the host's kick window, every guest before its last circle.
  std::vector<Form> forms = {{host, "RETURN", {}, 1050}};
  for (int k = 0; k < 4; ++k) {
    const int join = 760 + 50 * k;
    forms.push_back({std::to_string(join) + "-" + std::to_string(join + 1) + " pad circle\n1440-1441 pad circle\n",
                     "MULTI PLAY", {}, 1430});
  }
  const auto logs = Run(ThroughTitle(forms), 1900 + kPastTitle);
  // The kick window names the member of the second cell, above its four lines.
  const headless::Image window = headless::ReadPng(Shot(1));
  EXPECT_GT(White(window, 160, 86, 320, 102), 30) << "the member's name";
  EXPECT_GT(White(window, 100, 104, 380, 120), 50) << "the window's first line";
  EXPECT_GT(krakel_window::TopFrame(window, 100, 380, 68), 600) << "the kick window's frame";
  EXPECT_GT(krakel_window::Centre(window, 110, 178, 370, 194), 3000) << "its centre";
  EXPECT_NE(logs[0].find("krakel: lobby decide 1 members 4 reason 0\n"), std::string::npos) << logs[0];
  int kicked = 0, started = 0;
  for (std::size_t i = 1; i < logs.size(); ++i) {
    EXPECT_NE(logs[i].find("krakel: search joined 1 ante 0 rooms 1\n"), std::string::npos) << logs[i];
    if (logs[i].find("krakel: lobby decide 0 members 0 reason 1\n") != std::string::npos &&
        logs[i].find("sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx") != std::string::npos) {
      ++kicked;
      EXPECT_GT(White(headless::ReadPng(Shot(int(i) + 1)), 100, 123, 380, 139), 50) << "the kicked guest's message";
    }
    if (logs[i].find("krakel: lobby decide 1 members 4 reason 0\n") != std::string::npos) ++started;
  }
  EXPECT_EQ(kicked, 1);
  EXPECT_EQ(started, 3);
}

// The lines of `log` that match `pattern`, in order.
std::vector<std::string> Lines(const std::string& log, const std::string& pattern) {
  std::vector<std::string> lines;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
    lines.push_back(it->str());
  return lines;
}

// Presses of one frame each, ten vertical blanks apart from `first` on.
std::string Presses(int first, const std::vector<std::string>& buttons) {
  std::string script;
  for (const std::string& b : buttons) {
    script += std::to_string(first) + "-" + std::to_string(first + 1) + " pad " + b + "\n";
    first += 10;
  }
  return script;
}

// A field of the game data record as the save holds it (little-endian 32 bits).
std::int32_t SavedWord(const std::vector<std::uint8_t>& record, std::size_t at) {
  if (record.size() < at + 4) return -1;
  return std::int32_t(record[at] | record[at + 1] << 8 | record[at + 2] << 16 | std::uint32_t(record[at + 3]) << 24);
}

namespace {

// Vertical blanks a versus battle's intro adds before its play: the flight of 530 frames and
// its 60-frame tail, the fades and the start effect.
constexpr int kIntroVblanks = 1570;

// Vertical blanks the versus rule screen takes to load its carousel's models before it slides in.
constexpr int kRuleModels = 220;

// A two-vertical-blank press of a button.
std::string At(int vblank, const char* button) {
  return std::to_string(vblank) + "-" + std::to_string(vblank + 2) + " pad " + button + "\n";
}

}  // namespace

TEST_F(Consoles, VersusRoomToResult) {
  // The host starts and decides the room, then on the rule screen takes stage 1 (circle), sets two
  // wins (right, right) and decides (circle, circle in the confirm box). On the character select the host
  // picks the plain characters from red to pink, the guest from pink back to red (left past red to
  // the buttons, left again to pink); both confirm. In each battle the guest sets a bomb where it
  // stands, so the host wins both. Each result ends by itself once both consoles have shown it;
  // after the second the host saves and goes to the title, the "MULTI PLAY" guest to the launcher.
  const std::string host = kHostToStart + "1100-1101 pad circle\n1300-1301 pad circle\n1900-1901 pad circle\n"
                           "1930-1931 pad right\n1945-1946 pad right\n1960-1961 pad circle\n2020-2021 pad circle\n" +
                           Presses(2500, {"down", "circle", "right", "circle", "right", "circle", "right", "circle",
                                          "right", "circle", "circle", "circle"});
  const std::string guest = kGuestJoins +
                            Presses(2500, {"down", "left", "left", "circle", "left", "circle", "left", "circle", "left",
                                           "circle", "left", "circle", "circle", "circle"}) +
                            At(4100 + kIntroVblanks, "circle") + At(4110 + kIntroVblanks, "cross") +
                            At(6400 + 2 * kIntroVblanks, "circle") + At(6410 + 2 * kIntroVblanks, "cross");
  const auto logs = Run(ThroughTitle({{Later(host, 1900, kRuleModels), "RETURN", {}, 7400 + 2 * kIntroVblanks + kRuleModels},
                         {Later(guest, 1900, kRuleModels), "MULTI PLAY", {}, 2615 + kRuleModels}}),
                        8000 + 2 * kIntroVblanks + kRuleModels + kPastTitle);
  for (const auto& log : logs) {
    EXPECT_NE(log.find("krakel: vsrule decide 1 next 0 stage 0 rules 2 2 0 0 0\n"), std::string::npos) << log;
    // Every console holds both lineups, and battle n takes each member's pick n.
    EXPECT_NE(log.find("krakel: lineup 0 1 2 3 4\nkrakel: lineup 4 3 2 1 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("krakel: versus battle 0 charas 0 4\n"), std::string::npos) << log;
    EXPECT_NE(log.find("krakel: versus battle 1 charas 1 3\n"), std::string::npos) << log;
    EXPECT_NE(log.find("krakel: result battle 1 winner 0 cups 2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("krakel: btl_main 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("krakel: result battle 0 winner 0 cups 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("krakel: NetTerminate"), std::string::npos) << log;
  }
  // The battle in lock-step: every frame both consoles traced has the same digest and pads.
  const auto host_frames = Lines(logs[0], "krakel: frame \\d+ digest [^\\n]*");
  const auto guest_frames = Lines(logs[1], "krakel: frame \\d+ digest [^\\n]*");
  ASSERT_GT(host_frames.size(), 200u);
  const std::size_t common = std::min(host_frames.size(), guest_frames.size());
  EXPECT_GT(common + 5, host_frames.size());
  for (std::size_t f = 0; f < common; ++f) ASSERT_EQ(host_frames[f], guest_frames[f]) << "traced frame " << f;
  EXPECT_NE(logs[0].find("krakel: save auto code 1 result 0\n"), std::string::npos) << logs[0];
  EXPECT_NE(logs[0].find("krakel: menu state 0\n", logs[0].find("NetTerminate")), std::string::npos);
  EXPECT_NE(logs[1].find(kLauncherLine), std::string::npos) << logs[1];
  // The guest's pick slots once its fifth pick is made: pink first, red last, each a figure on
  // its plate along the bottom.
  const headless::Image picks = headless::ReadPng(Shot(2));
  const auto hue = [&](int x0, bool redHue) {
    return headless::Count(picks, x0, 184, x0 + 58, 236, [redHue](const unsigned char* p) {
      return redHue ? p[0] > 200 && p[1] < 70 && p[2] < 70 : p[0] > 230 && p[1] > 100 && p[1] < 160 && p[2] > 160;
    });
  };
  EXPECT_GT(hue(36, false), 100) << "pink in the first slot";
  EXPECT_GT(hue(36 + 64 * 4, true), 100) << "red in the fifth slot";
  EXPECT_EQ(hue(36 + 64 * 4, false), 0) << "no pink in the fifth slot";
  // The host's second result: its first battle's red character lit (won before; the second,
  // just won, blinks), the guest's pink grey, and two cups in the host's row only.
  const headless::Image result = headless::ReadPng(Shot(1));
  const auto count = [&](int x0, int y0, int x1, int y1, int r0, int r1, int g0, int g1, int b0, int b1) {
    return headless::Count(result, x0, y0, x1, y1, [=](const unsigned char* p) {
      return p[0] >= r0 && p[0] <= r1 && p[1] >= g0 && p[1] <= g1 && p[2] >= b0 && p[2] <= b1;
    });
  };
  EXPECT_GT(count(195, 55, 229, 89, 200, 255, 0, 70, 0, 70), 100) << "the host's won first battle";
  EXPECT_EQ(count(195, 95, 229, 129, 230, 255, 100, 160, 160, 255), 0) << "the guest's lost first battle is grey";
  EXPECT_GT(count(195, 95, 229, 129, 60, 110, 30, 60, 45, 80), 50) << "the guest's pink, greyed";
  // The cups are models right of the rows, 29 pixels apart from x 378 (their feet at y 89 in
  // the host's row, 128 in the guest's).
  const auto gold = [&](int x0, int y0) { return count(x0 - 12, y0 - 30, x0 + 12, y0 + 2, 220, 255, 180, 255, 0, 90); };
  EXPECT_GT(gold(378, 89), 150) << "the host's first cup";
  EXPECT_GT(gold(407, 89), 150) << "the host's second cup";
  EXPECT_EQ(gold(436, 89), 0) << "no third cup";
  EXPECT_EQ(count(368, 96, 480, 134, 220, 255, 180, 255, 0, 90), 0) << "none in the guest's row";
  // The host's save counts the series won.
  const std::vector<std::uint8_t> saved = krakel_save::Read(dir_ / "ms1");
  EXPECT_EQ(SavedWord(saved, offsetof(GameData, vsWins)), 1);
  EXPECT_EQ(SavedWord(saved, offsetof(GameData, vsLosses)), 0);
}

TEST_F(Consoles, VersusItems) {
  // On the rule screen the host takes the item settings (L). There it takes item mode 1, sets
  // kind 0 to 2 and kind 3 to 1, and leaves with L; the guest only watches. Both consoles
  // hold the same settings and go back to the rule screen.
  const std::string host = kHostToStart + "1100-1101 pad circle\n1300-1301 pad circle\n1900-1901 pad ltrigger\n" +
                           Presses(2400, {"up", "circle", "circle", "up", "up", "circle", "right", "right", "right",
                                          "circle", "up", "ltrigger"});
  const auto logs = Run(ThroughTitle({{Later(host, 1900, kRuleModels), "RETURN", {}, 2500 + kRuleModels},
                         {kGuestJoins, "MULTI PLAY", {}, 2500 + kRuleModels}}),
                        2900 + kRuleModels + kPastTitle);
  // The guest's screen while the host sets: the window with its two lines over the grid.
  const headless::Image guest = headless::ReadPng(Shot(2));
  EXPECT_GT(White(guest, 120, 113, 360, 129), 150) << "the first line";
  EXPECT_GT(White(guest, 120, 131, 360, 147), 150) << "the second line";
  EXPECT_GT(krakel_window::TopFrame(guest, 120, 360, 68), 500) << "the client window's frame";
  EXPECT_GT(krakel_window::Centre(guest, 130, 150, 350, 194), 7000) << "its centre";
  for (const auto& log : logs) {
    EXPECT_NE(log.find("krakel: vsrule decide 1 next 1 stage"), std::string::npos) << log;
    EXPECT_NE(log.find("krakel: vsitem counts 2 0 0 1 0 0 0 0 0 0 0 free 17 proceed 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("krakel: menu state 14\n", log.find("krakel: vsitem counts")), std::string::npos) << log;
  }
}

TEST_F(Consoles, VersusItemsClientLeaves) {
  // The guest leaves the item settings with cross: it ends its own screen without going back to
  // the rules and, started with "MULTI PLAY", returns to the launcher. The host, whose lock-step
  // then waits in vain, shows the communication error once the loss limit has passed (its answer
  // is the script's second message answer) and leaves the screen without proceeding.
  const std::string host = kHostToStart + "answer message ok frames=1\n1100-1101 pad circle\n1300-1301 pad circle\n"
                                          "1900-1901 pad ltrigger\n";
  const auto logs = Run(ThroughTitle({{Later(host, 1900, kRuleModels), "RETURN"},
                         {Later(kGuestJoins + "2450-2451 pad cross\n", 1900, kRuleModels), "MULTI PLAY", {}, 2100}}),
                        3600 + kRuleModels + kPastTitle);
  // The guest's rule screen under the host's-setting window: the carousel's left arrow at the
  // screen's left edge and the selected stage's title, a dark board framed in yellow, over the
  // backdrop (no flat stage plate).
  const headless::Image rule = headless::ReadPng(Shot(2));
  const auto yellow = [](const unsigned char* p) { return p[0] > 200 && p[1] > 170 && p[2] < 110; };
  EXPECT_GT(headless::Count(rule, 0, 95, 16, 125, yellow), 40) << "the left arrow";
  EXPECT_GT(headless::Count(rule, 50, 33, 195, 70, yellow), 150) << "the title's frame";
  EXPECT_LT(headless::Count(rule, 60, 45, 180, 60, yellow), 20) << "a dark title, no lit plate";
  EXPECT_GT(krakel_window::TopFrame(rule, 120, 360, 68), 500) << "the host's-setting window's frame";
  EXPECT_GT(krakel_window::Centre(rule, 130, 150, 350, 194), 7000) << "its centre";
  const std::string gone = "krakel: vsitem counts 0 0 0 0 0 0 0 0 0 0 0 free 20 proceed 0\n";
  const std::size_t left = logs[1].find(gone);
  ASSERT_NE(left, std::string::npos) << logs[1];
  EXPECT_NE(logs[1].find("krakel: NetTerminate", left), std::string::npos) << logs[1];
  EXPECT_NE(logs[1].find(kLauncherLine, left), std::string::npos) << logs[1];
  EXPECT_EQ(logs[1].find("krakel: menu state 14\n", left), std::string::npos) << logs[1];
  EXPECT_NE(logs[0].find(gone), std::string::npos) << "the host leaves the screen too:\n" << logs[0];
}
