// The controls picture of a reversi game: the console drawn with its buttons, each used one
// named beside it, and that picture is the one the package holds.
#include <gtest/gtest.h>

#include "table/reversi/data/reversi_members.h"

namespace {

using tools::pictures::Canvas;

class ControlsPicture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(tools::pictures::OpenFont(COLLECTION_GOTHIC_FONT)); }
};

int Count(const Canvas& c, int x, int y, int w, int h, uint32_t colour) {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) n += c.at(i, j) == colour;
  return n;
}

TEST_F(ControlsPicture, ShowsTheConsoleAndNamesEachControl) {
  const Canvas c = reversi_members::ControlsPicture();
  const uint32_t white = tools::pictures::Rgba(255, 255, 255), body = tools::pictures::Rgba(40, 40, 48);
  EXPECT_GT(Count(c, 90, 92, 300, 104, body), 12000);  // the console's body
  // The heading and the five call-outs' texts: the pad, circle, cross, SELECT and START.
  struct Box {
    int x, y, w, h;
  } const texts[6] = {{160, 10, 160, 26}, {40, 44, 180, 14}, {300, 44, 170, 14},
                      {300, 226, 170, 14}, {40, 226, 190, 14}, {196, 250, 110, 14}};
  for (const Box& b : texts) EXPECT_GT(Count(c, b.x, b.y, b.w, b.h, white), 40) << b.x << "," << b.y;
  // Each call-out's line starts on the console and ends by its text.
  const uint32_t line = tools::pictures::Rgba(250, 220, 120);
  EXPECT_EQ(c.at(135, 90), line);
  EXPECT_EQ(c.at(400, 200), line);
}

TEST_F(ControlsPicture, IsThePackagesPicture) {
  int found = 0;
  for (const auto& [name, bytes] : reversi_members::Members())
    if (name == "img/control.gim") {
      EXPECT_EQ(bytes, reversi_members::ControlsPicture().Gim());
      ++found;
    }
  EXPECT_EQ(found, 1);
}

}  // namespace
