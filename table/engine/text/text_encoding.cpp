// Shift-JIS, UTF-8 and UTF-16 conversions through the internal JIS code.
#include "table/engine/text/text_encoding.h"

namespace {

const uint16_t* gJisToUnicode = JisToUnicodeTable;
const uint16_t* gUnicodeToJis = UnicodeToJisTable;
uint16_t gSjisReplacement = 0;
uint16_t gUtf8Replacement = 0;
uint16_t gUtf16Replacement = 0;

// Rows of the second plane for lead bytes 0xF0 to 0xF4 (first and second half of the trail range).
constexpr int kPlane2Rows[5][2] = {{1, 8}, {3, 4}, {5, 12}, {13, 14}, {15, 78}};

uint16_t Swap(uint16_t* slot, uint16_t code) {
  uint16_t old = *slot;
  *slot = code;
  return old;
}

// UTF-16 units of a code point into `out`; returns their count (1 or 2).
int Utf16Encode(uint32_t code, uint16_t* out) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = gUtf16Replacement;
  if (code < 0x10000) {
    out[0] = static_cast<uint16_t>(code);
    return 1;
  }
  code -= 0x10000;
  out[0] = static_cast<uint16_t>(0xD800 | code >> 10);
  out[1] = static_cast<uint16_t>(0xDC00 | (code & 0x3FF));
  return 2;
}

// UTF-8 bytes of a code point into `out`; returns their count (1 to 4).
int Utf8Encode(uint32_t code, uint8_t* out) {
  if (code < 0x80) {
    out[0] = static_cast<uint8_t>(code);
    return 1;
  }
  int n = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  for (int i = n - 1; i > 0; --i, code >>= 6) out[i] = static_cast<uint8_t>(0x80 | (code & 0x3F));
  constexpr uint8_t kLeadPrefix[5] = {0, 0, 0xC0, 0xE0, 0xF0};
  out[0] = static_cast<uint8_t>(kLeadPrefix[n] | code);
  return n;
}

// The Unicode of one decoded Shift-JIS character, or `replacement` without a mapping.
uint32_t SjisToUnicode(uint32_t code, uint32_t replacement) {
  uint32_t unicode = gJisToUnicode[code & 0xFFFF];
  return unicode ? unicode : replacement;
}

template <typename In, typename Decode>
int Count(const In* cursor, Decode decode) {
  int n = 0;
  while (decode(&cursor) != 0) ++n;
  return n;
}

bool IsSingleByte(uint32_t code) { return code < 0x80 || (code >= 0xA0 && code <= 0xDF) || (code >= 0xFD && code <= 0xFF); }

// The loop of every conversion: characters are decoded until a 0 and encoded while they fit into
// `size` bytes, one output unit being kept for the terminator. An encoder's negative count stops
// the output (a replacement of 0 where the output cannot hold a U+0000).
template <typename Out, typename In, typename Decode, typename Encode>
int Convert(Out* destination, int size, const In* source, Decode decode, Encode encode) {
  constexpr int kUnit = static_cast<int>(sizeof(Out));
  if (size < kUnit) return 0;
  int space = size - kUnit;  // bytes
  int count = 0;
  const In* cursor = source;
  for (uint32_t code; (code = decode(&cursor)) != 0; ++count) {
    Out units[4];
    const int n = encode(code, units);
    if (n < 0 || n * kUnit > space) break;
    for (int i = 0; i < n; ++i) *destination++ = units[i];
    space -= n * kUnit;
  }
  *destination = 0;
  return count;
}

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

int ToUtf16(uint32_t unicode, uint16_t* out) { return Utf16Encode(unicode, out); }

int ToUtf8(uint32_t unicode, char* out) {
  return unicode == 0 ? -1 : Utf8Encode(unicode, reinterpret_cast<uint8_t*>(out));
}

int ToSjis(uint32_t unicode, char* out) {
  const uint16_t code = UnicodeToJis(unicode, gSjisReplacement);
  return code == 0 ? -1 : JisToSjis(code, reinterpret_cast<uint8_t*>(out));
}

}  // namespace

void SetSjisTables(const uint16_t* jisToUnicode, const uint16_t* unicodeToJis) {
  gJisToUnicode = jisToUnicode;
  gUnicodeToJis = unicodeToJis;
}
uint16_t SetSjisReplacement(uint16_t code) { return Swap(&gSjisReplacement, code); }
uint16_t SetUtf8Replacement(uint16_t code) { return Swap(&gUtf8Replacement, code); }
uint16_t SetUtf16Replacement(uint16_t code) { return Swap(&gUtf16Replacement, code); }

uint32_t SjisDecode(const uint8_t** cursor) {
  const uint8_t lead = *(*cursor)++;
  if (lead < 0x80 || (lead >= 0xA0 && lead <= 0xDF) || lead >= 0xFD) return lead;
  if (lead == 0x80) return gSjisReplacement;
  const bool plane2 = lead >= 0xF0;
  int rows[2];
  if (plane2 && lead <= 0xF4) {
    rows[0] = kPlane2Rows[lead - 0xF0][0];
    rows[1] = kPlane2Rows[lead - 0xF0][1];
  } else {
    rows[0] = lead <= 0x9F ? 2 * lead - 257 : lead <= 0xEF ? 2 * lead - 385 : 2 * lead - 411;
    rows[1] = rows[0] + 1;
  }
  // The trail byte is taken whatever it is: a lead byte before the terminator consumes it.
  const uint8_t trail = *(*cursor)++;
  int row, cell;
  if (trail >= 0x40 && trail <= 0x7E) {
    row = rows[0], cell = trail - 0x3F;
  } else if (trail >= 0x80 && trail <= 0x9E) {
    row = rows[0], cell = trail - 0x40;
  } else if (trail >= 0x9F && trail <= 0xFC) {
    row = rows[1], cell = trail - 0x9E;
  } else {
    return gSjisReplacement;
  }
  return (plane2 ? 0x8000u : 0u) | static_cast<uint32_t>((row + 0x20) << 8 | (cell + 0x20));
}

uint32_t Utf8Decode(const uint8_t** cursor) {
  const uint8_t lead = *(*cursor)++;
  if (lead < 0x80) return lead;
  if (lead < 0xC2 || lead > 0xF4) return gUtf8Replacement;
  int more = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  uint32_t code = lead & (0x3F >> more);
  for (; more > 0; --more) {
    // A byte that does not continue the sequence (the terminator among them) is left for the
    // next step, so a text cut short is never read beyond its end.
    if ((**cursor & 0xC0) != 0x80) return gUtf8Replacement;
    code = code << 6 | (*(*cursor)++ & 0x3F);
  }
  return code;
}

uint32_t Utf16Decode(const uint16_t** cursor) {
  const uint16_t unit = *(*cursor)++;
  if (unit < 0xD800 || unit > 0xDFFF) return unit;
  if (unit >= 0xDC00 || **cursor < 0xDC00 || **cursor > 0xDFFF) return gUtf16Replacement;
  const uint16_t low = *(*cursor)++;
  return 0x10000 + ((unit - 0xD800u) << 10) + (low - 0xDC00u);
}

// An unmapped character becomes the UTF-16 replacement: a U+0000 inside the text when it is 0.
int SjisToUtf16(uint16_t* destination, int size, const char* sjis) {
  return Convert(destination, size, Bytes(sjis), SjisDecode,
                 [](uint32_t code, uint16_t* out) { return ToUtf16(SjisToUnicode(code, gUtf16Replacement), out); });
}

int Utf8ToUtf16(uint16_t* destination, int size, const char* utf8) {
  return Convert(destination, size, Bytes(utf8), Utf8Decode, ToUtf16);
}

int SjisToUtf8(char* destination, int size, const char* sjis) {
  return Convert(destination, size, Bytes(sjis), SjisDecode,
                 [](uint32_t code, char* out) { return ToUtf8(SjisToUnicode(code, gUtf8Replacement), out); });
}

int Utf8ToSjis(char* destination, int size, const char* utf8) {
  return Convert(destination, size, Bytes(utf8), Utf8Decode, ToSjis);
}

int Utf16ToSjis(char* destination, int size, const uint16_t* utf16) {
  return Convert(destination, size, utf16, Utf16Decode, ToSjis);
}

int Utf16ToUtf8(char* destination, int size, const uint16_t* utf16) {
  return Convert(destination, size, utf16, Utf16Decode, ToUtf8);
}

int JisToSjis(uint32_t code, uint8_t* out) {
  if (!IsValidJis(code)) code = IsValidJis(gSjisReplacement) ? gSjisReplacement : 0;
  if (IsSingleByte(code)) {
    out[0] = static_cast<uint8_t>(code);
    return 1;
  }
  const int row = static_cast<int>((code >> 8 & 0x7F) - 0x20);
  const int cell = static_cast<int>((code & 0xFF) - 0x20);
  int lead;
  bool firstHalf = row % 2 == 1;  // odd rows take the lower trail range
  if (!(code & 0x8000)) {
    lead = row <= 62 ? (row + 257) / 2 : (row + 385) / 2;
  } else if (row >= 79) {
    lead = (row + 411) / 2;
  } else {
    lead = 0xF0;
    while (kPlane2Rows[lead - 0xF0][0] != row && kPlane2Rows[lead - 0xF0][1] != row) ++lead;
    firstHalf = kPlane2Rows[lead - 0xF0][0] == row;
  }
  out[0] = static_cast<uint8_t>(lead);
  out[1] = static_cast<uint8_t>(firstHalf ? cell + (cell >= 64 ? 0x40 : 0x3F) : cell + 0x9E);
  return 2;
}

uint16_t JisToUnicode(uint32_t code, uint16_t fallback) {
  const uint16_t unicode = code <= 0xFFFF ? gJisToUnicode[code] : 0;
  return unicode ? unicode : fallback;
}

uint16_t UnicodeToJis(uint32_t unicode, uint16_t fallback) {
  const uint16_t code = gUnicodeToJis && unicode <= 0xFFFF ? gUnicodeToJis[unicode] : 0;
  return code ? code : fallback;
}

bool IsValidJis(uint32_t code) {
  if (code == 0 || code > 0xFFFF) return false;
  if (IsSingleByte(code)) return true;
  const uint32_t row = (code >> 8 & 0x7F) - 0x20, cell = (code & 0xFF) - 0x20;
  if (row < 1 || row > 94 || cell < 1 || cell > 94) return false;
  if (!(code & 0x8000) || row >= 78) return true;
  for (const auto& rows : kPlane2Rows)
    if (static_cast<int>(row) == rows[0] || static_cast<int>(row) == rows[1]) return true;
  return false;
}

bool IsUnicodeScalar(uint32_t unicode) { return unicode <= 0x10FFFF && (unicode < 0xD800 || unicode > 0xDFFF); }
bool IsBmp(uint32_t unicode) { return unicode <= 0xFFFF; }

int SjisLength(const char* sjis) { return Count(Bytes(sjis), SjisDecode); }
int Utf8Length(const char* utf8) { return Count(Bytes(utf8), Utf8Decode); }

int Utf16Length(const uint16_t* utf16) { return Count(utf16, Utf16Decode); }

UniString::UniString() { SetSjisTables(JisToUnicodeTable, UnicodeToJisTable); }

void UniString::Allocate(int count) {
  count_ = count;
  byteSize_ = (count + 1) * 4;
  buffer_ = std::make_unique<uint16_t[]>(static_cast<size_t>(byteSize_) / 2);  // zero-filled
}

void UniString::SetUtf8(const char* utf8) {
  Allocate(Utf8Length(utf8));
  Utf8ToUtf16(buffer_.get(), byteSize_, utf8);
}

void UniString::SetSjis(const char* sjis) {
  Allocate(SjisLength(sjis));
  SjisToUtf16(buffer_.get(), byteSize_, sjis);
}

void UniString::SetSjisAsUtf8(const char* sjis) {
  Allocate(SjisLength(sjis));
  SjisToUtf8(reinterpret_cast<char*>(buffer_.get()), byteSize_, sjis);
}

std::string ShortNickname(const std::string& utf8) {
  size_t characters = 0, fifth = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<uint8_t>(utf8[i]) & 0xC0) == 0x80) continue;  // a continuation byte
    if (characters == 5) fifth = i;
    ++characters;
  }
  return characters >= 6 ? utf8.substr(0, fifth) + "…" : utf8;
}
