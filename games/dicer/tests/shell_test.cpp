// The shell in-process: launch words and the start-up they choose, the state machine's running
// test, mode requests and changes, the pause handling and the frame loop's extra passes.
#include <algorithm>
#include <cstring>

#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibsystem.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/pspdicer.h"
#include "games/dicer/app/se.h"
#include "games/dicer/app/services.h"
#include "games/dicer/field/field.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/net/link.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/tests/fixture.h"

using namespace dicer_test;

namespace {

// One launch and what it must lead to. A null word stands for a start without arguments, and
// `loads` tells whether the start-up reads the save.
struct LaunchCase {
  int argc;
  const char* word;
  int launch;
  bool loads;
  int firstKind;
  int role;
};

// The shell keeps its state in globals that outlive a test, so every test begins by resetting both
// the recorded engine calls and the shell.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    ResetShell();
  }
};

}  // namespace

// Only an exact word counts: "RETURN " with a space at its end starts like a normal launch, at the
// logo. "MULTI PLAY" alone goes straight to the search as a client, without touching the save.
TEST_F(Shell, LaunchWordsChooseTheLoadAndTheFirstMode) {
  const LaunchCase cases[] = {
      {0, nullptr, 0, true, kModeLogo, kNetAlone},      {1, "NORMAL", 0, true, kModeLogo, kNetAlone},
      {1, "", 0, true, kModeLogo, kNetAlone},           {1, "MULTI PLAY", 2, false, kModeSearch, kNetClient},
      {1, "RETURN", 3, true, kModeTitle, kNetAlone},    {1, "RETURN ", 0, true, kModeLogo, kNetAlone},
  };
  for (const LaunchCase& c : cases) {
    SCOPED_TRACE(c.word ? c.word : "(none)");
    // The arguments are writable char pointers, so the literal is copied first; the longest word,
    // "MULTI PLAY", takes 11 of the 16 bytes with its terminator.
    char word[16] = {};
    if (c.word) std::strcpy(word, c.word);
    char* argv[1] = {word};
    const int launch = LaunchModeOf(c.argc, argv);
    EXPECT_EQ(launch, c.launch);
    Reset();
    // Starts at 1 so that a clearing shows: only the RETURN launch may set it to 0.
    titleStepWord = 1;
    OnConsole([&] {
      DicerStartUp(launch);
      EXPECT_EQ(nextModeKind, c.firstKind);
      EXPECT_EQ(netRole, c.role);
      EXPECT_EQ(launchMode, launch == 3 ? 0 : launch) << "RETURN reads 0 once the title is chosen";
      EXPECT_EQ(titleStepWord, launch == 3 ? 0 : 1);
      DicerShutDown();
    });
    if (c.loads) {
      EXPECT_EQ(E().saveModes, std::vector<int>{0}) << "one automatic load";
    } else {
      EXPECT_TRUE(E().saveModes.empty()) << "no save access";
    }
  }
}

TEST_F(Shell, GameIsRunningOverStatesAndChangeSteps) {
  struct Case {
    int state, step, running, active;
  };
  // The columns are state, change step, running and active. A mode change still counts as running
  // in steps 1 and 2 and no longer from step 3 on, while it is inactive in all the steps tried
  // here.
  const Case cases[] = {{kStatePlay, 0, 1, 1},       {kStateIdle, 0, 0, 0},       {kStateEnterNext, 0, 0, 0},
                        {kStateChange, 1, 1, 0},     {kStateChange, 2, 1, 0},     {kStateChange, 3, 0, 0},
                        {kStateChange, 7, 0, 0},     {kStateSubMenuEntry, 0, 1, 1}, {kStateSubMenu, 0, 1, 1},
                        {kStateRoundStart, 0, 1, 1}, {kStatePause, 0, 1, 1}};
  for (const Case& c : cases) {
    gameState = c.state;
    changeStep = c.step;
    linkSetup = 0;
    EXPECT_EQ(GameIsRunning(), c.running) << "state " << c.state << " step " << c.step;
    EXPECT_EQ(GameStateIsActive(), c.active) << "state " << c.state;
    linkSetup = 1;
    EXPECT_EQ(GameStateIsActive(), 1) << "the link's set-up keeps the state active";
  }
  linkSetup = 0;
}

TEST_F(Shell, SecondModeChangeIsRefusedAndLogged) {
  gameState = kStatePlay;
  MODEchange();
  EXPECT_EQ(gameState, kStateChange);
  EXPECT_EQ(changeStep, 1);
  // Puts the change in its middle. A second change that got through would set the step back to 1,
  // so a step still at 4 proves the refusal.
  changeStep = 4;
  nextModeKind = kModeMenu;
  testing::internal::CaptureStderr();
  MODEchange();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("exit error ?"), std::string::npos);
  EXPECT_EQ(changeStep, 4) << "the running change goes on";
  EXPECT_EQ(nextModeKind, kModeMenu);
}

// ModeChange leaves the kind it came from in nextModeKind, so after a change that variable looks
// back, not ahead. Going from movie to menu, for example, ends with modeKind at the menu and
// nextModeKind at the movie.
TEST_F(Shell, ModeChangeLoadsByKindAndRemembersTheKindLeft) {
  OnConsole([] {
    DicerStartUp(0);
    ResetShell();
    modeKind = -1;
    struct Case {
      int kind;
      const char* archive;  // null: none loaded
      bool banks;
    };
    // Of these modes only the menu loads banks. The movie, exit and site modes load no archive at
    // all.
    const Case cases[] = {{kModeMovie, nullptr, false}, {kModeMenu, "menupsp.arc", true},
                          {kModeExit, nullptr, false},  {kModeSite, nullptr, false},
                          {kModeLogo, "studiopsp.arc", false}, {kModeOption, "optionpsp.arc", false}};
    int previous = -1;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.kind);
      // Both logs are emptied before each change, or the loads of the mode before would be counted
      // again.
      E().dataLoads.clear();
      E().calls.clear();
      ModeChange(c.kind);
      EXPECT_EQ(nextModeKind, previous) << "the kind that was left";
      EXPECT_EQ(modeKind, c.kind);
      EXPECT_EQ(modeRecord, &modeRecords[c.kind]);
      if (c.archive) {
        EXPECT_EQ(E().dataLoads, std::vector<std::string>{c.archive});
      } else {
        EXPECT_TRUE(E().dataLoads.empty());
      }
      EXPECT_EQ(Count("load ") > 0, c.banks);
      EXPECT_EQ(fadeDirection, 1) << "the fade in starts";
      previous = c.kind;
      // The change leaves its archive open in modeArchive; it is released here so that the next
      // pass starts without one.
      ArcRelease(modeArchive);
      modeArchive = 0;
    }
    DicerShutDown();
  });
}

TEST_F(Shell, SplitTrialLoadsItsFirstPartBehindNowLoading) {
  OnConsole([] {
    DicerStartUp(0);
    for (const int kind : {kModeTrial, kModeLogo}) {
      SCOPED_TRACE(kind);
      E().dataLoads.clear();
      // Makes the load take several status polls. Without the delay it could finish before the
      // waiting screen had a frame to animate.
      E().slowStatusPolls = 4;
      trialArchiveSplit = 1;
      const int before = nowLoadingCounter;
      ModeChange(kind);
      E().slowStatusPolls = 0;
      // Only the first load is compared, since the split concerns which archive comes first.
      EXPECT_EQ(E().dataLoads.front(), kind == kModeTrial ? "trial0psp.arc" : "studiopsp.arc");
      if (kind == kModeTrial) {
        EXPECT_GT(nowLoadingCounter, before) << "NOW LOADING animates";
      } else {
        EXPECT_EQ(nowLoadingCounter, before) << "the logo loads behind black";
      }
      ArcRelease(modeArchive);
      modeArchive = 0;
    }
    DicerShutDown();
  });
}

// A round start hands the mode record to the field rules: the grid of its size, its start dice
// drawn onto free cells and its walkers in play, with the dice timings of the mode; the HUD's
// popups start empty.
TEST_F(Shell, RoundStartBuildsTheFieldOfTheModeRecord) {
  struct Case {
    int kind, width, height, walkers, records, startDice, speed;
    int placed;  // dice the rules draw; WARS leaves one record a walker to its own start dice
  };
  // WARS shows the split between the two counts: of its 50 start dice, 5 belong to the 5 walkers,
  // which leaves 45 for the rules to draw. TRIAL and BATTLE draw their full 23 and 25.
  const Case cases[] = {{kModeTrial, 7, 7, 2, 52, 23, 130, 23}, {kModeBattle, 8, 8, 2, 67, 25, 120, 25},
                        {kModeWars, 10, 10, 5, 100, 50, 110, 45}};
  // The eight values all differ, so a timing copied to the wrong place could not pass the two
  // checks below.
  static const int kSlowTimings[8] = {480, 70, 120, 90, 50, 2, 6, 12};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The record lives only for this pass. modeRecord points at it meanwhile and is set to another
    // record before the last GameInit.
    ModeRecord record;
    ModeRecordFill(&record, c.width, c.height, c.walkers, c.records, c.startDice);
    record.walkerSpeed = c.speed;
    modeKind = c.kind;
    modeRecord = &record;
    std::memcpy(diceTiming, kSlowTimings, sizeof diceTiming);
    fieldContext = FieldContext{};
    // Leftover times from an earlier round, which the new round has to clear.
    scorePopups[0].timer = playerPopups[4].timer = 50;
    GameInit();
    EXPECT_EQ(scorePopups[0].timer, 0) << "the HUD's popups are reset";
    EXPECT_EQ(playerPopups[4].timer, 0);
    EXPECT_EQ(fieldContext.modeKind, c.kind);
    EXPECT_EQ(fieldContext.diceRecords, c.records);
    EXPECT_EQ(fieldContext.timing[kTimeVanish], 480);
    EXPECT_EQ(fieldContext.timing[kTimeRiseDelay], 50);
    int dice = 0, walls = 0;
    for (int x = 0; x < kFieldCells; ++x)
      for (int y = 0; y < kFieldCells; ++y) {
        // Playing cells count from 1, so row and column 0 and everything past the width or height
        // must be wall. For TRIAL that leaves 7 * 7 = 49 cells that are not.
        const bool inside = x >= 1 && x <= c.width && y >= 1 && y <= c.height;
        if (CellType(x, y) == kCellWall) ++walls;
        if (inside && CellAt(x, y).die != kNoDie) ++dice;
      }
    EXPECT_EQ(walls, kFieldCells * kFieldCells - c.width * c.height);
    EXPECT_EQ(dice, c.placed);
    for (int i = 0; i < kWalkers; ++i) {
      // Walker slots past the mode's count stay out of play: TRIAL uses slots 0 and 1 only.
      EXPECT_EQ(walkers[i].state != kWalkerOut, i < c.walkers) << "walker " << i;
      if (i < c.walkers) {
        EXPECT_EQ(walkers[i].speed, c.speed);
      }
    }
  }
  // Outside the three field modes the round start leaves the field alone.
  fieldContext = FieldContext{};
  modeKind = kModePuzzle;
  modeRecord = StubRecord();
  GameInit();
  // The context was emptied just above, so a width of 0 shows that the puzzle's round start wrote
  // no field.
  EXPECT_EQ(fieldContext.width, 0);
}

TEST_F(Shell, PauseOpensOnlyWhereItMay) {
  struct Case {
    const char* name;
    int state, play, role, frames, player;
    std::uint32_t held, pressed;
    int result, stateAfter;
  };
  // GamePause returns 0 when the pause opens and 1 when nothing happens. Alone, it takes a new
  // press on the first pad. Over a link a held START on the fourth pad is enough, but not before
  // frame 10. Playback and the sub-menu states refuse it even after 50 frames.
  const Case cases[] = {
      {"alone, new START", kStatePlay, kPlayMenus, kNetAlone, 0, 0, kPadStart, kPadStart, 0, kStatePause},
      {"alone, START held", kStatePlay, kPlayMenus, kNetAlone, 0, 0, kPadStart, 0, 1, kStatePlay},
      {"alone, START on pad 2", kStatePlay, kPlayMenus, kNetAlone, 0, 1, kPadStart, kPadStart, 1, kStatePlay},
      {"playback", kStatePlay, kPlayPlayback, kNetAlone, 50, 0, kPadStart, kPadStart, 1, kStatePlay},
      {"sub-menu entry", kStateSubMenuEntry, kPlayMenus, kNetAlone, 50, 0, kPadStart, kPadStart, 1, kStateSubMenuEntry},
      {"sub menu", kStateSubMenu, kPlayMenus, kNetAlone, 50, 0, kPadStart, kPadStart, 1, kStateSubMenu},
      {"link, frame 9", kStatePlay, kPlayRecording, kNetHost, 9, 3, kPadStart, kPadStart, 1, kStatePlay},
      {"link, frame 10, START held on pad 4", kStatePlay, kPlayRecording, kNetHost, 10, 3, kPadStart, 0, 0, kStatePause},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetShell();
    gameState = c.state;
    playState = c.play;
    netRole = c.role;
    playFrames = c.frames;
    playerPads[c.player].held = c.held;
    playerPads[c.player].pressed = c.pressed;
    EXPECT_EQ(GamePause(0), c.result);
    EXPECT_EQ(gameState, c.stateAfter);
    EXPECT_EQ(pauseShown, c.stateAfter == kStatePause ? 1 : 0);
    if (c.stateAfter == kStatePause) {
      EXPECT_EQ(sceneMask, kSceneMaskPause);
    }
  }
  ResetShell();
  // The same press that opened the pause in the first case above, so the argument alone makes the
  // difference.
  playerPads[0].pressed = kPadStart;
  EXPECT_EQ(GamePause(1), 1) << "the no-open flag";
  EXPECT_EQ(gameState, kStatePlay);
}

TEST_F(Shell, PauseMenuAloneContinuesRetriesAndQuits) {
  struct Case {
    int cursor;
    int stateAfter;
    int mask;
  };
  // Each entry leaves its own scene mask: continue brings back the play mask, retry keeps the
  // pause mask into the round start, and quit clears it to 0.
  for (const Case& c : {Case{0, kStatePlay, kSceneMaskPlay}, Case{1, kStateRoundStart, kSceneMaskPause},
                        Case{2, kStateSubMenuEntry, 0}}) {
    ResetShell();
    playerPads[0].pressed = kPadStart;
    GamePause(0);
    for (int i = 0; i < c.cursor; ++i) {
      // No frames pass between these calls, so the sound cooldown is cleared by hand before each
      // press.
      seCooldownClear();
      playerPads[0].pressed = kPadDown;
      // 1 means the menu stays open; choosing an entry below returns 0.
      EXPECT_EQ(GamePause(0), 1);
    }
    EXPECT_EQ(pauseCursor, c.cursor);
    playerPads[0].pressed = kPadCircle;
    EXPECT_EQ(GamePause(0), 0);
    EXPECT_EQ(gameState, c.stateAfter) << "cursor " << c.cursor;
    EXPECT_EQ(sceneMask, c.mask) << "cursor " << c.cursor;
    EXPECT_EQ(pauseShown, 0);
  }
}

TEST_F(Shell, ManualDoubleSpeedAndLockStepWait) {
  OnConsole([] {
    DicerStartUp(0);
    ResetShell();
    // MANUAL in round phase 1: two logic passes, two frame counts, one displayed frame.
    modeKind = kModeManual;
    manualDemoKind = 0;
    frameCounter = 1;
    colourPhase = 0.0f;
    EXPECT_TRUE(DicerFramePass());
    EXPECT_TRUE(DicerFramePass());
    EXPECT_EQ(frameCounter, 3);
    // The colour phase moves once per displayed frame and the frame counter once per pass, so
    // together they tell the two passes from the one display.
    EXPECT_EQ(colourPhase, 1.0f) << "one frame end";
    EXPECT_EQ(playFrames, 2) << "two logic passes";
    // TRIAL: one pass, one frame.
    modeKind = kModeTrial;
    EXPECT_TRUE(DicerFramePass());
    EXPECT_EQ(frameCounter, 4);
    EXPECT_EQ(colourPhase, 2.0f);
    // A lock-step wait ends a frame without logic.
    lockStepFlag = linkActive = 1;
    netRole = kNetHost;
    frameCounter = 1;
    const int played = playFrames;
    EXPECT_TRUE(DicerFramePass());
    EXPECT_EQ(playFrames, played) << "no play frame while the data is missing";
    EXPECT_EQ(padWaitCount, 1);
    // With the data marked as arrived, the next pass runs the logic that the one before held back.
    frameDataArrived = 1;
    EXPECT_TRUE(DicerFramePass());
    EXPECT_EQ(playFrames, played + 1);
    // These globals would hold up later passes too, so they are cleared before the shutdown.
    lockStepFlag = linkActive = frameDataArrived = 0;
    netRole = kNetAlone;
    DicerShutDown();
  });
}

TEST_F(Shell, PendingRequestStartsOnceTheStateAllowsIt) {
  // Made while a mode waits in state 3 (its sub-menu init held back): started at the next step.
  gameState = kStateSubMenuEntry;
  requestedModeKind = kModeMenu;
  // One step both starts the change and uses up the request, which goes back to -1 so that it
  // cannot start twice.
  GameStep();
  EXPECT_EQ(gameState, kStateChange);
  EXPECT_EQ(nextModeKind, kModeMenu);
  EXPECT_EQ(requestedModeKind, -1);
  // Made during a change to the exit: the change goes on and the request waits.
  ResetShell();
  gameState = kStateChange;
  changeStep = 6;
  changeWait = 5;
  nextModeKind = kModeExit;
  requestedModeKind = kModeMenu;
  GameStep();
  // The request must not overwrite the target of the running change, or the exit would turn into a
  // change to the menu.
  EXPECT_EQ(nextModeKind, kModeExit);
  EXPECT_EQ(requestedModeKind, kModeMenu);
  // ModeRequestApply itself keeps to its states.
  gameState = kStateIdle;
  ModeRequestApply();
  // A call in the wrong state keeps the request, so the same request can still start the change
  // once play is reached.
  EXPECT_EQ(requestedModeKind, kModeMenu);
  gameState = kStatePlay;
  ModeRequestApply();
  EXPECT_EQ(gameState, kStateChange);
  EXPECT_EQ(nextModeKind, kModeMenu);
}

// An archive that never loads is asked for again and again, logged once; the module's quit ends
// the wait.
TEST_F(Shell, MissingArchiveIsRetriedUntilQuit) {
  OnConsole([] {
    static int frames = 0;
    // A static is set up only once, so it is zeroed here for a run that repeats the test. It is
    // static so that the lambda can count without capturing anything.
    frames = 0;
    testing::internal::CaptureStderr();
    // The callback runs while the load is being waited for, and its twelfth call asks the loop to
    // exit; nothing else would end the wait.
    ArchiveLoadRetrying("nosuchpsp.arc", true, [] {
      if (++frames == 12) vlibSetLoopExit(1);
    });
    const std::string log = testing::internal::GetCapturedStderr();
    // The exit request is global; left set, it would end the loops of later tests at once.
    vlibSetLoopExit(0);
    EXPECT_GE(frames, 12);
    EXPECT_GE(std::count(E().dataLoads.begin(), E().dataLoads.end(), "nosuchpsp.arc"), 3) << "loaded again";
    std::size_t lines = 0;
    // Counts the message by searching on from one character past each hit, so a second line in the
    // log would make the count 2.
    for (std::size_t at = 0; (at = log.find("nosuchpsp.arc did not load", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 1u) << log;
  });
}
