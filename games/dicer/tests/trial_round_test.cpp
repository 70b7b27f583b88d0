// A TRIAL round in-process over the real field rules and the recorded engine, driven a frame at
// a time through the game-state machine: the menu's road to a round, the LIMITED clock with its
// cues, the STANDARD end tests, the result flow with the rankings, the name entry and the result
// menu, and the countdown that only a round from the menu has.
#include <cstring>
#include <string>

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
#include "games/dicer/tests/sub_menu_test.h"

using namespace dicer_test;

namespace {

constexpr int kPhasePlay = 1, kPhaseReady = 4;

class TrialRound : public SubMenuTest<GameStep> {
 protected:
  void SetUp() override {
    Reset();
    ResetShell();
    soundLoad(kCommonList);
    soundLoad(kModeTrial);
    modeKind = kModeTrial;
    TRreset();
    TRinitMode();
    modeRecord = &modeRecords[kModeTrial];
    DiceTimingSet();
    gameState = kStateSubMenuEntry;
    Frames(40);
  }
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
  Press(kPadDown);
  Press(kPadCircle);
  Frames(6);
  EXPECT_EQ(gameState, kStateSubMenu) << "EXIT leads back to the TRIAL menu";
  EXPECT_EQ(trialFlow.rankings.total[category][0].mark, 0) << "marks live until the result menu is left";
  // Leaving the mode keeps the table in the save record, with the name.
  modeRecord->exit();
  const std::uint8_t* entry = trialSaveRecord + kTrialRankingsOffset + category * 5 * kRankingEntryBytes;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry + kRankingNameOffset)), name);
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
  Press(kPadDown);
  Press(kPadCircle);
  Frames(40);
  StartRound(false);  // the cursor stayed on LIMITED
  EXPECT_EQ(FramesUntil(Playing), 89);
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
