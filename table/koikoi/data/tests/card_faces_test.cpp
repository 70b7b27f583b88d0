// The packed pictures of the koi-koi module: the flower cards show their month and kind, the rule
// switches their names and the characters their faces.
#include <gtest/gtest.h>

#include <set>

#include "table/koikoi/data/card_faces.h"
#include "table/koikoi/data/koikoi_members.h"

namespace {

using tools::pictures::Canvas;

class KoikoiPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(tools::pictures::OpenFont(COLLECTION_GOTHIC_FONT)); }
};

int Count(const Canvas& c, int x, int y, int w, int h, uint32_t colour) {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) n += c.at(i, j) == colour;
  return n;
}

int Count(const Canvas& c, uint32_t colour) { return Count(c, 0, 0, c.width(), c.height(), colour); }

// Pixels that are neither the ground nor transparent.
int Inked(const Canvas& c, int x, int y, int w, int h, uint32_t ground) {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) n += c.at(i, j) != ground && (c.at(i, j) >> 24) != 0;
  return n;
}

// Each card's kind is told by its mark: the sun of the five brights, the creature of the nine
// animals, the ribbon of the ten ribbons in its colour (the poem ribbons with their verse), and
// no mark at all on the 24 plain cards; the month's plant is on every face.
TEST_F(KoikoiPictures, FacesShowMonthAndKind) {
  const std::set<int> brights{0, 8, 28, 40, 44}, animals{4, 12, 16, 20, 24, 29, 32, 36, 41};
  const std::set<int> red{13, 17, 25, 42}, blue{21, 33, 37}, poem{1, 5, 9};
  const uint32_t verse = tools::pictures::Rgba(20, 20, 20);
  for (int card = 0; card < 48; ++card) {
    const Canvas face = koikoi_members::CardFace(card);
    SCOPED_TRACE(card);
    ASSERT_EQ(face.width(), 32);
    ASSERT_EQ(face.height(), 48);
    EXPECT_GT(Count(face, koikoi_members::kPlantInks[card / 4]), 15);
    for (int other = 0; other < 12; ++other)  // and no other month's plant
      if (other != card / 4) EXPECT_EQ(Count(face, koikoi_members::kPlantInks[other]), 0) << other;
    EXPECT_EQ(Count(face, koikoi_members::kSun) > 60, brights.count(card) == 1);
    EXPECT_EQ(Count(face, koikoi_members::kCreature) > 60, animals.count(card) == 1);
    EXPECT_EQ(Count(face, koikoi_members::kRedRibbon) > 100, red.count(card) + poem.count(card) == 1);
    EXPECT_EQ(Count(face, koikoi_members::kBlueRibbon) > 100, blue.count(card) == 1);
    EXPECT_EQ(Count(face, verse) > 10, poem.count(card) == 1);
    // The numeral's corner holds ink.
    EXPECT_GT(Inked(face, 2, 2, 8, 8, koikoi_members::kPaper), 6);
  }
}

// No two months share a plant ink, and the plain cards of two months never look alike.
TEST_F(KoikoiPictures, MonthsDifferFromEachOther) {
  EXPECT_EQ(std::set<uint32_t>(std::begin(koikoi_members::kPlantInks), std::end(koikoi_members::kPlantInks)).size(), 12u);
  for (int a = 0; a < 12; ++a)
    for (int b = a + 1; b < 12; ++b) {
      const Canvas x = koikoi_members::CardFace(4 * a + 3), y = koikoi_members::CardFace(4 * b + 3);
      EXPECT_NE(x.pixels(), y.pixels()) << a << " " << b;
    }
}

// The sheet holds every face where the cards cut it out, and the small faces of the capture piles
// as the faces shrunk: the small face's middle matches the face's.
TEST_F(KoikoiPictures, SheetPlacesFacesAndSmallFaces) {
  const Canvas sheet = koikoi_members::CardSheet();
  for (int card : {0, 19, 20, 39, 40, 47}) {
    const Canvas face = koikoi_members::CardFace(card);
    const int u = 32 * (card % 4 + 4 * (card / 20)), v = 48 * (card / 4 % 5);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(sheet.at(u + x, v + y), face.at(x, y)) << card;
    const Canvas small = koikoi_members::SmallFace(face);
    const int su = 256 + 16 * (card % 8), sv = 96 + 24 * (card / 8);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(sheet.at(su + x, sv + y), small.at(x, y)) << card;
  }
  // The back and the frames keep their places.
  EXPECT_EQ(sheet.at(385, 24), koikoi_members::kCardBack);
  EXPECT_NE(sheet.at(384, 48 + 25) >> 24, 0u);
}

// The four rule switches carry their names lit and unlit: text ink on each switch's ground.
TEST_F(KoikoiPictures, RuleSwitchesCarryTheirNames) {
  const Canvas table = koikoi_members::TableSheet();
  struct Cell {
    int x, y, w, h;
  } const cells[8] = {{213, 272, 38, 31}, {254, 272, 48, 31}, {213, 306, 43, 21}, {259, 306, 43, 21},
                      {302, 272, 38, 31}, {343, 272, 48, 31}, {302, 306, 43, 21}, {348, 306, 43, 21}};
  for (int i = 0; i < 8; ++i) {
    const Cell& c = cells[i];
    const uint32_t ground = i < 4 ? koikoi_members::kSwitchOn : koikoi_members::kSwitchOff;
    SCOPED_TRACE(i);
    EXPECT_GT(Count(table, c.x + 1, c.y + 1, c.w - 2, c.h - 2, ground), (c.w - 2) * (c.h - 2) / 2);
    EXPECT_GT(Inked(table, c.x + 2, c.y + 2, c.w - 4, c.h - 4, ground), 30);
  }
}

// Each character is a figure of its own: hair above a face above clothes, in every cell of its
// sheet, and the moods and frames differ.
TEST_F(KoikoiPictures, PortraitsAreFiguresOfTheirOwn) {
  std::set<std::vector<uint32_t>> looks;
  for (int who = 0; who < 8; ++who) {
    const Canvas sheet = koikoi_members::PortraitSheet(who);
    std::set<std::vector<uint32_t>> cells;
    for (int mood = 0; mood < 4; ++mood)
      for (int row = 0; row < 3; ++row) {
        Canvas cell(40, 40);
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 40; ++x) cell.Fill(x, y, 1, 1, sheet.at(40 * mood + x, 40 * row + y));
        EXPECT_NE(cell.at(20, 4) >> 24, 0u) << who;   // hair
        EXPECT_NE(cell.at(20, 36) >> 24, 0u) << who;  // shoulders
        EXPECT_EQ(cell.at(1, 1) >> 24, 0u) << who;    // the base colour shows round the figure
        EXPECT_NE(cell.at(20, 36), cell.at(20, 14)) << who;
        cells.insert(cell.pixels());
      }
    EXPECT_EQ(cells.size(), 12u) << who;
    looks.insert(*cells.begin());
  }
  EXPECT_EQ(looks.size(), 8u);
}

}  // namespace

namespace {

// The information pages are pages of text and pictures of their own: a heading in the heading
// colour, lines of white text over most of the page's height, the first page the 48 cards.
TEST_F(KoikoiPictures, InformationPagesCarryTheirText) {
  const std::vector<Canvas> pages = koikoi_members::InfoPages();
  ASSERT_EQ(pages.size(), 5u);
  std::set<std::vector<uint32_t>> distinct;
  for (size_t p = 0; p < pages.size(); ++p) {
    const Canvas& page = pages[p];
    SCOPED_TRACE(p);
    int heading = 0;
    for (int y = 12; y < 42; ++y)
      for (int x = 0; x < 480; ++x) heading += (page.at(x, y) & 0xFFFFFF) == 0x78DCFA;  // the heading's ink
    EXPECT_GT(heading, 30);
    int textRows = 0;  // rows of the body holding white ink
    for (int y = 50; y < 262; ++y) {
      int white = 0;
      for (int x = 20; x < 460; ++x) white += (page.at(x, y) & 0xFFFFFF) == 0xFFFFFF;
      textRows += white > 2;
    }
    EXPECT_GT(textRows, 30);
    distinct.insert(page.pixels());
  }
  EXPECT_EQ(distinct.size(), 5u);
  // Every card appears on the first page in its small face, four a month.
  for (int card = 0; card < 48; ++card) {
    const Canvas small = koikoi_members::SmallFace(koikoi_members::CardFace(card));
    const int month = card / 4, x = 22 + 74 * (month % 6) + 2 + 17 * (card % 4), y = 52 + 62 * (month / 6) + 16;
    EXPECT_EQ(pages[0].at(x + 8, y + 12), small.at(8, 12)) << card;
    EXPECT_EQ(pages[0].at(x + 3, y + 20), small.at(3, 20)) << card;
  }
}

}  // namespace
