// Writes the fuzz seeds: packages from the writer (members of several shapes, stored and
// compressed, an empty package) and zlib streams of every block kind, valid and damaged.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "table/engine/tests/deflate_streams.h"
#include "tools/ppkpack/ppk_writer.h"

namespace {

using inflatetest::Bytes;

// Builds each seed in memory and writes it to its own file, packages into the first directory and
// compressed streams into the second. The results are chained through one flag, so the first
// failed write stops the later ones and the program ends with 1; a wrong argument count ends it
// with 2.
bool Write(const std::filesystem::path& file, const Bytes& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: table_engine_seedgen PACKAGE_DIR INFLATE_DIR\n");
    return 2;
  }
  const std::filesystem::path packages = argv[1], streams = argv[2];
  using namespace inflatetest;
  std::vector<ppk::Member> members(1);
  members[0] = {"a", {'x'}};
  bool ok = Write(packages / "one-byte", ppk::WritePackage(members));
  members = {{"public/image/info1.gim", Picture(16, 8)}, {"se/bank.tnxd", Runs(1500, 2)}, {"DATA/TEXT.BIN", Text(900, 3)}};
  // The same three members are packed with differing last arguments, so the package reader meets
  // the same directory names over different member data.
  ok = ok && Write(packages / "empty", ppk::WritePackage({})) &&
            Write(packages / "members", ppk::WritePackage(members)) &&
            Write(packages / "stored", ppk::WritePackage(members, 0)) &&
            Write(packages / "fast", ppk::WritePackage(members, 1));

  std::vector<std::pair<std::string, Bytes>> shapes;
  shapes.emplace_back("empty", Bytes());
  shapes.emplace_back("text", Text(1000, 5));
  shapes.emplace_back("picture", Picture(32, 16));
  shapes.emplace_back("runs", Runs(2000, 6));
  shapes.emplace_back("noise", Noise(300, 7));
  // Z_FIXED rules out dynamic codes, Z_HUFFMAN_ONLY finds no matches, and Z_RLE only matches at
  // distance 1, which the decoder copies on a path of its own. The names tell the setting, not the
  // block kind: zlib picks the cheapest block, so tiny data under "dynamic" can still come out
  // fixed.
  const struct {
    const char* name;
    int level, strategy;
  } kinds[] = {{"stored", 0, Z_DEFAULT_STRATEGY}, {"fixed", 9, Z_FIXED},     {"dynamic", 9, Z_DEFAULT_STRATEGY},
               {"huffman", 9, Z_HUFFMAN_ONLY},    {"rle", 9, Z_RLE},          {"fast", 1, Z_DEFAULT_STRATEGY}};
  // Five shapes times six kinds give 30 files, named like "rle-runs".
  for (const auto& [shape, data] : shapes)
    for (const auto& kind : kinds)
      ok = ok && Write(streams / (std::string(kind.name) + "-" + shape), Deflate(data, kind.level, kind.strategy));
  const std::vector<Symbol> endOnly = {Symbol{256}};
  // Two literals come first because a match may not reach back past the start of the output;
  // symbol 257 is the shortest length, 3 bytes.
  const std::vector<Symbol> match = {Symbol{'a'}, Symbol{'b'}, Symbol{257, 1}, Symbol{256}};
  ok = ok && Write(streams / "dynamic-small", ZlibWrap(Dynamic::Small().Write().bytes)) &&
       Write(streams / "stored-then-fixed", ZlibWrap(FixedBlock(StoredBlock("", false), endOnly).bytes)) &&
       Write(streams / "fixed-match", ZlibWrap(FixedBlock(BitWriter(), match).bytes));
  if (!ok) {
    std::fprintf(stderr, "table_engine_seedgen: cannot write the seeds\n");
    return 1;
  }
  return 0;
}
