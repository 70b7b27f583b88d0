// The darts rules without a world: the hit test, each rule's booking and end, the ranking and
// the computer's aim tables.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/system/vlibdebug.h"
#include "games/darts/darts_game.h"
#include "games/darts/tests/darts_fixture.h"

namespace {

// The dart position at the board face for a hit offset.
void HitAt(float hitX, float hitY) { dartScoreHit(hitX, kBoardCentreY - hitY); }

struct HitCase {
  float x, y;
  int points, target, multiplier;
};

TEST(Hits, SectorsRingsAndEdges) {
  const HitCase cases[] = {
      {0, 17, 20, 20, 1},      // straight up: single 20
      {0, -17.5f, 3, 3, 1},    // straight down: single 3
      {15, 0, 6, 6, 1},        // on the horizontal, right
      {-15, 0, 11, 11, 1},     // on the horizontal, left
      {1, 0, 50, 25, 0},       // inner bull whatever the sector
      {0, 0, 50, 25, 0},       // the centre itself
      {0, 2, 25, 25, 0},       // d 4: outer bull
      {0, 3, 20, 20, 1},       // d 9: single
      {0, 12, 60, 20, 3},      // d 144: treble
      {0, 14, 20, 20, 1},      // d 196: single
      {0, 20, 40, 20, 2},      // d 400: double
      {0, 24, 0, 20, 0},       // d 576: off the board
      {0, -13, 9, 3, 3},       // treble 3 below
      {10, 10, 18, 18, 1},     // 45 degrees lies just beyond the 0.785 limit
  };
  for (const HitCase& c : cases) {
    freshGame(kRuleCountUp);
    HitAt(c.x, c.y);
    EXPECT_EQ(dartsGame.dartPoints, c.points) << c.x << "," << c.y;
    EXPECT_EQ(dartsGame.dartTarget, c.target) << c.x << "," << c.y;
    EXPECT_EQ(dartsGame.multiplier, c.multiplier) << c.x << "," << c.y;
    EXPECT_EQ(dartsGame.score[0], c.points);
  }
}

TEST(Hits, VerticalLineAndCentreNeverTrap) {
  EXPECT_EQ(dartSector(0, 5), 20);
  EXPECT_EQ(dartSector(0, -5), 3);
  EXPECT_EQ(dartSector(0, 0), 0);
  EXPECT_FLOAT_EQ(dartHitAngle(0, 5), float(M_PI / 2));
}

TEST(Hits, BandLimitsBelongToTheBandNearerTheHorizontal) {
  // Just inside and just beyond the 0.157 limit, right above: 6 then 13.
  EXPECT_EQ(dartSector(10, 10 * std::tan(0.156f)), 6);
  EXPECT_EQ(dartSector(10, 10 * std::tan(0.158f)), 13);
  // Left below: 19 up to the 1.413 limit, 3 beyond it up to the vertical.
  EXPECT_EQ(dartSector(-10, -10 * std::tan(1.40f)), 19);
  EXPECT_EQ(dartSector(-10, -10 * std::tan(1.42f)), 3);
}

// An aim (x, y) lands at the offset (x, -y) without scatter.
struct AimCase {
  float x, y;
  int target, multiplier;
};

TEST(Aims, FinishingTableHitsTheSingleOfEachNumber) {
  for (int toGo = 1; toGo <= 20; ++toGo) {
    freshGame(kRuleZeroOne, 1, 2);
    dartsGame.score[1] = toGo;
    comAimZeroOne();
    EXPECT_EQ(dartsGame.scatter, 0);
    dartsGame.currentPlayer = 1;
    dartsGame.turnStartScore[1] = toGo;
    HitAt(dartsGame.comAimX, -dartsGame.comAimY);
    EXPECT_EQ(dartsGame.dartTarget, toGo);
    EXPECT_EQ(dartsGame.multiplier, 1) << toGo;
    EXPECT_EQ(dartsGame.score[1], 0) << toGo;
  }
}

TEST(Aims, PickTablesLandAsListed) {
  struct Row {
    std::uint32_t r;
    AimCase aim;
    int scatter;  // -1: the level's (0 at level 3)
  };
  const Row countUp[] = {{0, {-5, -17, 5, 1}, -1},   {9, {-3, -13, 5, 3}, -1},  {14, {-2, -7, 5, 1}, -1},
                         {15, {5, -17, 1, 1}, -1},   {24, {3, -13, 1, 3}, -1},  {29, {2, -7, 1, 1}, -1},
                         {30, {0, -13, 20, 3}, -1},  {39, {0, -22, 20, 2}, 2},  {40, {0, 0, 25, 0}, 3},
                         {59, {0, -17, 20, 1}, -1},  {79, {0, -7, 20, 1}, -1},  {99, {0, 0, 25, 0}, 24}};
  for (const Row& row : countUp) {
    freshGame(kRuleCountUp, 1, 2);
    scriptedRand = {row.r};
    comAimCountUp();
    EXPECT_EQ(dartsGame.comAimX, row.aim.x) << row.r;
    EXPECT_EQ(dartsGame.comAimY, row.aim.y) << row.r;
    EXPECT_EQ(dartsGame.scatter, row.scatter < 0 ? 0 : row.scatter) << row.r;
    HitAt(row.aim.x, -row.aim.y);
    EXPECT_EQ(dartsGame.dartTarget, row.aim.target) << row.r;
    EXPECT_EQ(dartsGame.multiplier, row.aim.multiplier) << row.r;
  }
  const int cricket[7] = {15, 16, 17, 18, 19, 20, 25};
  for (int i = 0; i < 7; ++i) {
    freshGame(kRuleCricket, 1, 2);
    scriptedRand = {std::uint32_t(10 * i + 9)};
    comAimCricket();
    HitAt(dartsGame.comAimX, -dartsGame.comAimY);
    EXPECT_EQ(dartsGame.dartTarget, cricket[i]) << i;
  }
}

TEST(Aims, LevelScatters) {
  const int expected[3][3] = {{5, 3, 0}, {5, 2, 0}, {5, 3, 0}};  // count-up, zero-one, cricket
  for (int rule = 0; rule < 3; ++rule)
    for (int level = 0; level < 3; ++level) {
      freshGame(rule, 1, level);
      dartsGame.score[1] = 100;  // zero-one: above 20, the pick table
      scriptedRand = {50};       // a pick that keeps the level's scatter
      comAim();
      EXPECT_EQ(dartsGame.scatter, expected[rule][level]) << rule << " " << level;
    }
}

TEST(Aims, SameSeedSameAims) {
  auto run = [] {
    freshGame(kRuleCountUp, 1, 0);
    vlibRandSeed(1234);
    std::vector<float> aims;
    for (int i = 0; i < 40; ++i) {
      comAimCountUp();
      aims.push_back(dartsGame.comAimX);
      aims.push_back(dartsGame.comAimY);
      aims.push_back(float(dartsGame.scatter));
    }
    return aims;
  };
  const std::vector<float> first = run();
  EXPECT_EQ(first, run());
  // Forty picks of twelve rows are not all the same.
  EXPECT_NE(std::count(first.begin(), first.end(), first[0]), long(first.size() / 3));
}

TEST(ZeroOne, FinishAndBust) {
  freshGame(kRuleZeroOne, 2);
  dartsGame.score[0] = dartsGame.turnStartScore[0] = 1;
  HitAt(5, 16);  // single 1
  EXPECT_EQ(dartsGame.score[0], 0);
  EXPECT_EQ(dartsGame.bust, 0);
  dartEndTest();
  EXPECT_EQ(dartsGame.gameOver, 1);
  EXPECT_EQ(dartsGame.rank[0], 0);
  EXPECT_EQ(dartsGame.rank[1], 1);

  freshGame(kRuleZeroOne, 2);
  dartsGame.turnStartScore[0] = 25;
  dartsGame.score[0] = 1;  // 24 scored earlier in the turn
  HitAt(3, 13);            // treble 1
  EXPECT_EQ(dartsGame.bust, 1);
  EXPECT_EQ(dartsGame.score[0], 25);
  dartEndTest();
  EXPECT_EQ(dartsGame.gameOver, 0);
}

TEST(CountUp, EndsAt500OrAfterTenRounds) {
  freshGame(kRuleCountUp, 2);
  dartsGame.score[0] = 440;
  HitAt(0, 13);  // treble 20
  dartEndTest();
  EXPECT_EQ(dartsGame.score[0], 500);
  EXPECT_EQ(dartsGame.gameOver, 1);

  struct RoundCase {
    int round, s0, s1, gameOver;
  };
  for (const RoundCase& c : {RoundCase{10, 100, 90, 0}, RoundCase{11, 100, 90, 1}, RoundCase{11, 90, 90, 2}}) {
    freshGame(kRuleCountUp, 2);
    dartsGame.round = c.round;
    dartsGame.score[0] = c.s0, dartsGame.score[1] = c.s1;
    dartRoundLimitTest();
    EXPECT_EQ(dartsGame.gameOver, c.gameOver) << c.round << " " << c.s0 << " " << c.s1;
  }
  freshGame(kRuleCricket, 2);
  dartsGame.round = 20;
  dartRoundLimitTest();
  EXPECT_EQ(dartsGame.gameOver, 0);
  dartsGame.round = 21;
  dartRoundLimitTest();
  EXPECT_EQ(dartsGame.gameOver, 2);
}

TEST(Cricket, MarksCapScoreAndClosedTargets) {
  freshGame(kRuleCricket, 2);
  dartsGame.marks[0][2] = 2;  // two marks on 18
  HitAt(7.57f, 10.57f);       // treble 18
  ASSERT_EQ(dartsGame.dartTarget, 18);
  ASSERT_EQ(dartsGame.multiplier, 3);
  EXPECT_EQ(dartsGame.lastMarks, 5);
  EXPECT_EQ(dartsGame.marks[0][2], 3);
  EXPECT_EQ(dartsGame.dartPoints, 36);
  EXPECT_EQ(dartsGame.score[0], 36);
  EXPECT_EQ(dartsGame.noScore, 0);

  freshGame(kRuleCricket, 2);
  dartsGame.marks[0][2] = 2;
  dartsGame.marks[1][2] = 3;  // everyone else closed 18
  HitAt(7.57f, 10.57f);
  EXPECT_EQ(dartsGame.noScore, 1);
  EXPECT_EQ(dartsGame.dartPoints, 0);
  EXPECT_EQ(dartsGame.score[0], 0);

  freshGame(kRuleCricket, 2);
  dartsGame.marks[0][6] = 2;
  HitAt(1, 0);  // inner bull: two marks
  EXPECT_EQ(dartsGame.lastMarks, 4);
  EXPECT_EQ(dartsGame.marks[0][6], 3);
  EXPECT_EQ(dartsGame.dartPoints, 25);

  freshGame(kRuleCricket, 2);
  HitAt(0, 2.5f);  // outer bull: one mark, nothing scored yet
  EXPECT_EQ(dartsGame.marks[0][6], 1);
  EXPECT_EQ(dartsGame.dartPoints, 0);
  HitAt(-15, 0);  // single 11 marks nothing and scores nothing
  EXPECT_EQ(dartsGame.dartPoints, 0);
  EXPECT_EQ(dartsGame.lastMarks, 0);
  HitAt(0, 30);  // off the board
  EXPECT_EQ(dartsGame.dartPoints, 0);
}

TEST(Cricket, TargetsOutsideFifteenToTwentyAndBullScoreNothing) {
  freshGame(kRuleCricket, 2);
  dartsGame.currentPlayer = 1;
  dartsGame.marks[0][6] = 5;  // the row before player 1's: an index below 0 would read it
  dartsGame.dartTarget = 5;
  dartsGame.dartPoints = 7;
  scoreCricketTarget(5);
  EXPECT_EQ(dartsGame.dartPoints, 0);
  EXPECT_EQ(dartsGame.marks[0][6], 5);
}

TEST(Cricket, EndOnCloseAndLeadOrAllClosed) {
  struct EndCase {
    bool otherClosed;
    int mine, other, gameOver;
  };
  const EndCase cases[] = {{false, 10, 20, 0}, {false, 20, 20, 0}, {false, 21, 20, 1}, {true, 5, 5, 2}, {true, 5, 9, 1}};
  for (const EndCase& c : cases) {
    freshGame(kRuleCricket, 2);
    for (int t = 0; t < kCricketTargets; ++t) {
      dartsGame.marks[0][t] = 3;
      dartsGame.marks[1][t] = c.otherClosed ? 3 : 0;
    }
    dartsGame.score[0] = c.mine, dartsGame.score[1] = c.other;
    checkCricketEnd();
    EXPECT_EQ(dartsGame.gameOver, c.gameOver) << c.mine << " " << c.other;
    if (c.gameOver == 1 && c.otherClosed) { EXPECT_EQ(dartsGame.rank[1], 0); }
  }
}

TEST(Ranking, DenseRanksAndOrder) {
  struct RankCase {
    int rule, players, scores[4], order[4], ranks[4];
  };
  const RankCase cases[] = {
      {kRuleCountUp, 3, {50, 70, 70}, {1, 2, 0}, {1, 0, 0}},
      {kRuleZeroOne, 3, {50, 70, 70}, {0, 1, 2}, {0, 1, 1}},
      {kRuleCricket, 4, {120, 80, 80, 40}, {0, 1, 2, 3}, {0, 1, 1, 2}},
      {kRuleCountUp, 4, {10, 40, 20, 40}, {1, 3, 2, 0}, {2, 0, 1, 0}},
  };
  for (const RankCase& c : cases) {
    freshGame(c.rule, c.players);
    for (int p = 0; p < c.players; ++p) dartsGame.score[p] = c.scores[p];
    sort_rank();
    for (int i = 0; i < c.players; ++i) {
      EXPECT_EQ(rankOrder[i], c.order[i]) << "rule " << c.rule << " place " << i;
      EXPECT_EQ(dartsGame.rank[i], c.ranks[i]) << "rule " << c.rule << " player " << i;
    }
  }
}

}  // namespace
