/*
 * Runs the battle setup record through its accessor functions and checks what they store, clamp,
 * derive or ignore. The fixture allocates the record before a test and frees it afterwards, so
 * values set in one test do not reach the next. Within a test the order of calls matters, because
 * wins, scores and flags build up from one setter call to another. The last test uses no fixture
 * and frees the record first, to see the accessors work without one.
 */
#include <gtest/gtest.h>

#include "games/krakel/battle/btl_setup.h"

namespace {

class Setup : public ::testing::Test {
 protected:
  void SetUp() override { BtlSetupAlloc(); }
  void TearDown() override { BtlSetupFree(); }
};

// Kind, custom part, work and time are given other values first, so that the checks below can pass
// only if the reset rewrites them.
TEST_F(Setup, ResetGivesTheDefaults) {
  BtlSetupSetKind(0, 0);
  BtlSetupSetCustom(4, 2, 7);
  BtlSetupSetWork(63, 5);
  BtlSetupSetTimeIndex(4);
  BtlSetupReset();
  EXPECT_EQ(BtlSetupGetKind(0), 1);
  for (int slot = 1; slot < kBtlSlots; ++slot) {
    EXPECT_EQ(BtlSetupGetKind(slot), 2) << slot;
    EXPECT_EQ(BtlSetupGetChara(slot), slot) << slot;
    EXPECT_EQ(BtlSetupGetNpcLevel(slot), 1) << slot;
    for (int part = 0; part < kBtlCustomParts; ++part) EXPECT_EQ(BtlSetupGetCustom(slot, part), 0xff);
  }
  EXPECT_EQ(BtlSetupGetTime(), 3);
  EXPECT_EQ(BtlSetupGetWinLimit(), 2);
  EXPECT_EQ(BtlSetupGetDiseaseRule(), 1);
  EXPECT_EQ(BtlSetupGetWork(0), -1);
  EXPECT_EQ(BtlSetupGetWork(63), -1);
  EXPECT_EQ(BtlSetupGetScore(), 0);
}

// A second allocation must leave an existing record alone, so the score of 1234 survives it.
TEST_F(Setup, AllocOnceKeepsTheRecord) {
  BtlSetupSetScore(1234);
  BtlSetupAlloc();
  EXPECT_EQ(BtlSetupGetScore(), 1234);
}

// 998000 + 5000 would be 1003000 and is held at 999999. Adding INT32_MAX to a full score must also
// end at the cap, although the plain 32-bit sum would overflow. A negative amount subtracts: 10 -
// 4 gives 6.
TEST_F(Setup, ScoreIsCappedAtSixNines) {
  BtlSetupSetScore(998000);
  BtlSetupAddScore(5000);
  EXPECT_EQ(BtlSetupGetScore(), 999999);
  BtlSetupSetScore(1000000);
  EXPECT_EQ(BtlSetupGetScore(), 999999);
  BtlSetupAddScore(INT32_MAX);
  EXPECT_EQ(BtlSetupGetScore(), 999999);
  BtlSetupSetScore(10);
  BtlSetupAddScore(-4);
  EXPECT_EQ(BtlSetupGetScore(), 6);
}

TEST_F(Setup, RankFollowsTheGameTypesThresholds) {
  struct Case {
    int type;
    std::int32_t score;
    int rank;
  };
  // Scores one point apart pin a threshold as inclusive: type 16 has rank 1 at 400100 and rank 2
  // at 400099. A score below zero falls into the lowest rank, 6.
  const Case cases[] = {
      {16, 400100, 1}, {16, 400099, 2}, {16, 20100, 5},  {16, 20099, 6}, {15, 34100, 3}, {17, 0, 6},
      {18, 300100, 1}, {20, 21100, 4},  {19, 21099, 5},  {19, 20099, 6}, {0, 81000, 1},  {14, 45000, 5},
      {21, 44999, 6},  {38, 78000, 2},  {0, -5, 6},
  };
  for (const Case& c : cases) {
    BtlSetupSetGameType(c.type);
    BtlSetupSetRank(c.score);
    EXPECT_EQ(BtlSetupGetRank(), c.rank) << "type " << c.type << " score " << c.score;
  }
}

TEST_F(Setup, TimeIndexAndTheLimitItGives) {
  // Index 4 gives time 0, which the table below shows as a limit of 0; indexes 5 and 6 give the
  // same time as index 3.
  const int timeOfIndex[] = {1, 2, 3, 4, 0, 4, 4};
  for (int index = 0; index < 7; ++index) {
    BtlSetupSetTimeIndex(index);
    EXPECT_EQ(BtlSetupGetTime(), timeOfIndex[index]) << index;
  }
  struct Case {
    int index, mode, type;
    std::uint32_t limit;  // sixtieths of a second
  };
  // Index 0 gives 3600, one minute, but 5400 for mode 1 with type 21. Index 2 gives 10800, and
  // 18000 on type 14 unless the mode is 1.
  const Case cases[] = {
      {4, 0, 0, 0},         {0, 0, 0, 3600},      {0, 1, 21, 5400},     {0, 2, 15, 3600},
      {1, 1, 21, 7200},     {2, 0, 0, 10800},     {2, 0, 14, 18000},    {2, 2, 14, 18000},
      {2, 1, 14, 10800},    {3, 0, 14, 14400},
  };
  for (const Case& c : cases) {
    BtlSetupSetTimeIndex(c.index);
    BtlSetupSetMode(c.mode);
    BtlSetupSetGameType(c.type);
    EXPECT_EQ(BtlSetupGetTimeLimit(), c.limit) << c.index << " " << c.mode << " " << c.type;
  }
}

// Each call replaces the round's winner flags but adds to the win counts. The flag comes back as
// the slot's own bit, so slot 2 reads 4 and not 1.
TEST_F(Setup, WinnersCountWinsAndMatchWinnersPassTheLimit) {
  BtlSetupSetWinners(1, 0, 1, 0, 0);
  BtlSetupSetWinners(1, 0, 0, 0, 1);
  BtlSetupSetWinners(1, 0, 0, 0, 0);
  EXPECT_EQ(BtlSetupIsWinner(0), 1u);
  EXPECT_EQ(BtlSetupIsWinner(2), 0u);
  EXPECT_EQ(BtlSetupGetWinCount(0), 3);
  EXPECT_EQ(BtlSetupGetWinCount(2), 1);
  BtlSetupSetWinners(0, 0, 1, 0, 0);
  BtlSetupSetWinners(0, 0, 1, 0, 0);
  EXPECT_EQ(BtlSetupIsWinner(2), 4u);
  EXPECT_EQ(BtlSetupGetWinCount(2), 3);
  // The count must exceed the limit: slots 0 and 2 have three wins each, slot 1 has two.
  BtlSetupSetWinLimit(2);
  BtlSetupSetWinners(0, 1, 0, 0, 0);
  BtlSetupSetWinners(0, 1, 0, 0, 0);
  BtlSetupCheckMatchWinners();
  EXPECT_EQ(BtlSetupIsMatchWinner(0), 1u);
  EXPECT_EQ(BtlSetupIsMatchWinner(1), 0u);  // two wins do not pass a limit of 2
  EXPECT_EQ(BtlSetupIsMatchWinner(2), 4u);
  // This drops the round's flags and counts but keeps the match winners, which go only with the
  // results.
  BtlSetupClearWinners();
  EXPECT_EQ(BtlSetupGetWinCount(0), 0);
  EXPECT_EQ(BtlSetupIsWinner(1), 0u);
  EXPECT_EQ(BtlSetupIsMatchWinner(0), 1u);
  BtlSetupClearResults();
  EXPECT_EQ(BtlSetupIsMatchWinner(0), 0u);
}

TEST_F(Setup, TeamBitsAndIndexedFieldsIgnoreOutsideIndices) {
  // The teams are kept apart per slot: clearing slot 3 leaves slot 4 set, and the 7 stored there
  // reads back as 1.
  BtlSetupSetTeam(3, 1);
  BtlSetupSetTeam(4, 7);
  BtlSetupSetTeam(3, 0);
  EXPECT_EQ(BtlSetupGetTeam(3), 0);
  EXPECT_EQ(BtlSetupGetTeam(4), 1);
  // Writes outside a field's range are dropped and reads there give 0. Item 15 and work 64 are the
  // first indexes outside, as 14 and 63 still hold values.
  BtlSetupSetKind(11, 2);
  BtlSetupSetKind(-1, 2);
  BtlSetupSetCustom(0, 5, 1);
  BtlSetupSetItemCount(15, 3);
  BtlSetupSetWork(64, 3);
  BtlSetupSetOption(8, 3);
  EXPECT_EQ(BtlSetupGetKind(11), 0);
  EXPECT_EQ(BtlSetupGetCustom(0, 5), 0);
  EXPECT_EQ(BtlSetupGetItemCount(15), 0);
  EXPECT_EQ(BtlSetupGetWork(64), 0);
  EXPECT_EQ(BtlSetupGetOption(8), 0);
  BtlSetupSetItemCount(14, 3);
  EXPECT_EQ(BtlSetupGetItemCount(14), 3);
}

TEST(SetupAbsent, AccessorsIgnoreAMissingRecord) {
  BtlSetupFree();
  BtlSetupSetScore(5);
  BtlSetupSetWinners(1, 1, 1, 1, 1);
  BtlSetupSetTimeIndex(1);
  EXPECT_EQ(BtlSetupGetScore(), 0);
  EXPECT_EQ(BtlSetupGetKind(0), 0);
  EXPECT_EQ(BtlSetupGetTimeLimit(), 0u);
  EXPECT_EQ(BtlSetupGet(), nullptr);
}

}  // namespace
