// arcpack: writes an archive from files, each entry named by its file's base name.
//   arcpack [-c] [-p] out.arc file...
//   -c  compress every entry with LZSS    -p  plain: leave the archive unscrambled
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/archive_writer.h"

int main(int argc, char** argv) {
  bool compress = false, scrambled = true;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (!std::strcmp(argv[i], "-c")) compress = true;
    else if (!std::strcmp(argv[i], "-p")) scrambled = false;
    else break;
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: arcpack [-c] [-p] out.arc file...\n");
    return 2;
  }
  const char* outPath = argv[i++];
  try {
    std::vector<tools::ArchiveFile> files;
    for (; i < argc; ++i) {
      std::ifstream in(argv[i], std::ios::binary);
      if (!in) throw std::runtime_error(std::string("cannot read ") + argv[i]);
      files.push_back({std::filesystem::path(argv[i]).filename().string(),
                       {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
                       compress});
    }
    std::vector<uint8_t> out = tools::writeArchive(std::move(files), scrambled);
    std::ofstream file(outPath, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    if (!file) throw std::runtime_error(std::string("cannot write ") + outPath);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "arcpack: %s\n", e.what());
    return 1;
  }
  return 0;
}
