// Two consoles play a whole game of reversi over loopback, each the installed module run headless
// from the demo disc as a process of its own, both on one virtual clock and with a fixed real-time
// clock so the run repeats itself and goes as fast as the machine allows. The game is the shortest
// kind that ends: nine moves after which white has no disc left and neither side can move. Each
// console's script steers its cursor to its squares in its own turns; afterwards both must show the
// same final board and opposite results, leave the network and reach the title, and end by the
// script's quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/net/tests/console_pair.h"

namespace {

// The game: black (the host, which moves first) and white alternate; after the ninth move white
// has no disc left.
constexpr const char* kMoves[] = {"d3", "c3", "b3", "e3", "f3", "f4", "f5", "d6", "d7"};
constexpr int kPlies = sizeof kMoves / sizeof kMoves[0];
// The board after it, rows 1 to 8 as the engine prints them ('*' black, 'o' white).
constexpr const char* kFinalBoard =
    " . . . . . . . ."
    " . . . . . . . ."
    " . * * * * * . ."
    " . . . * * * . ."
    " . . . * * * . ."
    " . . . * . . . ."
    " . . . * . . . ."
    " . . . . . . . .";

// Frames (vertical blanks) of the scripts: the game starts near frame 1680; each move has a window
// of its own, long enough for the cursor presses and for the previous move to be placed, turned and
// answered (about 35 frames); one circle leaves the result screen, and the consoles quit at the title.
constexpr int kFirstMoveFrame = 1800;
constexpr int kPlyFrames = 90;
constexpr int kResultFrame = kFirstMoveFrame + (kPlies + 2) * kPlyFrames;
constexpr int kQuitFrame = kResultFrame + 400;

std::string Press(int frame, const char* button) {
  return std::to_string(frame) + "-" + std::to_string(frame + 1) + " pad " + button + "\n";
}

// Both: the first-run notice and the network configuration answered, the second logo skipped,
// the title's network item.
std::string Opening() {
  return "answer message ok\nanswer netconf ok\n" + Press(500, "circle") + Press(1000, "down") + Press(1030, "circle");
}

// Circle every 20 frames in [from, to): through the lobby and into the game, where the cursor
// starts on an occupied square and circle does nothing.
std::string Circles(int from, int to) {
  std::string s;
  for (int f = from; f < to; f += 20) s += Press(f, "circle");
  return s;
}

// The presses that take the cursor from (column, row) to the square and play it, from `frame` on:
// the cursor wraps at the edges, so each axis goes the shorter way.
std::string PlayFrom(int& column, int& row, const std::string& square, int frame) {
  std::string s;
  const int toColumn = square[0] - 'a', toRow = square[1] - '1';
  for (auto [from, to, forward, back] : {std::tuple{column, toColumn, "right", "left"},
                                         std::tuple{row, toRow, "down", "up"}}) {
    const int ahead = (to - from + 8) % 8;
    for (int i = 0; i < std::min(ahead, 8 - ahead); ++i, frame += 8) s += Press(frame, ahead <= 4 ? forward : back);
  }
  column = toColumn, row = toRow;
  return s + Press(frame, "circle");
}

// One side's moves (plies `first`, first + 2, ...), each at the start of its window; the cursor
// starts the game on d4.
std::string Moves(int first) {
  std::string s;
  int column = 3, row = 3;
  for (int ply = first; ply < kPlies; ply += 2) s += PlayFrom(column, row, kMoves[ply], kFirstMoveFrame + ply * kPlyFrames);
  return s;
}

std::string Ending() {
  return Press(kResultFrame, "circle") + std::to_string(kQuitFrame) + " quit\n";
}

// The host: hosting, its character, the options and the confirmation as they are.
std::string HostScript() {
  std::string s = Opening();
  for (int f : {1250, 1300, 1350, 1400}) s += Press(f, "circle");
  return s + Circles(1500, kFirstMoveFrame - 100) + Moves(0) + Ending();
}

// The client: joining, its character.
std::string ClientScript() {
  const std::string s = Opening() + Press(1250, "down") + Press(1280, "circle") + Press(1330, "circle");
  return s + Circles(1500, kFirstMoveFrame - 100) + Moves(1) + Ending();
}

// The boards the engine printed in a log, each its eight rows of cells.
std::vector<std::string> Boards(const std::string& log) {
  static const std::regex row("reversi \\d+: ( [.*o]){8}\n");
  std::vector<std::string> boards;
  std::string rows;
  int count = 0;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), row); it != std::sregex_iterator(); ++it) {
    const std::string line = (*it)[0].str();
    rows += line.substr(line.find(':') + 2, 16);
    if (++count % 8 == 0) boards.push_back(rows), rows.clear();
  }
  return boards;
}

// The squares a console sent as its moves, in engine numbering, turned back into names.
std::vector<std::string> SentMoves(const std::string& log) {
  static const std::regex sent(": sent 3 move (\\d+)\n");
  std::vector<std::string> moves;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), sent); it != std::sregex_iterator(); ++it) {
    const int square = std::stoi((*it)[1]) - 10;
    moves.push_back(std::string{char('a' + square % 9), char('1' + square / 9)});
  }
  return moves;
}

class ReversiNetworkGame : public net_test::ConsolePairTest {
 protected:
  ReversiNetworkGame() : ConsolePairTest(REVERSI_MODULE) {}
};

TEST_F(ReversiNetworkGame, BothConsolesPlayToTheSameResultAndReachTheTitle) {
  auto host = Start(1, HostScript());
  auto client = Start(2, ClientScript());
  EXPECT_EQ(host->Wait(), 0) << host->Log();
  EXPECT_EQ(client->Wait(), 0) << client->Log();
  const std::string h = host->Log(), c = client->Log();

  // Each side sent its own moves, in the game's order.
  std::vector<std::string> black, white;
  for (int ply = 0; ply < kPlies; ++ply) (ply % 2 ? white : black).push_back(kMoves[ply]);
  EXPECT_EQ(SentMoves(h), black) << h;
  EXPECT_EQ(SentMoves(c), white) << c;

  // The game ended on both, on one board, the host (black) winning and the client losing; the
  // score is the winner's alone.
  ASSERT_FALSE(Boards(h).empty()) << h;
  ASSERT_FALSE(Boards(c).empty()) << c;
  EXPECT_EQ(Boards(h).back(), kFinalBoard) << h;
  EXPECT_EQ(Boards(c).back(), kFinalBoard) << c;
  std::smatch hostResult, clientResult;
  static const std::regex result(": result (\\d) (\\d), score (\\d+)\n");
  ASSERT_TRUE(std::regex_search(h, hostResult, result)) << h;
  ASSERT_TRUE(std::regex_search(c, clientResult, result)) << c;
  EXPECT_EQ(hostResult[1].str() + hostResult[2].str(), "01") << h;
  EXPECT_EQ(clientResult[1].str() + clientResult[2].str(), "10") << c;

  // Both left the result screen, the network and the game, opened the title again and stayed
  // there.
  for (const std::string* log : {&h, &c}) {
    const size_t over = log->find(": result ");
    const size_t left = log->find(": flow 18\n", over);
    ASSERT_NE(left, std::string::npos) << *log;
    EXPECT_LT(log->find(": flow 15\n", over), left) << *log;
    const size_t title = log->find("title: menu open", left);
    EXPECT_NE(title, std::string::npos) << *log;
    EXPECT_EQ(log->find("reversi: play mode", left), std::string::npos) << *log;
  }
}

}  // namespace
