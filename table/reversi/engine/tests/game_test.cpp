// The option list, pasted moves, the game record and the texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "table/reversi/engine/korvex.h"
#include "table/reversi/engine/tests/position.h"

using namespace Korvex;
using reversi_test::SetPosition;
using reversi_test::Snapshot;

namespace {

// Starts games from option lists and checks what they leave in the engine's globals: settings,
// seed, record, board, printed text and clock. The fixture puts a hand-driven clock and a text
// collector in place before a test runs, so time moves only when a test changes fakeNow and
// printed text gathers in output. Tests then call Start, which passes the options to NewGame, or
// set up a position directly, and act through RecordMove, ShowPosition or UpdateClock.
uint64_t fakeNow = 0;
uint64_t FakeClock() { return fakeNow; }

std::string output;
// Appends, so a test that compares the whole text has to clear output just before the call it
// checks.
void Capture(const char* text) { output += text; }
void ToStderr(const char* text) { std::fputs(text, stderr); }

class Game : public ::testing::Test {
 protected:
  // The clock has to be in place before a test calls Start, because without /C the new game takes
  // its seed from it.
  void SetUp() override {
    fakeNow = 1000000;
    SetClockSource(FakeClock);
    output.clear();
    SetOutput(Capture);
  }
  void TearDown() override {
    SetOutput(nullptr);
    SetClockSource(nullptr);
  }
  // Puts an empty program name in front, as in a real argument list, so a test names only its
  // options.
  static void Start(std::vector<const char*> args) {
    args.insert(args.begin(), "");
    NewGame(static_cast<int>(args.size()), args.data());
  }
};

TEST_F(Game, LevelOptionIsCaseInsensitiveWithSlashOrMinus) {
  for (const char* option : {"/L5", "/l5", "-L5", "-l5"}) {
    Start({option});
    EXPECT_EQ(settings.level[kBlack], 5) << option;
    EXPECT_EQ(settings.level[kWhite], 5) << option;
  }
  // The loop above left both levels at 5, so the 0 also shows that a new game does not inherit the
  // last game's levels.
  Start({"/L"});  // no digits: level 0 leaves both levels unchanged
  EXPECT_EQ(settings.level[kBlack], 0);
  EXPECT_EQ(settings.level[kWhite], 0);
}

TEST_F(Game, SideOptions) {
  struct Case {
    const char* option;
    bool blackHuman, whiteHuman;
  } cases[] = {{"/B", true, false}, {"/W", false, true}, {"/X", true, true},
               {"/D", false, false}, {"/", true, false}, {"-", true, false}};
  for (const Case& c : cases) {
    // The empty arguments after the option must not disturb the side it chose. A bare slash or
    // minus acts like /B.
    Start({"/L3", c.option, "", ""});
    EXPECT_EQ(settings.human[kBlack], c.blackHuman) << c.option;
    EXPECT_EQ(settings.human[kWhite], c.whiteHuman) << c.option;
  }
}

TEST_F(Game, SeedIsFixedWithCAndTakenFromTheClockOtherwise) {
  Start({"/C"});
  EXPECT_EQ(gameSeed, kInitialSeed);
  fakeNow = 0x123450;
  Start({"/L1"});
  // The clock value loses its lowest hex digit: 0x123450 / 16 = 0x12345.
  EXPECT_EQ(gameSeed, 0x12345);
}

TEST_F(Game, ParallelStart) {
  Start({"/P"});
  EXPECT_EQ(board.sq[49], kWhite);
  EXPECT_EQ(board.sq[50], kBlack);
  EXPECT_EQ(record.setupCount, 4);
}

TEST_F(Game, PasteTakesOnlyLetterDigitPairs) {
  // f5 is played; x9 names no square of the board and adds nothing. The four start discs fill
  // entries 0 to 3, so the move is entry 4 and the length 5.
  Start({"/C", "+f5x9"});
  ASSERT_EQ(record.length, 5);
  const RecordEntry& e = record.entries[4];
  EXPECT_EQ(e.line[0], 51);
  EXPECT_EQ(e.side, kBlack);
  EXPECT_EQ(e.mode, 0xFF);
  EXPECT_EQ(e.value, kNoValue);
  EXPECT_EQ(board.sq[51], kBlack);
  EXPECT_EQ(board.side, kWhite);
  // odd record length: the human plays white
  EXPECT_TRUE(settings.human[kWhite]);
  EXPECT_FALSE(settings.human[kBlack]);
  // Capitals are accepted and the comma is skipped. Two moves make the length 6, which is even, so
  // the human plays black.
  Start({"+F5,d6"});
  EXPECT_EQ(record.length, 6);
  EXPECT_TRUE(settings.human[kBlack]);
  Start({"+f5", "/B"});  // a later side option overrides
  EXPECT_TRUE(settings.human[kBlack]);
  EXPECT_FALSE(settings.human[kWhite]);
}

TEST_F(Game, PasteStopsAtTheFirstIllegalMove) {
  // The second f5 is occupied. The paste ends there, so d6 is not played although white could play
  // it after the first f5.
  Start({"+f5f5d6"});
  EXPECT_EQ(record.length, 5);
  EXPECT_EQ(board.discs, 5);
  Start({"+a1f5"});
  EXPECT_EQ(record.length, 4);
  EXPECT_EQ(board.discs, 4);
}

TEST_F(Game, PastedGameReplaysWithABoundedChangeStack) {
  // A long game pasted at once (up to its first pass): the replay keeps the change stack
  // empty between moves and ends on the position that was played.
  std::mt19937 rng(21);
  std::string game = "+";
  int moves = 0;
  SetupStart(false);
  for (;;) {
    int legal[64], n = 0;
    for (int s = 10; s <= 80; ++s)
      if (IsLegal(s)) legal[n++] = s;
    // The pasted text holds squares only, so the game stops at the first position that would need
    // a pass.
    if (n == 0) break;
    const int move = legal[rng() % n];
    char text[3];
    MoveText(move, text);
    game += text;
    MakeMove(move);
    SyncPath();
    ++moves;
  }
  ASSERT_GT(moves, 40);
  // Taken before Start, which sets up and replays the game on the same global board.
  const Snapshot played = Snapshot::Take();
  Start({"/C", game.c_str()});
  EXPECT_EQ(record.length, 4 + moves);
  EXPECT_TRUE(Snapshot::Take() == played);
}

TEST_F(Game, RecordMoveAcceptsOnlyLegalSquares) {
  Start({"/C"});
  ShowPosition(false);
  const Snapshot before = Snapshot::Take();
  // In order: a pass while black has moves, a1 with nothing to flip, the occupied e4, g5 away from
  // the discs, two border squares, and three values outside the board.
  for (int square : {0, 10, 41, 52, 9, 81, 255, -1, 200}) {
    EXPECT_FALSE(RecordMove(square)) << square;
    EXPECT_TRUE(Snapshot::Take() == before);
    EXPECT_EQ(record.length, 4);
  }
  EXPECT_TRUE(RecordMove(51));
  EXPECT_EQ(record.length, 5);
  EXPECT_EQ(board.sq[51], kBlack);
}

TEST_F(Game, PassIsRecordedOnlyWhenTheSideCannotMove) {
  Start({"/C"});
  // White to move without a move; black can still play.
  SetPosition("*o...... ........ ........ ........ ........ ........ ........ ........", kWhite);
  board.sq[12] = kBlack;  // a1 * b1 o c1 *: white has nothing, black has nothing either
  board.sq[11] = kBlack;
  // The squares were written directly, so the disc sets that the move generator reads must be
  // rebuilt from them. The count and difference are set by hand too: three black discs and no
  // white one give -3 for white, the side to move.
  SyncBitboards();
  board.discs = 3;
  board.diff = -3;
  EXPECT_FALSE(RecordMove(0));  // game over: no pass
  SetPosition("*o...... ........ ........ ........ ........ ........ ........ ........", kWhite);
  board.side = kWhite;
  const int length = record.length;
  // White (b1) cannot move; black can play c1.
  EXPECT_TRUE(RecordMove(0));
  EXPECT_EQ(board.side, kBlack);
  EXPECT_EQ(record.length, length + 1);
  // A pass takes a record entry of its own, with square 0 as its move.
  EXPECT_EQ(record.entries[length].line[0], 0);
  EXPECT_FALSE(RecordMove(0));  // black has a move: no pass
}

TEST_F(Game, RecordIsBounded) {
  Start({"/C"});
  // f5 is legal here, so only the full record can make RecordMove refuse it, and the refusal must
  // come before the board changes.
  record.length = kRecordCapacity;
  const Snapshot before = Snapshot::Take();
  EXPECT_FALSE(RecordMove(51));
  EXPECT_TRUE(Snapshot::Take() == before);
}

TEST_F(Game, ShowPositionCountsMovesAndPrintsTheResult) {
  Start({"/C", "/B"});
  ShowPosition(true);
  EXPECT_EQ(moveCount, 4);
  EXPECT_FALSE(IsGameOver());
  EXPECT_EQ(discCount[kBlack], 2);
  EXPECT_NE(output.find(" . . . o * . . ."), std::string::npos);
  struct Case {
    const char* diagram;
    // The side option for the game; it decides whether the winning colour is called a player or
    // the computer. Black's 40 to 24 win reads "Player 1" under /B but "Computer" under /W.
    const char* opponent;
    const char* text;
  } cases[] = {
      {"******** ******** ******** ******** ******** oooooooo oooooooo oooooooo", "/B",
       " Game won by Player 1"},
      {"******** ******** ******** ******** ******** oooooooo oooooooo oooooooo", "/W",
       " Game won by Computer"},
      {"oooooooo oooooooo oooooooo oooooooo oooooooo ******** ******** ********", "/B",
       " Game won by Computer"},
      {"oooooooo oooooooo oooooooo oooooooo oooooooo ******** ******** ********", "/X",
       " Game won by Player 2"},
      {"******** ******** ******** ******** oooooooo oooooooo oooooooo oooooooo", "/B",
       " Game ended in draw"},
  };
  for (const Case& c : cases) {
    Start({"/C", c.opponent});
    SetPosition(c.diagram, kBlack);
    // Drops whatever the start printed, so the exact comparison below also proves that
    // ShowPosition(false) prints the result without the board.
    output.clear();
    ShowPosition(false);
    EXPECT_TRUE(IsGameOver());
    EXPECT_EQ(output, std::string(c.text) + "\n") << c.opponent;
  }
}

TEST_F(Game, AddExtensionOnlyWithoutOne) {
  struct Case {
    const char* name;
    const char* result;
  } cases[] = {{"GAME", "GAME.BRV"}, {"GAME.TXT", "GAME.TXT"}, {"A.B\\GAME", "A.B\\GAME.BRV"},
               {"C:GAME", "C:GAME.BRV"}, {"", ".BRV"}};
  for (const Case& c : cases) {
    char name[32];
    std::snprintf(name, sizeof name, "%s", c.name);
    AddExtension(name, sizeof name, ".BRV");
    EXPECT_STREQ(name, c.result);
  }
}

TEST_F(Game, UnknownOptionPrintsTheUsageAndEnds) {
  const char* args[] = {"", "/Z"};
  // NewGame ends the process here, so the statement runs in a child process. Text collected in
  // output would be lost with that child; ToStderr sends it where the pattern is matched.
  // Brackets, bars, dots and plus signs are escaped because the expected text is a regular
  // expression.
  EXPECT_EXIT(
      {
        SetOutput(ToStderr);
        NewGame(2, args);
      },
      ::testing::ExitedWithCode(0),
      "Korvex \\[/C\\|/D\\|/F<\\.\\.>\\|/Ln\\|/S\\|/T\\|/W\\|<Filename>\\|\\+<Moves>\\]\n"
      "  B: Play 1st \\(\\*\\) \\(Default\\)\n"
      "  C: Not randomize moves\n"
      "  D: Demo play \\(Com vs Com\\)\n"
      "  F<Filename>: Read an Initial Position file\n"
      "  Ln: Set level to n \\(n = 1 to 9\\)\n"
      "  P: Parallel starting position\n"
      "  S: Display Count / Time\n"
      "  T: Trace computer's search\n"
      "  W: Play 2nd \\(o\\)\n"
      "  <Filename>: Load a game file\n"
      "  \\+<Moves>: Paste moves\n");
}

}  // namespace

namespace {

TEST_F(Game, ClockRunsForTheSideShownWhileTheBoardChanges) {
  Start({"/C", "+f5"});
  ShowPosition(false);  // white's clock runs
  ASSERT_EQ(board.side, kWhite);
  MakeMove(Square(6, 4));  // the search turns the board over: black to move on it now
  fakeNow += 2500;
  UpdateClock(false);
  EXPECT_EQ(clockState.total[kWhite], 2500u);
  EXPECT_EQ(clockState.total[kBlack], 0u);
  // The time left to the next whole second of the total: 3000 - 2500 = 500.
  EXPECT_EQ(clockState.interval, 500);
  // Nothing is added before the next whole second of the running total is due.
  fakeNow += 499;
  UpdateClock(false);
  EXPECT_EQ(clockState.total[kWhite], 2500u);
  fakeNow += 1;
  UpdateClock(true);
  EXPECT_EQ(clockState.total[kWhite], 3000u);
  EXPECT_FALSE(clockState.abort);
  // The next step takes white's time from 3000 to 4000, past this limit, and the update has to
  // raise abort.
  clockState.hardLimit = 3500;
  fakeNow += 1000;
  UpdateClock(true);
  EXPECT_TRUE(clockState.abort);
  UndoMove();
}

}  // namespace
