// The manual's topic menu in-process: when the lists take input, the cursor's wrap, the lists the
// topics open and the way back, and the pages the RULE rows start.
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/manual/manual_mode.h"
#include "games/dicer/tests/fixture.h"
#include "games/dicer/tests/sub_menu_test.h"

using namespace dicer_test;

namespace {

void ManualStep() { modeRecords[kModeManual].subMenu(); }

class Manual : public SubMenuTest<ManualStep> {
 protected:
  void SetUp() override {
    Reset();
    ResetShell();
    soundLoad(kCommonList);
    MNinitMode();
    modeRecord = &modeRecords[kModeManual];
    modeRecords[kModeManual].subMenuInit();
    gameState = kStateSubMenu;
  }
  // The topic list settled, then topic `topic`'s list opened and settled.
  void OpenTopic(int topic) {
    Frames(35);
    manualMenu.cursor[0] = topic;
    Frame(kPadCircle);
    Frames(34 + 35);
    ASSERT_EQ(manualMenu.list, topic + 1);
  }
};

}  // namespace

// A list takes its first input once its rows have slid in: on frame 35 of lists 0 and 1, 30 of
// list 2 and 20 of lists 3 and 4 (DOWN is the probe).
TEST_F(Manual, InputWaitsForTheRowsToSlideIn) {
  struct Case {
    int list, frame;
  } const cases[] = {{0, 35}, {1, 35}, {2, 30}, {3, 20}, {4, 20}};
  for (const Case& c : cases) {
    for (int frame : {c.frame - 1, c.frame}) {
      SCOPED_TRACE(testing::Message() << "list " << c.list << " frame " << frame);
      SetUp();
      if (c.list > 0) {
        Frames(35);
        manualMenu.cursor[0] = c.list - 1;
        Frame(kPadCircle);
        Frames(34);
        ASSERT_EQ(manualMenu.list, c.list);
        ASSERT_EQ(manualMenu.openFrames, 0);
      }
      Frames(frame - 1);
      Frame(kPadDown);
      EXPECT_EQ(manualMenu.cursor[c.list], frame == c.frame ? 1 : 0);
    }
  }
}

TEST_F(Manual, CursorWrapsOverExit) {
  Frames(35);
  Press(kPadUp);
  EXPECT_EQ(manualMenu.cursor[0], 5) << "UP on RULE gives EXIT";
  Frames(10);  // past the cue's cooldown
  Press(kPadDown);
  EXPECT_EQ(manualMenu.cursor[0], 0) << "DOWN on EXIT gives RULE";
  EXPECT_EQ(Cues(3), 2);
  OpenTopic(3);  // TIPS: DICE, KEY, EXIT
  Press(kPadUp);
  EXPECT_EQ(manualMenu.cursor[4], 2);
}

// CROSS, or CIRCLE on EXIT, in a topic's list goes back to the topics with the cursor on that topic.
TEST_F(Manual, SubListReturnsToItsTopic) {
  for (int topic = 0; topic < 4; ++topic) {
    for (bool onExit : {false, true}) {
      SCOPED_TRACE(testing::Message() << "topic " << topic << (onExit ? " EXIT" : " CROSS"));
      SetUp();
      OpenTopic(topic);
      if (onExit) Press(kPadUp);
      Frame(onExit ? kPadCircle : kPadCross);
      Frames(34);
      EXPECT_EQ(manualMenu.list, 0);
      EXPECT_EQ(manualMenu.cursor[0], topic);
      EXPECT_EQ(gameState, kStateSubMenu);
    }
  }
}

TEST_F(Manual, ExitAndCrossLeaveForTheMainMenu) {
  for (std::uint32_t key : {kPadCircle, kPadCross}) {
    SetUp();
    Frames(35);
    manualMenu.cursor[0] = 5;
    Frame(key);
    EXPECT_EQ(gameState, kStateChange) << key;
    EXPECT_EQ(nextModeKind, kModeMenu) << key;
    EXPECT_EQ(Cues(1), 1) << key;
  }
}

// Each RULE row starts its page kind (with cue 0) through the game's page start.
TEST_F(Manual, RuleRowsStartTheirPages) {
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    SetUp();
    OpenTopic(0);
    manualMenu.cursor[1] = row;
    Frame(kPadCircle);
    EXPECT_EQ(gameState, kStateRoundStart);
    EXPECT_EQ(manualRun.kind, row);
    EXPECT_EQ(manualRun.part, 0);
    EXPECT_EQ(Cues(0), 2) << "the topic and the row";
  }
  EXPECT_EQ(ManualPageKind(1, 4), 4);
  EXPECT_EQ(ManualPageKind(1, 5), -1) << "EXIT starts nothing";
}
