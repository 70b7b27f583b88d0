// The console's ADPCM sample format, as the SAS voices and the wave library's VAG data carry it:
// blocks of 16 bytes, each 28 samples: a shift/filter byte (shift in the low nibble, filter in the
// high nibble), a flag byte (bit 0 loop end, bit 1 repeat, bit 2 loop start; 7 marks the end of
// the data) and 14 bytes of 4-bit values, low nibble first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::audio::adpcm {

constexpr int kBlockBytes = 16;
constexpr int kBlockSamples = 28;
constexpr uint8_t kFlagLoopEnd = 0x01;
constexpr uint8_t kFlagRepeat = 0x02;
constexpr uint8_t kFlagLoopStart = 0x04;
constexpr uint8_t kFlagEndOfData = 0x07;
constexpr int kFilters = 5;
constexpr int kMaxShift = 12;

// The last two decoded samples, which the prediction filters use.
struct History {
  int s1 = 0;
  int s2 = 0;
};

// One sample from its signed 4-bit value: (value << 12) >> shift plus the filter's prediction
// from the history (coefficients in 64ths, rounded down), saturated to 16 bits. Filters above 4
// predict nothing. Updates the history.
inline int16_t decodeSample(int value, int shift, int filter, History& h) {
  static constexpr int kCoefficients[16][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};
  const int* k = kCoefficients[filter & 15];
  int s = ((value * 4096) >> shift) + ((h.s1 * k[0] + h.s2 * k[1]) >> 6);
  s = s < -32768 ? -32768 : (s > 32767 ? 32767 : s);
  h.s2 = h.s1;
  h.s1 = s;
  return static_cast<int16_t>(s);
}

// Decodes the 28 samples of one block.
void decodeBlock(const uint8_t* block, History& h, int16_t* out);

// A voice's read position in ADPCM data: decodes block by block, follows the loop flags when
// looping is allowed, and ends at a loop end without repeat, at the end-of-data mark or at the end
// of the given size.
class Stream {
 public:
  void start(const uint8_t* data, uint32_t size, bool loop);
  void stop() { ended_ = true; }
  // The next sample; false (and no sample) once the data has ended.
  bool next(int16_t* sample) {
    if (pos_ == kBlockSamples && !loadBlock()) return false;
    *sample = samples_[pos_++];
    return true;
  }
  bool ended() const { return ended_; }

 private:
  bool loadBlock();

  const uint8_t* data_ = nullptr;
  uint32_t blocks_ = 0;
  uint32_t block_ = 0;
  int32_t loopStart_ = -1;
  uint8_t flags_ = 0;
  bool loop_ = false;
  bool started_ = false;
  bool ended_ = true;
  int pos_ = kBlockSamples;
  History history_;
  int16_t samples_[kBlockSamples] = {};
};

}  // namespace platform::audio::adpcm
