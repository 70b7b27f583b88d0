// The package reader on packages from the writer: members of every size come back byte for byte,
// names are found with ASCII case folded, damaged packages and members are refused, an unknown name
// ends the module; and the package that the build links into this test opens from its own bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/scheduler.h"
#include "table/engine/io/package.h"
#include "table/engine/tests/deflate_streams.h"
#include "tools/ppkpack/ppk_writer.h"

// The array is declared without a length, so its size has to come from a symbol of its own. C
// linkage keeps both names as plain symbols.
extern "C" const unsigned char kTestPackage[];
extern "C" const unsigned kTestPackage_size;

namespace {

using Bytes = std::vector<uint8_t>;
using platform::kernel::runConsole;

// Runs the body on a console thread (the reader's media lock is a kernel semaphore) and gives the
// run's result with what it printed.
struct ConsoleRun {
  // 0 when the body came to its end, or the exit code when the module ended inside it, as with the
  // 1 that a missing name gives.
  int result;
  std::string printed;
};
// A failed ASSERT inside the body leaves just the body: the run still gives 0, and the test goes
// on after the call with the failure noted.
ConsoleRun InConsole(const std::function<void()>& body) {
  testing::internal::CaptureStderr();
  int result = runConsole([&] {
    body();
    return 0;
  });
  return {result, testing::internal::GetCapturedStderr()};
}

// Reads four bytes, lowest first. The top byte is made unsigned before its shift, because as an
// int a value of 0x80 or more would move into the sign bit. No bounds are checked, so at + 3 must
// lie inside the image.
uint32_t ReadU32(const Bytes& image, size_t at) {
  return uint32_t(image[at] | image[at + 1] << 8 | image[at + 2] << 16 | uint32_t(image[at + 3]) << 24);
}
// The inverse of ReadU32: the cases below use it to put a wrong offset or size into a finished
// image.
void WriteU32(Bytes& image, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + i] = uint8_t(value >> (8 * i));
}

// Copies the member's bytes out, since the PackageFile that gives them is destroyed on return.
// Load's own result goes to the optional pointer: 1 for success, 0 for a member that does not
// inflate.
Bytes Loaded(const Package& package, const char* name, int* result = nullptr) {
  PackageFile file;
  int r = file.Load(package, name);
  if (result) *result = r;
  return Bytes(file.GetData(), file.GetData() + file.GetSize());
}

int OpenImage(Package& package, const Bytes& image) { return package.Open(image.data(), image.data() + image.size()); }

TEST(Package, MembersOfEverySizeLoadByteForByte) {
  // Two different kinds of generated data are joined into one member, so a single stream has to
  // carry both across the 1 MiB.
  Bytes big = inflatetest::Text(512 * 1024, 3);
  Bytes noise = inflatetest::Noise(512 * 1024, 4);
  big.insert(big.end(), noise.begin(), noise.end());  // 1 MiB
  // The sizes go from 0 bytes and 1 byte up to 1 MiB; the empty member must also load with result
  // 1.
  const std::vector<ppk::Member> members = {{"empty.bin", {}},
                                            {"one.bin", {0x5A}},
                                            {"sound/bank.tnxd", big},
                                            {"public/image/info1.gim", inflatetest::Picture(64, 32)}};
  const Bytes image = ppk::WritePackage(members);
  ConsoleRun run = InConsole([&] {
    Package package;
    ASSERT_EQ(OpenImage(package, image), 1);
    ASSERT_EQ(package.Entries().size(), members.size());
    for (const ppk::Member& member : members) {
      SCOPED_TRACE(member.name);
      int result = 0;
      EXPECT_EQ(Loaded(package, member.name.c_str(), &result), member.data);
      EXPECT_EQ(result, 1);
    }
  });
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.printed, "");
}

TEST(Package, NamesMatchWithAsciiLettersFoldedAndTheEarlierRecordWins) {
  // Record 0 is the wanted name with one letter more, so a comparison that stops at the end of the
  // wanted name would take it. Record 2 equals record 1 once case is folded, and record 3 differs
  // in one character that is not a letter.
  const Bytes image = ppk::WritePackage({{"public/image/info1.gimx", {'x'}},
                                         {"public/image/info1.gim", {'a'}},
                                         {"Public/Image/INFO1.GIM", {'b'}},
                                         {"public/image/info1_gim", {'c'}}});
  InConsole([&] {
    Package package;
    ASSERT_EQ(OpenImage(package, image), 1);
    for (const char* name : {"PUBLIC/IMAGE/INFO1.GIM", "public/image/info1.gim", "Public/Image/INFO1.GIM"}) {
      ASSERT_NE(package.Find(name), nullptr) << name;
      // The address is compared, not the content, which shows that record 1 was found and not its
      // equal, record 2.
      EXPECT_EQ(package.Find(name), &package.Entries()[1]) << name;
      EXPECT_EQ(Loaded(package, name), Bytes{'a'}) << name;
    }
    EXPECT_EQ(package.Find("public/image/info1"), nullptr);       // a prefix
    EXPECT_EQ(package.Find("public/image/info1.gim "), nullptr);  // longer
    // '.' is 0x2E and differs from 0x0E by the bit 0x20 alone, the same bit that parts upper from
    // lower case, so folding without a check for letters would match here. The escape ends before
    // 'g', which is no hexadecimal digit.
    EXPECT_EQ(package.Find("public/image/info1\x0egim"), nullptr);  // '.' is not a letter: no folding
  });
}

TEST(Package, AnUnknownNameEndsTheModule) {
  const Bytes image = ppk::WritePackage({{"public/image/info1.gim", {'a'}}});
  ConsoleRun run = InConsole([&] {
    Package package;
    OpenImage(package, image);
    // The wanted name is a prefix of the stored one. The load ends the module, so the next line is
    // reached just when the load wrongly returns.
    Loaded(package, "public/image/info1");
    ADD_FAILURE() << "the module went on";
  });
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.printed, "file is not found\n");
}

TEST(Package, AWrongMagicIsReportedAndEveryLaterLoadEndsTheModule) {
  Bytes image = ppk::WritePackage({{"a.bin", {'a'}}});
  // Byte 4 is the last one before the directory offset at byte 5, so the magic is wrong while the
  // offset stays intact.
  image[4] = '2';
  ConsoleRun run = InConsole([&] {
    Package package;
    EXPECT_EQ(OpenImage(package, image), 0);
    EXPECT_TRUE(package.Entries().empty());
    Loaded(package, "a.bin");
  });
  EXPECT_EQ(run.result, 1);
  // The first message comes from Open, which refuses the image, and the second from the load,
  // which finds no entry in the empty directory.
  EXPECT_EQ(run.printed, "package error: illegal data.\nfile is not found\n");
}

TEST(Package, AnEmptyDirectoryOpens) {
  const Bytes image = ppk::WritePackage({});
  // The header is 9 bytes long: 5 of magic and 4 of directory offset. With no members the
  // directory follows it directly.
  ASSERT_EQ(ReadU32(image, 5), 9u);
  ASSERT_EQ(ReadU32(image, 9), 0u);  // U = 0: the directory is an empty zlib stream
  Package package;
  EXPECT_EQ(OpenImage(package, image), 1);
  EXPECT_TRUE(package.Entries().empty());
}

TEST(Package, EveryStreamIsScrambledFromTheStartOfTheKey) {
  const Bytes image = ppk::WritePackage({{"a", inflatetest::Text(100, 1)}, {"b", inflatetest::Text(77, 2)}});
  Package package;
  ASSERT_EQ(OpenImage(package, image), 1);
  // Each member's first two bytes and the directory's descramble to a zlib header.
  std::vector<size_t> starts = {package.Entries()[0].offset, package.Entries()[1].offset, ReadU32(image, 5) + 4u};
  // The directory's stream starts 4 bytes after the directory offset, behind its unpacked size,
  // which is stored in the clear.
  for (size_t start : starts) {
    uint8_t header[2] = {image[start], image[start + 1]};
    package.Descramble(header, 2);
    EXPECT_EQ(header[0], 0x78) << start;
    // A zlib header read as a big-endian number is a multiple of 31: for example 0x78 0x9C is
    // 30876, or 31 times 996.
    EXPECT_EQ((header[0] * 256 + header[1]) % 31, 0) << start;
  }
  // Descrambling twice gives the first bytes back, so the same call also scrambles; the next test
  // relies on this to patch a member.
  Bytes bytes = inflatetest::Noise(100, 9), twice = bytes;
  package.Descramble(twice.data(), uint32_t(twice.size()));
  EXPECT_NE(twice, bytes);
  package.Descramble(twice.data(), uint32_t(twice.size()));
  EXPECT_EQ(twice, bytes);
}

TEST(Package, AMemberThatDoesNotInflateFailsToLoad) {
  const Bytes good = inflatetest::Text(1000, 5);
  Bytes image = ppk::WritePackage({{"good", good}, {"damaged", good}});
  Package package;
  ASSERT_EQ(OpenImage(package, image), 1);
  // Block type 3 in place of the damaged member's first block.
  const PackageEntry damaged = package.Entries()[1];
  // The key starts anew with each stream, so the third byte can be changed only by running all
  // three from the member's start through Descramble.
  uint8_t block[3] = {image[damaged.offset], image[damaged.offset + 1], image[damaged.offset + 2]};
  package.Descramble(block, 3);
  // 0x07 has its three low bits set: the last-block flag, then block type 3, which deflate
  // reserves and a decoder must reject. The two bytes before it, the zlib header, stay valid.
  block[2] = 0x07;
  package.Descramble(block, 3);
  // The package was opened before this change and still meets the damage when it loads. It reads
  // members from the caller's image, which therefore has to stay alive as long as the package is
  // used.
  image[damaged.offset + 2] = block[2];
  InConsole([&] {
    int result = -1;
    EXPECT_EQ(Loaded(package, "good", &result), good);
    EXPECT_EQ(result, 1);
    Loaded(package, "damaged", &result);
    EXPECT_EQ(result, 0);
  });
}

// A package whose directory holds these records over one real member stream.
Bytes WithRecords(const std::vector<ppk::Record>& records, const Bytes& extraDirectoryBytes = {}) {
  // The extra bytes join the directory before it is packed, so a case can end a well-formed
  // directory stream with a broken record.
  Bytes directory = ppk::DirectoryBytes(records);
  directory.insert(directory.end(), extraDirectoryBytes.begin(), extraDirectoryBytes.end());
  return ppk::AssemblePackage({ppk::PackStream({'m', 'e', 'm'})}, directory);
}

TEST(Package, DamagedPackagesAreRefusedWithAnEmptyDirectory) {
  // The record reads: offset 9, just after the header; 11 bytes packed; 3 bytes unpacked.
  const Bytes good = WithRecords({{"m", 9, 11, 3}});
  // The directory's unpacked size is stored at this offset, so the cases that change
  // directoryOffset change that size.
  const uint32_t directoryOffset = ReadU32(good, 5);
  auto changed = [&](size_t at, uint32_t value) {
    Bytes image = good;
    WriteU32(image, at, value);
    return image;
  };
  const char* const kReported = "package error: illegal data.\n";
  // Two cases turn on arithmetic. 0xFFFFFFF0 + 0x20 is 0x100000010, which cut to 32 bits is 0x10
  // and would seem to lie inside the package. Deflate expands at most about 1032 times, so 11
  // packed bytes give no more than 11352, and 11353 is refused. An empty printed text means that
  // Open fails without a message.
  const struct {
    const char* name;
    Bytes image;
    const char* printed;
  } cases[] = {
      {"the directory offset past the end", changed(5, uint32_t(good.size() - 3)), kReported},
      {"the directory offset inside the header", changed(5, 4), kReported},
      {"an unpacked directory size no stream can give", changed(directoryOffset, 0xFFFFFF00), kReported},
      {"an unpacked directory size above the directory's", changed(directoryOffset, ReadU32(good, directoryOffset) + 1),
       kReported},
      {"a name running past the directory", WithRecords({{"m", 9, 11, 3}}, {200, 0, 0, 0, 'x'}), kReported},
      {"a record cut short", WithRecords({{"m", 9, 11, 3}}, {0, 0, 0, 0, 1, 2, 3}), kReported},
      {"a member past the end", WithRecords({{"m", 9, 11, 3}, {"n", 20, 4000, 3}}), kReported},
      {"a member offset past 4 GB", WithRecords({{"m", 0xFFFFFFF0, 0x20, 3}}), kReported},
      {"a member size no stream can give", WithRecords({{"m", 9, 11, 11 * 1032 + 1}}), kReported},
      {"the header alone", Bytes(good.begin(), good.begin() + 9), kReported},
      // Only the size check keeps the directory offset from being read past the end here.
      {"a package cut inside its header", Bytes(good.begin(), good.begin() + 7), kReported},
      {"a directory that does not inflate", changed(directoryOffset, ReadU32(good, directoryOffset) - 1), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Package package;
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenImage(package, c.image), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
    EXPECT_TRUE(package.Entries().empty());
  }
  Package package;
  // The package is filled first, so that the refusals below have to empty a directory that had
  // entries.
  EXPECT_EQ(OpenImage(package, good), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(package.Open(good.data() + 10, good.data()), 0);  // the end before the start
  EXPECT_EQ(package.Open(nullptr, good.data() + good.size()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(kReported) + kReported);
  EXPECT_TRUE(package.Entries().empty());
}

TEST(Package, ThePackageLinkedIntoTheExecutableOpens) {
  // Binary mode keeps the line ends as they are in the file; the comparison is byte for byte.
  std::ifstream in(TABLE_ENGINE_TEST_MEMBER, std::ios::binary);
  const Bytes expected{std::istreambuf_iterator<char>(in), {}};
  // A file that cannot be opened gives an empty vector, which is caught here rather than as a
  // puzzling mismatch below.
  ASSERT_FALSE(expected.empty());
  InConsole([&] {
    Package package;
    ASSERT_EQ(package.Open(kTestPackage, kTestPackage + kTestPackage_size), 1);
    ASSERT_EQ(package.Entries().size(), 2u);
    EXPECT_EQ(Loaded(package, "public/text/greeting.txt"), expected);
    EXPECT_EQ(Loaded(package, "public/text/again.txt"), expected);
  });
}

}  // namespace
