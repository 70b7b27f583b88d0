/*
 * Converts text between Shift-JIS, UTF-8, UCS-2 and EUC-JP with Unicode code points as the meeting
 * point, except for EUC, which is computed straight from the Shift-JIS bytes. Each Unicode-based
 * converter hands a small reader lambda to one of three Emit templates. The lambda tests the
 * source for its terminator and decodes one character, while the template watches the room left
 * and ends the output. Input that does not fit is dropped at a character boundary, and the return
 * value does not report this.
 */
#include "engine/system/vlibtext.h"

namespace {

constexpr std::uint16_t kUnmapped = 0xFFFF;

// 0 marks a byte that cannot start a character: the continuation bytes 0x80..0xBF, 0xC0 and 0xC1
// (which could only begin overlong forms), and everything from 0xF5 up.
constexpr std::uint8_t LengthOf(int b) {
  return b < 0x80 ? 1 : b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 0;
}

bool IsLead(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }
// Zero is no trail byte, so a lead byte just before the terminator is read as a single byte and
// the cursor cannot step over the end.
bool IsTrail(std::uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// One Shift-JIS character as Unicode; advances the cursor.
std::uint16_t ReadSjis(const std::uint8_t** cursor) {
  const std::uint8_t* p = *cursor;
  if (IsLead(p[0]) && IsTrail(p[1])) {
    *cursor = p + 2;
    // Rows begin at trail byte 0x40, so 0x82 0xA0 reads row 0x82, column 0x60.
    return vlibSjisRows[p[0]][p[1] - 0x40];
  }
  *cursor = p + 1;
  return vlibSjisSingleTable[p[0]];
}

// Writes a Shift-JIS code; the caller has checked the room.
void WriteSjis(char** out, std::uint16_t code) {
  if (code < 256) {
    *(*out)++ = static_cast<char>(code);
    return;
  }
  *(*out)++ = static_cast<char>(code >> 8);
  *(*out)++ = static_cast<char>(code);
}

// Converts characters from `next` (which answers false at the source's end) to Shift-JIS.
template <typename Next>
void EmitSjis(char* destination, int size, Next next) {
  char* out = destination;
  char* end = destination + size;
  std::uint32_t code;
  while (next(&code)) {
    std::uint16_t sjis = vlibUcs2CharToSjis(code);
    int need = sjis < 256 ? 1 : 2;
    // The extra byte is kept for the terminator. The test comes before the write, so a two-byte
    // character is never halved.
    if (end - out < need + 1) break;
    WriteSjis(&out, sjis);
  }
  *out = 0;
}

// Stops as soon as fewer than three bytes are free, the longest form of a 16-bit code, even if the
// next character is shorter. With size 4, "AB" comes out as "A".
template <typename Next>
void EmitUtf8(char* destination, int size, Next next) {
  char* out = destination;
  char* end = destination + size - 1;  // the terminator's byte
  std::uint32_t code;
  while (end - out >= 3 && next(&code)) vlibUtf8Encode(&out, code);
  *out = 0;
}

template <typename Next>
void EmitUcs2(std::uint16_t* destination, int size, Next next) {
  int n = 0;
  std::uint32_t code;
  while (n < size && next(&code)) destination[n++] = static_cast<std::uint16_t>(code);
  destination[n] = 0;
}

}  // namespace

// The macros spread LengthOf over all 256 byte values as constant expressions, so the table is
// filled at compile time and can be used by static constructors.
extern const std::uint8_t vlibUtf8Length[256] = {
#define L4(b) LengthOf(b), LengthOf(b + 1), LengthOf(b + 2), LengthOf(b + 3)
#define L16(b) L4(b), L4(b + 4), L4(b + 8), L4(b + 12)
    L16(0x00), L16(0x10), L16(0x20), L16(0x30), L16(0x40), L16(0x50), L16(0x60), L16(0x70),
    L16(0x80), L16(0x90), L16(0xA0), L16(0xB0), L16(0xC0), L16(0xD0), L16(0xE0), L16(0xF0),
#undef L16
#undef L4
};

std::uint16_t vlibSjisCharToUcs2(std::uint16_t code) {
  if (code < 256) return code;
  const std::uint16_t* row = vlibSjisRows[code >> 8];
  int trail = code & 0xFF;
  if (!row || trail < 0x40 || trail > 0xFC) return kUnmapped;
  return row[trail - 0x40];
}

// The upper nine bits choose one of 512 rows and the lower seven the column: 0x3042 is row 0x60,
// column 0x42.
std::uint16_t vlibUcs2CharToSjis(std::uint32_t code) {
  if (code >= 0x10000) return kUnmapped;
  const std::uint16_t* row = vlibUcsRows[code >> 7];
  return row ? row[code & 0x7F] : kUnmapped;
}

std::uint16_t vlibSjisToJis(std::uint16_t code) {
  if (code < 256) return code;
  int l = code >> 8, t = code & 0xFF;
  // Each lead byte covers two JIS rows, and trail bytes below 0x9F belong to the first. The two
  // bases close the gap between leads 0x9F and 0xE0. For 0x82A0 the row is 0x24 and the cell 0x22,
  // giving 0x2422.
  int row = (l <= 0x9F ? 2 * (l - 0x70) : 2 * (l - 0xB0)) - (t < 0x9F ? 1 : 0);
  // Trail byte 0x7F is unused, so cells after it shift by one more.
  int cell = t <= 0x7E ? t - 0x1F : t <= 0x9E ? t - 0x20 : t - 0x7E;
  return static_cast<std::uint16_t>((row & 0xFF) << 8 | (cell & 0xFF));
}

// Always advances by at least one byte unless it stands on a cut character's end, and gives 0 for
// malformed input. Callers therefore test the source byte, not the result, to find the end of the
// text.
std::uint32_t vlibUtf8Decode(const char** cursor) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(*cursor);
  int length = vlibUtf8Length[p[0]];
  if (length == 0) {
    *cursor += 1;
    return 0;
  }
  // Indexed by length, this strips the length marker from the lead byte. E3 81 82 starts as 3,
  // then becomes 0xC1 and finally 0x3042.
  static const std::uint8_t leadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  std::uint32_t code = p[0] & leadMask[length];
  for (int i = 1; i < length; ++i) {
    // A text cut inside a character ends at its terminator, never past it.
    if (p[i] == 0) {
      *cursor += i;
      return 0;
    }
    code = code << 6 | (p[i] & 0x3F);
  }
  *cursor += length;
  return code;
}

// Does not check the room, so the caller must have length bytes free. A code above the limit
// writes nothing and leaves the cursor in place.
int vlibUtf8Encode(char** cursor, std::uint32_t code) {
  if (code > 0x7FFFFFFE) return 0;
  int length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : code < 0x200000 ? 4 : code < 0x4000000 ? 5 : 6;
  auto* out = reinterpret_cast<std::uint8_t*>(*cursor);
  if (length == 1) {
    out[0] = static_cast<std::uint8_t>(code);
  } else {
    static const std::uint8_t leads[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    // Filled from the last byte backwards, six bits at a time, so what remains in code is just the
    // part that belongs in the lead byte.
    for (int i = length - 1; i > 0; --i, code >>= 6) out[i] = static_cast<std::uint8_t>(0x80 | (code & 0x3F));
    out[0] = static_cast<std::uint8_t>(leads[length] | code);
  }
  *cursor += length;
  return length;
}

int vlibSjisToUtf8(const char* source, char* destination, int size) {
  if (!source || !destination || size <= 0) return 0;
  auto* p = reinterpret_cast<const std::uint8_t*>(source);
  EmitUtf8(destination, size, [&p](std::uint32_t* code) {
    if (!*p) return false;
    *code = ReadSjis(&p);
    return true;
  });
  return 1;
}

int vlibUtf8ToSjis(const char* source, char* destination, int size) {
  if (!source || !destination || size <= 0) return 0;
  EmitSjis(destination, size, [&source](std::uint32_t* code) {
    if (!*source) return false;
    *code = vlibUtf8Decode(&source);
    return true;
  });
  return 1;
}

int vlibUcs2ToUtf8(const std::uint16_t* source, char* destination, int size) {
  if (!source || !destination || size <= 0) return 0;
  EmitUtf8(destination, size, [&source](std::uint32_t* code) {
    if (!*source) return false;
    *code = *source++;
    return true;
  });
  return 1;
}

int vlibUtf8ToUcs2(const char* source, std::uint16_t* destination, int size) {
  if (!source || !destination || size <= 0) return 0;
  EmitUcs2(destination, size, [&source](std::uint32_t* code) {
    if (!*source) return false;
    *code = vlibUtf8Decode(&source);
    return true;
  });
  return 1;
}

int vlibSjisToUcs2(const char* source, std::uint16_t* destination, int size) {
  if (!source || !destination || size <= 0) return 0;
  auto* p = reinterpret_cast<const std::uint8_t*>(source);
  EmitUcs2(destination, size, [&p](std::uint32_t* code) {
    if (!*p) return false;
    *code = ReadSjis(&p);
    return true;
  });
  return 1;
}

int vlibUcs2ToSjis(const std::uint16_t* source, char* destination, int size) {
  if (!source || !destination || size <= 0) return 0;
  EmitSjis(destination, size, [&source](std::uint32_t* code) {
    if (!*source) return false;
    *code = *source++;
    return true;
  });
  return 1;
}

int vlibSjisToEuc(const char* source, char* destination, int size) {
  if (!source || !destination || size <= 0) return 0;
  auto* p = reinterpret_cast<const std::uint8_t*>(source);
  char* out = destination;
  char* end = destination + size - 1;
  while (*p && out < end) {
    bool lead = (p[0] >= 0x81 && p[0] <= 0x9F) || (p[0] >= 0xE0 && p[0] <= 0xFC);
    if (lead && p[1]) {
      // Leaves the loop rather than write half a pair; end already excludes the terminator's byte.
      if (end - out < 2) break;
      // EUC is the JIS code with the top bit set in both bytes: 0x82A0 becomes 0x2422, then
      // 0xA4A2.
      std::uint16_t jis = vlibSjisToJis(static_cast<std::uint16_t>(p[0] << 8 | p[1]));
      *out++ = static_cast<char>((jis >> 8) | 0x80);
      *out++ = static_cast<char>((jis & 0xFF) | 0x80);
      p += 2;
    } else {
      *out++ = static_cast<char>(*p++);
    }
  }
  *out = 0;
  return 1;
}

int vlibConvertNickname(const char* nickname, char* buffer) {
  return vlibUtf8ToSjis(nickname, buffer, kVlibNicknameBytes);
}

void SjisTruncate(char* text, int n) {
  if (!text || n < 0) return;
  int at = 0;
  while (text[at] != 0) {
    // A lead byte directly before the terminator counts as one byte, which keeps the scan from
    // passing the end. For two two-byte characters and n = 3, the cut falls at 2.
    int width = (static_cast<unsigned char>(text[at]) & 0x80) && text[at + 1] != 0 ? 2 : 1;
    if (at + width > n) break;
    at += width;
  }
  text[at] = 0;
}
