#include "tools/tnxd/tnxdtone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/adpcm/adpcm_encoder.h"
#include "tools/tnxd/tnxdwriter.h"

namespace tnxd {

namespace {
constexpr int kBlockSamples = 28;         // samples of one ADPCM block
constexpr int kNoteSamples = kToneRate / 4;  // a quarter second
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

std::vector<std::uint8_t> writeToneBank(std::vector<std::int16_t> pcm, bool loop) {
  pcm.resize((pcm.size() + kBlockSamples - 1) / kBlockSamples * kBlockSamples);
  Resource r;
  Wave w;
  w.kind = 3;
  w.rate = kToneRate;
  r.body = tools::adpcm::encode(pcm.data(), pcm.size(), loop ? 0 : -1);
  w.waveSize = std::uint32_t(r.body.size());
  w.endSample = std::int32_t(pcm.size());
  if (loop) {
    w.loopStart = 0;
    w.loopEnd = w.endSample;
  }
  r.waves = {w};
  return write(r);
}

}  // namespace tnxd
