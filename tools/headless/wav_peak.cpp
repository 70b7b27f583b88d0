#include "tools/headless/wav_peak.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace headless {

int PeakAfter(const std::string& wavPath, int vcount) {
  std::ifstream in(wavPath, std::ios::binary);
  std::vector<char> header(44);
  if (!in.read(header.data(), 44)) return -1;
  std::uint32_t rate;
  std::uint16_t channels;
  std::memcpy(&channels, &header[22], 2);
  std::memcpy(&rate, &header[24], 4);
  const std::streamoff first = std::streamoff(double(vcount) / 59.94 * rate) * channels * 2;
  in.seekg(44 + first);
  std::vector<std::int16_t> samples(std::size_t(rate / 10) * channels);
  in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2));
  int peak = 0;
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
  return peak;
}

}  // namespace headless
