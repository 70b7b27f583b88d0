/*
 * Finds the yaku in a player's capture piles and turns them into points, dialog markers and a
 * match rating. Detect runs after each turn on a record that lasts the whole round: it compares
 * the piles with the counts stored last time, sets flags that are never cleared, and reports
 * whether something new was made. RoundPoints and Mark read that record later and must apply the
 * same priorities, because flags of lesser bright yaku and washed viewing yaku stay set.
 * MatchRating stands apart and depends on the match total alone.
 */
#include "table/koikoi/rules/yaku.h"

#include <cmath>

namespace {

constexpr int kFiveBrightsMon = 15, kFourBrightsMon = 13, kRainFourMon = 12, kThreeBrightsMon = 6;
constexpr int kViewingMon = 3, kSetOfThreeMon = 6;
// In the order animals, ribbons, chaff. Each base is one below the number of cards that makes the
// yaku, so five animals give 5 - 4 = 1 mon and ten chaff 10 - 9 = 1. A changed threshold needs a
// changed base.
constexpr int kCountBase[3] = {4, 4, 9};  // mon of a count yaku = cards - base

int HeldOf(const FudaList& pile, const int (&group)[3]) {
  int n = 0;
  for (int c : group) n += CardList::Holds(pile, c);
  return n;
}

// A set of three named cards: made when all three are held and were not all held before.
void DetectSet(const FudaList& pile, const int (&group)[3], uint8_t& flag, int32_t& stored) {
  const int held = HeldOf(pile, group);
  if (held == 3 && stored != 3) flag = 1;
  stored = held;
}

// A viewing pair: the bright and the cup; with the rain man held and washing, only the rain flag.
void DetectViewing(const FudaList piles[kKindCount], int bright, bool washed, uint8_t& flag, uint8_t& rain,
                   int32_t& stored) {
  // The cup is looked for in the animal pile only, so a cup that also lies in the chaff pile is
  // not counted twice.
  const int held = CardList::Holds(piles[kBright], bright) + CardList::Holds(piles[kAnimal], cards::kSakeCup);
  if (held == 2 && stored != 2) (washed ? rain : flag) = 1;
  stored = held;
}

// Stores the full number of cards, not the excess, so HeldCountGrew can notice a further card
// after the flag is set.
void DetectCount(const FudaList& pile, int from, uint8_t& flag, int32_t& stored) {
  stored = static_cast<int32_t>(pile.size());
  if (stored >= from) flag = 1;
}

// The rain flag and the card counts are left out on purpose: the rain man alone is no new yaku. A
// yaku flag added to the record must be added here too, or Detect will not report it.
bool FlagsDiffer(const KoikoiYaku& a, const KoikoiYaku& b) {
  return a.fiveBrights != b.fiveBrights || a.fourBrights != b.fourBrights || a.rainFourBrights != b.rainFourBrights ||
         a.threeBrights != b.threeBrights || a.moonViewing != b.moonViewing || a.flowerViewing != b.flowerViewing ||
         a.redPoetry != b.redPoetry || a.blueRibbons != b.blueRibbons ||
         a.boarDeerButterflies != b.boarDeerButterflies || a.animals != b.animals || a.ribbons != b.ribbons ||
         a.chaff != b.chaff || a.dealersPrivilege != b.dealersPrivilege;
}

// Looks at the flags from before the turn. The turn that first makes a count yaku is reported by
// FlagsDiffer instead.
bool HeldCountGrew(const KoikoiYaku& before, const KoikoiYaku& after) {
  return (before.animals && after.animalCount != before.animalCount) ||
         (before.ribbons && after.ribbonCount != before.ribbonCount) ||
         (before.chaff && after.chaffCount != before.chaffCount);
}

// Goes from the highest down and stops at the first flag set, since a player who went from three
// brights to four has both.
int BrightMon(const KoikoiYaku& r) {
  if (r.fiveBrights) return kFiveBrightsMon;
  if (r.fourBrights) return kFourBrightsMon;
  if (r.rainFourBrights) return kRainFourMon;
  if (r.threeBrights) return kThreeBrightsMon;
  return 0;
}

}  // namespace

bool KoikoiYaku::Detect(const FudaList piles[kKindCount], const RuleSwitches& rules) {
  // The copy must be taken before anything below changes the record, as the result is the
  // difference between the two.
  const KoikoiYaku before = *this;
  const int n = static_cast<int>(piles[kBright].size());
  const bool rainHeld = CardList::Holds(piles[kBright], cards::kRainMan);
  // The branch follows the number held now, so going from two brights to four sets fourBrights
  // alone. The test against brightCount keeps an unchanged number from setting a flag again.
  if (n == 5 && brightCount != 5) {
    fiveBrights = 1;
  } else if (n == 4 && brightCount != 4) {
    // With the rain man as fourth bright and the switch off, threeBrights is set. If 0, 8 and 28
    // had already set it, taking 40 changes no flag and is not reported as new.
    if (!rainHeld)
      fourBrights = 1;
    else
      (rules.rainFourBrights ? rainFourBrights : threeBrights) = 1;
  } else if (n == 3 && brightCount != 3 && !rainHeld) {
    threeBrights = 1;
  }
  brightCount = n;

  DetectSet(piles[kAnimal], cards::kBoarDeerButterflies, boarDeerButterflies, boarDeerButterflyCards);
  DetectSet(piles[kRibbon], cards::kBlueRibbons, blueRibbons, blueRibbonCards);
  DetectSet(piles[kRibbon], cards::kRedPoetry, redPoetry, redPoetryCards);

  if (rules.viewing) {
    const bool washed = rainHeld && rules.rainWashes;
    DetectViewing(piles, cards::kMoon, washed, moonViewing, rain, moonViewingCards);
    DetectViewing(piles, cards::kCurtain, washed, flowerViewing, rain, flowerViewingCards);
  }
  // Covers the rain man taken after the pair: the viewing flag stays set, and the rain flag makes
  // RoundPoints and Mark pass over it.
  if (rules.rainWashes) rain = rainHeld;

  DetectCount(piles[kAnimal], kAnimalsFrom, animals, animalCount);
  DetectCount(piles[kRibbon], kRibbonsFrom, ribbons, ribbonCount);
  DetectCount(piles[kChaff], kChaffFrom, chaff, chaffCount);

  return FlagsDiffer(before, *this) || HeldCountGrew(before, *this);
}

int KoikoiYaku::RoundPoints() const {
  if (dealersPrivilege) return kPrivilegePoints;
  int mon = BrightMon(*this);
  if (!rain) mon += kViewingMon * (moonViewing + flowerViewing);
  // Flags are added as numbers, so each must be 0 or 1. Two complete sets give 12.
  mon += kSetOfThreeMon * (blueRibbons + redPoetry + boarDeerButterflies);
  if (animals) mon += animalCount - kCountBase[0];
  if (ribbons) mon += ribbonCount - kCountBase[1];
  if (chaff) mon += chaffCount - kCountBase[2];
  return mon;
}

void YakuMarkers::Mark(const KoikoiYaku& r) {
  for (uint8_t& m : held) m = 0;
  // Picks a single bright marker in the same order as BrightMon, so the dialog lists the yaku that
  // is scored.
  const int bright = r.fiveBrights ? kFive : r.fourBrights ? kFour : r.rainFourBrights ? kRainFour : r.threeBrights ? kThree : -1;
  if (bright >= 0) held[bright] = 1;
  held[kFlowerViewing] = r.flowerViewing && !r.rain;
  held[kMoonViewing] = r.moonViewing && !r.rain;
  held[kBoarDeerButterflies] = r.boarDeerButterflies;
  held[kRedPoetry] = r.redPoetry;
  held[kBlueRibbons] = r.blueRibbons;
  held[kAnimals] = r.animals;
  held[kRibbons] = r.ribbons;
  held[kChaff] = r.chaff;
  held[kPrivilege] = r.dealersPrivilege;
  // Without the flag the difference could be negative, for example 3 - 4 = -1 for three animals,
  // so 0 is stored.
  animalsExtra = r.animals ? r.animalCount - kCountBase[0] : 0;
  ribbonsExtra = r.ribbons ? r.ribbonCount - kCountBase[1] : 0;
  chaffExtra = r.chaff ? r.chaffCount - kCountBase[2] : 0;
}

// The curve is a half circle of radius 441 around s = 441, stretched to a height of 99999. For s =
// 30, d is -411, the root of 194481 - 168921 is about 159.87, and the result is 36252.
int32_t MatchRating(int32_t s) {
  constexpr double kPeak = 441, kTop = 99999;
  const double d = static_cast<double>(s) - kPeak;
  const double square = kPeak * kPeak - d * d;
  // Leaves before the square root of a negative number could be converted to an integer. Working
  // in double also keeps d * d from overflowing for a very large s.
  if (s < 0 || square < 0) return 0;
  return static_cast<int32_t>(std::round(std::sqrt(square) * kTop / kPeak));
}
