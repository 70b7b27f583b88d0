// The wave library: paced PCM writes, draining, VAG playback on the virtual clock, bad input.
#include "platform/audio/wave.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/errors.h"
#include "platform/audio/tests/audio_test_support.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "tools/adpcm/adpcm_encoder.h"

namespace {

using platform::kernel::now;
using platform::kernel::runConsole;

TEST(Wave, BlockingWritesPaceAndANullWriteDrains) {
  runConsole([] {
    EXPECT_EQ(sceWaveInit(), 0);
    EXPECT_EQ(sceWaveAudioSetSample(0, 256), 0);
    EXPECT_EQ(sceWaveAudioSetVolume(0, 0x8000, 0x8000), 0);
    EXPECT_EQ(sceWaveAudioSetFormat(0, sce::kWaveFormatStereo), 0);
    // 256 stereo samples, so 512 values.
    std::vector<int16_t> block(512, 1000);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sceWaveAudioWriteBlocking(0, 0x8000, 0x8000, block.data()), 256);
    const int64_t before = now();
    // The first two writes return at once and each later one waits for a block to start, so 20
    // writes take 18 block lengths, about 104.5 ms.
    EXPECT_NEAR(double(before), 18 * 256 * 1e6 / 44100, 50.0);
    // The 19th block has just started and the 20th waits behind it, so more than one block is
    // left.
    EXPECT_GT(sceWaveAudioGetRestSample(0), 256);
    EXPECT_EQ(sceWaveChannelIsPlaying(0), 1);
    // A null block queues nothing and returns 0 once the channel has run empty. The volumes have
    // no effect here, but they must still be in range.
    EXPECT_EQ(sceWaveAudioWriteBlocking(0, 0, 0, nullptr), 0);
    EXPECT_EQ(sceWaveAudioGetRestSample(0), 0);
    EXPECT_EQ(sceWaveChannelIsPlaying(0), 0);
    // After draining, all 20 blocks have been played: about 116.1 ms from the start.
    EXPECT_NEAR(double(now()), 20 * 256 * 1e6 / 44100, 100.0);
    EXPECT_EQ(sceWaveExit(), 0);
    return 0;
  });
}

TEST(Wave, VagPlaysForItsLengthAtItsRate) {
  runConsole([] {
    // An ADPCM block holds 28 samples, so this fills exactly 50 blocks.
    std::vector<int16_t> pcm(28 * 50, 5000);
    // The channel keeps a pointer into this buffer and does not copy it, so the bytes must outlive
    // the lambda.
    static std::vector<uint8_t> vag;
    vag = tools::adpcm::vagFile(tools::adpcm::encode(pcm.data(), pcm.size()), 22050, "tone");
    EXPECT_EQ(sceWaveInit(), 0);
    EXPECT_EQ(sceWaveChannelSetData(5, vag.data(), int(vag.size()), 0), 0);
    EXPECT_EQ(sceWaveChannelPlay(5, 0x8000, 0x8000), 0);
    // Without the library's player running, the sound does not move on.
    sceKernelDelayThread(200000);
    EXPECT_EQ(sceWaveChannelIsPlaying(5), 1);
    // The player starts the sound from here, not from the time of the play call. The two delays
    // below add up to 66 ms and so lie on either side of its 63.5 ms.
    EXPECT_EQ(sceWaveStart(17), 0);
    // 1400 samples at 22,050 Hz: 2800 output samples, 63.5 ms.
    sceKernelDelayThread(60000);
    EXPECT_EQ(sceWaveChannelIsPlaying(5), 1);
    sceKernelDelayThread(6000);
    EXPECT_EQ(sceWaveChannelIsPlaying(5), 0);
    // Looping goes on until stopped.
    std::vector<uint8_t> looped = tools::adpcm::encode(pcm.data(), pcm.size(), 0);
    // The buffer the channel points into is replaced only after the first sound has ended, and the
    // next call points the channel at the new bytes.
    vag = tools::adpcm::vagFile(looped, 44100, "loop");
    EXPECT_EQ(sceWaveChannelSetData(5, vag.data(), int(vag.size()), 1), 0);
    EXPECT_EQ(sceWaveChannelPlay(5, 0x8000, 0x8000), 0);
    // One pass lasts 1400 / 44100 s, about 32 ms, so half a second covers some 15 passes.
    sceKernelDelayThread(500000);
    EXPECT_EQ(sceWaveChannelIsPlaying(5), 1);
    EXPECT_EQ(sceWaveChannelStop(5), 0);
    EXPECT_EQ(sceWaveChannelIsPlaying(5), 0);
    EXPECT_EQ(sceWaveStop(), 0);
    EXPECT_EQ(sceWaveExit(), 0);
    return 0;
  });
}

TEST(Wave, BadInputIsRefused) {
  runConsole([] {
    // Before the first init the arguments are fine and the missing init alone causes the error.
    EXPECT_EQ(sceWaveAudioSetSample(0, 256), sce::kErrorAudioChannelNotInit);
    EXPECT_EQ(sceWaveInit(), 0);
    EXPECT_EQ(sceWaveAudioSetSample(8, 256), sce::kErrorAudioInvalidChannel);
    EXPECT_EQ(sceWaveAudioSetSample(0, 100), sce::kErrorAudioOutputSampleDataSizeNotAligned);
    EXPECT_EQ(sceWaveAudioSetVolume(0, 0x10000, 0), sce::kErrorAudioInvalidVolume);
    EXPECT_EQ(sceWaveAudioWriteBlocking(0, 0x8000, 0x8000, reinterpret_cast<void*>(0x05000000)),
              sce::kErrorIllegalAddress);
    // A VAG header whose data size runs past the given size, or with no sample rate.
    std::vector<int16_t> pcm(28 * 4, 100);
    std::vector<uint8_t> vag = tools::adpcm::vagFile(tools::adpcm::encode(pcm.data(), pcm.size()), 44100, "x");
    // Given one byte less than the file has, the data size in the header no longer fits behind the
    // header.
    EXPECT_EQ(sceWaveChannelSetData(1, vag.data(), int(vag.size()) - 1, 0), sce::kErrorAudioInvalidFormat);
    // The rate is stored big-endian in bytes 16 to 19. 44100 is 0x0000AC44, so byte 16 is 0
    // already and clearing the other three makes the rate 0.
    vag[19] = 0;
    vag[18] = 0;
    vag[17] = 0;
    EXPECT_EQ(sceWaveChannelSetData(1, vag.data(), int(vag.size()), 0), sce::kErrorAudioInvalidFormat);
    EXPECT_EQ(sceWaveChannelSetData(1, reinterpret_cast<void*>(0x05000000), 64, 0), sce::kErrorIllegalAddress);
    // The refused calls above must not leave data behind, so there is nothing to play.
    EXPECT_EQ(sceWaveChannelPlay(1, 0x8000, 0x8000), sce::kErrorAudioChannelNotReserved);
    EXPECT_EQ(sceWaveExit(), 0);
    // The first exit brought the user count to 0, so a second one has no init to match.
    EXPECT_EQ(sceWaveExit(), sce::kErrorAudioChannelNotInit);
    return 0;
  });
}

}  // namespace

namespace {

// Returns an empty vector if the file is missing or too short; the size check in the test then
// fails.
std::vector<int16_t> readWav(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::vector<uint8_t> bytes;
  for (int c; f && (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
  if (f) std::fclose(f);
  if (bytes.size() < 44) return {};
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

TEST(Wave, ChannelVolumeScalesPcmAndVagMixesIn) {
  const std::string path = ::testing::TempDir() + "wave_mix.wav";
  platform::HostOptions saved = platform::hostOptions();
  platform::hostOptions().headless = true;
  platform::hostOptions().audioOut = path;
  static std::vector<uint8_t> vag;
  runConsole([] {
    sceWaveInit();
    sceWaveStart(17);
    // VAG data at 44,100 Hz: 20 blocks of 8192, looping.
    std::vector<uint8_t> blocks;
    // Value 2 at shift 0 decodes to 2 << 12 = 8192. Flags 6 on the first block and 3 on the last
    // mark the loop.
    for (int b = 0; b < 20; ++b) audio_test::append(blocks, audio_test::flatBlock(2, b == 0 ? 6 : (b == 19 ? 3 : 0), 0));
    vag = tools::adpcm::vagFile(blocks, 44100, "dc");
    sceWaveChannelSetData(3, vag.data(), int(vag.size()), 1);
    // Half volume on the right makes 4096 of the 8192, so swapped sides would be noticed.
    sceWaveChannelPlay(3, 0x8000, 0x4000);
    // PCM at channel volume one half.
    sceWaveAudioSetSample(1, 4096);
    sceWaveAudioSetVolume(1, 0x4000, 0x4000);
    std::vector<int16_t> block(4096 * 2, 20000);
    sceWaveAudioWriteBlocking(1, 0x8000, 0x8000, block.data());
    // The PCM block lasts about 93 ms, so the run ends in the middle of it, after some 2646
    // samples. That is why the count below asks for 2000 and not 4096.
    sceKernelDelayThread(60000);
    return 0;
  });
  sceWaveChannelIsPlaying(0);  // the next use closes the finished run's stream
  platform::hostOptions() = saved;
  const std::vector<int16_t> samples = readWav(path);
  ASSERT_GT(samples.size(), 2u * 2000);
  int both = 0;
  // Both sides must match in the same frame: PCM gives 20000 / 2 = 10000 on each, and the VAG adds
  // 8192 on the left and 4096 on the right.
  for (size_t i = 0; i + 1 < samples.size(); i += 2) both += samples[i] == 10000 + 8192 && samples[i + 1] == 10000 + 4096;
  EXPECT_GT(both, 2000);
}

}  // namespace
