// TRIAL's compiled-in demonstrations: their 36,124-byte images as the replay code reads them
// (header fields, recording date, both whole tracks), their spawn schedules, and the refusal of an
// image whose header the game would never write.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "games/dicer/trial/demo.h"
#include "games/dicer/trial/replay.h"

namespace {

std::int32_t I32(const std::uint8_t* at) {
  std::int32_t v;
  std::memcpy(&v, at, 4);
  return v;
}

TEST(DemoData, ImagesHoldTheirHeadersDatesAndWholeTracks) {
  for (int n = 0; n < kDemoCount; ++n) {
    SCOPED_TRACE(n);
    const std::uint8_t* image = kTrialDemos[n].image;
    EXPECT_EQ(I32(image), kDemoSeeds[n]);
    EXPECT_EQ(image[4], kDemoSpeedValue);
    EXPECT_EQ(image[5], kDemoSpeedValue);
    EXPECT_EQ(image[6], kRuleLimited);
    const std::uint8_t* settings = image + 8;
    EXPECT_EQ(settings[0], kDemoPlayers[n]);
    EXPECT_EQ(settings[2], kDemoSpeedLevel);
    EXPECT_EQ(I32(settings + 4), kDemoSeeds[n]);
    EXPECT_EQ(settings[8], 1) << "LIMITED";
    EXPECT_EQ(settings[53], 3) << "the stored value is the score";
    EXPECT_EQ(image[kDemoDateAt] | image[kDemoDateAt + 1] << 8, 2026) << "the recording's year";
    ReplayHeader h;
    ReplayRecording r;
    ASSERT_TRUE(DemoImageRead(image, h, r));
    EXPECT_EQ(h.resultValue, I32(image + 96));
    // Planned play of one long chain, not wandering: the one-player round feeds most of its 40
    // dice into one group (past 80,000), the two-player round keeps a chain going through its
    // dice (past 400,000).
    EXPECT_GT(h.resultValue, n == 0 ? 80000 : 400000);
    EXPECT_EQ(r.seed, kDemoSeeds[n]);
    // The tracks are whole: frames past a saved replay's 5,400 come through.
    EXPECT_EQ(std::memcmp(r.tracks[0], image + kDemoHeaderBytes, kRecordFrames), 0);
    EXPECT_EQ(std::memcmp(r.tracks[1], image + kDemoHeaderBytes + kRecordFrames, kRecordFrames), 0);
    int late = 0, second = 0;
    for (int f = kSavedFrames; f < kRecordFrames; ++f) late += r.tracks[0][f] != 0;
    for (int f = 0; f < kRecordFrames; ++f) second += r.tracks[1][f] != 0;
    // The one-player round has fed all its dice long before; the two-player one plays on.
    if (n == 1) EXPECT_GT(late, 0) << "player 1 plays past 5,400 frames";
    EXPECT_EQ(second > 0, kDemoPlayers[n] == 2) << "player 2 plays only in the second";
  }
}

TEST(DemoData, SchedulesNameTheirListsEntriesOnTheField) {
  for (int n = 0; n < kDemoCount; ++n) {
    SCOPED_TRACE(n);
    const TrialDemo& d = kTrialDemos[n];
    EXPECT_EQ(d.spawnCount, kDemoSpawnEntries[n]);
    int due = 0;
    for (int f = 0; f < kDemoScheduleFrames; ++f) {
      const DemoSpawn* s = DemoSpawnDue(d, f);
      if (s == nullptr) continue;
      ++due;
      EXPECT_LT(s->x, 7);
      EXPECT_LT(s->y, 7);
      EXPECT_LT(s->row, 4);
      EXPECT_LT(s->column, 6);
    }
    EXPECT_GT(due, 0);
    EXPECT_LE(due, d.spawnCount);
    EXPECT_EQ(DemoSpawnDue(d, -1), nullptr);
    EXPECT_EQ(DemoSpawnDue(d, kDemoScheduleFrames), nullptr);
  }
  // A schedule byte past its list is no entry.
  std::vector<std::uint8_t> schedule(kDemoScheduleFrames);
  schedule[5] = 3, schedule[6] = 2;
  const DemoSpawn list[2] = {{1, 2, 3, 4}, {5, 6, 0, 1}};
  const TrialDemo made{kTrialDemos[0].image, schedule.data(), list, 2};
  EXPECT_EQ(DemoSpawnDue(made, 5), nullptr);
  ASSERT_NE(DemoSpawnDue(made, 6), nullptr);
  EXPECT_EQ(DemoSpawnDue(made, 6)->x, 5);
}

TEST(DemoData, AnImageWhoseHeaderTheGameNeverWritesIsRefused) {
  struct Case {
    int at;
    std::uint8_t value;
  } const cases[] = {{4, 0}, {6, 2}, {8 + 2, 6}, {8 + 26, 60}, {8 + 53, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    std::vector<std::uint8_t> image(kTrialDemos[0].image, kTrialDemos[0].image + kDemoBytes);
    image[c.at] = c.value;
    ReplayHeader h;
    h.seed = 77;
    ReplayRecording r;
    EXPECT_FALSE(DemoImageRead(image.data(), h, r));
    EXPECT_EQ(h.seed, 77) << "left as it was";
  }
}

}  // namespace
