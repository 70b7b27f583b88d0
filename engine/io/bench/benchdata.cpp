// Writes the benchmark's disc file: a 4 MB archive of 200 text entries, packed with zlib in a "VpX"
// file, so the load inflates 4 MB. Built apart from the engine, so its working memory is the
// host's own.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "tools/archive_writer.h"
#include "tools/packed_writer.h"

namespace {

// Text-like entries that zlib compresses about threefold.
std::vector<uint8_t> entryBytes(size_t n, uint32_t seed) {
  static const char* words[] = {"tile ", "lantern ", "river ", "stone ", "ember ", "moss ", "\n", "reed "};
  std::mt19937 rng(seed);
  std::vector<uint8_t> b;
  while (b.size() < n) {
    const char* w = words[rng() % 8];
    b.insert(b.end(), w, w + std::strlen(w));
    if (rng() % 5 == 0) b.push_back(uint8_t('0' + rng() % 10));
  }
  b.resize(n);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: benchdata out.arc\n");
    return 2;
  }
  std::vector<tools::ArchiveFile> files;
  for (int i = 0; i < 200; ++i) files.push_back({"entry" + std::to_string(1000 + i), entryBytes(20972, uint32_t(i)), false});
  std::vector<uint8_t> packed = tools::writePacked(tools::writeArchive(files, false), true);
  std::ofstream(argv[1], std::ios::binary).write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
  return 0;
}
