/*
 * Runs the command writers into plain memory and compares the words they leave, with the command
 * in the top byte and its argument in the low 24 bits. A writer returns where the next word goes,
 * so calls chain and the pointer gives the length. Depth offset, map modes and open boxes outlive
 * a call, so the tests undo them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/qmx/qmxwrite.h"

namespace {

float argFloat(qmxWord w) {
  // Drops the command byte. The argument is the upper 24 bits of a float, so 7.0f (0x40E00000)
  // travels as 0x40E000.
  const uint32_t bits = w << 8;
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

struct Buffer {
  std::vector<qmxWord> words = std::vector<qmxWord>(64, 0xDEADBEEF);
  // Declared after words because it points into it; a copied Buffer would still point into the
  // original.
  qmxWord* p = words.data();
  size_t used(const qmxWord* end) const { return end - words.data(); }
};

TEST(QmxWrite, TextureLevelSizesAreIntegerLogarithms) {
  Buffer b;
  const qmxWord* end = qmxWriteTextureLevel(b.p, 0, 512, 256, 512, 0x04123456);
  ASSERT_EQ(b.used(end), 4u);
  EXPECT_EQ(b.words[0], 0xA0123456u);
  // The address's top byte 0x04 goes above the width 512 (0x200).
  EXPECT_EQ(b.words[1], 0xA8040200u);
  EXPECT_EQ(b.words[2], 0xB8000809u);
  EXPECT_EQ(b.words[3], 0xCB000000u);
}

TEST(QmxWrite, DepthRangeAndOffset) {
  Buffer b;
  qmxWriteDepthOffset(b.p, 0);
  const qmxWord* end = qmxWriteDepthRange(b.p, 65535, 0);
  ASSERT_EQ(b.used(end), 4u);
  EXPECT_EQ(b.words[0] >> 24, 0x44u);
  // Half of 65535 is kept whole: scale -32768 and centre 32767, which the stored offset 16 later
  // turns into 32783.
  EXPECT_EQ(argFloat(b.words[0]), -32768.0f);
  EXPECT_EQ(b.words[1] >> 24, 0x47u);
  EXPECT_EQ(argFloat(b.words[1]), 32767.0f);
  EXPECT_EQ(b.words[2], 0xD6000000u);
  EXPECT_EQ(b.words[3], 0xD700FFFFu);
  // The offset alone rewrites the range words with the stored pair.
  qmxWriteDepthOffset(b.p, 16);
  EXPECT_EQ(argFloat(b.words[1]), 32783.0f);
  EXPECT_EQ(b.words[3], 0xD700FFFFu);
  qmxWriteDepthOffset(b.p, 0);
}

TEST(QmxWrite, MatrixWordCounts) {
  qmxMatrix m;
  qmxMatrixIdentity(&m);
  m.m[3][3] = 7;
  Buffer b;
  EXPECT_EQ(b.used(qmxWriteMatrix(b.p, 0, &m)), 17u);
  EXPECT_EQ(b.words[0], 0x3E000000u);
  EXPECT_EQ(argFloat(b.words[16]), 7.0f);  // the projection keeps the fourth column
  Buffer w;
  EXPECT_EQ(w.used(qmxWriteMatrix(w.p, 2, &m)), 13u);
  EXPECT_EQ(w.words[0], 0x3A000000u);
  EXPECT_EQ(w.words[1] >> 24, 0x3Bu);
  EXPECT_EQ(argFloat(w.words[1]), 1.0f);
  EXPECT_EQ(argFloat(w.words[4]), 0.0f);  // row 1 starts after three components
  EXPECT_EQ(argFloat(w.words[5]), 1.0f);
}

TEST(QmxWrite, SmallWriters) {
  struct Case {
    const char* what;
    std::vector<qmxWord> want;
    qmxWord* (*write)(qmxWord*);
  };
  // The call address 0x49345678 splits into its bits 8 to 27 (0x093456) and its low 24 bits
  // (0x345678). In the primitives the first part comes from the vertex address, and a zero type or
  // index address writes no word.
  const Case cases[] = {
      {"patch kind 3 is points", {0x37000002}, [](qmxWord* p) { return qmxWritePatchPrimitive(p, 3); }},
      {"patch kind 4 is triangles", {0x37000000}, [](qmxWord* p) { return qmxWritePatchPrimitive(p, 4); }},
      {"call", {0x10093456, 0x0A345678}, [](qmxWord* p) { return qmxWriteCall(p, 0x49345678); }},
      {"light colour kinds",
       {0x90112233, 0x8F112233 + 3 * 0x1000000},
       [](qmxWord* p) { return qmxWriteLightColour(qmxWriteLightColour(p, 0, 2, 0xFF112233), 1, 1, 0x112233); }},
      {"indexed primitive",
       {0x12000180, 0x10080020, 0x02001000, 0x01002000, 0x04030006},
       [](qmxWord* p) { return qmxWritePrimitive(p, 3, 0x180, 6, 0x08001000, 0x08002000); }},
      {"plain primitive without type",
       {0x10080020, 0x01002000, 0x04040004},
       [](qmxWord* p) { return qmxWritePrimitive(p, 4, 0, 4, 0, 0x08002000); }},
  };
  for (const Case& c : cases) {
    Buffer b;
    const qmxWord* end = c.write(b.p);
    EXPECT_EQ(std::vector<qmxWord>(b.p, const_cast<qmxWord*>(end)), c.want) << c.what;
  }
}

TEST(QmxWrite, SkipJumpsOverTheInlineData) {
  Buffer b;
  qmxWord* target = qmxWriteSkip(b.p, 10);  // two jump words and 10 bytes rounded up to 12
  EXPECT_EQ(target, b.p + 5);
  EXPECT_EQ(b.words[1] & 0xFFFFFF, qmxAddressOf(target) & 0xFFFFFF);
}

TEST(QmxWrite, MapModesAreKeptApart) {
  Buffer b;
  qmxWriteProjectionMapMode(b.p, 3);
  qmxWriteTextureMapMode(b.p, 1, 2, 1);
  // The second call rewrites this word too, merging the remembered 3, in bits 8 and up, with its
  // own 1.
  EXPECT_EQ(b.words[0], 0xC0000301u);
  EXPECT_EQ(b.words[1], 0xC1000102u);
  qmxWriteProjectionMapMode(b.p, 0);
  EXPECT_EQ(b.words[0], 0xC0000001u);
  qmxWriteTextureMapMode(b.p, 0, 0, 0);
}

TEST(QmxWrite, BoxBlocksNestAndStopAtTheStackDepth) {
  std::vector<qmxWord> words(200, 0);
  qmxWord* p = words.data();
  qmxWord* outer = qmxWriteBoxBegin(p, 0, 8, 0x08000100, 0x08000200);
  qmxWord* inner = qmxWriteBoxBegin(outer, 0, 8, 0x08000100, 0x08000200);
  // Both ends are given the same position; the box begun last closes first, and its reserved last
  // word receives the target. The inner box takes 0xAAA, the outer one 0xBBB.
  qmxWriteBoxEnd(inner, 0x08000AAA);
  qmxWriteBoxEnd(inner, 0x08000BBB);
  EXPECT_EQ(outer[-1], 0x09000BBBu);
  EXPECT_EQ(inner[-1], 0x09000AAAu);
  EXPECT_EQ(qmxWriteBoxEnd(p, 0x08000CCC), p);  // nothing open
}

}  // namespace
