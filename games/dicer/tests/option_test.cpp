// The OPTION screen in-process over the recorded engine: when input is taken, the cursor roads of
// both pages, the volumes' steps, limits, repeats and engine values, the automatic save's toggle,
// the slide's cues, LOAD's effect on the settings and the automatic save on leaving.
#include <cstring>
#include <string>

#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/modes/option_mode.h"
#include "games/dicer/save/dicer_mc.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/tests/fixture.h"
#include "games/dicer/tests/sub_menu_test.h"

using namespace dicer_test;

namespace {

class Option : public SubMenuTest<OptionRunSubMenu> {
 protected:
  // The table tests also call this by hand at the top of each case, so every state a case can
  // change has to be set back here; otherwise one case would leak its page, cursor or settings
  // into the next.
  void SetUp() override {
    Reset();
    ResetShell();
    soundLoad(kCommonList);
    optionRecord = OptionRecord{};
    optionRecord.bgmVolume = optionRecord.seVolume = 100;
    OptionInitMode();
    OptionInitSubMenu();
    gameState = kStateSubMenu;
  }
  // Page 0 settled, then on to page 1 settled when asked.
  void Settle(int page) {
    // Page 0 takes input from its 20th frame. CIRCLE on the first row then starts the change to
    // page 1, which needs 29 frames, and the rows of page 1 need 30 more. The assertion below only
    // leaves this helper when it fails; the calling test runs on.
    Frames(20);
    if (page == 0) return;
    Press(kPadCircle);
    Frames(29 + 30);
    ASSERT_EQ(optionState.page, 1);
  }
  // The log of the frames `body` runs.
  template <typename Body>
  static std::string Logged(Body body) {
    // The volume tests read the values handed to the engine from lines on stderr, so the body has
    // to run between the start and the end of the capture.
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
  }
  static int Occurrences(const std::string& log, const std::string& what) {
    int n = 0;
    for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }
};

}  // namespace

TEST_F(Option, InputWaitsForTheRowsToSettle) {
  struct Case {
    // The frame is the one on which CIRCLE is pressed, counted from 1 after the page appears, so
    // each page has its last deaf frame and its first listening one.
    int page, frame;
    bool taken;
  } const cases[] = {{0, 19, false}, {0, 20, true}, {1, 29, false}, {1, 30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " frame " << c.frame);
    SetUp();
    if (c.page == 1) {
      Settle(0);
      Frame(kPadCircle);  // to page 1
      Frames(29);         // the page change
      ASSERT_EQ(optionState.page, 1);
      optionState.cursor[1] = 4;  // EXIT: CIRCLE changes the page back
    }
    Frames(c.frame - 1);
    Frame(kPadCircle);
    // CIRCLE starts a page change from either cursor position, the first row of page 0 or EXIT on
    // page 1, so a running change shows on both pages that the key was taken.
    EXPECT_EQ(optionState.changeFrames > 0, c.taken);
  }
}

TEST_F(Option, NothingIsTakenDuringAPageChange) {
  Settle(0);
  Frame(kPadCircle);
  // The change ends on the 29th frame after the press, so 28 frames stay inside it. Alternating
  // CROSS and DOWN makes each frame's key differ from the one before.
  for (int frame = 0; frame < 28; ++frame) Frame(frame % 2 ? kPadDown : kPadCross);
  EXPECT_EQ(optionState.page, 0);
  EXPECT_EQ(optionState.cursor[0], 0);
  EXPECT_GT(optionState.changeFrames, 0);
}

TEST_F(Option, CursorRoadsOfBothPages) {
  struct Case {
    int page, from;
    std::uint32_t key;
    int to;
  } const cases[] = {{0, 0, kPadUp, 2}, {0, 2, kPadDown, 0}, {0, 1, kPadUp, 0},
                     {1, 4, kPadDown, 0}, {1, 0, kPadUp, 4}, {1, 2, kPadDown, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " from " << c.from);
    SetUp();
    Settle(c.page);
    optionState.cursor[c.page] = c.from;
    // Drops what was recorded while the page settled, so that the cue count covers this one key
    // press.
    E().calls.clear();
    Frame(c.key);
    EXPECT_EQ(optionState.cursor[c.page], c.to);
    EXPECT_EQ(Cues(3), 1);
  }
}

TEST_F(Option, HeldRightRaisesTheVolumeToItsLimitThenOnlySetsItAgain) {
  Settle(0);
  optionState.cursor[0] = 1;
  Press(kPadCircle);  // edit SOUND, SE first
  ASSERT_EQ(optionState.editing, 1);
  // One step below the limit: the first step of 10 reaches 100 and cues, and the two repeats set
  // 127 again without a cue.
  optionRecord.seVolume = 90;
  E().calls.clear();
  const std::string log = Logged([&] { Frames(35, kPadRight); });  // repeats on frames 1, 22 and 35
  EXPECT_EQ(optionRecord.seVolume, 100);
  EXPECT_EQ(Cues(4), 1) << "the step to the limit only";
  EXPECT_EQ(Occurrences(log, "dicer: se volume 127"), 3) << log;
}

TEST_F(Option, VolumesReachTheEngineScaledAndClamped) {
  struct Case {
    // The engine value is volume * 127 / 100 with the fraction cut: 50 gives 63.5 and so 63, 10
    // gives 12.7 and so 12. Volumes outside 0 to 100 are limited, so 250 gives 127 and -40 gives
    // 0.
    int volume, engine;
  } const cases[] = {{100, 127}, {50, 63}, {10, 12}, {0, 0}, {250, 127}, {-40, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    optionRecord.seVolume = optionRecord.bgmVolume = c.volume;
    const std::string log = Logged([] {
      SeVolumeApply();
      BgmVolumeApply();
    });
    // The newline ends the number in the search; without it an expected 12 would also be found in
    // 127.
    EXPECT_NE(log.find("dicer: se volume " + std::to_string(c.engine) + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("dicer: bgm volume " + std::to_string(c.engine) + "\n"), std::string::npos) << log;
  }
}

TEST_F(Option, DownStepsTheVolumeAndUpWithSeLeavesTheEditing) {
  Settle(0);
  optionState.cursor[0] = 1;
  Press(kPadCircle);
  Press(kPadDown);  // to BGM
  EXPECT_EQ(optionState.soundCursor, 1);
  Press(kPadLeft);
  EXPECT_EQ(optionRecord.bgmVolume, 90);
  EXPECT_EQ(optionRecord.seVolume, 100);
  Press(kPadUp);  // back to SE, still editing
  EXPECT_EQ(optionState.editing, 1);
  // UP on SE, the upper of the two volumes, has nowhere to go inside the editing, so it ends it
  // and moves the page's cursor one row up.
  Press(kPadUp);
  EXPECT_EQ(optionState.editing, 0);
  EXPECT_EQ(optionState.cursor[0], 0) << "on <MEMORY STICK>";
}

TEST_F(Option, AutoSaveTogglesWithLeftOrRight) {
  Settle(1);
  optionState.cursor[1] = 2;
  Press(kPadCircle);
  ASSERT_EQ(optionState.editing, 1);
  E().calls.clear();
  Press(kPadLeft);
  EXPECT_EQ(optionRecord.flags, kOptionAutoSave);
  // A cue is held back for a while after it sounded; without this wait the second toggle might not
  // add to the count of 2 below.
  Frames(kCueCooldownFrames);
  Press(kPadRight);
  EXPECT_EQ(optionRecord.flags, 0);
  EXPECT_EQ(Cues(4), 2);
  Press(kPadCross);
  EXPECT_EQ(optionState.editing, 0);
  EXPECT_EQ(optionState.page, 1) << "CROSS only ended the editing";
}

TEST_F(Option, RowsCueAsTheySlide) {
  E().calls.clear();
  int cues = 0, last = 0;
  for (int n = 1; n <= 20; ++n) {
    Frame();
    // The rows cue while they are drawn, so each frame needs its drawing call too. `last` keeps
    // the frame on which the count last rose.
    OptionAddPrintMenu(nullptr);
    if (Cues(70) > cues) cues = Cues(70), last = n;
  }
  EXPECT_EQ(cues, 2) << "two rows on page 0";
  EXPECT_EQ(last, 10);
}

TEST_F(Option, FailedLoadKeepsTheSettingsAndAppliesThem) {
  Settle(1);
  optionState.cursor[1] = 1;
  optionRecord.seVolume = 50;
  // The code must be queued before CIRCLE, because the load takes place during that press.
  E().waitCodes = {-1};  // no Memory Stick
  const std::string log = Logged([&] { Press(kPadCircle); });
  EXPECT_EQ(E().saveModes, (std::vector<int>{kSaveLoad}));
  // The failed load leaves 50 in place, and the engine still gets it again as 50 * 127 / 100 = 63.
  EXPECT_EQ(optionRecord.seVolume, 50);
  EXPECT_NE(log.find("dicer: se volume 63"), std::string::npos) << log;
}

TEST_F(Option, LeavingSavesOnlyWithAutoSave) {
  for (int flags : {0, kOptionAutoSave}) {
    SCOPED_TRACE(flags);
    SetUp();
    // Set after SetUp, which clears the whole option record, and before leaving, when the flag is
    // read.
    optionRecord.flags = flags;
    Settle(0);
    Frame(kPadCross);
    EXPECT_EQ(gameState, kStateChange);
    EXPECT_EQ(nextModeKind, kModeMenu);
    // Called by hand, since the frames here run only the sub menu; CROSS merely asks for the
    // change to the menu, and the save belongs to the exit.
    OptionExit();
    EXPECT_EQ(E().saveModes, flags ? std::vector<int>{kSaveAutoSave} : std::vector<int>{});
  }
}
