// The music player and the wave channels on the console's threads and virtual clock, with PCM
// RIFF pieces (which the platform decoder plays like ATRAC3) and VAG samples. The wave library's
// blocking output is wrapped to record each block's channel, level and length.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/tests/audio_test_support.h"
#include "platform/audio/wave.h"
#include "sound/engine/tests/sound_engine_fixture.h"
#include "tools/adpcm/adpcm_encoder.h"

namespace {

struct Block {
  int channel;
  int level;
  int samples;
  int64_t time;
};
std::vector<Block> gBlocks;
int gSampleCount[8];

}  // namespace

extern "C" int __real__Z21sceWaveAudioSetSampleii(int channel, int samples);
extern "C" int __wrap__Z21sceWaveAudioSetSampleii(int channel, int samples) {
  gSampleCount[channel & 7] = samples;
  return __real__Z21sceWaveAudioSetSampleii(channel, samples);
}
extern "C" int __real__Z25sceWaveAudioWriteBlockingiiiPKv(int channel, int left, int right, const void* block);
extern "C" int __wrap__Z25sceWaveAudioWriteBlockingiiiPKv(int channel, int left, int right, const void* block) {
  if (block != nullptr) {
    gBlocks.push_back({channel, left, gSampleCount[channel & 7], platform::kernel::now()});
  }
  return __real__Z25sceWaveAudioWriteBlockingiiiPKv(channel, left, right, block);
}

namespace {

class MusicPlayer : public SoundEngineFixture {
 protected:
  // A stereo piece of `frames` samples.
  static std::vector<uint8_t> piece(int frames) {
    return audio_test::pcmWave(std::vector<int16_t>(size_t(frames) * 2, 3000), 2);
  }
  void runPlayer(const std::function<void()>& body) {
    platform::kernel::runConsole([&] {
      gBlocks.clear();
      vlibAt3SetDir("disc0:/music/");
      body();
      vlibAt3Shutdown();
      return 0;
    });
  }
  // Waits in steps of 1 ms until the state is reached; false after `limit` ms.
  static bool waitState(int state, int limit = 20000) {
    for (int i = 0; i < limit; ++i) {
      if (vlibAt3StreamGetState() == state) return true;
      sceKernelDelayThread(1000);
    }
    return false;
  }
  static std::vector<int> levels(int channel) {
    std::vector<int> out;
    for (const Block& b : gBlocks) {
      if (b.channel == channel) out.push_back(b.level);
    }
    return out;
  }
};

TEST_F(MusicPlayer, FilePlaysThroughStartingPlayingAndIdle) {
  writeFile("music/a.at3", piece(44100));  // about 176 KB: more than the stream ring
  runPlayer([&] {
    for (uint8_t streaming : {0, 1}) {
      gBlocks.clear();
      vlibAt3StreamFile("a.at3", 127, 0, streaming);
      EXPECT_EQ(vlibAt3StreamGetState(), 2);
      ASSERT_TRUE(waitState(1));
      const int64_t started = platform::kernel::now();
      ASSERT_TRUE(waitState(0));
      const double seconds = double(platform::kernel::now() - started) / 1e6;
      EXPECT_NEAR(seconds, 1.0, 0.1) << int(streaming);
      // Pieces alternate between the players: the first goes to player 1, the next to player 0.
      const int channel = streaming ? 0 : 1;
      const std::vector<int> out = levels(channel);
      ASSERT_FALSE(out.empty());
      EXPECT_EQ(out.front(), 32768);  // volume 127 plays at unity
      EXPECT_TRUE(levels(1 - channel).empty());
      int samples = 0;
      for (const Block& b : gBlocks) samples += b.samples;
      EXPECT_GE(samples, 44100 - 1024) << int(streaming);
    }
  });
}

TEST_F(MusicPlayer, NewPieceStartsInTheOtherPlayerWhileTheOldOneFades) {
  writeFile("music/long.at3", piece(44100 * 4));
  writeFile("music/next.at3", piece(44100 * 4));
  runPlayer([&] {
    vlibAt3StreamFile("long.at3", 127, 0, 0);
    ASSERT_TRUE(waitState(1));
    sceKernelDelayThread(200000);
    const int64_t switched = platform::kernel::now();
    vlibAt3StreamFile("next.at3", 64, 0, 0);
    ASSERT_TRUE(waitState(1));
    // The old piece fades out over about 60 frames, well before its own end.
    sceKernelDelayThread(2000000);
    int64_t lastLoud = 0;
    for (const Block& b : gBlocks) {
      if (b.channel == 1 && b.level > 0) lastLoud = b.time;
    }
    const double fade = double(lastLoud - switched) / 1e6;
    EXPECT_NEAR(fade, 60 / 59.94, 0.15);
    const std::vector<int> old = levels(1);
    for (size_t i = 1; i < old.size(); ++i) {
      if (old[i - 1] < 32768) { EXPECT_LT(old[i], old[i - 1]); }
    }
    ASSERT_FALSE(levels(0).empty());
    EXPECT_EQ(levels(0).front(), 64 * 32768 / 127);
    vlibAt3StreamFadeOut(0);  // stops at the next block
    ASSERT_TRUE(waitState(0, 200));
  });
}

TEST_F(MusicPlayer, UnreadableDataEndsThePlayer) {
  writeFile("music/bad.at3", std::vector<uint8_t>(4000, 0x33));
  runPlayer([&] {
    vlibAt3StreamFile("missing.at3", 127, 0, 0);
    EXPECT_TRUE(waitState(0, 100));
    vlibAt3StreamFile("bad.at3", 127, 0, 1);
    EXPECT_TRUE(waitState(0, 100));
    static const uint8_t junk[64] = {1, 2, 3};
    vlibAt3StreamMemory(junk, sizeof junk, 127, 0);
    EXPECT_TRUE(waitState(0, 100));
    EXPECT_TRUE(gBlocks.empty());
    vlibAt3StreamMemory(nullptr, 10, 127, 0);  // nothing happens
    EXPECT_EQ(vlibAt3StreamGetState(), 0);
  });
}

TEST_F(MusicPlayer, WaveChannelsPlayFromMemoryAndFile) {
  std::vector<int16_t> pcm(28 * 100, 4000);
  const std::vector<uint8_t> vag = tools::adpcm::vagFile(tools::adpcm::encode(pcm.data(), pcm.size()), 44100, "tone");
  std::vector<int16_t> longPcm(28 * 1000, 4000);
  writeFile("se/tone.vag", tools::adpcm::vagFile(tools::adpcm::encode(longPcm.data(), longPcm.size()), 44100, "long"));
  runPlayer([&] {
    EXPECT_EQ(vlibWaveIsPlaying(8), 3);
    EXPECT_EQ(vlibWavePlayMemory(-1, vag.data(), 0, 127, 0), -1);
    EXPECT_EQ(vlibWavePlayMemory(8, vag.data(), int(vag.size()), 127, 0), -1);
    EXPECT_EQ(vlibWavePlayMemory(-1, vag.data(), int(vag.size()), 127, 0), 0);
    EXPECT_EQ(vlibWaveIsPlaying(0), 1);
    EXPECT_EQ(vlibWavePlayFile(-1, "disc0:/se/tone.vag", 100, 0), 1);  // 28000 samples: 635 ms
    EXPECT_EQ(vlibWavePlayFile(-1, "disc0:/se/none.vag", 100, 0), -1);
    sceKernelDelayThread(100000);  // 2800 samples last 63 ms
    EXPECT_EQ(vlibWaveIsPlaying(0), 0);
    EXPECT_EQ(vlibWaveIsPlaying(1), 1);
    // The finished channel 0 is taken again when a channel is chosen.
    EXPECT_EQ(vlibWavePlayMemory(-1, vag.data(), int(vag.size()), 127, 0), 0);
    vlibWaveStop(1);
    EXPECT_EQ(vlibWaveIsPlaying(1), 0);
    vlibWaveStop(0);
  });
}

}  // namespace
