// Ships: movement, wrap and bump, the two-step nose and fire repeat, the knock-out and blinking
// re-entry; shots against enemies and shells against ships.
#include <gtest/gtest.h>

#include "games/shooting/tests/stg_fixture.h"

namespace {

// A ship in play at x.
StgPlayer& Playing(StgFixture& f, int index, float x) {
  StgPlayer& ship = *f.game->players[index];
  ship.Start();
  // Start alone would leave the ship outside normal play, so state 2 is set by hand. In these
  // cases 1 is entering, 2 in play and 3 knocked out.
  ship.state = 2;
  ship.position[0] = x;
  ship.position[2] = -5.5f;
  return ship;
}

TEST(Ships, MoveWrapsAtTheFieldEdge) {
  struct Case {
    // A ship moves 0.5 a frame on a field from -11 to 11, and leaving one side takes off the full
    // width of 22: 10.8 + 0.5 = 11.3 becomes -10.7. Left and right together cancel out.
    float x;
    std::uint32_t held;
    float after;
  } cases[] = {{10.8f, kStgRight, -10.7f}, {-10.8f, kStgLeft, 10.7f}, {0, kStgLeft | kStgRight, 0},
               {2, kStgLeft, 1.5f}};
  for (const Case& c : cases) {
    StgFixture f;
    StgPlayer& ship = Playing(f, 0, c.x);
    ship.Update({c.held, 0});
    EXPECT_NEAR(ship.position[0], c.after, 1e-5) << c.x;
  }
}

TEST(Ships, TwoShipsBumpApart) {
  struct Case {
    // The step ends at 0.3 instead of 0.5 because the ships may come no closer than 1.2. In the
    // last case that distance is measured across the field's edge: from 10.8 to -10 is 1.2 the
    // short way round.
    float mover, other;
    std::uint32_t held;
    float moved;  // the mover's step before the bump
  } cases[] = {{0, 1.5f, kStgRight, 0.3f}, {1.5f, 0, kStgLeft, -0.3f}, {10.5f, -10.0f, kStgRight, 0.3f}};
  for (const Case& c : cases) {
    StgFixture f(1);
    StgPlayer& mover = Playing(f, 0, c.mover);
    StgPlayer& other = Playing(f, 1, c.other);
    mover.Update({c.held, 0});
    EXPECT_NEAR(mover.position[0], c.mover + c.moved, 1e-5);
    const float afterStep = mover.position[0];
    // No button is held, so what still moves the ships is the bump. Each is pushed 0.55 away from
    // the other: in the first case the mover goes from 0.3 to -0.25 and the other from 1.5 to
    // 2.05.
    for (int frame = 0; frame < 12; ++frame) {
      mover.Update({0, 0});
      other.Update({0, 0});
    }
    const float sign = c.moved > 0 ? 1.0f : -1.0f;
    float back = afterStep - sign * 0.55f;
    if (back > 11) back -= 22;
    EXPECT_NEAR(mover.position[0], back, 1e-4) << c.mover << " has moved on: " << mover.position[0];
    float pushed = c.other + sign * 0.55f;
    EXPECT_NEAR(other.position[0], pushed, 1e-4);
    EXPECT_EQ(mover.knockSpeed, 0);
  }
}

// Frames (from 1) on which a shot left while `held` was held, and the nose after each frame.
std::vector<int> FireFrames(StgFixture& f, StgPlayer& ship, std::uint32_t held, int frames, std::vector<int>* noses) {
  std::vector<int> fired;
  for (int frame = 1; frame <= frames; ++frame) {
    // A shot is noticed by its sound, counted before and after the update.
    const int before = f.world.Count(kSeShipFire);
    ship.Update({held, 0});
    if (f.world.Count(kSeShipFire) != before) fired.push_back(frame);
    noses->push_back(ship.aim);
  }
  return fired;
}

// The world's model of ship `index`.
const FakeModel& ShipModel(const StgFixture& f, int index) {
  for (const FakeModel& m : f.world.models) {
    if (m.kind == StgTemplate::Ship && m.index == index) return m;
  }
  // Reached only if the ship has no model: -1 turns into a huge index and at() throws, which fails
  // the test.
  return f.world.models.at(-1);
}

TEST(Ships, HoldingCircleFiresOnTheSecondFrameThenEveryFour) {
  StgFixture f;
  StgPlayer& ship = Playing(f, 0, 0);
  std::vector<int> noses;
  const std::vector<int> fired = FireFrames(f, ship, kStgCircle, 12, &noses);
  // The nose turns 15 degrees a frame and the shot waits until it stands at 30, hence the second
  // frame; then one leaves every four frames while the button is held.
  EXPECT_EQ(fired, (std::vector<int>{2, 6, 10}));
  EXPECT_EQ(noses[0], 15);
  EXPECT_EQ(noses[1], 30);
  EXPECT_EQ(f.world.Count(kSeShipFire), 3);
  std::vector<int> after;
  FireFrames(f, ship, 0, 3, &after);
  // After release the nose swings back by the same steps and stays at 0.
  EXPECT_EQ(after, (std::vector<int>{15, 0, 0}));
}

TEST(Ships, FireButtonWhileAShotIsPendingIsIgnored) {
  StgFixture f;
  StgPlayer& ship = Playing(f, 0, 0);
  ship.Update({kStgCircle, 0});  // nose 15, the shot toward +x waits
  ship.Update({kStgTriangle, 0});
  int flying = 0;
  for (StgShot* shot : ship.shots) {
    if (shot->state == 2) {
      ++flying;
      // The shot that leaves is the one circle asked for, at heading 30; triangle neither turns it
      // nor queues another.
      EXPECT_EQ(shot->heading, 30);
    }
  }
  EXPECT_EQ(flying, 1);
  EXPECT_EQ(ship.pending, 0);
}

TEST(Ships, KnockOutAndBlinkingReEntry) {
  StgFixture f;
  StgPlayer& ship = Playing(f, 0, 0);
  ship.Hit();
  EXPECT_EQ(f.game->score[0], 0) << "a ship hit scores nothing";
  EXPECT_EQ(f.world.explosions, 1);
  const FakeModel& model = ShipModel(f, 0);
  // The ship fades by 0.2 a frame and is gone on the sixth, though the knock-out lasts 46 frames.
  const float fades[6] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
  int frames = 0;
  while (ship.state == 3) {
    ship.Update({0, 0});
    if (frames < 6) {
      EXPECT_NEAR(model.alpha, fades[frames], 1e-5) << frames;
    }
    ++frames;
  }
  EXPECT_EQ(frames, 46);
  EXPECT_EQ(f.world.Count(kSeReEntry), 1);
  // The invincibility is already set when the ship starts to enter, so the 7 frames of entering
  // are covered before the blinking is counted.
  EXPECT_EQ(ship.invincible, 1);
  int entering = 0;
  while (ship.state == 1) {
    ship.Update({0, 0});
    ++entering;
  }
  EXPECT_EQ(entering, 7);
  int invincible = 0;
  bool hidden = false;
  while (ship.invincible) {
    ship.Update({0, 0});
    // Blinking sets the alpha to 0 on some frames; one such frame is enough here.
    hidden |= model.alpha == 0;
    ++invincible;
  }
  EXPECT_EQ(invincible, 91) << "90 blinking frames, the 91st ends the invincibility";
  EXPECT_TRUE(hidden);
  // The blinking must end on a visible frame, or the ship would stay hidden in play.
  EXPECT_EQ(model.alpha, 1);
}

TEST(Shots, ShellsPassInvincibleAndEnteringShips) {
  struct Case {
    int state, invincible;
    // Only a ship in play without invincibility can be hit; an entering one is spared even with
    // the flag at 0.
    bool hit;
  } cases[] = {{2, 0, true}, {2, 1, false}, {1, 0, false}};
  for (const Case& c : cases) {
    StgFixture f;
    StgPlayer& ship = Playing(f, 0, 0);
    ship.state = c.state;
    ship.invincible = c.invincible;
    const float at[3] = {0, 0, -4.0f};
    f.game->enemies->Shoot(at, 0);
    // Twelve frames give the shell time to get from z -4 to the ship at -5.5.
    for (int frame = 0; frame < 12; ++frame) f.game->enemies->Update();
    EXPECT_EQ(ship.state == 3, c.hit) << c.state << c.invincible;
  }
}

TEST(Shots, AShotHitsOneOfTwoEnemiesOnItsPath) {
  StgFixture f;
  StgEnemyManager& m = *f.game->enemies;
  // Both enemies stand at x 0 in the shot's path, 0.3 apart, so that a shot which went on after
  // its first hit could take both.
  for (int i : {0, 1}) {
    m.enemy[i].Spawn(&f.world, 0, 1, 0, 1);
    m.enemy[i].state = 2;
    m.enemy[i].position[0] = 0;
  }
  m.remaining = 12;
  m.enemy[0].position[2] = 0.5f;
  m.enemy[1].position[2] = 0.2f;  // nearer the shot: the higher index before the first hit point
  StgShot& shot = *f.game->players[0]->shots[0];
  const float from[3] = {0, 0, -0.8f};
  shot.Launch(from, 0);
  shot.Update();
  shot.Update();
  // The nearer enemy is hit although its index is higher, so distance decides and not the order of
  // the array. The shot is spent with it, and the score counts a single kill of 100.
  EXPECT_EQ(m.enemy[1].state, 3);
  EXPECT_EQ(m.enemy[0].state, 2);
  EXPECT_EQ(shot.state, 3);
  EXPECT_EQ(f.game->score[0], 100);
}

}  // namespace
