// Text conversions of the table games: Shift-JIS (with the second plane of JIS X 0213), UTF-8 and
// UTF-16, through a 16-bit internal code and the JIS-to-Unicode table generated at build time, and
// `UniString`, the buffer through which the engine holds a converted text.
// Internal code: a single byte is its value; a double-byte character is ((row + 0x20) << 8) |
// (cell + 0x20) with bit 15 set for the second plane; 0 ends the text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The tables generated from the host's mapping, 65,536 entries each: by internal code the BMP code
// point, and by BMP code point the internal code (the lowest of those that reach it); 0 without one.
extern const uint16_t JisToUnicodeTable[65536];
extern const uint16_t UnicodeToJisTable[65536];

// Installs the conversion tables; the reverse one is read only by the conversions into Shift-JIS.
void SetSjisTables(const uint16_t* jisToUnicode, const uint16_t* unicodeToJis);
// Replacement codes for characters that cannot be decoded or have no mapping; each returns the
// previous one. A replacement of 0 reads as the end of the text.
uint16_t SetSjisReplacement(uint16_t code);
uint16_t SetUtf8Replacement(uint16_t code);
uint16_t SetUtf16Replacement(uint16_t code);

// One character from the cursor, which is advanced past it.
uint32_t SjisDecode(const uint8_t** cursor);
uint32_t Utf8Decode(const uint8_t** cursor);
uint32_t Utf16Decode(const uint16_t** cursor);

// Conversions: `size` is the destination's size in bytes; the output always ends with a zero unit
// or byte; the result is the number of characters written.
int SjisToUtf16(uint16_t* destination, int size, const char* sjis);
int Utf8ToUtf16(uint16_t* destination, int size, const char* utf8);
int SjisToUtf8(char* destination, int size, const char* sjis);

// The reverse conversions, in the same shape: a code point without a Shift-JIS character takes the
// Shift-JIS replacement, and a replacement of 0 ends the output.
int Utf8ToSjis(char* destination, int size, const char* utf8);
int Utf16ToSjis(char* destination, int size, const uint16_t* utf16);
int Utf16ToUtf8(char* destination, int size, const uint16_t* utf16);

// One internal code as Shift-JIS bytes into `out` (room for 2): their count. A code that is no
// valid position is written as the Shift-JIS replacement.
int JisToSjis(uint32_t code, uint8_t* out);

// Single characters through the current tables: `fallback` where there is no mapping.
uint16_t JisToUnicode(uint32_t code, uint16_t fallback);
uint16_t UnicodeToJis(uint32_t unicode, uint16_t fallback);

// Whether an internal code is a position Shift-JIS can write (a single byte, or a row and cell of
// the first plane or of the second plane's rows), a code point a Unicode scalar value, and a code
// point in the Basic Multilingual Plane.
bool IsValidJis(uint32_t code);
bool IsUnicodeScalar(uint32_t unicode);
bool IsBmp(uint32_t unicode);

// Characters before the end (a surrogate pair counts once).
int SjisLength(const char* sjis);
int Utf8Length(const char* utf8);
int Utf16Length(const uint16_t* utf16);

// A player's nickname as the table screens show it: six or more characters become the first five
// and "…" (UTF-8 in and out).
std::string ShortNickname(const std::string& utf8);

class UniString {
 public:
  UniString();
  ~UniString() = default;
  UniString(const UniString&) = delete;
  UniString& operator=(const UniString&) = delete;

  void SetUtf8(const char* utf8);
  void SetSjis(const char* sjis);
  // The Shift-JIS text as UTF-8 bytes in the buffer.
  void SetSjisAsUtf8(const char* sjis);

  int GetLength() const { return count_; }
  int GetByteSize() const { return byteSize_; }
  const uint16_t* GetBuffer() const { return buffer_.get(); }

 private:
  void Allocate(int count);

  int byteSize_ = 0;  // bytes of the buffer: (count + 1) * 4
  int count_ = 0;     // characters of the source text
  std::unique_ptr<uint16_t[]> buffer_;
};
