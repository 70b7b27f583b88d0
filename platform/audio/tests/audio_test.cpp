// Output channels on the kernel's virtual clock: pacing of blocking output, queuing, mixing and
// bad input. Each test is a kernel run of its own.
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/errors.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace {

using platform::kernel::now;
using platform::kernel::runConsole;

TEST(AudioChannels, BlockingOutputPacesAThreadAtTheSampleRate) {
  runConsole([] {
    // The returned number is compared with 0 because the first free channel of a new run is
    // channel 0.
    const int channel = sceAudioChReserve(sce::kAudioNextChannel, 1024, sce::kAudioFormatStereo);
    EXPECT_EQ(channel, 0);
    // Stereo data is interleaved, so a block of 1024 samples per side holds 2048 values.
    std::vector<int16_t> block(1024 * 2, 100);
    std::vector<int64_t> returned;
    for (int i = 0; i < 40; ++i) {
      // The return value counts samples per side, so it is 1024 and not 2048.
      EXPECT_EQ(sceAudioOutputPannedBlocking(channel, 0x8000, 0x8000, block.data()), 1024);
      returned.push_back(now());
    }
    // The first two blocks are taken at once (one plays, one waits); from then on each call
    // returns when the previous block starts: one block of 1024 samples (23.22 ms) apart.
    EXPECT_LT(returned[1], 1000);
    const double period = 1024 * 1e6 / 44100;
    // The times are measured from one fixed return, so a rounding error in each block would add up
    // and show: at i = 39 the expected gap is 37 periods, 859,138 us, and it must still fit within
    // 20 us.
    for (int i = 2; i < 40; ++i) EXPECT_NEAR(double(returned[i] - returned[2]), (i - 2) * period, 20.0) << i;
    EXPECT_NEAR(double(returned[2]), period, 20.0);
    // Two blocks are queued when the loop ends: what is left to play.
    EXPECT_NEAR(sceAudioGetChannelRestLen(channel), 2048, 2);
    return 0;
  });
}

TEST(AudioChannels, ReserveAndConfigurationRules) {
  runConsole([] {
    EXPECT_EQ(sceAudioChReserve(3, 64, sce::kAudioFormatMono), 3);
    // Asking for a fixed number that is taken fails and does not fall back to another channel.
    EXPECT_EQ(sceAudioChReserve(3, 64, sce::kAudioFormatMono), sce::kErrorAudioChannelBusy);
    EXPECT_EQ(sceAudioChReserve(8, 64, 0), sce::kErrorAudioInvalidChannel);
    // 100 is not a multiple of 64. 65536 on the next line is one, so it is refused for its size,
    // with the same error.
    EXPECT_EQ(sceAudioChReserve(-1, 100, 0), sce::kErrorAudioOutputSampleDataSizeNotAligned);
    EXPECT_EQ(sceAudioChReserve(-1, 65536, 0), sce::kErrorAudioOutputSampleDataSizeNotAligned);
    EXPECT_EQ(sceAudioChReserve(-1, 64, 0x20), sce::kErrorAudioInvalidFormat);
    // Channel 3 is still held, so seven more reservations fill all eight and the one after them
    // has to fail.
    for (int i = 0; i < 7; ++i) EXPECT_GE(sceAudioChReserve(-1, 64, 0), 0);
    EXPECT_EQ(sceAudioChReserve(-1, 64, 0), sce::kErrorAudioNoChannelsAvailable);
    EXPECT_EQ(sceAudioChRelease(3), 0);
    EXPECT_EQ(sceAudioChRelease(3), sce::kErrorAudioChannelNotInit);
    EXPECT_EQ(sceAudioSetChannelDataLen(3, 128), sce::kErrorAudioChannelNotInit);
    // Channel 0 was taken by the loop above, so these three errors come from the arguments and not
    // from the state of the channel.
    EXPECT_EQ(sceAudioSetChannelDataLen(0, 96), sce::kErrorAudioOutputSampleDataSizeNotAligned);
    EXPECT_EQ(sceAudioChangeChannelVolume(0, 0x10000, 0), sce::kErrorAudioInvalidVolume);
    EXPECT_EQ(sceAudioChangeChannelConfig(0, 0x30), sce::kErrorAudioInvalidFormat);
    return 0;
  });
  // A new run starts with every channel free again.
  runConsole([] {
    EXPECT_EQ(sceAudioChReserve(-1, 64, 0), 0);
    return 0;
  });
}

TEST(AudioChannels, BadBufferIsRefusedAndQueuesNothing) {
  runConsole([] {
    const int channel = sceAudioChReserve(-1, 256, sce::kAudioFormatStereo);
    EXPECT_EQ(sceAudioOutputBlocking(channel, 0x8000, nullptr), sce::kErrorIllegalAddress);
    // 256 stereo samples take 1024 bytes, but only 256 bytes lie between 0x0BFFFF00 and
    // 0x0C000000. The whole block has to fit, not just its first byte.
    EXPECT_EQ(sceAudioOutputBlocking(channel, 0x8000, reinterpret_cast<void*>(0x0BFFFF00)), sce::kErrorIllegalAddress);
    EXPECT_EQ(sceAudioOutputBlocking(channel, 0x10000, reinterpret_cast<void*>(0x08800000)), sce::kErrorAudioInvalidVolume);
    // A rest of 0 shows that none of the three refused calls left a block in the queue.
    EXPECT_EQ(sceAudioGetChannelRestLen(channel), 0);
    EXPECT_EQ(sceAudioOutputBlocking(7, 0x8000, reinterpret_cast<void*>(0x08800000)), sce::kErrorAudioChannelNotInit);
    // A mono block is half the bytes of a stereo one.
    EXPECT_EQ(sceAudioChangeChannelConfig(channel, sce::kAudioFormatMono), 0);
    // 256 mono samples take 512 bytes and end exactly at 0x0C000000, which is still allowed. At
    // the stereo size the same pointer would run 512 bytes over.
    EXPECT_EQ(sceAudioOutputBlocking(channel, 0x8000, reinterpret_cast<void*>(0x0C000000 - 512)), 256);
    return 0;
  });
}

TEST(AudioChannels, ReleaseDropsWhatIsQueued) {
  runConsole([] {
    const int channel = sceAudioChReserve(-1, 4096, sce::kAudioFormatStereo);
    std::vector<int16_t> block(4096 * 2, 1);
    sceAudioOutputBlocking(channel, 0x8000, block.data());
    sceAudioOutputBlocking(channel, 0x8000, block.data());
    // Neither write has to wait, so hardly any time has passed: nearly all of the first block and
    // the whole second one are left.
    EXPECT_GT(sceAudioGetChannelRestLen(channel), 4096);
    EXPECT_EQ(sceAudioChRelease(channel), 0);
    // The same number is reserved again with another length, so a leftover of the old queue would
    // show up as a rest above 0.
    EXPECT_EQ(sceAudioChReserve(channel, 64, 0), channel);
    EXPECT_EQ(sceAudioGetChannelRestLen(channel), 0);
    return 0;
  });
}

}  // namespace

namespace {

// Returns the samples behind the 44-byte header, or nothing if the file is shorter than that. It
// uses EXPECT and explicit checks because the ASSERT macros of GoogleTest only work in functions
// that return void.
std::vector<int16_t> readWavSamples(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  std::vector<uint8_t> bytes;
  // c is an int so that EOF differs from a byte of 0xFF. A file that did not open skips the loop.
  for (int c; f && (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
  if (f) std::fclose(f);
  EXPECT_GE(bytes.size(), 44u);
  if (bytes.size() < 44) return {};
  // The size field is little-endian. The top byte is widened to unsigned first, so that a value of
  // 128 or more is not shifted into the sign bit of an int.
  const uint32_t dataSize = bytes[40] | bytes[41] << 8 | bytes[42] << 16 | uint32_t(bytes[43]) << 24;
  EXPECT_EQ(dataSize, bytes.size() - 44);
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

TEST(AudioChannels, ChannelsMixIntoOneSaturatedStream) {
  const std::string path = ::testing::TempDir() + "audio_mix.wav";
  // The options are global to the process, so a copy is kept and put back before the first ASSERT
  // that could leave the test early.
  platform::HostOptions saved = platform::hostOptions();
  platform::hostOptions().headless = true;
  platform::hostOptions().audioOut = path;
  runConsole([] {
    const int a = sceAudioChReserve(-1, 1024, sce::kAudioFormatStereo);
    const int b = sceAudioChReserve(-1, 1024, sce::kAudioFormatMono);
    std::vector<int16_t> stereo(2048), mono(1024, 30000);
    for (int i = 0; i < 1024; ++i) {
      stereo[i * 2] = 30000;
      stereo[i * 2 + 1] = -20000;
    }
    // Left: 30000 + 30000 saturates; right: -20000 + 30000 * 0x4000 / 0x8000 = -5000.
    sceAudioOutputPannedBlocking(a, 0x8000, 0x8000, stereo.data());
    // A mono sample goes to both sides, each with its own volume: 30000 on the left and 15000 on
    // the right.
    sceAudioOutputPannedBlocking(b, 0x8000, 0x4000, mono.data());
    // The 100 ms of delay let both blocks, about 23 ms each, play to their end before the run
    // finishes.
    for (int i = 0; i < 10; ++i) sceKernelDelayThread(10000);
    return 0;
  });
  sceAudioGetChannelRestLen(0);  // the next use closes the finished run's stream
  platform::hostOptions() = saved;
  const std::vector<int16_t> samples = readWavSamples(path);
  ASSERT_GT(samples.size(), 2u * 2048);
  // Both sides of the blocks are non-zero, so the first non-zero value is a left sample, and
  // stepping by 2 from it keeps left and right apart.
  size_t first = 0;
  while (first < samples.size() && samples[first] == 0) ++first;
  ASSERT_LT(first, 2u * 100) << "the blocks start at once";
  int saturated = 0, mixed = 0;
  for (size_t i = first; i + 1 < samples.size(); i += 2) {
    saturated += samples[i] == 32767;
    mixed += samples[i + 1] == -5000;
  }
  // Asking for 1000 of the 1024 samples leaves room for the two blocks to start a few samples
  // apart.
  EXPECT_GE(saturated, 1000);
  EXPECT_GE(mixed, 1000);
}

}  // namespace
