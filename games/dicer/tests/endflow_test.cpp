// The end-of-round flow: the step, winner and music each mode picks per end kind, how long each
// step runs and where it hands the round, the captions, the error step, chain hops, delayed cues
// and the slide-in offsets.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/kit/kitgame.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/field/field.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/tests/fixture.h"
#include "platform/kernel/log.h"

using namespace dicer_test;

namespace {

// The hooks read these when they are called, so a test may change them after SetUp and before
// GameEndStart.
int hookWinner = 1;
bool standard = true;
int stageSelects = 0;
std::vector<std::pair<int, int>> cameraMoves;
std::vector<int> effects;

// Rebuilds the shared state a round end reads: sound record, shell words, walkers, dice and hooks.
// Tests that loop over cases call SetUp again for each, and must set their own mode, scores and
// hook answers after it.
class EndFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    ResetShell();
    // Follows Reset, which replaces the whole call record. The load is itself recorded, so tests
    // that look at calls clear the record first.
    soundLoad(kCommonList);
    for (WalkerRecord& w : walkers) w = WalkerRecord{};
    for (int n = 0; n < kDiceTable; ++n) DiceClear(n);
    fieldContext.diceRecords = 0;
    endState = EndState{};
    hookWinner = 1;
    standard = true;
    stageSelects = 0;
    cameraMoves.clear();
    effects.clear();
    endHooks = EndHooks{};
    endHooks.winner = [] { return hookWinner; };
    endHooks.trialStandard = [] { return standard; };
    endHooks.stageSelect = [] { ++stageSelects; };
    endHooks.cameraMove = [](int move, int walker) { cameraMoves.push_back({move, walker}); };
    endHooks.endEffect = [](int kind) { effects.push_back(kind); };
    roundPhase = 1;
    gameState = kStatePlay;
    roundWalkers = 2;
  }
  // Frames of common_EndPro until the phase leaves 16, the step changes or the game state does.
  static int RunStep() {
    // The returned count includes the call that ends the step. The cap of 1000 stops a step that
    // does not end from hanging the test.
    const int step = endState.step;
    int frames = 0;
    while (roundPhase == 16 && endState.step == step && gameState == kStatePlay && frames < 1000) {
      common_EndPro();
      ++frames;
    }
    return frames;
  }
};

// Searches from the newest call back, so it gives the latest bank loaded, without the "load "
// prefix; empty when nothing was loaded.
std::string LastLoad() {
  for (auto it = E().calls.rbegin(); it != E().calls.rend(); ++it)
    if (it->rfind("load ", 0) == 0) return it->substr(5);
  return "";
}

TEST_F(EndFlow, StepWinnerAndMusicPerModeAndKind) {
  struct Case {
    int mode, kind, step, winner;  // winner -1: left as it was
    int music;                     // -1 stopped, 0 untouched, else the tune
  };
  // A step is not simply derived from its kind: TRIAL sends kind 128 to step 2 but kinds 8 and 64
  // to step 128. BATTLE and WARS differ only for kind 4, where WARS sets kNoWinner and BATTLE
  // leaves the winner alone.
  const Case cases[] = {
      {kModeTrial, 8, 128, -1, -1},   {kModeTrial, 64, 128, -1, -1}, {kModeTrial, 128, 2, 1, -1},
      {kModeBattle, 2, 2, 1, 10},     {kModeBattle, 4, 4, -1, -1},   {kModeBattle, 8, 16, 1, -1},
      {kModeWars, 2, 2, 1, 10},       {kModeWars, 4, 4, kNoWinner, -1}, {kModeWars, 8, 16, 1, -1},
      {kModePuzzle, 16, 32, -1, 0},   {kModePuzzle, 32, 64, -1, 0},  {kModeManual, 16, 32, -1, 0},
      {kModeManual, 32, 64, -1, 0},   {kModeManual, 64, 128, -1, 0},
      // kinds a mode does not list leave the step as it was
      {kModePuzzle, 2, 99, -1, 0},    {kModeBattle, 16, 99, -1, 0},  {kModeTrial, 2, 99, -1, 0}};
  for (const Case& c : cases) {
    SetUp();
    modeKind = c.mode;
    walkers[1].score = 10;  // TRIAL: player 2 ahead
    // 99 and 3 are marks that no listed case produces, so an untouched step or winner can be told
    // from a written one.
    endState.step = 99;
    endState.winner = 3;
    // A tune must be playing for "stopped" and "untouched" to differ. Its own load is cleared from
    // the record next, so LastLoad can only find one made by GameEndStart.
    bgmPlay(3);
    E().calls.clear();
    GameEndStart(c.kind);
    EXPECT_EQ(roundPhase, 16);
    EXPECT_EQ(endState.kind, c.kind);
    EXPECT_EQ(endState.step, c.step) << "mode " << c.mode << " kind " << c.kind;
    EXPECT_EQ(endState.winner, c.winner == -1 ? 3 : c.winner) << "mode " << c.mode << " kind " << c.kind;
    if (c.music == -1) {
      EXPECT_EQ(bgmBank(), -1) << "mode " << c.mode << " kind " << c.kind;
    }
    if (c.music == 0) {
      EXPECT_NE(bgmBank(), -1) << "mode " << c.mode << " kind " << c.kind;
    }
    if (c.music > 0) {
      EXPECT_EQ(LastLoad(), bgmName(c.music)) << "mode " << c.mode << " kind " << c.kind;
    }
    // A kind the mode does not list still sets the phase and the kind, checked above, but the
    // scene mask is checked only when a step was chosen.
    if (c.step != 99) {
      EXPECT_EQ(sceneMask, 27);
    }
  }
}

TEST_F(EndFlow, TrialWinnerAndEffects) {
  modeKind = kModeTrial;
  walkers[0].score = 5;
  GameEndStart(128);
  EXPECT_EQ(endState.winner, 0);
  // Asserted, because the next line indexes the first element.
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0], 1) << "fireworks in STANDARD";
  SetUp();
  modeKind = kModeTrial;
  standard = false;
  walkers[1].score = 6;
  GameEndStart(128);
  EXPECT_EQ(endState.winner, 1);
  EXPECT_EQ(effects.back(), 3);
  SetUp();
  modeKind = kModeTrial;
  roundWalkers = 1;
  walkers[1].score = 6;
  GameEndStart(128);
  EXPECT_EQ(endState.winner, 0) << "a second walker's score counts only when two play";
}

TEST_F(EndFlow, StepLengthsAndHandOver) {
  struct Case {
    int mode, kind;
    bool standard;
    int frames;   // calls that run the step before the call that ends it
    int phase;    // after it
  };
  // The PUZZLE clear row ends with phase 16 unchanged; there RunStep stops because the game state
  // moves on to the menu.
  const Case cases[] = {{kModeTrial, 128, true, 150, 64}, {kModeTrial, 128, false, 120, 64},
                        {kModeBattle, 2, true, 60, 32},   {kModeBattle, 4, true, 30, 32},
                        {kModePuzzle, 16, true, 75, 16},  {kModePuzzle, 32, true, 75, 32},
                        {kModeTrial, 64, true, 70, 32},   {kModeWars, 4, true, 30, 32}};
  for (const Case& c : cases) {
    SetUp();
    modeKind = c.mode;
    standard = c.standard;
    GameEndStart(c.kind);
    // One more than the table because the ending call counts too: 75 running calls make 76.
    EXPECT_EQ(RunStep(), c.frames + 1) << "mode " << c.mode << " kind " << c.kind;
    EXPECT_EQ(roundPhase, c.phase) << "mode " << c.mode << " kind " << c.kind;
  }
  SetUp();
  modeKind = kModePuzzle;
  GameEndStart(16);
  RunStep();
  EXPECT_EQ(gameState, kStateSubMenuEntry) << "a PUZZLE clear goes back to the stage select menu";
  SetUp();
  modeKind = kModePuzzle;
  GameEndStart(32);
  RunStep();
  EXPECT_EQ(stageSelects, 1);
  SetUp();
  modeKind = kModeManual;
  GameEndStart(32);
  RunStep();
  EXPECT_EQ(stageSelects, 0) << "MANUAL keeps its own flow";
  EXPECT_EQ(roundPhase, 16);
}

TEST_F(EndFlow, PuzzleCaptions) {
  modeKind = kModePuzzle;
  walkers[0].stepsLeft = 2;
  GameEndStart(16);
  // The caption is read before each call, so it is absent for the states after 0 to 15 calls and
  // first appears after the 16th.
  for (int f = 0; f < 16; ++f) {
    EXPECT_EQ(EndCaption(), nullptr) << f;
    common_EndPro();
  }
  ASSERT_NE(EndCaption(), nullptr);
  EXPECT_STREQ(EndCaption(), "EXCELLENT");
  // The caption follows stepsLeft at the time it is asked for, so changing the value is enough and
  // no further frame has to run.
  walkers[0].stepsLeft = 0;
  EXPECT_STREQ(EndCaption(), "CLEAR");

  SetUp();
  modeKind = kModePuzzle;
  GameEndStart(32);
  int shown = 0;
  // Kind 32 takes 76 calls to leave phase 16, so the caption is read 76 times and must be present
  // for 30 of them.
  while (roundPhase == 16) {
    if (EndCaption() != nullptr) {
      EXPECT_STREQ(EndCaption(), "AGAIN");
      ++shown;
    }
    common_EndPro();
  }
  EXPECT_EQ(shown, 30) << "a failure says AGAIN over the spin-out's last 30 frames";
}

TEST_F(EndFlow, TrialFieldFullHasNoCaptionAndBurstsSeventyFrames) {
  modeKind = kModeTrial;
  fieldContext.diceRecords = 2;
  DicePlace(0, 3, 3, 0x123, 0);
  DicePlace(1, 4, 3, 0x624, 0);
  const float before = diceRecords[1].position[1];
  GameEndStart(64);
  for (int f = 0; f < 70; ++f) {
    EXPECT_EQ(EndCaption(), nullptr);
    common_EndPro();
  }
  // Heights grow downwards, so a larger y means lower.
  EXPECT_GT(diceRecords[1].position[1], before + 1000) << "the dice fell away";
  // 3500 is the centre of cell 3, where the die was placed, so it has also moved sideways.
  EXPECT_NE(diceRecords[0].position[0], 3500.0f);
  common_EndPro();
  EXPECT_EQ(roundPhase, 32);
  EXPECT_EQ(sceneMask, 0);
}

TEST_F(EndFlow, BattleTimeUpThenWinnerOrDraw) {
  for (int winner : {1, kNoWinner}) {
    SetUp();
    modeKind = kModeBattle;
    hookWinner = winner;
    GameEndStart(8);
    // 45 calls hold the freeze and the 46th hands over; the caption and step are read before the
    // call, so both still belong to step 16 at f = 45.
    for (int f = 0; f < 46; ++f) {
      EXPECT_STREQ(EndCaption(), "TIME UP") << f;
      EXPECT_EQ(endState.step, 16);
      common_EndPro();
      if (f < 45) {
        EXPECT_TRUE(endState.freeze);
      }
    }
    // A win must lift the freeze; for a draw either state is accepted.
    EXPECT_FALSE(endState.freeze && winner != kNoWinner);
    // Walker numbers lie below kNoWinner. A winner leads to step 2 with 60 frames, a draw to step
    // 4 with 30, the same lengths as when those steps are started directly.
    EXPECT_EQ(endState.step, winner < kNoWinner ? 2 : 4);
    EXPECT_EQ(endState.stepFrames, winner < kNoWinner ? 60 : 30);
  }
}

TEST_F(EndFlow, WinnerStepClearsTheView) {
  modeKind = kModeBattle;
  fieldContext.diceRecords = 3;
  DicePlace(0, 2, 2, 0x123, 0);
  DicePlace(1, 5, 5, 0x123, 0);
  DicePlace(2, 6, 6, 0x123, 0);
  walkers[0].position[0] = 5500, walkers[0].position[2] = 5500;
  // The winner stands at the centre of cell 5, 5 on die 1. That die is the one that must survive
  // the clearing.
  walkers[0].state = kWalkerNormal, walkers[0].dieUnder = 1;
  walkers[1].position[0] = 4000, walkers[1].position[2] = 5000;
  walkers[1].state = kWalkerNormal, walkers[1].dieUnder = kNoDie;
  hookWinner = 0;
  GameEndStart(2);
  // The view is cleared inside GameEndStart; no frame of the step has run yet.
  EXPECT_EQ(walkers[1].state, kWalkerOut) << "in front of the winner, towards the camera";
  // A cellX of 0 shows that the die was taken off the field.
  EXPECT_EQ(diceRecords[0].cellX, 0);
  EXPECT_EQ(diceRecords[1].cellX, 5) << "the die under the winner stays";
  EXPECT_EQ(diceRecords[2].cellX, 0);
  ASSERT_FALSE(cameraMoves.empty());
  EXPECT_EQ(cameraMoves.back(), std::make_pair(20, 0));
}

TEST_F(EndFlow, StepOutsideTheTableLogsAndHolds) {
  const std::string path = ::testing::TempDir() + "endflow.log";
  // A log left by an earlier run could already hold the message and make the search below succeed.
  std::remove(path.c_str());
  platform::setLogFile(path.c_str());
  roundPhase = 16;
  endState.step = 3;
  // A non-zero count shows the hold: if the five calls counted it down, it would end at 4.
  endState.stepFrames = 9;
  for (int f = 0; f < 5; ++f) common_EndPro();
  platform::setLogFile("");
  EXPECT_EQ(roundPhase, 16);
  EXPECT_EQ(endState.stepFrames, 9);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("common_EndPro error!"), std::string::npos);
}

TEST_F(EndFlow, IgnoredWhileTheNextModeEnters) {
  gameState = kStateEnterNext;
  modeKind = kModePuzzle;
  GameEndStart(16);
  // Still the phase and step from SetUp, so the call was dropped before it changed either.
  EXPECT_EQ(roundPhase, 1);
  EXPECT_EQ(endState.step, 0);
}

TEST_F(EndFlow, ChainFirstLinkMakesNoHop) {
  walkers[0].position[1] = -1000;
  walkers[0].facing = 1.0f;
  ChainPopupReset();
  ChainPopupStart(0, 0);
  for (int f = 0; f < 20; ++f) {
    ChainPopupUpdate();
    EXPECT_EQ(walkers[0].position[1], -1000.0f);
    EXPECT_EQ(walkers[0].facing, 1.0f);
  }
  ChainPopupStart(0, 1);
  ChainPopupUpdate();
  EXPECT_EQ(walkers[0].position[1], -1000.0f) << "f = 0";
  ChainPopupUpdate();
  EXPECT_EQ(walkers[0].position[1], -1048.0f);
  // Up is negative, so the highest point is the minimum, and any real position replaces the
  // starting 0.
  float highest = 0;
  for (int f = 0; f < 20; ++f) {
    ChainPopupUpdate();
    highest = std::min(highest, walkers[0].position[1]);
  }
  // 48 per frame for eight frames is 384, so the top of the hop is -1384.
  EXPECT_EQ(highest, -1000.0f - 48 * 8) << "the hop rises to f = 8";
  // The hop is over by now, and the facing keeps its value from f = 8: 1 + 6.283 * 0.985, about
  // 7.188.
  EXPECT_NEAR(walkers[0].facing, 1.0f + 2 * 3.14159265f * std::sin(8 * 3.14159265f / 18), 1e-4);
}

TEST_F(EndFlow, DelayedCuesPlayOnTimeAndThePoolIsTen) {
  SeDelayReset();
  E().calls.clear();
  EXPECT_TRUE(SeDelayStart(2, 0, 3));
  // A delay of 3 means three silent updates; the cue plays in the fourth.
  for (int f = 0; f < 3; ++f) {
    SeDelayUpdate();
    EXPECT_EQ(Count("play"), 0) << f;
  }
  SeDelayUpdate();
  EXPECT_EQ(Count("play"), 1);
  SeDelayUpdate();
  EXPECT_EQ(Count("play"), 1) << "played once";
  // The cue that has played gave its place back, so all ten can be taken before the next is
  // refused.
  for (int i = 0; i < kDelayedCues; ++i) EXPECT_TRUE(SeDelayStart(2, 0, 50));
  EXPECT_FALSE(SeDelayStart(2, 0, 50));
}

TEST_F(EndFlow, SlideOffsetsOnTheLayoutTable) {
  // Static, so the registered pointer stays valid for as long as it is in use.
  static const kitGameTables tables{.layoutA = kSlideOffsets};
  kitRegisterGame(&tables);
  struct Case {
    int frame;
    float item0, item1, item2;
  };
  // Each item follows the same slide five frames after the one before it, 32 per frame from 256
  // down to 0. At frame 11 item 0 has arrived, item 1 is at its frame 6 with 256 - 192 = 64, and
  // item 2 is at its frame 1 with 224.
  const Case cases[] = {{0, 256, 256, 256}, {1, 224, 256, 256}, {5, 96, 256, 256}, {10, 0, 96, 256},
                        {11, 0, 64, 224},   {16, 0, 0, 64},    {30, 0, 0, 0}};
  for (const Case& c : cases) {
    float out[3];
    MenuSlideOffsets(3, c.frame, out);
    EXPECT_EQ(out[0], c.item0) << c.frame;
    EXPECT_EQ(out[1], c.item1) << c.frame;
    EXPECT_EQ(out[2], c.item2) << c.frame;
  }
  float rows[2];
  ListSlideOffsets(2, 3, rows, 0, 4);
  EXPECT_EQ(rows[0], 224);
  EXPECT_EQ(rows[1], 304) << "before its start a row waits at the first index";
  ListSlideOffsets(2, 20, rows, 0, 4);
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[1], 0);
  // The tables are global state, so they are taken out again for the tests that follow.
  kitRegisterGame(nullptr);
}

}  // namespace
