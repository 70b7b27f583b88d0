#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/system/vlibtext.h"

namespace {

std::string Hex(const char* s) {
  std::string out;
  char b[4];
  for (; *s; ++s) {
    std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(*s));
    out += b;
  }
  return out;
}

}  // namespace

TEST(TextCodes, CodePageSamples) {
  struct Case {
    std::uint16_t sjis, ucs;
  } cases[] = {{0x815F, 0xFF3C}, {0x8160, 0xFF5E}, {0x8740, 0x2460}, {0x889F, 0x4E9C},
               {0x82A0, 0x3042}, {0xFA40, 0x2170}, {0x8140, 0x3000}, {0x00B1, 0x00B1}};
  for (const Case& c : cases) EXPECT_EQ(vlibSjisCharToUcs2(c.sjis), c.ucs) << std::hex << c.sjis;
  EXPECT_EQ(vlibSjisCharToUcs2(0x8130), 0xFFFF);  // trail byte below 0x40
  EXPECT_EQ(vlibSjisCharToUcs2(0x4041), 0xFFFF);  // no row for lead byte 0x40
  EXPECT_EQ(vlibUcs2CharToSjis(0x2170), 0xFA40);
  EXPECT_EQ(vlibUcs2CharToSjis(0xFF71), 0xB1);
  EXPECT_EQ(vlibUcs2CharToSjis(0x10000), 0xFFFF);
}

TEST(TextCodes, ShiftJisToUtf8) {
  char out[32];
  ASSERT_EQ(vlibSjisToUtf8("\xB1", out, sizeof out), 1);
  EXPECT_EQ(Hex(out), "EF BD B1 ");
  // A lone lead byte at the end is read as a single byte, which maps to nothing.
  ASSERT_EQ(vlibSjisToUtf8("A\x88", out, sizeof out), 1);
  EXPECT_EQ(Hex(out), "41 EF BF BF ");
  // A lead byte from 0xF0 up is a single byte too; its trail byte is the next character.
  ASSERT_EQ(vlibSjisToUtf8("\xF0\x41", out, sizeof out), 1);
  EXPECT_EQ(Hex(out), "EF BF BF 41 ");
  EXPECT_EQ(vlibSjisToUtf8(nullptr, out, 4), 0);
  EXPECT_EQ(vlibSjisToUtf8("A", out, 0), 0);
}

TEST(TextCodes, Utf8ToShiftJisRoomAndInvalidLead) {
  char out[8];
  std::memset(out, 'x', sizeof out);
  vlibUtf8ToSjis("\xE3\x81\x82", out, 3);  // U+3042, two Shift-JIS bytes
  EXPECT_EQ(Hex(out), "82 A0 ");
  std::memset(out, 'x', sizeof out);
  vlibUtf8ToSjis("\xE3\x81\x82", out, 2);
  EXPECT_EQ(out[0], 0);
  // 0xC0 is no lead byte: it decodes to 0, which is written, and the text goes on.
  std::memset(out, 'x', sizeof out);
  vlibUtf8ToSjis("\xC0" "A", out, sizeof out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 'A');
  EXPECT_EQ(out[2], 0);
}

TEST(TextCodes, Ucs2SizesCountUnits) {
  std::uint16_t out[8];
  std::memset(out, 0xEE, sizeof out);
  vlibSjisToUcs2("ABCDEFG", out, 4);
  EXPECT_EQ(out[3], 'D');
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(out[5], 0xEEEE);
  vlibUtf8ToUcs2("\xE6\xBC\xA2", out, 4);
  EXPECT_EQ(out[0], 0x6F22);
  EXPECT_EQ(out[1], 0);
  char utf8[16];
  const std::uint16_t text[] = {0x3042, 0x41, 0};
  vlibUcs2ToUtf8(text, utf8, sizeof utf8);
  EXPECT_EQ(Hex(utf8), "E3 81 82 41 ");
  char sjis[8];
  vlibUcs2ToSjis(text, sjis, sizeof sjis);
  EXPECT_EQ(Hex(sjis), "82 A0 41 ");
}

TEST(TextCodes, JisAndEuc) {
  EXPECT_EQ(vlibSjisToJis(0x889F), 0x3021);
  EXPECT_EQ(vlibSjisToJis(0x8140), 0x2121);
  EXPECT_EQ(vlibSjisToJis(0xE040), 0x5F21);
  EXPECT_EQ(vlibSjisToJis(0x41), 0x41);
  char out[8];
  vlibSjisToEuc("\x88\x9F\xB1", out, sizeof out);
  EXPECT_EQ(Hex(out), "B0 A1 B1 ");
  // A full destination ends the text before a character that does not fit.
  vlibSjisToEuc("A\x88\x9F", out, 3);
  EXPECT_EQ(Hex(out), "41 ");
}

TEST(TextCodes, Utf8EncodeAndDecode) {
  struct Case {
    std::uint32_t code;
    int bytes;
  } cases[] = {{0x7F, 1}, {0x80, 2}, {0x7FF, 2}, {0x800, 3}, {0xFFFF, 3}, {0x10000, 4}, {0x200000, 5},
               {0x4000000, 6}, {0x7FFFFFFE, 6}};
  for (const Case& c : cases) {
    char buffer[8] = {};
    char* cursor = buffer;
    ASSERT_EQ(vlibUtf8Encode(&cursor, c.code), c.bytes) << std::hex << c.code;
    if (c.bytes <= 4) {
      const char* read = buffer;
      EXPECT_EQ(vlibUtf8Decode(&read), c.code);
      EXPECT_EQ(read, buffer + c.bytes);
    }
  }
  char buffer[8];
  char* cursor = buffer;
  EXPECT_EQ(vlibUtf8Encode(&cursor, 0x7FFFFFFF), 0);
  EXPECT_EQ(cursor, buffer);
  // A text that ends inside a character stops at its terminator.
  const char cut[] = "\xE3\x81";
  const char* read = cut;
  EXPECT_EQ(vlibUtf8Decode(&read), 0u);
  EXPECT_EQ(read, cut + 2);
}

// Cuts at a byte count, stepping back when the last byte would be the first half of a character.
TEST(TextCodes, SjisTruncateNeverSplitsACharacter) {
  struct Case {
    const char* text;
    int n;
    const char* expected;
  } cases[] = {
      {"abcdef", 4, "abcd"},
      {"abc", 8, "abc"},
      {"a\x82\xa0" "b", 2, "a"},       // the character would end at byte 3
      {"a\x82\xa0" "b", 3, "a\x82\xa0"},
      {"\x82\xa0\x82\xa2", 3, "\x82\xa0"},
      {"ab\x82", 3, "ab\x82"},           // a lone lead byte at the end counts one byte
      {"abc", 0, ""},
  };
  for (const Case& c : cases) {
    char buffer[16] = {};
    std::strcpy(buffer, c.text);
    SjisTruncate(buffer, c.n);
    EXPECT_STREQ(buffer, c.expected) << c.text << " to " << c.n;
  }
}
