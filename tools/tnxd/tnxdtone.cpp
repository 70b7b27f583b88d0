#include "tools/tnxd/tnxdtone.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "tools/adpcm/adpcm_encoder.h"
#include "tools/tnxd/tnxdwriter.h"

namespace tnxd {

namespace {
constexpr int kBlockSamples = 28;         // samples of one ADPCM block
constexpr int kNoteSamples = kToneRate / 4;  // a quarter second
constexpr std::uint32_t kStreamKbps = 132;   // a bit rate the ATRAC3 codec (not ATRAC3plus) takes
constexpr std::size_t kStreamFrameSamples = 1024;  // samples of one ATRAC3 frame

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(v >> (8 * k)));
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void tag(std::vector<std::uint8_t>& out, const char* id, std::uint32_t size) {
  out.insert(out.end(), id, id + 4);
  put32(out, size);
}
}  // namespace

void addTone(std::vector<std::int16_t>& pcm, int at, int samples, double hz, double amplitude, double tail) {
  if (pcm.size() < std::size_t(at + samples)) pcm.resize(std::size_t(at + samples));
  for (int i = 0; i < samples; ++i) {
    const double attack = std::min(1.0, i / 220.0);
    const double fall = 1.0 - (1.0 - tail) * i / samples;
    const double v = pcm[std::size_t(at + i)] +
                     amplitude * attack * fall * std::sin(2 * std::numbers::pi * hz * i / kToneRate);
    pcm[std::size_t(at + i)] = std::int16_t(std::clamp(v, -32000.0, 32000.0));
  }
}

std::vector<std::int16_t> arpeggio(double rootHz) {
  static const int kSteps[4] = {0, 4, 7, 12};
  std::vector<std::int16_t> pcm;
  for (int k = 0; k < 4; ++k)
    addTone(pcm, k * kNoteSamples, kNoteSamples, rootHz * std::pow(2.0, kSteps[k] / 12.0), 6000, 0.5);
  return pcm;
}

namespace {

// A bank of the one wave `w` of `samples` samples at the tone rate, looping whole when `loop`, with
// `body` as its body.
std::vector<std::uint8_t> oneWaveBank(Wave w, std::size_t samples, bool loop, std::vector<std::uint8_t> body) {
  Resource r;
  w.rate = kToneRate;
  w.endSample = std::int32_t(samples);
  if (loop) {
    w.loopStart = 0;
    w.loopEnd = w.endSample;
  }
  r.waves = {w};
  r.body = std::move(body);
  return write(r);
}

}  // namespace

std::vector<std::uint8_t> writeToneBank(std::vector<std::int16_t> pcm, bool loop) {
  pcm.resize((pcm.size() + kBlockSamples - 1) / kBlockSamples * kBlockSamples);
  Wave w;
  w.kind = 3;
  std::vector<std::uint8_t> adpcm = tools::adpcm::encode(pcm.data(), pcm.size(), loop ? 0 : -1);
  w.waveSize = std::uint32_t(adpcm.size());
  return oneWaveBank(w, pcm.size(), loop, std::move(adpcm));
}

std::vector<std::uint8_t> waveFile(const std::vector<std::int16_t>& pcm, bool loop) {
  // Whole frames of silence after the samples, as a real ATRAC3 stream is made of whole frames:
  // the decoder's count of frames left would not count a part of one.
  const std::size_t frames = (pcm.size() + kStreamFrameSamples - 1) / kStreamFrameSamples;
  const std::uint32_t dataBytes = std::uint32_t(frames * kStreamFrameSamples * 2);
  constexpr std::uint32_t kSampleChunk = 36 + 24;  // the chunk's fields and one loop
  std::vector<std::uint8_t> out;
  tag(out, "RIFF", 4 + 8 + 16 + (loop ? 8 + kSampleChunk : 0) + 8 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  tag(out, "fmt ", 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kToneRate);
  put32(out, kToneRate * 2);  // bytes a second
  put16(out, 2);              // bytes a frame
  put16(out, 16);             // bits a sample
  if (loop) {
    tag(out, "smpl", kSampleChunk);
    for (int k = 0; k < 7; ++k) put32(out, 0);  // maker, product, period, key, tune, format, offset
    put32(out, 1);                              // loops
    put32(out, 0);                              // extra bytes
    put32(out, 0);                              // loop id
    put32(out, 0);                              // forward
    put32(out, 0);                              // first sample
    put32(out, std::uint32_t(pcm.size() - 1));  // last sample, inclusive
    put32(out, 0);                              // fraction
    put32(out, 0);                              // play count: endless
  }
  tag(out, "data", dataBytes);
  for (std::int16_t v : pcm) put16(out, std::uint16_t(v));
  out.resize(out.size() + dataBytes - pcm.size() * 2, 0);
  return out;
}

std::vector<std::uint8_t> writeStreamBank(const std::vector<std::int16_t>& pcm, bool loop) {
  Wave w;
  w.kind = 4;
  w.bitRate = kStreamKbps;
  std::vector<std::uint8_t> stream = waveFile(pcm, loop);
  w.streamSize = std::uint32_t(stream.size());
  return oneWaveBank(w, pcm.size(), loop, std::move(stream));
}

}  // namespace tnxd
