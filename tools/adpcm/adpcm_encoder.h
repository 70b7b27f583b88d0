// Encoder from 16-bit PCM to the console's ADPCM blocks (28 samples in 16 bytes), for test fixtures
// and the demo disc's sounds. Each block takes the filter and shift that decode closest to the
// input, decoding exactly as the console does, so errors do not accumulate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools::adpcm {

// Encodes `count` samples (the last block padded with silence). With loopStartBlock >= 0 the data
// loops: that block carries the loop-start flag and the last block loop end with repeat; otherwise
// the last block carries loop end without repeat, which ends the sound.
std::vector<uint8_t> encode(const int16_t* pcm, size_t count, int loopStartBlock = -1);

// One block with a chosen filter and shift (values clamped to what 4 bits hold), for tests that
// need a particular block.
std::vector<uint8_t> encodeBlock(const int16_t* pcm28, int filter, int shift, uint8_t flags, int* history1,
                                 int* history2);

// The same data as a VAG file: the "VAGp" header (big-endian sizes and sample rate) and the blocks.
std::vector<uint8_t> vagFile(const std::vector<uint8_t>& blocks, uint32_t sampleRate, const std::string& name);

}  // namespace tools::adpcm
