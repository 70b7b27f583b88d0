// Whole matches against the computer at level 3, played frame by frame through the play scene's
// run step without a world: the human presses left every 32 frames (the first press of a dart
// fixes the aim, the next throws at the left gauge's full power, off the board). Each rule must
// reach its own end.
#include <gtest/gtest.h>

#include "engine/system/vlibdebug.h"
#include "games/darts/darts_game.h"
#include "games/darts/darts_hud.h"
#include "games/darts/darts_play.h"
#include "games/darts/tests/darts_fixture.h"

namespace {

struct Played {
  int darts = 0, humanOnBoard = 0;
  int pointsBooked[2] = {};
};

// Plays until the game is over; the display's step runs too, as it counts the rule banner.
Played Play(int rule, std::uint32_t seed) {
  freshGame(rule, 1, 2);
  dartsGame.bannerFrames = 0;
  vlibRandSeed(seed);
  Played played;
  for (int frame = 0; frame < 100000 && dartsGame.gameOver == 0; ++frame) {
    const bool press = frame % 32 == 0;
    pad(press ? kPadLeft : 0, press ? kPadLeft : 0);
    PLdrawGame();
    const int before = dartsGame.turnState;
    PLrunGame();
    if (before == 4 && dartsGame.turnState == 5) {
      ++played.darts;
      played.pointsBooked[dartsGame.currentPlayer] += dartsGame.dartPoints;
      if (dartsGame.currentPlayer == 0 && (dartsGame.multiplier != 0 || dartsGame.dartTarget == kTargetBull))
        ++played.humanOnBoard;
    }
  }
  return played;
}

TEST(Match, CountUp) {
  const Played played = Play(kRuleCountUp, 11);
  ASSERT_NE(dartsGame.gameOver, 0);
  EXPECT_EQ(played.humanOnBoard, 0);
  EXPECT_EQ(dartsGame.score[0], 0);
  EXPECT_EQ(dartsGame.score[1], played.pointsBooked[1]);
  EXPECT_TRUE(dartsGame.score[1] >= 500 || dartsGame.round > 10) << dartsGame.score[1] << " " << dartsGame.round;
  EXPECT_EQ(dartsGame.gameOver, 1);
  EXPECT_EQ(dartsGame.rank[1], 0);
  EXPECT_EQ(dartsGame.rank[0], 1);
}

TEST(Match, ZeroOne) {
  const Played played = Play(kRuleZeroOne, 12);
  ASSERT_EQ(dartsGame.gameOver, 1);
  EXPECT_EQ(played.humanOnBoard, 0);
  EXPECT_EQ(dartsGame.score[1], 0);
  EXPECT_EQ(dartsGame.currentPlayer, 1);
  EXPECT_EQ(dartsGame.rank[1], 0);
}

TEST(Match, Cricket) {
  const Played played = Play(kRuleCricket, 13);
  ASSERT_EQ(dartsGame.gameOver, 1);
  EXPECT_EQ(played.humanOnBoard, 0);
  for (int c = 0; c < kCricketTargets; ++c) EXPECT_EQ(dartsGame.marks[1][c], 3) << c;
  EXPECT_GT(dartsGame.score[1], dartsGame.score[0]);
  EXPECT_EQ(dartsGame.score[1], played.pointsBooked[1]);
  EXPECT_EQ(dartsGame.rank[1], 0);
  EXPECT_LE(dartsGame.round, 20);
}

TEST(Match, SameSeedSameMatch) {
  Play(kRuleCricket, 99);
  const DartsGame first = dartsGame;
  Play(kRuleCricket, 99);
  EXPECT_EQ(first.round, dartsGame.round);
  EXPECT_EQ(first.score[1], dartsGame.score[1]);
  EXPECT_EQ(first.currentPlayer, dartsGame.currentPlayer);
}

}  // namespace
