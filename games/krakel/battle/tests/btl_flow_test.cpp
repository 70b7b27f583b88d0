/*
 * Steps the rules around a battle by hand: what follows it in a series, how the clock, judge and
 * time effects end it, and how the display digits, gauge and result menu behave. The pure
 * functions are checked from tables. The stateful tests set the clock, phase and player states
 * themselves, then call judge() or BtlTimeEffects() once for each simulated frame. That state is
 * global, so the fixtures build on one another: Globals resets the setup and counters, Judge adds
 * player states and hooks, and Versus adds a three-player match. The hooks replace blasts,
 * opponents, revenants and pressure blocks with plain counters.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/graphics/v3dworld.h"
#include "engine/gu/vlibgu.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_menu.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/player_status.h"

namespace {

// The arguments are not in the order of the fields: loopResult comes last here so that it can
// default to 0, but is the fourth value of the aggregate. A new field in BtlSeriesBattle must be
// placed in the braces by position.
BtlSeriesBattle Battle(int mode, int type, int chara, bool cleared, bool retry, std::uint32_t limit,
                       std::uint32_t elapsed, std::int32_t score, int loopResult = 0) {
  return {mode, type, chara, loopResult, cleared, retry, limit, elapsed, score};
}

}  // namespace

TEST(Series, WhatFollowsABattle) {
  // Not every column counts in every row: type and chara are compared when a next battle is
  // expected, clock and score when the mode is 2 as well. The zeros in rows such as "story
  // retried" are therefore fillers, not expectations.
  const struct {
    const char* name;
    BtlSeriesBattle battle;
    bool next;
    int type, chara;
    // In frames. A cleared stage hands on limit minus elapsed, so 10800 - 5400 leaves 5400 and
    // 28800 - 8800 leaves 20000. A retry hands on the full time of the series instead, 10800 or
    // 28800, whatever limit the lost battle ran under.
    std::uint32_t clock;
    std::int32_t score;
    bool unload;
  } cases[] = {
      // Challenge sequences carry the time left and the score to the next type.
      {"15 cleared with 90 s left", Battle(2, 15, 0, true, false, 10800, 5400, 4200), true, 16, 0, 5400, 4200, true},
      {"19 cleared", Battle(2, 19, 0, true, false, 7000, 1000, 77), true, 20, 0, 6000, 77, true},
      {"17 cleared ends the sequence", Battle(2, 17, 0, true, false, 10800, 100, 5), false, 17, 0, 0, 0, true},
      {"20 cleared ends the sequence", Battle(2, 20, 0, true, false, 10800, 100, 5), false, 20, 0, 0, 0, true},
      {"17 retried restarts at 15", Battle(2, 17, 0, false, true, 4000, 3000, 900), true, 15, 0, 10800, 0, true},
      {"20 retried restarts at 18", Battle(2, 20, 0, false, true, 4000, 3000, 900), true, 18, 0, 10800, 0, true},
      {"16 lost ends", Battle(2, 16, 0, false, false, 10800, 10800, 900), false, 16, 0, 0, 0, true},
      // The character challenge runs the forms 5..9 on one clock.
      {"character 7 cleared", Battle(2, 14, 7, true, false, 28800, 8800, 300), true, 14, 8, 20000, 300, true},
      {"character 9 cleared ends", Battle(2, 14, 9, true, false, 28800, 8800, 300), false, 14, 9, 0, 0, true},
      {"character challenge retried", Battle(2, 14, 8, false, true, 9000, 100, 300), true, 14, 5, 28800, 0, true},
      // Single battles: a retry keeps the archives; the introduction chains into its boss.
      {"story retried", Battle(0, 3, 2, false, true, 3600, 100, 0), true, 3, 2, 0, 0, false},
      {"story over", Battle(0, 3, 2, false, false, 3600, 3600, 0), false, 3, 2, 0, 0, true},
      {"introduction over", Battle(0, 37, 5, true, false, 10800, 100, 0, 0), true, 38, 5, 0, 0, true},
      {"introduction given up", Battle(0, 37, 5, false, false, 10800, 100, 0, 1), false, 37, 5, 0, 0, true},
      {"versus introduction", Battle(1, 37, 5, false, false, 10800, 100, 0, 0), true, 38, 5, 0, 0, true},
  };
  for (const auto& c : cases) {
    const BtlSeriesStep s = BtlSeriesNext(c.battle);
    EXPECT_EQ(s.next, c.next) << c.name;
    EXPECT_EQ(s.unloadArchives, c.unload) << c.name;
    if (!c.next) continue;
    EXPECT_EQ(s.gameType, c.type) << c.name;
    EXPECT_EQ(s.chara, c.chara) << c.name;
    if (c.battle.mode != 2) continue;
    EXPECT_EQ(s.carriedClock, c.clock) << c.name;
    EXPECT_EQ(s.carriedScore, c.score) << c.name;
  }
}

// Kept items are dropped when a sequence restarts but survive the step from 15 to 16. The counters
// are cleared between two forms of the character challenge too, although its clock and score carry
// on there.
TEST(Series, ChallengesDropTheCarriedItemsOrCountersWhereTheyRestartOrEnd) {
  EXPECT_TRUE(BtlSeriesNext(Battle(2, 16, 0, false, true, 10800, 10, 0)).clearKeptItems);
  EXPECT_FALSE(BtlSeriesNext(Battle(2, 15, 0, true, false, 10800, 10, 0)).clearKeptItems);
  EXPECT_TRUE(BtlSeriesNext(Battle(2, 14, 6, true, false, 28800, 10, 0)).clearCounters) << "next form";
  EXPECT_TRUE(BtlSeriesNext(Battle(2, 17, 0, true, false, 10800, 10, 0)).clearCounters) << "series over";
  EXPECT_FALSE(BtlSeriesNext(Battle(0, 2, 0, false, false, 10800, 10, 0)).clearCounters);
}

// 100 points a second at 60 frames a second, with the division done first: 3714 frames are 61
// whole seconds, hence 6100, and 59 frames earn nothing. An elapsed time beyond the limit has to
// be caught before the unsigned subtraction wraps.
TEST(Series, TimeBonusCountsWholeSecondsLeft) {
  EXPECT_EQ(BtlTimeBonus(10800, 10800 - 3714), 6100) << "61.9 s left";
  EXPECT_EQ(BtlTimeBonus(10800, 10800 - 60), 100);
  EXPECT_EQ(BtlTimeBonus(10800, 10800 - 59), 0);
  EXPECT_EQ(BtlTimeBonus(3600, 4000), 0) << "past the limit";
}

// Item -1 is a menu left without a choice. It gives the same result as the last item of the
// cleared menu (1), but as the last item of the loss menu (0) in mode 0. In mode 2 it gives 1
// whether the challenge was cleared or lost.
TEST(Series, ResultMenuItemsBecomeResults) {
  const struct {
    bool cleared;
    int mode, item, result;
  } cases[] = {
      {true, 0, 0, 0}, {true, 0, 1, 2}, {true, 0, 2, 3}, {true, 0, 3, 4}, {true, 0, 4, 1}, {true, 0, -1, 1},
      {true, 2, 0, 0}, {true, 2, -1, 1}, {false, 0, 0, 3}, {false, 0, 2, 0}, {false, 0, -1, 0},
      {false, 2, 0, 1}, {false, 2, -1, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BtlResultOfMenu(c.cleared, c.mode, c.item), c.result)
        << "cleared " << c.cleared << " mode " << c.mode << " item " << c.item;
}

class Globals : public ::testing::Test {
 protected:
  // The setup block is allocated and reset before the globals. BtlInitGlobals leaves phase and
  // result as they were, so a test that depends on them has to set them itself.
  void SetUp() override {
    BtlSetupAlloc();
    BtlSetupReset();
    BtlInitGlobals();
  }
  void TearDown() override { BtlSetupFree(); }
};

// Each value is first moved away from its default, so that a reset which skipped one would show.
// Phase and result are the two that must come through unchanged.
TEST_F(Globals, InitKeepsPhaseAndResultAndUnlocksEntries) {
  BtlSetPhase(kPhaseJudgeWait, kResultCleared);
  BtlSetEntryLock(1);
  BtlSetPressureTime();
  BtlSetElapsed(500);
  BtlSetTimeLimit(3600);
  BtlSetFreeze(3);
  BtlInitGlobals();
  EXPECT_EQ(BtlGetPhase(), kPhaseJudgeWait);
  EXPECT_EQ(BtlGetResult(), kResultCleared);
  EXPECT_FALSE(BtlIsEntryLocked());
  EXPECT_FALSE(BtlIsPressureTime());
  EXPECT_EQ(BtlGetElapsed(), 0u);
  EXPECT_EQ(BtlGetTimeLimit(), kBtlDefaultLimit);
  EXPECT_EQ(BtlGetFreeze(), 0);
}

// Starting one below the maximum, the first advance reaches it and the second must stay there. The
// limit of 100 then lies far below the elapsed time, and the time left has to be 0 rather than a
// wrapped unsigned difference.
TEST_F(Globals, TheClockStopsAtItsLastValue) {
  BtlSetElapsed(kBtlClockMax - 1);
  BtlAdvanceClock();
  EXPECT_EQ(BtlGetElapsed(), kBtlClockMax);
  BtlAdvanceClock();
  EXPECT_EQ(BtlGetElapsed(), kBtlClockMax) << "no wrap";
  BtlSetTimeLimit(100);
  EXPECT_EQ(BtlGetTimeLeft(), 0u);
}

// Part i goes to index i - 1, so index 19 holds part 20. The 21st is dropped without overwriting
// an earlier one, and reading index 20 gives 0.
TEST_F(Globals, ATwentyFirstWonPartIsNotRecorded) {
  for (int i = 1; i <= 21; ++i) BtlAddWonPart(i);
  EXPECT_EQ(BtlGetWonPartCount(), 20);
  EXPECT_EQ(BtlGetWonPart(19), 20);
  EXPECT_EQ(BtlGetWonPart(20), 0);
  BtlClearWonParts();
  EXPECT_EQ(BtlGetWonPartCount(), 0);
}

// The setting counts minutes of 3600 frames, so 4 gives 14400 and 0 gives no limit. Some types
// replace it: type 21 turns 1 into 5400, and type 14 in mode 0 turns 3 into 18000, while in mode 1
// it stays 10800.
TEST_F(Globals, BattleTimeByModeTypeAndSetting) {
  const struct {
    int mode, type, chara, time;
    std::uint32_t before, limit;
  } cases[] = {
      {0, 0, 0, 1, 10800, 3600},  {1, 21, 0, 1, 10800, 5400},  {0, 14, 5, 3, 10800, 18000},
      {1, 14, 5, 3, 10800, 10800}, {0, 3, 0, 0, 10800, 0},     {0, 3, 0, 4, 10800, 14400},
      {0, 3, 0, 9, 10800, 10800}, {2, 15, 0, 1, 5400, 5400},   {2, 14, 5, 1, 10800, 28800},
      {2, 14, 6, 1, 9000, 9000},
  };
  for (const auto& c : cases) {
    BtlSetupSetMode(c.mode);
    BtlSetupSetGameType(c.type);
    BtlSetupSetChara(0, c.chara);
    BtlSetupGet()->time = std::int8_t(c.time);
    // The limit from before matters in mode 2: type 15 keeps the 5400 it finds and character 6 of
    // type 14 keeps 9000, which is how a carried clock survives. Character 5 starts the character
    // challenge and gets a fresh 28800.
    BtlSetTimeLimit(c.before);
    SetBattleTime();
    EXPECT_EQ(BtlGetTimeLimit(), c.limit) << "mode " << c.mode << " type " << c.type << " time " << c.time;
  }
}

namespace {

int gFires = 0;    // blasts still burning
int gEnemies = 0;  // opponents of the stage

class Judge : public Globals {
 protected:
  // The player states come after the setup block of Globals. The hook lambdas capture nothing and
  // read the namespace variables, so the counts are zeroed here for each test. The phase is set
  // last because BtlInitGlobals would keep the one left by an earlier test.
  void SetUp() override {
    Globals::SetUp();
    ASSERT_EQ(BtlPsCreate(), 0);
    BtlLoopHooks hooks{};
    hooks.fireCount = [] { return gFires; };
    hooks.enemyCount = [] { return gEnemies; };
    BtlSetLoopHooks(&hooks);
    gFires = gEnemies = 0;
    BtlSetPhase(kPhaseRun, kResultNone);
  }
  // Undone in reverse order: the hooks go first, then the player states, then the setup block that
  // Globals allocated.
  void TearDown() override {
    BtlSetLoopHooks(nullptr);
    BtlPsDelete();
    Globals::TearDown();
  }
};

}  // namespace

// The result is fixed on the frame the limit is reached, even with a blast burning. Ending is a
// separate step that waits for the fire count to fall to 0, and it must not change the result.
TEST_F(Judge, TimeUpLosesThenTheBattleEndsOnceTheBlastsAreOut) {
  BtlSetTimeLimit(3600);
  BtlSetElapsed(3598);
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseRun);
  BtlSetElapsed(3600);
  gFires = 1;
  vlibSetFrameFeedback(176, -4, -4, 8, 8);  // a boss shakes the screen as the time runs out
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseJudgeWait);
  EXPECT_EQ(BtlGetResult(), kResultLost);
  EXPECT_TRUE(BtlIsEntryLocked());
  EXPECT_EQ(vlibGuGetFrameFeedbackAlpha(), 0) << "the shake ends";
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseJudgeWait) << "a blast still burns";
  gFires = 0;
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseEnded);
  EXPECT_EQ(BtlGetResult(), kResultLost);
}

// A limit of 0 means none, so even the highest clock value must not count as past it.
TEST_F(Judge, NoLimitNeverTimesOut) {
  BtlSetTimeLimit(0);
  BtlSetElapsed(kBtlClockMax);
  gEnemies = 1;
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseRun);
}

// A freeze of 1 marks the goal as open while the phase stays at run; a lost battle moves the phase
// instead. With the player still dying neither happens, even though the opponents are already out.
TEST_F(Judge, SidesOpenTheGoalOrLose) {
  const struct {
    const char* name;
    int mode, type, enemies;
    int playerState, enemyState, enemyKind;
    int phase, freeze;
  } cases[] = {
      {"player out", 0, 3, 2, kPsOut, kPsInPlay, 2, kPhaseJudgeWait, 0},
      {"player dying waits", 0, 3, 2, kPsKilled, kPsOut, 2, kPhaseRun, 0},
      {"last opponent out", 0, 3, 2, kPsInPlay, kPsOut, 2, kPhaseRun, 1},
      {"opponent slots empty", 0, 3, 2, kPsInPlay, kPsInPlay, 0, kPhaseRun, 1},
      {"no opponents", 0, 3, 0, kPsInPlay, kPsInPlay, 2, kPhaseRun, 1},
      {"opponents left", 0, 3, 2, kPsInPlay, kPsInPlay, 2, kPhaseRun, 0},
      {"challenge exit open from the start", 2, 15, 2, kPsInPlay, kPsInPlay, 2, kPhaseRun, 1},
      {"challenge without opponents waits for the exit", 2, 15, 0, kPsInPlay, kPsInPlay, 2, kPhaseRun, 0},
      {"character challenge", 2, 14, 1, kPsInPlay, kPsOut, 2, kPhaseRun, 1},
      {"introduction", 0, 37, 2, kPsInPlay, kPsInPlay, 2, kPhaseRun, 1},
  };
  for (const auto& c : cases) {
    // Judging changes the phase and freeze that the next row checks, so every row starts from a
    // fresh state.
    SetUp();
    BtlSetupSetMode(c.mode);
    BtlSetupSetGameType(c.type);
    gEnemies = c.enemies;
    BtlPsSetState(0, c.playerState);
    // Both opponent slots get the same state and kind. Kind 0 empties them, which opens the goal
    // even though their state still says in play and the hook still counts two enemies.
    for (int slot = 1; slot <= 2; ++slot) {
      BtlPsSetState(slot, c.enemyState);
      BtlSetupSetKind(slot, c.enemyKind);
    }
    judge();
    EXPECT_EQ(BtlGetPhase(), c.phase) << c.name;
    EXPECT_EQ(BtlGetFreeze(), c.freeze) << c.name;
    if (c.phase == kPhaseJudgeWait) {
      EXPECT_EQ(BtlGetResult(), kResultLost) << c.name;
    }
    TearDown();
  }
}

// Freeze 4 stands for the finished exit sequence and is set by hand. Judging it does more than
// clear the battle: the speed item falls from 6 to the saved 2, item 14 falls from 3 to 0, and the
// kept flag is raised.
TEST_F(Judge, TheExitSequenceOverClearsAndKeepsTheItems) {
  BtlSetupSetMode(0);
  BtlSetupSetGameType(5);
  BtlSetSavedSpeed(2);
  BtlPsSetItem(0, kItemSpeedUp, 6);
  BtlPsSetItem(0, 14, 3);
  ASSERT_EQ(BtlPsApplyItem(0, kItemFireUp), 1);
  BtlSetFreeze(4);
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseJudgeWait);
  EXPECT_EQ(BtlGetResult(), kResultCleared);
  EXPECT_EQ(BtlPsGetItem(0, kItemSpeedUp), 2) << "type 5 gives back the speed it started with";
  EXPECT_EQ(BtlPsGetItem(0, 14), 0);
  EXPECT_NE(BtlPsGetKeptFlag(), 0) << "the items go on to the next battle";
}

// Two digits of minutes, then two of seconds, with part seconds cut off: 45296 frames are 12
// minutes (43200) and 2096 frames, which make 34 whole seconds, so 1 2 3 4. 59 frames still show
// as zero.
TEST(Display, TimeLeftAsMinutesAndSeconds) {
  const struct {
    std::uint32_t left;
    int digits[4];
  } cases[] = {{3600, {0, 1, 0, 0}}, {3000, {0, 0, 5, 0}}, {0, {0, 0, 0, 0}},
               {59, {0, 0, 0, 0}},   {60, {0, 0, 0, 1}},   {45296, {1, 2, 3, 4}}};
  for (const auto& c : cases) {
    int d[4];
    BtlTimeDigits(c.left, d);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d[i], c.digits[i]) << c.left << " digit " << i;
  }
}

TEST_F(Globals, TheTimeShownPastTheLimitIsZero) {
  BtlSetTimeLimit(3600);
  BtlSetElapsed(3700);
  int d[4];
  BtlTimeDigits(BtlGetTimeLeft(), d);
  EXPECT_EQ(d[0] + d[1] + d[2] + d[3], 0);
}

// Six digits, highest place first. A negative score is shown as zero, so no digit can go below '0'
// when the string is built.
TEST(Display, ScoreWithLeadingZeros) {
  const struct {
    std::int32_t score;
    const char* shown;
  } cases[] = {{123, "000123"}, {0, "000000"}, {999999, "999999"}, {-5, "000000"}};
  for (const auto& c : cases) {
    int d[6];
    BtlScoreDigits(c.score, d);
    std::string shown;
    for (int v : d) shown += char('0' + v);
    EXPECT_EQ(shown, c.shown);
  }
  EXPECT_TRUE(BtlHudHasScore(0));
  EXPECT_TRUE(BtlHudHasScore(2));
  EXPECT_FALSE(BtlHudHasScore(1)) << "network versus shows no score";
}

namespace {

std::uint32_t gButtons = 0;  // what the platform's pad reports this frame

int Script(vlibPadSample* samples, int) {
  samples[0] = {gButtons, 128, 128};
  return 1;
}

constexpr std::uint32_t kDown = 0x40, kUp = 0x10, kCircle = 0x2000, kCross = 0x4000;

class Menu : public ::testing::Test {
 protected:
  // The menu is built on the world, so the world has to exist first and outlive it.
  void SetUp() override {
    vlibPadSetSource(Script);
    vlibPadInit();
    vlibSystemState.lastSeenSuspended = 0;
    world_ = new vlib::graphics::v3dWorld();
    menu_ = new btl_menu(world_);
  }
  // The menu goes before the world it was built on, and the world is released through
  // vlibObjectRelease instead of being deleted. Taking the pad source away keeps Script from
  // feeding later tests.
  void TearDown() override {
    delete menu_;
    vlibObjectRelease(world_);
    vlibPadSetSource(nullptr);
  }
  // One frame with these buttons held (pressed when they were not held the frame before).
  int Frame(std::uint32_t buttons) {
    // The order matters: the pad update reads gButtons through Script, and the menu then reads the
    // pad. Holding a button over two calls is one press, so a second press needs a call without it
    // in between.
    gButtons = buttons;
    vlibPadFrameUpdate();
    return menu_->Update();
  }
  vlib::graphics::v3dWorld* world_ = nullptr;
  btl_menu* menu_ = nullptr;
};

}  // namespace

TEST_F(Menu, KindsHaveTheirItems) {
  EXPECT_EQ(BtlMenuItemCount(kBtlMenuPause), 3);
  EXPECT_EQ(BtlMenuItemCount(kBtlMenuCleared), 5);
  EXPECT_EQ(BtlMenuItemCount(kBtlMenuLost), 3);
  EXPECT_EQ(BtlMenuItemCount(kBtlMenuChallenge), 0);
}

// Phase 0 fades in, 1 takes input and 2 fades out. The frame that presses cross already counts as
// the first of the fade-out, which is why the loop after it starts at 1.
TEST_F(Menu, ACancelFadesOutLikeADecisionWithoutAnItem) {
  menu_->Open(kBtlMenuPause);
  for (int f = 0; f < kBtlMenuFadeFrames; ++f) EXPECT_EQ(Frame(f % 2 ? 0 : kCross), 1) << "fading in takes no input";
  EXPECT_EQ(menu_->phase, 1);
  // Cross was down on the last fade-in frame, so this empty frame releases it; without it the next
  // cross would be a held button, not a press.
  EXPECT_EQ(Frame(0), 1);
  EXPECT_EQ(Frame(kCross), 1);
  EXPECT_EQ(menu_->phase, 2);
  for (int f = 1; f < kBtlMenuFadeFrames; ++f) EXPECT_EQ(Frame(0), 1) << "fading out, frame " << f;
  EXPECT_EQ(Frame(0), 0);
  EXPECT_EQ(menu_->GetDecidedItem(), -1);
  EXPECT_EQ(Frame(kCircle), 1) << "finished: it takes no more input and waits for its caller";
  EXPECT_EQ(menu_->GetDecidedItem(), -1);
}

// The loss menu goes back to input after its save item ran (as the battle's result menu does);
// cross then leaves with no item, not with the save again.
TEST_F(Menu, ACancelAfterReturningToInputDecidesNothing) {
  menu_->Open(kBtlMenuLost);
  for (int f = 0; f < 6; ++f) Frame(0);
  Frame(kDown);
  Frame(kCircle);
  while (Frame(0)) {}
  ASSERT_EQ(menu_->GetDecidedItem(), 1);
  // This is the caller's part in returning to input. The decided item is still 1 here, so the
  // cancel has to replace it with -1.
  menu_->phase = 1;
  Frame(0);
  Frame(kCross);
  while (Frame(0)) {}
  EXPECT_EQ(menu_->GetDecidedItem(), -1);
}

// Pause has three items: one up from the first wraps to 2, and three downs come round to 0. The
// challenge kind has no items, so its cursor stays at 0 and circle decides 0. Six empty frames
// outlast the five-frame fade-in.
TEST_F(Menu, TheCursorWrapsInItsColumnAndCircleDecides) {
  const struct {
    int kind;
    std::uint32_t moves[3];
    int item;
  } cases[] = {{kBtlMenuPause, {kUp, 0, 0}, 2},    {kBtlMenuPause, {kDown, kDown, kDown}, 0},
               {kBtlMenuLost, {kDown, 0, 0}, 1},   {kBtlMenuCleared, {kUp, kUp, 0}, 3},
               {kBtlMenuChallenge, {kDown, 0, 0}, 0}};
  for (const auto& c : cases) {
    menu_->Open(c.kind);
    for (int f = 0; f < 6; ++f) Frame(0);
    // The empty frame after each move lets equal moves in a row count as separate presses. A move
    // of 0 is simply two idle frames.
    for (std::uint32_t move : c.moves) {
      Frame(move);
      Frame(0);
    }
    int frames = 0;
    Frame(kCircle);
    while (Frame(0) && frames < 20) ++frames;
    EXPECT_EQ(menu_->GetDecidedItem(), c.item) << "kind " << c.kind;
    EXPECT_EQ(frames, 4) << "kind " << c.kind << ": five frames of fade-out";
  }
}

// The menu is reopened while its decision is still fading out, so cursor, item and phase must all
// be reset by Open rather than by the end of the fade.
TEST_F(Menu, OpeningAgainStartsFromTheFirstItem) {
  menu_->Open(kBtlMenuLost);
  for (int f = 0; f < 6; ++f) Frame(0);
  Frame(kDown);
  Frame(kCircle);
  menu_->Open(kBtlMenuLost);
  EXPECT_EQ(menu_->GetCursor(), 0);
  EXPECT_EQ(menu_->GetDecidedItem(), -1);
  EXPECT_EQ(menu_->phase, 0);
}

namespace {

int gKills = 0, gTimeUps = 0, gCrushes = 0;
int gPbMargin = -1, gPbPattern = -1, gPbAlternate = -1;

class Versus : public Judge {
 protected:
  // The hooks are copied back from Judge and extended, so the fire and enemy counts stay in place.
  // Slots 0 to 2 play and 3 and 4 are empty. The pressure values of -1 mean that pbStart has not
  // been called, and the limit of 0 keeps time out of the tests that do not set one.
  void SetUp() override {
    Judge::SetUp();
    BtlLoopHooks hooks = BtlGetLoopHooks();
    hooks.revenantKillAll = [] { ++gKills; };
    hooks.revenantOnTimeUp = [] { ++gTimeUps; };
    hooks.charaCrush = [](int) { ++gCrushes; };
    hooks.pbStart = [](int margin, int pattern, int alternate) {
      gPbMargin = margin, gPbPattern = pattern, gPbAlternate = alternate;
    };
    BtlSetLoopHooks(&hooks);
    gKills = gTimeUps = gCrushes = 0;
    gPbMargin = gPbPattern = gPbAlternate = -1;
    BtlSetupSetMode(kBtlModeVersus);
    BtlSetupSetGameType(21);
    for (int slot = 0; slot < 5; ++slot) BtlSetupSetKind(slot, slot < 3 ? 1 : 0);
    BtlSetTimeLimit(0);
  }
};

}  // namespace

// One judge call takes one step: the first sees a single side left and waits, the second names the
// winner and sets freeze 1, the third sets 2. Judging then stalls until something else moves
// freeze to 4, which the test does by hand. A decided match ends with kResultLost even though slot
// 0 won.
TEST_F(Versus, TheLastPlayerStandingWinsAfterTheClearPose) {
  BtlPsSetState(1, kPsOut);
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseRun) << "two players left";
  BtlPsSetState(2, kPsOut);
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseJudgeWait);
  EXPECT_EQ(gKills, 1) << "the revenants go";
  EXPECT_TRUE(BtlIsEntryLocked());
  judge();
  EXPECT_EQ(BtlGetFreeze(), 1) << "the winner's pose follows";
  EXPECT_EQ(BtlGetLastWinner(), 0);
  EXPECT_TRUE(BtlSetupIsWinner(0));
  EXPECT_FALSE(BtlSetupIsWinner(1));
  judge();
  EXPECT_EQ(BtlGetFreeze(), 2);
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseJudgeWait) << "the pose runs";
  BtlSetFreeze(4);
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseEnded);
  EXPECT_EQ(BtlGetResult(), kResultLost) << "decided";
}

// With nobody left there is no pose to wait for, so the second call already ends the battle, where
// a win needs freeze to reach 4 first.
TEST_F(Versus, EveryoneOutInOneFrameIsADraw) {
  for (int slot = 0; slot < 3; ++slot) BtlPsSetState(slot, kPsOut);
  judge();
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseEnded);
  EXPECT_EQ(BtlGetResult(), kResultDraw);
  for (int slot = 0; slot < 5; ++slot) EXPECT_FALSE(BtlSetupIsWinner(slot)) << slot;
}

// A killed player is neither in play nor out. Deciding now would hand slot 0 the win, although
// slot 2 is not yet settled.
TEST_F(Versus, APlayerBetweenStatesHoldsTheJudge) {
  BtlPsSetState(1, kPsOut);
  BtlPsSetState(2, kPsKilled);
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseRun);
  BtlPsSetState(2, kPsOut);
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseJudgeWait);
}

// Slot 2 is alone in team 1, so with slot 1 out it is slot 0 against slot 2. State 5 releases the
// judge at once, unlike kPsKilled, which holds it.
TEST_F(Versus, TeamsCountAsOneSide) {
  BtlSetupSetTeamBattle(1);
  BtlSetupSetTeam(2, 1);
  BtlPsSetState(1, kPsOut);
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseRun) << "each team still has a player";
  BtlPsSetState(2, 5);
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseJudgeWait) << "a player leaving no longer holds the team";
}

// Rule 2 draws the pattern. The clock is set to 1840, 100 frames after the hurry-up begins at 1740
// for this limit, which is where the blocks start. With 200 draws it is next to impossible to miss
// one of four patterns by chance.
TEST_F(Versus, ARandomPressurePatternAlternatesUnlessItIsTheLast) {
  BtlSetTimeLimit(5400);
  BtlSetupSetPbRule(2);
  std::set<int> patterns;
  for (int n = 0; n < 200; ++n) {
    BtlSetElapsed(5400 - 3560);
    BtlTimeEffects();
    ASSERT_GE(gPbPattern, 0);
    ASSERT_LE(gPbPattern, 3);
    EXPECT_EQ(gPbAlternate, gPbPattern != 3 ? 1 : 0) << "pattern " << gPbPattern;
    patterns.insert(gPbPattern);
  }
  EXPECT_EQ(patterns.size(), 4u);
}

// The hurry-up begins with 3660 frames left for limits of 5400 and 7200, but with 2460 left for
// 3600. The blocks follow 100 frames later and are given the time left as their margin: 5400 -
// 1840 = 3560.
TEST_F(Versus, HurryUpAndPressureBlocksBeforeTheLimit) {
  const struct {
    std::uint32_t limit, hurryAt;
    int rule, pattern, alternate;
  } cases[] = {{5400, 1740, 1, 0, 1}, {3600, 1140, 0, 0, 0}, {7200, 3540, 3, 0, 0}};
  for (const auto& c : cases) {
    SetUp();
    BtlSetTimeLimit(c.limit);
    BtlSetupSetPbRule(c.rule);
    BtlSetElapsed(c.hurryAt - 2);
    BtlTimeEffects();
    EXPECT_FALSE(BtlGetBanners().hurry) << c.limit;
    EXPECT_FALSE(BtlIsPressureTime());
    BtlSetElapsed(c.hurryAt);
    BtlTimeEffects();
    EXPECT_TRUE(BtlGetBanners().hurry) << c.limit;
    EXPECT_EQ(BtlGetBanners().hurryX, 490);
    EXPECT_TRUE(BtlIsPressureTime());
    // This hook fires as the hurry-up begins, long before the limit itself.
    EXPECT_EQ(gTimeUps, 1);
    BtlSetElapsed(c.hurryAt + 2);
    BtlTimeEffects();
    EXPECT_EQ(BtlGetBanners().hurryX, 478);
    EXPECT_EQ(gPbMargin, -1);
    BtlSetElapsed(c.hurryAt + 100);
    BtlTimeEffects();
    EXPECT_EQ(gPbMargin, int(c.limit - c.hurryAt - 100)) << c.limit;
    EXPECT_EQ(gPbPattern, c.pattern);
    EXPECT_EQ(gPbAlternate, c.alternate);
    // The banner moves 12 to the left per call, even with the clock standing still. From 490 to
    // -190 takes 57 calls, so 100 are enough to show that it stops there.
    for (int f = 0; f < 100; ++f) BtlTimeEffects();
    EXPECT_EQ(BtlGetBanners().hurryX, -190) << "not beyond the left";
    TearDown();
  }
  SetUp();
  BtlSetTimeLimit(0);
  for (std::uint32_t e = 0; e < 20000; e += 2) {
    BtlSetElapsed(e);
    BtlTimeEffects();
  }
  EXPECT_FALSE(BtlGetBanners().hurry) << "no limit, no hurry";
  EXPECT_EQ(gPbMargin, -1);
}

// The judge sets the draw and the phase; BtlTimeEffects then runs the banner and hands back to the
// judge through kPhaseJudgeWait. Its first call places the banner at 281, and the 28 frames are
// counted after that. The crush hook is called five times, although three slots hold players.
TEST_F(Versus, TimeUpSettlesItsBannerThenCrushesTheCharacters) {
  BtlSetTimeLimit(5400);
  BtlSetElapsed(5400);
  judge();
  EXPECT_EQ(BtlGetPhase(), kPhaseTimeUp);
  EXPECT_EQ(BtlGetResult(), kResultDraw);
  EXPECT_TRUE(BtlIsEntryLocked());
  BtlTimeEffects();
  EXPECT_EQ(BtlGetPhase(), kPhaseTimeUpWait);
  EXPECT_EQ(BtlGetBanners().timeUpY, 281);
  int frames = 0;
  while (BtlGetPhase() == kPhaseTimeUpWait && frames < 100) {
    BtlTimeEffects();
    ++frames;
  }
  EXPECT_EQ(frames, 13 + 15) << "13 frames rising, 15 standing";
  EXPECT_EQ(BtlGetBanners().timeUpY, 121);
  EXPECT_EQ(BtlGetPhase(), kPhaseJudgeWait);
  EXPECT_EQ(gCrushes, 5);
}

// Characters 5 to 9 have the gauge, with 4 and 10 as the neighbours that do not. Types 37 and 38,
// the introduction and its boss, hide it even for them.
TEST(Display, TheGaugeIsForTheCustomHeroesOutsideTheIntroduction) {
  const struct {
    int chara, type;
    bool shown;
  } cases[] = {{5, 5, true},   {9, 14, true},  {4, 5, false},  {10, 5, false},
               {7, 37, false}, {7, 38, false}, {0, 37, false}, {6, 21, true}};
  for (const auto& c : cases) EXPECT_EQ(BtlHudHasGauge(c.chara, c.type), c.shown) << c.chara << " " << c.type;
}

TEST(Display, ANewStockFlashesThenZoomsThenPulses) {
  BtlGaugeState g{1, 0, 0.2f, 0, 0, 0};
  const float rise[4] = {0.4f, 0.6f, 0.8f, 1.0f};
  for (float alpha : rise) {
    BtlGaugeStep(g);
    EXPECT_NEAR(g.flashAlpha, alpha, 1e-4f);
  }
  for (int f = 5; f <= 8; ++f) BtlGaugeStep(g);
  EXPECT_NEAR(g.flashAlpha, 1.0f, 1e-4f) << "held to the 8th count";
  BtlGaugeStep(g);
  EXPECT_NEAR(g.flashAlpha, 0.95f, 1e-4f);
  // From 0.95, nineteen steps of 0.05 reach zero, and float rounding can cost one more, hence the
  // range. The alpha is back at its resting 0.2 once the trigger clears.
  int frames = 0;
  while (g.trigger && frames < 100) BtlGaugeStep(g), ++frames;
  EXPECT_GE(frames, 19);
  EXPECT_LE(frames, 20);
  EXPECT_EQ(g.pulsePhase, 1) << "the stock zooms";
  EXPECT_NEAR(g.flashAlpha, 0.2f, 1e-4f);
  const struct {
    int count, step;
  } zoom[] = {{1, 0}, {7, 6}, {8, 6}, {9, 7}, {18, 10}};
  // Counts the steps since the zoom began and is never reset, so each row continues from the one
  // before. The zoom step trails the count by one up to 7, pauses at 8 and reaches 10 at 18; the
  // 19th step starts the pulse.
  int count = 0;
  for (const auto& z : zoom) {
    while (count < z.count) BtlGaugeStep(g), ++count;
    EXPECT_EQ(g.pulseStep, z.step) << "count " << z.count;
    EXPECT_EQ(g.pulsePhase, 1);
  }
  BtlGaugeStep(g);
  EXPECT_EQ(g.pulsePhase, 2) << "then the icon pulses";
  // The pulse is still running after 26 more steps, and the 27th returns phase and count to 0,
  // leaving the gauge ready for another stock.
  for (int f = 0; f < 26; ++f) BtlGaugeStep(g);
  EXPECT_EQ(g.pulseStep, 12);
  EXPECT_EQ(g.pulsePhase, 2);
  BtlGaugeStep(g);
  EXPECT_EQ(g.pulsePhase, 0);
  EXPECT_EQ(g.pulseCount, 0);
}
