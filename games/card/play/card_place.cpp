// The cards' matrices, every frame before the battle state runs.
#include "games/card/play/card_place.h"

#include "games/card/play/card_battle.h"

namespace {

// Walks the decks, hands, win piles and draw pile and builds a matrix for each card found there.
// The card's own `anchor` gives the position, while the slot it is found in decides just the lift.
// The battle itself is read and not changed.
constexpr float kPi = 3.14159265f;
constexpr float kDeckStep = -0.02f, kMovingDeckLift = -0.05f, kMovingHandLift = -0.24f - 0.05f;  // anchor units

}  // namespace

void cardPlaceCards(const card_btlMain& b, const std::function<vlibMatrix(int node)>& anchor,
                    const std::function<void(int card, const vlibMatrix& m)>& set) {
  const auto place = [&](int card, float lift) {
    const CardRecord& c = b.cards[card];
    if (c.anchor < 0) return;
    vlibMatrix m = anchor(c.anchor);
    vlibMatRotateX(&m, kPi);
    if (b.rules.mode == 1 && card >= kCardPerPlayer) vlibMatRotateY(&m, kPi);
    // Added after both turns, so that neither the lift nor the travel offset is turned with the
    // card.
    m.m[13] += lift;
    if (c.moving != 0) {
      m.m[12] += c.offset.x;
      m.m[13] += c.offset.y;
      m.m[14] += c.offset.z;
    }
    set(card, m);
  };
  for (int p = 0; p < kCardPlayers; ++p) {
    for (int pos = 0; pos < kCardPerPlayer; ++pos) {
      const int card = b.deck[p][pos];
      // At position 11 a resting card is lifted by -0.22 and a moving one by -0.27.
      if (card != -1) place(card, kDeckStep * float(pos) + (b.cards[card].moving ? kMovingDeckLift : 0.0f));
    }
    for (int s = 0; s < kCardHand; ++s) {
      const int card = b.hand[p][s];
      if (card != -1) place(card, b.cards[card].moving ? kMovingHandLift : 0.0f);
    }
    for (const auto& pair : b.winPile[p])
      for (int card : pair)
        if (card != -1) place(card, 0.0f);
  }
  for (const auto& pair : b.drawPile)
    for (int card : pair)
      if (card != -1) place(card, 0.0f);
}
