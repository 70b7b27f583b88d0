/*
 * Tests the encoder mostly by round trip: tone makes a sine, encode packs it, decodeAll plays it
 * through the platform's own Stream, and snrDb measures the loss. Block flags and VAG header
 * fields are also read straight from the bytes.
 */
#include "tools/adpcm/adpcm_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/adpcm.h"

namespace {

namespace pa = platform::audio::adpcm;

// The sine is sampled at 44100 Hz; the amplitude must stay within 16 bits.
std::vector<int16_t> tone(size_t count, double frequency, double amplitude) {
  std::vector<int16_t> pcm(count);
  for (size_t i = 0; i < count; ++i) pcm[i] = int16_t(std::lrint(amplitude * std::sin(2 * M_PI * frequency * i / 44100.0)));
  return pcm;
}

// The limit is what stops a looped sound, whose stream does not end by itself.
std::vector<int16_t> decodeAll(const std::vector<uint8_t>& data, size_t limit) {
  pa::Stream stream;
  stream.start(data.data(), uint32_t(data.size()), true);
  std::vector<int16_t> out;
  int16_t s;
  while (out.size() < limit && stream.next(&s)) out.push_back(s);
  return out;
}

// Reads as many decoded samples as the reference has, so callers check the sizes first.
double snrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < reference.size(); ++i) {
    signal += double(reference[i]) * reference[i];
    noise += (double(decoded[i]) - reference[i]) * (double(decoded[i]) - reference[i]);
  }
  // A ratio of energies: 30 dB means noise at a thousandth of the signal. The floor of 1 avoids
  // dividing by zero on an exact match.
  return 10 * std::log10(signal / std::max(noise, 1.0));
}

TEST(AdpcmEncoder, TonesDecodeCloseToTheirSource) {
  struct Case {
    double frequency, amplitude, minimumDb;
  };
  for (const Case& c : {Case{220, 30000, 30}, Case{1000, 8000, 30}, Case{5000, 20000, 20}, Case{60, 300, 25}}) {
    const std::vector<int16_t> pcm = tone(28 * 200, c.frequency, c.amplitude);
    const std::vector<int16_t> decoded = decodeAll(tools::adpcm::encode(pcm.data(), pcm.size()), pcm.size());
    ASSERT_EQ(decoded.size(), pcm.size());
    EXPECT_GT(snrDb(pcm, decoded), c.minimumDb) << c.frequency << " Hz at " << c.amplitude;
  }
}

TEST(AdpcmEncoder, FlagsMarkTheLoopOrTheEnd) {
  // 137 samples, three short of five blocks, so the last block is padded.
  const std::vector<int16_t> pcm = tone(28 * 5 - 3, 440, 10000);
  const std::vector<uint8_t> once = tools::adpcm::encode(pcm.data(), pcm.size());
  ASSERT_EQ(once.size(), 5u * 16);
  // Byte 1 of each 16-byte block holds its flags.
  for (int b = 0; b < 4; ++b) EXPECT_EQ(once[b * 16 + 1], 0) << b;
  EXPECT_EQ(once[4 * 16 + 1], pa::kFlagLoopEnd);

  const std::vector<uint8_t> looped = tools::adpcm::encode(pcm.data(), pcm.size(), 2);
  EXPECT_EQ(looped[2 * 16 + 1], pa::kFlagLoopStart | pa::kFlagRepeat);
  EXPECT_EQ(looped[4 * 16 + 1], pa::kFlagLoopEnd | pa::kFlagRepeat);
  // Played: the sound ends after its five blocks; the looped one goes on.
  EXPECT_EQ(decodeAll(once, 28 * 20).size(), 28u * 5);
  // 560 samples from 140 encoded ones can only come from repeating.
  EXPECT_EQ(decodeAll(looped, 28 * 20).size(), 28u * 20);
}

TEST(AdpcmEncoder, VagHeaderCarriesSizeRateAndName) {
  const std::vector<uint8_t> blocks(64, 0);
  const std::vector<uint8_t> vag = tools::adpcm::vagFile(blocks, 22050, "beep");
  ASSERT_EQ(vag.size(), 48u + 64);
  EXPECT_EQ(std::string(vag.begin(), vag.begin() + 4), "VAGp");
  EXPECT_EQ(vag[15], 64);
  EXPECT_EQ((vag[18] << 8) | vag[19], 22050);
  // The zero padding after the name ends this string.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&vag[32])), "beep");
}

}  // namespace
