// Ranking: the entry rule, what never enters, the save only for the saved table, and the
// 60-byte block with its range checks.
#include <cstring>

#include "games/block/tests/block_fixture.h"
#include "games/framework/setup/settings.h"

namespace {

// Puts finished games into the ranking and checks the lines, the newest marks, the return value
// and the number of saves. R() is the table inside the global settings, shared by all tests of the
// fixture, so SetUp rebuilds it before each one. Ended writes a result straight into a running
// game, and the test then calls UpdateRanking itself without stepping a frame. The tests of the
// packed block use local tables and need no game.
class Ranking : public BlockTest {
 protected:
  FwRankTable& R() { return gameSettings.block.ranking; }
  void SetUp() override {
    R() = FwRankTable{};
    // An empty line is score 0, stage -1 and time 0. The stage has to be -1 because 0 is a real
    // stage.
    for (FwRankEntry& e : R().today) e = {{0, -1, 0}};
    R().newestBest = R().newestToday = -1;
    initKdRanking(&R());
  }
  // A mode's game ended in the state with this result.
  TKdGame& Ended(int mode, int state, int score, int stage, int seconds) {
    Playing(mode);
    game->state = state, game->score = score, game->stage = stage, game->seconds = seconds;
    return *game;
  }
};

struct EntryCase {
  int score, stage, seconds;
  int line;  // -1: not entered
};
class RankingEntry : public Ranking, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(RankingEntry, EntersByScoreThenStageThenTime) {
  const EntryCase c = GetParam();
  // Copied before the game is entered, since UpdateRanking changes the global table in place.
  const FwRankTable before = R();
  Ended(0, KD_GAME_OVER, c.score, c.stage, c.seconds).UpdateRanking();
  if (c.line < 0) {
    EXPECT_EQ(std::memcmp(&before.best, &R().best, sizeof before.best), 0);
    EXPECT_EQ(host.saves, 0);
    return;
  }
  EXPECT_EQ(host.saves, 1);
  EXPECT_EQ(R().newestBest, c.line);
  EXPECT_EQ(R().best[c.line].value[0], c.score);
  EXPECT_EQ(R().best[c.line].value[1], c.stage);
  EXPECT_EQ(R().best[c.line].value[2], c.seconds);
  for (int k = 0; k < c.line; ++k) EXPECT_EQ(R().best[k].value[0], before.best[k].value[0]);
  for (int k = c.line + 1; k < kRankBest; ++k) EXPECT_EQ(R().best[k].value[0], before.best[k - 1].value[0]) << k;
}
INSTANTIATE_TEST_SUITE_P(Table, RankingEntry,
                         ::testing::Values(EntryCase{1000, 3, 600, 2}, EntryCase{1000, 3, 599, 2},
                                           EntryCase{1000, 3, 601, 3}, EntryCase{1000, 2, 900, 2},
                                           EntryCase{1000, 4, 1, 3}, EntryCase{60000, 29, 5999, 0},
                                           EntryCase{10000, 5, 600, 1}, EntryCase{1, 29, 5999, 3}));

TEST_F(Ranking, AllClearEntersToo) {
  Ended(0, KD_ALL_CLEAR, 70000, 29, 3000).UpdateRanking();
  EXPECT_EQ(R().newestBest, 0);
  EXPECT_EQ(R().newestToday, 0);
}

// Three reasons keep a result out: a mode other than 0, a score of 0, or a state that does not end
// the game, even with 90000 points.
struct NothingCase {
  int mode, state, score;
};
class RankingNothing : public Ranking, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(RankingNothing, ChangesNothing) {
  const NothingCase c = GetParam();
  const FwRankTable before = R();
  EXPECT_EQ(Ended(c.mode, c.state, c.score, 3, 100).UpdateRanking(), 0);
  // Compares the whole table, so today's lines and both newest marks must be untouched as well.
  EXPECT_EQ(std::memcmp(&before, &R(), sizeof before), 0);
  EXPECT_EQ(host.saves, 0);
}
INSTANTIATE_TEST_SUITE_P(Table, RankingNothing,
                         ::testing::Values(NothingCase{1, KD_GAME_OVER, 90000}, NothingCase{1, KD_ALL_CLEAR, 90000},
                                           NothingCase{2, KD_WIN_1P, 90000}, NothingCase{0, KD_GAME_OVER, 0},
                                           NothingCase{0, KD_CLEAR, 90000}, NothingCase{0, KD_FADE_OUT, 90000}));

TEST_F(Ranking, TodayTableAloneWritesNothing) {
  // Fills the saved table with scores that 500 cannot beat, so only today's table takes the
  // result. UpdateRanking still returns 1 for that change, but nothing is saved.
  for (FwRankEntry& e : R().best) e = {{90000, 0, 1}};
  EXPECT_EQ(Ended(0, KD_GAME_OVER, 500, 2, 100).UpdateRanking(), 1);
  EXPECT_EQ(host.saves, 0);
  EXPECT_EQ(R().newestToday, 0);
  EXPECT_EQ(R().today[0].value[0], 500);
  EXPECT_EQ(R().newestBest, -1);
}

TEST(RankingBlock, PacksLittleEndianAndReadsBack) {
  FwRankTable table{};
  initKdRanking(&table);
  std::uint8_t bytes[kKdSaveBytes];
  kdPackRanking(table, bytes);
  EXPECT_EQ(bytes[0], 0x50);  // 50000 = 0xC350
  EXPECT_EQ(bytes[1], 0xC3);
  EXPECT_EQ(bytes[4], 10);
  EXPECT_EQ(bytes[8], 0x26);  // 550 = 0x226
  EXPECT_EQ(bytes[9], 0x02);
  EXPECT_EQ(bytes[40], 0xFF) << "stage -1 of an empty line";
  FwRankTable back{};
  ASSERT_EQ(kdUnpackRanking(bytes, &back), 1);
  EXPECT_EQ(std::memcmp(back.best, table.best, sizeof table.best), 0);
}

// Field 0 is the score, 1 the stage and 2 the time. Stage -1 is accepted as the mark of an empty
// line, so the lower bad value for a stage is -2, while -1 is already refused for the other two.
struct BadLine {
  int field;
  std::int32_t value;
};
class RankingBad : public ::testing::TestWithParam<BadLine> {};

TEST_P(RankingBad, OutOfRangeRefusesTheBlock) {
  FwRankTable table{};
  initKdRanking(&table);
  FwRankTable bad = table;
  bad.best[3].value[GetParam().field] = GetParam().value;
  std::uint8_t bytes[kKdSaveBytes];
  kdPackRanking(bad, bytes);
  EXPECT_EQ(kdUnpackRanking(bytes, &table), 0);
  EXPECT_EQ(table.best[3].value[GetParam().field], GetParam().field == 1 ? -1 : 0) << "defaults stay";
}
INSTANTIATE_TEST_SUITE_P(Table, RankingBad,
                         ::testing::Values(BadLine{0, -1}, BadLine{0, 100000000}, BadLine{1, -2}, BadLine{1, 30},
                                           BadLine{2, -1}, BadLine{2, 6000}));

}  // namespace
