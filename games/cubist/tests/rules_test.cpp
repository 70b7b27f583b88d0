#include <gtest/gtest.h>

#include "games/cubist/cubist_stage.h"

TEST(IntelligenceScore, Placeholder) { EXPECT_EQ(int(CubistIntelligence(500000, 1, 0)), 226); }
