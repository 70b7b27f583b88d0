/*
 * Encodes by exhaustive search. encode cuts the PCM into blocks, tries each filter and shift pair
 * through quantise on a copy of the decoder history, then runs the winner again on the real
 * history and packs it. Each block starts from the history the one before it left, so blocks must
 * be encoded in order. encodeBlock skips the search and takes the caller's pair; vagFile puts a
 * 48-byte header before finished blocks.
 */
#include "tools/adpcm/adpcm_encoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/audio/adpcm.h"

namespace tools::adpcm {
namespace pa = platform::audio::adpcm;
namespace {

// Weights in 64ths of the last two decoded samples, hence the shift by 6 in quantise.
constexpr int kCoefficients[5][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};

// Chooses the 4-bit values of one block for a filter and shift; returns the squared error and
// leaves the history as the decoder will have it.
int64_t quantise(const int16_t* pcm, int filter, int shift, pa::History& h, uint8_t* values) {
  int64_t error = 0;
  for (int i = 0; i < pa::kBlockSamples; ++i) {
    const int prediction = (h.s1 * kCoefficients[filter][0] + h.s2 * kCoefficients[filter][1]) >> 6;
    const int64_t wanted = int64_t(pcm[i]) - prediction;
    // A value stands for value * 4096 / 2^shift; adding 2048 rounds to the nearest. A difference
    // of 1000 gives 4 at shift 4, but 8 at shift 5, which is clamped to 7.
    const int value = int(std::clamp<int64_t>((wanted * (int64_t(1) << shift) + 2048) >> 12, -8, 7));
    const int16_t decoded = pa::decodeSample(value, shift, filter, h);
    error += (int64_t(decoded) - pcm[i]) * (int64_t(decoded) - pcm[i]);
    // Keeps the two's complement nibble: -3 is stored as 13.
    values[i] = uint8_t(value & 15);
  }
  return error;
}

void pack(const uint8_t* values, int filter, int shift, uint8_t flags, uint8_t* block) {
  block[0] = uint8_t(filter << 4 | shift);
  block[1] = flags;
  // The earlier sample of each pair goes into the low nibble.
  for (int i = 0; i < 14; ++i) block[2 + i] = uint8_t(values[i * 2] | values[i * 2 + 1] << 4);
}

}  // namespace

std::vector<uint8_t> encodeBlock(const int16_t* pcm28, int filter, int shift, uint8_t flags, int* history1,
                                 int* history2) {
  pa::History h{*history1, *history2};
  uint8_t values[pa::kBlockSamples];
  quantise(pcm28, filter, shift, h, values);
  std::vector<uint8_t> block(pa::kBlockBytes);
  pack(values, filter, shift, flags, block.data());
  *history1 = h.s1;
  *history2 = h.s2;
  return block;
}

std::vector<uint8_t> encode(const int16_t* pcm, size_t count, int loopStartBlock) {
  // Rounds up, so 29 samples take 2 blocks; empty input still gets one block to carry the end
  // flag.
  const size_t blocks = std::max<size_t>(1, (count + pa::kBlockSamples - 1) / pa::kBlockSamples);
  std::vector<uint8_t> out(blocks * pa::kBlockBytes);
  pa::History history;
  for (size_t b = 0; b < blocks; ++b) {
    int16_t input[pa::kBlockSamples] = {};
    for (int i = 0; i < pa::kBlockSamples && b * pa::kBlockSamples + i < count; ++i)
      input[i] = pcm[b * pa::kBlockSamples + i];
    int64_t best = std::numeric_limits<int64_t>::max();
    int bestFilter = 0, bestShift = 0;
    for (int filter = 0; filter < pa::kFilters; ++filter) {
      for (int shift = 0; shift <= pa::kMaxShift; ++shift) {
        // Each trial needs a fresh copy, as quantise changes the history it is given.
        pa::History h = history;
        uint8_t values[pa::kBlockSamples];
        const int64_t error = quantise(input, filter, shift, h, values);
        // On equal errors the lower filter, then the lower shift, stays chosen.
        if (error < best) {
          best = error;
          bestFilter = filter;
          bestShift = shift;
        }
      }
    }
    uint8_t flags = 0;
    if (loopStartBlock >= 0 && b == size_t(loopStartBlock)) flags |= pa::kFlagLoopStart | pa::kFlagRepeat;
    // Added to the flags above, so a loop of only the last block carries start, end and repeat
    // together.
    if (b + 1 == blocks) flags |= pa::kFlagLoopEnd | (loopStartBlock >= 0 ? pa::kFlagRepeat : 0);
    uint8_t values[pa::kBlockSamples];
    quantise(input, bestFilter, bestShift, history, values);
    pack(values, bestFilter, bestShift, flags, &out[b * pa::kBlockBytes]);
  }
  return out;
}

std::vector<uint8_t> vagFile(const std::vector<uint8_t>& blocks, uint32_t sampleRate, const std::string& name) {
  std::vector<uint8_t> file(48 + blocks.size(), 0);
  std::memcpy(file.data(), "VAGp", 4);
  auto put = [&file](size_t at, uint32_t v) {
    // Most significant byte first: 22050 is written as 00 00 56 22.
    for (int i = 0; i < 4; ++i) file[at + i] = uint8_t(v >> (24 - 8 * i));
  };
  put(4, 0x20);
  put(12, uint32_t(blocks.size()));
  put(16, sampleRate);
  // Longer names are cut to 16 bytes; shorter ones end in the zeros the file was filled with.
  std::memcpy(file.data() + 32, name.data(), std::min<size_t>(name.size(), 16));
  std::copy(blocks.begin(), blocks.end(), file.begin() + 48);
  return file;
}

}  // namespace tools::adpcm
