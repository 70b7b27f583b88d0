// A TRIAL round in-process over the real field rules and the recorded engine, driven a frame at
// a time through the game-state machine: the menu's road to a round, the LIMITED clock with its
// cues, the STANDARD end tests, the result flow with the rankings, the name entry and the result
// menu, and the countdown that only a round from the menu has.
#include <cstring>
#include <string>

#include "engine/system/vlibdebug.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/app/services.h"
#include "games/dicer/field/field.h"
#include "games/dicer/modes/trial_mode.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/save/dicer_mc.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/tests/fixture.h"
#include "games/dicer/tests/trial_menu_test.h"

using namespace dicer_test;

namespace {

constexpr int kPhasePlay = 1, kPhaseReady = 4;

class TrialRound : public TrialMenuTest {
 protected:
  // From the TRIAL menu's first item: DOWN for LIMITED, CIRCLE, CIRCLE.
  static void StartRound(bool limited) {
    if (limited) Press(kPadDown);
    Press(kPadCircle);
    Press(kPadCircle);
  }
  static int FramesUntil(bool (*done)(), int limit = 20000) {
    int n = 0;
    while (!done() && n < limit) Frame(), ++n;
    return n;
  }
  static bool Playing() { return roundPhase == kPhasePlay; }
  static bool Ended() { return roundPhase != kPhasePlay && roundPhase != kPhaseReady; }
  static bool ResultShown() { return trialFlow.resultStep != kResultNone; }
  // Every cell of the 7 x 7 field holds a standing die.
  static void FillField() {
    int n = 0;
    for (int x = 1; x <= 7; ++x)
      for (int y = 1; y <= 7; ++y) {
        if (CellAt(x, y).die == kNoDie) {
          while (diceRecords[n].state != kDieEmpty) ++n;
          DicePlace(n, x, y, DiceRandomOrientation(0), 0);
        }
      }
  }
};

// On one console only player 1 takes part: the second walker is off the field, so it neither
// stands in the way nor is drawn.
TEST_F(TrialRound, OnOneConsoleOnlyTheFirstWalkerPlays) {
  StartRound(true);
  FramesUntil(Playing);
  EXPECT_EQ(walkers[0].state, kWalkerNormal);
  EXPECT_EQ(walkers[0].life, 99);
  for (int n = 1; n < kWalkers; ++n) {
    EXPECT_EQ(walkers[n].life, 0) << n;
    EXPECT_EQ(walkers[n].state, kWalkerOut) << n;
  }
}

TEST_F(TrialRound, LimitedEndsAfter5400PlayFramesWithItsCountdownCues) {
  StartRound(true);
  EXPECT_EQ(roundPhase, kPhaseReady);
  const int ready = FramesUntil(Playing);
  EXPECT_EQ(ready, 89) << "the first round's 90-frame countdown";
  const int cuesBefore = Cues(27);
  int hurryAt = -1, frames = 0;
  while (Playing() && frames < 6000) {
    Frame(frames % 48 < 12 ? kPadUp : frames % 48 < 24 ? kPadRight : frames % 48 < 36 ? kPadDown : kPadLeft);
    ++frames;
    if (hurryAt < 0 && fieldContext.musicState != 0) hurryAt = trialFlow.frames;
  }
  EXPECT_EQ(frames, 5400) << "the countdown's last frame plays the first; the frame after the last ends";
  EXPECT_EQ(trialFlow.frames, 5400);
  EXPECT_EQ(endState.kind, 128);
  EXPECT_EQ(Cues(27) - cuesBefore, 10) << "frames 5,100 to 5,370, every 30";
  EXPECT_EQ(hurryAt, 4441) << "asked for on play frame 4,440";
}

TEST_F(TrialRound, StandardEndsOnAFullFieldOrLevel100First) {
  struct Case {
    const char* what;
    int level;
    int kind;
  };
  for (const Case& c : {Case{"full field below 100", 37, 64}, Case{"full field at 100", 100, 128}}) {
    SetUp();
    StartRound(false);
    FramesUntil(Playing);
    Frames(3);
    ASSERT_TRUE(Playing());
    trialFlow.level = c.level;
    FillField();
    Frame();
    EXPECT_EQ(endState.kind, c.kind) << c.what;
    EXPECT_FALSE(Playing()) << c.what;
  }
}

TEST_F(TrialRound, AResultEntersTheRankingsWithTheNameThenTheMenuLeaves) {
  StartRound(true);
  FramesUntil(Playing);
  walkers[0].score = 5000;
  walkers[0].bestChain = 7;
  trialFlow.frames = 5390;
  FramesUntil(ResultShown);
  ASSERT_EQ(trialFlow.resultStep, kResultScreen);
  EXPECT_EQ(trialFlow.newPlace, 1) << "above LIMITED's best default, 4,210";
  const int category = TrialCategory();
  EXPECT_EQ(trialFlow.rankings.total[category][0].score, 5000);
  EXPECT_EQ(trialFlow.rankings.today[category][0].score, 5000);
  Frames(80);
  Press(kPadCircle);
  ASSERT_EQ(trialFlow.resultStep, kResultRankings);
  ASSERT_TRUE(nameEntry.active) << "a new TOTAL entry is named";
  Frames(70);
  for (int i = 0; i < 8 && nameEntry.active; ++i) Press(kPadCircle);
  ASSERT_FALSE(nameEntry.active);
  const std::string name = trialFlow.rankings.total[category][0].name;
  EXPECT_EQ(name.rfind("ZEPO", 0), 0u) << name << ": the last name entered is the default";
  EXPECT_EQ(std::string(trialFlow.lastName), name);
  Frames(70);
  Press(kPadCircle);
  ASSERT_EQ(trialFlow.resultStep, kResultMenu);
  Frames(61);
  Press(kPadUp);  // wraps to EXIT
  Press(kPadCircle);
  Frames(6);
  EXPECT_EQ(gameState, kStateSubMenu) << "EXIT leads back to the TRIAL menu";
  EXPECT_EQ(trialFlow.rankings.total[category][0].mark, 0) << "marks live until the result menu is left";
  // Leaving the mode keeps the table in the save record, with the name.
  modeRecord->exit();
  const std::uint8_t* entry = trialSaveRecord + kTrialRankingsOffset + category * 5 * kRankingEntryBytes;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry + kRankingNameOffset)), name);
}

TEST_F(TrialRound, GoodResultsUnlockSpeedsAndAPoorOneKeepsTheCap) {
  struct Case {
    int score, chain, link, cap;
  };
  for (const Case& c : {Case{100000, 50, 3000, 0}, Case{50000, 30, 500, 1}, Case{10000, 10, 250, 2}, Case{999, 60, 4000, 3}}) {
    SetUp();
    StartRound(true);
    FramesUntil(Playing);
    walkers[0].score = c.score;
    walkers[0].bestChain = c.chain;
    trialFlow.bestLink[0] = c.link;
    trialFlow.frames = 5399;
    FramesUntil(ResultShown);
    EXPECT_EQ(trialFlow.speedCap[0], c.cap) << c.score;
  }
  Frames(80);
  Press(kPadCircle);
  EXPECT_EQ(TrialSpeedStep(2, trialFlow.speedCap[0], +1), 2) << "a poor result keeps levels 0 to 2";
}

TEST_F(TrialRound, RestartHasNoCountdownTheMenuRestoresIt) {
  StartRound(true);
  FramesUntil(Playing);
  trialFlow.frames = 5399;
  FramesUntil(ResultShown);
  Frames(80);
  Press(kPadCircle);  // no new entry: on to the rankings
  Frames(70);
  Press(kPadCircle);
  ASSERT_EQ(trialFlow.resultStep, kResultMenu);
  Frames(61);
  Press(kPadCircle);  // RESTART
  int readyFrames = 0, frames = 0;
  while (!Playing() && frames < 100) {
    Frame();
    ++frames;
    readyFrames += roundPhase == kPhaseReady ? 1 : 0;
  }
  EXPECT_EQ(readyFrames, 0) << "play starts with the round";
  EXPECT_LE(frames, 6) << "after the exit fade";
  // PAUSE's EXIT is not ours; the result menu's EXIT back to the menu restores the countdown.
  trialFlow.frames = 5399;
  FramesUntil(ResultShown);
  Frames(80);
  Press(kPadCircle);
  Frames(70);
  Press(kPadCircle);
  Frames(61);
  Press(kPadUp);  // wraps to EXIT
  Press(kPadCircle);
  Frames(40);
  StartRound(false);  // the cursor stayed on LIMITED
  EXPECT_EQ(FramesUntil(Playing), 89);
}

// A LIMITED round walked with a fixed pattern to its result menu; its final score.
int PlayWalkedRound() {
  int frames = 0;
  while (roundPhase == kPhasePlay && frames < 6000) {
    // The headless walk's round of turns: a direction held 7 frames of every 12.
    static const std::uint32_t kTurns[] = {kPadUp,   kPadUp,   kPadRight, kPadDown, kPadRight, kPadDown,
                                           kPadLeft, kPadLeft, kPadUp,    kPadRight, kPadDown};
    const int k = frames++;
    const std::uint32_t held = k % 12 < 7 ? kTurns[(k / 12) % 11] : 0u;
    PlayerPad& pad = playerPads[0];
    pad.pressed = held & ~pad.held;
    pad.held = held;
    GameStep();
    seCooldownTick();
  }
  return walkers[0].score;
}

class TrialReplay : public TrialRound {
 protected:
  static constexpr std::uint32_t kWalkSeed = 5;
  // A walked LIMITED round through its result screen and rankings to the result menu.
  int WalkedRoundToMenu() {
    vlibRandSeed(kWalkSeed);  // the round's seed, drawn at its start, then does not follow the tests run before
    StartRound(true);
    FramesUntil(Playing);
    const int score = PlayWalkedRound();
    FramesUntil(ResultShown);
    Frames(80);
    Press(kPadCircle);
    Frames(70);
    while (nameEntry.active) Press(kPadCircle);
    Frames(70);
    Press(kPadCircle);
    Frames(61);
    return score;
  }
  static bool InMenu() { return gameState == kStateSubMenu; }
};

TEST_F(TrialReplay, TheLastPlayPlaysBackExactlyThenTheResultMenuOpens) {
  const int score = WalkedRoundToMenu();
  ASSERT_GT(score, 0) << "the walk links dice";
  ASSERT_EQ(trialFlow.resultStep, kResultMenu);
  EXPECT_EQ(TrialResultItems(), 4) << "RESTART, REPLAY, SAVE REPLAY, EXIT after a LIMITED play";
  const int seed = trialFlow.seed;
  Press(kPadDown);
  Press(kPadCircle);  // REPLAY
  EXPECT_EQ(FramesUntil([] { return roundPhase == kPhaseReady; }, 20) > 0, true);
  EXPECT_EQ(trialFlow.playKind, kPlayLast);
  EXPECT_EQ(FramesUntil(Playing), 89) << "a replay has the countdown";
  FramesUntil([] { return !Playing(); });  // no input of ours: the recording plays
  EXPECT_EQ(trialFlow.seed, seed);
  EXPECT_EQ(walkers[0].score, score) << "the same round, frame for frame";
  EXPECT_EQ(trialFlow.frames, 5400);
  FramesUntil(ResultShown);
  EXPECT_EQ(trialFlow.resultStep, kResultMenu) << "straight to the result menu";
}

TEST_F(TrialReplay, ASavedReplayPlaysBackFromItsSlotAndTheListReturns) {
  const int score = WalkedRoundToMenu();
  Press(kPadDown);
  Press(kPadDown);
  Press(kPadCircle);  // SAVE REPLAY
  ASSERT_EQ(trialFlow.resultStep, kResultSave);
  EXPECT_EQ(trialFlow.saveCursor, 2);
  Frames(40);
  const int savesBefore = int(E().saveModes.size());
  Press(kPadCircle);
  ASSERT_EQ(int(E().saveModes.size()), savesBefore + 1);
  EXPECT_EQ(E().saveModes.back(), kSaveSave);
  EXPECT_EQ(replayDirectory.hasData[2], 1);
  EXPECT_EQ(std::string(replayDirectory.ruleText[2]), "LIMITED");
  std::int32_t seed;
  std::memcpy(&seed, saveBlock + ReplaySlotOffset(2), 4);
  EXPECT_EQ(seed, trialFlow.seed);
  Press(kPadCross);  // back to the TRIAL menu
  Frames(40);
  ASSERT_TRUE(InMenu());
  Press(kPadDown);  // LIMITED (remembered) to RANKING, then REPLAY
  Press(kPadDown);
  Press(kPadCircle);
  ASSERT_EQ(trialFlow.subScreen, kTrialReplays);
  Frames(40);
  Press(kPadUp);  // slot 0 up to EXIT, down to slot 0, down to slot 2
  EXPECT_EQ(trialFlow.listCursor, kReplayExit);
  Press(kPadDown);
  Press(kPadDown);
  Press(kPadRight);  // slot 3 is empty: refused
  Press(kPadCircle);
  EXPECT_TRUE(InMenu()) << "an empty slot does not play";
  Press(kPadLeft);
  Press(kPadCircle);
  EXPECT_EQ(trialFlow.playKind, kPlaySaved);
  FramesUntil(Playing);
  FramesUntil([] { return !Playing(); });
  EXPECT_EQ(walkers[0].score, score) << "the saved round, frame for frame";
  FramesUntil(InMenu, 400);
  EXPECT_EQ(trialFlow.resultStep, kResultNone) << "no result screen after a saved replay";
  EXPECT_EQ(trialFlow.subScreen, kTrialReplays) << "back on the list";
}

TEST_F(TrialReplay, ASlotWhoseSettingsTheGameNeverWritesIsRefused) {
  const int score = WalkedRoundToMenu();
  (void)score;
  Press(kPadDown);
  Press(kPadDown);
  Press(kPadCircle);
  Frames(40);
  Press(kPadCircle);  // saved in slot 2
  saveBlock[ReplaySlotOffset(2) + 8 + 26] = 60;  // 60 start dice on a 49-cell field
  Press(kPadCross);
  Frames(40);
  Press(kPadDown);
  Press(kPadDown);
  Press(kPadCircle);
  Frames(40);
  Press(kPadDown);
  Press(kPadCircle);
  EXPECT_TRUE(InMenu());
  EXPECT_EQ(trialFlow.subScreen, kTrialReplays);
  EXPECT_EQ(trialFlow.playKind, kPlayNormal);
}

TEST_F(TrialRound, TheDirectoryResetsToItsTenLabels) {
  replayDirectory.hasData[4] = 1;
  std::strcpy(replayDirectory.ruleText[4], "LIMITED");
  ReplayDirReset();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(replayDirectory.hasData[i], 0);
    EXPECT_EQ(replayDirectory.ruleText[i][0], 0);
    EXPECT_EQ(std::uint8_t(replayDirectory.name[i][0]), 0x87) << "a circled digit";
    EXPECT_EQ(std::uint8_t(replayDirectory.name[i][1]), 0x40 + i) << i;
  }
  EXPECT_EQ(std::string(replayDirectory.name[2] + 2), " \x81|\x81|\x81|\x81|");
}

// TRIAL opens at speed level 2 whatever level was saved, lower only where the saved cap leaves
// fewer levels (the fastest selectable is 5 - cap); the round then walks at that level's speed.
TEST_F(TrialRound, TheModeOpensAtLevelTwoOrTheCapsFastest) {
  struct Case { int cap, level; };
  for (const Case& c : {Case{3, 2}, Case{2, 2}, Case{0, 2}, Case{4, 1}, Case{5, 0}}) {
    SetUp();
    trialSaveRecord[kTrialSpeedP1] = 4;
    trialSaveRecord[kTrialSpeedP1 + 1] = 4;
    trialSaveRecord[6] = std::uint8_t(c.cap);
    TRinitMode();
    gameState = kStateSubMenuEntry;
    Frames(40);
    EXPECT_EQ(trialFlow.speedCap[0], c.cap);
    EXPECT_EQ(trialFlow.speedLevel[0], c.level) << "cap " << c.cap;
    EXPECT_EQ(trialFlow.speedLevel[1], 2) << "cap " << c.cap;
    StartRound(false);
    FramesUntil(Playing);
    EXPECT_EQ(walkers[0].speed, TrialSpeedOfLevel(c.level)) << "cap " << c.cap;
  }
}

TEST_F(TrialRound, SpeedAndColourOnTheStartConfirmation) {
  Press(kPadCircle);  // STANDARD: the confirmation opens
  ASSERT_TRUE(trialFlow.startConfirm);
  for (int i = 0; i < 5; ++i) Press(kPadRight);
  EXPECT_EQ(trialFlow.speedLevel[0], 2) << "the default cap keeps levels 0 to 2";
  Press(kPadLeft);
  EXPECT_EQ(trialFlow.speedLevel[0], 1);
  const int before = trialFlow.colour[0];
  Press(kPadSelect);
  Frames(30);
  EXPECT_NE(trialFlow.colour[0], before);
  EXPECT_NE(trialFlow.colour[0], trialFlow.colour[1]);
  Press(kPadCircle);
  FramesUntil(Playing);
  EXPECT_EQ(walkers[0].speed, 108) << "speed level 1's walker speed";
  EXPECT_EQ(trialFlow.settings.speedLevel, 1);
}

}  // namespace
