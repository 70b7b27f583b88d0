/*
 * Drives the pad code frame by frame with scripted samples and checks the button words it derives.
 * Each test fills a shared sample list and runs one frame update, during which the pad code pulls
 * the list through the installed source function. The tests then look at the live pad state or at
 * the published record. Timing is counted in updates, so the number of frames run is part of each
 * expectation.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"

namespace {

std::vector<vlibPadSample> gNext;

// Hands over at most max samples and returns how many were written; an empty list gives 0, which
// is how a frame without input is played.
int Script(vlibPadSample* samples, int max) {
  int n = 0;
  for (const vlibPadSample& s : gNext) {
    if (n == max) break;
    samples[n++] = s;
  }
  return n;
}

class Pad : public ::testing::Test {
 protected:
  void SetUp() override {
    vlibPadSetSource(Script);
    vlibPadInit();
    // The suspend and loop-exit flags are global and one test changes both, so they are cleared
    // before each test.
    vlibSystemState.lastSeenSuspended = 0;
    vlibSetLoopExit(0);
  }
  void TearDown() override { vlibPadSetSource(nullptr); }
  static void Frame(std::uint32_t buttons, std::uint8_t x = 128, std::uint8_t y = 128) {
    gNext = {{buttons, x, y}};
    vlibPadFrameUpdate();
  }
};

constexpr std::uint32_t kCross = 0x4000;

}  // namespace

TEST_F(Pad, StickUpNeedsFourReadsToSetAndFourToRelease) {
  for (int i = 0; i < 3; ++i) {
    // y = 0 is the stick fully up. The first three reads must not set the direction; the fourth
    // does.
    Frame(0, 128, 0);
    EXPECT_FALSE(vlibPadGet()->held & kPadDirUp) << i;
  }
  Frame(0, 128, 0);
  EXPECT_TRUE(vlibPadGet()->held & kPadDirUp);
  EXPECT_TRUE(vlibPadGet()->pressed & kPadDirUp);
  for (int i = 0; i < 3; ++i) {
    Frame(0, 128, 16);  // 255 - 16 = 239: not above the threshold
    EXPECT_TRUE(vlibPadGet()->held & kPadDirUp) << i;
  }
  Frame(0, 128, 16);
  EXPECT_FALSE(vlibPadGet()->held & kPadDirUp);
  EXPECT_TRUE(vlibPadGet()->released & kPadDirUp);
}

TEST_F(Pad, DirectionsFollowTheAveragedStick) {
  for (int i = 0; i < 4; ++i) Frame(0, 255, 255);
  EXPECT_EQ(vlibPadGet()->held & 0x0f000000u, kPadDirRight | kPadDirDown);
  vlibPadInit();
  // Half the samples at 250, half at 128: the average 189 sets nothing.
  for (int i = 0; i < 4; ++i) {
    gNext = {{0, 250, 128}, {0, 128, 128}};
    vlibPadFrameUpdate();
  }
  EXPECT_EQ(vlibPadGet()->analogX, 189);
  EXPECT_EQ(vlibPadGet()->held, 0u);
}

TEST_F(Pad, HeldButtonRepeatsAt0_15_19_23) {
  std::vector<int> pulses;
  // The press itself pulses at frame 0, the next pulse follows after 15 frames, then one every 4:
  // 15, 19, 23.
  for (int frame = 0; frame < 24; ++frame) {
    Frame(kCross);
    if (vlibPadGet()->repeat & kCross) pulses.push_back(frame);
  }
  EXPECT_EQ(pulses, (std::vector<int>{0, 15, 19, 23}));
  Frame(0);
  EXPECT_EQ(vlibPadGet()->released, kCross);
  EXPECT_EQ(vlibPadGet()->repeat, 0u);
}

TEST_F(Pad, NoSampleLeavesTheWordsAsTheyWere) {
  Frame(kCross);
  // With no sample the words are not recomputed: pressed and repeat stay set although the button
  // did not go down again.
  gNext.clear();
  vlibPadFrameUpdate();
  EXPECT_EQ(vlibPadGet()->held, kCross);
  EXPECT_EQ(vlibPadGet()->pressed, kCross);
  EXPECT_EQ(vlibPadGet()->repeat, kCross);
}

TEST_F(Pad, PublishedRecordBlankWhileSuspendedAndMarksLoopExit) {
  Frame(kCross);
  vlibPadPublished out{};
  ASSERT_EQ(vlibPadRead(&out), 1);
  EXPECT_EQ(out.held, kCross);
  // x is in the low byte and y in the next one. While suspended the whole word is 0, not the
  // centred 128s.
  EXPECT_EQ(out.analog, 128u | (128u << 8));
  vlibSystemState.lastSeenSuspended = 1;
  Frame(kCross);
  vlibPadRead(&out);
  EXPECT_EQ(out.held, 0u);
  EXPECT_EQ(out.pressed, 0u);
  EXPECT_EQ(out.analog, 0u);
  vlibSystemState.lastSeenSuspended = 0;
  vlibSetLoopExit(1);
  Frame(0);
  vlibPadRead(&out);
  EXPECT_EQ(out.held, kPadLoopExit);
  EXPECT_EQ(vlibPadRead(nullptr), 0);
}

TEST_F(Pad, ExcludedButtonsKeepTheirRepeat) {
  // Cross is in the excluded mask, so the new timing of 2 and 1 must not reach it: it still pulses
  // at 0 and 15. The 17 frames end before the next pulse at 19.
  vlibPadSetRepeat(2, 1, kCross);
  std::vector<int> pulses;
  for (int frame = 0; frame < 17; ++frame) {
    Frame(kCross);
    if (vlibPadGet()->repeat & kCross) pulses.push_back(frame);
  }
  EXPECT_EQ(pulses, (std::vector<int>{0, 15}));
}
