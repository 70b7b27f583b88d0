// Die codes: turns, the model rotation table and random orientations.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "games/dicer/field/tests/harness.h"

namespace {

std::set<std::uint16_t> AllCodes() {
  std::set<std::uint16_t> codes;
  for (const auto& row : kOrientationTable)
    for (std::uint16_t code : row) codes.insert(code);
  return codes;
}

TEST(Codes, TurnsOfTheStartCode) {
  FieldTestReset({});
  const std::uint16_t expected[6] = {0, 0x415, 0x246, 0x365, 0x541, 0x653};
  for (int d = 1; d <= 5; ++d) EXPECT_EQ(nextState(0x645, d), expected[d]) << "direction " << d;
  EXPECT_TRUE(hookCalls.empty());
}

TEST(Codes, DirectionOutsideOneToFiveGivesZeroAndSaysSo) {
  for (int d : {0, 6, -1}) {
    FieldTestReset({});
    EXPECT_EQ(nextState(0x645, d), 0);
    ASSERT_EQ(hookCalls.size(), 1u);
    EXPECT_EQ(hookCalls[0].name, "print:dir error in nextState()!\n");
  }
}

TEST(Codes, TurnsKeepTheTwentyFourCodesAndUndoThemselves) {
  const std::set<std::uint16_t> codes = AllCodes();
  ASSERT_EQ(codes.size(), 24u);
  for (std::uint16_t code : codes) {
    for (int d = 1; d <= 5; ++d) {
      std::uint16_t c = code;
      for (int i = 0; i < 4; ++i) {
        c = nextState(c, d);
        EXPECT_TRUE(codes.count(c)) << std::hex << code << " turned " << d;
      }
      EXPECT_EQ(c, code) << std::hex << code << " four turns " << d;
    }
    EXPECT_EQ(nextState(nextState(code, 1), 3), code);
    EXPECT_EQ(nextState(nextState(code, 2), 4), code);
  }
}

TEST(Codes, ModelRotationEntries) {
  struct Case {
    std::uint16_t code;
    RotationEntry entry;
  };
  const Case cases[] = {
      {0x123, {{0, 0, 0}, 2, 1}},    {0x135, {{1, 1, -1}, 1, 1}}, {0x326, {{2, 2, 1}, 2, 1}},
      {0x645, {{-1, 1, -1}, 1, -1}}, {0x653, {{2, 0, 0}, 2, -1}},
      // Invalid codes (top 7 or more, or a pair not in the table) read entry 0.
      {0x745, {{0, 0, 0}, 2, 1}},    {0x116, {{0, 0, 0}, 2, 1}},  {0, {{0, 0, 0}, 2, 1}},
  };
  for (const Case& c : cases) {
    const RotationEntry& e = DiceRotationEntry(c.code);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e.angles[i], c.entry.angles[i]) << std::hex << c.code;
    EXPECT_EQ(e.axis, c.entry.axis) << std::hex << c.code;
    EXPECT_EQ(e.sense, c.entry.sense) << std::hex << c.code;
  }
  // Every valid code has an entry of its own.
  std::set<const RotationEntry*> entries;
  for (std::uint16_t code : AllCodes()) entries.insert(&DiceRotationEntry(code));
  EXPECT_EQ(entries.size(), 24u);
}

TEST(Codes, RandomOrientationFaces) {
  RandomSeed(99);
  std::set<std::uint16_t> any;
  for (int i = 0; i < 2000; ++i) {
    any.insert(DiceRandomOrientation(0));
    EXPECT_NE(kDieTop(DiceRandomOrientation(-1)), 1);
    EXPECT_NE(kDieTop(DiceRandomOrientation(-6)), 6);
    EXPECT_EQ(kDieTop(DiceRandomOrientation(3)), 3);
    for (int k = 2; k <= 5; ++k) EXPECT_NE(kDieTop(DiceRandomOrientation(-k)), k);
  }
  EXPECT_EQ(any, AllCodes());
}

// The draws are checked against the stream itself, drawn again from the same seed.
TEST(Codes, RandomOrientationDrawOrder) {
  struct Case {
    int v;
    std::uint16_t (*expect)();
  };
  const Case cases[] = {
      {0, [] { const int r = RandomInt(4); return kOrientationTable[r][RandomInt(6)]; }},
      {4, [] { return kOrientationTable[RandomInt(4)][3]; }},
      {-1, [] { const int r = RandomInt(4); return kOrientationTable[r][1 + RandomInt(5)]; }},
      {-6, [] { const int r = RandomInt(4); return kOrientationTable[r][RandomInt(5)]; }},
      {-3, [] {
         const int c = RandomInt(5);
         const int r = RandomInt(4);
         return kOrientationTable[r][c < 2 ? c : c + 1];
       }},
      // 12: a 6 with a chance of (12 div 6) x 10 = 20 %, else any face but 6.
      {12, [] {
         const bool six = RandomInt(100) < 20;
         if (six) return kOrientationTable[RandomInt(4)][5];
         const int r = RandomInt(4);
         return kOrientationTable[r][RandomInt(5)];
       }},
      {-8, [] {
         const bool notTwo = RandomInt(100) < 10;
         if (!notTwo) return kOrientationTable[RandomInt(4)][1];
         const int c = RandomInt(5);
         const int r = RandomInt(4);
         return kOrientationTable[r][c < 1 ? c : c + 1];
       }},
  };
  for (const Case& c : cases)
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      RandomSeed(seed);
      const std::uint16_t got = DiceRandomOrientation(c.v);
      const int after = RandomInt(1000000);
      RandomSeed(seed);
      EXPECT_EQ(got, c.expect()) << "v " << c.v << " seed " << seed;
      EXPECT_EQ(after, RandomInt(1000000)) << "v " << c.v << " drew a different number of times";
    }
}

TEST(Codes, TwelveGivesSixOneTimeInFive) {
  RandomSeed(7);
  int sixes = 0;
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) sixes += kDieTop(DiceRandomOrientation(12)) == 6 ? 1 : 0;
  EXPECT_NEAR(double(sixes) / draws, 0.20, 0.015);
}

// Replays and two-console play throw the same dice only if every console draws alike, so the
// count of the chosen face over a seeded stream is pinned for values across the range: the face
// is v mod 6 (6 for a multiple), its chance (v div 6) x 10 %, and for a negative v the chance is
// that of any face but that one.
TEST(Codes, AboveSixTheFaceCountsOfASeededStreamArePinned) {
  struct Case {
    int v;
    int face;
    int count;  // of 10,000 draws from seed 7
  };
  const Case cases[] = {{7, 1, 1032},  {11, 5, 1032}, {12, 6, 2023}, {13, 1, 2023},
                        {35, 5, 4967}, {36, 6, 5902}, {-8, 2, 9029}, {-12, 6, 7967}};
  for (const Case& c : cases) {
    RandomSeed(7);
    int count = 0;
    for (int i = 0; i < 10000; ++i) count += kDieTop(DiceRandomOrientation(c.v)) == c.face ? 1 : 0;
    EXPECT_EQ(count, c.count) << "v " << c.v;
  }
}

}  // namespace
