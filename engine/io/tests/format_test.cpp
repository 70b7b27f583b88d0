// The file formats on their own: MD5, the zlib piece wrapper, scrambling, LZSS and archive
// directory checks, written by the tools and read by the engine's routines.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/io/md5.h"
#include "engine/io/vlibarchive.h"
#include "engine/io/vlibpacked.h"
#include "engine/io/vlibzip.h"
#include "tools/archive_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string hex(const uint8_t* d, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  // The high four bits come first, so the byte 0x90 gives "90", the usual written order of a
  // digest.
  for (size_t i = 0; i < n; ++i) s += {digits[d[i] >> 4], digits[d[i] & 15]};
  return s;
}

std::string md5(const std::string& text) {
  uint8_t digest[16];
  vlibMd5Digest(text.data(), text.size(), digest);
  return hex(digest, 16);
}

Bytes randomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  // Keeps the low eight bits of each draw. The C++ standard fixes the mt19937 sequence, so a given
  // seed yields the same bytes with any standard library.
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

// Text-like data with repeats at many distances, which the LZSS and zlib both compress.
Bytes textBytes(size_t n, uint32_t seed) {
  static const char* words[] = {"tile ", "lantern ", "river ", "stone ", "ember ", "\n", "  "};
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    const char* w = words[rng() % 7];
    b.insert(b.end(), w, w + std::strlen(w));
  }
  // Whole words are appended until at least n bytes are there, so the last one may overshoot and
  // is cut here. With n of 0 the loop never runs and the result is empty.
  b.resize(n);
  return b;
}

TEST(Md5, KnownDigestsAcrossBlockBoundaries) {
  EXPECT_EQ(md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  std::string digits;
  // Eight rounds of ten digits make 80 bytes: one full 64-byte MD5 block and 16 bytes over.
  for (int i = 0; i < 8; ++i) digits += "1234567890";
  EXPECT_EQ(md5(digits), "57edf4a22be3c955ac49da2e2107b67a");
  // MD5 pads with one marker byte and an eight-byte length. 55 + 1 + 8 = 64 still fits one block,
  // while 56 forces a second. 63, 64 and 65 step across the block size itself.
  struct { size_t n; const char* digest; } cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"}, {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"}, {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"}};
  for (auto& c : cases) EXPECT_EQ(md5(std::string(c.n, 'a')), c.digest) << c.n;
}

// Zip jobs over memory, and over read/write functions that record the pieces they see.
std::vector<int32_t> gPieces;
Bytes gSink;
// Returning the full count tells the job that the piece was taken. The pieces and bytes pile up in
// globals across calls, so a test has to clear both before it starts a job with this function.
int32_t recordWrite(const void* src, int32_t count) {
  gPieces.push_back(count);
  auto p = static_cast<const uint8_t*>(src);
  gSink.insert(gSink.end(), p, p + count);
  return count;
}
int32_t shortWrite(const void*, int32_t count) { return count - 1; }
// Zero bytes read means the source has ended, so a job reading through this sees an empty input.
int32_t emptyRead(void*, int32_t) { return 0; }

Bytes compress(const Bytes& in) {
  // A very short input gives a stream longer than itself, because the framing outweighs the data,
  // so the output needs room beyond the input size.
  Bytes out(in.size() + 1024);
  vlibZipJob job;
  job.source = in.data();
  job.sourceLength = int32_t(in.size());
  job.destination = out.data();
  job.destinationSize = int32_t(out.size());
  // ASSERT macros return void and cannot be used in a function that returns a value. A failure
  // here is therefore only recorded, and the code below still runs with whatever result holds.
  EXPECT_EQ(vlibZipCompress(&job), 1);
  out.resize(size_t(job.result));
  return out;
}

TEST(Zip, RoundTripThroughMemory) {
  // Output moves in pieces of 1024 bytes, so 1023 and 1024 sit on either side of one full piece.
  // 200000 is 195 pieces and a rest of 320.
  for (size_t n : {size_t(1), size_t(1023), size_t(1024), size_t(5000), size_t(200000)}) {
    Bytes plain = textBytes(n, uint32_t(n));
    Bytes packed = compress(plain);
    // The destination has exactly n bytes, so a job whose output just fills it must still succeed.
    Bytes back(n);
    vlibZipJob job;
    job.source = packed.data();
    job.sourceLength = int32_t(packed.size());
    job.destination = back.data();
    job.destinationSize = int32_t(back.size());
    ASSERT_EQ(vlibZipDecompress(&job), 1) << n;
    EXPECT_EQ(job.result, int32_t(n));
    EXPECT_EQ(back, plain);
  }
}

TEST(Zip, EmptySourceCompressesToAValidStream) {
  vlibZipJob job;
  job.read = emptyRead;
  gPieces.clear();
  gSink.clear();
  job.write = recordWrite;
  ASSERT_EQ(vlibZipCompress(&job), 1);
  EXPECT_GT(job.result, 0);
  // With no data the stream holds framing alone, which is why it is neither empty nor as long as
  // 16 bytes.
  EXPECT_LT(job.result, 16);
  Bytes out(16);
  vlibZipJob back;
  back.source = gSink.data();
  back.sourceLength = int32_t(gSink.size());
  back.destination = out.data();
  // The destination has room although nothing should arrive, so a result of 0 comes from the
  // stream and not from a full buffer.
  back.destinationSize = 16;
  EXPECT_EQ(vlibZipDecompress(&back), 1);
  EXPECT_EQ(back.result, 0);
}

TEST(Zip, OutputOfWholePiecesHasNoEmptyRest) {
  Bytes plain = textBytes(3 * 1024, 7);
  Bytes packed = compress(plain);
  gPieces.clear();
  gSink.clear();
  vlibZipJob job;
  job.source = packed.data();
  job.sourceLength = int32_t(packed.size());
  job.write = recordWrite;
  ASSERT_EQ(vlibZipDecompress(&job), 1);
  // 3072 bytes are exactly three pieces. A final flush that called the write function with nothing
  // left would add a fourth entry of 0 and fail this comparison.
  EXPECT_EQ(gPieces, (std::vector<int32_t>{1024, 1024, 1024}));
  EXPECT_EQ(gSink, plain);
}

TEST(Zip, FailuresReturnZero) {
  Bytes plain = textBytes(4000, 3);
  Bytes packed = compress(plain);
  Bytes out(plain.size());

  vlibZipJob shortTaker;  // a write function that takes fewer bytes than offered
  shortTaker.source = packed.data();
  shortTaker.sourceLength = int32_t(packed.size());
  shortTaker.write = shortWrite;
  EXPECT_EQ(vlibZipDecompress(&shortTaker), 0);

  vlibZipJob truncated;  // no progress without input
  truncated.source = packed.data();
  truncated.sourceLength = int32_t(packed.size() / 2);
  truncated.destination = out.data();
  truncated.destinationSize = int32_t(out.size());
  EXPECT_EQ(vlibZipDecompress(&truncated), 0);

  vlibZipJob tooSmall;  // more output than the destination holds is refused, not written
  // The plain text is 4000 bytes, the buffer 3908 and the size given to the job 3900. The last
  // eight bytes are a guard, and they must still hold 0xEE after the refusal.
  Bytes small(plain.size() - 100 + 8, 0xEE);
  tooSmall.source = packed.data();
  tooSmall.sourceLength = int32_t(packed.size());
  tooSmall.destination = small.data();
  tooSmall.destinationSize = int32_t(small.size()) - 8;
  EXPECT_EQ(vlibZipDecompress(&tooSmall), 0);
  for (size_t i = small.size() - 8; i < small.size(); ++i) EXPECT_EQ(small[i], 0xEE);
}

TEST(Scramble, DescrambleRestoresTheArchiveAtAnyAlignmentAndSize) {
  // The sizes lie around the places where behaviour can change: the bare four-byte magic, the
  // 128-byte block, and 1023 against 1024, where size / 1024 and with it the seed goes from 0 to
  // 1.
  for (int32_t size : {4, 15, 16, 127, 128, 129, 300, 1023, 1024, 5000}) {
    for (size_t offset : {size_t(0), size_t(1), size_t(3)}) {
      Bytes plain = randomBytes(size_t(size), uint32_t(size));
      // Descrambling recognises its result by the magic at the front, so random data without it
      // would not be accepted.
      std::memcpy(plain.data(), kVlibArchiveMagic, 4);
      Bytes buffer(offset + size_t(size));
      std::copy(plain.begin(), plain.end(), buffer.begin() + offset);
      tools::scramble(buffer.data() + offset, size_t(size));
      // Shows that scrambling really changed the front. Otherwise the comparison below could pass
      // on data that was never scrambled.
      ASSERT_NE(std::memcmp(buffer.data() + offset, kVlibArchiveMagic, 4), 0);
      EXPECT_EQ(vlibArchiveDescramble(buffer.data() + offset, size), 1);
      EXPECT_TRUE(std::equal(plain.begin(), plain.end(), buffer.begin() + offset)) << size;
    }
  }
}

TEST(Scramble, PlainDataIsNeverTakenForScrambled) {
  // Every seed (sizes 0, 1024, ..., 255 * 1024 cover all 256): an archive that is already plain
  // stays untouched, so the second test after the loader's descrambling does nothing.
  for (int32_t k = 0; k < 256; ++k) {
    // The 16 extra bytes leave room for an archive header even when k is 0, and they do not alter
    // size / 1024, so the seed still follows k.
    int32_t size = k * 1024 + 16;
    Bytes plain(size_t(size), 0x41);
    std::memcpy(plain.data(), kVlibArchiveMagic, 4);
    Bytes copy = plain;
    EXPECT_EQ(vlibArchiveDescramble(copy.data(), size), 0);
    EXPECT_EQ(copy, plain);
  }
  // Three bytes cannot hold the four-byte magic, so the answer has to be 0 without reading a
  // fourth. The null pointer and the zero length below are turned down in the same way.
  uint8_t tiny[3] = {'V', 'O', 'R'};
  EXPECT_EQ(vlibArchiveDescramble(tiny, 3), 0);
  EXPECT_EQ(vlibArchiveDescramble(nullptr, 16), 0);
  EXPECT_EQ(vlibArchiveDescramble(tiny, 0), 0);
}

TEST(Scramble, TheSizeSeedsTheKeystream) {
  Bytes a(1024, 0), b(2048, 0);
  std::memcpy(a.data(), kVlibArchiveMagic, 4);
  std::memcpy(b.data(), kVlibArchiveMagic, 4);
  tools::scramble(a.data(), a.size());
  tools::scramble(b.data(), b.size());
  // Both buffers begin with the same 16 plain bytes, so a difference here can only come from the
  // seed. By the rule worked below, byte 0 becomes 0xfe for 1024 bytes and 0xff for 2048.
  EXPECT_NE(std::memcmp(a.data(), b.data(), 16), 0);
  // Descrambled as if it had the other size, the test does not recognise it.
  Bytes c(b.begin(), b.begin() + 1024);
  // The seed for 1024 bytes is 0x5c, so byte 0 gives 0xff ^ (0x5c + 0x4c = 0xa8) = 0x57, which is
  // not the 'V' (0x56) of the magic.
  EXPECT_EQ(vlibArchiveDescramble(c.data(), 1024), 0);
}

// Known answers worked from the rule, not from our writer: with a = (size / 1024 + 0x5b) mod 256,
// byte k descrambles to p = c ^ (a + phrase[k mod 27]) and a becomes (a ^ p) + 0x3d, all mod 256.
// Byte 0 here: a = 0x5b, 'L' = 0x4c, 0x5b + 0x4c = 0xa7, 0xf1 ^ 0xa7 = 0x56 'V'; then
// a = (0x5b ^ 0x56) + 0x3d = 0x4a. Byte 1: 0xe4 ^ (0x4a + 'a' 0x61 = 0xab) = 0x4f 'O'.
TEST(Scramble, KnownAnswerAcrossABlockAndThePhraseEnd) {
  // 272 bytes: two whole 128-byte blocks, a rest, and ten turns of the phrase.
  Bytes scrambled = {
      0xf1, 0xe4, 0xe2, 0x8f, 0xa5, 0xee, 0x25, 0x68, 0x5c, 0xd8, 0x2d, 0x62, 0x96, 0xe8, 0xcb, 0x5c,
      0xc2, 0x7e, 0xed, 0xf0, 0x4b, 0x2f, 0x52, 0x33, 0x08, 0x12, 0xff, 0xa3, 0xfa, 0x71, 0xce, 0xc4,
      0x68, 0xca, 0x70, 0x6a, 0xc1, 0xa9, 0xa8, 0xa4, 0xbc, 0xa5, 0x9e, 0xd6, 0x9b, 0xd9, 0x88, 0x26,
      0x47, 0x30, 0x16, 0xe4, 0x8f, 0xe2, 0x91, 0xa3, 0xc9, 0x63, 0xfe, 0x2c, 0x49, 0xdf, 0xc1, 0xe7,
      0x0a, 0x4f, 0x32, 0x2c, 0x76, 0x29, 0x4b, 0x15, 0x6d, 0x53, 0x6a, 0x0b, 0x39, 0x51, 0x28, 0x2a,
      0x65, 0x11, 0x96, 0xcf, 0x7a, 0xfb, 0xdf, 0x37, 0x43, 0x74, 0x47, 0x72, 0x12, 0x44, 0x3a, 0xcb,
      0xfb, 0x96, 0xf8, 0x6f, 0x1a, 0x80, 0xde, 0x89, 0xe5, 0x3b, 0x61, 0x5c, 0x57, 0x01, 0xfa, 0x68,
      0x17, 0x7c, 0x12, 0x30, 0x78, 0x4b, 0x39, 0x46, 0x0c, 0x63, 0x2a, 0x99, 0xe3, 0xdf, 0x03, 0x8f,
      0x34, 0x6f, 0x0e, 0x08, 0x55, 0x29, 0x59, 0x47, 0x19, 0xd7, 0x9a, 0xdd, 0xc5, 0x92, 0xcd, 0xcf,
      0xe9, 0x24, 0x3c, 0x41, 0x3f, 0xce, 0xba, 0xea, 0xd6, 0x85, 0x48, 0x63, 0x07, 0x7a, 0x1b, 0x60,
      0x4a, 0xb7, 0xfb, 0x82, 0xf9, 0x66, 0xbc, 0xa0, 0xb2, 0xc8, 0x82, 0x29, 0x11, 0x40, 0x3c, 0x34,
      0xdd, 0xc6, 0x7e, 0xe3, 0x81, 0x70, 0xce, 0xbf, 0xa8, 0xce, 0x6c, 0xf7, 0x7a, 0xf9, 0xcb, 0x31,
      0x5b, 0x36, 0x14, 0xb1, 0xe7, 0x19, 0xbf, 0xe2, 0x67, 0x0a, 0x74, 0x7e, 0x21, 0x43, 0x0d, 0x65,
      0x5b, 0x52, 0x03, 0x31, 0x09, 0x50, 0x22, 0x1d, 0x19, 0x9e, 0xc7, 0x72, 0xd3, 0xd7, 0x3f, 0x4b,
      0x7c, 0x4f, 0x7a, 0x1a, 0x7c, 0x12, 0xe3, 0x43, 0x3e, 0x50, 0x17, 0xc2, 0xe8, 0x76, 0xe1, 0x0d,
      0x63, 0xc9, 0x74, 0x2f, 0x19, 0xd2, 0x80, 0xff, 0x64, 0xca, 0x28, 0x70, 0x43, 0x01, 0x4e, 0x24,
      0x1b, 0x22, 0x81, 0xbb, 0xf7, 0x6b, 0x37, 0x6c, 0xe7, 0x86, 0x80, 0xdd, 0xb1, 0xa1, 0xcf, 0x81,
  };
  Bytes plain = {'V', 'O', 'R', 'N', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // The sentence is 45 characters long with its closing space, so the 256 bytes after the first 16
  // hold it five times and then its first 31 characters.
  const std::string text = "The quick brown fox jumps over the lazy dog. ";
  while (plain.size() < 272) plain.push_back(uint8_t(text[(plain.size() - 16) % text.size()]));
  ASSERT_EQ(vlibArchiveDescramble(scrambled.data(), 272), 1);
  EXPECT_EQ(scrambled, plain);
}

TEST(Scramble, KnownAnswerSeededByTheSize) {
  // 1040 bytes seed a = 0x5c; only the first 20 are set (the rest descramble to whatever).
  Bytes scrambled(1040, 0);
  // Byte 0: 0xfe ^ (0x5c + 0x4c = 0xa8) = 0x56 'V', then a = (0x5c ^ 0x56) + 0x3d = 0x47. Byte 1:
  // 0xe7 ^ (0x47 + 0x61 = 0xa8) = 0x4f 'O'.
  const uint8_t head[20] = {0xfe, 0xe7, 0xe1, 0x86, 0xbd, 0x05, 0x3e, 0x80, 0x7a, 0xff,
                            0x42, 0x76, 0xb3, 0xfa, 0xe3, 0x6f, 0xc7, 0x8a, 0xff, 0xc6};
  std::memcpy(scrambled.data(), head, sizeof head);
  const uint8_t expected[20] = {'V', 'O', 'R', 'N', 1, 0, 0, 0, 0x10, 4,
                                0,   0,   3,   0,   0, 0, 't', 'a', 'i', 'l'};
  ASSERT_EQ(vlibArchiveDescramble(scrambled.data(), 1040), 1);
  EXPECT_TRUE(std::equal(expected, expected + 20, scrambled.begin()));
}

// Encodes and decodes again, handing the decoder's return value back through status. The output
// has one guard byte more than the decoder is told about; it is checked and then removed, so the
// caller can compare the result directly with the input. It also gives an empty input a real
// buffer.
Bytes lzssRoundTrip(const Bytes& plain, int32_t* status) {
  Bytes stream = tools::lzssEncode(plain.data(), plain.size());
  Bytes out(plain.size() + 1, 0xEE);
  *status = vlibLzssDecode(stream.data(), out.data(), int32_t(stream.size()), int32_t(plain.size()));
  EXPECT_EQ(out.back(), 0xEE) << "wrote past the unpacked size";
  out.pop_back();
  return out;
}

// Runs of 17, 18 and 19 zeros surround the 18 bytes that one reference can copy, and they can
// match the ring's initial zeros before any output exists. The inputs of 70000 bytes go past
// 65535, where a size or position held in 16 bits would wrap.
TEST(Lzss, EncoderAndDecoderAgree) {
  Bytes leadingZeros(6000, 0);
  for (size_t i = 4500; i < 6000; ++i) leadingZeros[i] = uint8_t(i);
  Bytes longRun(70000, 'x');
  std::vector<Bytes> cases = {{},
                              {42},
                              Bytes(17, 0),
                              Bytes(18, 0),
                              Bytes(19, 0),
                              textBytes(5000, 1),
                              textBytes(70000, 2),
                              randomBytes(3000, 3),
                              leadingZeros,
                              longRun};
  for (size_t i = 0; i < cases.size(); ++i) {
    int32_t status = -1;
    EXPECT_EQ(lzssRoundTrip(cases[i], &status), cases[i]) << "case " << i;
    EXPECT_EQ(status, 1) << "case " << i;
  }
  // Compression really happens on repetitive data.
  EXPECT_LT(tools::lzssEncode(longRun.data(), longRun.size()).size(), longRun.size() / 8);
}

TEST(Lzss, TheLastCountedByteIsNeverUsed) {
  // Flag byte with three literals; P counts the four bytes exactly, so the third literal is lost.
  const uint8_t stream[] = {0x07, 'a', 'b', 'c', 0};
  // Filled with ones, so the zero expected in out[2] must have been written by the decoder.
  uint8_t out[3] = {1, 1, 1};
  EXPECT_EQ(vlibLzssDecode(stream, out, 4, 3), 1);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 'b');
  EXPECT_EQ(out[2], 0) << "an early end leaves zeros";
  // Counting the trailing zero byte makes it the unused last one, so 'c' is now decoded. A stream
  // therefore needs one spare byte after its data.
  EXPECT_EQ(vlibLzssDecode(stream, out, 5, 3), 1);
  EXPECT_EQ(out[2], 'c');
}

TEST(Lzss, AReferenceLongerThanTheRoomLeftStopsAtTheEnd) {
  // One literal then a reference of 18 from the ring's zero area, into 5 bytes of room.
  const uint8_t stream[] = {0x01, 'z', 0x00, 0x0F, 0};
  uint8_t out[6] = {9, 9, 9, 9, 9, 0xEE};
  // Only four of the 18 bytes fit after the literal. They are still copied, but the result is 0,
  // unlike a stream that ends early, which returns 1.
  EXPECT_EQ(vlibLzssDecode(stream, out, int32_t(sizeof stream), 5), 0);
  EXPECT_EQ(out[0], 'z');
  for (int i = 1; i < 5; ++i) EXPECT_EQ(out[i], 0);
  EXPECT_EQ(out[5], 0xEE);
}

int32_t checkArchive(const Bytes& data) { return vlibArchiveCheck(data.data(), int32_t(data.size())); }

std::vector<tools::ArchiveFile> numberedFiles(int n, bool compress) {
  std::vector<tools::ArchiveFile> files;
  for (int i = 0; i < n; ++i) {
    // The names are made in number order, which is not byte order: "file10.bin" sorts before
    // "file2.bin". With more than ten files the writer has to sort them itself for the order check
    // to pass.
    files.push_back({"file" + std::to_string(i) + ".bin", textBytes(size_t(100 + i * 7), uint32_t(i)), compress});
  }
  return files;
}

TEST(Archive, WrittenArchivesPassTheCheckSorted) {
  // The odd counts, 1 and 65, are written compressed and the even ones, 0 and 64, plain. An
  // archive with no entries is valid, and its check gives 0 rather than -1.
  for (int n : {0, 1, 64, 65}) {
    Bytes arc = tools::writeArchive(numberedFiles(n, n % 2 == 1), false);
    ASSERT_EQ(checkArchive(arc), n);
    std::string previous;
    for (int i = 1; i <= n; ++i) {
      // The header fills the first 16 bytes and the entries are 16 bytes each, so entry i, counted
      // from 1, starts at 16 * i. Its first word is the name's offset from the start of the
      // archive.
      const char* name = reinterpret_cast<const char*>(arc.data() + vlibReadLe32(arc.data() + 16 * i));
      // The comparison is strict, so a repeated name fails as well as a wrong order. The first
      // name is compared with an empty string and so must not be empty.
      EXPECT_LT(previous, name);
      previous = name;
    }
  }
}

TEST(Archive, DamagedDirectoriesAreRefused) {
  Bytes good = tools::writeArchive(
      {{"a.bin", textBytes(300, 1), false}, {"b.bin", textBytes(300, 2), true}}, false);
  ASSERT_EQ(checkArchive(good), 2);
  uint32_t end = uint32_t(good.size());
  // The second entry starts at byte 32 and its second word is the data offset. "b.bin" sorts
  // second and is the compressed file, so this finds the small header in front of its packed
  // bytes.
  uint32_t compressedAt = vlibReadLe32(good.data() + 32 + 4);
  struct Mutation { const char* what; size_t at; uint32_t value; };
  // Byte 12 is the count; 16, 20 and 24 are the first entry's name offset, data offset and size. A
  // count of end / 16 fails because the header needs 16 bytes more. In 32 bits 0xFFFFFFF0 + 300
  // wraps to 284, which a check of the sum alone would accept. Two packed bytes yield at most 18,
  // so nine times the packed length plus one is out of reach.
  Mutation cases[] = {
      {"count beyond the data", 12, end / 16},
      {"count near 2^32", 12, 0xFFFFFFFF},
      {"name offset beyond the data", 16, end},
      {"data offset beyond the data", 20, end + 1},
      {"size beyond the data", 24, end},
      {"offset plus size wrapping", 20, 0xFFFFFFF0},
      {"packed length beyond the stored bytes", compressedAt + 8, end},
      {"unpacked size above 2^31", compressedAt + 12, 0x80000000},
      {"unpacked size no stream of that length can fill", compressedAt + 12, 9 * vlibReadLe32(good.data() + compressedAt + 8) + 1},
  };
  for (auto& m : cases) {
    // Each case starts from the intact archive, so a refusal can only come from the one word
    // changed.
    Bytes bad = good;
    for (int i = 0; i < 4; ++i) bad[m.at + i] = uint8_t(m.value >> (8 * i));
    EXPECT_EQ(checkArchive(bad), -1) << m.what;
  }
  Bytes unterminated = good;  // the last name runs into the end of the data
  uint32_t nameAt = end - 3;
  unterminated[end - 1] = 'x';
  // Points the first entry's name at the last three bytes, where the 'x' has replaced the final
  // byte. The search for the terminator has to stop at the size of the data.
  for (int i = 0; i < 4; ++i) unterminated[16 + i] = uint8_t(nameAt >> (8 * i));
  EXPECT_EQ(checkArchive(unterminated), -1);
  // The magic alone is shorter than the 16-byte header, so the count must not be read.
  Bytes shortHeader(kVlibArchiveMagic, kVlibArchiveMagic + 4);
  EXPECT_EQ(checkArchive(shortHeader), -1);
}

// A header and two entries fill 48 bytes exactly; a third well-formed entry lies just past the
// end, where a count one too large would read it as part of the archive.
TEST(Archive, ACountOneEntryPastTheDataIsRefused) {
  Bytes buffer(64, 0);
  std::memcpy(buffer.data(), kVlibArchiveMagic, 4);
  for (int i = 1; i <= 3; ++i) buffer[16 * i] = 5;  // name: the empty string at byte 5
  buffer[12] = 2;
  // Only the size passed in limits the check here, since the buffer itself really has 64 bytes.
  EXPECT_EQ(vlibArchiveCheck(buffer.data(), 48), 2);
  buffer[12] = 3;
  EXPECT_EQ(vlibArchiveCheck(buffer.data(), 48), -1);
  // The same bytes pass once the size covers them (16 + 3 * 16 = 64), which shows that the third
  // entry is sound and that the refusal above came from the size alone.
  EXPECT_EQ(vlibArchiveCheck(buffer.data(), 64), 3);
}

TEST(Packed, TheProbeChecksSizesAgainstTheFile) {
  struct Case { const char* what; int64_t fileSize; uint32_t packed, unpacked; int32_t kind; };
  // The body starts after the 2048-byte header, so 2048 + 100 leaves 100 bytes for it. Deflate
  // expands by at most about 1032 to 1, so 100 bytes cannot yield the 103265 claimed in one of the
  // cases.
  Case cases[] = {
      {"header only", 2048, 0, 0, kVlibPackedNone},
      {"stored", 2048 + 100, 100, 100, kVlibPackedStored},
      {"stored, body larger than the contents", 2048 + 100, 100, 60, kVlibPackedStored},
      {"stored contents beyond the file", 2048 + 100, 200, 101, kVlibPackedDamaged},
      {"compressed", 2048 + 100, 100, 5000, kVlibPackedCompressed},
      {"compressed body beyond the file", 2048 + 100, 101, 5000, kVlibPackedDamaged},
      {"more than deflate can produce", 2048 + 100, 100, 1032 * 100 + 65, kVlibPackedDamaged},
      {"unpacked size near 2^32", 2048 + 100, 100, 0xFFFFFFF0, kVlibPackedDamaged},
  };
  for (auto& c : cases) {
    // The probe needs just the magic and two little-endian words: the packed size at byte 8 and
    // the unpacked size at byte 12. The rest stays zero.
    uint8_t probe[2048] = {'V', 'p', 'X', 0};
    for (int i = 0; i < 4; ++i) {
      probe[8 + i] = uint8_t(c.packed >> (8 * i));
      probe[12 + i] = uint8_t(c.unpacked >> (8 * i));
    }
    uint32_t p = 0, u = 0;
    EXPECT_EQ(vlibPackedProbe(probe, c.fileSize, &p, &u), c.kind) << c.what;
  }
  // Differs from the magic only in its lower-case 'x', so the comparison must respect case.
  uint8_t plain[2048] = {'V', 'p', 'x', 0};
  uint32_t p, u;
  EXPECT_EQ(vlibPackedProbe(plain, 4000, &p, &u), kVlibPackedNone);
}

}  // namespace
