/*
 * Turns 16-byte ADPCM blocks into 16-bit samples, one block at a time as playback asks for them.
 * start only records the data and marks the sample buffer as used up, so the first next() call
 * makes loadBlock decode block 0; the prediction history runs on from block to block, also across
 * a loop jump.
 */
#include "platform/audio/adpcm.h"

namespace platform::audio::adpcm {

void decodeBlock(const uint8_t* block, History& h, int16_t* out) {
  static constexpr int kCoefficients[16][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};
  const int shift = block[0] & 15;
  const int k0 = kCoefficients[block[0] >> 4][0];
  const int k1 = kCoefficients[block[0] >> 4][1];
  int s1 = h.s1, s2 = h.s2;
  for (int i = 0; i < kBlockSamples; ++i) {
    const int byte = block[2 + i / 2];
    const int nibble = (i & 1) ? byte >> 4 : byte & 15;
    const int value = nibble >= 8 ? nibble - 16 : nibble;
    // Shift 2 with nibble 9 gives value -7 and -28672 >> 2 = -7168; filter 1 with s1 = 640 adds
    // 640 * 60 >> 6 = 600, so s = -6568.
    int s = ((value * 4096) >> shift) + ((s1 * k0 + s2 * k1) >> 6);
    s = s < -32768 ? -32768 : (s > 32767 ? 32767 : s);
    s2 = s1;
    s1 = s;
    out[i] = static_cast<int16_t>(s);
  }
  h.s1 = s1;
  h.s2 = s2;
}

void Stream::start(const uint8_t* data, uint32_t size, bool loop) {
  data_ = data;
  blocks_ = size / kBlockBytes;
  block_ = 0;
  loopStart_ = -1;
  flags_ = 0;
  loop_ = loop;
  started_ = false;
  ended_ = data == nullptr || blocks_ == 0;
  pos_ = kBlockSamples;
  history_ = {};
}

// Moves past the block just played (following its loop-end flag) and decodes the next one.
bool Stream::loadBlock() {
  if (ended_) return false;
  if (started_) {
    if (!(flags_ & kFlagLoopEnd)) {
      ++block_;
    } else if ((flags_ & kFlagRepeat) && loop_ && loopStart_ >= 0) {
      block_ = static_cast<uint32_t>(loopStart_);
    } else {
      ended_ = true;
      return false;
    }
  }
  if (block_ >= blocks_) {
    ended_ = true;
    return false;
  }
  const uint8_t* b = data_ + size_t{block_} * kBlockBytes;
  flags_ = b[1];
  // Tested before the loop-start bit, which 7 also contains, so the end mark never moves
  // loopStart_ and its block is not decoded.
  if (flags_ == kFlagEndOfData) {
    ended_ = true;
    return false;
  }
  if (flags_ & kFlagLoopStart) loopStart_ = static_cast<int32_t>(block_);
  decodeBlock(b, history_, samples_);
  started_ = true;
  pos_ = 0;
  return true;
}

}  // namespace platform::audio::adpcm
