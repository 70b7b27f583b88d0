// Ball: out tests, launch speeds, paddle and wall bounces, block contacts and smashes.
#include <cmath>

#include "games/block/tests/block_fixture.h"

namespace {

class Ball : public BlockTest {
 protected:
  // Ball 0 moving freely; ball 1 out of the way (waiting) and no paddle holds a ball.
  TBall& Free(int mode, int x, int z, int vx, int vz, KdSettings settings = {}) {
    Playing(mode, settings);
    for (TBar* p : game->paddles) p->heldBall = nullptr;
    game->balls[1]->state = 0;
    TBall& b = *game->balls[0];
    b.state = 3, b.x = x, b.z = z, b.vx = vx, b.vz = vz;
    return b;
  }
};

struct OutCase {
  int x, z, owner;
  int side;  // -1: not out
};
class BallOut : public Ball, public ::testing::WithParamInterface<OutCase> {};

TEST_P(BallOut, ChargesTheSideOrTheOwner) {
  const OutCase c = GetParam();
  TBall& b = Free(2, c.x, c.z, 0, 0);
  b.owner = c.owner;
  b.Move();
  const int lost[2] = {3 - game->lives[0], 3 - game->lives[1]};
  if (c.side < 0) {
    EXPECT_EQ(lost[0] + lost[1], 0);
  } else {
    EXPECT_EQ(lost[c.side], 1);
    EXPECT_EQ(lost[1 - c.side], 0);
    EXPECT_EQ(b.state, c.side + 1) << "back to the side's paddle";
  }
}
INSTANTIATE_TEST_SUITE_P(Table, BallOut,
                         ::testing::Values(OutCase{20500, 11500, 0, 1}, OutCase{20500, -11500, 0, 1},
                                           OutCase{-20500, 11500, 1, 0}, OutCase{19000, 7500, 0, 0},
                                           OutCase{19000, -7500, 1, 1}, OutCase{-24500, 0, 1, 0},
                                           OutCase{24500, 0, 0, 1}, OutCase{19000, 7000, 0, -1},
                                           OutCase{20500, 11000, 0, -1}));

struct LaunchCase {
  int mode, option, side, vx;
};
class BallLaunch : public Ball, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(BallLaunch, SpeedBySettings) {
  const LaunchCase c = GetParam();
  KdSettings s;
  s.ballSpeed = c.option;
  Playing(c.mode, s);
  host.rand = {22};  // straight ahead: vlibRand(45) - 22
  TBar& p = *game->paddles[c.side];
  host.pressed = c.side == 0 ? kKdLeft : kKdCircle;
  p.Update();
  const TBall& b = *game->balls[c.side];
  EXPECT_EQ(b.state, 3);
  EXPECT_EQ(b.vx, c.vx);
  EXPECT_EQ(b.vz, 0);
  EXPECT_EQ(b.owner, c.side);
}
INSTANTIATE_TEST_SUITE_P(Table, BallLaunch,
                         ::testing::Values(LaunchCase{0, 3, 0, 400}, LaunchCase{1, 0, 1, -400},
                                           LaunchCase{2, 0, 0, 300}, LaunchCase{2, 1, 1, -400},
                                           LaunchCase{2, 2, 0, 600}, LaunchCase{2, 3, 1, -800}));

TEST_F(Ball, PaddleHitsSpeedItUpTwoPercent) {
  TBall& b = Free(0, -17000, 0, -400, 0);
  std::vector<int> speeds;
  for (int n = 0; n < 400 && speeds.size() < 3; ++n) {
    const int before = b.vx;
    b.Move();
    if ((before < 0) != (b.vx < 0)) speeds.push_back(std::abs(b.vx));
  }
  EXPECT_EQ(speeds, (std::vector<int>{408, 416, 424}));
}

TEST_F(Ball, PaddleSpeedUpStopsAtTheHighestSpeed) {
  TBall& b = Free(0, -18500, 0, -kKdMaxBallSpeed, 0);
  b.Move();
  EXPECT_EQ(b.vx, kKdMaxBallSpeed) << "reflected without growing";
}

struct WallCase {
  double angleIn;  // degrees above the X axis towards the wall
  bool upper;
  double angleOut;
};
class BallWall : public Ball, public ::testing::WithParamInterface<WallCase> {};

TEST_P(BallWall, SteepBouncesLeaveFlatter) {
  const WallCase c = GetParam();
  const double r = c.angleIn * 0.0174533;
  const int vx = int(1000 * std::cos(r)), vz = int(1000 * std::sin(r)) * (c.upper ? 1 : -1);
  TBall& b = Free(0, 0, c.upper ? 6200 : -6200, vx, vz);
  b.Move();
  EXPECT_GT(b.vx, 0) << "keeps its direction along X";
  EXPECT_EQ(b.vz < 0, c.upper) << "leaves the wall";
  EXPECT_NEAR(std::atan2(std::abs(b.vz), b.vx) / 0.0174533, c.angleOut, 0.2);
  EXPECT_EQ(b.z, c.upper ? 6500 : -6500) << "stopped at the wall";
}
INSTANTIATE_TEST_SUITE_P(Table, BallWall,
                         ::testing::Values(WallCase{60, true, 45}, WallCase{70, true, 55}, WallCase{30, true, 30},
                                           WallCase{60, false, 45}, WallCase{80, false, 65}));

TEST_F(Ball, TwoBlocksEquallyNearBothHitOneBounce) {
  TBall& b = Free(0, -1000, 1000, 800, 0);
  TBlock* upper = Block(0, 10, 2);  // z 2000
  TBlock* lower = Block(0, 10, 3);  // z 0
  const std::size_t se = host.se.size();
  b.Move();
  EXPECT_EQ(upper->state, 4);
  EXPECT_EQ(lower->state, 4);
  EXPECT_EQ(b.vx, -800);
  EXPECT_EQ(b.x, -500) << "stopped at the faces";
  EXPECT_EQ(std::count(host.se.begin() + long(se), host.se.end(), 18), 1);
}

TEST_F(Ball, ANearerBlockReplacesTheCollected) {
  TBall& b = Free(0, -3000, 1000, 3000, 0);
  TBlock* far1 = Block(0, 10, 2);
  TBlock* far2 = Block(0, 10, 3);
  TBlock* nearer = Block(0, 9, 3);  // face at x -2500
  b.Move();
  EXPECT_EQ(nearer->state, 4);
  EXPECT_EQ(far1->state, 1);
  EXPECT_EQ(far2->state, 1);
}

TEST_F(Ball, SmashedBallFliesThroughBlocksItBreaks) {
  TBall& b = Free(0, -1000, 0, 400, 0);
  b.SetState(4);
  ASSERT_EQ(b.vx, 800);
  TBlock* normal = Block(0, 10, 3);
  b.Move();
  EXPECT_EQ(normal->state, 4);
  EXPECT_EQ(b.vx, 800);
  EXPECT_EQ(b.state, 4);
  EXPECT_EQ(game->score, 200);
}

TEST_F(Ball, HardBlockStopsASmashedBall) {
  TBall& b = Free(0, -1000, 0, 400, 0);
  b.SetState(4);
  TBlock* hard = Block(1, 10, 3);
  b.Move();
  EXPECT_EQ(hard->hitsLeft, 1);
  EXPECT_EQ(b.vx, -400) << "bounced and back to normal speed";
  EXPECT_EQ(b.state, 3);
}

struct PassCase {
  int otherX, otherZ;  // ball 0 moves from (0, 0) by (600, 0) in the frame
  int stopX;           // where it stops: the last point of its move before the balls touch
};
class BallPass : public Ball, public ::testing::WithParamInterface<PassCase> {};

// The swept box only narrows the search: a ball that passes the other's corner of that box, more
// than a ball's width from it all the way, keeps its course. One that comes within a ball's width
// only at the end of its move bounces there, or the two would overlap and pass through.
TEST_P(BallPass, BouncesOnlyWithinABallsWidthOfTheOther) {
  const PassCase c = GetParam();
  TBall& b = Free(0, 0, 0, 600, 0);
  TBall& other = *game->balls[1];
  other.state = 3, other.x = c.otherX, other.z = c.otherZ, other.vx = 0, other.vz = 0;
  b.Move();
  EXPECT_EQ(b.x, c.stopX);
  EXPECT_EQ(b.z, 0);
  if (c.stopX < 600) {
    EXPECT_TRUE(b.vx != 600 || b.vz != 0) << "reflected off the other ball";
  } else {
    EXPECT_EQ(b.vx, 600);
    EXPECT_EQ(b.vz, 0);
  }
}
INSTANTIATE_TEST_SUITE_P(Table, BallPass,
                         ::testing::Values(PassCase{1400, 800, 600}, PassCase{-800, -800, 600},
                                           PassCase{1300, 600, 500}, PassCase{700, -900, 264},
                                           PassCase{1599, 0, 599}, PassCase{1600, 0, 600}));

// A smashed ball grows one trail ball a frame, five in all, fading from 5/6 to 1/6 and each
// where the ball was one more frame before.
TEST_F(Ball, SmashTrailHasFiveFadingBallsAtTheLastFivePositions) {
  TBall& b = Free(0, -10000, 0, 100, 50);
  b.SetState(4);
  ASSERT_EQ(b.vx, 200);
  ASSERT_EQ(b.vz, 100);
  const int before = host.CountOf(kMdBall);
  std::vector<int> grown;
  for (int n = 0; n < 8; ++n) {
    b.Update();
    grown.push_back(host.CountOf(kMdBall) - before);
  }
  EXPECT_EQ(grown, (std::vector<int>{1, 2, 3, 4, 5, 5, 5, 5})) << "one a frame, no sixth";
  ASSERT_EQ(b.x, -10000 + 8 * 200);
  ASSERT_EQ(b.z, 8 * 100);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    ASSERT_NE(b.trail[k], 0);
    const RecordedModel& m = host.models.at(b.trail[k]);
    EXPECT_NEAR(m.alpha, 1.0f - float(k + 1) / 6.0f, 1e-6);
    EXPECT_NEAR(m.x, float(b.x - 200 * (k + 1)) * 0.001f, 1e-4);
    EXPECT_NEAR(m.z, float(b.z - 100 * (k + 1)) * 0.001f, 1e-4);
  }
}

// Having bounced off the other ball, a ball ignores it until a frame without a ball contact: the
// two, still close, would otherwise bounce again and again.
TEST_F(Ball, ABallIgnoresTheOneItJustBouncedOff) {
  TBall& b = Free(0, 0, 0, 600, 0);
  TBall& other = *game->balls[1];
  other.state = 3, other.x = 1300, other.z = 600, other.vx = 0, other.vz = 0;
  b.lastBall = 1;
  b.Move();
  EXPECT_EQ(b.x, 600);
  EXPECT_EQ(b.vx, 600);
  EXPECT_EQ(b.vz, 0);
}

struct CatchCase {
  int side, effect;  // effect 5: the catch item
};
class BallCatch : public Ball, public ::testing::WithParamInterface<CatchCase> {};

// A catching paddle keeps the ball it meets: held by that side, the ball at the paddle's face,
// whichever side launched it. Any other paddle sends it back.
TEST_P(BallCatch, OnlyTheCatchingPaddleHoldsTheBall) {
  const CatchCase c = GetParam();
  TBall& b = Free(2, 0, 0, 0, 0);
  TBar& p = *game->paddles[c.side];
  p.effect = c.effect;
  const int face = p.thickness / 2 + 500;
  const int toward = c.side == 0 ? -1 : 1;
  b.owner = 1 - c.side;
  b.x = p.x - toward * (face + 400), b.z = p.z, b.vx = 800 * toward;
  b.Move();
  EXPECT_EQ(b.owner, c.side);
  EXPECT_EQ(b.x, p.x - toward * face) << "at the paddle's face";
  EXPECT_EQ(b.z, p.z);
  if (c.effect != 5) {
    EXPECT_EQ(b.state, 3);
    EXPECT_EQ(p.heldBall, nullptr);
    EXPECT_EQ(b.vx * toward, -816) << "sent back 2 % faster";
    return;
  }
  EXPECT_EQ(b.state, c.side + 1) << "held by the catching side";
  EXPECT_EQ(p.heldBall, &b);
  b.Update();
  EXPECT_EQ(b.state, c.side + 1) << "still held a frame later";
}
INSTANTIATE_TEST_SUITE_P(Table, BallCatch,
                         ::testing::Values(CatchCase{0, 5}, CatchCase{1, 5}, CatchCase{0, 0}, CatchCase{1, 0}));

TEST_F(Ball, HeldBallPushesTheOtherBall) {
  Playing(0);
  TBall& moving = *game->balls[1];
  game->paddles[1]->heldBall = nullptr;
  moving.state = 3, moving.x = -19000, moving.z = 1500, moving.vx = 0, moving.vz = -300;
  game->paddles[0]->z = 1000;
  game->balls[0]->FollowPaddle(0);
  EXPECT_EQ(moving.vz, 300) << "reflected off the held ball";
}

}  // namespace
