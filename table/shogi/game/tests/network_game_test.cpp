// Two consoles play a short shogi game over loopback, each the installed module run headless from
// the demo disc as a process of its own, both on one virtual clock so that the run repeats itself.
// The host opens a room with the rules as they come (the host moves first), the guest finds it and
// joins, the host starts; each player pushes a pawn, the host a second one, and the guest resigns.
// Both consoles must have logged the same three moves and the resignation in the same order, the
// host the win and the guest the loss, and both must have gone back to the title.
// Before any game, the lobby: a guest told of a room that went or a join that failed, and the
// host's start item that cannot be chosen while it is alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/net/tests/console_pair.h"
#include "tools/pictures/png_reader.h"

namespace {

// Frames (vertical blanks). The room is found and joined by kStartFrame; the match is played from
// kMatchFrame; the consoles quit at kQuitFrame.
constexpr int kStartFrame = 1400, kMatchFrame = 2000, kQuitFrame = 3600;

std::string Press(int frame, const char* button) {
  return std::to_string(frame) + "-" + std::to_string(frame + 1) + " pad " + button + "\n";
}

// Buttons 30 frames apart from `frame`.
std::string Presses(int frame, const std::vector<const char*>& buttons) {
  std::string s;
  for (const char* b : buttons) s += Press(frame, b), frame += 30;
  return s;
}

// Both: the first-run notice and the network configuration answered, the title's network item.
std::string Opening() { return "answer message ok\nanswer netconf ok\n" + Presses(300, {"down", "circle"}); }

// The centre file's pawn one square on (the cursor starts in the board's middle).
const std::vector<const char*> kPushPawn = {"down", "down", "circle", "up", "circle"};
// Then the pawn left of it.
const std::vector<const char*> kPushNextPawn = {"left", "down", "circle", "up", "circle"};

// The host's set-up: a room, its character, the options and the confirmation as they come; or
// with the first option, the turn order, set to random.
const std::vector<const char*> kHostSetup = {"circle", "circle", "circle", "circle"};
const std::vector<const char*> kRandomSideSetup = {"circle", "circle", "right", "right", "circle", "circle"};

// The host: its set-up; the game started; its two moves; the result closed.
std::string HostScript(const std::vector<const char*>& setup = kHostSetup) {
  return Opening() + Presses(520, setup) + Press(kStartFrame, "circle") + Presses(kMatchFrame, kPushPawn) +
         Presses(kMatchFrame + 400, kPushNextPawn) + Press(kMatchFrame + 1200, "circle") +
         std::to_string(kQuitFrame) + " quit\n";
}

// The guest: searching, the next character, the first room and joining it; its move; then the
// pause menu's `ending` (by default its second item, resignation, answered yes); the result closed.
const std::vector<const char*> kResign = {"start", "down", "circle", "left", "circle"};
std::string GuestScript(const std::vector<const char*>& ending = kResign) {
  return Opening() + Presses(520, {"down", "circle", "right", "circle"}) + Presses(1000, {"circle", "circle"}) +
         Presses(kMatchFrame + 200, kPushPawn) + Presses(kMatchFrame + 600, ending) +
         Press(kMatchFrame + 1200, "circle") + std::to_string(kQuitFrame) + " quit\n";
}

// The pause menu's fourth item, quitting (the third, suspending, is passed over in a network
// game), answered yes.
const std::vector<const char*> kQuit = {"start", "down", "down", "circle", "left", "circle"};

// How often `text` occurs in `log`.
size_t Count(const std::string& log, const std::string& text) {
  size_t n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

// The part of a log from the first `from` on (empty when it is missing).
std::string After(const std::string& log, const std::string& from) {
  const size_t at = log.find(from);
  return at == std::string::npos ? std::string() : log.substr(at);
}

// The records a console logged, as "N CSA".
std::vector<std::string> Records(const std::string& log) {
  static const std::regex record("shogi: record (\\d+) (\\S+) clocks");
  std::vector<std::string> records;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), record); it != std::sregex_iterator(); ++it)
    records.push_back((*it)[1].str() + " " + (*it)[2].str());
  return records;
}

// The consoles' nicknames: the host's is long enough to be cut.
constexpr const char* kHostName = "せんてのきしだん";
constexpr const char* kGuestName = "ごて";

class ShogiNetworkGame : public net_test::ConsolePairTest {
 protected:
  ShogiNetworkGame() : ConsolePairTest(SHOGI_MODULE) {}

  // Console n (1 the host) with a nickname of its own: its settings (the fixed clock and the
  // nickname) and its Memory Stick in a folder of its own, and words after the clock group's.
  std::unique_ptr<net_test::ConsoleProcess> Start(int n, const std::string& script,
                                                  const std::vector<std::string>& more = {}) {
    const std::filesystem::path home = dir_ / ("home" + std::to_string(n));
    std::filesystem::create_directories(home);
    std::ofstream(home / "settings.ini") << "clock = 2026-03-01 10:00:00\nnickname = "
                                         << (n == 1 ? kHostName : kGuestName) << "\n";
    std::vector<std::string> words = net_test::ClockGroup(dir_, 2);
    words.insert(words.end(), more.begin(), more.end());
    return std::make_unique<net_test::ConsoleProcess>(SHOGI_MODULE, dir_, n, script, home / "ms", words);
  }
};

TEST_F(ShogiNetworkGame, TheGuestsResignationEndsTheSameGameOnBothConsoles) {
  auto host = Start(1, HostScript());
  auto guest = Start(2, GuestScript());
  EXPECT_EQ(host->Wait(), 0) << host->Log();
  EXPECT_EQ(guest->Wait(), 0) << guest->Log();
  const std::string h = host->Log(), g = guest->Log();

  // The host plays the first side, the guest the second.
  EXPECT_NE(h.find("shogi: network match, the player on side 0"), std::string::npos) << h;
  EXPECT_NE(g.find("shogi: network match, the player on side 1"), std::string::npos) << g;
  // Each shows both players by their nicknames, its own first; the long one cut to five and "…".
  EXPECT_NE(h.find("shogi: names せんてのき… / ごて\n"), std::string::npos) << h;
  EXPECT_NE(g.find("shogi: names ごて / せんてのき…\n"), std::string::npos) << g;

  // Three moves and the guest's resignation, the same on both consoles.
  const std::vector<std::string> hostRecords = Records(h), guestRecords = Records(g);
  ASSERT_EQ(hostRecords.size(), 4u) << h;
  EXPECT_EQ(hostRecords, guestRecords) << g;
  EXPECT_EQ(hostRecords[0].substr(0, 2), "1 ");
  EXPECT_NE(hostRecords[3].find("TORYO"), std::string::npos) << hostRecords[3];

  // The host won, the guest lost, and neither saw the link fail; both went back to the title.
  EXPECT_NE(h.find("shogi: result won"), std::string::npos) << h;
  EXPECT_NE(g.find("shogi: result lost"), std::string::npos) << g;
  for (const std::string* log : {&h, &g}) {
    EXPECT_EQ(log->find("was lost"), std::string::npos) << *log;
    EXPECT_EQ(log->find("out of step"), std::string::npos) << *log;
  }
}

// The guest quits from its pause menu after its move: it sends the quit once, the host shows that
// the other player has ended the game and answers, and the guest leaves only on that answer. No
// result, no lost link; both go back to the title.
TEST_F(ShogiNetworkGame, TheGuestQuitsAndTheHostIsToldSoBothReachTheTitle) {
  auto host = Start(1, HostScript());
  auto guest = Start(2, GuestScript(kQuit));
  EXPECT_EQ(host->Wait(), 0) << host->Log();
  EXPECT_EQ(guest->Wait(), 0) << guest->Log();
  const std::string h = After(host->Log(), "shogi: network match"), g = After(guest->Log(), "shogi: network match");
  ASSERT_FALSE(h.empty()) << host->Log();
  ASSERT_FALSE(g.empty()) << guest->Log();
  // The game was under way: both pawn pushes of the host and the guest's are on both consoles.
  EXPECT_GE(Records(h).size(), 2u) << h;
  EXPECT_EQ(Records(h), Records(g)) << g;

  EXPECT_EQ(Count(g, "shogi: sent message 11 "), 1u) << g;
  // The answer goes out on the frame the host learns of the quit.
  EXPECT_EQ(Count(h, "shogi: sent message 12 "), 1u) << h;
  const std::string told = After(h, "shogi: the other player quit");
  ASSERT_FALSE(told.empty()) << h;
  EXPECT_NE(told.find("shogi: title"), std::string::npos) << h;
  const std::string acknowledged = After(g, "shogi: the quit was acknowledged");
  ASSERT_FALSE(acknowledged.empty()) << g;
  const size_t answer = g.find("shogi: received message 12 ");
  ASSERT_NE(answer, std::string::npos) << g;
  EXPECT_LT(g.find("shogi: sent message 11 "), answer) << g;
  EXPECT_LT(answer, g.find("shogi: the quit was acknowledged")) << g;
  EXPECT_NE(acknowledged.find("shogi: title"), std::string::npos) << g;
  // The guest left on the answer, not on a link that failed; neither game has a result.
  for (const std::string* log : {&h, &g}) {
    EXPECT_EQ(log->find("shogi: result"), std::string::npos) << *log;
    EXPECT_EQ(log->find("was lost"), std::string::npos) << *log;
    EXPECT_EQ(log->find("out of step"), std::string::npos) << *log;
  }
}

// The host chose a random turn order: both consoles' roulettes turn until the host's player stops
// its own (the guest presses circle first, which does nothing on its console), and the two players
// get opposite sides.
TEST_F(ShogiNetworkGame, TheHostStopsTheRouletteAndThePlayersGetOppositeSides) {
  std::string guestStops;
  for (int f = 1550; f < 1800; f += 50) guestStops += Press(f, "circle");
  std::string hostStops;
  for (int f = 1575; f < 1800; f += 50) hostStops += Press(f, "circle");
  auto host = Start(1, HostScript(kRandomSideSetup) + hostStops);
  auto guest = Start(2, GuestScript() + guestStops);
  EXPECT_EQ(host->Wait(), 0) << host->Log();
  EXPECT_EQ(guest->Wait(), 0) << guest->Log();
  const std::string h = host->Log(), g = guest->Log();
  static const std::regex stopped("shogi: the roulette stopped on side (\\d)\n");
  static const std::regex side("shogi: network match, the player on side (\\d)\n");
  std::smatch hostStop, guestStop, hostSide, guestSide;
  ASSERT_TRUE(std::regex_search(h, hostStop, stopped)) << h;
  ASSERT_TRUE(std::regex_search(g, guestStop, stopped)) << g;
  EXPECT_EQ(Count(h, "the roulette stopped"), 1u) << h;
  EXPECT_EQ(Count(g, "the roulette stopped"), 1u) << g;
  EXPECT_NE(hostStop[1], guestStop[1]);
  ASSERT_TRUE(std::regex_search(h, hostSide, side)) << h;
  ASSERT_TRUE(std::regex_search(g, guestSide, side)) << g;
  EXPECT_EQ(hostSide[1], hostStop[1]);
  EXPECT_EQ(guestSide[1], guestStop[1]);
}

// The set-up pages a console went through, in order.
std::vector<int> Pages(const std::string& log) {
  static const std::regex page("shogi: set-up page (\\d+)\n");
  std::vector<int> pages;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), page); it != std::sregex_iterator(); ++it)
    pages.push_back(std::stoi((*it)[1].str()));
  return pages;
}

// Whether `pages` holds `order` in that order, each right after the one before.
bool Follows(const std::vector<int>& pages, const std::vector<int>& order) {
  return std::search(pages.begin(), pages.end(), order.begin(), order.end()) != pages.end();
}

// The guest: searching, the next character, the room list; at `details` the first room's details.
std::string GuestToDetails(int details) {
  return Opening() + Presses(520, {"down", "circle", "right", "circle"}) + Press(details, "circle");
}

// The room a guest chose goes while the guest reads its details (the host stops it: cross, yes):
// the guest is told it is gone and returns to the room list on circle.
TEST_F(ShogiNetworkGame, TheRoomGoingIsReportedAndTheGuestReturnsToTheList) {
  auto host = Start(1, Opening() + Presses(520, kHostSetup) + Presses(1100, {"cross", "circle"}) + "2800 quit\n");
  auto guest = Start(2, GuestToDetails(1000) + Press(2500, "circle") + "2800 quit\n");
  EXPECT_EQ(host->Wait(), 0) << host->Log();
  EXPECT_EQ(guest->Wait(), 0) << guest->Log();
  const std::vector<int> pages = Pages(guest->Log());
  EXPECT_TRUE(Follows(pages, {16, 17, 22, 16})) << guest->Log();
  EXPECT_EQ(std::count(pages.begin(), pages.end(), 18), 0) << "no join page\n" << guest->Log();
}

// The host's console is gone just after the guest opened the room's details (its run ends at
// frame 1010): the guest's join gets no answer, it is told the join failed and returns to the
// room list on circle.
TEST_F(ShogiNetworkGame, AJoinWithoutAnswerIsReportedAndTheGuestReturnsToTheList) {
  auto host = Start(1, Opening() + Presses(520, kHostSetup), {"--frames", "1010"});
  auto guest = Start(2, GuestToDetails(1000) + Press(1030, "circle") + Press(2800, "circle") + "3000 quit\n");
  EXPECT_EQ(host->Wait(), 0) << host->Log();
  EXPECT_EQ(guest->Wait(), 0) << guest->Log();
  const std::vector<int> pages = Pages(guest->Log());
  EXPECT_TRUE(Follows(pages, {17, 18, 21, 16})) << guest->Log();
  EXPECT_EQ(std::count(pages.begin(), pages.end(), 19), 0) << "never in the room\n" << guest->Log();
}

// Alone in its room the host's "start the game" item is drawn half-transparent over the
// background; once the guest is in, it is lit and opaque. `x, y` is inside the item's panel,
// clear of its text.
TEST_F(ShogiNetworkGame, TheStartItemIsHalfTransparentUntilTheGuestIsIn) {
  constexpr int kX = 142, kY = 192;
  constexpr uint32_t kUnlit = 0xFF503020, kLitPanel = 0xFF2060C0;  // opaque panel colours, ABGR
  const std::string alone = (dir_ / "alone.png").string(), joined = (dir_ / "joined.png").string();
  auto host = Start(1, Opening() + Presses(520, kHostSetup) + "1300 quit\n",
                    {"--screenshot", "900:" + alone, "--screenshot", "1250:" + joined});
  auto guest = Start(2, GuestToDetails(1000) + Press(1030, "circle") + "1300 quit\n");
  EXPECT_EQ(host->Wait(), 0) << host->Log();
  EXPECT_EQ(guest->Wait(), 0) << guest->Log();
  ASSERT_TRUE(Follows(Pages(guest->Log()), {18, 19})) << guest->Log();
  tools::pictures::PngPicture before, after;
  ASSERT_TRUE(tools::pictures::readPng(alone, &before));
  ASSERT_TRUE(tools::pictures::readPng(joined, &after));
  EXPECT_NE(before.At(kX, kY), kUnlit);
  EXPECT_NE(before.At(kX, kY), kLitPanel);
  EXPECT_EQ(after.At(kX, kY), kLitPanel);
}

// The guest's console is taken away after its move: its run simply ends at kGuestGone, with no
// word to the host. The host shows the error, which the script closes, and goes back to the title.
TEST_F(ShogiNetworkGame, TheHostLosingTheGuestShowsTheErrorAndReturnsToTheTitle) {
  constexpr int kGuestGone = kMatchFrame + 500;
  auto host = Start(1, HostScript());
  auto guest = Start(2, GuestScript(), {"--frames", std::to_string(kGuestGone)});
  EXPECT_EQ(guest->Wait(), 0) << guest->Log();
  EXPECT_EQ(host->Wait(), 0) << host->Log();
  const std::string h = After(host->Log(), "shogi: network match"), g = guest->Log();
  // The guest had moved, and the host had taken its move, before the guest went.
  ASSERT_GE(Records(g).size(), 2u) << g;
  ASSERT_GE(Records(h).size(), 2u) << h;
  EXPECT_EQ(Records(h)[1], Records(g)[1]);
  const std::string lost = After(h, "shogi: the link to the other console was lost");
  ASSERT_FALSE(lost.empty()) << h;
  EXPECT_EQ(Count(h, "was lost"), 1u) << h;
  EXPECT_NE(lost.find("shogi: title"), std::string::npos) << h;
  EXPECT_EQ(h.find("shogi: result"), std::string::npos) << h;
  EXPECT_EQ(h.find("the other player quit"), std::string::npos) << h;
}

}  // namespace
