// The deflate decoder against zlib: zlib's own streams of every block kind and level decode to the
// same bytes; streams made bit by bit show each check; damaged streams are refused as zlib refuses
// them, without reading past the given input or writing past the capacity.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "table/engine/io/inflate.h"
#include "table/engine/tests/deflate_streams.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace inflatetest;

// Any other value written past the capacity shows up as a changed byte.
constexpr uint8_t kSentinel = 0xA5;
// An overrun is seen within these 16 bytes, which still belong to the buffer.
constexpr size_t kSentinelBytes = 16;

// The code is the number of bytes decoded, or a negative error. After an error the output is left
// empty, so the tests do not compare partial data.
struct Result {
  int code;
  Bytes out;
  bool sentinelsIntact;
};

// Inflates into a buffer of exactly `capacity` bytes followed by sentinel bytes, which must stay.
Result Inflate(const Bytes& stream, uint32_t capacity, uint32_t sourceSize, uint32_t* trailer = nullptr) {
  // The decoder is told only the capacity, so the sentinels behind it belong to the test.
  Bytes buffer(capacity + kSentinelBytes, kSentinel);
  int code = InflateZlib(buffer.data(), capacity, stream.data(), sourceSize, trailer);
  bool intact = true;
  for (size_t i = capacity; i < buffer.size(); ++i) intact &= buffer[i] == kSentinel;
  buffer.resize(code > 0 ? size_t(code) : 0);
  return {code, buffer, intact};
}

// Passes the whole stream. The longer form takes a source size of its own, so a test can announce
// less input than really lies in memory.
Result Inflate(const Bytes& stream, uint32_t capacity) { return Inflate(stream, capacity, uint32_t(stream.size())); }

// The deflate data begins after the two header bytes. Bit 0 of its first byte marks the final
// block and bits 1 and 2 hold the type: 0x05 is a final block of type 2. The stream must have at
// least three bytes.
int FirstBlockType(const Bytes& zlibStream) { return (zlibStream[2] >> 1) & 3; }

TEST(Inflate, DecodesZlibStreamsOfEveryShapeLevelAndStrategy) {
  const struct {
    const char* name;
    // The picture (65536 bytes) and the long text exceed the 65535 bytes one stored block can
    // hold, so at level 0 they need several blocks. The long text also exceeds the 32 KB window.
    Bytes data;
  } shapes[] = {{"empty", {}},        {"one byte", {'x'}},          {"text", Text(20000, 1)},
                {"noise", Noise(5000, 2)}, {"runs", Runs(30000, 3)}, {"picture", Picture(128, 128)},
                {"long text", Text(200000, 4)}};
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE, Z_FILTERED};
  bool seen[3] = {};
  for (const auto& shape : shapes) {
    for (int level = 0; level <= 9; ++level) {
      for (int strategy : strategies) {
        SCOPED_TRACE(std::string(shape.name) + " level " + std::to_string(level) + " strategy " +
                     std::to_string(strategy));
        Bytes stream = Deflate(shape.data, level, strategy);
        // Level 0 stores the data whatever the strategy, even with Z_FIXED.
        if (level == 0) {
          EXPECT_EQ(FirstBlockType(stream), 0);
        }
        const bool text = shape.name == std::string("text");
        if (text && level > 0 && strategy != Z_HUFFMAN_ONLY) {
          EXPECT_EQ(FirstBlockType(stream), strategy == Z_FIXED ? 1 : 2);
        }
        seen[FirstBlockType(stream)] = true;
        uint32_t trailer = 0;
        // The capacity is exactly the size of the data, so each case also shows that the decoder
        // needs no spare room.
        Result r = Inflate(stream, uint32_t(shape.data.size()), uint32_t(stream.size()), &trailer);
        ASSERT_EQ(r.code, int(shape.data.size()));
        EXPECT_EQ(r.out, shape.data);
        EXPECT_TRUE(r.sentinelsIntact);
        // The trailer word is the stream's last four bytes, read little-endian and not checked.
        const uint8_t* t = stream.data() + stream.size() - 4;
        EXPECT_EQ(trailer, uint32_t(t[0] | t[1] << 8 | t[2] << 16 | uint32_t(t[3]) << 24));
      }
    }
  }
  // Guards the test itself: had zlib not produced one of the three block types, the comparisons
  // above would pass without covering it.
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

// The longest pair after a literal: 'a' and length 284 with 15-bit codes, its 5 extra bits, and
// distance 29 with a 15-bit code and 13 extra bits, 63 bits in all, after runs of a 1-bit literal
// long enough to reach that distance, of every length modulo 24 so that the pair meets the bit
// buffer at every fill level.
TEST(Inflate, DecodesTheLongestCodesAfterALiteralAtEveryBitPosition) {
  Dynamic block;
  // 286 and 30 are the full counts of usable symbols, needed to reach length 284 and distance 29.
  block.literalLengths.assign(286, 0);
  block.distanceLengths.assign(30, 0);
  // Complete codes of lengths 1 to 14 and two of 15.
  const int chain[] = {'x', 256, 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm'};
  // Literals and distances get the same shape of code. The lengths 1 to 14 leave 2^-14 of the code
  // space, which the two codes of 15 bits fill exactly. 'x' takes the single bit and the end code
  // two.
  for (int i = 0; i < 14; ++i) block.literalLengths[chain[i]] = uint8_t(i + 1), block.distanceLengths[i] = uint8_t(i + 1);
  block.literalLengths['a'] = block.literalLengths[284] = 15;
  block.distanceLengths[28] = block.distanceLengths[29] = 15;
  block.codeLengthLengths = Dynamic::Small().codeLengthLengths;
  const std::vector<uint32_t> literals = block.LiteralCodes(), distances = block.DistanceCodes();
  // Distance code 29 starts at 24577. The run and the 'a' make at least 24578 bytes, so the match
  // can reach back. Each further 'x' shifts the pair by one bit.
  for (int run = 24577; run < 24577 + 24; ++run) {
    SCOPED_TRACE("run of " + std::to_string(run));
    BitWriter w = block.WriteHeader();
    for (int i = 0; i < run; ++i) w.Code(literals['x'], 1);
    // Zero extra bits select the smallest values of both codes, length 227 and distance 24577. The
    // pair takes 15 + 15 + 5 + 15 + 13 = 63 bits.
    w.Code(literals['a'], 15).Code(literals[284], 15).Bits(0, 5).Code(distances[29], 15).Bits(0, 13);
    for (int i = 0; i < 400; ++i) w.Code(literals['x'], 1);  // input enough for the unchecked path
    w.Code(literals[256], 2);
    const Bytes stream = ZlibWrap(w.bytes);
    // zlib gets just the expected size: the run, the 'a', the match of 227 and the 400 literals.
    // Its result is the reference for the decoder.
    const ZlibRawResult expected = ZlibInflateRaw(w.bytes, uint32_t(run + 1 + 227 + 400));
    ASSERT_TRUE(expected.ok);
    // The 1000 bytes to spare keep the end of the output away from the match, as the trailing
    // literals do for the input.
    const Result r = Inflate(stream, uint32_t(expected.out.size() + 1000));
    ASSERT_EQ(r.code, int(expected.out.size()));
    EXPECT_EQ(r.out, expected.out);
  }
}

TEST(Inflate, OutputThatFillsTheCapacityFitsAndOneByteMoreDoesNot) {
  const Bytes data = Text(3000, 7);
  const struct {
    const char* kind;
    Bytes stream;
  } cases[] = {{"stored", Deflate(data, 0, Z_DEFAULT_STRATEGY)},
               {"fixed", Deflate(data, 9, Z_FIXED)},
               {"dynamic", Deflate(data, 9, Z_DEFAULT_STRATEGY)},
               {"runs", Deflate(Runs(3000, 9), 9, Z_RLE)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const uint32_t size = uint32_t(c.kind == std::string("runs") ? 3000 : data.size());
    Result exact = Inflate(c.stream, size);
    EXPECT_EQ(exact.code, int(size));
    EXPECT_TRUE(exact.sentinelsIntact);
    // One byte short, half way, a single byte and no room at all. Each must be reported as full
    // and not as damaged data, because the stream itself is good.
    for (uint32_t capacity : {size - 1, size / 2, 1u, 0u}) {
      Result small = Inflate(c.stream, capacity);
      EXPECT_EQ(small.code, kInflateErrorFull) << capacity;
      EXPECT_TRUE(small.sentinelsIntact) << capacity;
    }
  }
}

TEST(Inflate, ChecksTheZlibHeader) {
  const Bytes body = Deflate(Text(100, 5), 6, Z_DEFAULT_STRATEGY);
  // Replaces only the two header bytes; the deflate data and the trailer stay good, so the outcome
  // depends on the header alone.
  auto withHeader = [&](uint8_t cmf, uint8_t flg) {
    Bytes stream = body;
    stream[0] = cmf;
    stream[1] = flg;
    return stream;
  };
  // FLG with its check bits set so that CMF * 256 + FLG is a multiple of 31.
  auto checked = [](uint8_t cmf, uint8_t flg) { return uint8_t(flg + (31 - (cmf * 256 + flg) % 31) % 31); };
  // For 0x78 and 0xC0 the remainder is 5, so 26 is added and FLG becomes 0xDA. The FLG values
  // passed in have their low five bits clear, so adding at most 30 leaves the upper bits alone.
  // That lets the method and dictionary cases pass the check value and be refused for their own
  // reason.
  const struct {
    const char* name;
    Bytes stream;
    int expected;
  } cases[] = {
      {"check value not a multiple of 31", withHeader(0x78, uint8_t(checked(0x78, 0xC0) + 1)), kInflateErrorData},
      {"bad check alone, no data", {0x78, 0x9D}, kInflateErrorData},
      {"method 15", withHeader(0x7F, checked(0x7F, 0x80)), kInflateErrorMethod},
      {"method 7", withHeader(0x77, checked(0x77, 0x80)), kInflateErrorMethod},
      {"preset dictionary", withHeader(0x78, checked(0x78, 0x20)), kInflateErrorMethod},
      {"window field not examined", withHeader(0xF8, checked(0xF8, 0x00)), 100},
      {"one byte", {0x78}, kInflateErrorData},
      {"nothing", {}, kInflateErrorData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = Inflate(c.stream, 100);
    EXPECT_EQ(r.code, c.expected);
    EXPECT_TRUE(r.sentinelsIntact);
  }
}

TEST(Inflate, RefusesDamagedBlocksAndCodes) {
  // Distance codes 0 to 3 mean distances 1 to 4. After "ab", code 1 copies three bytes from two
  // back and gives "ababa", the copy reading a byte it has just written. Code 2 would need three
  // bytes of history where there are two.
  const struct {
    const char* name;
    Bytes raw;
    int expected;
    std::string output;
  } cases[] = {
      {"block type 3", BitWriter().Bits(1, 1).Bits(3, 2).bytes, kInflateErrorData, ""},
      {"stored NLEN not the complement of LEN", StoredBlock("hello", true, 0x0001).bytes, kInflateErrorData, ""},
      {"stored block", StoredBlock("hello", true).bytes, 5, "hello"},
      {"stored block running past the input", Truncated(StoredBlock("hello", true).bytes, 1), kInflateErrorData, ""},
      {"empty stored then empty final fixed block",
       FixedBlock(StoredBlock("", false), {{256}}).bytes, 0, ""},
      {"distance of every byte written", FixedBlock(BitWriter(), {{'a'}, {'b'}, {257, 1}, {256}}, true).bytes, 5,
       "ababa"},
      {"distance one beyond the bytes written", FixedBlock(BitWriter(), {{'a'}, {'b'}, {257, 2}, {256}}, true).bytes,
       kInflateErrorData, ""},
      {"length code 286", FixedBlock(BitWriter(), {{'a'}, {286, 0}, {256}}, true).bytes, kInflateErrorData, ""},
      {"length code 287", FixedBlock(BitWriter(), {{'a'}, {287, 0}, {256}}, true).bytes, kInflateErrorData, ""},
      {"distance code 30", FixedBlock(BitWriter(), {{'a'}, {257, 30}, {256}}, true).bytes, kInflateErrorData, ""},
      {"distance code 31", FixedBlock(BitWriter(), {{'a'}, {257, 31}, {256}}, true).bytes, kInflateErrorData, ""},
      {"no final block", FixedBlock(BitWriter(), {{'a'}, {256}}, false).bytes, kInflateErrorData, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The announced input ends with the raw data. The wrapper's four trailer bytes stay outside
    // it, so a shortened block cannot take its missing byte from there.
    Result r = Inflate(ZlibWrap(c.raw), 64, uint32_t(2 + c.raw.size()));
    EXPECT_EQ(r.code, c.expected);
    EXPECT_EQ(std::string(r.out.begin(), r.out.end()), c.output);
    EXPECT_TRUE(r.sentinelsIntact);
  }
}

TEST(Inflate, RefusesBadDynamicCodeDescriptions) {
  Dynamic good = Dynamic::Small();
  // Each case changes a copy of the good block in one respect, so a refusal can be traced to that
  // change.
  auto with = [&](auto change) {
    Dynamic d = good;
    change(d);
    return d;
  };
  // The good lengths sum to 1. A second one-bit literal makes 3/2, over-subscribed; three bits for
  // symbol 257 make 7/8, incomplete. Each {18, 127} stands for 138 zeros, so three give 414 where
  // only 258 + 1 lengths are announced.
  const struct {
    const char* name;
    Dynamic block;
    int expected;
  } cases[] = {
      {"a well-formed block", good, 4},
      {"287 literal/length codes", with([](Dynamic& d) { d.literalLengths.resize(287); }), kInflateErrorData},
      {"288 literal/length codes", with([](Dynamic& d) { d.literalLengths.resize(288); }), kInflateErrorData},
      {"31 distance codes", with([](Dynamic& d) { d.distanceLengths.resize(31); }), kInflateErrorData},
      {"a repeat with no previous length", with([](Dynamic& d) { d.lengthSymbols = {{16, 0}}; }),
       kInflateErrorData},
      {"zero runs past the announced lengths",
       with([](Dynamic& d) { d.lengthSymbols = {{18, 127}, {18, 127}, {18, 127}}; }), kInflateErrorData},
      {"over-subscribed literal/length code", with([](Dynamic& d) { d.literalLengths['b'] = 1; }), kInflateErrorData},
      {"incomplete literal/length code", with([](Dynamic& d) { d.literalLengths[257] = 3; }), kInflateErrorData},
      {"no end-of-block code",
       with([](Dynamic& d) {
         // The end code's length passes to 'b', which keeps the code complete, so the missing end
         // code is the only thing wrong.
         d.literalLengths[256] = 0;
         d.literalLengths['b'] = 2;
       }),
       kInflateErrorData},
      {"incomplete code-length code", with([](Dynamic& d) { d.codeLengthLengths[0] = 5; }), kInflateErrorData},
      {"the unused half of a lone distance code", with([](Dynamic& d) { d.useDistanceHole = true; }),
       kInflateErrorData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = Inflate(ZlibWrap(c.block.Write().bytes), 64);
    EXPECT_EQ(r.code, c.expected);
    if (c.expected == 4) {
      EXPECT_EQ(std::string(r.out.begin(), r.out.end()), "aaaa");
    }
  }
}

// Every stream cut anywhere before the end of its final block is refused, although the rest of the
// stream lies right after the given length.
TEST(Inflate, RefusesStreamsCutShortWithoutReadingOn) {
  const Bytes data = Text(2000, 11);
  // One stream each of stored, fixed and dynamic blocks from zlib, and the small one made by hand.
  for (const Bytes& stream : {Deflate(data, 0, Z_DEFAULT_STRATEGY), Deflate(data, 9, Z_FIXED),
                              Deflate(data, 9, Z_DEFAULT_STRATEGY), ZlibWrap(Dynamic::Small().Write().bytes)}) {
    const uint32_t deflateEnd = uint32_t(stream.size() - 4);  // the raw data ends before the trailer
    for (uint32_t cut = 0; cut < deflateEnd; ++cut) {
      // A recognisable value set beforehand, so that a store on the refused path would be noticed.
      uint32_t trailer = 0xDEADBEEF;  // a refused stream stores no trailer
      Result r = Inflate(stream, uint32_t(data.size()), cut, &trailer);
      ASSERT_EQ(r.code, kInflateErrorData) << "cut at " << cut;
      ASSERT_EQ(trailer, 0xDEADBEEF);
    }
    // The trailer is required only when the caller asks for it. Without the pointer the input may
    // end with the deflate data; with it, three of the four bytes are still refused and all four
    // are accepted.
    uint32_t trailer;
    EXPECT_GE(Inflate(stream, uint32_t(data.size()), deflateEnd).code, 0);
    EXPECT_EQ(Inflate(stream, uint32_t(data.size()), deflateEnd + 3, &trailer).code, kInflateErrorData);
    EXPECT_GE(Inflate(stream, uint32_t(data.size()), deflateEnd + 4, &trailer).code, 0);
  }
}

TEST(Inflate, RawDecodingReportsWhereTheStreamEnds) {
  Bytes stream = Deflate(Text(500, 3), 9, Z_DEFAULT_STRATEGY);
  Bytes out(500);
  const uint8_t* next = nullptr;
  // The two header bytes are skipped but the trailer is left in the input, so the decoder has to
  // stop by itself at the end of the final block.
  ASSERT_EQ(InflateRaw(out.data(), 500, stream.data() + 2, uint32_t(stream.size() - 2), &next), 500);
  EXPECT_EQ(next, stream.data() + stream.size() - 4);
}

// Each single-bit change of small streams is decoded exactly as zlib decodes it: the same bytes
// where zlib succeeds, a refusal where zlib refuses.
TEST(Inflate, AgreesWithZlibOnEveryOneBitDamage) {
  const Bytes data = Text(300, 21);
  for (const Bytes& original : {Deflate(data, 9, Z_DEFAULT_STRATEGY), Deflate(data, 9, Z_FIXED),
                                Deflate(Bytes(data.begin(), data.begin() + 40), 0, Z_DEFAULT_STRATEGY)}) {
    // Header and trailer are removed, so every changed bit falls in the deflate data and both
    // decoders start at its first byte.
    const Bytes raw(original.begin() + 2, original.end() - 4);
    for (size_t bit = 0; bit < raw.size() * 8; ++bit) {
      Bytes damaged = raw;
      damaged[bit / 8] ^= uint8_t(1 << (bit % 8));
      // Damage can lengthen the output, so there is room beyond the 300 bytes. Both decoders get
      // the same limit, and output that does not fit counts as a refusal for both.
      const uint32_t capacity = 400;
      ZlibRawResult expected = ZlibInflateRaw(damaged, capacity);
      Bytes out(capacity + kSentinelBytes, kSentinel);
      const uint8_t* next = nullptr;
      int code = InflateRaw(out.data(), capacity, damaged.data(), uint32_t(damaged.size()), &next);
      // Only success or refusal is compared, not the kind of error.
      ASSERT_EQ(code >= 0, expected.ok) << "bit " << bit << " code " << std::hex << code;
      if (expected.ok) {
        out.resize(size_t(code));
        ASSERT_EQ(out, expected.out) << "bit " << bit;
        // The end of the stream must agree too: damage could leave the output the same and still
        // move the place where decoding stops.
        ASSERT_EQ(size_t(next - damaged.data()), expected.consumed) << "bit " << bit;
      } else {
        // A refused stream may have written part of its output, so only the bytes past the
        // capacity are checked.
        for (size_t i = capacity; i < capacity + kSentinelBytes; ++i) ASSERT_EQ(out[i], kSentinel);
      }
    }
  }
}

}  // namespace
