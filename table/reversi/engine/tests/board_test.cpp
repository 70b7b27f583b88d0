#include <gtest/gtest.h>
#include "table/reversi/engine/korvex.h"
TEST(Board, Placeholder) { Korvex::SetupStart(false); EXPECT_EQ(Korvex::PositionKey(), 18); }
