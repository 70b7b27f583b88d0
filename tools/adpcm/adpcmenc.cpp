// adpcmenc IN.wav OUT.vag [--loop START_SAMPLE]: encodes a 16-bit mono PCM WAV file into a VAG file
// of the console's ADPCM blocks at the file's sample rate, looping from the block that holds
// START_SAMPLE to the end when --loop is given.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/adpcm/adpcm_encoder.h"

namespace {

uint32_t le(const std::vector<uint8_t>& d, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t(d[at + i]) << (8 * i);
  return v;
}

// The samples and rate of a mono 16-bit PCM WAV file; false when it is not one.
bool readWav(const std::vector<uint8_t>& d, std::vector<int16_t>* pcm, uint32_t* rate) {
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
    return false;
  bool format = false;
  for (size_t at = 12; at + 8 <= d.size();) {
    const uint32_t size = le(d, at + 4, 4);
    if (size > d.size() - at - 8) return false;
    if (std::memcmp(&d[at], "fmt ", 4) == 0 && size >= 16) {
      if (le(d, at + 8, 2) != 1 || le(d, at + 10, 2) != 1 || le(d, at + 22, 2) != 16) return false;
      *rate = le(d, at + 12, 4);
      format = true;
    } else if (std::memcmp(&d[at], "data", 4) == 0 && format) {
      for (uint32_t i = 0; i + 1 < size; i += 2) pcm->push_back(int16_t(le(d, at + 8 + i, 2)));
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

// The file name without folder and extension, the VAG header's name.
std::string stem(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  return name.substr(0, name.find('.'));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--loop") == 0)) {
    std::fprintf(stderr, "usage: adpcmenc IN.wav OUT.vag [--loop START_SAMPLE]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> pcm;
  uint32_t rate = 0;
  if (!readWav(data, &pcm, &rate)) {
    std::fprintf(stderr, "%s: not a mono 16-bit PCM WAV file\n", argv[1]);
    return 1;
  }
  const int loopBlock = argc == 5 ? std::atoi(argv[4]) / 28 : -1;
  const std::vector<uint8_t> vag = tools::adpcm::vagFile(tools::adpcm::encode(pcm.data(), pcm.size(), loopBlock),
                                                         rate, stem(argv[2]));
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(vag.data()), std::streamsize(vag.size()));
  if (!out) {
    std::fprintf(stderr, "%s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
