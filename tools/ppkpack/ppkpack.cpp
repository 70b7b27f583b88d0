// ppkpack: writes a "PPKV1" package of files, each under the name given before '='.
//   ppkpack [--embed SYMBOL SOURCE.cpp] out.ppk NAME=FILE...
//   --embed  also writes SOURCE.cpp, which links the package into an executable as SYMBOL
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tools/ppkpack/ppk_writer.h"

namespace {

void WriteFile(const char* path, const void* data, size_t size) {
  std::ofstream file(path, std::ios::binary);
  file.write(static_cast<const char*>(data), std::streamsize(size));
  // Checked once after the write, which also catches a file that failed to open.
  if (!file) throw std::runtime_error(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  const char* symbol = nullptr;
  const char* sourcePath = nullptr;
  // The bound ensures that both the symbol and the source path are present before they are read.
  if (i + 2 < argc && !std::strcmp(argv[i], "--embed")) {
    symbol = argv[i + 1];
    sourcePath = argv[i + 2];
    i += 3;
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: ppkpack [--embed SYMBOL SOURCE.cpp] out.ppk NAME=FILE...\n");
    return 2;
  }
  // Moves i on to the first NAME=FILE argument.
  const char* outPath = argv[i++];
  try {
    std::vector<ppk::Member> members;
    for (; i < argc; ++i) {
      // The split is at the first '=', so a name cannot contain one but a path can: a=b=c stores
      // file b=c under the name a.
      const char* equals = std::strchr(argv[i], '=');
      if (!equals) throw std::runtime_error(std::string("not NAME=FILE: ") + argv[i]);
      std::ifstream in(equals + 1, std::ios::binary);
      if (!in) throw std::runtime_error(std::string("cannot read ") + (equals + 1));
      // Stream buffer iterators copy the raw bytes, whitespace included, and an empty file becomes
      // an empty member.
      members.push_back({std::string(argv[i], size_t(equals - argv[i])),
                         {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
    }
    // The inputs have all been read and packed in memory by now, so a bad argument or unreadable
    // file stops the run before an output is opened.
    std::vector<uint8_t> image = ppk::WritePackage(members);
    WriteFile(outPath, image.data(), image.size());
    if (sourcePath) {
      std::string source = ppk::EmbedSource(symbol, image);
      WriteFile(sourcePath, source.data(), source.size());
    }
  } catch (const std::exception& e) {
    // Failures while reading, packing or writing end with status 1, and a wrong command line with
    // 2.
    std::fprintf(stderr, "ppkpack: %s\n", e.what());
    return 1;
  }
  return 0;
}
