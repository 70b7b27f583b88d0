#include "platform/audio/adpcm.h"

namespace platform::audio::adpcm {

void decodeBlock(const uint8_t* block, History& h, int16_t* out) {
  const int shift = block[0] & 15;
  const int filter = block[0] >> 4;
  for (int i = 0; i < kBlockSamples; ++i) {
    const int byte = block[2 + i / 2];
    const int nibble = (i & 1) ? byte >> 4 : byte & 15;
    out[i] = decodeSample(nibble >= 8 ? nibble - 16 : nibble, shift, filter, h);
  }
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
