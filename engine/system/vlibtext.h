// Text code conversion between Shift-JIS (code page 932), UTF-8, UCS-2 and EUC-JP. The converters
// take (source, destination, destination size), return 1 (0 for a null argument or size 0) and
// always end the output with a terminator.
#pragma once

#include <cstdint>

// The code page tables (generated from the host's code page 932 at build time).
extern const std::uint16_t* const vlibSjisSingleTable;
extern const std::uint16_t* const vlibSjisRows[256];  // trail bytes 0x40..0xFC, null without a row
extern const std::uint16_t* const vlibUcsRows[512];   // 128 code points a row, null when none maps
extern const std::uint8_t vlibUtf8Length[256];

int vlibSjisToUtf8(const char* source, char* destination, int size);
int vlibUtf8ToSjis(const char* source, char* destination, int size);
int vlibUcs2ToUtf8(const std::uint16_t* source, char* destination, int size);
int vlibUtf8ToUcs2(const char* source, std::uint16_t* destination, int size);
int vlibSjisToUcs2(const char* source, std::uint16_t* destination, int size);
int vlibUcs2ToSjis(const std::uint16_t* source, char* destination, int size);
int vlibSjisToEuc(const char* source, char* destination, int size);

std::uint16_t vlibSjisCharToUcs2(std::uint16_t code);
std::uint16_t vlibUcs2CharToSjis(std::uint32_t code);
std::uint16_t vlibSjisToJis(std::uint16_t code);
std::uint32_t vlibUtf8Decode(const char** cursor);
int vlibUtf8Encode(char** cursor, std::uint32_t code);

// The system nickname (UTF-8) as Shift-JIS into a 200-byte buffer.
constexpr int kVlibNicknameBytes = 200;
int vlibConvertNickname(const char* nickname, char* buffer);

// Cuts a zero-terminated Shift-JIS text to at most n bytes by writing its terminator, never inside
// a two-byte character (any byte with the top bit set counts as a lead byte).
void SjisTruncate(char* text, int n);
