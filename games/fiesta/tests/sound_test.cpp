// The sound board's list, roulette, loading indicator and music level.
#include <gtest/gtest.h>

#include "games/fiesta/tests/fiesta_fixture.h"

using namespace fiesta;

namespace {

// Runs the sound board against a recording host: the names it lists, the states its roulette and
// category change pass through, and what it leaves behind on exit. The fixture loads the tool and
// puts it in state 1, to which the roulette and the category change both return. The last test
// goes through the whole of SoundRun instead, with its input set up beforehand.
TEST(SoundBoard, LoadingIndicatorOffsets) {
  const int counters[5] = {0, 8, 10, 20, 24}, offsets[5] = {0, 3, 4, 2, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LoadingOffset(counters[i]), offsets[i]) << counters[i];
}

struct Sound : ::testing::Test {
  RecordingHost h;
  Party party{&h};
  SoundTool t;
  void SetUp() override {
    ASSERT_TRUE(SoundLoad(t, party));
    t.state = 1;
  }
};

TEST_F(Sound, RowsWrapWithinTheCategory) {
  const struct {
    int category, item;
    const char* rows[5];
  } cases[] = {{0, 0, {"象", "セミ", "犬", "猫", "カラス"}},
               {0, 5, {"ニワトリ", "象", "セミ", "犬", "猫"}},
               {1, 1, {"ジャンボジェット", "救急車", "パトカー", "消防車", "ヘリコプター"}},
               {4, 4, {"ハイヒールで歩く", "まばらな拍手", "盛大な拍手", "おなら", "平手打ち"}}};
  for (const auto& c : cases) {
    // The chosen item is the first row and the others follow it round: item 5 is the last of
    // category 0, so item 0 comes second.
    t.category = c.category, t.item = c.item;
    SoundDraw(t);
    ASSERT_EQ(h.listRows.size(), 5u);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(h.listRows[std::size_t(r)], c.rows[r]) << c.category << "/" << c.item;
  }
  t.category = 1, t.item = 0;
  h.Press(kFiUp);
  SoundUpdate(t);
  EXPECT_EQ(t.item, 4);
  h.Press(kFiDown);
  SoundUpdate(t);
  EXPECT_EQ(t.item, 0);
}

TEST_F(Sound, TheRouletteStepsEverySecondFrameAndStopsBelowFour) {
  h.Press(0, kFiR);
  h.rands = {2};  // the category
  SoundUpdate(t);
  EXPECT_EQ(t.state, 4);
  EXPECT_EQ(t.category, 2);
  h.rands = {1, 50, 4, 3};  // the start item, then one draw a step: go on, go on, stop
  for (int i = 0; i < 10; ++i) SoundUpdate(t);
  EXPECT_EQ(t.state, 4);
  SoundUpdate(t);
  EXPECT_EQ(t.state, 5) << "the roulette starts after 11 frames";
  EXPECT_EQ(t.item, 1);
  // The item moves on the second, fourth and sixth frames, with draws of 50, 4 and 3. Only 3 is
  // below 4, so item 4 stays chosen and the state returns to 1.
  const int items[6] = {1, 2, 2, 3, 3, 4};
  const int states[6] = {5, 5, 5, 5, 5, 1};
  for (int i = 0; i < 6; ++i) {
    SoundUpdate(t);
    EXPECT_EQ(t.item, items[i]) << "frame " << i;
    EXPECT_EQ(t.state, states[i]) << "frame " << i;
  }
  ASSERT_FALSE(h.bankPlays.empty());
  // Eleven entries come before category 2, so its item 4 is entry 15.
  EXPECT_EQ(h.bankPlays.back().first, t.bank[11 + 4]);
  EXPECT_FALSE(h.bankPlays.back().second);
  EXPECT_EQ(h.randLimits.back(), 100);
}

TEST_F(Sound, HoldingLCyclesCategoriesEveryElevenFrames) {
  for (int round = 1; round <= 6; ++round) {
    h.Press(0, kFiL);
    SoundUpdate(t);
    EXPECT_EQ(t.category, round % 5);
    for (int i = 0; i < 11; ++i) SoundUpdate(t);
    EXPECT_EQ(t.state, 1);
  }
}

TEST(SoundBoardRun, MusicIsQuietInTheToolAndFullAfterAndEveryBankIsFreed) {
  RecordingHost h;
  Party party(&h);
  party.bgmBank = h.LoadBank("MGBG10");
  h.Idle(11);
  h.Press(kFiCross);
  SoundRun(party);
  EXPECT_EQ(h.musicVolumes, (std::vector<int>{50, 127}));
  EXPECT_TRUE(h.Traced("sound: choosing"));
  EXPECT_TRUE(h.Traced("Free SeData"));
  // The exact count fails if a board bank stays loaded, and also if the music bank is released
  // with them.
  EXPECT_EQ(h.releasedBanks.size(), std::size_t(kBoardSounds));
}

}  // namespace
