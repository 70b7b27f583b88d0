// The common scenes' steps: the title's cursor and confirm, the controls screen's cancel, the
// credits scene's draw and the timed picture scene's length.
#include <gtest/gtest.h>

#include "engine/kit/kitpad.h"
#include "engine/kit/kitscene.h"
#include "games/framework/menu/padrepeat.h"
#include "games/framework/scene/scenes.h"
#include "games/framework/tests/fw_test_module.h"

namespace {

constexpr std::uint32_t kUp = 0x10, kDown = 0x40;

// Makes `scene` current with the framework's own set-up and puts the machine in its sub-menu state.
void Enter(int scene, void (*setup)()) {
  gameLoop.record = &sceneTable[scene];
  gameLoop.currentScene = scene;
  setup();
  gameLoop.state = kStateEnter;
  playGame();
}

void Pad(std::uint32_t held, std::uint32_t pressed) {
  kitPadRecords[0].held = held;
  kitPadRecords[0].pressed = pressed;
}

TEST(Title, CursorWrapsAndConfirmIgnoresTheDirection) {
  fwtest::install(FwMachineRules{});
  titleCursor = 0;
  repeatWait = repeatCode = 0;
  Enter(kSceneTitle, enterTitleScene);
  Pad(kUp, kUp);
  playGame();
  EXPECT_EQ(titleCursor, 2);
  Pad(0, 0);
  playGame();
  Pad(kDown, kDown);
  playGame();
  EXPECT_EQ(titleCursor, 0);
  Pad(0, 0);
  playGame();
  Pad(kDown, kDown | kPadCircle);
  playGame();
  EXPECT_EQ(titleCursor, 0);
  EXPECT_EQ(gameLoop.state, kStateLeave);
  EXPECT_EQ(gameLoop.nextScene, kSceneSetup);
}

TEST(Title, ItemsLeadToSetupControlsAndTheFormsExit) {
  const struct {
    FwMachine form;
    int item, next;
  } cases[] = {
      {FwMachine::Twelve, 1, kSceneControls},
      {FwMachine::Twelve, 2, kSceneExit},
      {FwMachine::SixExit7, 2, kSceneExit7},
      {FwMachine::SixExit6, 2, kSceneExit},
  };
  for (const auto& c : cases) {
    FwMachineRules rules;
    rules.form = c.form;
    fwtest::install(rules);
    titleCursor = c.item;
    Enter(kSceneTitle, enterTitleScene);
    Pad(0, kPadCircle);
    playGame();
    EXPECT_EQ(gameLoop.nextScene, c.next) << int(c.form) << " item " << c.item;
  }
}

TEST(Controls, OnlyCrossReturnsToTheTitle) {
  fwtest::install(FwMachineRules{});
  Enter(kSceneControls, enterScene3);
  Pad(0, kPadCircle);
  playGame();
  EXPECT_EQ(gameLoop.state, kStateSubMenu);
  Pad(0, kPadCross);
  playGame();
  EXPECT_EQ(gameLoop.state, kStateLeave);
  EXPECT_EQ(gameLoop.nextScene, kSceneTitle);
}

int creditsDraws = 0;
void CountCreditsDraw() { ++creditsDraws; }

// The credits scene's second draw pass draws the module's own credits where it has them, in either
// slot form, and the framework's screen where it has none; CROSS leaves as on the controls screen.
TEST(Credits, SecondDrawIsTheModulesOwnWhereItHasOne) {
  for (const FwMachine form : {FwMachine::Twelve, FwMachine::SixExit7}) {
    FwMachineRules rules;
    rules.form = form;
    fwtest::install(rules);
    FwModule own = fwtest::module();
    own.hooks.creditsDraw = CountCreditsDraw;
    fwSetModule(&own);
    creditsDraws = 0;
    Enter(kSceneCredits, enterScene4);
    // The twelve-slot form draws through the kit's scene pass, the six-slot forms their own.
    if (form == FwMachine::Twelve) sceneDrawSecond();
    else fwDrawSecond();
    EXPECT_EQ(creditsDraws, 1) << int(form);
    Pad(0, kPadCross);
    playGame();
    EXPECT_EQ(gameLoop.nextScene, kSceneTitle) << int(form);
    fwSetModule(&fwtest::module());
  }
  fwtest::install(FwMachineRules{});
  Enter(kSceneCredits, enterScene4);
  const SceneCallback frameworks = gameLoop.record->slot[kSlotDrawSecond12];
  EXPECT_NE(frameworks, nullptr);
  EXPECT_NE(frameworks, CountCreditsDraw);
}

TEST(TimedPicture, NinetyStepsThenTheFadeAndTheTitleBgm) {
  FwMachineRules rules;
  rules.form = FwMachine::SixExit7;
  fwtest::install(rules);
  Pad(0, 0);
  Enter(kSceneExit, enterScene6);
  EXPECT_EQ(timedSceneFrames, 0);
  int steps = 0;
  while (gameLoop.state == kStateSubMenu && steps < 200) playGame(), ++steps;
  EXPECT_EQ(steps, 90);
  EXPECT_EQ(gameLoop.nextScene, kSceneTitle);
  fwtest::sound.clear();
  for (int i = 0; i < 10; ++i) playGame();
  EXPECT_TRUE(fwtest::sound.empty());
  playGame();  // the leave starts the title BGM
  EXPECT_EQ(fwtest::sound, (std::vector<std::string>{"load bgm_a", "play 11 1"}));
}

}  // namespace
