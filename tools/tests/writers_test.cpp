// The writers' own contract: names, order and header fields. Round trips through the engine's
// readers are in engine/io's tests.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "engine/io/md5.h"
#include "engine/io/vlibarchive.h"
#include "tools/archive_writer.h"
#include "tools/packed_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Names compare as unsigned bytes: 0x42 for B, 0x61 for a, 0x62 for b, then 0xC3 for the accented
// name, which signed chars would put first.
TEST(ArchiveWriter, DirectoryIsInByteOrder) {
  Bytes arc = tools::writeArchive(
      {{"b", {1}, false}, {"\xC3\xA9t\xC3\xA9", {2}, false}, {"B", {3}, false}, {"a", {4}, false}}, false);
  const char* expected[] = {"B", "a", "b", "\xC3\xA9t\xC3\xA9"};
  for (int i = 0; i < 4; ++i) {
    // Entry i sits at 16 * (i + 1), because the directory's 16-byte entries start 16 bytes in. Its
    // first word is the name's offset from the start of the archive and its second is the data's.
    const uint8_t* e = arc.data() + 16 * (i + 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(arc.data() + vlibReadLe32(e)), expected[i]);
    EXPECT_EQ(vlibReadLe32(e + 4) % 64, 0u) << "entry data starts on a cache line";
  }
}

TEST(ArchiveWriter, RefusesNamesTheReaderCannotFind) {
  EXPECT_THROW(tools::writeArchive({{"dir/x", {}, false}}), std::invalid_argument);
  EXPECT_THROW(tools::writeArchive({{"", {}, false}}), std::invalid_argument);
  // A repeated name is refused even when the contents and the flag differ.
  EXPECT_THROW(tools::writeArchive({{"x", {}, false}, {"x", {1}, true}}), std::invalid_argument);
}

TEST(PackedWriter, HeaderCarriesSizesAndDigest) {
  Bytes text(10000);
  // A five-byte cycle is sure to shrink, while the generator's bytes are not. The fixed seed keeps
  // runs alike, and the third case shows that asking for compression can still give a payload no
  // smaller than the contents.
  for (size_t i = 0; i < text.size(); ++i) text[i] = uint8_t("abcab"[i % 5]);
  Bytes noise(10000);
  std::mt19937 rng(1);
  for (auto& b : noise) b = uint8_t(rng());
  struct Case { const Bytes* contents; bool compress; bool expectCompressed; };
  Case cases[] = {{&text, true, true}, {&text, false, false}, {&noise, true, false}};
  for (auto& c : cases) {
    Bytes out = tools::writePacked(*c.contents, c.compress);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{'V', 'p', 'X', 0}));
    uint32_t packed = vlibReadLe32(out.data() + 8), unpacked = vlibReadLe32(out.data() + 12);
    EXPECT_EQ(unpacked, c.contents->size());
    EXPECT_EQ(out.size(), tools::kPackedHeaderBytes + packed);
    EXPECT_EQ(packed < unpacked, c.expectCompressed);
    uint8_t digest[16];
    vlibMd5Digest(c.contents->data(), c.contents->size(), digest);
    // Bytes 32 to 47 hold the digest of the unpacked contents, so it is the same for both text
    // cases.
    EXPECT_EQ(Bytes(out.begin() + 32, out.begin() + 48), Bytes(digest, digest + 16));
  }
}

}  // namespace
