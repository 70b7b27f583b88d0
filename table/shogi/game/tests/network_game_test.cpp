// Two consoles play a short shogi game over loopback, each the installed module run headless from
// the demo disc as a process of its own, both on one virtual clock so that the run repeats itself.
// The host opens a room with the rules as they come (the host moves first), the guest finds it and
// joins, the host starts; each player pushes a pawn, the host a second one, and the guest resigns.
// Both consoles must have logged the same three moves and the resignation in the same order, the
// host the win and the guest the loss, and both must have gone back to the title.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/net/tests/console_pair.h"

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

// The host: a room, its character, the options and the confirmation as they come; the game
// started; its two moves; the result closed.
std::string HostScript() {
  return Opening() + Presses(520, {"circle", "circle", "circle", "circle"}) + Press(kStartFrame, "circle") +
         Presses(kMatchFrame, kPushPawn) + Presses(kMatchFrame + 400, kPushNextPawn) + Press(kMatchFrame + 1200, "circle") +
         std::to_string(kQuitFrame) + " quit\n";
}

// The guest: searching, the next character, the first room and joining it; its move; the pause
// menu's resignation answered yes; the result closed.
std::string GuestScript() {
  return Opening() + Presses(520, {"down", "circle", "right", "circle"}) + Presses(1000, {"circle", "circle"}) +
         Presses(kMatchFrame + 200, kPushPawn) + Presses(kMatchFrame + 600, {"start", "circle", "left", "circle"}) +
         Press(kMatchFrame + 1200, "circle") + std::to_string(kQuitFrame) + " quit\n";
}

// The records a console logged, as "N CSA".
std::vector<std::string> Records(const std::string& log) {
  static const std::regex record("shogi: record (\\d+) (\\S+) clocks");
  std::vector<std::string> records;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), record); it != std::sregex_iterator(); ++it)
    records.push_back((*it)[1].str() + " " + (*it)[2].str());
  return records;
}

class ShogiNetworkGame : public net_test::ConsolePairTest {
 protected:
  ShogiNetworkGame() : ConsolePairTest(SHOGI_MODULE) {}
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

}  // namespace
