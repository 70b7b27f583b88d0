// The evaluation order, the minimum-han rule, fu and points of one win.
#include "table/mahjong/hand_result.h"

namespace {

const char* const kLimitNames[10] = {
    "\x96\x9e\x8a\xd1",                                  // 満貫
    "\x92\xb5\x96\x9e",                                  // 跳満
    "\x94\x7b\x96\x9e",                                  // 倍満
    "\x8e\x4f\x94\x7b\x96\x9e",                          // 三倍満
    "\x96\xf0\x96\x9e",                                  // 役満
    "\x83\x5f\x83\x75\x83\x8b\x96\xf0\x96\x9e",          // ダブル役満
    "\x83\x67\x83\x8a\x83\x76\x83\x8b\x96\xf0\x96\x9e",  // トリプル役満
    "\x82\x53\x94\x7b\x96\xf0\x96\x9e",                  // ４倍役満
    "\x82\x54\x94\x7b\x96\xf0\x96\x9e",                  // ５倍役満
    "\x82\x55\x94\x7b\x96\xf0\x96\x9e",                  // ６倍役満
};

// Fu items: the low byte is the fu, the rest says what the item is.
constexpr int32_t kFuBase = 20;
// The low byte is summed as fu, so 0x202 is item 2 worth 2 fu and 0x10a is item 1 worth 10.
constexpr int32_t kFuTsumo = 0x202;
constexpr int32_t kFuConcealedRon = 0x10a;
constexpr int32_t kFuEdgeWait = 0x302;
constexpr int32_t kFuClosedWait = 0x402;
constexpr int32_t kFuSingleWait = 0x502;
constexpr int32_t kFuSevenPairs = 0x605;
constexpr int32_t kFuOpenPinfu = 0x70a;
// Tile items: (base + kind) << 8 plus the fu.
constexpr int kTileConcealedTriplet = 0x800;
// The bases lie 0x40 apart, so adding a kind of 0-33 never runs into the next group.
constexpr int kTileOpenTriplet = 0x840;
constexpr int kTileConcealedKan = 0x880;
constexpr int kTileOpenKan = 0x8c0;
constexpr int kTilePair = 0x900;

}  // namespace

const char* LimitName(int level) { return level >= 1 && level <= 10 ? kLimitNames[level - 1] : nullptr; }

int MinimumHanFor(int option, bool lastHand, int roundIndex, int honba) {
  switch (option) {
    case 1: return 2;
    case 2: return lastHand ? 2 : 1;
    case 3: return roundIndex >= 5 ? 2 : 1;
    case 4: return honba >= 5 ? 2 : 1;
    default: return 1;
  }
}

// Keeps pointers only: both objects must be non-null and outlive the evaluation, and waitTable
// points into the situation.
void HandResult::Bind(const RoundInfo* info, const WinSituation* win, int winningTileCode) {
  roundInfo = info;
  situation = win;
  winningTile = winningTileCode;
  waitTable = win->waitTable;
  rules = info->rules;
}

int HandResult::EvaluateWin(const HandAnalyzer* hand) {
  if (hand) {
    analyzer = hand;
    tsumo = 0;
  } else {
    analyzer = &situation->analyzer;
    tsumo = situation->tsumoMarker >= 0 || situation->mode == 2;
  }
  // Concealed kans are left out on purpose, since they do not open the hand.
  concealed = analyzer->chiCount == 0 && analyzer->ponCount == 0 && analyzer->openKanCount == 0;
  payment = -1;
  limitLevel = rawPayment = fu = fuItemCount = 0;
  CountYaku();
  // Dora and ippatsu do not help to reach the minimum. A hand that has nothing else ends with zero
  // han, and its payment stays -1.
  const int counted = han - yakuHan[kDora] - yakuHan[kIppatsu];
  if (counted < roundInfo->minimumHan) {
    if (counted == 0) han = 0;
    return 1;
  }
  CountFu();
  CountPoints();
  return 1;
}

void HandResult::AddFuItem(int32_t item) {
  // Items beyond the tenth are dropped, and as the fu are summed from this list, their fu would be
  // lost too.
  if (fuItemCount < kMaxFuItems) fuItems[fuItemCount++] = item;
}

// A tile item of `kind`: `simpleFu` for a simple, twice that for a terminal or honour.
void HandResult::AddTileFu(int base, int kind, int simpleFu) {
  AddFuItem(((base + kind) << 8) + (IsSimple(kind) ? simpleFu : 2 * simpleFu));
}

void HandResult::CountFu() {
  const HandAnalyzer& a = *analyzer;
  fuItemCount = 0;
  AddFuItem(kFuBase);
  fu = kFuBase;
  if (yakuHan[kNagashi] || yakuHan[kShiisanBudou] || chosenPattern < 0 || chosenPattern >= a.patternCount) {
    return;
  }
  // A fixed 25 fu, 20 plus the item's 5, which is not rounded up to a ten.
  if (yakuHan[kChiitoitsu] || yakuHan[kDaisharin]) {
    AddFuItem(kFuSevenPairs);
    fu = 25;
    return;
  }
  if (tsumo) {
    if (!yakuHan[kPinfu] && !yakuHan[kChankan] && !(situation->rinshan & 0xff)) AddFuItem(kFuTsumo);
  } else if (concealed) {
    AddFuItem(kFuConcealedRon);
  }
  for (int i = 0; i < a.ponCount; ++i) AddTileFu(kTileOpenTriplet, a.pons[i].kind, 2);
  for (int i = 0; i < a.openKanCount; ++i) AddTileFu(kTileOpenKan, a.openKans[i].kind, 8);
  for (int i = 0; i < a.concealedKanCount; ++i) AddTileFu(kTileConcealedKan, a.concealedKans[i].kind, 16);

  // Items up to here hold for every decomposition. Each candidate below rewinds to this mark
  // before it appends its own.
  const int shared = fuItemCount;
  int sharedFu = 0;
  // Starts at 1 because item 0 is the base, which the total adds separately.
  for (int i = 1; i < shared; ++i) sharedFu += fuItems[i] & 0xff;
  int best = -1, bestFu = 0, last = -1;
  for (int j = 0; j < a.patternCount; ++j) {
    // Only decompositions that reach the total han compete; on equal fu the earlier one stays.
    if (perPatternHan[j] != han) continue;
    fuItemCount = shared;
    const int patternFu = FuOfPattern(a.patterns[j]);
    last = j;
    if (best < 0 || patternFu > bestFu) {
      best = j;
      bestFu = patternFu;
    }
  }
  if (best >= 0) {
    // Among decompositions of equal han the one with more fu is scored; its yaku are the
    // ones listed, so that the list and the fu describe the same reading of the hand. The
    // first-go-around win's rule may have changed the total, so such a hand keeps its list.
    if (best != chosenPattern && !handFlags[kRenhou]) TakePatternYaku(best);
    chosenPattern = best;
    // The list and pairKind still describe the last candidate tried, so the chosen one is run
    // again to restore them.
    if (best != last) {
      fuItemCount = shared;
      FuOfPattern(a.patterns[best]);
    }
  }
  const int total = kFuBase + sharedFu + bestFu;
  // Rounds up to a full ten: 32 becomes 40, while 30 stays 30.
  fu = (total + 9) / 10 * 10;
}

// Appends the pattern's own fu items and returns their fu.
int HandResult::FuOfPattern(const HandPattern& p) {
  // The pattern is the hand without the winning tile, so its pair count tells the wait: one pair
  // means a partial run was completed, none a single, two that one pair became a triplet.
  const int start = fuItemCount;
  const int w = WinningKind();
  for (int i = 0; i < p.tripletCount; ++i) AddTileFu(kTileConcealedTriplet, p.triplets[i], 4);
  if (p.pairCount == 1) {
    pairKind = p.pairs[0];
    // Partial runs starting at 0 or 7 within a suit can be completed at one end only.
    if (p.sideCount > 0 && (p.sides[0] % 9 == 0 || p.sides[0] % 9 == 7)) AddFuItem(kFuEdgeWait);
    if (p.gapCount > 0) AddFuItem(kFuClosedWait);
  } else if (p.pairCount == 0) {
    pairKind = p.singleCount > 0 ? p.singles[0] : -1;
    AddFuItem(kFuSingleWait);
  } else if (p.pairCount == 2) {
    pairKind = p.pairs[0] == w ? p.pairs[1] : p.pairs[0];
    // The triplet finished by the winning tile counts as concealed on a self-draw but as open on a
    // discard, at half the fu.
    if (tsumo) {
      AddTileFu(kTileConcealedTriplet, w, 4);
    } else {
      AddTileFu(kTileOpenTriplet, w, 2);
    }
  }
  if (pairKind >= 31 && pairKind <= 33) {
    AddFuItem(((kTilePair + pairKind) << 8) + 2);
  } else if (pairKind >= 27 && pairKind <= 30) {
    // A wind that is both seat and round wind scores twice, 4 fu in one item.
    const int windFu = (pairKind == SeatWind() ? 2 : 0) + (pairKind == RoundWind() ? 2 : 0);
    if (windFu) AddFuItem(((kTilePair + pairKind) << 8) + windFu);
  }
  // An open hand with nothing but the base gets 10 more, so it scores 30 fu instead of 20.
  if (!concealed && fuItemCount == 1) AddFuItem(kFuOpenPinfu);
  int sum = 0;
  for (int i = start; i < fuItemCount; ++i) sum += fuItems[i] & 0xff;
  return sum;
}

void HandResult::CountPoints() {
  // Tested again because CountFu may have switched to another decomposition's yaku since
  // EvaluateWin checked.
  if (han - yakuHan[kDora] - yakuHan[kIppatsu] < roundInfo->minimumHan) {
    payment = -1;
    return;
  }
  const int h = han;
  const int e = h + 2;
  // The addition is not idempotent: a second call without a new count would score the hand two han
  // too high.
  han = e;
  int basic;
  // The thresholds apply to han plus 2, so 15, 13, 10 and 8 stand for 13, 11, 8 and 6 han. With
  // multipleYakuman, 26 han give level 6 and a basic value of 16000.
  if (e >= 15) {
    limitLevel = multipleYakuman ? h / 13 + 4 : 5;
    basic = multipleYakuman ? h / 13 * 8000 : 8000;
  } else if (e >= 13) {
    limitLevel = 4;
    basic = 6000;
  } else if (e >= 10) {
    limitLevel = 3;
    basic = 4000;
  } else if (e >= 8) {
    limitLevel = 2;
    basic = 3000;
  } else {
    // Fu times two to the power of han plus 2: 4 han with 30 fu give 30 << 6 = 1920, a mangan only
    // with roundUp1920. Five han exceed 2000 even at 20 fu.
    basic = fu << e;
    limitLevel = 0;
    if (basic > 2000 || (basic == 1920 && rules->roundUp1920)) {
      limitLevel = 1;
      basic = 2000;
    }
  }
  // With 3 han and 40 fu the basic value is 1280: a dealer gets 7680, rounded up to 7700, another
  // seat 5120, rounded up to 5200.
  rawPayment = basic * (situation->seat == roundInfo->dealer ? 6 : 4);
  payment = (rawPayment + 99) / 100 * 100;
}
