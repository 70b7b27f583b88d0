#include "table/mahjong/hand_analyzer.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "table/mahjong/tests/hand_text.h"

namespace {

std::set<int> WaitKinds(const WaitTable table) {
  std::set<int> kinds;
  for (int k = 0; k < 34; ++k) {
    if (table[k].Any()) kinds.insert(k);
  }
  return kinds;
}

std::set<int> Kinds(const std::string& text) {
  std::set<int> kinds;
  for (int code : ParseTiles(text)) kinds.insert(code & 0x3f);
  return kinds;
}

struct Analyzed {
  std::unique_ptr<HandAnalyzer> a = std::make_unique<HandAnalyzer>();
  WaitTable waits;

  explicit Analyzed(const std::string& hand) {
    LoadHand(*a, hand);
    a->FindWaits(waits);
  }
};

TEST(HandAnalyzer, AddTileRejectsAFifteenthTileAndBadCodes) {
  HandAnalyzer a;
  LoadHand(a, "1112345678999m5z");
  ASSERT_EQ(a.tileCount, 14);
  EXPECT_EQ(a.AddTile(Tile("1p")), -1);
  EXPECT_EQ(a.tileCount, 14);

  a.Clear();
  EXPECT_EQ(a.AddTile(-1), -1);
  EXPECT_EQ(a.AddTile(34), -1);
  EXPECT_EQ(a.AddTile(0x3f), -1);
  EXPECT_EQ(a.tileCount, 0);
}

TEST(HandAnalyzer, AddTileKeepsKindOrderAndPutsThePlainFiveBeforeTheRed) {
  HandAnalyzer a;
  EXPECT_EQ(a.AddTile(Tile("1z")), 0);
  EXPECT_EQ(a.AddTile(Tile("0p")), 0);  // red five of circles
  EXPECT_EQ(a.AddTile(Tile("5p")), 0);  // lands in front of the red five
  EXPECT_EQ(a.AddTile(Tile("9m") | 0x80), 0);  // face bit is dropped
  ASSERT_EQ(a.tileCount, 4);
  EXPECT_EQ(a.tiles[0], Tile("9m"));
  EXPECT_EQ(a.tiles[1], Tile("5p"));
  EXPECT_EQ(a.tiles[2], Tile("0p"));
  EXPECT_EQ(a.tiles[3], Tile("1z"));
}

struct WaitCase {
  const char* hand;
  const char* waits;  // empty: no wait
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.hand; }

class HandAnalyzerWaits : public testing::TestWithParam<WaitCase> {};

TEST_P(HandAnalyzerWaits, FindsTheKindsThatCompleteTheHand) {
  const Analyzed h(GetParam().hand);
  EXPECT_EQ(WaitKinds(h.waits), Kinds(GetParam().waits)) << GetParam().hand;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HandAnalyzerWaits,
    testing::Values(WaitCase{"1112345678999m", "123456789m"},  // nine gates: all nine kinds
                    WaitCase{"1112345678999p", "123456789p"},
                    WaitCase{"123m456p789s1122z", "12z"},        // two pairs
                    WaitCase{"123m456p789s23s55z", "14s"},      // two-sided
                    WaitCase{"123m456p789s12s55z", "3s"},       // edge
                    WaitCase{"123m456p789s13s55z", "2s"},       // closed
                    WaitCase{"123m456p789s111z7z", "7z"},       // single
                    WaitCase{"1122334455667z", "7z"},  // seven pairs shape
                    WaitCase{"1122334455666z", ""},  // the single repeats a pair kind
                    WaitCase{"567z123m456m789m1p", ""},  // honours make no runs
                    WaitCase{"19m19p19s1234567z", "19m19p19s1234567z"},  // thirteen orphans, 13 sided
                    WaitCase{"19m19p19s1234566z", "7z"}));  // thirteen orphans, one missing

TEST(HandAnalyzer, ThirteenOrphansTestRunsOnlyWithoutPatterns) {
  const Analyzed orphans("19m19p19s1234567z");
  EXPECT_EQ(orphans.a->patternCount, 0);
  EXPECT_EQ(orphans.a->thirteenOrphans, 1);

  const Analyzed twoPairs("19m19p19s1122345z");  // two doubled kinds: no wait at all
  EXPECT_EQ(twoPairs.a->thirteenOrphans, 0);
  EXPECT_TRUE(WaitKinds(twoPairs.waits).empty());

  const Analyzed gates("1112345678999m");
  EXPECT_GT(gates.a->patternCount, 0);
  EXPECT_EQ(gates.a->thirteenOrphans, 0);
}

TEST(HandAnalyzer, PatternWaitFlagsFollowTheMarks) {
  const Analyzed h("1112345678999m");
  for (int j = 0; j < h.a->patternCount; ++j) {
    bool marked = false;
    for (int k = 0; k < 34; ++k) marked |= h.waits[k].Test(j);
    EXPECT_EQ(h.a->patternWait[j], marked ? 1 : 0) << "pattern " << j;
  }
}

TEST(HandAnalyzer, CompleteHandTakesNoWaitFromItsFourSets) {
  const Analyzed h("123m456p789s111z55z");
  int complete = 0;
  for (int j = 0; j < h.a->patternCount; ++j) {
    const HandPattern& p = h.a->patterns[j];
    if (p.runCount + p.tripletCount == 4 && p.pairCount == 1) {
      ++complete;
      EXPECT_EQ(h.a->patternWait[j], 0);
    }
  }
  EXPECT_EQ(complete, 1);
}

TEST(HandAnalyzer, DecompositionsAreDistinct) {
  const Analyzed h("1112223334445m");
  for (int i = 0; i < h.a->patternCount; ++i) {
    for (int j = i + 1; j < h.a->patternCount; ++j) EXPECT_FALSE(h.a->SamePattern(i, j)) << i << " " << j;
  }
}

// The hands with the most stored decompositions found by searching every one-suit hand and
// mixed hands: 14 patterns of 13 tiles, 16 of 14 tiles.
TEST(HandAnalyzer, WorstHandsKeepEveryPatternMark) {
  const Analyzed thirteen("6667777888999p");
  EXPECT_EQ(thirteen.a->patternCount, 14);
  EXPECT_EQ(WaitKinds(thirteen.waits), Kinds("56789p"));
  const Analyzed fourteen("22333444555666m");
  EXPECT_EQ(fourteen.a->patternCount, 16);
}

// Marks of the patterns past the 32nd must land on their own bit: the wait table holds one
// bit for each of the 99 storable patterns.
TEST(HandAnalyzer, MarksOfHighPatternsStayApart) {
  auto a = std::make_unique<HandAnalyzer>();
  LoadHand(*a, "123m456p789s23s55z");
  ASSERT_EQ(a->patternCount, 1);
  const HandPattern waiting = a->patterns[0];
  HandPattern idle = waiting;
  idle.sideCount = 0;  // a pattern without an open group waits on nothing
  idle.singleCount = 0;
  for (int j = 0; j < HandAnalyzer::kMaxPatterns; ++j) a->patterns[j] = idle;
  a->patterns[40] = waiting;
  a->patterns[98] = waiting;
  a->patternCount = HandAnalyzer::kMaxPatterns;

  WaitTable waits;
  a->FindWaits(waits);
  for (int kind : {Tile("1s"), Tile("4s")}) {
    for (int j = 0; j < HandAnalyzer::kMaxPatterns; ++j) {
      EXPECT_EQ(waits[kind].Test(j), j == 40 || j == 98) << "kind " << kind << " pattern " << j;
    }
  }
  EXPECT_EQ(a->patternWait[98], 1);
  EXPECT_EQ(a->patternWait[8], 0);
}

TEST(HandAnalyzer, MeldsCountAsSetsForTheWaits) {
  auto a = std::make_unique<HandAnalyzer>();
  LoadMeld(*a, "pon", "5z");
  LoadMeld(*a, "chi", "234m");
  LoadHand(*a, "789p11s23s");  // one pair, a side, two melds and one run
  WaitTable waits;
  a->FindWaits(waits);
  EXPECT_EQ(WaitKinds(waits), Kinds("14s"));
  EXPECT_EQ(a->meldTotal, 2);
  EXPECT_EQ(a->meldOrder[0], kGroupPon << 4 | 0);
  EXPECT_EQ(a->meldOrder[1], kGroupChi << 4 | 0);
}

}  // namespace
