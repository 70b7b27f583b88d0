// The package writer's layout, read back here field by field with zlib, and its command.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "table/engine/io/package_key.h"
#include "tools/ppkpack/ppk_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Assembles a little-endian word. The checked at() makes a read past the end throw and fail the
// test instead of comparing stray memory.
uint32_t U32(const Bytes& b, size_t at) {
  // The top byte is widened to unsigned first, because a value of 128 or more shifted by 24 would
  // not fit a signed int.
  return uint32_t(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | uint32_t(b.at(at + 3)) << 24);
}

// Descrambles a stream with the key, counting from its own first byte, and inflates it.
Bytes Unpack(const Bytes& image, size_t at, size_t size, size_t unpackedSize) {
  // These iterators are unchecked, so at + size must not pass the end of the image.
  Bytes stream(image.begin() + long(at), image.begin() + long(at + size));
  const auto key = PackageKey();
  for (size_t i = 0; i < stream.size(); ++i) stream[i] ^= key[i % kPackageKeySize];
  // The spare byte gives an empty member a non-empty buffer. It also exposes a stream one byte
  // longer than stated, since the result then has the wrong size; a still longer one makes
  // uncompress fail.
  Bytes out(unpackedSize + 1);
  // Goes in as the buffer's capacity and comes back as the number of bytes inflated.
  uLongf length = uLongf(out.size());
  EXPECT_EQ(uncompress(out.data(), &length, stream.data(), uLong(stream.size())), Z_OK);
  out.resize(length);
  return out;
}

TEST(PpkWriter, WritesTheLayoutFieldByField) {
  // The members cover a long run that packs well, no data at all, and five bytes too short to
  // shrink.
  const std::vector<ppk::Member> members = {
      {"public/image/info1.gim", Bytes(3000, 7)}, {"empty", {}}, {"se/bank.tnxd", {1, 2, 3, 4, 5}}};
  const Bytes image = ppk::WritePackage(members);
  ASSERT_EQ(std::string(image.begin(), image.begin() + 5), "PPKV1");
  const uint32_t directoryOffset = U32(image, 5);
  const uint32_t directorySize = U32(image, directoryOffset);
  // The directory's packed size is not stored: its stream is whatever follows the four-byte
  // unpacked size up to the end of the image.
  const Bytes directory = Unpack(image, directoryOffset + 4, image.size() - directoryOffset - 4, directorySize);
  ASSERT_EQ(directory.size(), directorySize);

  // Nine bytes come before the first stream: five of magic and four of directory offset.
  size_t at = 0, expectedOffset = 9;
  for (const ppk::Member& member : members) {
    SCOPED_TRACE(member.name);
    const uint32_t n = U32(directory, at);
    EXPECT_EQ(std::string(directory.begin() + long(at + 4), directory.begin() + long(at + 4 + n)), member.name);
    // An entry is the name's length, the name without a terminator, then three words, so n + 16
    // bytes. For "empty", n is 5, the words stand 9, 13 and 17 bytes in, and the entry takes 21.
    const uint32_t offset = U32(directory, at + 4 + n), packed = U32(directory, at + 8 + n),
                   unpacked = U32(directory, at + 12 + n);
    EXPECT_EQ(offset, expectedOffset);  // streams one after another from byte 9
    EXPECT_EQ(unpacked, member.data.size());
    EXPECT_EQ(Unpack(image, offset, packed, unpacked), member.data);
    expectedOffset = offset + packed;
    at += n + 16;
  }
  // Rules out extra entries or padding after the last member.
  EXPECT_EQ(at, directory.size());
  EXPECT_EQ(expectedOffset, directoryOffset);  // the directory follows the last stream
}

// The bytes of the string literal in an embedding source, read as the compiler reads them.
Bytes LiteralBytes(const std::string& source) {
  Bytes bytes;
  size_t at = source.find("=\n\"");
  // A quote followed by a semicolon ends the literal. Image bytes cannot imitate it, because a
  // quote among them has to be escaped.
  for (at += 3; at < source.size() && source.compare(at, 2, "\";") != 0; ++at) {
    if (source.compare(at, 3, "\"\n\"") == 0) {
      // Two here and one from the loop step over the quote, line break and quote.
      at += 2;  // one literal continues in the next
    } else if (source[at] == '\\') {
      // Three octal digits make a byte: \134 is 1 * 64 + 3 * 8 + 4 = 92, a backslash.
      bytes.push_back(uint8_t((source[at + 1] - '0') * 64 + (source[at + 2] - '0') * 8 + (source[at + 3] - '0')));
      at += 3;
    } else {
      // A bare quote would end the literal early, and bare question marks could form a trigraph
      // where the language standard still has them.
      EXPECT_NE(source[at], '"');
      EXPECT_NE(source[at], '?');
      bytes.push_back(uint8_t(source[at]));
    }
  }
  return bytes;
}

TEST(PpkWriter, EmbedSourceSpellsEveryByte) {
  Bytes image;
  // 7 shares no factor with 256, so the first 256 steps already produce each byte value once.
  for (int i = 0; i < 600; ++i) image.push_back(uint8_t(i * 7));
  // Eight more bytes make 608. They set characters that need an escape directly before digits,
  // where a shorter escape would swallow the digit.
  image.insert(image.end(), {'"', '1', '\\', '2', '?', '3', 0, '4'});
  const std::string source = ppk::EmbedSource("kPkg", image);
  EXPECT_NE(source.find("extern \"C\" const unsigned kPkg_size = 608;"), std::string::npos);
  // One element more than the size leaves room for the literal's terminating zero.
  EXPECT_NE(source.find("extern \"C\" const unsigned char kPkg[609] ="), std::string::npos);
  EXPECT_EQ(LiteralBytes(source), image);
  // A digit after an escape is a character of its own: escapes always have three digits.
  EXPECT_NE(source.find("\\0421\\1342\\0773\\0004"), std::string::npos);
}

class PpkCommand : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's directory.
    dir = std::filesystem::temp_directory_path() / ("ppkpack-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary streams close at the end of their statements, so both files are complete
    // before a command reads them.
    std::ofstream(dir / "a.txt") << "first member";
    std::ofstream(dir / "b.bin") << std::string(5000, 'b');
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  int Run(const std::string& arguments) {
    // The tests compare the status with zero and nothing else. Error output is dropped because
    // some runs are meant to fail.
    return std::system((std::string(PPKPACK) + " " + arguments + " 2>/dev/null").c_str());
  }
  Bytes Read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    // A file that was not written reads as empty, so the comparison fails without an exception.
    return Bytes{std::istreambuf_iterator<char>(in), {}};
  }

  std::filesystem::path dir;
};

TEST_F(PpkCommand, WritesThePackageOfItsNamedFiles) {
  const std::string d = dir.string() + "/";
  ASSERT_EQ(Run("--embed kPkg " + d + "pkg.cpp " + d + "out.ppk public/a.txt=" + d + "a.txt data/b.bin=" + d +
                "b.bin"),
            0);
  // The expected image comes from the library itself. This test ties the command to it, while the
  // layout is checked separately above.
  const Bytes expected = ppk::WritePackage({{"public/a.txt", Bytes{'f', 'i', 'r', 's', 't', ' ', 'm', 'e', 'm', 'b',
                                                                   'e', 'r'}},
                                            {"data/b.bin", Bytes(5000, 'b')}});
  EXPECT_EQ(Read("out.ppk"), expected);
  const Bytes source = Read("pkg.cpp");
  EXPECT_EQ(std::string(source.begin(), source.end()), ppk::EmbedSource("kPkg", expected));
}

TEST_F(PpkCommand, FailsOnAMissingFileOrAMissingName) {
  const std::string d = dir.string() + "/";
  EXPECT_NE(Run(d + "out.ppk x=" + d + "missing.txt"), 0);
  // An input without "=" has no member name, which is an error even though the file exists.
  EXPECT_NE(Run(d + "out.ppk " + d + "a.txt"), 0);
  EXPECT_NE(Run(d + "no/such/dir/out.ppk x=" + d + "a.txt"), 0);
  EXPECT_NE(Run(""), 0);
}

}  // namespace
