// The card areas of a koi-koi game and the turn rules that the game against the computer and the
// network game share: the deal and its redeal tests, where a played or drawn card goes, the
// captures, the compaction of the field after a turn, and pointing a seat at the table. The game
// scenes derive from this and only sequence and draw it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "table/koikoi/rules/cards.h"
#include "table/koikoi/rules/field.h"
#include "table/koikoi/rules/players.h"
#include "table/koikoi/rules/yaku.h"

class PlayTable {
 public:
  static constexpr int kHandCards = 10, kFieldCards = 8;
  static constexpr int kSeats = 2;  // by play order: 0 the dealer

  // Where a played or drawn card goes, by the field slots of its month.
  enum class Landing {
    kChoose,  // two slots, not both chaff: the player picks one
    kFirst,   // one slot (a stack too), or two chaff: the first is taken
    kField,   // no slot: the card is laid on the field
  };

  // The 48 cards, face down, on the given sheet (null draws nothing).
  explicit PlayTable(TextureSprite* sheet = nullptr);
  virtual ~PlayTable() = default;

  // One deal: shuffle, ten cards to each hand (dealer first), both hands sorted, eight cards to
  // the field with its stacks. Faces are the caller's. With `dealOrder`, it receives the 28 dealt
  // cards as they were dealt (dealer's hand, the other hand, the field), for the deal's animation.
  void DealCards(FudaList* dealOrder = nullptr);
  // The same deal rebuilt from another console's card numbers in dealt order (ten of the
  // dealer's hand, ten of the other, eight of the field); false, the table then unusable until
  // the next deal, when a number is not a card or not in the deck.
  bool DealFrom(const uint8_t numbers[2 * kHandCards + kFieldCards], FudaList* dealOrder = nullptr);
  // The deal must be repeated: four of a month on the field or in a hand, or (with the hand-three
  // rule) three of a month in the seat dealt again silently or, once its notice was confirmed, in
  // the seat that is shown the notice. A seat of -1 is not tested. Hands found are highlighted.
  bool NeedsRedeal(int quietSeat, int noticeSeat, bool redealRequested);
  // Empty piles, zeroed records and markers, the dealer to play; the dealer takes the rules.
  void BeginRound(TPlayerBase& dealer);
  // Points the seat at the table for a decision of `seat` (0 dealer, 1 the other).
  void PointPlayer(TPlayerBase& player, int seat);

  // Numbers and indexes that arrive from the other console: null when outside the table.
  TFuda* CardByNumber(int card) const { return TFuda::IsCard(card) ? all[card] : nullptr; }
  TFuda* TakeFromHand(int seat, int index);

  Landing LandingFor(int month) const;
  // Takes the slot the card captures (the first, or the last when `last`); null when none.
  TFuda* TakeMatch(int month, bool last) { return field.Take(month, last); }
  // Into the current seat's piles: the card, or the three cards of a stack.
  void AddCaptures(TFuda* slotOrCard);
  void AddCapture(TFuda* card);
  // After a turn: the rows shrink when enough holes opened.
  void CompactAfterTurn();
  // The current seat's detection; true on a new yaku.
  bool DetectYaku() { return yaku[current].Detect(piles[current], switches); }
  void MarkHeldYaku(const KoikoiYaku& record) { markers.Mark(record); }

  // Screen positions (pixels) of hand card i after the deal and of card n of a capture pile, for
  // the human's seat or the computer's.
  static void HandPosition(int i, bool human, int& outX, int& outY);
  static void PilePosition(int kind, int n, bool human, int& outX, int& outY);

  // A sorted hand's first run of four (three) cards of one month is highlighted.
  static bool HasFourOfMonth(FudaList& hand) { return HighlightRun(hand, 4); }
  static bool HasThreeOfMonth(FudaList& hand) { return HighlightRun(hand, 3); }

  std::vector<std::unique_ptr<TFuda>> cards;  // the 48, in card order
  FudaList all;                               // the same, as a list
  FudaList deck;                              // top at the end
  FudaList hands[kSeats];
  TBa field;
  FudaList piles[kSeats][kKindCount];
  KoikoiYaku yaku[kSeats];
  YakuMarkers markers;
  RuleSwitches switches;
  int current = 0;  // seat whose turn it is

 private:
  // Sorts the hands and lays the eight dealt field cards with their stacks.
  void FinishDeal(FudaList& fieldCards, FudaList* dealOrder);
  static bool HighlightRun(FudaList& hand, int run);
};
