#include <gtest/gtest.h>

#include "engine/graphics/v2dlis.h"

using vlib::debug::v2dLis;
using vlib::debug::vlibDebugSelectKeys;

TEST(vlibDebugSelect, KeysMoveWrapAndChoose) {
  struct Case {
    int index, count;
    std::uint32_t pressed, repeat;
    int result;
    bool done;
  };
  const Case cases[] = {
      {2, 3, 0, 0x40, 0, false},     // down from the last wraps to 0
      {0, 3, 0, 0x10, 2, false},     // up from 0 wraps to the last
      {30, 40, 0, 0x200, 39, false}, // R: 14 on, at most the last
      {5, 40, 0, 0x100, 0, false},   // L: 14 back, at least 0
      {4, 10, 0x2000, 0, 4, true},   // choose
      {4, 10, 0x4000, 0, -1, true},  // cancel
      {4, 10, 0x2000, 0x40, 5, false}, // a move comes before the choice
  };
  for (const Case& c : cases) {
    bool done = false;
    EXPECT_EQ(vlibDebugSelectKeys(c.index, c.count, c.pressed, c.repeat, &done), c.result)
        << c.index << " of " << c.count;
    EXPECT_EQ(done, c.done);
  }
  EXPECT_EQ(vlibDebugSelect(nullptr, 0), -1);
}

TEST(v2dLis, CoordinatesBounceAtTheScreenEdge) {
  auto* lis = new v2dLis(4);
  lis->lines_[0][0] = 478;
  lis->velocity_[0] = 2;
  lis->FrameUpdate();
  EXPECT_EQ(lis->head_, 3);
  EXPECT_EQ(lis->lines_[3][0], 480);
  EXPECT_LE(lis->velocity_[0], -1);
  EXPECT_GE(lis->velocity_[0], -5);
  lis->lines_[3][1] = 0;
  lis->velocity_[1] = -3;
  lis->FrameUpdate();
  EXPECT_EQ(lis->head_, 2);
  EXPECT_GE(lis->velocity_[1], 1);
  EXPECT_LE(lis->velocity_[1], 5);
  int queued = 0;
  for (const auto& entry : lis->entries_) queued += entry.list != nullptr ? entry.list->count : 0;
  EXPECT_EQ(queued, 4) << "every line of the trail is queued";
  vlibObjectRelease(lis);
}
