// The shelf packer that lays out every placeholder sheet: the cell tables and the disc writers
// both follow it, so a wrong place shows the wrong picture on screen.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "games/framework/sheet/sheetpack.h"

namespace {

bool operator==(const FwSheetPlace& a, const FwSheetPlace& b) {
  return a.picture == b.picture && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Four cells 32 texels wide, 8, 16, 16 and 8 high, on shelves of a 64-texel picture 2.
std::vector<FwSheetPlace> PackFour(FwShelfOrder order) {
  const int heights[4] = {8, 16, 16, 8};
  std::vector<FwSheetPlace> places(4);
  fwPackShelves({0, 1, 2, 3}, [&heights](int n) { return FwCellSize{32, heights[n]}; }, {64, 2, 3, order}, places);
  return places;
}

TEST(SheetPack, ShelvesTakeTheCellsInTheOrderAsked) {
  struct Case {
    FwShelfOrder order;
    std::vector<FwSheetPlace> expected;
  };
  const Case cases[] = {
      // By number: the second shelf starts under the taller of the first two.
      {FwShelfOrder::byNumber, {{2, 0, 0, 32, 8}, {2, 32, 0, 32, 16}, {2, 0, 16, 32, 16}, {2, 32, 16, 32, 8}}},
      // Tallest first, equals by number: the two tall cells share the first shelf.
      {FwShelfOrder::tallestFirst, {{2, 0, 16, 32, 8}, {2, 0, 0, 32, 16}, {2, 32, 0, 32, 16}, {2, 32, 16, 32, 8}}},
  };
  for (const Case& c : cases) {
    const std::vector<FwSheetPlace> places = PackFour(c.order);
    for (std::size_t n = 0; n < places.size(); ++n)
      EXPECT_TRUE(places[n] == c.expected[n]) << "order " << int(c.order) << ", cell " << n << " at picture "
                                              << places[n].picture << " (" << places[n].x << ", " << places[n].y << ")";
  }
}

TEST(SheetPack, AFullPictureStartsTheNextAndThePastTheLastThrows) {
  const auto square = [](int) { return FwCellSize{20, 20}; };
  std::vector<FwSheetPlace> places(3);
  // Two 20-texel cells do not fit side by side in 32 texels, nor one under the other.
  fwPackShelves({0, 1}, square, {32, 4, 6, FwShelfOrder::byNumber}, places);
  EXPECT_TRUE(places[0] == (FwSheetPlace{4, 0, 0, 20, 20}));
  EXPECT_TRUE(places[1] == (FwSheetPlace{5, 0, 0, 20, 20}));
  EXPECT_THROW(fwPackShelves({0, 1, 2}, square, {32, 4, 6, FwShelfOrder::byNumber}, places), std::logic_error);
}

// Cells 0 and 2 span the screen, cell 3 lies under cell 2, cell 1 and 4 are small.
TEST(SheetPack, FullWidthCellsTakeTheFirstHalfAndOwnPlacesFollowThem) {
  const auto size = [](int n) { return n == 0 || n == 2 ? FwCellSize{480, 272} : FwCellSize{16, 16}; };
  const FwOwnPlace under = [](int n, std::vector<FwSheetPlace>& places) {
    if (n != 3) return false;
    places[3] = {places[2].picture, 0, 272, 480, 56};
    return true;
  };
  const std::vector<FwSheetPlace> places = fwPackSheet(5, 4, 256, size, under);
  const FwSheetPlace expected[5] = {
      {0, 0, 0, 480, 272}, {2, 0, 0, 16, 16}, {1, 0, 0, 480, 272}, {1, 0, 272, 480, 56}, {2, 16, 0, 16, 16}};
  for (int n = 0; n < 5; ++n) EXPECT_TRUE(places[std::size_t(n)] == expected[n]) << "cell " << n;
}

// A gutter of one texel: each cell stands one texel in from its shelf's corner and from its
// neighbours, and padding fills that texel with the cell's nearest edge texel, corners included,
// leaving the neighbour's own texels alone.
TEST(SheetPack, GuttersKeepNeighboursApartAndTakeTheirCellsEdges) {
  const auto square = [](int) { return FwCellSize{2, 2}; };
  std::vector<FwSheetPlace> places(2);
  fwPackShelves({0, 1}, square, {8, 0, 1, FwShelfOrder::byNumber, [](int) { return 1; }}, places);
  EXPECT_TRUE(places[0] == (FwSheetPlace{0, 1, 1, 2, 2}));
  EXPECT_TRUE(places[1] == (FwSheetPlace{0, 5, 1, 2, 2}));
  // An 8 x 8 picture: cell 0's texels 1..4 by row, cell 1's 5..8, the rest 0.
  int picture[8][8] = {};
  picture[1][1] = 1, picture[1][2] = 2, picture[2][1] = 3, picture[2][2] = 4;
  picture[1][5] = 5, picture[1][6] = 6, picture[2][5] = 7, picture[2][6] = 8;
  for (const FwSheetPlace& p : places)
    fwPadCellEdges(p, 1, 8, [&](int x, int y) { return picture[y][x]; }, [&](int x, int y, int t) { picture[y][x] = t; });
  const int expected[4][8] = {{1, 1, 2, 2, 5, 5, 6, 6}, {1, 1, 2, 2, 5, 5, 6, 6}, {3, 3, 4, 4, 7, 7, 8, 8},
                              {3, 3, 4, 4, 7, 7, 8, 8}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(picture[y][x], expected[y][x]) << "texel (" << x << ", " << y << ")";
}

}  // namespace
