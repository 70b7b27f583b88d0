// The text conversions, the generated JIS table and its reverse.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "table/engine/text/text_encoding.h"

namespace {

uint32_t Decode(const char* bytes, int* consumed = nullptr) {
  const uint8_t* cursor = reinterpret_cast<const uint8_t*>(bytes);
  uint32_t code = SjisDecode(&cursor);
  if (consumed) *consumed = static_cast<int>(cursor - reinterpret_cast<const uint8_t*>(bytes));
  return code;
}

uint32_t Code(int row, int cell) { return static_cast<uint32_t>((row + 0x20) << 8 | (cell + 0x20)); }

TEST(JisTable, FirstPlaneHoldsTheGamesMapping) {
  int nonZero = 0;
  for (int code = 0x2121; code <= 0x7E7E; ++code) nonZero += JisToUnicodeTable[code] != 0;
  EXPECT_EQ(nonZero, 7580);
  const struct {
    uint32_t code;
    uint16_t unicode;
  } cases[] = {{0x2121, 0x3000}, {0x2422, 0x3042}, {0x2921, 0x20AC}, {0x2C21, 0x2776}, {0x2D21, 0x2460},
               {0x3021, 0x4E9C}, {Code(1, 33), 0xFF5E}, {Code(1, 34), 0x2225}, {Code(1, 61), 0xFF0D},
               {Code(1, 81), 0xFFE0}, {Code(1, 82), 0xFFE1}, {Code(2, 44), 0xFFE2}, {0x41, 0x41},
               {0x5C, 0x5C}, {0x7E, 0x7E}, {0x7F, 0}, {0x80, 0}, {0xA0, 0}, {0xA1, 0xFF61}, {0xDF, 0xFF9F},
               // left out: row 2 cell 22, row 47 cell 52, row 84 cell 7, rows 85 on, the second plane
               {Code(2, 22), 0}, {Code(47, 52), 0}, {Code(84, 6), 0x7199}, {Code(84, 7), 0}, {Code(85, 1), 0},
               {0x8000 | Code(1, 1), 0},
               // a kana that JIS X 0213 maps to two code points (ka with the semi-voiced mark)
               {Code(4, 87), 0}};
  for (const auto& c : cases) EXPECT_EQ(JisToUnicodeTable[c.code], c.unicode) << std::hex << c.code;
}

TEST(SjisDecode, LeadAndTrailRanges) {
  const struct {
    const char* bytes;
    uint32_t code;
    int consumed;
  } cases[] = {
      {"A", 0x41, 1},
      {"\xB1", 0xB1, 1},
      {"\xFD", 0xFD, 1},
      {"\x80", 0, 1},
      {"\x81\x40", 0x2121, 2},
      {"\x82\x9F", 0x2421, 2},    // second half of the trail range: the next row
      {"\x81\x80", Code(1, 64), 2},
      {"\x88\x9F", 0x3021, 2},
      {"\xE0\x40", Code(63, 1), 2},
      {"\xF0\x40", 0x8000u | Code(1, 1), 2},  // second plane, row 1
      {"\xF0\x9F", 0x8000u | Code(8, 1), 2},
      {"\xF4\x9F", 0x8000u | Code(78, 1), 2},
      {"\xF5\x40", 0x8000u | Code(79, 1), 2},
      {"\xFC\xFC", 0x8000u | Code(94, 94), 2},
      {"\x81\x7F", 0, 2},  // no cell
      {"\x81", 0, 2},      // a lone lead takes the terminator as its trail
  };
  for (const auto& c : cases) {
    int consumed;
    EXPECT_EQ(Decode(c.bytes, &consumed), c.code) << c.bytes;
    EXPECT_EQ(consumed, c.consumed) << c.bytes;
  }
}

TEST(SjisToUtf16, ConvertsMapsAndStops) {
  uint16_t out[16];
  EXPECT_EQ(SjisLength("\x82\x9F"), 1);
  EXPECT_EQ(SjisToUtf16(out, sizeof out, "\x82\x9F\xB1\x5C"), 3);
  EXPECT_EQ(std::vector<uint16_t>(out, out + 4), (std::vector<uint16_t>{0x3041, 0xFF71, 0x5C, 0}));
  // An unmapped character (second plane) becomes a zero unit and the text goes on.
  EXPECT_EQ(SjisToUtf16(out, sizeof out, "A\xF0\x40" "B"), 3);
  EXPECT_EQ(std::vector<uint16_t>(out, out + 4), (std::vector<uint16_t>{0x41, 0, 0x42, 0}));
  // An undecodable pair ends the text.
  EXPECT_EQ(SjisLength("A\x81\x7F" "B"), 1);
  EXPECT_EQ(SjisToUtf16(out, sizeof out, "A\x81\x7F" "B"), 1);
  // Room: 2 bytes hold only the terminator; 6 bytes two characters.
  out[0] = 0xFFFF;
  EXPECT_EQ(SjisToUtf16(out, 2, "AB"), 0);
  EXPECT_EQ(out[0], 0);
  out[2] = 0xFFFF;
  EXPECT_EQ(SjisToUtf16(out, 6, "ABC"), 2);
  EXPECT_EQ(out[2], 0);
  out[0] = 0xFFFF;
  EXPECT_EQ(SjisToUtf16(out, 1, "AB"), 0);
  EXPECT_EQ(out[0], 0xFFFF) << "a size below 2 writes nothing";
}

TEST(SjisToUtf8, EncodesAndStopsAtUnmapped) {
  char out[16];
  EXPECT_EQ(SjisToUtf8(out, sizeof out, "A\x82\xA0\xB1"), 3);
  EXPECT_STREQ(out, "A\xE3\x81\x82\xEF\xBD\xB1");
  EXPECT_EQ(SjisToUtf8(out, sizeof out, "A\xF0\x40" "B"), 1) << "unmapped ends UTF-8 output";
  EXPECT_STREQ(out, "A");
  EXPECT_EQ(SjisToUtf8(out, 4, "A\x82\xA0"), 1) << "a character that does not fit ends it";
  EXPECT_STREQ(out, "A");
  out[0] = 'x';
  EXPECT_EQ(SjisToUtf8(out, 0, "A"), 0);
  EXPECT_EQ(out[0], 'x');
}

TEST(Utf8, DecodesAndNeverReadsPastTheEnd) {
  uint16_t out[16];
  EXPECT_EQ(Utf8ToUtf16(out, sizeof out, "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80"), 4);
  EXPECT_EQ(std::vector<uint16_t>(out, out + 6), (std::vector<uint16_t>{0x61, 0xE9, 0x3042, 0xD83D, 0xDE00, 0}));
  EXPECT_EQ(Utf16Length(out), 4);
  // Invalid leads end the text, even where continuation bytes follow them: an overlong pair
  // (0xC0, 0xC1), a stray continuation byte and the leads above 0xF4.
  for (const char* text : {"a\xFF" "b", "a\xC1\x81", "a\xC0\x80", "a\x80\x80", "a\xF5\x80\x80\x80", "a\xF8\x88\x80\x80"})
    EXPECT_EQ(Utf8Length(text), 1) << "an invalid lead ends the text";
  // A sequence cut short by the terminator stops at it: the bytes after it are never read.
  const char cut[] = {'a', '\xE3', '\x81', '\0', '\x82', 'z', '\0'};
  const uint8_t* cursor = reinterpret_cast<const uint8_t*>(cut + 1);
  EXPECT_EQ(Utf8Decode(&cursor), 0u);
  EXPECT_EQ(cursor, reinterpret_cast<const uint8_t*>(cut + 3));
  EXPECT_EQ(Utf8Length(cut), 1);
  EXPECT_EQ(Utf8ToUtf16(out, sizeof out, cut), 1);
  // Lead 0xE0 starts three bytes; a surrogate code point becomes the (zero) replacement unit.
  EXPECT_EQ(Utf8ToUtf16(out, sizeof out, "\xE0\xA0\x80" "a\xED\xA0\x80" "b"), 4);
  EXPECT_EQ(std::vector<uint16_t>(out, out + 5), (std::vector<uint16_t>{0x800, 'a', 0, 'b', 0}));
  // An exact fit: 6 bytes hold two units and the terminator.
  out[2] = 0xFFFF;
  EXPECT_EQ(Utf8ToUtf16(out, 6, "ABC"), 2);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(Utf8ToUtf16(out, 6, "A\xF0\x9F\x98\x80"), 1) << "a pair needs four bytes of room";
  EXPECT_EQ(Utf8ToUtf16(out, 8, "A\xF0\x9F\x98\x80"), 2);
  // A lead followed by a plain character is no sequence either.
  EXPECT_EQ(Utf8Length("\xC3" "A"), 0);
}

TEST(Utf16, UnpairedSurrogateEndsTheText) {
  const uint16_t lone[] = {0x41, 0xDC00, 0x42, 0};
  const uint16_t high[] = {0x41, 0xD800, 0x42, 0};
  EXPECT_EQ(Utf16Length(lone), 1);
  EXPECT_EQ(Utf16Length(high), 1);
}

TEST(UniString, SettersSizeTheBuffer) {
  UniString s;
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.GetByteSize(), 0);
  s.SetSjis("");
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.GetByteSize(), 4);
  EXPECT_EQ(s.GetBuffer()[0], 0);
  s.SetSjis("\x82\xA0\x82\xA2");
  EXPECT_EQ(s.GetLength(), 2);
  EXPECT_EQ(s.GetByteSize(), 12);
  EXPECT_EQ(std::vector<uint16_t>(s.GetBuffer(), s.GetBuffer() + 3), (std::vector<uint16_t>{0x3042, 0x3044, 0}));
  s.SetSjisAsUtf8("\x82\xA0");
  EXPECT_EQ(s.GetByteSize(), 8);
  EXPECT_STREQ(reinterpret_cast<const char*>(s.GetBuffer()), "\xE3\x81\x82");
  s.SetUtf8("\xE3\x81\x82z");
  EXPECT_EQ(s.GetLength(), 2);
  EXPECT_EQ(s.GetBuffer()[1], 'z');
}

TEST(Replacement, SettersReturnThePreviousCode) {
  EXPECT_EQ(SetSjisReplacement('?'), 0);
  EXPECT_EQ(SjisLength("A\x81\x7F" "B"), 3) << "a non-zero replacement lets the text go on";
  EXPECT_EQ(SetSjisReplacement(0), '?');
  EXPECT_EQ(SetUtf16Replacement('?'), 0);
  uint16_t out[8];
  SjisToUtf16(out, sizeof out, "\xF0\x40");
  EXPECT_EQ(out[0], '?');
  EXPECT_EQ(SetUtf16Replacement(0), '?');
  EXPECT_EQ(SetUtf8Replacement('?'), 0);
  EXPECT_EQ(Utf8Length("\xFF"), 1);
  EXPECT_EQ(SetUtf8Replacement(0), '?');
}

// Every mapped internal code reaches back through the reverse table to a code of the same
// character; only three code points are reached from two codes, and the reverse table holds
// nothing that the first one does not reach.
TEST(ReverseTable, InvertsTheFirstTable) {
  int shared = 0;
  for (uint32_t code = 1; code <= 0xFFFF; ++code) {
    const uint16_t unicode = JisToUnicodeTable[code];
    if (!unicode) continue;
    const uint16_t back = UnicodeToJisTable[unicode];
    ASSERT_EQ(JisToUnicodeTable[back], unicode) << std::hex << code;
    shared += back != code;
  }
  EXPECT_EQ(shared, 3);
  for (uint32_t unicode = 1; unicode <= 0xFFFF; ++unicode)
    if (uint16_t code = UnicodeToJisTable[unicode]) ASSERT_EQ(JisToUnicodeTable[code], unicode) << std::hex << unicode;
  EXPECT_EQ(UnicodeToJisTable[0x3042], 0x2422);
  EXPECT_EQ(UnicodeToJisTable[0xFF71], 0xB1);
  EXPECT_EQ(UnicodeToJisTable[0x5C], 0x5C);
}

// Every position Shift-JIS can hold, both planes, is written as bytes that decode to it again.
TEST(JisToSjis, EveryValidPositionDecodesBackToItself) {
  int valid = 0;
  for (uint32_t code = 1; code <= 0xFFFF; ++code) {
    if (!IsValidJis(code)) continue;
    ++valid;
    uint8_t bytes[3] = {};
    const int n = JisToSjis(code, bytes);
    const uint8_t* cursor = bytes;
    ASSERT_EQ(SjisDecode(&cursor), code) << std::hex << code;
    ASSERT_EQ(cursor, bytes + n) << std::hex << code;
  }
  // Single bytes, the first plane's 94 rows and the second plane's 26 rows.
  EXPECT_EQ(valid, 0x7F + 0x40 + 3 + 94 * 94 + 26 * 94);
  const struct {
    uint32_t code;
    std::vector<uint8_t> bytes;
  } cases[] = {{0x2121, {0x81, 0x40}}, {Code(1, 64), {0x81, 0x80}}, {0x2421, {0x82, 0x9F}},
               {Code(63, 1), {0xE0, 0x40}}, {0x8000 | Code(8, 1), {0xF0, 0x9F}}, {0x8000 | Code(94, 94), {0xFC, 0xFC}},
               {0xB1, {0xB1}},
               // no position: the (zero) replacement as one byte
               {0x8000 | Code(2, 1), {0}}, {Code(95, 1), {0}}, {Code(1, 0), {0}}, {0x100, {0}}};
  for (const auto& c : cases) {
    uint8_t bytes[2] = {0xEE, 0xEE};
    const int n = JisToSjis(c.code, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + n), c.bytes) << std::hex << c.code;
  }
}

// The whole first table written out as UTF-16 and UTF-8 text comes back through the reverse
// conversions as the Shift-JIS of the same characters.
TEST(ReverseConversions, EveryMappedCharacterRoundTrips) {
  std::string sjis;
  int characters = 0;
  for (uint32_t code = 1; code <= 0xFFFF; ++code) {
    if (!JisToUnicodeTable[code] || UnicodeToJisTable[JisToUnicodeTable[code]] != code) continue;
    uint8_t bytes[2];
    sjis.append(reinterpret_cast<char*>(bytes), JisToSjis(code, bytes));
    ++characters;
  }
  std::vector<uint16_t> utf16(characters + 1);
  ASSERT_EQ(SjisToUtf16(utf16.data(), int(utf16.size() * 2), sjis.c_str()), characters);
  std::vector<char> back(sjis.size() + 1);
  EXPECT_EQ(Utf16ToSjis(back.data(), int(back.size()), utf16.data()), characters);
  EXPECT_EQ(std::string(back.data()), sjis);

  std::vector<char> utf8(characters * 3 + 1);
  ASSERT_EQ(Utf16ToUtf8(utf8.data(), int(utf8.size()), utf16.data()), characters);
  std::vector<char> viaUtf8(sjis.size() + 1);
  EXPECT_EQ(Utf8ToSjis(viaUtf8.data(), int(viaUtf8.size()), utf8.data()), characters);
  EXPECT_EQ(std::string(viaUtf8.data()), sjis);
  std::vector<char> direct(characters * 3 + 1);
  SjisToUtf8(direct.data(), int(direct.size()), sjis.c_str());
  EXPECT_EQ(std::string(utf8.data()), std::string(direct.data()));
}

TEST(ReverseConversions, UnmappedCharactersRoomAndReplacement) {
  char out[16];
  // U+0080 and a character beyond the BMP have no Shift-JIS character: the output ends there.
  EXPECT_EQ(Utf8ToSjis(out, sizeof out, "A\xE3\x81\x82\xC2\x80" "B"), 2);
  EXPECT_STREQ(out, "A\x82\xA0");
  const uint16_t wide[] = {'A', 0xD83D, 0xDE00, 'B', 0};
  EXPECT_EQ(Utf16ToSjis(out, sizeof out, wide), 1);
  EXPECT_STREQ(out, "A");
  EXPECT_EQ(Utf16ToUtf8(out, sizeof out, wide), 3);
  EXPECT_STREQ(out, "A\xF0\x9F\x98\x80" "B");
  // A character that does not fit ends the conversion; the terminator is still written.
  EXPECT_EQ(Utf8ToSjis(out, 3, "A\xE3\x81\x82"), 1);
  EXPECT_STREQ(out, "A");
  out[0] = 'x';
  EXPECT_EQ(Utf16ToSjis(out, 0, wide), 0);
  EXPECT_EQ(out[0], 'x');
  // With a replacement set the text goes on past the character that has none.
  SetSjisReplacement(0x2129);  // the full-width question mark
  EXPECT_EQ(Utf16ToSjis(out, sizeof out, wide), 3);
  EXPECT_STREQ(out, "A\x81\x48" "B");
  SetSjisReplacement(0);
}

TEST(SingleCharacters, LookupsAndValidity) {
  EXPECT_EQ(JisToUnicode(0x2422, '?'), 0x3042);
  EXPECT_EQ(JisToUnicode(Code(2, 22), '?'), '?');
  EXPECT_EQ(JisToUnicode(0x12345, '?'), '?');
  EXPECT_EQ(UnicodeToJis(0x4E9C, 0), 0x3021);
  EXPECT_EQ(UnicodeToJis(0x80, 0x2129), 0x2129);
  EXPECT_EQ(UnicodeToJis(0x1F600, 0x2129), 0x2129);
  const struct {
    uint32_t code;
    bool valid;
  } jis[] = {{0, false},     {0x41, true},  {0x7F, true},  {0x80, false},  {0xA0, true},  {0xE0, false},
             {0xFD, true},   {0x2121, true}, {0x7E7E, true}, {0x2120, false}, {0x7F21, false}, {0x8000 | 0x2121, true},
             {0x8000 | Code(2, 1), false}, {0x8000 | Code(78, 94), true}, {0x8000 | Code(77, 1), false},
             {0x10000, false}};
  for (const auto& c : jis) EXPECT_EQ(IsValidJis(c.code), c.valid) << std::hex << c.code;
  EXPECT_TRUE(IsUnicodeScalar(0x10FFFF));
  EXPECT_FALSE(IsUnicodeScalar(0x110000));
  EXPECT_FALSE(IsUnicodeScalar(0xD800));
  EXPECT_FALSE(IsUnicodeScalar(0xDFFF));
  EXPECT_TRUE(IsUnicodeScalar(0xE000));
  EXPECT_TRUE(IsBmp(0xFFFF));
  EXPECT_FALSE(IsBmp(0x10000));
}

TEST(ShortNickname, SixCharactersOrMoreAreCutToFiveAndAnEllipsis) {
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {{"", ""}, {"PSP", "PSP"}, {"abcde", "abcde"}, {"abcdef", "abcde…"}, {"ハジメマシテ", "ハジメマシ…"},
               {"ひらがなです", "ひらがなで…"}, {"abcdeｆｇｈ", "abcde…"}, {"あいうえお", "あいうえお"}};
  for (const Case& c : cases) EXPECT_EQ(ShortNickname(c.name), c.shown) << c.name;
}

}  // namespace
