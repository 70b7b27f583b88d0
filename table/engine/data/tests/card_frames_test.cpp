// The shared table-game pictures: the characters are figures of their own that change with mood
// and frame over a clear ground, and a help page's indicator dims the arrow that turns no further.
#include <gtest/gtest.h>

#include <vector>

#include "table/engine/data/card_frames.h"

namespace {

using tools::pictures::Canvas;

class CardFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(tools::pictures::OpenFont(COLLECTION_GOTHIC_FONT)); }
};

// The 40 x 40 cell of a character picture.
std::vector<uint32_t> Cell(const Canvas& c, int mood, int row) {
  std::vector<uint32_t> cell;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) cell.push_back(c.at(40 * mood + x, 40 * row + y));
  return cell;
}

TEST_F(CardFrames, CharactersAreFiguresOfTheirOwnThatChangeWithMoodAndFrame) {
  std::vector<std::vector<uint32_t>> calm;
  for (int n = 1; n <= 8; ++n) {
    const Canvas c = table_members::CardCharacter(n);
    for (int row = 0; row < 3; ++row)
      for (int mood = 0; mood < 4; ++mood) {
        const std::vector<uint32_t> cell = Cell(c, mood, row);
        // The seat's colour shows around the figure: the cell's top corners are clear, the face
        // and the shoulders are not.
        EXPECT_EQ(cell[0] >> 24, 0u) << n;
        EXPECT_EQ(cell[39] >> 24, 0u) << n;
        EXPECT_EQ(cell[20 * 40 + 20] >> 24, 0xFFu) << n;
        EXPECT_EQ(cell[38 * 40 + 20] >> 24, 0xFFu) << n;
      }
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b) EXPECT_NE(Cell(c, a, 0), Cell(c, b, 0)) << n << ": moods " << a << ", " << b;
    EXPECT_NE(Cell(c, 0, 1), Cell(c, 0, 0)) << n << ": the blink";
    EXPECT_NE(Cell(c, 0, 2), Cell(c, 0, 0)) << n << ": speaking";
    calm.push_back(Cell(c, 0, 0));
  }
  for (size_t a = 0; a < calm.size(); ++a)
    for (size_t b = a + 1; b < calm.size(); ++b) EXPECT_NE(calm[a], calm[b]) << "characters " << a + 1 << ", " << b + 1;
}

TEST_F(CardFrames, HelpPageIndicatorDimsTheArrowThatTurnsNoFurther) {
  const table_members::HelpSubject subject = {"ルール", {"一行目", "二行目"}};
  const uint32_t white = tools::pictures::Rgba(255, 255, 255);
  struct Case {
    int page;
    bool up, down;  // lit
  } const cases[] = {{0, false, true}, {2, true, true}, {4, true, false}};
  for (const Case& k : cases) {
    const Canvas c = table_members::HelpPage(k.page, subject, tools::pictures::Rgba(40, 80, 130));
    // The arrows' middles, a little below the tip of the up one and above the tip of the down one.
    EXPECT_EQ(c.at(203, 247) == white, k.up) << "page " << k.page + 1;
    EXPECT_EQ(c.at(277, 244) == white, k.down) << "page " << k.page + 1;
  }
}

}  // namespace
