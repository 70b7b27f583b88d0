// Number texts of the menus and records: full-width Shift-JIS digits ("０" to "９", minus "－",
// blank "　", colon "："), with minimum digits, right alignment, centring and minutes:seconds; and
// the menus' UTF-8 source texts turned into the Shift-JIS strings the text areas draw.
// Every writer takes the size of its buffer in bytes, never writes past it and always ends the
// text with a zero; a text that does not fit is cut at a whole character.
#pragma once

#include <cstdint>
#include <string>

constexpr int kNumberTextBytes = 64;  // bytes: room for any int with padding to 20 columns

char* formatNumber(int value, char* out, int size);
// At least minDigits digits, with leading "０".
char* formatNumberMin(int value, char* out, int size, int minDigits);
// Right-aligned in `columns` full-width columns, blanks "　" in front; a wider value is written whole.
char* formatNumberPadded(int value, char* out, int size, int columns);
// The missing columns split evenly: (columns - digits) one-byte blanks in front and as many behind.
char* formatNumberCentred(int value, char* out, int size, int columns);
// Minutes with at least two digits, "：", seconds with two digits.
char* formatMinSec(int seconds, char* out, int size);
// ASCII digits with a leading "-" when negative.
char* formatAsciiNumber(int value, char* out, int size);

// The Shift-JIS form of a UTF-8 text, converted once and kept for the run of the module (the
// pointer stays valid). Null gives "".
const char* fwSjis(const char* utf8);
// A fresh Shift-JIS copy of a UTF-8 text (for texts built at run time).
std::string fwSjisCopy(const char* utf8);
