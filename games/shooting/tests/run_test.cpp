// The run: its play frames, pause, retry and quit, the time-up result and the best-score block.
#include <gtest/gtest.h>

#include <cstring>

#include "games/framework/text/numtext.h"
#include "games/shooting/tests/stg_fixture.h"

namespace {

TEST(Run, OneMinuteIsExactly1800PlayFrames) {
  // Limit 0 is one minute and limit 1 three, 3 * 1800 = 5400 frames.
  for (int limit : {0, 1}) {
    StgFixture f(0, limit);
    f.RunToPlay();
    EXPECT_EQ(f.world.bgmStarts, 1);
    int played = 0;
    while (f.game->state == STG_PLAY) {
      const int before = f.game->framesLeft;
      f.Run(1);
      // Counts a frame only if it used up time, so a frame of play that left the clock alone would
      // not be hidden in the total.
      played += f.game->framesLeft != before;
    }
    EXPECT_EQ(played, limit ? 5400 : 1800);
    EXPECT_EQ(f.game->state, STG_TIME_UP);
    EXPECT_EQ(f.world.Count(kSeTimeUp), 1);
    EXPECT_EQ(f.world.bgmStops, 1);
  }
}

TEST(Run, StartHeldAsThePauseClosesPausesAgain) {
  StgFixture f;
  f.RunToPlay();
  // Start stays held through the whole pause, and only cross comes in as a new press, to choose
  // continue.
  f.Run(1, kStgStart);
  ASSERT_EQ(f.game->state, STG_PAUSE);
  EXPECT_TRUE(f.game->enemies->paused);
  const int left = f.game->framesLeft;
  f.Run(5, kStgStart);                 // opening
  f.Run(1, kStgStart, kStgCross);      // continue
  f.Run(5, kStgStart);                 // closing
  EXPECT_EQ(f.game->state, STG_PLAY);
  EXPECT_FALSE(f.game->enemies->paused);
  EXPECT_EQ(f.game->framesLeft, left) << "the pause consumes no time";
  // With start still down, one frame of play passes before the game pauses again, which is why the
  // clock is one lower.
  f.Run(1, kStgStart);
  EXPECT_EQ(f.game->state, STG_PAUSE);
  EXPECT_EQ(f.game->framesLeft, left - 1);
}

TEST(Run, RetryRestartsScoresAndWaves) {
  StgFixture f;
  f.RunToPlay();
  // Runs long enough for the wave to move past 0; otherwise the reset checked at the end would
  // prove nothing.
  f.Run(600);
  const float at[3] = {0, 0, 0};
  f.game->AddHit(at, 0, false);
  ASSERT_GT(f.game->enemies->wave, 0);
  // Start opens the pause over 5 frames, down moves from continue to retry, circle confirms, and
  // the menu takes 5 frames to close before the fade-out begins.
  f.Run(1, kStgStart);
  f.Run(5);
  f.Run(1, 0, kStgDown);
  f.Run(1, 0, kStgCircle);
  f.Run(5);
  ASSERT_EQ(f.game->state, STG_FADE_OUT);
  // Ten frames of fade-out and one more that sets the game up anew.
  f.Run(11);
  EXPECT_EQ(f.game->state, STG_FADE_IN);
  EXPECT_EQ(f.game->score[0], 0);
  EXPECT_EQ(f.game->hits[0], 0);
  EXPECT_EQ(f.game->enemiesAppeared, 0);
  EXPECT_EQ(f.game->framesLeft, 1800);
  EXPECT_FALSE(f.game->enemies->paused);
  for (const FakeModel& m : f.world.models) EXPECT_FALSE(m.paused) << "retry resumes every motion";
  f.RunToPlay();
  EXPECT_EQ(f.game->enemies->wave, 0);
}

TEST(Run, QuitEndsTheGame) {
  StgFixture f;
  f.RunToPlay();
  f.Run(1, kStgStart);
  f.Run(5);
  f.Run(1, 0, kStgUp);  // wraps to quit
  f.Run(1, 0, kStgCircle);
  f.Run(5);
  ASSERT_EQ(f.game->state, STG_FADE_OUT);
  // Run gives 1 while the game goes on and 0 once it has ended: ten frames of fade-out, then the
  // end on the eleventh.
  EXPECT_EQ(f.Run(10), 1);
  EXPECT_EQ(f.Run(1), 0);
  EXPECT_EQ(f.game->state, STG_END);
}

// Runs a game to its result and confirms it.
void PlayToResult(StgFixture& f, int score0, int score1) {
  f.RunToPlay();
  // Cuts the play short by leaving a single frame on the clock. The scores are written after it
  // has run out, yet before the result exists, so the result is built from them.
  f.game->framesLeft = 1;
  f.Run(2);
  f.game->score[0] = score0;
  f.game->score[1] = score1;
  while (!f.game->result) f.Run(1);
  f.Run(96);
  f.Run(1, 0, kStgCircle);
}

TEST(Save, NewRecordsAreStoredWithTheirDate) {
  // A record has to be beaten, not equalled: 500 against 500 is not stored, 501 is. A game with
  // two ships stores nothing, whatever its score.
  struct Case {
    int twoPlayers, best, score;
    bool stored;
  } cases[] = {{0, 0, 100, true}, {0, 500, 500, false}, {0, 500, 499, false}, {0, 500, 501, true},
               {1, 0, 9000, false}};
  for (const Case& c : cases) {
    StgFixture f(c.twoPlayers);
    stgBestRecords.score[0] = c.best;
    PlayToResult(f, c.score, 0);
    EXPECT_EQ(f.world.saves, c.stored ? 1 : 0) << c.score;
    EXPECT_EQ(stgBestRecords.score[0], c.stored ? c.score : c.best);
    // A date is year * 65536 + month * 256 + day, so 131531780 is 4 April 2007.
    EXPECT_EQ(stgBestRecords.date[0], c.stored ? 131531780u : 0u);
    EXPECT_EQ(stgBestRecords.score[1], 0);
    EXPECT_EQ(f.Run(6), 1);
    EXPECT_EQ(f.game->state, STG_FADE_OUT);
  }
}

TEST(Save, BlockLayoutAndDate) {
  const StgBestRecords records{{12345, 0}, {2007u * 65536 + 3 * 256 + 15, 0}};
  EXPECT_EQ(records.date[0], 131531535u);
  std::uint8_t block[kStgRecordBytes];
  stgPackRecords(records, block);
  // Each score is followed by its date, low byte first: 12345 is 0x3039 and gives 39 30, the date
  // 0x07D7030F gives 0F 03 D7 07. The bytes not listed are zero, the empty second record.
  const std::uint8_t expected[kStgRecordBytes] = {0x39, 0x30, 0, 0, 0x0F, 0x03, 0xD7, 0x07};
  EXPECT_EQ(std::memcmp(block, expected, sizeof block), 0);
  char text[64];
  EXPECT_STREQ(formatDateCode(records.date[0], text, sizeof text), fwSjis("２００７．０３．１５"));
}

TEST(Save, ReadBlocksAreChecked) {
  auto block = [](std::uint32_t s0, std::uint32_t d0, std::uint32_t s1, std::uint32_t d1) {
    // The arguments come in the order of the block, while the struct keeps both scores together
    // and then both dates.
    StgBestRecords r{{static_cast<std::int32_t>(s0), static_cast<std::int32_t>(s1)}, {d0, d1}};
    std::vector<std::uint8_t> bytes(kStgRecordBytes);
    stgPackRecords(r, bytes.data());
    return bytes;
  };
  const std::uint32_t march15 = 131531535u;
  // A block is taken or refused as a whole: in the last case the first record is fine, but the bad
  // month in the second refuses both. Zero score with zero date is a valid empty record.
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool taken;
  } cases[] = {
      {block(0, 0, 0, 0), true},
      {block(12345, march15, 99999999, march15), true},
      {block(100000000, march15, 0, 0), false},          // beyond the score's eight digits
      {block(0xFFFFFFFF, march15, 0, 0), false},         // negative
      {block(100, 0, 0, 0), false},                      // a score without a date
      {block(100, 2007u * 65536 + 2 * 256 + 30, 0, 0), false},  // 30 February
      {block(100, 2008u * 65536 + 2 * 256 + 29, 0, 0), true},   // a leap day
      {block(0, 0, 100, 2007u * 65536 + 13 * 256 + 1), false},  // month 13
  };
  for (const Case& c : cases) {
    // Sevens mark the records beforehand, so a refused block that wrote anything to the first
    // score would show.
    StgBestRecords records{{7, 7}, {7, 7}};
    EXPECT_EQ(stgUnpackRecords(c.bytes.data(), &records), c.taken);
    if (c.taken) {
      // Compares raw bytes, which fits only on a host that stores integers low byte first, as the
      // block does.
      EXPECT_EQ(std::memcmp(&records.score[0], c.bytes.data(), 4), 0);
    } else {
      EXPECT_EQ(records.score[0], 7) << "a refused block leaves the records alone";
    }
  }
}

}  // namespace
