// The SAS voice core: pitch, envelopes, end flags, saturation, routing, reverb and bad input.
#include "platform/audio/sas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "platform/audio/envelope.h"
#include "platform/audio/errors.h"
#include "platform/audio/tests/audio_test_support.h"

namespace {

using audio_test::append;
using audio_test::flatBlock;
using platform::audio::Envelope;

alignas(64) uint8_t sasCore[0x1000];

class Sas : public ::testing::Test {
 protected:
  static constexpr int kGrain = 64;
  void SetUp() override {
    __sceSasExit(sasCore);
    ASSERT_EQ(__sceSasInit(sasCore, kGrain, 32, 0, 44100), 0);
  }
  void TearDown() override { __sceSasExit(sasCore); }

  // Left channel of `samples` rendered samples.
  std::vector<int> render(int samples) {
    std::vector<int> left;
    std::vector<int16_t> grain(kGrain * 2);
    while (int(left.size()) < samples) {
      EXPECT_EQ(__sceSasCore(sasCore, grain.data()), 0);
      for (int i = 0; i < kGrain; ++i) left.push_back(grain[i * 2]);
    }
    left.resize(size_t(samples));
    return left;
  }
  // A voice on `data` at full dry volume with an envelope that is at full height from the 4th
  // sample on (attack 3 samples, sustain at the top, no decay).
  // The core reads the data while the voice plays, so the fixture keeps it.
  void start(int voice, const std::vector<uint8_t>& data, int pitch = 4096, uint32_t word1 = 0x000F,
             uint32_t word2 = 0x1FC0) {
    const std::vector<uint8_t>& kept = kept_.emplace_back(data);
    ASSERT_EQ(__sceSasSetVoice(sasCore, voice, kept.data(), int(kept.size()), 1), 0);
    ASSERT_EQ(__sceSasSetVolume(sasCore, voice, 4096, 4096, 0, 0), 0);
    ASSERT_EQ(__sceSasSetPitch(sasCore, voice, pitch), 0);
    ASSERT_EQ(__sceSasSetSimpleADSR(sasCore, voice, word1, word2), 0);
    ASSERT_EQ(__sceSasSetKeyOn(sasCore, voice), 0);
  }

 private:
  std::deque<std::vector<uint8_t>> kept_;
};

// Looping DC data: every sample 16384, so with full volume a sample's output is height >> 16.
std::vector<uint8_t> dc() {
  std::vector<uint8_t> data = flatBlock(4, 6, 0);
  append(data, flatBlock(4, 3, 0));
  return data;
}

// A ramp of 4-bit values at shift 4 (x 256), 4 blocks.
std::vector<int> rampValues() {
  std::vector<int> v;
  for (int i = 0; i < 28 * 4; ++i) v.push_back((i % 16) - 8);
  return v;
}

TEST_F(Sas, PitchSetsTheRateAgainstTheSource) {
  const std::vector<int> values = rampValues();
  const std::vector<uint8_t> data = audio_test::valueBlocks(values, 4, 1);
  struct Case {
    int pitch;
    double step;  // source samples per output sample
  };
  for (const Case& c : {Case{4096, 1.0}, Case{8192, 2.0}, Case{2048, 0.5}, Case{16384, 4.0}}) {
    start(0, data, c.pitch);
    const std::vector<int> out = render(200);
    for (int i = 3; i < 200; ++i) {
      const double at = i * c.step;
      const int k = int(at);
      if (k + 1 >= int(values.size())) break;
      // Linear interpolation between source samples; exact at whole positions.
      const int a = values[k] * 256, b = values[k + 1] * 256;
      const int expected = a + (((b - a) * int((at - k) * 4096)) >> 12);
      ASSERT_EQ(out[i], expected) << "pitch " << c.pitch << " sample " << i;
    }
  }
}

TEST_F(Sas, PitchIsClampedToItsRange) {
  const std::vector<uint8_t> data = audio_test::valueBlocks(rampValues(), 4, 1);
  start(0, data, 16384);
  const std::vector<int> top = render(20);
  start(0, data, 30000);
  EXPECT_EQ(render(20), top);
  start(0, data, 0);  // pitch 1: the position moves 1/4096 of a source sample per output sample
  const std::vector<int> slow = render(100);
  for (int i = 3; i < 100; ++i) ASSERT_EQ(slow[i], -8 * 256 + ((256 * i) >> 12)) << i;
}

TEST_F(Sas, VoiceEndsWithItsDataAndSetsItsEndFlag) {
  EXPECT_EQ(__sceSasGetEndFlag(sasCore), -1);  // nothing sounds
  std::vector<uint8_t> data = flatBlock(4, 0, 4);
  append(data, flatBlock(4, 1, 4));  // 56 samples of 1024, then the end
  start(5, data);
  EXPECT_EQ(uint32_t(__sceSasGetEndFlag(sasCore)) & (1u << 5), 0u);
  const std::vector<int> out = render(128);
  for (int i = 3; i < 56; ++i) ASSERT_EQ(out[i], 1024) << i;
  for (int i = 56; i < 128; ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_NE(uint32_t(__sceSasGetEndFlag(sasCore)) & (1u << 5), 0u);
  EXPECT_EQ(__sceSasGetEnvelopeHeight(sasCore, 5), 0);
}

// Samples until the envelope (height >> 16 in the output) first satisfies `reached`.
template <typename F>
int firstSample(const std::vector<int>& out, int from, F reached) {
  for (int i = from; i < int(out.size()); ++i)
    if (reached(out[i])) return i;
  return -1;
}

TEST_F(Sas, EnvelopePhasesReachTheirLevelsWhenTheWordsSay) {
  // Attack linear, rate 0x28: (7 << 26) >> 10 a sample. Decay rate 8 (7-bit 32): exponential,
  // (7 << 26) >> 8 / 2^30 of the height a sample, down to sustain level 7 (half). Sustain linear
  // decrease at rate 0x30: (7 << 26) >> 12 a sample.
  const uint32_t word1 = 0x2800 | 0x80 | 0x7;
  const uint32_t word2 = 0x4000 | (0x30 << 6);
  start(0, dc(), 4096, word1, word2);
  const std::vector<int> out = render(12000);

  const int64_t attackRate = (7 << 26) >> 10;
  const int attackEnd = int((Envelope::kMax + attackRate - 1) / attackRate) - 1;  // step n+1 at sample n
  EXPECT_EQ(out[0], attackRate >> 16);
  EXPECT_EQ(firstSample(out, 0, [](int v) { return v == 16384; }), attackEnd);

  const double decayPerSample = double((7 << 26) >> 8) / double(1 << 30);
  const double decaySteps = std::log(0.5) / std::log(1 - decayPerSample);
  const int decayEnd = firstSample(out, attackEnd, [](int v) { return v <= 8192; });
  EXPECT_GE(decayEnd - attackEnd, int(std::floor(decaySteps)));
  EXPECT_LE(decayEnd - attackEnd, int(std::ceil(decaySteps)) + 2);

  const int64_t sustainRate = (7 << 26) >> 12;
  const int sustainSteps = int((0x20000000 + sustainRate - 1) / sustainRate);
  EXPECT_EQ(firstSample(out, decayEnd, [](int v) { return v == 0; }), decayEnd + sustainSteps - 1 - 0)
      << "the last step below 65536 already reads 0";
}

TEST_F(Sas, ReleaseRunsToZeroAndEndsTheVoice) {
  // Bent attack at the fastest rate, sustain at the top without change; release linear rate 10
  // (7-bit 40): (7 << 26) >> 10 a sample.
  start(0, dc(), 4096, 0x800F, 0x1FC0 | 10);
  render(256);
  EXPECT_EQ(__sceSasGetEnvelopeHeight(sasCore, 0), Envelope::kMax);
  ASSERT_EQ(__sceSasSetKeyOff(sasCore, 0), 0);
  const std::vector<int> out = render(4096);
  const int64_t rate = (7 << 26) >> 10;
  const int steps = int((Envelope::kMax + rate - 1) / rate);
  EXPECT_EQ(out[0], (Envelope::kMax - rate) >> 16);
  EXPECT_GT(out[steps - 2], 0);
  EXPECT_EQ(out[steps - 1], 0);
  EXPECT_NE(uint32_t(__sceSasGetEndFlag(sasCore)) & 1u, 0u);
}

TEST_F(Sas, ExponentialReleaseAndBentAttackFollowTheirCurves) {
  // Bent attack rate 0x20 ((7 << 26) >> 8 a sample, a quarter above three quarters of the top).
  start(0, dc(), 4096, 0x8000 | 0x2000 | 0xF, 0x1FC0 | 0x20 | 8);
  const std::vector<int> attack = render(4000);
  const int64_t rate = (7 << 26) >> 8;
  const int64_t fast = (0x30000000 + rate - 1) / rate;  // steps below three quarters
  const int64_t h = fast * rate;
  const int64_t slow = (Envelope::kMax - h + rate / 4 - 1) / (rate / 4);
  EXPECT_EQ(firstSample(attack, 0, [](int v) { return v == 16384; }), int(fast + slow - 1));
  // Exponential release: each step takes height * rate / 2^30; it is still above 0 after the
  // time a linear release of the same rate would need.
  ASSERT_EQ(__sceSasSetKeyOff(sasCore, 0), 0);
  const std::vector<int> release = render(8192);
  const int64_t releaseRate = (7 << 26) >> 8;
  const double perSample = double(releaseRate) / double(1 << 30);
  const int half = firstSample(release, 0, [](int v) { return v <= 8192; });
  EXPECT_NEAR(half, std::log(0.5) / std::log(1 - perSample), 2.0);
}

TEST_F(Sas, TwoFullScaleVoicesSaturate) {
  for (int value : {7, -8}) {
    std::vector<uint8_t> data = flatBlock(value, 6, 0);
    append(data, flatBlock(value, 3, 0));
    start(0, data);
    start(1, data);
    const std::vector<int> out = render(256);
    for (int i = 3; i < 256; ++i) ASSERT_EQ(out[i], value > 0 ? 32767 : -32768) << i;
  }
}

TEST_F(Sas, MixScalesTheGivenBlockAndAddsTheVoices) {
  start(0, dc());
  render(64);
  std::vector<int16_t> block(kGrain * 2);
  for (int i = 0; i < kGrain; ++i) {
    block[i * 2] = 1000;
    block[i * 2 + 1] = -30000;
  }
  ASSERT_EQ(__sceSasCoreWithMix(sasCore, block.data(), 2048, 4096), 0);
  for (int i = 0; i < kGrain; ++i) {
    ASSERT_EQ(block[i * 2], 500 + 16384);
    ASSERT_EQ(block[i * 2 + 1], -30000 + 16384);
  }
}

TEST_F(Sas, PausedVoiceHoldsItsPlace) {
  const std::vector<int> values = rampValues();
  start(3, audio_test::valueBlocks(values, 4, 1));
  const std::vector<int> before = render(64);
  ASSERT_EQ(__sceSasSetPause(sasCore, 1u << 3, 1), 0);
  for (int v : render(128)) ASSERT_EQ(v, 0);
  ASSERT_EQ(__sceSasSetPause(sasCore, 1u << 3, 0), 0);
  const std::vector<int> after = render(16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], values[64 + i] * 256) << i;
}

TEST_F(Sas, DryAndWetRoutingAndEffectVolume) {
  start(0, dc());
  ASSERT_EQ(__sceSasSetVolume(sasCore, 0, 0, 0, 4096, 4096), 0);
  ASSERT_EQ(__sceSasRevType(sasCore, 4), 0);
  ASSERT_EQ(__sceSasRevEVOL(sasCore, 4096, 4096), 0);
  // Wet routing off: nothing reaches the output.
  for (int v : render(4096)) ASSERT_EQ(v, 0);
  ASSERT_EQ(__sceSasSetEffect(sasCore, 1, 1), 0);
  int64_t energy = 0;
  for (int v : render(8192)) energy += std::abs(v);
  EXPECT_GT(energy, 0);
  // Dry off silences a dry-only voice.
  ASSERT_EQ(__sceSasSetVolume(sasCore, 0, 4096, 4096, 0, 0), 0);
  ASSERT_EQ(__sceSasSetEffect(sasCore, 0, 1), 0);
  for (int second = 0; second < 10; ++second) render(44100);  // let the reverb tail die
  for (int v : render(1024)) ASSERT_EQ(v, 0);
}

TEST_F(Sas, EveryReverbTypeDecaysAfterAnImpulse) {
  // One full-scale block through the wet send, then silence: the tail must be audible and then die
  // away to nothing, also at the longest echo delay and a strong feedback.
  std::vector<uint8_t> impulse = flatBlock(7, 0, 0);
  append(impulse, flatBlock(0, 1, 0));
  ASSERT_EQ(__sceSasSetEffect(sasCore, 0, 1), 0);
  ASSERT_EQ(__sceSasRevEVOL(sasCore, 4096, 4096), 0);
  ASSERT_EQ(__sceSasRevParam(sasCore, 127, 100), 0);
  for (int type = 0; type <= 8; ++type) {
    ASSERT_EQ(__sceSasRevType(sasCore, type), 0);
    start(0, impulse);
    ASSERT_EQ(__sceSasSetVolume(sasCore, 0, 0, 0, 4096, 4096), 0);
    int64_t tail = 0;
    for (int v : render(44100)) tail += std::abs(v);
    EXPECT_GT(tail, 0) << "type " << type;
    std::vector<int> end;
    for (int second = 0; second < 40; ++second) end = render(44100);
    int64_t late = 0;
    for (int v : end) late += std::abs(v);
    EXPECT_EQ(late, 0) << "type " << type;
  }
}

TEST_F(Sas, NoiseChangesAtItsClock) {
  // The noise generator steps (4 | clock & 3) << (clock >> 2) / 0x20000 times a sample.
  struct Case {
    int clock, minimum, maximum;
  };
  for (const Case& c : {Case{40, 28, 33}, Case{63, 900, 1020}}) {
    start(0, dc());  // the voice's envelope and volume, then noise instead of data
    ASSERT_EQ(__sceSasSetNoise(sasCore, 0, c.clock), 0);
    ASSERT_EQ(__sceSasSetKeyOn(sasCore, 0), 0);
    const std::vector<int> out = render(1024);
    int changes = 0;
    for (int i = 4; i < 1024; ++i) changes += out[i] != out[i - 1];
    EXPECT_GE(changes, c.minimum) << c.clock;
    EXPECT_LE(changes, c.maximum) << c.clock;
  }
  EXPECT_EQ(__sceSasSetNoise(sasCore, 0, 64), sce::kErrorSasInvalidNoiseClock);
}

TEST_F(Sas, BadInputIsRefusedAndStaysSilent) {
  std::vector<uint8_t> data = dc();
  // Addresses outside the console's memory map, and sizes the blocks do not fill.
  EXPECT_EQ(__sceSasSetVoice(sasCore, 0, reinterpret_cast<void*>(0x00001000), 32, 1), sce::kErrorSasBadAddress);
  EXPECT_EQ(__sceSasSetVoice(sasCore, 0, reinterpret_cast<void*>(0x0BFFFFF0), 64, 1), sce::kErrorSasBadAddress);
  EXPECT_EQ(__sceSasSetVoice(sasCore, 0, reinterpret_cast<void*>(0x05000000), 32, 1), sce::kErrorSasBadAddress);
  EXPECT_EQ(__sceSasSetVoice(sasCore, 0, data.data(), 17, 1), sce::kErrorSasInvalidSize);
  EXPECT_EQ(__sceSasSetVoice(sasCore, 0, data.data(), 0, 1), sce::kErrorSasInvalidSize);
  EXPECT_EQ(__sceSasSetVoice(sasCore, 0, data.data(), -16, 1), sce::kErrorSasInvalidSize);
  EXPECT_EQ(__sceSasSetVoice(sasCore, 32, data.data(), 32, 1), sce::kErrorSasInvalidVoice);
  EXPECT_EQ(__sceSasSetVoice(sasCore, -1, data.data(), 32, 1), sce::kErrorSasInvalidVoice);
  // The voice has no data: key on gives silence and the voice counts as ended.
  ASSERT_EQ(__sceSasSetVolume(sasCore, 0, 4096, 4096, 0, 0), 0);
  ASSERT_EQ(__sceSasSetKeyOn(sasCore, 0), 0);
  for (int v : render(256)) ASSERT_EQ(v, 0);
  EXPECT_NE(uint32_t(__sceSasGetEndFlag(sasCore)) & 1u, 0u);

  EXPECT_EQ(__sceSasSetVolume(sasCore, 0, 4097, 0, 0, 0), sce::kErrorSasInvalidVolume);
  EXPECT_EQ(__sceSasSetVolume(sasCore, 0, 0, 0, 0, -4097), sce::kErrorSasInvalidVolume);
  EXPECT_EQ(__sceSasRevType(sasCore, 9), sce::kErrorSasRevInvalidType);
  EXPECT_EQ(__sceSasRevParam(sasCore, 128, 0), sce::kErrorSasRevInvalidDelay);
  EXPECT_EQ(__sceSasRevParam(sasCore, 0, 128), sce::kErrorSasRevInvalidFeedback);
  EXPECT_EQ(__sceSasRevEVOL(sasCore, 4097, 0), sce::kErrorSasRevInvalidVolume);
  EXPECT_EQ(__sceSasCore(sasCore, reinterpret_cast<void*>(0x00002000)), sce::kErrorSasBadAddress);
  EXPECT_EQ(__sceSasCore(sasCore + 64, data.data()), sce::kErrorSasNotInit);
  EXPECT_EQ(__sceSasInit(sasCore, kGrain, 32, 0, 44100), sce::kErrorSasAlreadyInit);
  ASSERT_EQ(__sceSasExit(sasCore), 0);
  EXPECT_EQ(__sceSasInit(sasCore, 100, 32, 0, 44100), sce::kErrorSasInvalidGrain);
  EXPECT_EQ(__sceSasInit(sasCore, 256, 33, 0, 44100), sce::kErrorSasInvalidMaxVoices);
  EXPECT_EQ(__sceSasInit(sasCore, 256, 32, 1, 44100), sce::kErrorSasInvalidOutputMode);
  EXPECT_EQ(__sceSasInit(sasCore, 256, 32, 0, 48000), sce::kErrorSasInvalidSampleRate);
  EXPECT_EQ(__sceSasInit(sasCore + 1, 256, 32, 0, 44100), sce::kErrorSasBadAddress);
}

}  // namespace
