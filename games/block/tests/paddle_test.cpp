// Paddle: limits by width, swings, the item flash, effect changes and their motions, versus with
// smash off.
#include "games/block/tests/block_fixture.h"

namespace {

// Steps single paddles under scripted buttons and checks their position, angle, width and speed,
// and the motions, lights and sounds the host recorded. Most tests start from Free, which takes
// the balls out of the paddles' hands, and then call Update on the paddle alone, so the rest of
// the game stands still. SetEffect is followed by an Update before its results are checked. Effect
// 3 gives the long paddle, 4 the short one, 1 the slow one and 2 the fast one.
class Paddle : public BlockTest {
 protected:
  // The left paddle free of its ball (ball 0 far away in the field).
  TBar& Free(int mode = 0, KdSettings settings = {}) {
    Playing(mode, settings);
    // Both paddles let go, not just the returned one, because the key and swing tests also use the
    // right paddle.
    for (TBar* p : game->paddles) p->heldBall = nullptr;
    for (TBall* b : game->balls) b->state = 3, b->x = 0, b->z = 0, b->vx = b->vz = 0;
    return *game->paddles[0];
  }
  void Hold(TBar& p, std::uint32_t held, int frames) {
    host.held = held;
    for (int k = 0; k < frames; ++k) p.Update();
    host.held = 0;
  }
};

// The limit plus half the width is 7000 in each case: 5000 + 2000 for the normal paddle, 4000 +
// 3000 for the long one and 6000 + 1000 for the short one.
struct LimitCase {
  int effect, limit;
};
class PaddleLimit : public Paddle, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(PaddleLimit, StopsAtItsLimit) {
  TBar& p = Free();
  p.SetEffect(GetParam().effect);
  // Forty frames are enough even for the slow paddle of effect 1: 40 x 300 = 12000, while the way
  // from one limit to the other is 10000.
  Hold(p, kKdUp, 40);
  EXPECT_EQ(p.z, GetParam().limit);
  Hold(p, kKdDown, 40);
  EXPECT_EQ(p.z, -GetParam().limit);
}
INSTANTIATE_TEST_SUITE_P(Table, PaddleLimit,
                         ::testing::Values(LimitCase{0, 5000}, LimitCase{3, 4000}, LimitCase{4, 6000},
                                           LimitCase{1, 5000}));

TEST_F(Paddle, LongPaddleAtTheWallIsPushedOntoItsLimit) {
  TBar& p = Free();
  Hold(p, kKdUp, 20);
  ASSERT_EQ(p.z, 5000);
  p.SetEffect(3);
  // The normal paddle's end is at 5000 + 2000 = 7000. With half a width of 3000 it would reach
  // 8000, so this Update has to move the centre back to 4000 although no key is held.
  p.Update();
  EXPECT_EQ(p.width, 6000);
  EXPECT_EQ(p.z, 4000);
}

struct KeysCase {
  int player;
  std::uint32_t held;
  int dz;  // direction of the move
};
class PaddleKeys : public Paddle, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(PaddleKeys, EachHalfOfThePad) {
  Free();
  TBar& p = *game->paddles[GetParam().player];
  Hold(p, GetParam().held, 1);
  // One frame at normal speed is 600. A dz of 0 covers both opposite keys held together and keys
  // that belong to the other player's half.
  EXPECT_EQ(p.z, GetParam().dz * 600);
}
INSTANTIATE_TEST_SUITE_P(Table, PaddleKeys,
                         ::testing::Values(KeysCase{0, kKdUp, 1}, KeysCase{0, kKdL, 1}, KeysCase{0, kKdDown, -1},
                                           KeysCase{0, kKdUp | kKdDown, 0}, KeysCase{0, kKdL | kKdDown, 0},
                                           KeysCase{0, kKdTriangle, 0}, KeysCase{1, kKdTriangle, 1},
                                           KeysCase{1, kKdR, 1}, KeysCase{1, kKdCross, -1},
                                           KeysCase{1, kKdR | kKdCross, 0}, KeysCase{1, kKdUp, 0}));

struct SwingCase {
  int player;
  std::uint32_t button;
  int swing;
};
class PaddleSwing : public Paddle, public ::testing::WithParamInterface<SwingCase> {};

// A quarter turn back, then a turn and a quarter over eight frames: a = 56, 112 ... 450.
TEST_P(PaddleSwing, SpinsOverEightFrames) {
  const SwingCase c = GetParam();
  Free();
  TBar& p = *game->paddles[c.player];
  host.pressed = c.button;
  p.Update();
  host.pressed = 0;
  ASSERT_EQ(p.swing, c.swing);
  EXPECT_EQ(p.angle, -90);
  EXPECT_EQ(host.se.back(), 17);
  // Left paddle with swing 2 and right paddle with swing 3 turn one way, the other two pairs the
  // opposite way.
  const bool minus = (c.player == 0) == (c.swing == 2);
  std::vector<int> angles, expected;
  for (int a : {56, 112, 168, 225, 281, 337, 393, 450}) {
    int e = minus ? a - 90 : 90 - a;
    // Angles are kept from -179 to 180. At a = 281 one direction gives 191, which becomes -169,
    // and the other gives -191, which becomes 169. At a = 450 both come to 0.
    if (e < -179) e += 360;
    if (e >= 181) e -= 360;
    expected.push_back(e);
    p.Update();
    angles.push_back(p.angle);
  }
  EXPECT_EQ(angles, expected);
  EXPECT_TRUE(p.IsSwinging());
  // The eighth step already reaches angle 0 but still counts as swinging; the ninth Update ends
  // the swing.
  p.Update();
  EXPECT_FALSE(p.IsSwinging());
  EXPECT_EQ(p.angle, 0);
  EXPECT_EQ(p.smashModel, 0);
}
INSTANTIATE_TEST_SUITE_P(Table, PaddleSwing,
                         ::testing::Values(SwingCase{0, kKdRight, 2}, SwingCase{0, kKdLeft, 3},
                                           SwingCase{1, kKdSquare, 2}, SwingCase{1, kKdCircle, 3}));

TEST_F(Paddle, ItemFlashRisesAndFalls) {
  TBar& p = Free();
  host.paddleLight[0].clear();
  p.SetEffect(1);
  // The light rises in five steps of 0.2 and falls in five of 0.18, down to 0.1. Twelve frames are
  // run so that a flash lasting longer than ten would show up as extra entries.
  for (int k = 0; k < 12; ++k) p.Update();
  const std::vector<float> expected = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.82f, 0.64f, 0.46f, 0.28f, 0.1f};
  ASSERT_EQ(host.paddleLight[0].size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(host.paddleLight[0][k], expected[k], 1e-5) << k;
}

TEST_F(Paddle, ExtraLifeKeepsTheEffectButFlashes) {
  TBar& p = Free();
  p.SetEffect(3);
  p.Update();
  host.paddleLight[0].clear();
  p.SetEffect(6);
  p.Update();
  EXPECT_EQ(p.effect, 3);
  EXPECT_EQ(p.width, 6000);
  EXPECT_EQ(p.speed, 600);
  EXPECT_EQ(host.paddleLight[0].size(), 1u) << "the flash started";
}

// Motion 0 leads from normal to long, 1 from normal to short and 2 from long to short; kMoBack is
// used for the opposite change, so 4 to 3 is motion 2 with kMoBack. A motion of -1 means the width
// stays the same and nothing may be played, and how is then not checked.
struct PoseCase {
  int from, to;
  int motion, how, width, speed;
};
class PaddlePose : public Paddle, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(PaddlePose, EffectChangePlaysItsMotion) {
  const PoseCase c = GetParam();
  TBar& p = Free();
  p.SetEffect(c.from);
  p.Update();
  // Drops the motion that the first effect has just played, so only the change under test is
  // counted.
  host.motions.clear();
  p.SetEffect(c.to);
  p.Update();
  ASSERT_EQ(host.motions.size(), c.motion < 0 ? 0u : 1u);
  if (c.motion >= 0) {
    EXPECT_EQ(host.motions[0].model, p.model);
    EXPECT_EQ(host.motions[0].motion, c.motion);
    EXPECT_EQ(host.motions[0].how, c.how);
  }
  EXPECT_EQ(p.width, c.width);
  EXPECT_EQ(p.speed, c.speed);
}
INSTANTIATE_TEST_SUITE_P(Table, PaddlePose,
                         ::testing::Values(PoseCase{0, 3, 0, kMoOnce, 6000, 600}, PoseCase{0, 4, 1, kMoOnce, 2000, 600},
                                           PoseCase{3, 4, 2, kMoOnce, 2000, 600}, PoseCase{4, 3, 2, kMoBack, 6000, 600},
                                           PoseCase{3, 1, 0, kMoBack, 4000, 300}, PoseCase{4, 2, 1, kMoBack, 4000, 1200},
                                           PoseCase{1, 5, -1, 0, 4000, 600}));

TEST_F(Paddle, VersusWithSmashOffLaunchesButNeverSwings) {
  KdSettings s;
  s.smash = 1;
  Playing(2, s);
  TBar& p = *game->paddles[0];
  host.pressed = kKdLeft;
  p.Update();
  EXPECT_EQ(game->balls[0]->state, 3) << "launched";
  // With smash on, these two buttons give the left paddle swings 3 and 2. Here both must leave
  // swing at 0, and sound 17, which goes with a swing, must not be heard.
  for (std::uint32_t b : {kKdLeft, kKdRight}) {
    host.pressed = b;
    p.Update();
    EXPECT_EQ(p.swing, 0);
  }
  EXPECT_EQ(std::count(host.se.begin(), host.se.end(), 17), 0);
}

TEST_F(Paddle, StartsWithTheKeptEffect) {
  Playing(0);
  game->keptEffect[0] = 4;
  delete game->paddles[0];
  // The pointer must be nulled before SetupStage, or the game would still hold the deleted paddle.
  // The new one has to come up short without an Update, and its motion is set with kMoHoldEnd
  // instead of being played with kMoOnce.
  game->paddles[0] = nullptr;
  host.motions.clear();
  game->SetupStage(0);
  const TBar& p = *game->paddles[0];
  EXPECT_EQ(p.width, 2000);
  ASSERT_EQ(host.motions.size(), 1u);
  EXPECT_EQ(host.motions[0].motion, 1);
  EXPECT_EQ(host.motions[0].how, kMoHoldEnd);
}

}  // namespace
