#include <gtest/gtest.h>
TEST(Ge, Placeholder) {}
