// The bounded draw: range, uniformity, repeatability under one seed, and bad bounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "table/engine/system/random_below.h"

TEST(RandomBelow, StaysInRangeAndHitsEveryValueEvenly) {
  std::srand(7);
  for (int n : {1, 2, 3, 12, 48}) {
    std::vector<int> hits(n);
    const int draws = 2000 * n;
    for (int i = 0; i < draws; ++i) {
      const int32_t r = RandomBelow(n);
      ASSERT_GE(r, 0) << n;
      ASSERT_LT(r, n) << n;
      ++hits[r];
    }
    for (int v = 0; v < n; ++v) EXPECT_NEAR(hits[v], 2000, 250) << "n " << n << " value " << v;
  }
}

TEST(RandomBelow, OneSeedGivesOneSequence) {
  std::vector<int32_t> first, second;
  std::srand(12345);
  for (int i = 0; i < 50; ++i) first.push_back(RandomBelow(1000));
  std::srand(12345);
  for (int i = 0; i < 50; ++i) second.push_back(RandomBelow(1000));
  EXPECT_EQ(first, second);
}

TEST(RandomBelow, BoundsBelowOneGiveZero) {
  for (int32_t n : {0, -1, -48}) EXPECT_EQ(RandomBelow(n), 0) << n;
}

// A bound just above half the generator's range: plain modulo would give the low values twice
// as often as the high ones; rejection keeps both halves even.
TEST(RandomBelow, LargeBoundIsNotSkewedTowardLowValues) {
  std::srand(99);
  const int32_t n = RAND_MAX / 2 + RAND_MAX / 4;
  int low = 0, high = 0;
  for (int i = 0; i < 20000; ++i) (RandomBelow(n) < n / 2 ? low : high)++;
  EXPECT_NEAR(low, high, 800);
}
