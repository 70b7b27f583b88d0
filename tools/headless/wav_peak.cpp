#include "tools/headless/wav_peak.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace headless {

namespace {

// The samples (channels interleaved) in the tenth of a second after a vertical blank count, the
// channel count and the rate; false when the file cannot be read.
bool Window(const std::string& wavPath, int vcount, std::vector<std::int16_t>* out, std::uint16_t* channels,
            std::uint32_t* rate) {
  std::ifstream in(wavPath, std::ios::binary);
  std::vector<char> header(44);
  if (!in.read(header.data(), 44)) return false;
  std::memcpy(channels, &header[22], 2);
  std::memcpy(rate, &header[24], 4);
  if (*channels == 0) return false;
  const std::streamoff first = std::streamoff(double(vcount) / 59.94 * *rate) * *channels * 2;
  in.seekg(44 + first);
  out->assign(std::size_t(*rate / 10) * *channels, 0);
  in.read(reinterpret_cast<char*>(out->data()), std::streamsize(out->size() * 2));
  return true;
}

}  // namespace

int PeakAfter(const std::string& wavPath, int vcount) {
  std::vector<std::int16_t> samples;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  if (!Window(wavPath, vcount, &samples, &channels, &rate)) return -1;
  int peak = 0;
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
  return peak;
}

int ToneAfter(const std::string& wavPath, int vcount, double hertz) {
  std::vector<std::int16_t> samples;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  if (!Window(wavPath, vcount, &samples, &channels, &rate)) return -1;
  // The sine's amplitude from the window's correlation with it, the window tapered (Hann) so that
  // louder tones a few semitones away leak little into it.
  const double step = 2 * M_PI * hertz / rate;
  const std::size_t count = samples.size() / channels;
  double re = 0, im = 0, weights = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(count - 1));
    re += w * samples[i * channels] * std::cos(step * double(i));
    im += w * samples[i * channels] * std::sin(step * double(i));
    weights += w;
  }
  return weights > 0 ? int(2 * std::hypot(re, im) / weights) : -1;
}

std::vector<int> NotesHeard(const std::string& wavPath, int from, int to, const std::vector<int>& hertz, int floor) {
  std::vector<int> heard;
  for (int v = from; v + 6 <= to; v += 6) {
    int best = 0, level = floor;
    for (int hz : hertz)
      if (int a = ToneAfter(wavPath, v, hz); a > level) best = hz, level = a;
    if (best && (heard.empty() || heard.back() != best)) heard.push_back(best);
  }
  return heard;
}

int LoudSamples(const std::string& wavPath, int level) {
  std::ifstream in(wavPath, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int loud = 0;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
    const int v = std::int16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8);
    loud += std::abs(v) > level ? 1 : 0;
  }
  return loud;
}

}  // namespace headless
