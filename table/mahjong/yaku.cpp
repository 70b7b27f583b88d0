// Which yaku a winning hand holds and how many han they are worth.
#include <algorithm>
#include <cstring>

#include "table/mahjong/hand_result.h"

// Scores a winning hand by collecting its yaku as counts indexed by yaku number, then multiplying
// them by han from a rule table. CountYaku gathers what does not depend on how the tiles are
// split: the moment of the win, tile classes and dora. ChoosePattern then runs CountPatternYaku on
// a fresh copy of those counts for each decomposition that waits on the winning tile, and keeps
// the best result. SumHan turns counts into han and settles limit yaku against ordinary ones, so
// it comes last for any set of counts. The saved handFlags and terminalFlags let TakePatternYaku
// rebuild the list for another decomposition later.
const int32_t kDefaultHanTable[kYakuCount] = {
    0x101, 0x101, 0x101, 0x101, 0x111, 0x111, 0x101, 0x111,
    0x111, 0x111, 0x111, 0x102, 0x102, 0x112, 0x112, 0x112,
    0x122, 0x122, 0x122, 0x122, 0x122, 0x122, 0x122, 0x103,
    0x123, 0x123, 0x156, 0x10d, 0x10d, 0x10d, 0x1dd, 0x1dd,
    0x1dd, 0x1dd, 0x1dd, 0x1dd, 0x10d, 0x10d, 0x10d, 0x10d,
    0x10d, 0x155, 0x111, 0x1dd, 0x112, 0x1dd, 0x1dd, 0x1dd,
};

namespace {

// Indexed by the same yaku number as the han table and the count arrays, so the order of entries
// must change in all of them together.
const char* const kYakuNames[kYakuCount] = {
    "\x97\xa7\x92\xbc",                          // 立直
    "\x88\xea\x94\xad",                          // 一発
    "\x95\xbd\x98\x61",                          // 平和
    "\x88\xea\x94\x75\x8c\xfb",                  // 一盃口
    "\x92\x66\x8c\xf6\x8b\xe3",                  // 断公九
    "\xe3\xca\x94\x76",                          // 飜牌
    "\x96\xe5\x91\x4f\x90\xb4\x96\xcd\x98\x61",  // 門前清模和
    "\x8a\x43\x92\xea\x9d\x9d\x8c\x8e",          // 海底撈月
    "\x89\xcd\x92\xea\x9d\x9d\x8b\x9b",          // 河底撈魚
    "\x97\xe4\x8f\xe3\x8a\x4a\x89\xd4",          // 嶺上開花
    "\x91\x84\x9e\xc8",                          // 槍槓
    "\x83\x5f\x83\x75\x83\x8b\x97\xa7\x92\xbc",  // ダブル立直
    "\x8e\xb5\x91\xce\x8e\x71",                  // 七対子
    "\x91\x53\x91\xd1\x8c\xf6",                  // 全帯公
    "\x88\xea\x8b\x43\x92\xca\x8a\xd1",          // 一気通貫
    "\x8e\x4f\x90\x46\x93\xaf\x8f\x87",          // 三色同順
    "\x8e\x4f\x90\x46\x93\xaf\x8d\x8f",          // 三色同刻
    "\x91\xce\x81\x58\x98\x61",                  // 対々和
    "\x8e\x4f\x88\xc3\x8d\x8f",                  // 三暗刻
    "\x8e\x4f\x9e\xc8\x8e\x71",                  // 三槓子
    "\x8f\xac\x8e\x4f\x8c\xb3",                  // 小三元
    "\x8d\xac\x98\x56\x93\xaa",                  // 混老頭
    "\x8e\x4f\x98\x41\x8d\x8f",                  // 三連刻
    "\x93\xf1\x94\x75\x8c\xfb",                  // 二盃口
    "\x8d\xac\x88\xea\x90\x46",                  // 混一色
    "\x8f\x83\x91\x53\x91\xd1\x8c\xf6",          // 純全帯公
    "\x90\xb4\x88\xea\x90\x46",                  // 清一色
    "\x90\x6c\x98\x61",                          // 人和
    "\x93\x56\x98\x61",                          // 天和
    "\x92\x6e\x98\x61",                          // 地和
    "\x91\xe5\x8e\x4f\x8c\xb3",                  // 大三元
    "\x8e\x9a\x88\xea\x90\x46",                  // 字一色
    "\x8e\x6c\x8a\xec\x98\x61",                  // 四喜和
    "\x90\xb4\x98\x56\x93\xaa",                  // 清老頭
    "\x8e\x6c\x9e\xc8\x8e\x71",                  // 四槓子
    "\x97\xce\x88\xea\x90\x46",                  // 緑一色
    "\x8e\x6c\x88\xc3\x8d\x8f",                  // 四暗刻
    "\x8d\x91\x8e\x6d\x96\xb3\x91\x6f",          // 国士無双
    "\x8b\xe3\x98\x41\x95\xf3\x93\x95",          // 九連宝燈
    "\x8f\x5c\x8e\x4f\x95\x73\x93\x83",          // 十三不塔
    "\x91\xe5\x8e\xd4\x97\xd6",                  // 大車輪
    "\x97\xac\x82\xb5\x96\x9e\x8a\xd1",          // 流し満貫
    "\x83\x68\x83\x89",                          // ドラ
    "\x8e\x6c\x98\x41\x8d\x8f",                  // 四連刻
    "\x88\xea\x90\x46\x8e\x4f\x8f\x87",          // 一色三順
    "\x88\xea\x90\x46\x8e\x6c\x8f\x87",          // 一色四順
    "\x95\x53\x96\x9c\x90\xce",                  // 百万石
    "\x94\xaa\x98\x41\x91\x91",                  // 八連荘
};

// All-green tiles: bamboo 2, 3, 4, 6, 8 and the green dragon.
constexpr uint8_t kGreen[34] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 1, 1, 0, 1, 0, 1, 0,  0, 0, 0, 0, 0, 1, 0,
};

// Number value of the characters, for "百万石".
int NumberValue(int kind) { return kind < 9 ? kind + 1 : 0; }

// Kinds run 0-8 characters, 9-17 circles, 18-26 bamboo, 27-30 winds and 31-33 dragons; the
// arithmetic on kinds below depends on this layout.
bool IsDragon(int kind) { return kind >= 31 && kind <= 33; }
bool IsWind(int kind) { return kind >= 27 && kind <= 30; }
int SuitOf(int kind) { return kind / 9; }
// Gives 1 to 9 for suited kinds. Honours also yield a number here, without meaning, so callers
// must know that the kind is suited.
int Number(int kind) { return kind % 9 + 1; }

}  // namespace

// An out-of-range yaku number gives nullptr, which the caller has to handle.
const char* YakuName(int yaku) { return yaku >= 0 && yaku < kYakuCount ? kYakuNames[yaku] : nullptr; }

void BuildHanTable(const YakuRuleOptions& options, int32_t table[kYakuCount]) {
  // The size is taken from the source array because the parameter `table` is really a pointer,
  // whose sizeof would cover only a few bytes.
  std::memcpy(table, kDefaultHanTable, sizeof(kDefaultHanTable));
  // Clears only the open-hand digit, so the yaku keeps its value in a concealed hand but is worth
  // 0 once the hand is open.
  if (!options.kuitan) table[kTanyao] &= ~0xf0;
  if (!options.hyakumangoku) table[kHyakumangoku] = 0;
  if (!options.daisharin) table[kDaisharin] = 0;
  // One option governs two yaku here, and likewise in the next line. A zero entry makes Han return
  // 0, so even a flagged yaku adds nothing.
  if (!options.sanrenko) table[kSanrenkou] = table[kIsshokuSanjun] = 0;
  if (!options.surenko) table[kSuurenkou] = table[kIsshokuYonjun] = 0;
  if (!options.parenchan) table[kParenchan] = 0;
}

// Each table word packs two values: the lowest hex digit is the han of a concealed hand, the next
// digit that of an open one. 0x156 therefore gives 6 concealed and 5 open, and 0x10d gives 13
// concealed and nothing open.
int HandResult::Han(int yaku) const {
  const int word = rules->han[yaku];
  return concealed ? word & 0xf : word >> 4 & 0xf;
}

// Counts kind k among the concealed tiles, the melds and the winning tile (for dora).
int HandResult::CountKind(int kind) const {
  const HandAnalyzer& a = *analyzer;
  int n = 0;
  for (int i = 0; i < a.tileCount; ++i) n += a.KindAt(i) == kind;
  for (int i = 0; i < a.ponCount; ++i) n += a.pons[i].kind == kind ? 3 : 0;
  for (int i = 0; i < a.openKanCount; ++i) n += a.openKans[i].kind == kind ? 4 : 0;
  for (int i = 0; i < a.concealedKanCount; ++i) n += a.concealedKans[i].kind == kind ? 4 : 0;
  for (int i = 0; i < a.chiCount; ++i) {
    const int low = a.chis[i].kind;
    // A chi is stored by its lowest kind, so it holds `kind` once if that lies within low to low +
    // 2.
    n += kind >= low && kind <= low + 2;
  }
  // The winning tile is not part of the analyzer's tiles and has to be added separately.
  return n + (WinningKind() == kind);
}

// Tells whether the finished hand has the run whose lowest tile is `kind`, looking at the
// pattern's runs, the chis and the run completed by the winning tile. The answer is meaningful
// only for a pattern that waits on that tile.
bool HandResult::HasRun(int kind, const HandPattern& p) const {
  for (int i = 0; i < p.runCount; ++i) {
    if (p.runs[i] == kind) return true;
  }
  for (int i = 0; i < analyzer->chiCount; ++i) {
    if (analyzer->chis[i].kind == kind) return true;
  }
  if (p.gapCount > 0 && p.gaps[0] == kind) return true;
  if (p.sideCount > 0) {
    const int w = WinningKind();
    // sides[0] is the lower of two adjacent tiles. If it lies below the winning tile, that tile is
    // the top of the run, otherwise the bottom: with sides[0] = 3, winning on 5 makes run 3 and
    // winning on 2 makes run 2.
    return p.sides[0] < w ? kind + 2 == w : kind == w;
  }
  return false;
}

// Counts kans as triplets, and also the triplet that the winning tile makes out of a pair.
bool HandResult::HasTriplet(int kind, const HandPattern& p) const {
  const HandAnalyzer& a = *analyzer;
  for (int i = 0; i < p.tripletCount; ++i) {
    if (p.triplets[i] == kind) return true;
  }
  for (int i = 0; i < a.ponCount; ++i) {
    if (a.pons[i].kind == kind) return true;
  }
  for (int i = 0; i < a.openKanCount; ++i) {
    if (a.openKans[i].kind == kind) return true;
  }
  for (int i = 0; i < a.concealedKanCount; ++i) {
    if (a.concealedKans[i].kind == kind) return true;
  }
  // Exactly two pairs means a wait on either of them, so the winning tile turns its pair into a
  // triplet. Seven-pairs patterns have six pairs and never match.
  return p.pairCount == 2 && kind == WinningKind();
}

// Overwrites the counts in `flags` with han and returns their sum, so callers pass a copy if they
// still need the counts. `yakuman` may be null; it is set to 1 only when limit yaku decide the
// result.
int HandResult::SumHan(int flags[kYakuCount], int* yakuman) const {
  bool present = false;
  for (int i = 0; i < kYakuCount; ++i) {
    flags[i] *= Han(i);
    // Ippatsu and dora never count as limit yaku, however high their han: thirteen dora must not
    // pass for one.
    if (i != kIppatsu && i != kDora && flags[i] >= 13) present = true;
  }
  if (yakuman) *yakuman = 0;
  if (present) {
    int y = 0, rest = 0;
    for (int i = 0; i < kYakuCount; ++i) {
      const bool limit = i != kIppatsu && i != kDora && flags[i] >= 13;
      (limit ? y : rest) += flags[i];
    }
    // Ippatsu and dora alone cannot compete with a limit yaku; some other ordinary yaku has to be
    // among the rest.
    if (rest == flags[kIppatsu] + flags[kDora]) rest = 0;
    // Compares whole multiples of 13, and a tie goes to the limit yaku. With y = 13, a rest of 25
    // loses (1 against 1) while a rest of 26 wins (1 against 2).
    const bool ordinaryWins = y / 13 < rest / 13;
    for (int i = 0; i < kYakuCount; ++i) {
      const bool limit = i != kIppatsu && i != kDora && flags[i] >= 13;
      // Drops the losing side: limit yaku if the ordinary ones win, otherwise everything else,
      // including ippatsu and dora.
      if (limit == ordinaryWins) flags[i] = 0;
    }
    if (!ordinaryWins && yakuman) *yakuman = 1;
  }
  int total = 0;
  for (int i = 0; i < kYakuCount; ++i) total += flags[i];
  return total;
}

// Fills han, yakuHan and chosenPattern from the analyzer, the situation and the rules. An early
// return for a hand that does not wait on the tile leaves han at 0 and chosenPattern at -1.
void HandResult::CountYaku() {
  const HandAnalyzer& a = *analyzer;
  const WinSituation& s = *situation;
  int f[kYakuCount] = {};
  han = 0;
  std::memset(yakuHan, 0, sizeof(yakuHan));
  chosenPattern = -1;

  if (s.eightInARow) f[kParenchan] = 1;
  // This mode is scored straight from the table, without looking at tiles or waits, so no pattern
  // is chosen.
  if (s.mode == 2) {
    han = yakuHan[kNagashi] = static_cast<int16_t>(Han(kNagashi));
    if (f[kParenchan]) {
      yakuHan[kNagashi] = 0;
      han = yakuHan[kParenchan] = static_cast<int16_t>(Han(kParenchan));
    }
    return;
  }

  const int p = WinningKind();
  const bool waits = waitTable[p].Any();
  if (s.thirteenUnconnected) {
    f[kShiisanBudou] = 1;
  } else if (!waits) {
    return;
  }
  // A wait without any decomposition is the thirteen-orphans hand, which takes precedence over the
  // unconnected one.
  if (waits && a.patternCount == 0) {
    f[kShiisanBudou] = 0;
    f[kKokushi] = 1;
  }

  // Has to follow the choice above, because the unconnected hand suppresses some of the yaku of
  // the moment.
  CountSituationYaku(f);
  // The nine-gates test counts tiles by number alone, so it may run only when the whole hand is of
  // one suit.
  if (CountTileClasses(f)) CountNineGates(f);
  CountTerminalFlags();
  // Zero makes CountOutsideHands return at once, so an all-honours hand does not also collect an
  // outside-hand yaku.
  if (f[kTsuuiisou]) terminalFlags = 0;
  CountDora(f);
  // Saved as raw counts, before any han are applied, because TakePatternYaku starts again from
  // them.
  std::memcpy(handFlags, f, sizeof(handFlags));
  ChoosePattern(f);
  ApplyRenhouRule();
}

// Yaku of the moment of the win (first go-around, kans, riichi, last tile, kan tiles) and the
// value melds.
void HandResult::CountSituationYaku(int f[kYakuCount]) const {
  const HandAnalyzer& a = *analyzer;
  const WinSituation& s = *situation;
  const RoundInfo& r = *roundInfo;
  // Requires that the winner has not discarded yet and that the first go-around is unbroken.
  if (r.discardCounts[s.seat] == 0 && r.firstGoAround && !f[kShiisanBudou]) {
    if (tsumo) {
      f[s.seat == r.dealer ? kTenhou : kChiihou] = 1;
    } else {
      const int discards = r.discardCounts[0] + r.discardCounts[1] + r.discardCounts[2] + r.discardCounts[3];
      // A win on the very first discard of the table is given the same yaku as a non-dealer's
      // first draw; with more discards it becomes kRenhou.
      f[discards == 1 ? kChiihou : kRenhou] = 1;
    }
  }

  const int kans = a.openKanCount + a.concealedKanCount;
  if (kans == 4) f[kSuukantsu] = 1;
  if (kans == 3) f[kSankantsu] = 1;
  if (concealed && tsumo && !f[kShiisanBudou]) f[kMenzenTsumo] = 1;
  const bool rinshan = (s.rinshan & 0xff) != 0;
  if (rinshan) f[kRinshan] = 1;
  // A kan replacement tile excludes the last-tile yaku, even when the wall is empty.
  if (r.wallTilesLeft == 0 && !rinshan) f[tsumo ? kHaitei : kHoutei] = 1;
  if (s.riichi == 1) f[kRiichi] = 1;
  if (s.riichi == 2) f[kDoubleRiichi] = 1;
  if (s.riichi != 0 && s.ippatsu) f[kIppatsu] = 1;
  if (chankan) f[kChankan] = 1;

  // The two tests are separate on purpose: a wind that is both round and seat wind counts twice.
  // Only melds are handled here; concealed triplets vary with the pattern and are added in
  // CountPinfuAndYakuhai.
  auto meldYakuhai = [&](int kind) {
    if (IsDragon(kind) || kind == RoundWind()) ++f[kYakuhai];
    if (kind == SeatWind()) ++f[kYakuhai];
  };
  for (int i = 0; i < a.ponCount; ++i) meldYakuhai(a.pons[i].kind);
  for (int i = 0; i < a.openKanCount; ++i) meldYakuhai(a.openKans[i].kind);
  for (int i = 0; i < a.concealedKanCount; ++i) meldYakuhai(a.concealedKans[i].kind);
}

// "人和" stands alone at its han unless the other yaku are worth at least as much, in which
// case it is dropped.
void HandResult::ApplyRenhouRule() {
  const int renhou = yakuHan[kRenhou];
  if (renhou <= 0) return;
  // `han` still includes renhou, so this asks whether the others are worth less than it. With
  // renhou at 13, a total of 13 leaves it alone, while a total of 26 drops it and keeps the other
  // 13.
  if (han < 2 * renhou) {
    std::memset(yakuHan, 0, sizeof(yakuHan));
    yakuHan[kRenhou] = static_cast<int16_t>(renhou);
    han = renhou;
  } else {
    yakuHan[kRenhou] = 0;
    han -= renhou;
  }
}

// Hand-level colour and class tests: all simples, the flushes, all honours, all green and the
// character sum of "百万石". Returns whether the hand, winning tile included, is of one suit without honours.
bool HandResult::CountTileClasses(int f[kYakuCount]) const {
  // The tests start out true and are only ever knocked down, first by the held tiles and melds,
  // then by the winning tile.
  const HandAnalyzer& a = *analyzer;
  bool simples = true, honours = true, oneSuit = true, withHonours = true, green = true;
  int suit = -1, sum = 0;
  auto tile = [&](int kind) {
    if (!IsSimple(kind)) simples = false;
    if (IsSuited(kind)) {
      honours = false;
      // Two different suits rule out both flushes, whereas an honour rules out only the pure one.
      if (suit >= 0 && SuitOf(kind) != suit) oneSuit = withHonours = false;
      suit = SuitOf(kind);
    } else {
      oneSuit = false;
    }
    if (!kGreen[kind]) green = false;
  };
  for (int i = 0; i < a.tileCount; ++i) {
    tile(a.KindAt(i));
    sum += NumberValue(a.KindAt(i));
  }
  // Every tile of a meld adds its number to the character sum.
  auto meld = [&](const AnalyzerMeld* melds, int count, int tiles) {
    for (int i = 0; i < count; ++i) {
      tile(melds[i].kind);
      sum += NumberValue(melds[i].kind) * tiles;
    }
  };
  meld(a.pons, a.ponCount, 3);
  meld(a.openKans, a.openKanCount, 4);
  meld(a.concealedKans, a.concealedKanCount, 4);
  for (int i = 0; i < a.chiCount; ++i) {
    const int low = a.chis[i].kind;
    tile(low);
    // Only the lowest tile goes through the general test, so a run 7-8-9 must be caught here for
    // its 9.
    if (Number(low) == 1 || Number(low) == 7) simples = false;
    honours = false;
    // 2-3-4 of bamboo, starting at kind 19, is the only run made up of green tiles alone.
    if (low != 19) green = false;
    sum += NumberValue(low) + NumberValue(low + 1) + NumberValue(low + 2);
  }

  const int p = WinningKind();
  if (simples && IsSimple(p)) f[kTanyao] = 1;
  if (IsHonour(p)) oneSuit = false;
  if (IsSuited(p) && suit >= 0 && SuitOf(p) != suit) oneSuit = withHonours = false;

  // The order sets priority, as at most one of these yaku is given: an all-green hand within
  // bamboo does not also count as a flush.
  if (honours && IsHonour(p)) {
    f[kTsuuiisou] = 1;
  } else if (green && kGreen[p]) {
    f[kRyuuiisou] = 1;
  } else if (oneSuit) {
    // Only characters add to the sum, so other suits stay at 0. Triplets of 6, 7, 8 and 9 make 90;
    // a pair of 5 brings 100 and qualifies, a pair of 4 gives 98 and remains an ordinary flush.
    if (sum + NumberValue(p) > 99 && RuleOn(kHyakumangoku)) {
      f[kHyakumangoku] = 1;
    } else {
      f[kChinitsu] = 1;
    }
  } else if (withHonours) {
    f[kHonitsu] = 1;
  }
  return oneSuit;
}

void HandResult::CountNineGates(int f[kYakuCount]) const {
  const HandAnalyzer& a = *analyzer;
  if (!concealed || a.MeldSetCount() != 0) return;
  int numbers[10] = {};
  for (int i = 0; i < a.tileCount; ++i) ++numbers[Number(a.KindAt(i))];
  ++numbers[Number(WinningKind())];
  // Three 1s, three 9s and one each of 2 to 8 make 13 tiles, so the fourteenth may be any number
  // of the suit.
  bool gates = numbers[1] >= 3 && numbers[9] >= 3;
  for (int n = 2; n <= 8; ++n) gates = gates && numbers[n] >= 1;
  if (gates) {
    f[kChuuren] = 1;
    // The nine-gates yaku replaces the flush set by CountTileClasses.
    f[kChinitsu] = 0;
  }
}

// Bit 0: every meld may belong to an outside hand; bit 1: no honour among them.
void HandResult::CountTerminalFlags() {
  const HandAnalyzer& a = *analyzer;
  bool outside = true, noHonour = true;
  for (int i = 0; i < a.chiCount; ++i) {
    const int n = Number(a.chis[i].kind);
    if (n != 1 && n != 7) outside = false;
  }
  auto set = [&](const AnalyzerMeld* melds, int count) {
    for (int i = 0; i < count; ++i) {
      if (IsSimple(melds[i].kind)) outside = false;
      if (IsHonour(melds[i].kind)) noHonour = false;
    }
  };
  set(a.pons, a.ponCount);
  set(a.openKans, a.openKanCount);
  set(a.concealedKans, a.concealedKanCount);
  // Without bit 0, CountOutsideHands gives up at once, so 2 simply means no outside hand. A hand
  // without melds starts at 3 and is judged by its pattern alone.
  terminalFlags = outside ? (noHonour ? 3 : 1) : 2;
}

void HandResult::CountDora(int f[kYakuCount]) const {
  const HandAnalyzer& a = *analyzer;
  const RoundInfo& r = *roundInfo;
  const int indicators = std::min(r.doraCount, 5);
  for (int j = 0; j < indicators; ++j) {
    // The kinds listed are counted as they are, with no step to a following tile. A kind listed
    // twice counts twice, so a triplet of it adds 6.
    f[kDora] += CountKind(r.doraKinds[j]);
    // Needs riichi; the first entry depends on uraDora alone, later ones on kanUraDora as well.
    if (rules->uraDora && situation->riichi != 0 && (j == 0 || rules->kanUraDora)) {
      f[kDora] += CountKind(r.uraDoraKinds[j]);
    }
  }
  if (!rules->redDora) return;
  // Bit 0x40 of a tile code marks a red tile. Kinds do not carry it, which is why the codes of
  // each tile, including those in melds, are read.
  auto red = [](int code) { return (code & 0x40) != 0; };
  for (int i = 0; i < a.tileCount; ++i) f[kDora] += red(a.tiles[i]);
  auto meld = [&](const AnalyzerMeld* melds, int count, int tiles) {
    for (int i = 0; i < count; ++i) {
      for (int t = 0; t < tiles; ++t) f[kDora] += red(melds[i].codes[t]);
    }
  };
  meld(a.pons, a.ponCount, 3);
  meld(a.chis, a.chiCount, 3);
  meld(a.openKans, a.openKanCount, 4);
  meld(a.concealedKans, a.concealedKanCount, 4);
  f[kDora] += red(winningTile);
}

// Scores every decomposition that waits on the winning tile and keeps the best one.
void HandResult::ChoosePattern(int f[kYakuCount]) {
  const HandAnalyzer& a = *analyzer;
  int result[kYakuCount];
  if (a.patternCount == 0) {
    // Works on a copy because SumHan replaces counts with han.
    std::memcpy(result, f, sizeof(result));
    han = SumHan(result, nullptr);
  } else {
    const WaitMask& marks = waitTable[WinningKind()];
    int best = 0, bestYakuman = 0;
    std::memset(result, 0, sizeof(result));
    for (int j = 0; j < a.patternCount; ++j) {
      perPatternHan[j] = 0;
      // A pattern that does not wait on the winning tile keeps 0 in perPatternHan and can never be
      // chosen.
      if (!marks.Test(j)) continue;
      int g[kYakuCount];
      std::memcpy(g, f, sizeof(g));
      int yakuman = 0;
      const int h = CountPatternYaku(j, g, &yakuman);
      perPatternHan[j] = h;
      // A limit result wins over an equal multiple of 13, so a limit 13 replaces an ordinary 14,
      // but not the reverse. Between ordinary results only a strictly higher one replaces the
      // best. If every pattern scores 0, chosenPattern stays at -1.
      if ((yakuman && h / 13 >= best / 13) || (!bestYakuman && h > best) || h / 13 > best / 13) {
        chosenPattern = j;
        std::memcpy(result, g, sizeof(result));
        best = h;
        bestYakuman = yakuman;
      }
    }
    han = best;
  }
  for (int i = 0; i < kYakuCount; ++i) yakuHan[i] = static_cast<int16_t>(result[i]);
}

// Makes the yaku list that of `pattern`, whose han equal the total.
void HandResult::TakePatternYaku(int pattern) {
  int g[kYakuCount];
  // Needs a CountYaku that ran through to the end, since handFlags and terminalFlags come from
  // there. `han` is not updated, hence the demand for an equal total.
  std::memcpy(g, handFlags, sizeof(g));
  int yakuman = 0;
  CountPatternYaku(pattern, g, &yakuman);
  for (int i = 0; i < kYakuCount; ++i) yakuHan[i] = static_cast<int16_t>(g[i]);
  chosenPattern = pattern;
}

int HandResult::CountPatternYaku(int pattern, int g[kYakuCount], int* yakuman) const {
  const HandPattern& P = analyzer->patterns[pattern];
  const int p = WinningKind();
  // The run that the winning tile completes, if any.
  const int b = P.sideCount > 0 ? std::min(P.sides[0], p) : P.gapCount > 0 ? P.gaps[0] : -1;
  // The order matters: CountOutsideHands may take back the all-triplets yaku set by CountTriplets,
  // and SumHan must see the finished counts.
  CountSevenPairs(P, g);
  CountPinfuAndYakuhai(P, g);
  CountRunFamilies(P, b, g);
  CountTriplets(P, g);
  CountTripletFamilies(P, g);
  CountOutsideHands(P, g);
  CountHonourSets(P, g);
  return SumHan(g, yakuman);
}

void HandResult::CountSevenPairs(const HandPattern& P, int g[kYakuCount]) const {
  // Six pairs plus a single tile completed by the win.
  if (P.pairCount == 6) g[kChiitoitsu] = 1;
  if (!g[kChiitoitsu] || !g[kChinitsu] || !RuleOn(kDaisharin)) return;
  // "大車輪": seven consecutive pairs of circles from 1-7, 2-8 or 3-9.
  const int c = analyzer->KindAt(0);
  // Starts from the first tile, so it relies on that being the lowest. Kinds 9 to 11 are circles 1
  // to 3, the only starts that leave room for seven numbers.
  bool wheel = c >= 9 && c <= 11;
  for (int k = c; wheel && k <= c + 6; ++k) {
    // The winning tile stands for the seventh pair, which the pattern does not list among its six.
    bool found = k == WinningKind();
    for (int i = 0; i < 6; ++i) found |= P.pairs[i] == k;
    wheel = found;
  }
  if (wheel) {
    g[kDaisharin] = 1;
    g[kChiitoitsu] = g[kChinitsu] = 0;
  }
}

void HandResult::CountPinfuAndYakuhai(const HandPattern& P, int g[kYakuCount]) const {
  // Three runs in the pattern plus the one being completed leave no room for melds. The range 1 to
  // 6 demands a two-sided wait: 1-2 (0) and 8-9 (7) can be completed on one side only.
  if ((rules->pinfuOnTsumo || !tsumo) && P.runCount == 3 && P.sideCount == 1 && P.sides[0] % 9 >= 1 &&
      P.sides[0] % 9 <= 6 && P.pairCount == 1) {
    const int pair = P.pairs[0];
    // The pair must be worth nothing: a dragon, the seat wind or the round wind spoils it.
    if (IsSuited(pair) || (IsWind(pair) && pair != SeatWind() && pair != RoundWind())) g[kPinfu] = 1;
  }
  auto yakuhai = [&](int kind) {
    if (IsDragon(kind) || kind == RoundWind()) ++g[kYakuhai];
    if (kind == SeatWind()) ++g[kYakuhai];
  };
  for (int i = 0; i < P.tripletCount; ++i) yakuhai(P.triplets[i]);
  // The pair completed by the winning tile is a triplet now and earns its value like the others.
  if (P.pairCount == 2) yakuhai(WinningKind());
}

// Same runs, identical runs, the straight and the three colour runs.
void HandResult::CountRunFamilies(const HandPattern& P, int b, int g[kYakuCount]) const {
  const HandAnalyzer& a = *analyzer;
  int runs[9];
  int n = 0;
  for (int i = 0; i < a.chiCount; ++i) runs[n++] = a.chis[i].kind;
  for (int i = 0; i < P.runCount; ++i) runs[n++] = P.runs[i];
  if (b >= 0) runs[n++] = b;
  // Sorting brings equal runs together. With at most four runs, three equal ones must cover
  // positions 1 and 2, which the next test uses.
  std::sort(runs, runs + n);
  if (n >= 3 && runs[1] == runs[2]) {
    if (runs[0] == runs[1]) {
      if (n == 4 && runs[3] == runs[0]) {
        if (RuleOn(kIsshokuYonjun)) g[kIsshokuYonjun] = 1;
      } else if (RuleOn(kIsshokuSanjun)) {
        g[kIsshokuSanjun] = 1;
      }
    } else if (n == 4 && runs[3] == runs[2] && RuleOn(kIsshokuSanjun)) {
      g[kIsshokuSanjun] = 1;
    }
  }

  if (concealed) {
    int identical = 0;
    for (int i = 0; i < P.runCount; ++i) {
      // Skips the third of three equal runs, so each value makes only one couple. Runs 3, 3, 5
      // with b = 5 give two couples: 3 with 3, and 5 with the completed run. Equal runs must be
      // adjacent in P.runs.
      if (i > 0 && P.runs[i] == P.runs[i - 1]) continue;
      if (i + 1 < P.runCount && P.runs[i] == P.runs[i + 1]) {
        ++identical;
        ++i;
      } else if (P.runs[i] == b) {
        ++identical;
      }
    }
    if (identical == 1) g[kIipeikou] = 1;
    if (identical == 2) g[kRyanpeikou] = 1;
  }

  if ((b >= 0) + P.runCount + a.chiCount < 3) return;
  for (int s = 0; s < 27; s += 9) {
    // The straight is the runs starting at 1, 4 and 7 of one suit.
    if (HasRun(s, P) && HasRun(s + 3, P) && HasRun(s + 6, P)) {
      g[kIttsu] = 1;
      break;
    }
  }
  // Only a character run starts the search. Three matching colours must include one, so nothing is
  // lost by rejecting the other suits.
  auto colours = [&](int k) { return k < 9 && HasRun(k + 9, P) && HasRun(k + 18, P); };
  bool three = b >= 0 && colours(b);
  for (int i = 0; !three && i < P.runCount; ++i) three = colours(P.runs[i]);
  for (int i = 0; !three && i < a.chiCount; ++i) three = colours(a.chis[i].kind);
  if (three) g[kSanshokuDoujun] = 1;
}

// Concealed triplets and all triplets.
void HandResult::CountTriplets(const HandPattern& P, int g[kYakuCount]) const {
  // A triplet completed from a pair counts as concealed only if the tile was drawn. Two triplets
  // plus such a pair make three on a draw, but two on a discard.
  const bool shanponTsumo = P.pairCount == 2 && tsumo;
  const int concealedTriplets = shanponTsumo + P.tripletCount + analyzer->concealedKanCount;
  if (concealedTriplets == 3) g[kSanankou] = 1;
  if (concealedTriplets == 4) g[kSuuankou] = 1;
  // Recognises all triplets by exclusion: no run, no run being completed and no seven pairs. The
  // four-concealed-triplets flag must be set first, as it suppresses this one.
  if (P.runCount == 0 && analyzer->chiCount == 0 && P.sideCount == 0 && P.gapCount == 0 && P.pairCount < 3 &&
      !g[kTsuuiisou] && !g[kSuuankou]) {
    g[kToitoi] = 1;
  }
}

// The dragon and wind sets.
void HandResult::CountHonourSets(const HandPattern& P, int g[kYakuCount]) const {
  const int p = WinningKind();
  const int dragons = HasTriplet(31, P) + HasTriplet(32, P) + HasTriplet(33, P);
  if (dragons == 3) g[kDaisangen] = 1;
  // With two pairs, the winning tile has already turned one into a triplet. Given triplet 31,
  // pairs 32 and 33 and a win on 33, dragons is 2 and pair 32 is the third.
  if (dragons == 2) {
    // The third dragon is the pair.
    const bool last = (P.singleCount > 0 && IsDragon(p)) || (P.pairCount == 1 && IsDragon(P.pairs[0])) ||
                      (P.pairCount == 2 && IsDragon(p) && IsDragon(P.pairs[0]) && IsDragon(P.pairs[1])) ||
                      (P.pairCount == 2 && !IsDragon(p) && (IsDragon(P.pairs[0]) || IsDragon(P.pairs[1])));
    if (last) g[kShousangen] = 1;
  }
  int winds = 0;
  // Each wind counts once, as a triplet or as the pair, so four means that all winds are present,
  // whether or not one is only the pair.
  for (int w = 27; w <= 30; ++w) {
    winds += HasTriplet(w, P) || (P.singleCount > 0 && p == w) || (P.pairCount == 1 && P.pairs[0] == w) ||
             (P.pairCount == 2 && (P.pairs[0] == w || P.pairs[1] == w));
  }
  if (winds == 4) {
    g[kSuushiihou] = 1;
    g[kHonitsu] = 0;
  }
}

// Three colour triplets and consecutive triplets, over the winning triplet, the pattern's
// triplets and the melds.
void HandResult::CountTripletFamilies(const HandPattern& P, int g[kYakuCount]) const {
  const HandAnalyzer& a = *analyzer;
  const int sets = P.tripletCount + a.ponCount + a.concealedKanCount + a.openKanCount + (P.pairCount == 2);
  // Both families need at least three triplets, counting kans and the one completed by the winning
  // tile.
  if (sets <= 2) return;
  // Returns true when the rest of the kind's group is to be skipped.
  auto test = [&](int k, bool winning) {
    if (k < 9 && HasTriplet(k + 9, P) && HasTriplet(k + 18, P)) {
      g[kSanshokuDoukou] = 1;
      if (!winning) return true;
    }
    // The number check keeps k + 2 within the suit: a triplet of 7 (6) can go on to 8 and 9, one
    // of 8 (7) cannot. IsSuited keeps the dragons and winds out.
    if (IsSuited(k) && k % 9 < 7 && HasTriplet(k + 1, P) && HasTriplet(k + 2, P)) {
      if (RuleOn(kSanrenkou)) g[kSanrenkou] = 1;
      if (sets == 4 && k % 9 < 6 && HasTriplet(k + 3, P) && RuleOn(kSuurenkou)) {
        g[kSanrenkou] = 0;
        g[kSuurenkou] = 1;
      }
    }
    return false;
  };
  if (P.pairCount == 2) test(WinningKind(), true);
  auto group = [&](auto kindOf, int count) {
    for (int i = 0; i < count; ++i) {
      if (test(kindOf(i), false)) return;
    }
  };
  group([&](int i) { return P.triplets[i]; }, P.tripletCount);
  group([&](int i) { return a.pons[i].kind; }, a.ponCount);
  group([&](int i) { return a.openKans[i].kind; }, a.openKanCount);
  group([&](int i) { return a.concealedKans[i].kind; }, a.concealedKanCount);
}

// Outside hands: every set holds a terminal or an honour. Works on a copy of the hand-level
// terminal flags so that each pattern is judged on its own.
void HandResult::CountOutsideHands(const HandPattern& P, int g[kYakuCount]) const {
  int t = terminalFlags;
  if (!(t & 1)) return;
  const int p = WinningKind();
  bool held = true;
  for (int i = 0; i < P.runCount; ++i) {
    // Only runs 1-2-3 and 7-8-9, with remainder 0 or 6, hold a terminal.
    if (P.runs[i] % 9 != 0 && P.runs[i] % 9 != 6) held = false;
  }
  auto set = [&](int kind) {
    if (IsSimple(kind)) held = false;
    if (IsHonour(kind)) t &= ~2;
  };
  for (int i = 0; i < P.tripletCount; ++i) set(P.triplets[i]);
  for (int i = 0; i < P.pairCount; ++i) set(P.pairs[i]);
  for (int i = 0; i < P.singleCount; ++i) {
    if (IsSimple(P.singles[i])) t = 0;
    if (IsHonour(P.singles[i])) t &= ~2;
  }
  if (!held || t == 0) return;
  // The set being completed needs a terminal too. With 2-3 held, winning on 1 qualifies and
  // winning on 4 does not; 1-2 and 8-9 qualify by themselves.
  const bool completed = P.pairCount == 2 || P.singleCount == 1 ||
                         (P.gapCount > 0 && (P.gaps[0] % 9 == 0 || P.gaps[0] % 9 == 6)) ||
                         (P.sideCount > 0 && (p % 9 == 0 || p % 9 == 8 || P.sides[0] % 9 == 0 ||
                                              P.sides[0] % 9 == 7));
  if (!completed) return;
  // Any run, including the one just completed, makes it an outside hand; without one, all tiles
  // are terminals or honours. In both cases t is 1 if honours are present and 3 if not.
  if (P.runCount + analyzer->chiCount + P.sideCount + P.gapCount > 0) {
    if (t == 1) g[kChanta] = 1;
    if (t == 3) g[kJunchan] = 1;
  } else {
    if (t == 1) g[kHonroutou] = 1;
    if (t == 3) {
      g[kChinroutou] = 1;
      // The all-terminals yaku already implies all triplets, so that one is taken back.
      g[kToitoi] = 0;
    }
  }
}
