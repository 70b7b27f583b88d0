/*
 * Runs one console thread and checks that runConsole returns its result.
 */
#include <gtest/gtest.h>

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

TEST(Smoke, Runs) {
  int r = platform::kernel::runConsole([] { return 7; });
  EXPECT_EQ(r, 7);
}
