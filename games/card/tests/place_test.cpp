// Where the cards lie, with anchors that are plain translations.
#include <gtest/gtest.h>

#include <map>

#include "games/card/play/card_place.h"
#include "games/card/tests/card_fixture.h"

namespace {

// Node N at (N, 0, 0).
vlibMatrix At(int node) { return vlibMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(node), 0, 0, 1}}; }

std::map<int, vlibMatrix> placeAll(const card_btlMain& b) {
  std::map<int, vlibMatrix> placed;
  cardPlaceCards(b, At, [&](int card, const vlibMatrix& m) { placed[card] = m; });
  return placed;
}

TEST(CardPlace, DecksStackAndMovingCardsLift) {
  Match m(cardRuleWord(0, 0, 0));
  auto placed = placeAll(m.b);
  EXPECT_EQ(placed.size(), 24u);
  const int bottom = m.b.deck[0][0], top = m.b.deck[0][11];
  EXPECT_FLOAT_EQ(placed[bottom].m[12], 100);
  EXPECT_FLOAT_EQ(placed[bottom].m[13], 0);
  EXPECT_FLOAT_EQ(placed[top].m[13], -0.02f * 11);
  // Turned by pi about X: y and z flip.
  EXPECT_NEAR(placed[top].m[5], -1, 1e-5);
  EXPECT_NEAR(placed[top].m[10], -1, 1e-5);
  // A dealt card on its way: its deck place, the deck's lift and its travel offset.
  m.b.StartMove(top, 103, &m.b.hand[0][2], &m.b.deck[0][11], 3);
  m.b.StepMoves();
  placed = placeAll(m.b);
  EXPECT_FLOAT_EQ(placed[top].m[12], 100 + 3);
  EXPECT_FLOAT_EQ(placed[top].m[13], -0.02f * 11 - 0.05f);
  while (!m.b.StepMoves()) {
  }
  placed = placeAll(m.b);
  EXPECT_FLOAT_EQ(placed[top].m[12], 103);  // exactly on its new anchor
  EXPECT_FLOAT_EQ(placed[top].m[13], 0);
  // A hand card on its way to its played place: the hand's lift.
  m.b.StartMove(top, 153, &m.b.hand[0][2], &m.b.hand[0][2], 1);
  m.b.StepMoves();
  placed = placeAll(m.b);
  EXPECT_FLOAT_EQ(placed[top].m[12], 104);
  EXPECT_FLOAT_EQ(placed[top].m[13], -0.29f);
}

TEST(CardPlace, PlayerTwoFacesAcrossInTwoPlayerMode) {
  for (int mode : {0, 1}) {
    Match m(cardRuleWord(mode, 0, 1));
    const auto placed = placeAll(m.b);
    EXPECT_EQ(placed.size(), 18u);  // nine cards each
    const vlibMatrix& p1 = placed.at(m.b.deck[0][0]);
    const vlibMatrix& p2 = placed.at(m.b.deck[1][0]);
    EXPECT_NEAR(p1.m[0], 1, 1e-5);
    EXPECT_NEAR(p2.m[0], mode == 1 ? -1 : 1, 1e-5);
  }
}

}  // namespace
