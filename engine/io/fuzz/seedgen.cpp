// Writes the fuzzers' seed inputs: archives (empty, stored, compressed, scrambled, 65 entries) and
// packed files (stored, compressed, wrong digest, packed archive), from the tools' writers.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/archive_writer.h"
#include "tools/packed_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Creates the directory first, so the generator can run on an empty tree; binary mode keeps the
// bytes unchanged.
void put(const std::filesystem::path& dir, const char* name, const Bytes& data) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

Bytes text(size_t n) {
  Bytes b(n);
  // The phrase is exactly 20 characters long, so the index never reaches its terminator. Every 997
  // bytes the letters shift by 0, 1 or 2: byte 0 is 's' and byte 1000 is 't'.
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t("stone river lantern "[i % 20] + (i / 997) % 3);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: seedgen archive-dir packed-dir\n");
    return 2;
  }
  std::filesystem::path arc = argv[1], vpx = argv[2];
  put(arc, "empty.arc", tools::writeArchive({}, false));
  put(arc, "stored.arc", tools::writeArchive({{"a.txt", text(300), false}, {"b.txt", text(40), false}}, false));
  put(arc, "compressed.arc", tools::writeArchive({{"c.bin", text(3000), true}, {"d.bin", {}, true}}, true));
  std::vector<tools::ArchiveFile> many;
  // Names run from n100 to n164 and sizes from 0 to 192 bytes. Every third entry asks for
  // compression, starting with the empty first one.
  for (int i = 0; i < 65; ++i) many.push_back({"n" + std::to_string(100 + i), text(size_t(i * 3)), i % 3 == 0});
  put(arc, "many.arc", tools::writeArchive(many, true));
  put(arc, "plain.bin", text(100));

  Bytes contents = text(6000);
  put(vpx, "stored.vpx", tools::writePacked(contents, false));
  put(vpx, "compressed.vpx", tools::writePacked(contents, true));
  Bytes wrong = tools::writePacked(contents, true);
  // Inverting the bits changes the byte whatever its value was, and the rest of the file stays as
  // the writer made it.
  wrong[33] ^= 0xFF;
  put(vpx, "wrong-digest.vpx", wrong);
  put(vpx, "archive.vpx", tools::writePacked(tools::writeArchive(many, true), true));
  return 0;
}
