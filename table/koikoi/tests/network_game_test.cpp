// Two consoles play a koi-koi match over loopback, each the installed module run headless from the
// demo disc as a process of its own, both on one virtual clock so that the run repeats itself. The
// host opens a room for a match of three rounds, the client joins, and both play by a sweep of the
// buttons that plays whatever the table allows. Afterwards both consoles must have seen the same
// deals, the same turns and the same results, each from its own side, and both must have gone back
// to the title.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/net/tests/console_pair.h"
#include "table/koikoi/data/koikoi_members.h"
#include "tools/headless/run_check.h"
#include "tools/pictures/png_reader.h"

namespace {

using headless::NearPixel;

// Frames (vertical blanks): the lobby runs from frame 1500; the sweep plays from kSweepFrom; the
// consoles quit at kQuitFrame.
constexpr int kLobbyFrom = 1500, kSweepFrom = 1800, kQuitFrame = 9000;

std::string Press(int frame, const char* button) {
  return std::to_string(frame) + "-" + std::to_string(frame + 1) + " pad " + button + "\n";
}

// Both: the first-run notice and the network configuration answered, the title's network item.
std::string Opening() {
  return "answer message ok\nanswer netconf ok\n" + Press(200, "circle") + Press(1000, "down") +
         Press(1030, "circle");
}

// Circle every 20 frames through the lobby, then right and circle every 10 frames until `until`:
// circle plays the hand's card, picks the dealer card and closes panels, right moves the cursors
// (and turns the koi-koi question to stopping).
std::string Play(int until = kQuitFrame) {
  std::string s;
  for (int f = kLobbyFrom; f < kSweepFrom; f += 20) s += Press(f, "circle");
  for (int f = kSweepFrom; f < until; f += 20) s += Press(f, "right") + Press(f + 10, "circle");
  return s;
}

std::string Quit() { return std::to_string(kQuitFrame) + " quit\n"; }

// The host: creating a room, its character, three rounds (LEFT twice on the first rule row), the
// confirmation.
std::string HostScript() {
  return Opening() + Press(1200, "circle") + Press(1250, "circle") + Press(1300, "left") + Press(1330, "left") +
         Press(1360, "circle") + Press(1400, "circle") + Play() + Quit();
}

// The client: joining, the next character; playing until `until`.
std::string ClientScript(int until = kQuitFrame) {
  return Opening() + Press(1200, "down") + Press(1230, "circle") + Press(1260, "right") + Press(1290, "circle") +
         Play(until);
}

// The client plays a while, then quits through its pause dialog: START, the quit item, the
// question turned from "no" to "yes", confirmed.
std::string ClientQuitsScript() {
  return ClientScript(2600) + Press(2700, "start") + Press(2730, "circle") + Press(2760, "down") +
         Press(2790, "circle") + Quit();
}

// The log of the network match: up to its end.
std::string Match(const std::string& log) {
  const size_t over = log.find(": match over");
  const size_t end = over == std::string::npos ? std::string::npos : log.find('\n', over);
  return end == std::string::npos ? log : log.substr(0, end + 1);
}

// Lines of the match matching `pattern`, read from the host's side: "human" and "computer" (this
// console and the other) become "host" and "client".
std::vector<std::string> Lines(const std::string& whole, const std::regex& pattern, bool client) {
  const std::string log = Match(whole);
  std::vector<std::string> lines;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), pattern); it != std::sregex_iterator(); ++it) {
    std::string line = (*it)[0];
    line = std::regex_replace(line, std::regex("human"), client ? "client" : "host");
    line = std::regex_replace(line, std::regex("computer"), client ? "host" : "client");
    lines.push_back(line);
  }
  return lines;
}

// A deal line with its two hands in a fixed order: the dealer, the host's hand, the client's, the field.
std::string DealFromHost(const std::string& line) {
  static const std::regex parts("dealer (\\w+) (\\w+) (\\[[0-9 ]*\\]) (\\w+) (\\[[0-9 ]*\\]) field (\\[[0-9 ]*\\])");
  std::smatch m;
  if (!std::regex_search(line, m, parts)) return line;
  const bool hostFirst = m[2] == "host";
  return "dealer " + m[1].str() + " host " + (hostFirst ? m[3] : m[5]).str() + " client " +
         (hostFirst ? m[5] : m[3]).str() + " field " + m[6].str();
}

class KoikoiNetworkGame : public net_test::ConsolePairTest {
 protected:
  KoikoiNetworkGame() : ConsolePairTest(KOIKOI_MODULE) {}

  // The host, writing a screenshot "host-F.png" into the test's folder at each frame F.
  std::unique_ptr<net_test::ConsoleProcess> StartHost(const std::string& script, const std::vector<int>& shots) {
    std::vector<std::string> words = net_test::ClockGroup(dir_, 2);
    for (int f : shots) words.insert(words.end(), {"--screenshot", std::to_string(f) + ":" + Shot(f)});
    return std::make_unique<net_test::ConsoleProcess>(KOIKOI_MODULE, dir_, 1, script, dir_ / "ms1", words);
  }
  std::string Shot(int frame) const { return (dir_ / ("host-" + std::to_string(frame) + ".png")).string(); }
};

TEST_F(KoikoiNetworkGame, BothConsolesPlayTheMatchToTheSameResultAndReachTheTitle) {
  auto host = Start(1, HostScript());
  auto client = Start(2, ClientScript() + Quit());
  EXPECT_EQ(host->Wait(), 0) << host->Log();
  EXPECT_EQ(client->Wait(), 0) << client->Log();
  const std::string h = host->Log(), c = client->Log();

  // Seated from the lobby: three rounds (rules 0x00) on both, each console's character the
  // other's opponent.
  static const std::regex seating("koikoi: network game (host|client) rules (\\d+) characters (\\d) (\\d)\n");
  std::smatch hostSeats, clientSeats;
  ASSERT_TRUE(std::regex_search(h, hostSeats, seating)) << h;
  ASSERT_TRUE(std::regex_search(c, clientSeats, seating)) << c;
  EXPECT_EQ(hostSeats[1], "host");
  EXPECT_EQ(clientSeats[1], "client");
  EXPECT_EQ(hostSeats[2], "0");
  EXPECT_EQ(clientSeats[2], "0");
  EXPECT_EQ(hostSeats[3], clientSeats[4]);
  EXPECT_EQ(hostSeats[4], clientSeats[3]);
  EXPECT_NE(hostSeats[3], hostSeats[4]);

  // The same deals, turns (every card played, drawn and taken) and round results on both.
  static const std::regex deal("koikoi: deal round \\d+ dealer \\w+ human \\[[0-9 ]*\\] computer \\[[0-9 ]*\\] field \\[[0-9 ]*\\]\n");
  static const std::regex turn("koikoi: turn \\w+ played -?\\d+ took -?\\d+ drew -?\\d+ took -?\\d+\n");
  static const std::regex round("koikoi: round \\d+ won by \\w+ yaku \\[[0-9 ]*\\] points \\d+ totals \\d+ \\d+\n");
  std::vector<std::string> hostDeals = Lines(h, deal, false), clientDeals = Lines(c, deal, true);
  for (auto* deals : {&hostDeals, &clientDeals})
    for (std::string& line : *deals) line = DealFromHost(line);
  const std::vector<std::string> hostTurns = Lines(h, turn, false), clientTurns = Lines(c, turn, true);
  const std::vector<std::string> hostRounds = Lines(h, round, false), clientRounds = Lines(c, round, true);
  EXPECT_EQ(hostDeals.size(), 3u) << h;
  EXPECT_EQ(hostDeals, clientDeals);
  EXPECT_GT(hostTurns.size(), 10u);
  EXPECT_EQ(hostTurns, clientTurns);
  ASSERT_EQ(hostRounds.size(), 3u) << h;
  // Totals read from each side: the client's "totals a b" are its own first.
  static const std::regex totals("totals (\\d+) (\\d+)");
  for (size_t i = 0; i < 3; ++i) {
    std::smatch a, b;
    ASSERT_TRUE(std::regex_search(hostRounds[i], a, totals));
    ASSERT_TRUE(std::regex_search(clientRounds[i], b, totals));
    EXPECT_EQ(a[1], b[2]) << "round " << i + 1;
    EXPECT_EQ(a[2], b[1]) << "round " << i + 1;
    EXPECT_EQ(hostRounds[i].substr(0, hostRounds[i].find("totals")),
              clientRounds[i].substr(0, clientRounds[i].find("totals")));
  }

  // No broken record, no lost link, and both left the match for the title.
  for (const std::string* log : {&h, &c}) {
    EXPECT_EQ(log->find("network error"), std::string::npos) << *log;
    EXPECT_EQ(log->find("network lost"), std::string::npos) << *log;
    const size_t over = log->find(": match over");
    ASSERT_NE(over, std::string::npos) << *log;
    EXPECT_NE(log->find("back to the title", over), std::string::npos) << *log;
  }
}

TEST_F(KoikoiNetworkGame, ClientQuitsAndTheHostIsToldSoBothReachTheTitle) {
  auto host = Start(1, HostScript());
  auto client = Start(2, ClientQuitsScript());
  EXPECT_EQ(host->Wait(), 0) << host->Log();
  EXPECT_EQ(client->Wait(), 0) << client->Log();
  const std::string h = host->Log(), c = client->Log();
  // The match was under way, and the host learnt of the quit rather than of a lost link.
  EXPECT_NE(h.find("koikoi: turn"), std::string::npos) << h;
  const size_t told = h.find("koikoi: the other player quit");
  ASSERT_NE(told, std::string::npos) << h;
  EXPECT_NE(h.find("back to the title", told), std::string::npos) << h;
  EXPECT_NE(c.find("back to the title"), std::string::npos) << c;
  for (const std::string* log : {&h, &c}) {
    EXPECT_EQ(log->find("network error"), std::string::npos) << *log;
    EXPECT_EQ(log->find(": match over"), std::string::npos) << *log;
  }
}

// The client's console is taken away mid-match: its run simply ends at kClientGone, with no word
// to the host. The host stops hearing from it, shows the error message (the script answers it
// after 400 frames, the time it stays on the screen) and goes back to the title without a match
// result.
TEST_F(KoikoiNetworkGame, HostLosingTheClientShowsTheErrorAndReturnsToTheTitle) {
  // Frames of the host's screenshots: its lobby's confirmation page, the dealer draw while the
  // client picks, the match on both consoles, the match after the client has gone, the error
  // message (shown from about frame 3560).
  constexpr int kClientGone = 2600, kLobbyShot = 1400, kDrawShot = 1870, kMatchShot = 2500, kGoneShot = 3300,
                kMessageShot = 3700;
  auto host = StartHost(HostScript() + "answer message ok frames=400\n",
                        {kLobbyShot, kDrawShot, kMatchShot, kGoneShot, kMessageShot});
  std::vector<std::string> words = net_test::ClockGroup(dir_, 2);
  words.insert(words.end(), {"--frames", std::to_string(kClientGone)});
  auto client = std::make_unique<net_test::ConsoleProcess>(KOIKOI_MODULE, dir_, 2, ClientScript(), dir_ / "ms2", words);
  EXPECT_EQ(client->Wait(), 0) << client->Log();
  EXPECT_EQ(host->Wait(), 0) << host->Log();
  const std::string h = host->Log(), c = client->Log();
  // The match was under way on both when the client went.
  EXPECT_NE(c.find("koikoi: turn"), std::string::npos) << c;
  const size_t lost = h.find("koikoi: network error: the other console is gone");
  ASSERT_NE(lost, std::string::npos) << h;
  EXPECT_LT(h.find("koikoi: turn"), lost) << h;
  EXPECT_NE(h.find("back to the title", lost), std::string::npos) << h;
  EXPECT_EQ(h.find(": match over"), std::string::npos) << h;
  EXPECT_EQ(h.find("koikoi: the other player quit"), std::string::npos) << h;

  // The lobby's confirmation page: its tab lit (orange) beside the plain player tab, the rules
  // listed on the white panel.
  tools::pictures::PngPicture lobby, match, gone;
  ASSERT_TRUE(tools::pictures::readPng(Shot(kLobbyShot), &lobby));
  EXPECT_TRUE(NearPixel(lobby.At(320, 22), 0xFF2896E6, 6)) << std::hex << lobby.At(320, 22);  // above the tab's name
  EXPECT_FALSE(NearPixel(lobby.At(120, 22), 0xFF2896E6, 6)) << std::hex << lobby.At(120, 22);
  EXPECT_TRUE(NearPixel(lobby.At(240, 150), 0xFFFFFFFF, 6)) << std::hex << lobby.At(240, 150);
  // The match, and the same table held after the client went: the other console's cards face
  // down along the top, one of the two turn panels (at (337, 139) and (337, 73), probed at their
  // lower right, clear of the portraits) lit.
  ASSERT_TRUE(tools::pictures::readPng(Shot(kMatchShot), &match));
  ASSERT_TRUE(tools::pictures::readPng(Shot(kGoneShot), &gone));
  // The dealer draw's panel over the table while the client picks: its dark ground beside the three
  // cards, where the table's green shows once the match is under way.
  constexpr uint32_t kDrawPanel = 0xFF4A241A;
  tools::pictures::PngPicture draw;
  ASSERT_TRUE(tools::pictures::readPng(Shot(kDrawShot), &draw));
  for (auto [x, y] : {std::pair{150, 150}, {330, 120}}) {
    EXPECT_TRUE(NearPixel(draw.At(x, y), kDrawPanel, 6)) << x << "," << y << std::hex << " " << draw.At(x, y);
    EXPECT_FALSE(NearPixel(match.At(x, y), kDrawPanel, 6)) << x << "," << y;
  }
  for (const auto* shot : {&match, &gone}) {
    for (int x : {170, 250, 360}) EXPECT_TRUE(NearPixel(shot->At(x, 10), koikoi_members::kCardBack, 6)) << x << std::hex << shot->At(x, 10);
    EXPECT_NE(NearPixel(shot->At(460, 190), koikoi_members::kTurnPanel, 6), NearPixel(shot->At(460, 124), koikoi_members::kTurnPanel, 6));
  }
  // The error message over the table: the system message dialog's dark ground across the middle of
  // the screen, where the table showed before.
  constexpr uint32_t kMessageGround = 0xFF44281C;
  tools::pictures::PngPicture message;
  ASSERT_TRUE(tools::pictures::readPng(Shot(kMessageShot), &message));
  for (auto [x, y] : {std::pair{100, 150}, {240, 150}, {400, 200}}) {
    EXPECT_FALSE(NearPixel(gone.At(x, y), kMessageGround, 6)) << x << "," << y;
    EXPECT_TRUE(NearPixel(message.At(x, y), kMessageGround, 6)) << x << "," << y << std::hex << " " << message.At(x, y);
  }
}

}  // namespace
