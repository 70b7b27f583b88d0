// TRIAL's rankings: their defaults, the insertion order by rule, the marks and the VALUE grades.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "games/dicer/trial/trial.h"

namespace {

// Checks the ranking tables against fixed rows: the defaults a reset gives, the place an insertion
// reports, and the mark that remembers the new entry. Places count from 1 and 0 means not entered,
// so place p is row p - 1. Entries made here carry the name NEW and a set mark, which tells them
// apart from the default rows.
RankingEntry Entry(int score, int chain, int level) {
  RankingEntry e{};
  e.score = score, e.bestChain = std::int16_t(chain), e.level = level, e.mark = 1;
  std::snprintf(e.name, sizeof e.name, "NEW");
  return e;
}

TEST(Ranking, EntryIs28BytesWithTheDefaults) {
  static_assert(sizeof(RankingEntry) == 28);
  // The offsets are pinned along with the size: the name starts at byte 21 and fills the 7 bytes
  // up to 28.
  EXPECT_EQ(offsetof(RankingEntry, bestLink), 16u);
  EXPECT_EQ(offsetof(RankingEntry, mark), 20u);
  EXPECT_EQ(offsetof(RankingEntry, name), 21u);
  TrialRankings r;
  RankingsReset(r);
  const int standard[] = {10000, 4210, 3156, 1000, 500}, limited[] = {4210, 3156, 1000, 500, 100};
  const char* names[] = {"ROSSI", "AZUL", "VERDE", "MOMO", "HUANG"};
  const int chains[] = {31, 20, 15, 10, 5};
  // Categories 0 and 1 hold STANDARD's defaults, 2 and 3 LIMITED's; within a rule the player count
  // picks the category, so LIMITED with 2 players is 3.
  for (int c = 0; c < kRankingCategories; ++c)
    for (int i = 0; i < kRankingRows; ++i) {
      const RankingEntry& e = r.total[c][i];
      EXPECT_EQ(e.score, c < 2 ? standard[i] : limited[i]);
      EXPECT_EQ(e.level, 10 - 2 * i);
      EXPECT_EQ(e.bestChain, chains[i]);
      EXPECT_EQ(std::string(e.name), names[i]);
      EXPECT_EQ(r.today[c][i].level, 1);
      EXPECT_EQ(r.today[c][i].score, 0);
      EXPECT_EQ(std::string(r.today[c][i].name), "ZEPO");
    }
  EXPECT_EQ(RankingCategory(kRuleStandard, 1), 0);
  EXPECT_EQ(RankingCategory(kRuleLimited, 2), 3);
}

// The second key depends on the rule: best chain in LIMITED, level in STANDARD. The key that does
// not count is set high in the rows that must lose, such as level 99 beside an equal chain of 20,
// to show that it is ignored.
TEST(Ranking, EqualScoresGoAboveOnlyWithAHigherSecondKey) {
  struct Case {
    const char* what;
    bool limited;
    RankingEntry entry;
    int place;
  };
  // Second place holds 3156 in LIMITED (chain 20) and 4210 in STANDARD (level 8).
  const Case cases[] = {
      {"LIMITED equal score, higher chain", true, Entry(3156, 21, 1), 2},
      {"LIMITED equal score, equal chain", true, Entry(3156, 20, 99), 3},
      {"LIMITED equal score, lower chain", true, Entry(3156, 19, 99), 3},
      {"STANDARD equal score, higher level", false, Entry(4210, 0, 9), 2},
      {"STANDARD equal score, equal level", false, Entry(4210, 99, 8), 3},
      {"highest", true, Entry(5000, 0, 0), 1},
      {"worse than all five", true, Entry(99, 0, 0), 0},
  };
  for (const Case& c : cases) {
    TrialRankings r;
    RankingsReset(r);
    RankingTable& t = r.total[RankingCategory(c.limited ? kRuleLimited : kRuleStandard, 1)];
    // A copy, because t[4] itself may be overwritten by the insertion.
    const RankingEntry last = t[4];
    EXPECT_EQ(RankingInsert(t, c.entry, c.limited), c.place) << c.what;
    EXPECT_EQ(RankingNewPlace(t), c.place) << c.what;
    if (c.place == 0) {
      EXPECT_EQ(t[4].score, last.score) << "a result worse than all five changes nothing";
    } else {
      EXPECT_EQ(std::string(t[c.place - 1].name), "NEW");
      EXPECT_NE(std::string(t[4].name), "HUANG") << "the last entry is dropped";
    }
  }
}

// The two tables are judged separately: 50 is below LIMITED's lowest default total of 100, but
// above the 0 that today's rows start with.
TEST(Ranking, AResultOutOfTotalStillEntersTodays) {
  TrialRankings r;
  RankingsReset(r);
  const int c = RankingCategory(kRuleLimited, 1);
  const RankingEntry e = Entry(50, 3, 0);
  EXPECT_EQ(RankingInsert(r.total[c], e, true), 0);
  EXPECT_EQ(RankingInsert(r.today[c], e, true), 1);
  RankingMarksClear(r.today[c]);
  EXPECT_EQ(RankingNewPlace(r.today[c]), 0);
  // A second insertion clears the first one's mark.
  RankingInsert(r.today[c], Entry(40, 0, 0), true);
  EXPECT_EQ(RankingNewPlace(r.today[c]), 2);
  EXPECT_EQ(r.today[c][0].mark, 0);
}

TEST(Ranking, ValueGradesAndTheSpeedTheyUnlock) {
  struct Case {
    int score, chain, link;
    const char* text;
    int count;
  };
  // Neighbouring rows step across a grade's lower bound: a score of 100000 gives X and 99999 gives
  // A. In these rows the count goes with the first letter: 5 for X, 4 for A, 3 for B, 2 for C and
  // D.
  const Case cases[] = {
      {100000, 50, 3000, "XXX", 5}, {99999, 50, 3000, "AXX", 4}, {50000, 30, 500, "AAA", 4},
      {49999, 30, 500, "BAA", 3},   {10000, 10, 250, "BBB", 3},  {9999, 10, 250, "CBB", 2},
      {1000, 5, 100, "CCC", 2},     {999, 4, 99, "DDD", 2},      {0, 0, 0, "DDD", 2},
  };
  for (const Case& c : cases) {
    // Three grade letters and the terminator.
    char text[4];
    ValueText(c.score, c.chain, c.link, text);
    EXPECT_EQ(std::string(text), c.text) << c.score;
    EXPECT_EQ(ValueCount(c.score, c.chain, c.link), c.count) << c.text;
  }
}

TEST(Ranking, NamesAreTerminatedInsideTheirField) {
  RankingEntry e{};
  // Leaves no zero byte in the name, so the string can end only where the call puts its
  // terminator: after six of the seven characters.
  std::memset(e.name, 'Q', sizeof e.name);
  RankingNameTerminate(e);
  EXPECT_EQ(std::string(e.name), "QQQQQQ");
}

}  // namespace
