/*
 * Makes the decisions of a seat: a human's from the pad, a computer's from weighted yaku chances.
 * Both answer through result and done, which SetTurn resets before each decision. The computer
 * first calls UpdateChances to work out which yaku are still open and how many of their cards are
 * uncaptured; the weight and potential functions read that state, so it has to be fresh. Evaluate
 * then picks a capture or a discard and stores fieldChoice for the later choice between two field
 * cards, while WantsKoikoi decides whether to play on. The field, hand, pile and yaku pointers
 * must be set beforehand.
 */
#include "table/koikoi/rules/players.h"

#include <algorithm>
#include <vector>

#include "table/engine/app/koikoi_app.h"
#include "table/engine/system/pad.h"

namespace {

// One family of the weight table: its first index, how many counts it covers, how many of the
// smallest counts weigh nothing (the yaku needs more cards than are out), and its base in mon.
struct WeightGroup {
  int first;
  int size;
  int dead;
  float base;
};
// Each first equals the previous first plus its size, so the families fill the weight array
// without gaps. The fourth entry has two dead counts and base 6: with 1 or 2 cards out it weighs
// 0, with 3, 4 and 5 it weighs 6, 3 and 2.
constexpr WeightGroup kGroups[kNpcYakuCount] = {
    {0, 5, 0, 15}, {5, 5, 1, 13},  {10, 5, 1, 12}, {15, 5, 2, 6}, {20, 3, 0, 6},  {23, 3, 0, 6},
    {26, 3, 0, 6}, {29, 2, 0, 3},  {31, 2, 0, 3},  {33, 9, 0, 5}, {42, 10, 0, 6}, {52, 24, 0, 15},
};
// The family each character hunts (base 100000); character 7 hunts both viewing yaku.
constexpr int kHunted[NpcWeights::kCharacters] = {-1, kTanSoroi, kTaneSoroi, kKasuSoroi, kInoSikaTyou, kAkaTan, kAoTan, kHanami};
constexpr float kHuntedBase = 100000.0f;
constexpr int kRainShunner = 7;              // the character that throws the rain man away
constexpr float kRainShunned = -99999.9f;
constexpr float kCompletesBonus = 100.0f;
constexpr int kEarlyTurn = 3, kCountTurn = 4;  // turns from which the count yaku open
// Evaluate thus gets 4 from a hand of five cards, which opens the count yaku, and -1 from a full
// hand of ten.
constexpr int kDealtHand = 9;                  // turn number = 9 - hand size before a play

bool InGroup(int card, const int (&group)[3]) { return std::find(std::begin(group), std::end(group), card) != std::end(group); }

// The sum of c / n for c = 1 .. n - 1: the chance-weighted worth of one more card of a count yaku.
float CountPotential(int n) {
  float sum = 0;
  for (int c = 1; c < n; ++c) sum += static_cast<float>(c) / static_cast<float>(n);
  return sum;
}

// With nothing out the share is 0, which also avoids a division by zero.
float Share(float mon, int out) { return out > 0 ? mon / static_cast<float>(out) : 0.0f; }

}  // namespace

// Clearing done is what lets TPlayer::Select react again; result starts at the given cursor and is
// the answer if the player confirms without moving.
void TPlayerBase::SetTurn(int newMode, int choices, int cursor) {
  mode = newMode;
  count = choices;
  result = cursor;
  done = 0;
  cancel = 0;
}

void TPlayerBase::SetRules(const RuleSwitches& rules) {
  sameMonthThree = rules.handThree;
  ameSikou = rules.rainFourBrights;
  hanamiTukimi = rules.viewing;
  ameNagare = rules.rainWashes;
  sakazukiKasu = rules.cupAsChaff;
}

// Handles one action per call, and a cursor move wins over the buttons. Confirming sets done,
// which blocks further input until SetTurn; cancelling leaves done at 0, so later calls still
// react.
void TPlayer::Select(Pad& pad, App& app) {
  if (done) return;
  auto moved = [&](int a, int b) {
    return pad[a].IsPressed() || pad[a].IsRepeat() || pad[b].IsPressed() || pad[b].IsRepeat();
  };
  // The cursor wraps at both ends: with two choices, left from 0 goes to 1. With no choices the
  // moves are skipped, but confirm and cancel still work.
  if (count > 0 && moved(Pad::kLeft, Pad::kUp)) {
    app.PlaySe(kCursorSound);
    result = result - 1 < 0 ? count - 1 : result - 1;
  } else if (count > 0 && moved(Pad::kRight, Pad::kDown)) {
    app.PlaySe(kCursorSound);
    result = result + 1 >= count ? 0 : result + 1;
  } else if (pad[Pad::kCircle].IsPressed()) {
    done = 1;
  } else if (pad[Pad::kCross].IsPressed()) {
    cancel = 1;
  }
}

NpcWeights::NpcWeights() {
  Setup(0);
}

// Rewrites the whole weight table for one character. A number outside the table is stored in
// character but leaves the weights as they were.
void NpcWeights::Setup(int who) {
  character = who;
  if (who < 0 || who >= kCharacters) return;
  for (int y = 0; y < kNpcYakuCount; ++y) {
    const WeightGroup& g = kGroups[y];
    const bool hunted = kHunted[who] == y || (who == kRainShunner && y == kTukimi);
    const float base = hunted ? kHuntedBase : g.base;
    // The weight falls as more cards are out: a hunted family without dead counts gets 100000,
    // 50000, 33333 and so on. Dead counts stay 0 even when hunted.
    for (int n = 1; n <= g.size; ++n) weights[g.first + n - 1] = n <= g.dead ? 0.0f : base / static_cast<float>(n - g.dead);
  }
}

float NpcWeights::At(int index) const { return index >= 0 && index < kCount ? weights[index] : 0.0f; }

// n is the number of cards still out. Checking it against the family's size keeps the index from
// running into the next family's weights.
float NpcWeights::For(int yaku, int n) const {
  if (yaku < 0 || yaku >= kNpcYakuCount || n < 1 || n > kGroups[yaku].size) return 0.0f;
  return At(kGroups[yaku].first + n - 1);
}

// The value is added to the score for giving up a card of that month, so a higher number makes
// such a discard likelier.
const int NpcMonthValue[kMonthCount] = {4, 8, 2, 9, 9, 6, 7, 3, 1, 6, 5, 4};

// These characters count animals and ribbons from turn 3 instead of 4; the chaff yaku ignores this
// and waits for turn 4.
bool TNPCPlayer::Early() const {
  return weights.character == 1 || weights.character == 2 || weights.character == 3;
}

int TNPCPlayer::HandSize() const { return hand ? static_cast<int>(hand->size()) : 0; }

// Decides within a single call. The answer for kChoosePlayedMatch was fixed by Evaluate, so the
// kPlayCard decision must come before it.
void TNPCPlayer::Select(Pad&, App&) {
  if (mode == kPlayCard)
    Evaluate();
  else if (mode == kChoosePlayedMatch)
    result = fieldChoice;
  else
    ChooseDrawMatch();
  done = 1;
}

// A yaku is open while the opponent's captures still leave it possible and, except for the three
// count yaku, while this seat has not made it yet.
void TNPCPlayer::UpdateChances(int turn, bool early) {
  chances = Chances{};
  const KoikoiYaku& own = *ownYaku;
  const KoikoiYaku& other = *otherYaku;
  const FudaList& theirBrights = otherPiles[kBright];
  const int theirs = static_cast<int>(theirBrights.size());
  const bool theyHoldRain = CardList::Holds(theirBrights, cards::kRainMan);
  const bool iHoldRain = CardList::Holds(ownPiles[kBright], cards::kRainMan);
  uint8_t* open = chances.open;
  open[kGokou] = theirs == 0 && !own.fiveBrights;
  open[kHonSikou] = ((theirs == 0 && !iHoldRain) || (theirs == 1 && theyHoldRain)) && !own.fourBrights;
  // There are five brights, so the opponent may hold one at most if four are to remain.
  open[kAmeSikou] = ameSikou && theirs < 2 && !own.rainFourBrights;
  open[kSankou] = ((theirs == 2 && theyHoldRain) || (theirs < 2 && !theyHoldRain)) && !own.threeBrights;
  // The named sets and the viewing yaku need each of their cards, so a single one captured by the
  // opponent closes them.
  open[kAoTan] = other.blueRibbonCards == 0 && !own.blueRibbons;
  open[kAkaTan] = other.redPoetryCards == 0 && !own.redPoetry;
  open[kInoSikaTyou] = other.boarDeerButterflyCards == 0 && !own.boarDeerButterflies;
  open[kTukimi] = hanamiTukimi && other.moonViewingCards == 0 && !own.moonViewing;
  open[kHanami] = hanamiTukimi && other.flowerViewingCards == 0 && !own.flowerViewing;
  // When this is set, SetWeight and CardPotential give the viewing yaku no worth.
  chances.rain = ameNagare && iHoldRain;
  const bool countsOpen = turn >= (early ? kEarlyTurn : kCountTurn);
  // Five animals are needed out of nine and five ribbons out of ten. Five animals or six ribbons
  // with the opponent leave four, too few.
  open[kTaneSoroi] = countsOpen && other.animalCount < 5;
  open[kTanSoroi] = countsOpen && other.ribbonCount < 6;
  open[kKasuSoroi] = turn >= kCountTurn && other.chaffCount < 14;

  // Counts the cards neither side has captured, wherever they lie. For an open named set the
  // opponent holds none, so the number is also what this seat still lacks: two captured give 3 - 2
  // = 1.
  chances.brights = 5 - own.brightCount - other.brightCount;
  chances.redPoetry = 3 - own.redPoetryCards - other.redPoetryCards;
  chances.blueRibbons = 3 - own.blueRibbonCards - other.blueRibbonCards;
  chances.boarDeerButterflies = 3 - own.boarDeerButterflyCards - other.boarDeerButterflyCards;
  chances.moon = 2 - own.moonViewingCards - other.moonViewingCards;
  chances.flower = 2 - own.flowerViewingCards - other.flowerViewingCards;
  chances.animals = 9 - own.animalCount - other.animalCount;
  chances.ribbons = 10 - own.ribbonCount - other.ribbonCount;
  chances.chaff = 24 - own.chaffCount - other.chaffCount;
  // With nothing left to capture a yaku is closed, whatever the tests above said.
  if (chances.brights <= 0) open[kGokou] = open[kHonSikou] = open[kAmeSikou] = open[kSankou] = 0;
  if (chances.redPoetry <= 0) open[kAkaTan] = 0;
  if (chances.blueRibbons <= 0) open[kAoTan] = 0;
  if (chances.boarDeerButterflies <= 0) open[kInoSikaTyou] = 0;
  if (chances.moon <= 0) open[kTukimi] = 0;
  if (chances.flower <= 0) open[kHanami] = 0;
}

float TNPCPlayer::CountWeight(int yaku, int out) const {
  return chances.open[yaku] && out >= 2 ? static_cast<float>(out - 1) * weights.For(yaku, out) : 0.0f;
}

// The weight a card adds to the named sets and viewing yaku still open.
float TNPCPlayer::SetWeight(int card) const {
  // The sake cup passes both viewing tests, so it can collect two weights.
  float w = 0;
  auto add = [&](int yaku, int out) {
    if (chances.open[yaku]) w += weights.For(yaku, out);
  };
  const bool viewingCounts = !chances.rain;
  if ((card == cards::kCurtain || card == cards::kSakeCup) && viewingCounts) add(kHanami, chances.flower);
  if ((card == cards::kMoon || card == cards::kSakeCup) && viewingCounts) add(kTukimi, chances.moon);
  if (InGroup(card, cards::kBoarDeerButterflies)) add(kInoSikaTyou, chances.boarDeerButterflies);
  if (InGroup(card, cards::kBlueRibbons)) add(kAoTan, chances.blueRibbons);
  if (InGroup(card, cards::kRedPoetry)) add(kAkaTan, chances.redPoetry);
  return w;
}

// Adds up the weights of the open yaku the card serves, so a boar, deer or butterfly card can earn
// both its set weight and the animal count weight. UpdateChances has to run first.
float TNPCPlayer::CardWeight(int card) const {
  if (weights.character == kRainShunner && card == cards::kRainMan) return kRainShunned;
  float w = 0;
  const int kind = TFuda::KindOf(card);
  if (kind == kBright)
    for (int y : {kGokou, kHonSikou, kAmeSikou, kSankou})
      if (chances.open[y]) w += weights.For(y, chances.brights);
  w += SetWeight(card);
  if (kind == kAnimal) w += CountWeight(kTaneSoroi, chances.animals);
  if (kind == kRibbon) w += CountWeight(kTanSoroi, chances.ribbons);
  if (kind == kChaff) w += CountWeight(kKasuSoroi, chances.chaff);
  return w;
}

// Compares the counts from before the card is added, so an animal passes at four captured and
// becomes the fifth. Animals and ribbons from five on pass even when the yaku is made.
bool TNPCPlayer::CompletesYaku(int card) const {
  const KoikoiYaku& y = *ownYaku;
  const bool rainHeld = CardList::Holds(ownPiles[kBright], cards::kRainMan);
  switch (TFuda::KindOf(card)) {
    case kBright:
      if ((y.brightCount == 4 && !y.fiveBrights) || (y.brightCount == 3 && !y.rainFourBrights) ||
          (card != cards::kRainMan && y.brightCount == 3 && !rainHeld && !y.fourBrights) ||
          (y.brightCount == 2 && !rainHeld && !y.threeBrights))
        return true;
      break;
    case kAnimal:
      if ((y.animalCount == 4 && !y.animals) || y.animalCount >= 5) return true;
      break;
    case kRibbon:
      if ((y.ribbonCount == 4 && !y.ribbons) || y.ribbonCount >= 5) return true;
      break;
    default:
      // The limit is 8 rather than 9 because one capture brings at least two cards, and two chaff
      // turn 8 into 10.
      if ((y.chaffCount >= 8 && !y.chaff) || y.chaffCount >= 10) return true;
      break;
  }
  if (InGroup(card, cards::kBoarDeerButterflies) && y.boarDeerButterflyCards == 2 && !y.boarDeerButterflies) return true;
  if (InGroup(card, cards::kBlueRibbons) && y.blueRibbonCards == 2 && !y.blueRibbons) return true;
  if (InGroup(card, cards::kRedPoetry) && y.redPoetryCards == 2 && !y.redPoetry) return true;
  const bool cup = card == cards::kSakeCup;
  if ((card == cards::kCurtain || cup) && y.flowerViewingCards == 1 && !y.flowerViewing && !rainHeld) return true;
  return (card == cards::kMoon || cup) && y.moonViewingCards == 1 && !y.moonViewing && !rainHeld;
}

namespace {

// Chaff is preferred when giving a card up, brights when taking one. The steps are small, so they
// mainly separate cards of similar weight.
constexpr int kDiscardKindBonus[kKindCount] = {2, 4, 8, 16};  // bright, animal, ribbon, chaff
constexpr int kCaptureKindBonus[kKindCount] = {8, 4, 2, 1};
constexpr int kDrawKindBonus[kKindCount] = {3, 2, 1, 0};

// slot must not be null. A stack counts when any of its three cards is the rain man.
bool HoldsRain(const TFuda* slot) {
  if (const auto* stack = dynamic_cast<const TBa3Fuda*>(slot))
    return std::any_of(std::begin(stack->members), std::end(stack->members), [](const TFuda* c) { return c->card == cards::kRainMan; });
  return slot->card == cards::kRainMan;
}

// How the hand card's month lies: hand cards h, field cards f (a stack three), unseen u.
int MonthShape(int h, int f, int u) {
  if (h == 1 && f == 1 && u == 2) return 2;
  if (h == 2 && f == 1) return 2;
  if (h == 1 && f == 2) return 1;
  // Hand and field together hold all four cards of the month, so the opponent cannot take them and
  // this capture can wait; the score drops by one.
  if ((h == 3 && f == 1) || (h == 1 && f == 3)) return -1;
  return 0;
}

}  // namespace

TNPCPlayer::MonthTally TNPCPlayer::TallyMonths() const {
  MonthTally t{};
  std::copy(std::begin(NpcMonthValue), std::end(NpcMonthValue), t.counter);
  // The counter feeds the discard score, so with a rule switched off the cards of month 8 or 10
  // are given up more readily.
  if (!sakazukiKasu) t.counter[8] += 1;
  if (!hanamiTukimi) t.counter[8] += 6;
  if (!ameSikou) t.counter[10] += 2;
  std::fill(std::begin(t.unseen), std::end(t.unseen), 4);
  for (const FudaList* piles : {ownPiles, otherPiles})
    for (int k = 0; k < kKindCount; ++k)
      for (const TFuda* c : piles[k]) --t.unseen[c->month];
  for (const TFuda* c : *hand) {
    t.unseen[c->month] -= field->CountMonth(c->month);
    ++t.inHand[c->month];
  }
  // A stack adds three cards here, whereas CountMonth counts it as one slot.
  for (const TFuda* slot : field->slots)
    if (slot) t.onField[slot->month] += dynamic_cast<const TBa3Fuda*>(slot) ? 3 : 1;
  return t;
}

// Hand card by hand card, one option per field slot of its month (the first slot, then the
// last); with the rain rule no option gives or takes the rain man.
std::vector<TNPCPlayer::CaptureOption> TNPCPlayer::CaptureOptions() const {
  std::vector<CaptureOption> options;
  const FudaList& cardsInHand = *hand;
  for (int i = 0; i < static_cast<int>(cardsInHand.size()); ++i) {
    const TFuda* c = cardsInHand[i];
    // CountMonth bounds the loop, so FindMonth has a slot to return and its result can index slots
    // directly.
    const int m = field->CountMonth(c->month);
    for (int k = 0; k < m; ++k) {
      TFuda* slot = field->slots[field->FindMonth(c->month, k > 0)];
      // A rain man in hand loses all its options this way, and a stack is skipped when he is among
      // its cards. The list can end up empty although months match.
      if (ameNagare && (c->card == cards::kRainMan || HoldsRain(slot))) continue;
      options.push_back({i, slot, k > 0});
    }
  }
  return options;
}

// No capture: give up the card the computer misses least.
int TNPCPlayer::DiscardChoice(const MonthTally& months) const {
  // A chaff card of weight 0 in a month of value 4 scores 4 + 100 + 16 = 120, an animal of weight
  // 6 in that month 4 + 94 + 4 = 102, so the chaff goes. The shunned rain man's negative weight
  // lifts his score above 100000.
  int chosen = 0;
  float best = 0;
  const FudaList& cardsInHand = *hand;
  for (int i = 0; i < static_cast<int>(cardsInHand.size()); ++i) {
    const TFuda* c = cardsInHand[i];
    const float score = static_cast<float>(months.counter[c->month]) + (100.0f - CardWeight(c->card)) +
                        static_cast<float>(kDiscardKindBonus[c->kind]);
    // The first card seeds best because hunted weights can push scores below zero; on a tie the
    // earlier card stays.
    if (i == 0 || score > best) best = score, chosen = i;
  }
  return chosen;
}

// options must not be empty, as the result is used as an index into it.
size_t TNPCPlayer::BestCapture(const std::vector<CaptureOption>& options, const MonthTally& months) const {
  size_t chosen = 0;
  float best = 0;
  for (size_t k = 0; k < options.size(); ++k) {
    const TFuda* c = (*hand)[options[k].handIndex];
    const TFuda* f = options[k].fieldCard;
    // The field card's weight counts five times. A hand card of weight 0 taking a ribbon of weight
    // 3 scores 0 + 15 + 2 = 17, before the month shape and the completion bonus.
    float score = CardWeight(c->card) + 5.0f * CardWeight(f->card) + static_cast<float>(kCaptureKindBonus[f->kind]);
    score += static_cast<float>(MonthShape(months.inHand[c->month], months.onField[c->month], months.unseen[c->month]));
    // The bonus of 100 outweighs ordinary weights but not a hunted one, which runs into the
    // thousands. Each card is tested on its own, and the bonus is given once even if both pass.
    if (CompletesYaku(c->card) || CompletesYaku(f->card)) score += kCompletesBonus;
    if (k == 0 || score > best) best = score, chosen = k;
  }
  return chosen;
}

// The chances must be updated first because every score below reads them. An empty hand leaves
// both answers at 0.
void TNPCPlayer::Evaluate() {
  UpdateChances(kDealtHand - HandSize(), Early());
  fieldChoice = 0;
  result = 0;
  if (HandSize() == 0) return;
  const MonthTally months = TallyMonths();
  const std::vector<CaptureOption> options = CaptureOptions();
  if (options.empty()) {
    result = DiscardChoice(months);
    return;
  }
  const CaptureOption& best = options[BestCapture(options, months)];
  result = best.handIndex;
  // The slot the capture meant, also when the rain rule dropped the month's first slot.
  fieldChoice = best.lastSlot ? 1 : 0;
}

// Answers 0 for drawMatchA and 1 for drawMatchB; if either is missing the answer is 0. Under the
// rain rule a match holding the rain man is refused before any scoring.
void TNPCPlayer::ChooseDrawMatch() {
  UpdateChances(kDealtHand - HandSize(), Early());
  if (!drawMatchA || !drawMatchB) {
    result = 0;
    return;
  }
  if (ameNagare && HoldsRain(drawMatchA)) {
    result = 1;
    return;
  }
  if (ameNagare && HoldsRain(drawMatchB)) {
    result = 0;
    return;
  }
  auto score = [&](const TFuda* c) {
    return CardWeight(c->card) + static_cast<float>(kDrawKindBonus[c->kind]) + (CompletesYaku(c->card) ? kCompletesBonus : 0.0f);
  };
  // Equal scores choose drawMatchB.
  result = score(drawMatchA) > score(drawMatchB) ? 0 : 1;
}

// Values a card in mon shared over the cards still out, without the character's weights. With two
// brights out and all four bright yaku open, a bright is worth 7.5 + 6.5 + 6 + 3 = 23, before any
// viewing share or the rain man's deduction of 20.
float TNPCPlayer::CardPotential(int card) const {
  float p = 0;
  const bool viewingCounts = !chances.rain;
  auto view = [&](int yaku, int out) {
    if (chances.open[yaku] && viewingCounts) p += Share(3, out);
  };
  switch (TFuda::KindOf(card)) {
    case kBright:
      if (ameNagare && card == cards::kRainMan) p -= 20;
      if (chances.open[kGokou]) p += Share(15, chances.brights);
      if (chances.open[kHonSikou]) p += Share(13, chances.brights);
      if (chances.open[kAmeSikou]) p += Share(12, chances.brights);
      if (chances.open[kSankou]) p += Share(6, chances.brights);
      if (card == cards::kCurtain) view(kHanami, chances.flower);
      if (card == cards::kMoon) view(kTukimi, chances.moon);
      break;
    case kAnimal:
      if (chances.open[kInoSikaTyou]) p += Share(6, chances.boarDeerButterflies);
      if (card == cards::kSakeCup) {
        view(kHanami, chances.flower);
        view(kTukimi, chances.moon);
      }
      if (chances.open[kTaneSoroi]) p += CountPotential(chances.animals);
      break;
    case kRibbon:
      if (chances.open[kAoTan]) p += Share(3, chances.blueRibbons);
      if (chances.open[kAkaTan]) p += Share(3, chances.redPoetry);
      if (chances.open[kTanSoroi]) p += CountPotential(chances.ribbons);
      break;
    default:
      if (chances.open[kKasuSoroi]) p += CountPotential(chances.chaff);
      break;
  }
  return p;
}

// Tells whether the opponent is close to a count yaku. The turn is 10 - hand size, so seven or
// more cards in hand mean turn 3 or less and give false. Chaff from 10 to 13 counts as a threat
// even after that yaku is made.
bool TNPCPlayer::OpponentThreat() const {
  const int turn = kDealtHand + 1 - HandSize();
  const KoikoiYaku& o = *otherYaku;
  if (turn < kCountTurn) return false;
  return (o.animalCount == 4 && !o.animals) || (o.ribbonCount == 4 && !o.ribbons) || o.ribbonCount == 5 ||
         (o.chaffCount >= 8 && o.chaffCount <= 13 && !o.chaff) || (o.chaffCount >= 10 && o.chaffCount <= 13);
}

// Returns 1 to play on and 0 to stop. Below both limits of the policy the answer is 0; from
// safeFrom on, only a threat stops the computer; in between, the potentials decide as well.
int TNPCPlayer::WantsKoikoi() {
  const int h = HandSize();
  UpdateChances(kDealtHand + 1 - h, false);
  // The hand sizes from which the character compares potentials, and from which it only looks
  // at the opponent's threat; beyond the table's characters it plays as character 0.
  struct Policy {
    int compareFrom, safeFrom;
  };
  constexpr int kNever = 99;
  // Character 0 stops with an empty hand, compares with one to three cards, and from four on
  // continues unless threatened. An entry of kNever is beyond any hand size, so characters 6 and 7
  // do not play on.
  constexpr Policy kPolicies[NpcWeights::kCharacters] = {{1, 4}, {3, 5}, {5, 7}, {5, 7}, {5, 7}, {kNever, 6}, {kNever, kNever}, {kNever, kNever}};
  const int who = weights.character >= 0 && weights.character < NpcWeights::kCharacters ? weights.character : 0;
  const Policy& policy = kPolicies[who];
  const bool compare = h >= policy.compareFrom && h < policy.safeFrom;
  if (!compare && h < policy.safeFrom) return 0;
  if (OpponentThreat()) return 0;
  if (!compare) return 1;
  // This side's sum includes its hand, the other's just its captures, and both use chances
  // computed from this seat's view. A tie stops.
  float mine = 0, theirs = 0;
  for (const TFuda* c : *hand) mine += CardPotential(c->card);
  for (int k = 0; k < kKindCount; ++k) {
    for (const TFuda* c : ownPiles[k]) mine += CardPotential(c->card);
    for (const TFuda* c : otherPiles[k]) theirs += CardPotential(c->card);
  }
  return mine > theirs ? 1 : 0;
}
