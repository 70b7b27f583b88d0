// The printed playing-card faces: rank and suit symbol in the suit's colour, every face its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "table/daifugo/data/card_faces.h"

namespace {

using daifugo_members::CardFace;
using tools::pictures::Canvas;

class PlayingCards : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(tools::pictures::OpenFont(COLLECTION_GOTHIC_FONT)); }
};

// Pixels within 60 of the colour in every channel (the font's strokes blend at their edges).
int Count(const Canvas& c, int x, int y, int w, int h, uint32_t colour) {
  int n = 0;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      bool near = true;
      for (int shift = 0; shift < 24; shift += 8)
        near &= std::abs(int(c.at(i, j) >> shift & 0xFF) - int(colour >> shift & 0xFF)) <= 60;
      n += near;
    }
  return n;
}

// The corner a fanned hand shows (the left 19 columns) holds the rank and the symbol in the suit's
// ink and no other suit colour; the 53 faces all differ there, so a hand reads card by card.
TEST_F(PlayingCards, CornerShowsRankAndSuitInItsColour) {
  std::set<std::vector<uint32_t>> corners;
  for (int suit = 1; suit <= 4; ++suit)
    for (int rank = 1; rank <= 13; ++rank) {
      const Canvas face = CardFace(rank, suit);
      SCOPED_TRACE(std::to_string(rank) + "/" + std::to_string(suit));
      const uint32_t ink = daifugo_members::SuitInk(suit);
      const uint32_t other = ink == daifugo_members::kRedInk ? daifugo_members::kBlackInk : daifugo_members::kRedInk;
      EXPECT_GT(Count(face, 1, 1, 12, 13, ink), 4);     // the rank's strokes
      EXPECT_GT(Count(face, 2, 15, 8, 8, ink), 20);     // the corner's symbol
      EXPECT_EQ(Count(face, 1, 1, face.width() - 2, face.height() - 2, other), 0);  // inside the edge
      std::vector<uint32_t> corner;
      for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < 19; ++x) corner.push_back(face.at(x, y));
      corners.insert(corner);
    }
  const Canvas joker = CardFace(14, 0);
  EXPECT_GT(Count(joker, 1, 1, 10, 42, daifugo_members::kJokerInk), 20);  // its name down the edge
  EXPECT_GT(Count(joker, 10, 14, 20, 20, tools::pictures::Rgba(240, 180, 30)), 60);  // its star,
  EXPECT_EQ(Count(joker, 11, 16, 2, 2, tools::pictures::Rgba(240, 180, 30)), 0);      // pointed, not a box
  std::vector<uint32_t> corner;
  for (int y = 0; y < joker.height(); ++y)
    for (int x = 0; x < 19; ++x) corner.push_back(joker.at(x, y));
  corners.insert(corner);
  EXPECT_EQ(corners.size(), 53u);
}

// The four symbols are shapes of their own: a spade and a heart differ (one points up), a diamond
// has no round lobes, a club has three; each is symmetric left to right.
TEST_F(PlayingCards, SuitSymbolsHaveTheirShapes) {
  using daifugo_members::InSuitSymbol;
  for (int suit = 1; suit <= 4; ++suit)
    for (double v = -0.95; v < 1; v += 0.1)
      for (double u = 0.05; u < 1; u += 0.1) EXPECT_EQ(InSuitSymbol(suit, u, v), InSuitSymbol(suit, -u, v)) << suit;
  // The heart's point is at the bottom, the spade's at the top.
  EXPECT_TRUE(InSuitSymbol(2, 0, 0.9));
  EXPECT_FALSE(InSuitSymbol(2, 0, -0.95));
  EXPECT_TRUE(InSuitSymbol(1, 0, -0.7));
  EXPECT_FALSE(InSuitSymbol(1, -0.5, -0.85));
  // Spades and clubs stand on a narrow stem: filled under the middle, empty at the bottom corners.
  for (int suit : {1, 4}) {
    EXPECT_TRUE(InSuitSymbol(suit, 0, 0.9)) << suit;
    EXPECT_FALSE(InSuitSymbol(suit, 0.6, 0.9)) << suit;
    EXPECT_FALSE(InSuitSymbol(suit, 0.5, 0.75)) << suit;
  }
  // The diamond's corners are empty, its tips filled; the club's gap between lobes is empty.
  EXPECT_FALSE(InSuitSymbol(3, 0.6, 0.6));
  EXPECT_TRUE(InSuitSymbol(3, 0, 0.95));
  EXPECT_TRUE(InSuitSymbol(4, -0.5, 0.1));
  EXPECT_FALSE(InSuitSymbol(4, -0.5, -0.6));
}

// A court card's panel carries its own letter: J, Q or K as the corner reads.
TEST_F(PlayingCards, CourtPanelsCarryTheirLetter) {
  const char* const letters[3] = {"J", "Q", "K"};
  for (int suit = 1; suit <= 4; ++suit)
    for (int k = 0; k < 3; ++k) {
      const Canvas face = CardFace(11 + k, suit);
      Canvas letter(17, 16, face.at(14, 14));  // the panel's ground
      letter.TextCentred(0, 0, 17, 16, 15, daifugo_members::SuitInk(suit), letters[k]);
      int same = 0;
      for (int y = 1; y < 16; ++y)
        for (int x = 1; x < 16; ++x) same += face.at(11 + x, 13 + y) == letter.at(x, y);
      EXPECT_GE(same, 15 * 15 - 4) << letters[k] << " of suit " << suit;
    }
}

}  // namespace
