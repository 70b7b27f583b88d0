// The common scenes' steps: the title's cursor and confirm, the controls screen's cancel and the
// timed picture scene's length.
#include <gtest/gtest.h>

#include "engine/kit/kitpad.h"
#include "games/framework/padrepeat.h"
#include "games/framework/scenes.h"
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
