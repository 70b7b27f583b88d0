/*
 * Takes streams from start to release and checks what they hold on the way: stream slots, voices
 * and the position up to which data was handed over. A stream needs a sound with a buffer;
 * tonxSndWriteStrData fills that buffer, tonxWaveStrStep passes the data on, and
 * tonxSndWriteStrTerm marks its end. The slot and the voices come back once that end is reached.
 */
#include "sound/tonx/tonxwavestr.h"

#include <gtest/gtest.h>

#include <vector>

#include "sound/tonx/tests/tonx_test_support.h"
#include "sound/tonx/tonxpsp.h"
#include "sound/tonx/tonxsnd.h"
#include "sound/tonx/tonxvo.h"

namespace {

class TonxWaveStr : public TonxFixture {
 protected:
  // The tests count on these sizes: a third stream must fail, and eight free sounds mean that none
  // is in use.
  void SetUp() override { start("tonx-snd-nslot=8\ntonx-wavestr-nslot=2"); }
  void TearDown() override {
    tonxSndStopAll(0);
    // Gives the stopped sounds one update while the system is still up; the fixture's own teardown
    // has to come last.
    tonxSysUpdate(0.0f);
    TonxFixture::TearDown();
  }
  // A wave stream sound with a buffer of its own, and a stream on it started directly. The back
  // end has no voices that play streamed data, so its voices would read as ended in the first
  // update: the tests step the stream module by itself.
  int stream(int format, int channels, int rate, int* sound = nullptr) {
    const int id = tonxSndPlayWaveStream(format, channels, rate, 0);
    EXPECT_EQ(tonxSndSetStrBufCB(id, nullptr, 4096, nullptr), 1);
    if (sound != nullptr) *sound = id;
    return tonxWaveStrStart(format, channels, rate, id);
  }
  int allocatedVoices() const {
    int n = 0;
    for (int v = 0; v < tonxVoGetCount(); ++v) n += (tonxVoGetState(v) & TONX_VO_ALLOCATED) != 0;
    return n;
  }
};

TEST_F(TonxWaveStr, BadStreamsAreRefusedEachWithItsMessage) {
  const int sound = tonxSndPlayWaveStream(0, 1, 22050, 0);
  ASSERT_GE(sound, 0);
  struct Case {
    int format, channels, rate;
    const char* message;
  };
  // The sound has no buffer in any of these cases, so the order of the checks shows as well:
  // format, channels and rate are reported first.
  const Case cases[] = {{2, 1, 22050, "unsupported stream format (2)"},
                        {0, 9, 22050, "out of range stream channel (9)"},
                        {0, 0, 22050, "out of range stream channel (0)"},
                        {0, 1, 0, "out of range stream frequency (0)"},
                        {0, 1, 96000, "out of range stream frequency (96000)"},
                        {0, 1, 22050, "unset buffer"}};
  for (const Case& c : cases) {
    log.clear();
    EXPECT_EQ(tonxWaveStrStart(c.format, c.channels, c.rate, sound), -1);
    EXPECT_TRUE(log.contains(c.message)) << c.message;
  }
  EXPECT_EQ(tonxWaveStrGetFreeCount(), 2);
  EXPECT_EQ(allocatedVoices(), 0);
}

TEST_F(TonxWaveStr, MonoStreamAtHalfRateGetsHalfPitchAndOneVoicePerChannel) {
  ASSERT_GE(stream(0, 1, 22050), 0);
  EXPECT_EQ(allocatedVoices(), 1);
  int voice = -1;
  for (int v = 0; v < tonxVoGetCount(); ++v) {
    if (tonxVoGetState(v) & TONX_VO_ALLOCATED) voice = v;
  }
  EXPECT_EQ(tonxPspGetVoicePitch(voice), 0.5f);  // 2048 / 4096
  // Two channels add two voices to the first one, and both stream slots are now in use. The next
  // start fails without keeping a voice.
  ASSERT_GE(stream(3, 2, 44100), 0);
  EXPECT_EQ(allocatedVoices(), 3);
  EXPECT_EQ(stream(0, 1, 44100), -1);  // two stream slots
  EXPECT_TRUE(log.contains("empty stream slot"));
  EXPECT_EQ(allocatedVoices(), 3);
}

TEST_F(TonxWaveStr, WholeSamplesAreHandedOverAndPartialOnesWait) {
  int stereo = -1;
  const int id = stream(0, 2, 44100, &stereo);
  // Two channels of 2 bytes make 4 bytes a sample, so 1010 bytes hold 252 samples with 2 bytes
  // over. Two more bytes complete sample 253, and the offset becomes 1012.
  std::vector<uint8_t> data(1010, 7);
  ASSERT_EQ(tonxSndWriteStrData(stereo, data.data(), 1010), 1010);
  tonxWaveStrStep(0.0f);
  EXPECT_EQ(tonxWaveStrGetFeedOffset(id), 1008);  // 252 samples; the last 2 bytes wait
  tonxWaveStrStep(0.0f);
  EXPECT_EQ(tonxWaveStrGetFeedOffset(id), 1008);
  ASSERT_EQ(tonxSndWriteStrData(stereo, data.data(), 2), 2);
  tonxWaveStrStep(0.0f);
  EXPECT_EQ(tonxWaveStrGetFeedOffset(id), 1012);

  int adpcm = -1;
  const int second = stream(3, 1, 44100, &adpcm);
  ASSERT_EQ(tonxSndWriteStrData(adpcm, data.data(), 100), 100);
  // A block is 16 bytes: 100 / 16 gives 6, so 96 bytes go over and 4 wait.
  tonxWaveStrStep(0.0f);
  EXPECT_EQ(tonxWaveStrGetFeedOffset(second), 96);  // six blocks of 28 samples
}

TEST_F(TonxWaveStr, StoppedStreamIsFreedOnceEnded) {
  int sound = -1;
  const int id = stream(0, 1, 44100, &sound);
  tonxWaveStrStep(0.0f);
  EXPECT_TRUE(tonxWaveStrGetState(id) & TONX_WAVESTR_STARTED);
  // The stop alone doesn't free the stream; the step after the writer's end mark does.
  tonxWaveStrStop(id);
  tonxWaveStrStep(0.0f);
  EXPECT_EQ(tonxWaveStrGetFreeCount(), 1);  // stopped but not ended
  EXPECT_EQ(tonxSndWriteStrTerm(sound), 1);  // the writer is done and the buffer empty
  tonxWaveStrStep(0.0f);
  EXPECT_EQ(tonxWaveStrGetState(id), 0u);
  EXPECT_EQ(tonxWaveStrGetFreeCount(), 2);
  EXPECT_EQ(allocatedVoices(), 0);
}

TEST_F(TonxWaveStr, EndedStreamSoundIsFreed) {
  const int sound = tonxSndPlayWaveStream(0, 2, 44100, 0);
  ASSERT_EQ(tonxSndSetStrBufCB(sound, nullptr, 4096, nullptr), 1);
  EXPECT_STREQ(tonxSndGetName(sound), "TONX_WAVE_STR");
  tonxSysUpdate(0.0f);
  // No data was written, so the end mark finds the buffer already empty and nothing is left to
  // play.
  EXPECT_EQ(tonxSndWriteStrTerm(sound), 1);
  for (int i = 0; i < 3; ++i) tonxSysUpdate(0.0f);
  EXPECT_EQ(tonxSndGetState(sound), 0u);
  EXPECT_EQ(tonxSndGetFreeCount(), 8);  // the sound's slot went back
  EXPECT_EQ(tonxWaveStrGetFreeCount(), 2);
  EXPECT_EQ(allocatedVoices(), 0);
}

TEST_F(TonxWaveStr, PauseFollowsTheFlag) {
  const int id = stream(0, 2, 44100);
  tonxWaveStrPause(id, 1);
  EXPECT_TRUE(tonxWaveStrGetState(id) & TONX_WAVESTR_PAUSED);
  tonxWaveStrPause(id, 0);
  EXPECT_FALSE(tonxWaveStrGetState(id) & TONX_WAVESTR_PAUSED);
  // With two stream slots, 5 can't be a valid ID.
  tonxWaveStrPause(5, 1);
  EXPECT_TRUE(log.contains("tonxWaveStrPause unknown ID (5)"));
}

}  // namespace
