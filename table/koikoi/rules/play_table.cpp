/*
 * Owns the 48 cards and moves plain pointers to them between deck, hands, field and capture piles.
 * Both ways of dealing end in FinishDeal, which sorts the hands and builds the field; NeedsRedeal
 * relies on that sorting. In a turn LandingFor tells whether a card captures, AddCaptures files
 * the taken cards under the current seat, and CompactAfterTurn closes the holes. PointPlayer lends
 * a seat's lists to a player object, so the table has to outlive that use.
 */
#include "table/koikoi/rules/play_table.h"

#include <algorithm>

namespace {

constexpr int kCompactLimits[2] = {8, 12};  // slots: rows shrink when the occupied fall to these
constexpr int kHandX = 134, kHandStep = 24, kHumanHandY = 218, kComputerHandY = 6;  // pixels
// Capture piles by kind (pixels): left edge, step per card, the human's row and the computer's.
struct PileRow {
  int x, step, humanY, computerY;
};
constexpr PileRow kPiles[kKindCount] = {{5, 16, 145, 6}, {5, 12, 175, 36}, {5, 11, 205, 66}, {5, 8, 235, 96}};
constexpr int kChaffPerRow = 12, kChaffRowShiftX = 6, kChaffRowShiftY = 7;  // cards, pixels, pixels

}  // namespace

// A card's position in all equals its number, which CardByNumber relies on when it indexes the
// list.
PlayTable::PlayTable(TextureSprite* sheet) {
  for (int c = 0; c < kCardCount; ++c) {
    cards.push_back(std::make_unique<TFuda>(c));
    cards.back()->SetPicture(sheet);
    all.push_back(cards.back().get());
  }
}

// The deal takes 28 of the 48 cards, so MoveTail finds enough each time and 20 stay in the deck.
void PlayTable::DealCards(FudaList* dealOrder) {
  Deck::Fill(deck, all);
  for (FudaList& hand : hands) CardList::MoveTail(deck, hand, kHandCards);
  FudaList dealt;
  CardList::MoveTail(deck, dealt, kFieldCards);
  FinishDeal(dealt, dealOrder);
}

bool PlayTable::DealFrom(const uint8_t numbers[2 * kHandCards + kFieldCards], FudaList* dealOrder) {
  Deck::Fill(deck, all);
  FudaList dealt;
  for (int i = 0; i < 2 * kHandCards + kFieldCards; ++i) {
    // Entries 0-9 go to the dealer's hand, 10-19 to the other hand and 20-27 to the field.
    FudaList& to = i < kHandCards ? hands[0] : i < 2 * kHandCards ? hands[1] : dealt;
    if (i % kHandCards == 0 && i < 2 * kHandCards) to.clear();
    // A repeated number fails too, since its card has already left the deck.
    TFuda* card = Deck::TakeCard(deck, numbers[i]);
    if (!card) return false;
    to.push_back(card);
  }
  FinishDeal(dealt, dealOrder);
  return true;
}

// Each hand is copied to dealOrder before the sort destroys its dealt order. field.Deal has to
// precede MergeTriples, which reads the month lists it builds.
void PlayTable::FinishDeal(FudaList& fieldCards, FudaList* dealOrder) {
  if (dealOrder) dealOrder->clear();
  for (FudaList& hand : hands) {
    if (dealOrder) dealOrder->insert(dealOrder->end(), hand.begin(), hand.end());
    std::sort(hand.begin(), hand.end(), CardLess);
  }
  field.Deal(fieldCards);
  if (dealOrder) dealOrder->insert(dealOrder->end(), fieldCards.begin(), fieldCards.end());
  field.MergeTriples();
}

// Testing stops at the first hit, so four on the field leave the hands unhighlighted.
bool PlayTable::NeedsRedeal(int quietSeat, int noticeSeat, bool redealRequested) {
  if (field.fourOfMonth || HasFourOfMonth(hands[0]) || HasFourOfMonth(hands[1])) return true;
  if (!switches.handThree) return false;
  if (quietSeat >= 0 && quietSeat < kSeats && HasThreeOfMonth(hands[quietSeat])) return true;
  return redealRequested && noticeSeat >= 0 && noticeSeat < kSeats && HasThreeOfMonth(hands[noticeSeat]);
}

void PlayTable::BeginRound(TPlayerBase& dealer) {
  for (auto& seatPiles : piles)
    for (FudaList& pile : seatPiles) pile.clear();
  for (KoikoiYaku& record : yaku) record = KoikoiYaku{};
  markers = YakuMarkers{};
  current = 0;
  dealer.SetRules(switches);
}

// seat must be 0 or 1, as the other index is 1 - seat.
void PlayTable::PointPlayer(TPlayerBase& player, int seat) {
  const int other = 1 - seat;
  player.field = &field;
  player.hand = &hands[seat];
  player.ownPiles = piles[seat];
  player.otherPiles = piles[other];
  player.ownYaku = &yaku[seat];
  player.otherYaku = &yaku[other];
}

TFuda* PlayTable::TakeFromHand(int seat, int index) {
  if (seat < 0 || seat >= kSeats || index < 0 || index >= static_cast<int>(hands[seat].size())) return nullptr;
  TFuda* card = hands[seat][index];
  hands[seat].erase(hands[seat].begin() + index);
  return card;
}

// A stack counts as one slot, so it gives kFirst and all three of its cards are captured.
PlayTable::Landing PlayTable::LandingFor(int month) const {
  const int slots = field.CountMonth(month);
  if (slots == 0) return Landing::kField;
  if (slots >= 2 && !field.BothChaff(month)) return Landing::kChoose;
  return Landing::kFirst;
}

// With the cup rule the same pointer sits in two piles, so pile sizes can add up to one more than
// the cards captured.
void PlayTable::AddCapture(TFuda* card) {
  piles[current][card->kind].push_back(card);
  if (card->card == cards::kSakeCup && switches.cupAsChaff) piles[current][kChaff].push_back(card);
}

void PlayTable::AddCaptures(TFuda* slotOrCard) {
  if (!slotOrCard) return;
  // The stack object belongs to the field, which deletes it later, so its members go to the piles
  // instead.
  if (auto* stack = dynamic_cast<TBa3Fuda*>(slotOrCard)) {
    for (TFuda* c : stack->members) AddCapture(c);
  } else {
    AddCapture(slotOrCard);
  }
}

// With 13 slots and 12 occupied the second limit compacts to 12; 11 slots with 9 occupied meet
// neither limit and keep their holes.
void PlayTable::CompactAfterTurn() {
  for (int limit : kCompactLimits)
    if (field.CountOccupied() <= limit && static_cast<int>(field.slots.size()) > limit) field.Compact();
}

void PlayTable::HandPosition(int i, bool human, int& outX, int& outY) {
  outX = kHandX + kHandStep * i;
  outY = human ? kHumanHandY : kComputerHandY;
}

// The human's chaff card 13 lies in row 1, column 1: x = 5 + 8 + 6 = 19, y = 235 + 7 = 242.
void PlayTable::PilePosition(int kind, int n, bool human, int& outX, int& outY) {
  const PileRow& row = kPiles[std::clamp(kind, 0, kKindCount - 1)];
  outY = human ? row.humanY : row.computerY;
  if (kind != kChaff) {
    outX = row.x + row.step * n;
    return;
  }
  // Chaff runs in rows of twelve, each row a little lower and to the right.
  outX = row.x + row.step * (n % kChaffPerRow) + kChaffRowShiftX * (n / kChaffPerRow);
  outY += kChaffRowShiftY * (n / kChaffPerRow);
}

// Comparing the two ends is enough because a sorted hand keeps equal months together. A hand
// shorter than run gives false.
bool PlayTable::HighlightRun(FudaList& hand, int run) {
  const int n = static_cast<int>(hand.size());
  for (int start = 0; start + run <= n; ++start) {
    if (hand[start]->month != hand[start + run - 1]->month) continue;
    for (int i = start; i < start + run; ++i) hand[i]->highlighted = 1;
    return true;
  }
  return false;
}
