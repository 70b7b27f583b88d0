#include "sound/tonx/tonxvo.h"

#include <gtest/gtest.h>

#include <vector>

#include "sound/tonx/tests/tonx_test_support.h"

namespace {

// A voice table of its own: eight SAS voices in group 1 and two ATRAC3 voices in group 2.
class TonxVoices : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tonxVoInit(10), 1);
    tonxVoSetGroup(TONX_VO_GROUP_SAS, 0, 8);
    tonxVoSetGroup(TONX_VO_GROUP_AT3, 8, 2);
  }
  void TearDown() override { tonxVoTerm(); }

  void hold(int voice, int priority, uint32_t age, uint32_t owner = 0) {
    tonxVoice& v = tonxVoGetTable()[voice];
    v.state |= TONX_VO_ALLOCATED;
    v.priority = static_cast<int16_t>(priority);
    v.age = age;
    v.owner = owner;
  }

  LogCapture log;
};

TEST_F(TonxVoices, TakeOverPrefersHighestPriorityThenOldestThenHighestIndex) {
  tonxVoSetCategoryRange(0, 1, 0, 7);
  for (int i = 0; i < 8; ++i) hold(i, 1, 0);
  hold(3, 10, 5);
  hold(4, 20, 9);
  hold(7, 20, 9);
  EXPECT_EQ(tonxVoAlloc(1, 0, 15, 0, 0, 0), 7);
  hold(7, 20, 9);
  EXPECT_EQ(tonxVoAlloc(1, 0, 30, 0, 0, 0), -1);  // nothing at or above 30
  EXPECT_EQ(tonxVoAlloc(1, 0, -1, 0, 0, 0), -1);  // a negative priority never takes over
  hold(4, 20, 12);
  EXPECT_EQ(tonxVoAlloc(1, 0, 15, 0, 0, 0), 4);   // older wins among equal priorities
}

TEST_F(TonxVoices, CategoryRangeHandsOutItsVoicesInTurn) {
  ASSERT_EQ(tonxVoSetCategoryRange(3, 1, 4, 5), 1);
  EXPECT_EQ(tonxVoGetCategoryFirst(3, 1), 4);
  EXPECT_EQ(tonxVoGetCategoryLast(3, 1), 5);
  EXPECT_EQ(tonxVoAlloc(1, 3, 0, 0, 0, 0), 4);
  EXPECT_EQ(tonxVoAlloc(1, 3, 0, 0, 0, 0), 5);
  tonxVoGetTable()[4].state &= ~TONX_VO_ALLOCATED;
  EXPECT_EQ(tonxVoAlloc(1, 3, -1, 0, 0, 0), 4);
  // Other categories still see the whole group.
  EXPECT_EQ(tonxVoAlloc(1, 0, -1, 0, 0, 0), 0);
  EXPECT_EQ(tonxVoAlloc(2, 0, -1, 0, 0, 0), 8);
}

TEST_F(TonxVoices, InvalidCategoryRangesAreRefused) {
  EXPECT_EQ(tonxVoSetCategoryRange(0, 1, 5, 3), 0);
  EXPECT_TRUE(log.contains("invalid category range (0,1,5,3)"));
  EXPECT_EQ(tonxVoSetCategoryRange(0, 1, 0, 8), 0);   // past the group
  EXPECT_EQ(tonxVoSetCategoryRange(16, 1, 0, 1), 0);
  EXPECT_EQ(tonxVoSetCategoryRange(0, 3, 0, 1), 0);
  EXPECT_EQ(tonxVoGetCategoryLast(0, 1), 7);           // unchanged
  EXPECT_EQ(tonxVoAlloc(1, 16, 0, 0, 0, 0), -1);
  EXPECT_EQ(tonxVoSetGroup(8, 0, 2), 0);
  EXPECT_EQ(tonxVoSetGroup(1, 0, 0), 0);
}

TEST_F(TonxVoices, ExclusiveGroupsLimitTheirVoices) {
  const uint32_t owner = 0x01000005;
  const int first = tonxVoAlloc(1, 0, 10, owner, 1, 1);
  ASSERT_GE(first, 0);
  EXPECT_EQ(tonxVoAlloc(1, 0, 10, owner, 1, 1), -1);    // mode 1: the group holds its voice
  EXPECT_EQ(tonxVoAlloc(1, 0, 10, owner, 0, 1), first);  // mode 0: takes the group's voice
  // Limit 2: a second voice is free to take, a third takes over one of the group's.
  const int second = tonxVoAlloc(1, 0, 10, owner, 0, 2);
  EXPECT_NE(second, first);
  const int third = tonxVoAlloc(1, 0, 10, owner, 0, 2);
  EXPECT_TRUE(third == first || third == second);
  EXPECT_EQ(tonxVoAlloc(1, 0, 10, owner, 1, 2), -1);
}

TEST_F(TonxVoices, TakingOverCallsTheOldUsersHook) {
  static std::vector<int> taken;
  taken.clear();
  tonxVoSetCategoryRange(0, 1, 0, 0);
  const int v = tonxVoAlloc(1, 0, 10, 0, 0, 0);
  tonxVoSetHook(v, [](int voice, void*) { taken.push_back(voice); }, nullptr);
  EXPECT_EQ(tonxVoAlloc(1, 0, 5, 0, 0, 0), v);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0], v);
  EXPECT_EQ(tonxVoGetTable()[v].priority, 5);
  EXPECT_EQ(tonxVoGetTable()[v].hook, nullptr);
}

TEST_F(TonxVoices, UnitsTakeSasForMemoryWavesAndAtrac3ForStreams) {
  EXPECT_EQ(tonxVoGetKind(tonxVoiceAllocForUnit(3, 1, 0, 10, 0, 0, 0)), TONX_VO_GROUP_SAS);
  EXPECT_EQ(tonxVoGetKind(tonxVoiceAllocForUnit(2, 1, 0, 10, 0, 0, 0)), TONX_VO_GROUP_SAS);
  EXPECT_EQ(tonxVoGetKind(tonxVoiceAllocForUnit(4, 2, 0, 10, 0, 0, 0)), TONX_VO_GROUP_AT3);
  EXPECT_EQ(tonxVoGetKind(tonxVoiceAllocForUnit(4, 1, 0, 10, 0, 0, 0)), TONX_VO_GROUP_AT3);
  EXPECT_EQ(tonxVoiceAllocForUnit(3, 2, 0, 10, 0, 0, 0), -1);  // SAS data must be in memory
  EXPECT_EQ(tonxVoiceAllocForUnit(5, 1, 0, 10, 0, 0, 0), -1);
  EXPECT_EQ(tonxVoiceAllocForUnit(4, 1, 0, 10, 0, 0, 0), -1);  // both taken: streams never take over
}

}  // namespace
