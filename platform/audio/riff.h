// The RIFF WAVE container of the ATRAC decoder's data: ATRAC3 (format 0x0270), ATRAC3plus
// (an extensible format with its own sub-format id) and, so that tests and fixtures can drive the
// decoder without an ATRAC encoder, plain 16-bit PCM (format 1). Only the header is parsed; the
// sample data may follow later (streaming). Every chunk must lie inside the size the RIFF header
// gives.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::audio {

constexpr int kCodecAtrac3Plus = 0x1000;
constexpr int kCodecAtrac3 = 0x1001;
constexpr int kCodecPcm = 0;

struct RiffWave {
  int codec = kCodecPcm;
  int channels = 0;
  int sampleRate = 0;
  int blockAlign = 0;
  uint32_t fileSize = 0;    // RIFF size + 8
  uint32_t dataOffset = 0;  // of the sample data in the file
  uint32_t dataSize = 0;
  int64_t factSamples = -1;  // total samples from the "fact" chunk
  int64_t loopStart = -1;    // first loop from the "smpl" chunk, sample indices, end inclusive
  int64_t loopEnd = -1;
  std::vector<uint8_t> extradata;  // format extension, for the decoder
};

// Parses the header from the first `available` bytes: 0, or the decoder's error code
// (unknown format, bad codec parameters, or too small when the header is cut off).
int parseRiffWave(const uint8_t* data, uint32_t available, RiffWave* out);

}  // namespace platform::audio
