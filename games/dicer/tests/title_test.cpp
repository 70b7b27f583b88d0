// The title select and the logo in-process over the recorded engine: when START and the list's
// buttons are taken, the two lists' cursor roads, each choice's next mode and net role, the slide
// back out to the START screen, the vertical key's auto-repeat and the logo's 120 frames.
#include <cstring>
#include <string>

#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/modes/title_mode.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/screens/windows.h"
#include "games/dicer/tests/fixture.h"
#include "games/dicer/tests/sub_menu_test.h"

using namespace dicer_test;

namespace {

// Frame() steps SErunSubMenu and ticks the cue cool-down but draws nothing, so a test that depends
// on drawing calls SEdraw itself. A mode change is only seen as requested, through gameState and
// nextModeKind; the next mode is never entered.
class Title : public SubMenuTest<SErunSubMenu> {
 protected:
  void SetUp() override {
    Reset();
    ResetShell();
    soundLoad(kCommonList);
    trialArchiveSplit = 0;
    titleStepWord = 1;
    // Needed before Enter(), which alone keeps an earlier visit's list and cursor, as when coming
    // back from the main menu.
    SEresetSubMenu();
    Enter();
  }
  // The mode's start as the mode change runs it.
  static void Enter() {
    SEinitMode();
    SEinitSubMenu();
    gameState = kStateSubMenu;
    changeStep = 0;
  }
  // From a fresh START screen to the settled list.
  void ToList() {
    // 60 frames of pre-delay and 60 of timeline pass before START counts. Of the last 40 frames,
    // seven finish the fade that Press began and 33 slide the list in.
    Frames(120);
    Press(kPadStart);
    Frames(40);
    ASSERT_EQ(selectState.state, 0);
  }
  static bool Changed() { return gameState == kStateChange; }
};

}  // namespace

TEST_F(Title, StartIsTakenFromTimelineSixtyOnly) {
  // A fresh screen needs 60 + 60 frames, so START works on frame 121. After the list's CROSS the
  // pre-delay is already spent and frame 61 is enough. waitFrames is one less than the frame START
  // is pressed on.
  struct Case {
    const char* what;
    bool backFromList;  // the START screen the list's CROSS leads to (no pre-delay)
    int waitFrames;
    bool taken;
  } const cases[] = {
      {"fresh, frame 120", false, 119, false},
      {"fresh, frame 121", false, 120, true},
      {"after the list, frame 60", true, 59, false},
      {"after the list, frame 61", true, 60, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The test framework runs SetUp once per test, so each row calls it again to start fresh.
    SetUp();
    if (c.backFromList) {
      ToList();
      Frame(kPadCross);
      // The length of the list's slide out, after which the START screen is back with its timeline
      // at 0.
      Frames(33);
      ASSERT_EQ(selectState.state, 1);
    }
    // ToList() has pressed START and so set this already; clearing it ties the check below to this
    // row's press.
    trialArchiveSplit = 0;
    Frames(c.waitFrames);
    testing::internal::CaptureStderr();
    Frame(kPadStart);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(selectState.state, c.taken ? 2 : 1);
    EXPECT_EQ(trialArchiveSplit, c.taken ? 1 : 0);
    EXPECT_EQ(log.find("TRIAL ARC") != std::string::npos, c.taken) << log;
  }
}

TEST_F(Title, ButtonsWaitFifteenFramesAfterTheModeStarts) {
  ToList();
  selectState.cursor = 1;  // MULTI MODE: a choice that shows at once
  // Enter() starts the wait over for each pass. CIRCLE falls on exactly the frame named: ignored
  // on 14, and on 15 it opens the multi list (2).
  for (int frame : {14, 15}) {
    SCOPED_TRACE(frame);
    selectState.subMenu = 0;
    Enter();
    Frames(frame - 1);
    Frame(kPadCircle);
    EXPECT_EQ(selectState.subMenu, frame < 15 ? 0 : 2);
    Frame();
  }
}

TEST_F(Title, StartFadesToTheListInEightFrames) {
  Frames(120);
  Frame(kPadStart);
  EXPECT_EQ(Cues(0), 1);
  // The frame that takes START only starts the fade. Seven more leave it running and the eighth
  // switches to the list, with its slide-in count at 0.
  Frames(7);
  EXPECT_EQ(selectState.state, 2);
  Frame();
  EXPECT_EQ(selectState.state, 0);
  EXPECT_EQ(selectState.menuFrames, 0);
}

TEST_F(Title, CursorRoadsOfBothLists) {
  // The main list wraps over its items 0 to 4. The multi list has no item 2, so down from 1 lands
  // on 3 and up from 3 lands on 1, and it wraps between 0 and 3.
  struct Case {
    int list, from;
    std::uint32_t key;
    int to;
  } const cases[] = {
      {0, 0, kPadUp, 4},   {0, 4, kPadDown, 0}, {0, 2, kPadDown, 3}, {0, 3, kPadUp, 2},
      {2, 1, kPadDown, 3}, {2, 3, kPadUp, 1},   {2, 0, kPadUp, 3},   {2, 3, kPadDown, 0},
      {2, 0, kPadDown, 1},
  };
  ToList();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "list " << c.list << " from " << c.from);
    selectState.subMenu = c.list;
    (c.list == 2 ? selectState.subCursor : selectState.cursor) = c.from;
    E().calls.clear();
    // A row lasts two frames, so only two ticks pass before the next row's cue. The three-frame
    // cool-down would refuse it without this.
    seCooldownClear();
    Frame(c.key | kPadCircle);  // a direction wins over CIRCLE
    Frame();
    EXPECT_EQ(c.list == 2 ? selectState.subCursor : selectState.cursor, c.to);
    EXPECT_EQ(Cues(3), 1);
    EXPECT_EQ(Cues(0), 0) << "CIRCLE with a direction does not confirm";
    EXPECT_FALSE(Changed());
  }
}

TEST_F(Title, HeldKeyRepeatsAfterTwentyOneFramesThenEveryThirteen) {
  ToList();
  // The first move comes on the frame the key goes down, the second on frame 22, then one every 13
  // frames: 35 and 48. Four moves from item 0 reach the last item, so no row wraps.
  struct Case {
    int heldFrames, moves;
  } const cases[] = {{1, 1}, {21, 1}, {22, 2}, {34, 2}, {35, 3}, {47, 3}, {48, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heldFrames);
    selectState.cursor = 0;
    // A frame with nothing held lets go of the previous row's key, so the next hold counts as a
    // new press and the repeat starts over.
    Frame();
    Frames(c.heldFrames, kPadDown);
    EXPECT_EQ(selectState.cursor, c.moves);
  }
}

TEST_F(Title, EachChoiceLeadsToItsModeAndRole) {
  // SINGLE MODE drops a role left over from before, while OFFICIAL SITE leaves it as it was. MULTI
  // MODE and both EXITs request no mode change; in the multi list only HOST and SEARCH set a
  // linked role.
  struct Case {
    const char* what;
    int list, cursor, roleBefore;
    int next;  // -1: no mode change
    int roleAfter;
  } const cases[] = {
      {"SINGLE MODE", 0, 0, kNetHost, kModeMenu, kNetAlone},
      {"MULTI MODE", 0, 1, kNetAlone, -1, kNetAlone},
      {"OFFICIAL SITE keeps the role", 0, 2, kNetHost, kModeSite, kNetHost},
      {"EXTRA", 0, 3, kNetAlone, kModeExit, kNetAlone},
      {"EXIT", 0, 4, kNetAlone, -1, kNetAlone},
      {"HOST", 2, 0, kNetAlone, kModeMenu, kNetHost},
      {"SEARCH", 2, 1, kNetAlone, kModeSearch, kNetClient},
      {"multi EXIT", 2, 3, kNetAlone, -1, kNetAlone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A choice that requests a change leaves gameState at kStateChange, so each row starts again
    // from set-up.
    SetUp();
    ToList();
    selectState.subMenu = c.list;
    (c.list == 2 ? selectState.subCursor : selectState.cursor) = c.cursor;
    netRole = c.roleBefore;
    Frame(kPadCircle);
    EXPECT_EQ(Changed(), c.next >= 0);
    if (c.next >= 0) {
      EXPECT_EQ(nextModeKind, c.next);
    }
    EXPECT_EQ(netRole, c.roleAfter);
  }
  // This looks at what the last row left behind, so the multi list's EXIT has to stay last in the
  // table.
  EXPECT_EQ(selectState.subMenu, 0) << "the multi list's EXIT goes back to the main list";
}

TEST_F(Title, MultiModeOpensTheMultiListOnHostAndCrossLeavesIt) {
  ToList();
  selectState.cursor = 1;
  Press(kPadCircle);
  EXPECT_EQ(selectState.subMenu, 2);
  EXPECT_EQ(selectState.subCursor, 0);
  Press(kPadCross);
  EXPECT_EQ(selectState.subMenu, 0);
  EXPECT_EQ(selectState.state, 0) << "the list stays";
}

TEST_F(Title, HostCopiesTheNicknameBoundedAndLogsIt) {
  ToList();
  // nickname is a global, so it is put back before the checks and later tests do not see the
  // filled buffer.
  char saved[sizeof nickname];
  std::memcpy(saved, nickname, sizeof nickname);
  // The copy has to stop by itself and add its own terminator: a length of exactly kRoomNameBytes
  // - 1 shows both.
  std::memset(nickname, 'N', sizeof nickname);  // no terminator in the whole buffer
  // Marks the first byte after the first name, where a copy running over its slot would land.
  versusRoom.names[1][0] = 'X';
  selectState.subMenu = 2;
  selectState.subCursor = 0;
  testing::internal::CaptureStderr();
  Frame(kPadCircle);
  const std::string log = testing::internal::GetCapturedStderr();
  std::memcpy(nickname, saved, sizeof nickname);
  EXPECT_EQ(std::strlen(versusRoom.names[0]), std::size_t(kRoomNameBytes - 1));
  EXPECT_EQ(versusRoom.names[1][0], 'X') << "the next slot is untouched";
  EXPECT_NE(log.find("SErunSubMenu set username=NNNN"), std::string::npos) << log;
}

TEST_F(Title, CrossSlidesTheListOutToAStartScreenWithoutPreDelay) {
  ToList();
  Frame(kPadCross);
  EXPECT_EQ(Cues(1), 1);
  EXPECT_EQ(selectState.state, 3);
  // CROSS itself starts the slide; 32 frames later it is still running and the next one ends it.
  Frames(32);
  EXPECT_EQ(selectState.state, 3);
  Frame();
  EXPECT_EQ(selectState.state, 1) << "33 frames in all";
  EXPECT_EQ(selectState.preDelay, 60);
  EXPECT_EQ(selectState.timeline, 0);
  EXPECT_FALSE(Changed());
}

TEST_F(Title, ComingBackFromTheMainMenuSlidesTheListInWithTheCursorKept) {
  ToList();
  selectState.cursor = 3;
  selectState.menuFrames = 50;
  // Enter() without SEresetSubMenu() is the way back into the mode: the list's slide restarts from
  // 0 and the cursor stays on item 3.
  Enter();
  EXPECT_EQ(selectState.state, 0);
  EXPECT_EQ(selectState.menuFrames, 0);
  EXPECT_EQ(selectState.cursor, 3);
}

TEST_F(Title, ListCuesBoxesAsTheySlideIn) {
  ToList();
  // Plays the slide-in again from its start, since ToList() has already run it without drawing.
  selectState.menuFrames = 0;
  E().calls.clear();
  int cuedAt[4] = {}, cues = 0;
  for (int n = 1; n <= 40; ++n) {
    Frame();
    SEdraw(nullptr);
    // At most one cue is noted per frame. The remainder keeps the index within the four entries if
    // more cues than expected come, so the count check below fails without a write past the array.
    if (Cues(70) > cues) cuedAt[cues++ % 4] = n;
  }
  EXPECT_EQ(cues, 4);
  EXPECT_EQ(cuedAt[0], 10);
  EXPECT_EQ(cuedAt[3], 25);
}

TEST_F(Title, LogoEntersTheMovieAtFrame120) {
  LogoInitMode();
  LogoInitSubMenu();
  gameState = kStateSubMenu;
  // The logo has its own step function, so it is called directly, not through Frame(). 119 steps
  // must not leave the logo; the 120th does.
  for (int n = 1; n < 120; ++n) LogoRunSubMenu();
  EXPECT_FALSE(Changed());
  LogoRunSubMenu();
  EXPECT_TRUE(Changed());
  EXPECT_EQ(nextModeKind, kModeMovie);
}
