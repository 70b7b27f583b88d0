// WARS's attack shots: a full pool refuses, the size and tint from the damage, the timing of one
// shot from its start to its free record, even and odd records swinging to opposite sides, one hit
// cue for a frame of hits, and an attack's damage that waits for its shot (or counts at once when
// no shot is free).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "games/dicer/field/tests/harness.h"
#include "games/dicer/wars/shots.h"
#include "games/dicer/wars/wars.h"

namespace {

struct Landing {
  int target, damage;
};
std::vector<Landing> landings;
int hitCues = 0;

// A flat projection: world x, z in thousands become screen x, y.
void Project(const float* world, float* screen) {
  screen[0] = world[0] / 10.0f;
  screen[1] = world[2] / 10.0f;
}

void Fresh() {
  FieldTestReset({.modeKind = kFieldWars, .width = 10, .height = 10, .walkers = 5, .records = 100});
  AttackFlyReset();
  landings.clear();
  hitCues = 0;
  shotHooks = ShotHooks{};
  shotHooks.project = Project;
  shotHooks.cue = [](int cue) { hitCues += cue == 29 ? 1 : 0; };
  shotHooks.land = [](int target, int damage) { landings.push_back({target, damage}); };
  DicePlace(0, 2, 2, 0x123, 0);
  PutWalker(1, 8, 8);
}

TEST(WarsShots, FullPoolRefusesAndChangesNothing) {
  Fresh();
  for (int i = 0; i < kShots; ++i) ASSERT_EQ(AttackFlyStart(0, 0, 1, 3), 1) << i;
  AttackShot before[kShots];
  std::memcpy(before, attackShots, sizeof before);
  EXPECT_EQ(AttackFlyStart(0, 0, 1, 3), 0);
  EXPECT_EQ(std::memcmp(before, attackShots, sizeof before), 0);
}

TEST(WarsShots, SizeAndWhitenessFromTheDamage) {
  struct Case {
    int damage;
    float scale;
    bool white;
  };
  const Case cases[] = {{1, 0.325f, false}, {7, 1.075f, false}, {8, 1.2f, true}, {22, 2.95f, true}, {23, 3.0f, true}, {98, 3.0f, true}};
  for (const Case& c : cases) {
    Fresh();
    AttackFlyStart(0, 0, 1, c.damage);
    AttackFlyUpdate();
    AttackFlyUpdate();
    EXPECT_FLOAT_EQ(attackShots[0].scale, c.scale) << c.damage;
    EXPECT_EQ(attackShots[0].whiteness >= 1.0f, c.white) << c.damage;
  }
}

TEST(WarsShots, TimingFromStartToFree) {
  Fresh();
  AttackFlyStart(0, 0, 1, 5);
  std::vector<int> states;
  for (int call = 1; call <= 73; ++call) {
    AttackFlyUpdate();
    states.push_back(attackShots[0].state);
    EXPECT_EQ(landings.size(), call < 47 ? 0u : 1u) << call;
  }
  EXPECT_EQ(states[1], kShotWaiting) << "calls 1-2 set it up";
  EXPECT_EQ(states[3], kShotWaiting);
  EXPECT_EQ(states[4], kShotFlying) << "the fifth call switches to flying";
  EXPECT_EQ(states[44], kShotFlying);
  EXPECT_EQ(states[45], kShotArriving) << "call 46 ends the flight";
  EXPECT_EQ(states[46], kShotHit) << "call 47 hits";
  EXPECT_EQ(states[70], kShotHit);
  EXPECT_EQ(states[71], kShotFree) << "call 72 frees";
  ASSERT_EQ(landings.size(), 1u);
  EXPECT_EQ(landings[0].target, 1);
  EXPECT_EQ(landings[0].damage, 5);
}

// Seen from the line between the die and the target, shot 0 swings out to one side, shot 1 to the
// other; both near the target before they land.
TEST(WarsShots, EvenAndOddSwingToOppositeSides) {
  Fresh();
  AttackFlyStart(0, 0, 1, 5);
  AttackFlyStart(0, 0, 1, 5);
  float t[2];
  Project(walkers[1].position, t);
  for (int call = 0; call < 15; ++call) AttackFlyUpdate();
  const auto side = [&](const AttackShot& s) {
    return (t[0] - s.start[0]) * (s.position[1] - s.start[1]) - (t[1] - s.start[1]) * (s.position[0] - s.start[0]);
  };
  EXPECT_LT(side(attackShots[0]) * side(attackShots[1]), 0.0f);
  for (int call = 15; call < 45; ++call) AttackFlyUpdate();
  const float far = std::hypot(t[0] - attackShots[0].start[0], t[1] - attackShots[0].start[1]);
  for (int i = 0; i < 2; ++i) {
    const float left = std::hypot(attackShots[i].position[0] - t[0], attackShots[i].position[1] - t[1]);
    EXPECT_LT(left, 0.1f * far) << i << ": 300/325 of the way in the last approach step";
  }
}

TEST(WarsShots, HitsInOneFramePlayTheCueOnce) {
  Fresh();
  for (int i = 0; i < 3; ++i) AttackFlyStart(0, 0, 1, 2);
  for (int call = 0; call < 47; ++call) AttackFlyUpdate();
  EXPECT_EQ(landings.size(), 3u);
  EXPECT_EQ(hitCues, 1);
}

// The attack's damage waits for the shot, and counts at once when no shot is free.
TEST(WarsShots, DamageWaitsForTheShot) {
  Fresh();
  warsRound = WarsRound{};
  for (int n = 0; n < 2; ++n) walkers[n].life = 99, walkers[n].state = kWalkerNormal;
  for (int n = 2; n < kWarsSlots; ++n) walkers[n].state = kWalkerOut;
  warsHooks = WarsHooks{};
  warsHooks.shotStart = AttackFlyStart;
  shotHooks.land = WRshotLands;
  WRattackSend(0, 10, 0, kNoWalker);
  EXPECT_EQ(warsRound.pending[1], 0) << "still flying";
  for (int call = 0; call < 47; ++call) AttackFlyUpdate();
  EXPECT_EQ(warsRound.pending[1], -10);
  for (int i = 0; i < kShots; ++i) AttackFlyStart(0, 0, 1, 1);
  WRattackSend(0, 4, 0, kNoWalker);
  EXPECT_EQ(warsRound.pending[1], -14) << "no shot free: at once";
}

}  // namespace
