// Two consoles play a whole daifugo match over loopback, each the installed module run headless
// from the demo disc as a process of its own, both on one virtual clock so that the run repeats
// itself. The host opens a room for a match of three games, the guest joins, the lobby seats two
// computer players beside them, and both humans play by a sweep of the buttons that plays whatever
// is legal. Afterwards both consoles must have seen the same plays and the same results, each from
// its own seat, and both must have gone back to the title. The real-time clock is fixed, so the
// lobby's draws and with them the whole run repeat themselves.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/net/tests/console_pair.h"

namespace {

// Frames (vertical blanks): the match begins near frame 1700 and ends at frame 19418, and both
// consoles are back at the title before frame 19600. They quit soon after: every frame of two
// consoles on one clock costs the test real time (what the sweep does on the title after the match is
// not looked at). A change in the computer's play moves the match's end: set the quit frame again
// from the logs' "match over" (the run is deterministic).
constexpr int kSweepFrom = 1700, kQuitFrame = 19900;

std::string Press(int frame, const char* button) {
  return std::to_string(frame) + "-" + std::to_string(frame + 1) + " pad " + button + "\n";
}

// Both: the first-run notice and the network configuration answered, the second logo skipped,
// the title's network item.
std::string Opening() {
  return "answer message ok\nanswer netconf ok\n" + Press(500, "circle") + Press(1000, "down") + Press(1030, "circle");
}

// Circle every 20 frames through the lobby, then the sweep: circle and right over the fourteen
// slots (choosing, playing, giving), triangle (passing) and circle (going on after a result, closing
// the game over).
std::string Play() {
  std::string s;
  for (int f = 1500; f < kSweepFrom; f += 20) s += Press(f, "circle");
  for (int f = kSweepFrom; f < kQuitFrame;) {
    for (int slot = 0; slot < 14; ++slot) {
      for (const char* button : {"circle", "right"}) s += std::to_string(f) + " pad " + button + "\n", f += 2;
    }
    for (const char* button : {"triangle", "circle"}) s += std::to_string(f) + " pad " + button + "\n", f += 2;
  }
  return s + std::to_string(kQuitFrame) + " quit\n";
}

// The host: hosting, its character, three games (LEFT on the first rule row), the confirmation.
std::string HostScript() {
  return Opening() + Press(1250, "circle") + Press(1300, "circle") + Press(1350, "left") + Press(1400, "circle") +
         Press(1450, "circle") + Play();
}

// The guest: joining, its character.
std::string GuestScript() {
  return Opening() + Press(1250, "down") + Press(1280, "circle") + Press(1330, "circle") + Play();
}

// The log of the network match: up to its end (the sweep may start another game on the title).
std::string Match(const std::string& log) {
  const size_t over = log.find(" match over\n");
  return over == std::string::npos ? log : log.substr(0, over + 12);
}

struct Seat {
  int character, rank, score;
};
struct Result {
  int game;
  std::vector<Seat> seats;
  bool over;
};

// The game results a console logged, its own seat first.
std::vector<Result> Results(const std::string& whole) {
  const std::string log = Match(whole);
  static const std::regex line(": game (\\d+) of 3 result((?: \\[\\d+ rank \\d+ score -?\\d+\\]){4})( match over)?\n");
  static const std::regex seat("\\[(\\d+) rank (\\d+) score (-?\\d+)\\]");
  std::vector<Result> results;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
    Result r{std::stoi((*it)[1]), {}, (*it)[3].matched};
    const std::string seats = (*it)[2];
    for (auto s = std::sregex_iterator(seats.begin(), seats.end(), seat); s != std::sregex_iterator(); ++s) {
      r.seats.push_back({std::stoi((*s)[1]), std::stoi((*s)[2]), std::stoi((*s)[3])});
    }
    results.push_back(r);
  }
  return results;
}

// The plays a console saw, as "seat:cards" with the seat counted from the host's (the guest sits
// one seat on: its seat s is the host's s + 1).
std::vector<std::string> Plays(const std::string& whole, int offset) {
  const std::string log = Match(whole);
  static const std::regex play(": play seat (\\d) \\(\\d+\\) cards ([0-9A-F ]+)\n");
  std::vector<std::string> plays;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), play); it != std::sregex_iterator(); ++it) {
    plays.push_back(std::to_string((std::stoi((*it)[1]) + offset) % 4) + ":" + (*it)[2].str());
  }
  return plays;
}

class DaifugoNetworkGame : public net_test::ConsolePairTest {
 protected:
  DaifugoNetworkGame() : ConsolePairTest(DAIFUGO_MODULE) {}
};

TEST_F(DaifugoNetworkGame, BothConsolesPlayTheMatchToTheSameResultAndReachTheTitle) {
  auto host = Start(1, HostScript());
  auto guest = Start(2, GuestScript());
  EXPECT_EQ(host->Wait(), 0) << host->Log();
  EXPECT_EQ(guest->Wait(), 0) << guest->Log();
  const std::string h = host->Log(), g = guest->Log();

  // Seated from the lobby: the host hosts, the guest joins, three games on both, and the guest's
  // table is the host's seen from the next seat.
  std::smatch hostSeats, guestSeats;
  static const std::regex seating("daifugo: play mode (\\d), characters (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+), choices (\\d+)\n");
  ASSERT_TRUE(std::regex_search(h, hostSeats, seating)) << h;
  ASSERT_TRUE(std::regex_search(g, guestSeats, seating)) << g;
  EXPECT_EQ(hostSeats[1], "2");
  EXPECT_EQ(guestSeats[1], "3");
  EXPECT_EQ(hostSeats[6].str()[0], '0') << "three games";
  EXPECT_EQ(hostSeats[6], guestSeats[6]);
  for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(guestSeats[2 + seat], hostSeats[2 + (seat + 1) % 4]) << seat;

  // The same plays in the same order on both consoles.
  const std::vector<std::string> hostPlays = Plays(h, 0), guestPlays = Plays(g, 1);
  EXPECT_GT(hostPlays.size(), 30u);
  EXPECT_EQ(hostPlays, guestPlays);

  // Three games and the match's end on both, each seat's rank and score alike on both consoles,
  // the scores of each game summing to 0.
  const std::vector<Result> hostResults = Results(h), guestResults = Results(g);
  ASSERT_EQ(hostResults.size(), 3u) << h;
  ASSERT_EQ(guestResults.size(), 3u) << g;
  for (int i = 0; i < 3; ++i) {
    const Result &a = hostResults[size_t(i)], &b = guestResults[size_t(i)];
    EXPECT_EQ(a.game, i + 1);
    EXPECT_EQ(b.game, i + 1);
    EXPECT_EQ(a.over, i == 2);
    EXPECT_EQ(b.over, i == 2);
    int sum = 0;
    for (size_t seat = 0; seat < 4; ++seat) {
      const Seat &x = a.seats[(seat + 1) % 4], &y = b.seats[seat];
      EXPECT_EQ(x.character, y.character) << "game " << i + 1 << " seat " << seat;
      EXPECT_EQ(x.rank, y.rank) << "game " << i + 1 << " seat " << seat;
      EXPECT_EQ(x.score, y.score) << "game " << i + 1 << " seat " << seat;
      sum += y.score;
    }
    EXPECT_EQ(sum, 0) << "game " << i + 1;
  }

  // No peer broke the rules, and both left the match for the title.
  for (const std::string* log : {&h, &g}) {
    EXPECT_EQ(log->find("breaks the rules"), std::string::npos) << *log;
    const size_t over = log->find(" match over\n");
    ASSERT_NE(over, std::string::npos) << *log;
    EXPECT_NE(log->find("title: menu open", over), std::string::npos) << *log;
  }
}

}  // namespace
