// The scoring combinations (yaku) of a round: one record per player, updated after each of its
// turns; the round points, the markers the round dialog lists, and the match rating.
#pragma once

#include <cstdint>

#include "table/koikoi/rules/cards.h"

// The five rule switches chosen before the match; 1 = on.
struct RuleSwitches {
  uint8_t handThree = 1;        // three of a month in a dealt hand is dealt again
  uint8_t rainFourBrights = 1;  // four brights with the rain man make their own yaku
  uint8_t viewing = 1;          // the sake cup with the moon or the curtain is a yaku
  uint8_t rainWashes = 1;       // holding the rain man cancels the viewing yaku
  uint8_t cupAsChaff = 1;       // the sake cup also counts as chaff
};

// All flags stay set once detection sets them within a round.
struct KoikoiYaku {
  uint8_t fiveBrights = 0;
  uint8_t fourBrights = 0;       // without the rain man
  uint8_t rainFourBrights = 0;
  uint8_t threeBrights = 0;
  int32_t brightCount = 0;
  uint8_t moonViewing = 0;
  int32_t moonViewingCards = 0;  // of 28 and 32
  uint8_t flowerViewing = 0;
  int32_t flowerViewingCards = 0;  // of 8 and 32
  uint8_t rain = 0;              // the viewing yaku are washed away
  uint8_t redPoetry = 0;
  int32_t redPoetryCards = 0;
  uint8_t blueRibbons = 0;
  int32_t blueRibbonCards = 0;
  uint8_t boarDeerButterflies = 0;
  int32_t boarDeerButterflyCards = 0;
  uint8_t animals = 0;
  int32_t animalCount = 0;
  uint8_t ribbons = 0;
  int32_t ribbonCount = 0;
  uint8_t chaff = 0;
  int32_t chaffCount = 0;
  uint8_t dealersPrivilege = 0;  // set by the flow on the dealer's record only

  static constexpr int kAnimalsFrom = 5, kRibbonsFrom = 5, kChaffFrom = 10;  // cards
  static constexpr int kPrivilegePoints = 10;  // mon

  // Updates the record from the player's piles (by kind); true when the player has just made a
  // new yaku or one more card of a held count yaku.
  bool Detect(const FudaList piles[kKindCount], const RuleSwitches& rules);
  // The mon of a won round.
  int RoundPoints() const;
};

// What the round dialog lists: one marker per yaku and the mon of the count yaku.
struct YakuMarkers {
  enum {
    kFive, kFour, kRainFour, kThree, kFlowerViewing, kMoonViewing, kBoarDeerButterflies, kRedPoetry,
    kBlueRibbons, kAnimals, kRibbons, kChaff, kPrivilege, kCount
  };
  uint8_t held[kCount] = {};
  int32_t animalsExtra = 0, ribbonsExtra = 0, chaffExtra = 0;  // mon

  void Mark(const KoikoiYaku& record);
};

// The high-score value of a match total s (mon): 0 at 0, 99999 at 441, 0 again from 882.
int32_t MatchRating(int32_t s);
