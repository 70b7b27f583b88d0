// The action game's network versus between consoles on loopback, each console its own process of
// the installed module on one shared virtual clock, started from the battle file with its own pad
// script: the same seed, the same frame digests and pads on every console, the same end, and the
// way back to the launcher.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/net/tests/console_process.h"
#include "platform/net/tests/free_ports.h"
#include "tools/pictures/png_reader.h"

namespace {

namespace fs = std::filesystem;

// Vertical blanks each console runs: every battle here ends and hands over to the launcher by
// 3000; the launcher then idles on its menu until the end, which on the shared clock costs as much
// as the battle did.
constexpr int kRunFrames = 4000;

constexpr char kLauncherLine[] =
    "sceKernelLoadExec: disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx argument \"\"";

// Console n's pads: console 1 walks out of its corner, sets a bomb with circle, walks back and
// presses cross; every other console sets a bomb where it stands and waits in its blast, at frames
// of its own, so that the battle is decided early; or all of them do as console 1.
std::string PadScript(int n, bool everyoneEscapes = false) {
  const int at = 820 + 40 * n;
  auto range = [](int from, int to, const char* buttons) {
    return std::to_string(from) + "-" + std::to_string(to) + " pad " + buttons + "\n";
  };
  if (n > 1 && !everyoneEscapes) return range(at, at + 2, "circle") + range(at + 10, at + 12, "cross");
  return range(at, at + 30, "right") + range(at + 40, at + 42, "circle") + range(at + 50, at + 80, "left") +
         range(at + 120, at + 122, "cross");
}

// The battle file of versus stage 0 after its net line.
std::string VersusFile(int members) {
  return "members " + std::to_string(members) + "\nstage 0\ntime 1\nrevenant 1\ncharas 5 1 2 3 4\nexit 0\nintro 0\n";
}

class Console : public net_test::ConsoleProcess {
 public:
  // clock: the consoles share one virtual clock; else each follows real time (a console that is
  // taken away at a moment of real time must).
  // battle: the battle file's text after its net line; empty for versus stage 0.
  // frames: vertical blanks the console runs; extra: further options (screenshots).
  Console(const fs::path& dir, int n, int members, bool clock = true, const std::string& script = "",
          const std::string& battle = "", int frames = kRunFrames, const std::vector<std::string>& extra = {})
      : ConsoleProcess(KRAKEL_EXECUTABLE, dir, n, script.empty() ? PadScript(n) : script,
                       Folder(dir, n, members, battle) / "ms", Words(dir, n, members, clock, frames, extra)) {}

  // The digest and pad words of every traced frame.
  std::map<int, std::string> Frames() const {
    std::map<int, std::string> frames;
    const std::string log = Log();
    const std::regex line("krakel: frame (\\d+) digest ([0-9a-f]{8} pads[ 0-9a-f]*)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
      frames[std::stoi((*it)[1])] = (*it)[2];
    return frames;
  }
  bool WaitForFrame(int frame, int seconds) const {
    return WaitForLog("krakel: frame " + std::to_string(frame) + " digest", seconds);
  }
  std::string Line(const std::string& pattern) const {
    std::smatch m;
    const std::string log = Log();
    return std::regex_search(log, m, std::regex(pattern)) ? m.str() : "";
  }

 private:
  static std::vector<std::string> Words(const fs::path& dir, int n, int members, bool clock, int frames,
                                        const std::vector<std::string>& extra) {
    std::vector<std::string> words = {"--disc", KRAKEL_DISC, "--host", (dir / ("c" + std::to_string(n)) / "host").string(),
                                      "--frames", std::to_string(frames)};
    words.insert(words.end(), extra.begin(), extra.end());
    if (clock) {
      const std::vector<std::string> group = net_test::ClockGroup(dir, members);
      words.insert(words.end(), group.begin(), group.end());
    }
    return words;
  }
  static fs::path Folder(const fs::path& dir, int n, int members, const std::string& battle) {
    const fs::path folder = dir / ("c" + std::to_string(n));
    fs::create_directories(folder / "ms");
    fs::create_directories(folder / "host");
    std::ofstream(folder / "host" / "krakel_battle.txt")
        << std::string(n == 1 ? "net host\n" : "net client\n") + (battle.empty() ? VersusFile(members) : battle);
    return folder;
  }
};

class Consoles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("krakel_consoles_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const int base = net_test::FreePortBase({0, 1, 4654, 6000, 7000}, 5);
    ASSERT_GT(base, 0);
    setenv("COLLECTION_NET_PORT_BASE", std::to_string(base).c_str(), 1);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // Every console plays the battle to its end, each frame alike on all of them; the consoles'
  // logs.
  // hostBattle: the host's battle file after its net line, empty for versus stage 0.
  std::vector<std::string> Play(int members, bool everyoneEscapes, const std::string& hostBattle = "") {
    std::vector<std::string> scripts;
    for (int n = 1; n <= members; ++n) scripts.push_back(PadScript(n, everyoneEscapes));
    return Play(scripts, hostBattle);
  }
  // The same with console n's pads from scripts[n - 1].
  // frames: vertical blanks each console runs.
  std::vector<std::string> Play(const std::vector<std::string>& scripts, const std::string& hostBattle = "",
                                int frames = kRunFrames) {
    const int members = int(scripts.size());
    std::vector<std::unique_ptr<Console>> consoles;
    for (int n = 1; n <= members; ++n)
      consoles.push_back(std::make_unique<Console>(dir_, n, members, true, scripts[std::size_t(n - 1)],
                                                   n == 1 ? hostBattle : "", frames));
    for (auto& c : consoles) EXPECT_EQ(c->Wait(), 0) << c->Log();
    const std::map<int, std::string> first = consoles[0]->Frames();
    std::vector<std::string> logs;
    for (auto& c : consoles) logs.push_back(c->Log());
    EXPECT_GT(first.size(), 200u) << logs[0];
    const std::string seed = consoles[0]->Line("krakel: seed \\d+");
    EXPECT_NE(seed, "");
    const std::string end = consoles[0]->Line("krakel: phase 13 result \\d elapsed \\d+");
    EXPECT_NE(end, "") << logs[0];
    for (auto& c : consoles) {
      SCOPED_TRACE("console " + std::to_string(c->Number()));
      EXPECT_EQ(c->Line("krakel: seed \\d+"), seed);
      const std::map<int, std::string> frames = c->Frames();
      EXPECT_EQ(frames.size(), first.size());
      int differing = 0;
      for (const auto& [frame, digest] : first) {
        const auto it = frames.find(frame);
        if (it == frames.end() || it->second != digest) ++differing;
      }
      EXPECT_EQ(differing, 0) << "frames whose digest or pads differ";
      EXPECT_EQ(c->Line("krakel: phase 13 result \\d elapsed \\d+"), end);
      EXPECT_NE(c->Line("krakel: btl_main 1\n"), "");
      EXPECT_NE(c->Line("krakel: NetTerminate"), "");
      EXPECT_NE(c->Log().find(kLauncherLine), std::string::npos);
    }
    // Every member's pads reached every console: each member's column holds a press somewhere.
    for (int m = 0; m < members; ++m) {
      bool pressed = false;
      for (const auto& [frame, line] : first) pressed = pressed || line.substr(14 + 5 * m, 4) != "0000";
      EXPECT_TRUE(pressed) << "member " << m << "'s pads";
    }
    return logs;
  }
  fs::path dir_;
};

// Both players escape their bombs and stay in the outer rings: the hurry-up comes 3660 clock units
// before the limit of 5400, the pressure blocks 100 units later, and they crush both players, a
// draw on both consoles. The host plays hero 5 with three parts equipped on its console only:
// both consoles take them into the host's row and load their archives.
TEST_F(Consoles, TwoConsoles) {
  for (const std::string& log : Play(2, true, "equip 0 1 32 11\n" + VersusFile(2))) {
    EXPECT_NE(log.find("krakel: custom parts 0: 1 32 11\n"), std::string::npos) << log;
    EXPECT_NE(log.find("krakel: custom parts 1: 0 0 0\n"), std::string::npos);
    for (const char* archive : {"cus01psp.arc", "cus32psp.arc", "cus11psp.arc"})
      EXPECT_NE(log.find(std::string("krakel: battle archive ") + archive), std::string::npos) << archive;
    const std::size_t hurry = log.find("krakel: hurry-up at 1740 state ");
    ASSERT_NE(hurry, std::string::npos) << log;
    const std::uint32_t state = std::uint32_t(std::stoul(log.substr(hurry + 31, 8), nullptr, 16));
    EXPECT_NE(state & (1u << 23), 0u) << "the pressure bit";
    EXPECT_NE(log.find("krakel: pressure start pattern 0 interval 20 elapsed 1840"), std::string::npos);
    EXPECT_NE(log.find("krakel: phase 13 result 2 elapsed "), std::string::npos) << "a draw";
  }
}

// Both players walk out of their corners into the third ring, which the unpaced pressure blocks
// of rule 0 leave open, and wait there: at the time limit the time-up banner rises to y 121, 15
// frames later both are crushed, and both consoles call the battle a draw.
TEST_F(Consoles, TimeUp) {
  constexpr int kFrames = 7000;  // vertical blanks: the limit of 5400 sixtieths and the way out
  const std::string out = "900-930 pad right\n940-970 pad ";
  for (const std::string& log : Play({out + "up\n", out + "down\n"}, "", kFrames)) {
    EXPECT_NE(log.find("krakel: slot 0 cell 3 7 "), std::string::npos) << log;
    EXPECT_NE(log.find("krakel: slot 1 cell 3 3 "), std::string::npos);
    EXPECT_NE(log.find("krakel: pressure start pattern 0 interval 20 elapsed 1840"), std::string::npos);
    const std::size_t up = log.find("krakel: phase 10 result 2 elapsed 5400 ");
    const std::size_t crushed = log.find("krakel: time-up banner at y 121, the characters crushed");
    const std::size_t draw = log.find("krakel: phase 7 result 2 elapsed 5400 ");
    ASSERT_NE(up, std::string::npos) << "the time-up banner rises at the limit";
    ASSERT_NE(crushed, std::string::npos);
    ASSERT_NE(draw, std::string::npos) << "crushed, neither is left: a draw";
    EXPECT_LT(up, crushed);
    EXPECT_LT(crushed, draw);
    EXPECT_NE(log.find("krakel: phase 13 result 2 elapsed 5400 "), std::string::npos);
  }
}

// Early in the battle each console shows its own player's marker over its character: the
// member's number on the member's colour (member 0 red, member 1 blue).
TEST_F(Consoles, Markers) {
  constexpr int kShotAt = 1000, kFrames = 1100;  // vertical blanks: the battle runs from about 840
  const std::uint32_t colours[2] = {0xff2828dcu, 0xffe65a28u};  // 0xAABBGGRR
  std::vector<std::unique_ptr<Console>> consoles;
  for (int n = 1; n <= 2; ++n) {
    const std::string shot = (dir_ / ("shot" + std::to_string(n) + ".png")).string();
    consoles.push_back(std::make_unique<Console>(dir_, n, 2, true, "", "", kFrames,
                                                 std::vector<std::string>{"--screenshot", std::to_string(kShotAt) + ":" + shot}));
  }
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE("console " + std::to_string(n));
    Console& c = *consoles[std::size_t(n - 1)];
    EXPECT_EQ(c.Wait(), 0) << c.Log();
    ASSERT_TRUE(c.WaitForFrame(50, 1)) << "the battle runs by the screenshot";
    tools::pictures::PngPicture shot;
    ASSERT_TRUE(tools::pictures::readPng((dir_ / ("shot" + std::to_string(n) + ".png")).string(), &shot));
    int own = 0, other = 0;
    for (std::uint32_t p : shot.pixels) {
      own += p == colours[n - 1];
      other += p == colours[2 - n];
    }
    EXPECT_GT(own, 100) << "its own marker";
    EXPECT_EQ(other, 0) << "the other player stands out of this view";
  }
}

// Four of five players wait in their own blasts: a decision early in the battle.
TEST_F(Consoles, FiveConsoles) {
  for (const std::string& log : Play(5, false)) {
    EXPECT_NE(log.find("krakel: phase 13 result 1 elapsed "), std::string::npos);
    EXPECT_EQ(log.find("krakel: hurry-up"), std::string::npos);
  }
}

// Three members: the third waits in its own blast and comes out as a revenant at the side edge
// nearer to it 20 frames later; 15 frames on it has lifted a bomb, and circle throws it three
// cells into the arena. Every console traces the same revenant at the same clock.
TEST_F(Consoles, Revenant) {
  std::string thrower = PadScript(3);
  for (int f = 1300; f < 1700; f += 40) thrower += std::to_string(f) + "-" + std::to_string(f + 2) + " pad circle\n";
  const std::vector<std::string> logs = Play({PadScript(1, true), PadScript(2, true), thrower});
  // Members take their slots in the order they joined: the slot of the third is read from the trace.
  const std::regex out("krakel: revenant (1[7-9]|2[01]) of character (\\d+) from (\\d+) (\\d+) elapsed (\\d+)");
  std::string first;
  for (const std::string& log : logs) {
    std::smatch o, e, t;
    ASSERT_TRUE(std::regex_search(log, o, out)) << log;
    const std::string kind = o[1];
    EXPECT_EQ(std::stoi(o[2]), std::stoi(kind) - 17) << "charas 5 1 2 3 4: slots 1..4 play characters 1..4";
    const std::regex edge("krakel: revenant " + kind + " at the edge (\\d+) (\\d+) facing (\\d) elapsed (\\d+)");
    const std::regex thrown("krakel: revenant " + kind +
                            " throws from (\\d+) (\\d+) facing (\\d) to (\\d+) (\\d+) elapsed (\\d+)");
    ASSERT_TRUE(std::regex_search(log, e, edge)) << log;
    ASSERT_TRUE(std::regex_search(log, t, thrown)) << log;
    // 20 frames, the first in the frame of the death, before the clock's step.
    EXPECT_EQ(std::stoi(e[4]) - std::stoi(o[5]), 38) << "20 frames to the edge";
    const bool left = std::stoi(o[3]) < 7;  // the centre left of half the 15 columns
    EXPECT_EQ(e[1].str(), left ? "0" : "14") << "the nearer side edge";
    EXPECT_EQ(e[2], o[4]) << "the row it died on";
    EXPECT_EQ(e[3].str(), left ? "3" : "1");
    EXPECT_GE(std::stoi(t[6]) - std::stoi(e[4]), 2 * (15 + 7)) << "the bomb timer and the lift first";
    EXPECT_EQ(t[3], e[3]) << "thrown into the arena from its side edge";
    EXPECT_EQ(std::abs(std::stoi(t[4]) - std::stoi(t[1])), 3) << "three cells in";
    EXPECT_EQ(t[5], t[2]);
    if (first.empty()) first = o.str() + e.str() + t.str();
    EXPECT_EQ(o.str() + e.str() + t.str(), first) << "the same on every console";
  }
}

// One of three consoles is taken away mid-battle: the others hold their frame until the loss
// limit, show the communication-error dialog (answered by their scripts), wind the battle down
// and leave it with -1, end the network and return to the launcher.
TEST_F(Consoles, LostConsole) {
  constexpr int kWait = 60;  // seconds, real time under load
  const std::string answer = "answer message ok\n";
  Console host(dir_, 1, 3, true, answer + PadScript(1));
  Console second(dir_, 2, 3, true, answer);
  Console lost(dir_, 3, 3, true, answer);
  ASSERT_TRUE(lost.WaitForFrame(40, kWait)) << lost.Log();
  lost.Kill();
  for (Console* c : {&host, &second}) {
    SCOPED_TRACE("console " + std::to_string(c->Number()));
    EXPECT_EQ(c->Wait(), 0) << c->Log();
    const std::string log = c->Log();
    const std::string error = c->Line("krakel: network error \\d+ after \\d+ held frames");
    ASSERT_NE(error, "") << log;
    const int held = std::stoi(error.substr(error.find("after ") + 6));
    EXPECT_GE(held, 150) << error;
    EXPECT_LE(held, 152) << error;
    EXPECT_NE(log.find("krakel: btl_main -1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("krakel: NetTerminate"), std::string::npos);
    EXPECT_NE(log.find(kLauncherLine), std::string::npos);
    EXPECT_EQ(log.find("krakel: btl_main 1"), std::string::npos) << "no result after a lost battle";
  }
}

// One of two consoles goes while both fly over the stage in the intro (its run ends there): the
// other's intro hand-shake waits until the loss limit, shows the communication-error dialog, and
// the intro ends the battle with -1 before it starts; the network ends and the launcher follows.
TEST_F(Consoles, LostInTheIntro) {
  constexpr int kGoneAt = 1200;  // vertical blanks: the flight runs from about 700 to 1900
  const std::string answer = "answer message ok\n";
  std::string battle = VersusFile(2);
  battle.replace(battle.find("intro 0\n"), 8, "");
  Console host(dir_, 1, 2, true, answer, battle);
  Console lost(dir_, 2, 2, true, answer, battle, kGoneAt);
  EXPECT_EQ(lost.Wait(), 0);
  ASSERT_NE(lost.Log().find("krakel: intro man1_cam.qms.qmm"), std::string::npos) << lost.Log();
  EXPECT_EQ(lost.Log().find("krakel: intro ends at frame "), std::string::npos) << "gone during the flight";
  EXPECT_EQ(host.Wait(), 0) << host.Log();
  const std::string log = host.Log();
  const std::size_t ends = log.find("krakel: intro ends on a network error");
  ASSERT_NE(ends, std::string::npos) << log;
  EXPECT_LT(log.find("krakel: intro ends at frame "), ends) << "after the flight, in the hand-shake";
  EXPECT_EQ(log.find("krakel: start effect"), std::string::npos) << "no start effect";
  EXPECT_EQ(log.find("krakel: frame "), std::string::npos) << "no battle frame";
  EXPECT_NE(log.find("krakel: btl_main -1\n"), std::string::npos);
  EXPECT_NE(log.find("krakel: NetTerminate"), std::string::npos);
  EXPECT_NE(log.find(kLauncherLine), std::string::npos);
}

// The ante battle after a series won by member 0: every other character leaves, the winner's
// revenant runs a lap of the border with left and cross to (7, 10), goes on with left to the throw
// position that the host's ante value picks and throws; the panel shows the prize 298 frames
// later and the battle ends 120 frames after that. Ante value 0 is the loser's part (the loser,
// slot 1, listed as 2), 1 the network item (member 0), 2 the skull (the winner, listed as 1).
class AnteConsoles : public Consoles, public ::testing::WithParamInterface<int> {};

TEST_P(AnteConsoles, Ante) {
  const int ante = GetParam();
  struct Expected {
    const char* throwFrom;
    int code, member;
  };
  const Expected expected[3] = {{"7 10", 2, 2}, {"3 0", 1, 0}, {"11 0", 0, 1}};
  const Expected& e = expected[ante];
  const std::string battle =
      "members 2\ntype 36\nante " + std::to_string(ante) + "\nwinner 0\ncharas 0 1\nexit 0\n";
  Console host(dir_, 1, 2, true, "answer message ok\n", battle);
  Console client(dir_, 2, 2, true, "answer message ok\n", battle);
  std::map<int, std::string> first;
  for (Console* c : {&host, &client}) {
    SCOPED_TRACE("console " + std::to_string(c->Number()));
    EXPECT_EQ(c->Wait(), 0) << c->Log();
    const std::string log = c->Log();
    ASSERT_NE(c->Line("krakel: ante battle members 2 winner 0 value " + std::to_string(ante) + " throw"), "") << log;
    const std::string lap = c->Line("krakel: ante lap over elapsed \\d+");
    ASSERT_NE(lap, "") << log;
    const std::string thrown = c->Line("krakel: revenant 17 throws from " + std::string(e.throwFrom) +
                                       " facing \\d to \\d+ \\d+ elapsed \\d+");
    ASSERT_NE(thrown, "") << log;
    const std::string prize = c->Line("krakel: ante prize code " + std::to_string(e.code) + " member " +
                                      std::to_string(e.member) + " elapsed \\d+");
    ASSERT_NE(prize, "") << log;
    auto elapsed = [](const std::string& line) { return std::stoi(line.substr(line.rfind(' ') + 1)); };
    EXPECT_GT(elapsed(lap), 2 * 300) << "a lap of the border first, at 512 units a frame";
    EXPECT_EQ(elapsed(prize) - elapsed(thrown), 2 * 297) << "the prize at step 300";
    EXPECT_NE(c->Line("krakel: ante battle over 0"), "");
    EXPECT_NE(c->Line("krakel: btl_main 1\n"), "");
    EXPECT_NE(c->Line("krakel: NetTerminate"), "");
    EXPECT_NE(log.find(kLauncherLine), std::string::npos);
    const std::map<int, std::string> frames = c->Frames();
    EXPECT_GT(frames.size(), 700u);
    if (first.empty()) first = frames;
    EXPECT_EQ(frames, first) << "the same digests and pads on both consoles";
  }
}

INSTANTIATE_TEST_SUITE_P(Values, AnteConsoles, ::testing::Values(0, 1, 2));

}  // namespace
