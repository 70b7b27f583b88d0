// vpxpack: writes a packed file of one input file.
//   vpxpack [-s] in out     -s  store the contents uncompressed
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/packed_writer.h"

int main(int argc, char** argv) {
  bool compress = true;
  int i = 1;
  // The option counts only as the first argument; i then indexes the input path.
  if (i < argc && !std::strcmp(argv[i], "-s")) {
    compress = false;
    ++i;
  }
  if (argc - i != 2) {
    std::fprintf(stderr, "usage: vpxpack [-s] in out\n");
    // Status 2 means wrong usage, 1 a file that failed.
    return 2;
  }
  std::ifstream in(argv[i], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vpxpack: cannot read %s\n", argv[i]);
    return 1;
  }
  // The whole input is in memory before the output is opened and truncated.
  std::vector<uint8_t> contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<uint8_t> out = tools::writePacked(contents, compress);
  std::ofstream file(argv[i + 1], std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  // A failed open leaves the stream failed too, so this one test covers both.
  if (!file) {
    std::fprintf(stderr, "vpxpack: cannot write %s\n", argv[i + 1]);
    return 1;
  }
  return 0;
}
