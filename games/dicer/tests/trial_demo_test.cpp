// TRIAL's demonstrations in-process over the real field rules and the recorded engine, driven a
// frame at a time from the TRIAL menu's replay list: each plays its stored inputs and spawn
// schedule at the slow timings to the score its header stores, the second with both walkers on
// one console; circle skips; the list comes back without a result screen.
#include <cstring>

#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/field/field.h"
#include "games/dicer/modes/trial_mode.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/tests/fixture.h"
#include "games/dicer/tests/trial_menu_test.h"
#include "games/dicer/trial/demo.h"

using namespace dicer_test;

namespace {

constexpr int kPhasePlay = 1;

class TrialDemos : public TrialMenuTest {
 protected:
  // From the TRIAL menu's first item down to REPLAY, into the list, onto slot `slot` (0 or 1),
  // CIRCLE; the round starts on the next frame.
  static void StartDemo(int slot) {
    for (int i = 0; i < 3; ++i) Press(kPadDown);
    Press(kPadCircle);
    Frames(40);
    if (slot == 1) Press(kPadRight);
    Press(kPadCircle);
  }
  static int FramesUntil(bool (*done)(), int limit) {
    int n = 0;
    while (!done() && n < limit) Frame(), ++n;
    return n;
  }
  static bool Playing() { return roundPhase == kPhasePlay; }
  static bool InMenu() { return gameState == kStateSubMenu; }
  static void PlaysToItsStoredScore(int n);
  static int StoredScore(int n) {
    std::int32_t v;
    std::memcpy(&v, kTrialDemos[n].image + 96, 4);
    return v;
  }
};

}  // namespace

// Demonstration n from the list to its end and back on the list.
void TrialDemos::PlaysToItsStoredScore(int n) {
  StartDemo(n);
  FramesUntil(Playing, 200);
  ASSERT_TRUE(Playing());
  EXPECT_EQ(trialFlow.playKind, kPlayDemo);
  EXPECT_EQ(trialFlow.seed, kDemoSeeds[n]);
  EXPECT_EQ(fieldContext.timing[0], kDiceTimingSlow[0]) << "slow motion";
  EXPECT_EQ(walkers[0].speed, kDemoSpeedValue);
  EXPECT_EQ(hudMode.trialDemo, 1) << "its clock counts at 60 frames a second";
  EXPECT_EQ(walkers[1].state != kWalkerOut, kDemoPlayers[n] == 2) << "the second walker plays only in the second";
  FramesUntil([] { return !Playing(); }, 12000);
  EXPECT_EQ(trialFlow.frames, 10800);
  EXPECT_EQ(TrialRetStatus(3, TrialValues()), StoredScore(n));
  FramesUntil(InMenu, 600);
  ASSERT_TRUE(InMenu());
  EXPECT_EQ(trialFlow.resultStep, kResultNone) << "no result screen after a demonstration";
  EXPECT_EQ(trialFlow.subScreen, kTrialReplays) << "back on the list";
}

TEST_F(TrialDemos, TheFirstPlaysToTheScoreItsHeaderStores) { PlaysToItsStoredScore(0); }

// The second is a round of two on one console: both walkers from their own tracks, the scores summed.
TEST_F(TrialDemos, TheSecondPlaysBothWalkersToTheirSummedScore) {
  PlaysToItsStoredScore(1);
  EXPECT_GT(walkers[1].score, 0) << "the second walker scored";
}

TEST_F(TrialDemos, CircleSkipsIt) {
  StartDemo(0);
  FramesUntil(Playing, 200);
  Frames(300);
  Press(kPadCircle);
  EXPECT_FALSE(Playing());
  FramesUntil(InMenu, 600);
  EXPECT_TRUE(InMenu());
  EXPECT_EQ(trialFlow.subScreen, kTrialReplays);
  EXPECT_LT(trialFlow.frames, 10800);
  // A round played after it counts its clock at 30 frames a second again.
  Frames(40);
  Press(kPadCross);
  Frames(40);
  for (int i = 0; i < 2; ++i) Press(kPadUp);  // REPLAY to LIMITED
  Press(kPadCircle);
  Press(kPadCircle);
  FramesUntil(Playing, 200);
  EXPECT_EQ(trialFlow.playKind, kPlayNormal);
  EXPECT_EQ(hudMode.trialDemo, 0);
}
