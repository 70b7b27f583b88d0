// Fixtures of the audio tests: hand-made ADPCM blocks and RIFF WAVE files.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace audio_test {

// One filter-0 block whose 28 samples are value << (12 - shift) (value -8..7), with flags.
inline std::vector<uint8_t> flatBlock(int value, uint8_t flags, int shift = 12) {
  std::vector<uint8_t> b(16, 0);
  b[0] = uint8_t(shift);
  b[1] = flags;
  const uint8_t nibble = uint8_t(value & 15);
  for (int i = 2; i < 16; ++i) b[i] = uint8_t(nibble | nibble << 4);
  return b;
}

// Filter-0 blocks that carry the given 4-bit values, 28 per block, at a shift.
inline std::vector<uint8_t> valueBlocks(const std::vector<int>& values, int shift, uint8_t lastFlags) {
  std::vector<uint8_t> out;
  for (size_t b = 0; b * 28 < values.size(); ++b) {
    std::vector<uint8_t> block(16, 0);
    block[0] = uint8_t(shift);
    for (int i = 0; i < 28; ++i) {
      const size_t k = b * 28 + i;
      const int v = k < values.size() ? values[k] & 15 : 0;
      block[2 + i / 2] |= uint8_t((i & 1) ? v << 4 : v);
    }
    out.insert(out.end(), block.begin(), block.end());
  }
  out[out.size() - 15] = lastFlags;
  return out;
}

inline void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) {
  out.insert(out.end(), more.begin(), more.end());
}

inline void put16(std::vector<uint8_t>& d, uint16_t v) {
  d.push_back(uint8_t(v));
  d.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& d, uint32_t v) {
  put16(d, uint16_t(v));
  put16(d, uint16_t(v >> 16));
}
inline void chunk(std::vector<uint8_t>& d, const char* id, const std::vector<uint8_t>& body) {
  d.insert(d.end(), id, id + 4);
  put32(d, uint32_t(body.size()));
  d.insert(d.end(), body.begin(), body.end());
  if (body.size() & 1) d.push_back(0);
}

// A RIFF WAVE file of 16-bit PCM, with a loop in a "smpl" chunk when loopStart >= 0.
inline std::vector<uint8_t> pcmWave(const std::vector<int16_t>& samples, int channels, int loopStart = -1,
                                    int loopEnd = -1) {
  std::vector<uint8_t> fmt;
  put16(fmt, 1);
  put16(fmt, uint16_t(channels));
  put32(fmt, 44100);
  put32(fmt, 44100u * 2 * channels);
  put16(fmt, uint16_t(2 * channels));
  put16(fmt, 16);
  std::vector<uint8_t> body;
  body.insert(body.end(), {'W', 'A', 'V', 'E'});
  chunk(body, "fmt ", fmt);
  if (loopStart >= 0) {
    std::vector<uint8_t> smpl(36, 0);
    smpl[28] = 1;
    std::vector<uint8_t> loop(24, 0);
    std::memcpy(&loop[8], &loopStart, 4);
    std::memcpy(&loop[12], &loopEnd, 4);
    smpl.insert(smpl.end(), loop.begin(), loop.end());
    chunk(body, "smpl", smpl);
  }
  std::vector<uint8_t> data(samples.size() * 2);
  std::memcpy(data.data(), samples.data(), data.size());
  chunk(body, "data", data);
  std::vector<uint8_t> file{'R', 'I', 'F', 'F'};
  put32(file, uint32_t(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

}  // namespace audio_test
