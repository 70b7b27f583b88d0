// The scene machine on a counting record: leaves and their fade, the same-call passage from the
// sub-menu step to the run step, repeated leaves, the scene light, the exit scene of the six-slot
// forms, refused scene numbers and tablespin's pending requests.
#include <gtest/gtest.h>

#include "engine/kit/kitscene.h"
#include "engine/kit/kitsheet.h"
#include "games/framework/app/shell.h"
#include "games/framework/scene/game.h"
#include "games/framework/tests/fw_test_module.h"

namespace {

using fwtest::events;

FwMachineRules Rules(FwMachine form, bool leavesAtOnce = false) {
  FwMachineRules r;
  r.form = form;
  r.playLeavesAtOnce = leavesAtOnce;
  return r;
}

// Runs the machine until it sits in the sub-menu state of `scene`.
void Reach(int scene) {
  gameLoop.nextScene = scene;
  gameLoop.state = kStateInit;
  playGame();  // switch
  playGame();  // enter
  ASSERT_EQ(gameLoop.currentScene, scene);
  ASSERT_EQ(gameLoop.state, kStateSubMenu);
}

// The second draw's alpha after one step.
float StepAlpha() {
  playGame();
  if (fwMachineRules().form == FwMachine::Twelve) sceneDrawSecond();
  else fwDrawSecond();
  return kitFadeAlpha;
}

class Leaving : public ::testing::TestWithParam<FwMachine> {};

TEST_P(Leaving, TenCountsThenLeaveSwitchEnter) {
  fwtest::install(Rules(GetParam()));
  Reach(kSceneTitle);
  for (int i = 0; i < 12; ++i) playGame();  // fade in fully
  ASSERT_EQ(gameLoop.fadeCounter, kFadeSteps);
  gameLoop.nextScene = kSceneControls;
  enterExitMode();
  events.clear();
  for (int call = 1; call <= 10; ++call) {
    EXPECT_FLOAT_EQ(StepAlpha(), float(10 - call) / 10.0f) << "call " << call;
    EXPECT_TRUE(events.empty()) << "call " << call;
  }
  playGame();
  EXPECT_EQ(events, (std::vector<std::string>{"leave 0"}));
  playGame();
  EXPECT_EQ(events, (std::vector<std::string>{"leave 0", "setup 3"}));
  playGame();
  EXPECT_EQ(events, (std::vector<std::string>{"leave 0", "setup 3", "enter 3"}));
}

TEST_P(Leaving, SecondLeaveKeepsTheFirstCounter) {
  fwtest::install(Rules(GetParam()));
  Reach(kSceneTitle);
  for (int i = 0; i < 12; ++i) playGame();
  enterExitMode();
  playGame();
  playGame();
  enterExitMode();
  EXPECT_EQ(gameLoop.fadeCounter, 8);
  EXPECT_EQ(gameLoop.state, kStateLeave);
}

INSTANTIATE_TEST_SUITE_P(Forms, Leaving, ::testing::Values(FwMachine::Twelve, FwMachine::SixExit7, FwMachine::SixExit6));

TEST(Leaving, PlayLeavesOnTheFirstCallWhereTheModuleSaysSo) {
  const struct {
    FwMachine form;
    bool atOnce;
    int callsToLeave;
  } cases[] = {
      {FwMachine::Twelve, true, 1},   // darts, tablespin, pebblo, bowling
      {FwMachine::SixExit7, true, 1},  // shooting
      {FwMachine::SixExit7, false, 11}, // block, digito
      {FwMachine::SixExit6, false, 11}, // veilrunner, card
  };
  for (const auto& c : cases) {
    fwtest::install(Rules(c.form, c.atOnce));
    Reach(kScenePlay);
    enterExitMode();
    events.clear();
    int calls = 0;
    while (events.empty() && calls < 20) playGame(), ++calls;
    EXPECT_EQ(calls, c.callsToLeave) << int(c.form) << " " << c.atOnce;
    EXPECT_EQ(events, (std::vector<std::string>{"leave 2"}));
  }
}

TEST(Machine, StartStepAndInitGameReachTheRunStepInTheSameCall) {
  fwtest::install(Rules(FwMachine::Twelve));
  Reach(kScenePlay);
  events.clear();
  playGame();
  EXPECT_EQ(events, (std::vector<std::string>{"submenu 2", "start 2", "run 2"}));
  EXPECT_EQ(gameLoop.state, kStateRun);
  EXPECT_EQ(gameLoop.enterMark, 1);
  EXPECT_EQ(gameLoop.sceneLight, 1);
}

TEST(Machine, TwelveSlotLeaveClearsTheSceneLightBeforeTheNextSetUp) {
  fwtest::install(Rules(FwMachine::Twelve));
  Reach(kScenePlay);
  playGame();  // initGame sets the flag
  ASSERT_EQ(gameLoop.sceneLight, 1);
  gameLoop.nextScene = kSceneTitle;
  enterExitMode();
  for (int i = 0; i < 11; ++i) playGame();  // ten fade steps, then the leave
  EXPECT_EQ(fwtest::lightUpdates, 1);
  EXPECT_EQ(gameLoop.sceneLight, 0);
  gameLoop.sceneLight = 1;  // a play callback may set it again before the switch
  playGame();
  EXPECT_EQ(fwtest::lightAtSetup.back(), 0);
  EXPECT_EQ(gameLoop.currentScene, kSceneTitle);
}

TEST(Machine, SixSlotExitSceneOnlySetsTheSceneNumber) {
  fwtest::install(Rules(FwMachine::SixExit7));
  Reach(kSceneTitle);
  GameSceneRecord* title = gameLoop.record;
  gameLoop.nextScene = kSceneExit7;
  enterExitMode();
  for (int i = 0; i < 12; ++i) playGame();
  EXPECT_EQ(gameLoop.currentScene, kSceneExit7);
  EXPECT_EQ(gameLoop.record, title);
  EXPECT_EQ(gameLoop.nextScene, kSceneExit7);
  EXPECT_EQ(fwtest::lightAtSetup.size(), 1u);  // no set-up ran for scene 7
}

TEST(Machine, FirstPassSwitchesToTheStartUpScene) {
  fwtest::install(Rules(FwMachine::Twelve));
  playGame();
  EXPECT_EQ(gameLoop.currentScene, kSceneStartUp);
  EXPECT_EQ(gameLoop.nextScene, kSceneSetup);
  EXPECT_EQ(gameLoop.state, kStateEnter);
}

TEST(Machine, SceneNumbersOutsideTheTableAreRefused) {
  for (FwMachine form : {FwMachine::Twelve, FwMachine::SixExit6}) {
    fwtest::install(Rules(form));
    Reach(kSceneTitle);
    GameSceneRecord* title = gameLoop.record;
    for (int scene : {-1, 8, 1000}) {
      setGameScene(scene);
      EXPECT_EQ(gameLoop.record, title);
      EXPECT_EQ(gameLoop.currentScene, kSceneTitle);
    }
  }
}

TEST(Tablespin, RequestLeavesTheSceneWithTheFadeRuleOfPlay) {
  FwMachineRules r = Rules(FwMachine::Twelve, true);
  r.requestVariant = true;
  fwtest::install(r);
  Reach(kSceneTitle);
  gameLoop.pendingScene = kSceneControls;
  requestScene();
  EXPECT_EQ(gameLoop.state, kStateLeave);
  EXPECT_EQ(gameLoop.fadeCounter, kFadeSteps);
  EXPECT_EQ(gameLoop.nextScene, kSceneControls);
  EXPECT_EQ(gameLoop.pendingScene, -1);
  gameLoop.pendingScene = kSceneTitle;
  requestScene();  // refused during a leave
  EXPECT_EQ(gameLoop.pendingScene, kSceneTitle);
}

TEST(Tablespin, RequestPendingWhileEnteringIsTakenOnTheNextPass) {
  FwMachineRules r = Rules(FwMachine::Twelve, true);
  r.requestVariant = true;
  fwtest::install(r);
  Reach(kSceneTitle);
  gameLoop.nextScene = kScenePlay;
  gameLoop.state = kStateInit;
  playGame();  // switch to play; the enter is due next
  gameLoop.pendingScene = kSceneTitle;  // the watchdog asks for the title now
  for (int i = 0; i < 4; ++i) playGame();
  EXPECT_EQ(gameLoop.pendingScene, -1);
  EXPECT_EQ(gameLoop.currentScene, kSceneTitle);
  EXPECT_EQ(gameLoop.state, kStateSubMenu);
}

TEST(Tablespin, RunAndHoldCounters) {
  FwMachineRules r = Rules(FwMachine::Twelve, true);
  r.requestVariant = true;
  fwtest::install(r);
  Reach(kScenePlay);
  playGame();  // start step, initGame, first run step
  EXPECT_EQ(gameLoop.sceneLight, 15);
  EXPECT_EQ(gameLoop.runFrames, 1);
  gameLoop.holdCounter = 2;
  playGame();
  playGame();
  EXPECT_EQ(gameLoop.runFrames, 1);
  playGame();
  EXPECT_EQ(gameLoop.runFrames, 2);
}

}  // namespace

namespace {

bool gObjectExists = false;
bool ObjectExists() { return gObjectExists; }

TEST(DrawPasses, FirstDrawAlphaRules) {
  const struct {
    FwMachine form;
    bool shooting;
    int current, next;
    bool object;
    float alpha;  // with the fade counter at 4
  } cases[] = {
      {FwMachine::SixExit7, false, kSceneTitle, kSceneExit7, true, 0.4f},  // block, digito: fades before the exit
      {FwMachine::SixExit7, false, kSceneTitle, kScenePlay, true, 1.0f},
      {FwMachine::SixExit6, false, kSceneTitle, kSceneExit, true, 0.4f},   // veilrunner, card
      {FwMachine::SixExit7, true, kSceneTitle, kSceneExit7, true, 0.4f},   // shooting
      {FwMachine::SixExit7, true, kSceneTitle, kScenePlay, true, 0.4f},
      {FwMachine::SixExit7, true, kScenePlay, kSceneTitle, false, 0.0f},   // play before its object
      {FwMachine::SixExit7, true, kScenePlay, kSceneTitle, true, 1.0f},
      {FwMachine::SixExit7, true, kSceneTitle, kSceneTitle, false, 1.0f},
  };
  fwSetPlayObjectQuery(ObjectExists);
  for (const auto& c : cases) {
    FwMachineRules r = Rules(c.form);
    r.shootingAlpha = c.shooting;
    fwtest::install(r);
    gameLoop.record = &sceneTable[c.current];
    gameLoop.currentScene = c.current;
    gameLoop.nextScene = c.next;
    gameLoop.fadeCounter = 4;
    gObjectExists = c.object;
    fwDrawFirst();
    EXPECT_FLOAT_EQ(kitFadeAlpha, c.alpha) << c.shooting << " " << c.current << "->" << c.next;
  }
  fwSetPlayObjectQuery(nullptr);
  kitFadeAlpha = 1.0f;
}

TEST(Logs, DartsLogsTheSubMenuOncePerVisit) {
  FwMachineRules r = Rules(FwMachine::Twelve);
  r.logs = FwMachineRules::Darts;
  fwtest::install(r);
  testing::internal::CaptureStderr();
  Reach(kSceneTitle);
  for (int i = 0; i < 5; ++i) playGame();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "GAME_INIT_MODE\nGAME_EXIT_GAME\nGAME_SUBMENU\n");
}

// A record asking for quiet entering (the dice game) leaves out the scene-light update and the
// second draw on the pass that switched scenes, where the new scene is set up but not entered; the
// pass after draws again, and other records draw on every pass.
TEST(Machine, QuietEnteringSkipsOnlyThePassBeforeTheEnter) {
  for (bool quiet : {false, true}) {
    fwtest::install(Rules(FwMachine::Twelve));
    FwModule record = fwtest::module();
    record.quietEnter = quiet;
    fwSetModule(&record);
    gameLoop.nextScene = kScenePlay;
    gameLoop.state = kStateInit;
    playGame();  // switch
    EXPECT_EQ(fwPassDrawsSecond(), !quiet) << quiet;
    playGame();  // enter
    EXPECT_TRUE(fwPassDrawsSecond()) << quiet;
    fwSetModule(&fwtest::module());
  }
}

}  // namespace
