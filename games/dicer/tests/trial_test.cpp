// TRIAL's settings record, speeds, result values, roll-up, menu values and end tests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "games/dicer/trial/trial.h"

namespace {

// Expected values for one rule and player count, compared with the serialized bytes rather than
// with struct members. byte24 and word48 go by their offset in the image.
struct PresetCase {
  int rule, players;
  std::uint8_t limited, levelCap, spawnModeA, byte24;
  std::int16_t firstLevel, lastLevel;
  std::int32_t spawnInterval, spawnSeconds, word48;
  std::uint8_t spawnB, spawnC;
};

// Every field of the four presets that differs between them, with the ones they share.
TEST(Trial, PresetsByteForByteKeepTheLastFourBytes) {
  const PresetCase cases[] = {
      {0, 1, 0, 100, 1, 0, 1, 100, 0, 0, 2, 0, 0},
      {0, 2, 0, 100, 1, 0, 1, 100, 0, 0, 2, 0, 0},
      {1, 1, 1, 0, 2, 90, 0, 0, 220, 180, 1, 23, 26},
      {1, 2, 1, 0, 2, 90, 0, 0, 220, 180, 1, 23, 26},
  };
  // Filling the image with 0xA5 before loading makes the zero checks below meaningful: a byte the
  // preset failed to write would come back as 0xA5 instead of passing by luck.
  for (const PresetCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << c.rule << " players " << c.players);
    std::uint8_t before[kTrialSettingsBytes];
    std::memset(before, 0xA5, sizeof before);
    TrialGameSettings s;
    TrialSettingsFromBytes(before, s);
    TrialSettingsPreset(s, c.rule, c.players, 2);
    std::uint8_t b[kTrialSettingsBytes];
    TrialSettingsToBytes(s, b);
    EXPECT_EQ(b[0], c.players);
    EXPECT_EQ(b[2], 2) << "player 1's speed level replaces 255";
    // The seed is stored low byte first: 0x9F + 0x86 * 256 + 1 * 65536 = 159 + 34304 + 65536 =
    // 99999.
    EXPECT_EQ(std::vector<int>(b + 4, b + 8), (std::vector<int>{0x9F, 0x86, 0x01, 0x00})) << "seed 99999";
    EXPECT_EQ(b[8], c.limited);
    EXPECT_EQ(b[10] | b[11] << 8, c.firstLevel);
    EXPECT_EQ(b[12] | b[13] << 8, c.lastLevel);
    // Only the low half of this 32-bit value is rebuilt here; its upper bytes, 18 and 19, are in
    // the zero list below.
    EXPECT_EQ(b[16] | b[17] << 8, c.spawnInterval);
    EXPECT_EQ(b[20], c.spawnB);
    EXPECT_EQ(b[21], c.spawnC);
    EXPECT_EQ(b[24], c.byte24);
    EXPECT_EQ(b[26], 23);
    EXPECT_EQ(b[28], 10);
    EXPECT_EQ(b[29], c.spawnModeA);
    EXPECT_EQ(b[31], c.levelCap);
    EXPECT_EQ(b[32] | b[33] << 8, c.spawnSeconds);
    EXPECT_EQ(b[40], 1);
    EXPECT_EQ(b[48], c.word48);
    for (int i : {1, 3, 9, 14, 15, 18, 19, 22, 23, 25, 27, 30, 36, 44})
      EXPECT_EQ(b[i], 0) << "byte " << i;
    // The last four bytes must survive load, preset and store, so the settings struct has to carry
    // them through unchanged.
    for (int i = 52; i < 56; ++i) EXPECT_EQ(b[i], 0xA5) << "byte " << i << " kept";
  }
}

TEST(Trial, SettingsFromAReplayImageGiveSpeedAndStartDice) {
  TrialGameSettings s{};
  TrialSettingsPreset(s, kRuleLimited, 1, 0);
  s.speedLevel = 5;
  s.startDice = 30;
  s.resultKind = 3;
  std::uint8_t image[kTrialSettingsBytes];
  TrialSettingsToBytes(s, image);
  TrialGameSettings back{};
  TrialSettingsFromBytes(image, back);
  EXPECT_EQ(back.resultKind, 3);
  EXPECT_EQ(TrialWalkerSpeed(back), 198);
  EXPECT_EQ(TrialStartDice(back), 30);
  // Only the rule changes; startDice still holds 30, so the 23 must come from the rule and not
  // from the stored field.
  back.limited = 0;
  EXPECT_EQ(TrialStartDice(back), 23) << "STANDARD always starts with 23";
}

// The unspoiled settings must pass first. Each case then spoils one field of a fresh copy, so a
// refusal can only come from that field.
TEST(Trial, ReplaySettingsOutsideWhatTheGameWritesAreRefused) {
  TrialGameSettings good{};
  TrialSettingsPreset(good, kRuleLimited, 1, 2);
  EXPECT_TRUE(TrialSettingsPlausible(good));
  struct Bad {
    const char* what;
    void (*spoil)(TrialGameSettings&);
  };
  // Numeric limits are probed just past their edge: level 101 against a top of 100, 50 dice
  // against the 49 cells of the field, speed level 6 against a top of 5.
  const Bad bad[] = {
      {"player count 0", [](TrialGameSettings& s) { s.playerCount = 0; }},
      {"player count 3", [](TrialGameSettings& s) { s.playerCount = 3; }},
      {"limited 2", [](TrialGameSettings& s) { s.limited = 2; }},
      {"level 101", [](TrialGameSettings& s) { s.lastLevel = 101; }},
      {"level -1", [](TrialGameSettings& s) { s.firstLevel = -1; }},
      {"start dice 50", [](TrialGameSettings& s) { s.startDice = 50; }},
      {"start dice -1", [](TrialGameSettings& s) { s.startDice = -1; }},
      {"speed level 6", [](TrialGameSettings& s) { s.speedLevel = 6; }},
      {"result kind 5", [](TrialGameSettings& s) { s.resultKind = 5; }},
  };
  for (const Bad& b : bad) {
    TrialGameSettings s = good;
    b.spoil(s);
    EXPECT_FALSE(TrialSettingsPlausible(s)) << b.what;
  }
}

TEST(Trial, SpeedTableAndItsInverse) {
  const int speeds[] = {92, 108, 124, 140, 164, 198};
  for (int level = 0; level < kSpeedLevels; ++level) {
    EXPECT_EQ(TrialSpeedOfLevel(level), speeds[level]);
    EXPECT_EQ(TrialLevelOfSpeed(speeds[level]), level);
  }
  // Speeds between table entries round down to the slower level: 107 is still level 0 because
  // level 1 begins at 108. Below the table gives 0, above it gives 5.
  const int edges[][2] = {{1, 0}, {107, 0}, {123, 1}, {139, 2}, {163, 3}, {197, 4}, {255, 5}};
  for (const auto& e : edges) EXPECT_EQ(TrialLevelOfSpeed(e[0]), e[1]) << e[0];
  EXPECT_EQ(TrialSpeedOfLevel(9), 198) << "a loaded level is clamped before it indexes the table";
  EXPECT_EQ(TrialSpeedOfLevel(-1), 92);
}

TEST(Trial, ResultValuesByKindWithTheirClamps) {
  TrialRoundValues one;
  one.level = 120, one.frames = 3000000, one.score[0] = 123456789, one.score[1] = 5, one.bestChain[0] = 1500;
  TrialRoundValues two = one;
  two.players = 2, two.limited = true, two.level = -4, two.score[0] = 9999990, two.score[1] = 20;
  two.bestChain[0] = 7, two.bestChain[1] = 12;
  struct Case {
    const TrialRoundValues* v;
    int kind, want;
  };
  // Kinds 1 to 4 are level, frames, score and best chain; other kinds give 0. For two players the
  // scores add up under a lower limit, 9999990 + 20 being cut to 9999999, while the chain is the
  // larger of 7 and 12, not their sum.
  const Case cases[] = {{&one, 1, 100}, {&one, 2, 2160000}, {&one, 3, 99999999}, {&one, 4, 999},
                        {&two, 1, 0},   {&two, 3, 9999999}, {&two, 4, 12},       {&one, 0, 0},
                        {&one, 5, 0},   {&two, -1, 0}};
  for (const Case& c : cases) EXPECT_EQ(TrialRetStatus(c.kind, *c.v), c.want) << "kind " << c.kind;
  // The cases above point at this object, so its scores may change only after the loop has run.
  // These are small enough to show the plain sum without the clamp.
  two.score[0] = 100, two.score[1] = 23;
  EXPECT_EQ(TrialRetStatus(3, two), 123) << "two players score their sum";
}

// The step depends on the size of the gap: 1000 to 9999 moves by 111, 100 to 999 by 11, 3 to 99 by
// 2, and the last two by 1. A target below the shown value is reached in one step, so 9 to 2 gives
// -7.
TEST(Trial, ScoreRollStepTable) {
  const int cases[][3] = {{0, 1000000, 111111}, {0, 1000001, 111111}, {0, 999999, 11111}, {0, 100000, 11111},
                          {0, 99999, 1111},     {0, 10000, 1111},     {0, 9999, 111},     {0, 1000, 111},
                          {0, 999, 11},         {0, 100, 11},         {0, 99, 2},         {0, 3, 2},
                          {0, 2, 1},            {0, 1, 1},            {5, 5, 0},          {9, 2, -7}};
  for (const auto& c : cases) EXPECT_EQ(ScoreRollStep(c[0], c[1]), c[2]) << c[0] << " to " << c[1];
  // Each step is taken from the gap that remains, so 111111 leaves 888889 and the next step drops
  // to 11111. The limit of 1000 steps keeps a roll-up that never lands from hanging the test.
  int shown = 0, steps = 0;
  while (shown != 1000000 && steps < 1000) shown += ScoreRollStep(shown, 1000000), ++steps;
  EXPECT_EQ(shown, 1000000) << "the roll-up lands on its target";
  EXPECT_EQ(ScoreRollStep(0, 1000000), 111111);
}

TEST(Trial, SpeedLevelsStopAtFiveMinusTheCap) {
  for (int cap = 0; cap <= 3; ++cap) {
    int level = 0;
    // Ten presses exceed the number of levels, so this shows that the level stops at the end and
    // does not wrap.
    for (int i = 0; i < 10; ++i) level = TrialSpeedStep(level, cap, +1);
    EXPECT_EQ(level, 5 - cap) << "cap " << cap;
    for (int i = 0; i < 10; ++i) level = TrialSpeedStep(level, cap, -1);
    EXPECT_EQ(level, 0);
  }
  EXPECT_EQ(TrialSpeedStep(2, kDefaultSpeedCap, +1), 2) << "by default only 0 to 2";
}

TEST(Trial, ColourSwitchNeverMatchesTheOtherPlayer) {
  // Equal starting colours are included, so one switch must also separate a matching pair. Six
  // turns are enough to pass the last of the five colours.
  for (int c1 = 0; c1 < 5; ++c1)
    for (int c2 = 0; c2 < 5; ++c2) {
      int a = c1, b = c2;
      for (int turn = 0; turn < 6; ++turn) {
        TrialColourSwitch(a, b);
        EXPECT_NE(a, b) << c1 << " " << c2;
        EXPECT_TRUE(a >= 0 && a < 5 && b >= 0 && b < 5);
      }
    }
  int a = 0, b = 1;
  TrialColourSwitch(a, b);
  EXPECT_EQ(a, 2) << "player 2's colour is skipped";
}

TEST(Trial, SavedValuesAreClampedBeforeTheyIndex) {
  // Bytes 0 and 1 hold the speeds, 4 and 5 the colours, 6 the cap. Both colours are out of range,
  // so clamping alone would make them equal; the second must also be moved off the first.
  std::uint8_t record[8] = {200, 7, 0, 0, 9, 250, 77, 0};
  const TrialSavedValues v = TrialSavedClamp(record);
  EXPECT_EQ(v.speed[0], 5);
  EXPECT_EQ(v.speed[1], 5);
  EXPECT_EQ(v.colour[0], 4);
  EXPECT_NE(v.colour[1], v.colour[0]);
  EXPECT_EQ(v.speedCap, 5);
}

TEST(Trial, EndKinds) {
  struct Case {
    const char* what;
    TrialEndInput in;
    int want;
  };
  // Inputs are limited, demonstration, dice, level and frames. The 48-dice row has a huge frame
  // count to show that time never ends STANDARD, and the LIMITED rows have 49 dice to show that a
  // full field does not end that rule.
  const Case cases[] = {
      {"STANDARD full below 100", {false, false, 49, 37, 100}, kEndFieldFull},
      {"STANDARD full at 100", {false, false, 49, 100, 100}, kEndCleared},
      {"STANDARD 48 dice", {false, false, 48, 99, 100000}, 0},
      {"LIMITED after 5400 frames", {true, false, 49, 0, 5400}, kEndCleared},
      {"LIMITED after 5399 frames", {true, false, 49, 0, 5399}, 0},
      {"LIMITED full field plays on", {true, false, 49, 0, 10}, 0},
      {"demonstration after 10800", {true, true, 0, 0, 10800}, kEndCleared},
      {"demonstration after 10799", {true, true, 0, 0, 10799}, 0},
      {"demonstration 5400", {true, true, 0, 0, 5400}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TrialEndKind(c.in), c.want) << c.what;
}

TEST(Trial, CountdownCuesAndHurryMusicFrames) {
  std::vector<int> cues, hurry;
  for (int f = 0; f < 5400; ++f) {
    if (TrialCountdownCue(f, true, false)) cues.push_back(f);
    if (TrialHurryFrame(f, true, false)) hurry.push_back(f);
    EXPECT_FALSE(TrialCountdownCue(f, false, false));
  }
  std::vector<int> want;
  // Ten cues, the last one 30 frames before the end at 5400.
  for (int f = 5100; f <= 5370; f += 30) want.push_back(f);
  EXPECT_EQ(cues, want);
  EXPECT_EQ(hurry, std::vector<int>{4440});
  std::vector<int> demo;
  for (int f = 0; f < 10800; ++f)
    if (TrialCountdownCue(f, true, true)) demo.push_back(f);
  // An empty list must stop the test here, since front() and back() on an empty vector are
  // undefined.
  ASSERT_FALSE(demo.empty());
  // The demonstration runs twice as long and its cue distances from the end double too: 10800 -
  // 600 for the first, 10800 - 60 for the last.
  EXPECT_EQ(demo.front(), 10200);
  EXPECT_EQ(demo.back(), 10740);
}

}  // namespace
