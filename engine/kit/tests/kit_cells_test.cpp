// The cell table built from a sheet layout: every rectangle as laid out, and the flip kept only
// where the layout has one (a mirrored cell drawn unmirrored points the wrong way).
#include <gtest/gtest.h>

#include <vector>

#include "engine/kit/kitcells.h"

namespace {

struct Plain {
  int picture, x, y, width, height;
};
struct Flipped {
  int picture, x, y, width, height, flip;
};

TEST(KitCells, TheTableCopiesEveryPlaceAndKeepsTheFlipWhereThereIsOne) {
  const std::vector<kitCell> plain = kitCellTable(std::vector<Plain>{{3, 10, 20, 30, 40}, {1, 0, 5, 8, 9}});
  const std::vector<kitCell> flipped = kitCellTable(std::vector<Flipped>{{2, 1, 2, 3, 4, 0}, {7, 5, 6, 7, 8, 3}});
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(flipped.size(), 2u);
  const kitCell& a = plain[0];
  EXPECT_EQ(a.picture, 3);
  EXPECT_EQ(a.left, 10.0f);
  EXPECT_EQ(a.top, 20.0f);
  EXPECT_EQ(a.width, 30.0f);
  EXPECT_EQ(a.height, 40.0f);
  EXPECT_EQ(a.flip, 0);
  EXPECT_EQ(plain[1].picture, 1);
  EXPECT_EQ(plain[1].top, 5.0f);
  EXPECT_EQ(flipped[0].flip, 0);
  EXPECT_EQ(flipped[1].flip, 3);
  EXPECT_EQ(flipped[1].picture, 7);
  EXPECT_EQ(flipped[1].height, 8.0f);
}

}  // namespace
