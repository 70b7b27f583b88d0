// Two consoles play a whole ad-hoc mahjong game, each the installed module run headless from the
// demo disc as a process of its own, both on one virtual clock so that the run repeats itself. The
// host opens a room for an east-only game, the guest joins from the room list, the host's
// computers take the two empty seats, and both humans play by circle every 8 frames and cross 4
// frames after (always legal). Afterwards both consoles must have logged the same hands and the
// same final ranking, each from its own seat, and both must have gone back to the title.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/net/tests/console_pair.h"
#include "tools/pictures/png_reader.h"

namespace {

// Frames (vertical blanks): the lobby's presses end before kSweepFrom; the game (five hands, each
// turn begun only once both consoles have reached it) is over and both consoles are back at the
// title between frames 16,500 and 17,500, so they quit at kQuitFrame: every frame of two consoles
// on one clock costs the test real time. A change in the computers' play moves the
// game's end: set the quit frame again from the logs' "mahjong final" (the run is deterministic).
constexpr int kSweepFrom = 2400, kQuitFrame = 18000;

std::string Press(int frame, const char* button) {
  return std::to_string(frame) + "-" + std::to_string(frame + 1) + " pad " + button + "\n";
}

// Both: the first-run notice and the network configuration answered, the title's second entry.
std::string Opening() { return "answer message ok\nanswer netconf ok\n" + Press(400, "down") + Press(420, "circle"); }

// Circle every 8 frames and cross 4 frames after, from the first deal to `until`.
std::string Sweep(int until, int from = kSweepFrom) {
  std::string s;
  for (int f = from; f < until; f += 8) s += Press(f, "circle") + Press(f + 4, "cross");
  return s;
}
std::string Play() { return Sweep(kQuitFrame) + std::to_string(kQuitFrame) + " quit\n"; }

// The host: its course, its character, the east-only game (LEFT on the first rule row), the
// confirmation; then circle until the guest is in and the room starts.
std::string HostLobby() {
  std::string s = Opening() + Press(620, "circle") + Press(820, "circle") + Press(900, "left") +
                  Press(1000, "circle") + Press(1100, "circle");
  for (int f = 1300; f < kSweepFrom; f += 20) s += Press(f, "circle");
  return s;
}
std::string HostScript() { return HostLobby() + Play(); }

// The guest: its course, its character; in the room list DOWN picks the room and circle joins.
// `right`: times RIGHT moves the character cursor before the choice.
std::string GuestLobby(int until = kSweepFrom, int right = 0) {
  std::string s = Opening() + Press(600, "down") + Press(620, "circle");
  for (int r = 0; r < right; ++r) s += Press(700 + 20 * r, "right");
  s += Press(820, "circle");
  for (int f = 1000; f < until; f += 20) s += Press(f, "down") + Press(f + 10, "circle");
  return s;
}
std::string GuestScript() { return GuestLobby() + Play(); }

std::vector<std::string> Lines(const std::string& log, const std::regex& pattern) {
  std::vector<std::string> lines;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), pattern); it != std::sregex_iterator(); ++it)
    lines.push_back((*it)[1]);
  return lines;
}

struct IRectLike {
  int x, y, w, h;  // pixels
};

class MahjongConsoles : public net_test::ConsolePairTest {
 protected:
  MahjongConsoles() : ConsolePairTest(MAHJONG_MODULE) {}
  // Console n of a group of `count` on one clock, on ports free for all of them; screenshots at
  // the frames given, as "console<n>_<frame>.png" in the test's folder.
  std::unique_ptr<net_test::ConsoleProcess> StartOf(int n, int count, const std::string& script,
                                                    const std::vector<int>& shots = {}) {
    std::vector<std::string> words = net_test::ClockGroup(dir_, count);
    for (int frame : shots) {
      words.push_back("--screenshot");
      words.push_back(std::to_string(frame) + ":" + Shot(n, frame));
    }
    return std::make_unique<net_test::ConsoleProcess>(MAHJONG_MODULE, dir_, n, script, dir_ / ("ms" + std::to_string(n)),
                                                      words);
  }
  std::string Shot(int n, int frame) const {
    return (dir_ / ("console" + std::to_string(n) + "_" + std::to_string(frame) + ".png")).string();
  }
};

TEST_F(MahjongConsoles, WholeGame) {
  auto host = Start(1, HostScript());
  auto guest = Start(2, GuestScript());
  EXPECT_EQ(host->Wait(), 0) << host->Log();
  EXPECT_EQ(guest->Wait(), 0) << guest->Log();
  const std::string h = host->Log(), g = guest->Log();

  // Seated from the lobby: both play by the host's rules (east-only: bit 0 clear), neither may set
  // a record, and the guest's table is the host's seen from the next member's seat.
  static const std::regex start("mahjong start rules (0x[0-9A-F]{8}) seats (\\d) (\\d) (\\d) (\\d) record (\\d)\n");
  std::smatch hs, gs;
  ASSERT_TRUE(std::regex_search(h, hs, start)) << h;
  ASSERT_TRUE(std::regex_search(g, gs, start)) << g;
  EXPECT_EQ(hs[1], "0x386062AA");
  EXPECT_EQ(gs[1], hs[1]);
  EXPECT_EQ(hs[6], "0");
  EXPECT_EQ(gs[6], "0");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gs[2 + i], hs[2 + (i + 1) % 4]) << i;

  // The same hands and the same final ranking on both (the seats are the table's, alike on both;
  // only the human's own seat differs), the finals summing to 0.
  static const std::regex hand("(mahjong hand [^\n]*)\n");
  static const std::regex final("(mahjong final [^\n]*) human [^\n]*\n");
  const std::vector<std::string> hostHands = Lines(h, hand), guestHands = Lines(g, hand);
  EXPECT_GE(hostHands.size(), 4u) << h;
  EXPECT_EQ(hostHands, guestHands);
  const std::vector<std::string> hostFinal = Lines(h, final), guestFinal = Lines(g, final);
  ASSERT_EQ(hostFinal.size(), 1u) << h;
  EXPECT_EQ(hostFinal, guestFinal);
  static const std::regex score(" \\d:-?\\d+:(-?\\d+)");
  int sum = 0;
  for (const std::string& s : Lines(hostFinal[0], score)) sum += std::stoi(s);
  EXPECT_EQ(sum, 0) << hostFinal[0];

  // Both left the game for the title, and neither dropped out of the other's group.
  for (const std::string* log : {&h, &g}) {
    const size_t over = log->find("mahjong final");
    EXPECT_NE(log->find("mahjong title", over), std::string::npos) << *log;
    EXPECT_EQ(log->find("from outside the group"), std::string::npos) << *log;
  }
}

// The guest leaves in the first hand by the pause dialog (START, its leave entry, "yes") and reaches
// the title; the host plays on with the guest's seat a computer: hands end, the game goes on. (The
// game with a computer in that seat lasts far longer than the two-console one, so the host stops
// in its third hand.)
TEST_F(MahjongConsoles, GuestLeaves) {
  constexpr int kLeaveAt = 3000, kGuestQuit = 3600, kHostQuit = 7000;
  auto host = Start(1, HostLobby() + Sweep(kHostQuit) + std::to_string(kHostQuit) + " quit\n");
  auto guest = Start(2, GuestLobby() + Sweep(kLeaveAt) + Press(kLeaveAt, "start") + Press(kLeaveAt + 20, "circle") +
                            Press(kLeaveAt + 40, "up") + Press(kLeaveAt + 60, "circle") + std::to_string(kGuestQuit) +
                            " quit\n");
  EXPECT_EQ(host->Wait(), 0) << host->Log();
  EXPECT_EQ(guest->Wait(), 0) << guest->Log();
  const std::string h = host->Log(), g = guest->Log();
  static const std::regex hand("(mahjong hand [^\n]*)\n");
  ASSERT_NE(g.find("mahjong start"), std::string::npos) << g;
  EXPECT_EQ(g.find("mahjong hand"), std::string::npos) << g;
  EXPECT_EQ(g.find("mahjong final"), std::string::npos) << g;
  EXPECT_NE(g.find("mahjong title", g.find("mahjong start")), std::string::npos) << g;
  EXPECT_GE(Lines(h, hand).size(), 2u) << h;
  EXPECT_EQ(h.find("mahjong title", h.find("mahjong start")), std::string::npos) << h;
}

// Four consoles fill the table: three guests join the host's room (the host starts once all are
// in), every seat is a human's, and all four end the first hand alike, each seated from its own
// member place.
TEST_F(MahjongConsoles, FourConsoles) {
  const int base = net_test::FreePortBase({0, 1, 2}, 4);
  ASSERT_GT(base, 0);
  setenv("COLLECTION_NET_PORT_BASE", std::to_string(base).c_str(), 1);
  // Four consoles on one clock cost the most real time a frame: the lobby hurries (the host starts
  // from frame 1300, the presses of play follow from 2000) and the run ends soon after the hand.
  constexpr int kPlayFrom = 2000, kQuit = 4800;  // frames
  std::string hostLobby = Opening() + Press(620, "circle") + Press(820, "circle") + Press(900, "left") +
                          Press(1000, "circle") + Press(1100, "circle");
  for (int f = 1300; f < kPlayFrom; f += 20) hostLobby += Press(f, "circle");
  const std::string end = Sweep(kQuit, kPlayFrom) + std::to_string(kQuit) + " quit\n";
  std::vector<std::unique_ptr<net_test::ConsoleProcess>> consoles;
  consoles.push_back(StartOf(1, 4, hostLobby + end));
  // Each guest plays a character of its own, so that the seats tell the consoles apart.
  for (int n = 2; n <= 4; ++n) consoles.push_back(StartOf(n, 4, GuestLobby(kPlayFrom, n - 1) + end));
  std::vector<std::string> logs;
  for (auto& c : consoles) {
    EXPECT_EQ(c->Wait(), 0) << c->Log();
    logs.push_back(c->Log());
  }
  static const std::regex start("mahjong start rules (0x[0-9A-F]{8}) seats (\\d) (\\d) (\\d) (\\d) record (\\d)\n");
  static const std::regex hand("(mahjong hand [^\n]*)\n");
  std::smatch hostStart;
  ASSERT_TRUE(std::regex_search(logs[0], hostStart, start)) << logs[0];
  const std::vector<std::string> hostHands = Lines(logs[0], hand);
  ASSERT_GE(hostHands.size(), 1u) << logs[0];
  for (size_t c = 0; c < logs.size(); ++c) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(logs[c], m, start)) << logs[c];
    EXPECT_EQ(m[1], hostStart[1]) << "console " << c + 1 << " plays by the host's rules";
    // Each console sees the host's table from its own member place.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m[2 + i], hostStart[2 + (i + int(c)) % 4]) << "console " << c + 1 << " seat " << i;
    EXPECT_EQ(m[2], std::to_string(c)) << "console " << c + 1 << " sits in its own seat";
    const std::vector<std::string> hands = Lines(logs[c], hand);
    ASSERT_GE(hands.size(), 1u) << logs[c];
    EXPECT_EQ(hands[0], hostHands[0]) << "console " << c + 1;
    EXPECT_EQ(logs[c].find("from outside the group"), std::string::npos) << logs[c];
  }
}

// The lobby between two consoles, seen on the guest's screen: the host's room in the list with
// the cursor on it; joined, the room with both members; leaving it again by its question, back to
// the list; the room's details, and the host closing its room there: "部屋がなくなりました。".
TEST_F(MahjongConsoles, Lobby) {
  const std::string host = Opening() + Press(620, "circle") + Press(820, "circle") + Press(900, "left") +
                           Press(1000, "circle") + Press(1100, "circle") + Press(2300, "cross") + Press(2320, "circle") +
                           "2800 quit\n";
  const std::string guest = Opening() + Press(600, "down") + Press(620, "circle") + Press(820, "circle") +
                            Press(1400, "circle") + Press(1510, "circle") + Press(1700, "cross") +
                            Press(1720, "circle") + Press(2150, "circle") + "2800 quit\n";
  enum { kList = 1390, kRoom = 1600, kLeaving = 1710, kBack = 1800, kListAgain = 2100, kGone = 2700 };
  auto h = StartOf(1, 2, host);
  auto g = StartOf(2, 2, guest, {kList, kRoom, kLeaving, kBack, kListAgain, kGone});
  EXPECT_EQ(h->Wait(), 0) << h->Log();
  EXPECT_EQ(g->Wait(), 0) << g->Log();
  auto count = [&](int frame, IRectLike r, uint32_t abgr) {
    tools::pictures::PngPicture shot;
    EXPECT_TRUE(tools::pictures::readPng(Shot(2, frame), &shot)) << frame;
    if (shot.pixels.empty()) return -1;
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        const uint32_t p = shot.At(x, y);
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(int(p >> (8 * c) & 0xff) - int(abgr >> (8 * c) & 0xff));
        n += d <= 24;
      }
    return n;
  };
  constexpr uint32_t kPanel = 0xffe4cb67, kCursor = 0xff4482ff, kBox = 0xff4a241a;
  constexpr IRectLike kFirstRoom{148, 74, 44, 2}, kSecondRoom{148, 154, 44, 2}, kMessageBox{137, 98, 206, 76};
  constexpr IRectLike kSecondMember{32, 94, 36, 36}, kFourthMember{32, 190, 36, 36};
  EXPECT_EQ(count(kList, kFirstRoom, kCursor), 44 * 2) << "the host's room, under the cursor";
  EXPECT_EQ(count(kList, kSecondRoom, kCursor), 0);
  EXPECT_LT(count(kRoom, kSecondMember, kPanel), 100) << "the guest in the room";
  EXPECT_GT(count(kRoom, kFourthMember, kPanel), 1000) << "nobody in the fourth place";
  EXPECT_EQ(count(kRoom, kMessageBox, kBox), 0);
  EXPECT_GT(count(kLeaving, kMessageBox, kBox), 10000) << "leaving the room is asked first";
  EXPECT_EQ(count(kBack, kMessageBox, kBox), 0) << "back at the list";
  EXPECT_EQ(count(kListAgain, kFirstRoom, kCursor), 44 * 2) << "the room listed again";
  EXPECT_GT(count(kGone, kMessageBox, kBox), 10000) << "the room is gone";
  EXPECT_LT(count(kListAgain, kMessageBox, kBox), 1);
}

}  // namespace
