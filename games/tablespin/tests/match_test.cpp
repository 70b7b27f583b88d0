// Points, games, matches, serve order, the win streak, state timing and the pause menu, stepped
// through the rally state machine.
#include "games/tablespin/tests/ts_fixture.h"

namespace {

// Drives table-tennis matches by writing scores and the point's loser straight into the shared
// tableMatch, jumping to a rally state and running frames until the state changes. LosePoint plays
// out one point, and WinGame builds on it to finish a whole game. The tests then read back the
// state, serve, streaks and recorded sounds. Because tableMatch carries over between calls, each
// step starts from the score and state the previous one left.
class TsRulesTest : public TsMatchTest {
 protected:
  // The point ends with this side losing it; frames run until the next serve set-up or a game end.
  void LosePoint(int side) {
    // pointLoser counts from 1 while sides count from 0, so side 0 is stored as 1.
    tableMatch.pointLoser = side + 1;
    Jump(kTsPoint);
    while (tableMatch.rallyState == kTsPoint || tableMatch.rallyState == kTsScoreCheck) Frame();
  }
  // This side wins a game from 10-0 and the game-won state runs out.
  void WinGame(int side) {
    // One point short of winning: from 10-0 the next point makes 11-0, which ends the game without
    // a deuce.
    tableMatch.points[side] = 10;
    tableMatch.points[1 - side] = 0;
    LosePoint(1 - side);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(tableMatch.rallyState, kTsGameWon);
    FramesInState();
  }
};

// The score before the point, the side (0 or 1) that wins it, and whether that point ends the
// game.
struct PointCase {
  int p1, p2, scorer;
  bool gameEnds;
};

TEST_F(TsRulesTest, GameEndsByTheScoreRule) {
  // A game needs 11 points and a lead of two, but 13 wins outright: 10-9 becomes 11-9 and ends,
  // 11-10 becomes 12-10 and ends, 11-11 becomes 12-11 and goes on, 12-12 becomes 13-12 and ends.
  const PointCase cases[] = {
      {10, 10, 0, false}, {11, 10, 1, false}, {11, 11, 0, false}, {12, 11, 1, false},
      {12, 12, 0, true},  {11, 10, 0, true},  {10, 10, 1, false}, {10, 9, 0, true},
      {12, 11, 0, true},  {9, 10, 1, true},   {12, 12, 1, true},  {0, 0, 0, false},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p1 << "-" << c.p2 << " scorer " << c.scorer);
    Start();
    tableMatch.points[0] = c.p1;
    tableMatch.points[1] = c.p2;
    LosePoint(1 - c.scorer);
    EXPECT_EQ(tableMatch.points[c.scorer], (c.scorer == 0 ? c.p1 : c.p2) + 1);
    EXPECT_EQ(tableMatch.rallyState, c.gameEnds ? kTsGameWon : kTsServeSetup);
    if (c.gameEnds) {
      EXPECT_EQ(tableMatch.gameWinner, c.scorer);
    }
  }
}

TEST_F(TsRulesTest, DeuceSequenceEndsAtThirteenTwelve) {
  tableMatch.points[0] = tableMatch.points[1] = 10;
  // From 10-10 these give 11-10, 11-11, 12-11 and 12-12, so neither side leads by two before the
  // last point.
  const int scorers[] = {0, 1, 0, 1};
  for (int s : scorers) {
    LosePoint(1 - s);
    ASSERT_EQ(tableMatch.rallyState, kTsServeSetup);
  }
  EXPECT_EQ(tableMatch.points[0], 12);
  EXPECT_EQ(tableMatch.points[1], 12);
  LosePoint(1);
  EXPECT_EQ(tableMatch.rallyState, kTsGameWon);
  EXPECT_EQ(tableMatch.points[0], 13);
}

TEST_F(TsRulesTest, ServePassesEveryTwoPointsThenEveryPointFromTenAll) {
  tableMatch.server = 0;
  // 1P wins the first nine, then 2P draws level at 10-10 after which every point changes the serve.
  std::vector<int> servers;
  for (int i = 0; i < 4; ++i) {
    LosePoint(1);
    servers.push_back(tableMatch.server);
  }
  // Servers after 1-0, 2-0, 3-0 and 4-0: the serve passes at each even total.
  EXPECT_EQ(servers, (std::vector<int>{0, 1, 1, 0}));
  tableMatch.points[0] = 10;
  tableMatch.points[1] = 9;
  LosePoint(0);  // 10-10
  EXPECT_EQ(tableMatch.deuce, 1);
  std::vector<int> late;
  for (int i = 0; i < 3; ++i) {
    // Compared with the server before the point, so the check holds whichever side serves at
    // 10-10.
    const int before = tableMatch.server;
    // Alternating losers give 10-11, 11-11 and 11-12, which keeps the game open for all three
    // points.
    LosePoint(i % 2);
    late.push_back(tableMatch.server != before);
  }
  EXPECT_EQ(late, (std::vector<int>{1, 1, 1}));
}

TEST_F(TsRulesTest, NextGameOpensWithTheOtherServerAndForgetsTheDeuce) {
  Start(kTsSingle, 1, 1);
  tableMatch.firstServer = tableMatch.server = 0;
  tableMatch.points[0] = 10;
  tableMatch.points[1] = 9;
  LosePoint(0);  // 10-10
  ASSERT_EQ(tableMatch.deuce, 1);
  LosePoint(1);
  LosePoint(1);  // 12-10
  ASSERT_EQ(tableMatch.rallyState, kTsGameWon);
  FramesInState();
  EXPECT_EQ(tableMatch.rallyState, kTsGameIntro);
  EXPECT_EQ(tableMatch.games[0], 1);
  EXPECT_EQ(tableMatch.server, 1);
  EXPECT_EQ(tableMatch.deuce, 0);
  // A deuce flag left over from game one would already pass the serve here.
  LosePoint(1);  // 1-0 in game two: the serve stays
  EXPECT_EQ(tableMatch.server, 1);
  LosePoint(1);  // 2-0: it passes
  EXPECT_EQ(tableMatch.server, 0);
}

TEST_F(TsRulesTest, MatchLengthSetsTheGamesToWin) {
  for (int length : {0, 1}) {
    SCOPED_TRACE(length);
    Start(kTsSingle, length, 0);
    // Each win before the deciding one must lead to another game intro; the win after the loop
    // must end the match instead.
    for (int g = 1; g < tsGamesToWin(length); ++g) {
      WinGame(0);
      EXPECT_EQ(tableMatch.rallyState, kTsGameIntro);
      EXPECT_EQ(tableMatch.games[0], g);
    }
    WinGame(0);
    EXPECT_EQ(tableMatch.rallyState, kTsMatchWon);
    EXPECT_EQ(tableMatch.matchWinner, 0);
  }
}

TEST_F(TsRulesTest, WonSingleMatchRaisesStreakAndBestLostOneEndsTheScene) {
  Start(kTsSingle, 0, 1);
  // Indexed by difficulty, then match length, as in Start's last two arguments. Seeded with 1, so
  // the first won match only equals the best and the second raises it to 2.
  tableMatch.bestStreak[1][0] = 1;
  WinGame(0);
  WinGame(0);
  EXPECT_EQ(tableMatch.streak, 1);
  EXPECT_EQ(tableMatch.bestStreak[1][0], 1);
  EXPECT_EQ(FramesInState(), kTsMatchWonFrames);
  EXPECT_EQ(tableMatch.rallyState, kTsMatchIntro);
  WinGame(0);
  WinGame(0);
  EXPECT_EQ(tableMatch.streak, 2);
  EXPECT_EQ(tableMatch.bestStreak[1][0], 2);
  EXPECT_EQ(tableMatch.bestStreak[0][0], 0);
  // Runs out the won state so that the next two games belong to a new match, which 1P loses.
  FramesInState();
  WinGame(1);
  WinGame(1);
  EXPECT_EQ(tableMatch.streak, 0);
  EXPECT_EQ(tableMatch.bestStreak[1][0], 2);
  FramesInState();
  EXPECT_EQ(endCalls, 1);
  EXPECT_TRUE(Traced("2P勝ち\n"));
}

TEST_F(TsRulesTest, StreakStopsAtNineHundredNinetyNine) {
  Start(kTsSingle, 0, 0);
  // Already at the cap, so one more won match would pass it if the count were not held.
  tableMatch.streak = kTsMaxStreak;
  WinGame(0);
  WinGame(0);
  EXPECT_EQ(tableMatch.streak, kTsMaxStreak);
  EXPECT_EQ(tableMatch.bestStreak[0][0], kTsMaxStreak);
}

TEST_F(TsRulesTest, TwoConsoleMatchEndsAfterEveryResultAndKeepsStreaks) {
  Start(kTsHost, 0, 1);
  WinGame(0);
  WinGame(0);
  EXPECT_EQ(tableMatch.streak, 0);
  EXPECT_EQ(tableMatch.bestStreak[1][0], 0);
  // Even a win by side 0 ends the scene here, where single play would open another match.
  FramesInState();
  EXPECT_EQ(endCalls, 1);
}

TEST_F(TsRulesTest, TimedStatesLastTheirFrames) {
  const int intro[] = {kTsMatchIntroFrames, kTsRouletteFrames, kTsGameIntroFrames, kTsStartCaptionFrames};
  for (int i = 0; i < 4; ++i) {
    // The loop index doubles as the state number, so the four opening states must keep the values
    // 0 to 3 in this order.
    ASSERT_EQ(tableMatch.rallyState, i);
    EXPECT_EQ(FramesInState(), intro[i]) << "state " << i;
  }
  EXPECT_EQ(tableMatch.rallyState, kTsServeSetup);
  // The whole opening plays exactly one sound.
  EXPECT_EQ((std::vector<int>{4}), sounds);
  tableMatch.points[0] = 3;
  tableMatch.pointLoser = 1;
  Jump(kTsPoint);
  EXPECT_EQ(FramesInState(), kTsPointFrames);
  // The first call runs out the point state, the second the score check, which lasts just as long
  // when the game goes on.
  EXPECT_EQ(FramesInState(), kTsPointFrames);
  tableMatch.points[0] = 10;
  tableMatch.pointLoser = 2;
  Jump(kTsPoint);
  FramesInState();
  FramesInState();  // the score check's first frame ends the game
  EXPECT_EQ(tableMatch.rallyState, kTsGameWon);
  Jump(kTsGameWon);
  EXPECT_EQ(FramesInState(), kTsGameWonFrames);
  Jump(kTsMatchWon);
  EXPECT_EQ(FramesInState(), kTsMatchWonFrames);
}

TEST_F(TsRulesTest, UnpressedServeGoesAfterItsWait) {
  struct Case {
    int server, frames;
  } cases[] = {{0, kTsHumanServeFrames}, {1, kTsComServeFrames}};
  for (const Case& c : cases) {
    tableMatch.server = c.server;
    Jump(kTsServeSetup);
    Frame();
    ASSERT_EQ(tableMatch.rallyState, kTsServeWait);
    EXPECT_EQ(FramesInState(), c.frames) << "server " << c.server;
    EXPECT_EQ(tableMatch.rallyState, kTsToss);
  }
  tableMatch.server = 0;
  Jump(kTsServeSetup);
  // The set-up takes one frame and the next one passes in the wait, so the button then cuts the
  // wait short.
  Frame();
  Frame();
  Frame(kTsPadCircle);
  EXPECT_EQ(tableMatch.rallyState, kTsToss);
}

TEST_F(TsRulesTest, PauseReturnsToTheExactStateAndCounters) {
  FramesInState();
  FramesInState();
  ASSERT_EQ(tableMatch.rallyState, kTsGameIntro);
  for (int i = 0; i < 39; ++i) Frame();
  // A nonzero effect, so that the zero expected below shows the pause clearing it.
  tableMatch.flight.smashEffect = 3;
  Frame(kTsPadStart);
  ASSERT_EQ(tableMatch.rallyState, kTsPause);
  EXPECT_EQ(tableMatch.savedState, kTsGameIntro);
  EXPECT_EQ(tableMatch.flight.smashEffect, 0);
  // Stops the test before back() is called on an empty vector, which is undefined.
  ASSERT_FALSE(afterimage.empty());
  EXPECT_EQ(afterimage.back(), 0);
  for (int i = 0; i < 10; ++i) Frame();
  Frame(kTsPadCross);
  // The menu stays in the pause state while it closes; only the last closing frame restores the
  // saved state.
  for (int i = 0; i < kTsPauseCloseFrames - 1; ++i) {
    Frame();
    EXPECT_EQ(tableMatch.rallyState, kTsPause);
  }
  Frame();
  EXPECT_EQ(tableMatch.rallyState, kTsGameIntro);
  // The 39 frames plus the one that carried Start; the frames spent in the pause add nothing.
  EXPECT_EQ(tableMatch.stateFrames, 40);
  EXPECT_EQ(FramesInState(), kTsGameIntroFrames - 40);
}

TEST_F(TsRulesTest, PauseQuitEndsTheMatchAndTheCursorSoundsOncePerMove) {
  Frame(kTsPadStart);
  ASSERT_EQ(tableMatch.rallyState, kTsPause);
  // Drops the sounds made up to here, so only the cursor's are counted.
  sounds.clear();
  // Five frames of Down move the cursor once, from 0 to 1, and it stays on the last entry without
  // sounding again.
  for (int i = 0; i < 5; ++i) Frame(0, kTsPadDown);
  EXPECT_EQ(tableMatch.pauseCursor, 1);
  EXPECT_EQ(sounds, (std::vector<int>{11}));
  Frame(kTsPadCircle);
  EXPECT_EQ(endCalls, 1);
}

TEST_F(TsRulesTest, TwoConsolePauseOpensOnEitherHeldStart) {
  Start(kTsClient, 0, 1);
  // Start arrives only in the last argument here, and the press argument stays 0; in single play
  // below, a Start outside the press argument leaves the match intro running.
  Frame(0, 0, 0, kTsPadStart);
  EXPECT_EQ(tableMatch.rallyState, kTsPause);
  Start(kTsSingle, 0, 1);
  Frame(0, 0, kTsPadStart);
  EXPECT_EQ(tableMatch.rallyState, kTsMatchIntro);
}

}  // namespace
