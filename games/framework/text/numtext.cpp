// Full-width number texts and the Shift-JIS forms of the menus' texts.
#include "games/framework/text/numtext.h"

#include <cstring>
#include <unordered_map>

#include "engine/system/vlibtext.h"

namespace {

constexpr unsigned char kWideLead = 0x82, kWideZero = 0x4F;  // "０" is 0x824F
constexpr char kWideMinus[] = "\x81\x7C";                     // "－"
constexpr char kWideBlank[] = "\x81\x40";                     // "　"
constexpr char kWideColon[] = "\x81\x46";                     // "："
constexpr int kMaxDigits = 10;                                // digits of the largest int

// The digits of |value| (the lowest int included), least significant first; returns the count.
int Digits(int value, char digits[kMaxDigits]) {
  unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
  int n = 0;
  do {
    digits[n++] = char(magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0);
  return n;
}

// Appends to a zero-ended buffer of `size` bytes, never past it and never half a character.
struct Writer {
  char* out;
  int size;
  int used = 0;
  void Put(const char* bytes, int n) {
    if (used + n >= size) return;
    std::memcpy(out + used, bytes, std::size_t(n));
    used += n;
    out[used] = '\0';
  }
  void Wide(const char* pair) { Put(pair, 2); }
  void WideDigit(int d) {
    const char pair[2] = {char(kWideLead), char(kWideZero + d)};
    Put(pair, 2);
  }
  void Narrow(char c) { Put(&c, 1); }
};

Writer Start(char* out, int size) {
  if (out != nullptr && size > 0) out[0] = '\0';
  return Writer{out, out != nullptr ? size : 0};
}

// The sign and at least minDigits digits, most significant first.
void WideNumber(Writer& w, int value, int minDigits) {
  char digits[kMaxDigits];
  const int n = Digits(value, digits);
  if (value < 0) w.Wide(kWideMinus);
  for (int i = minDigits; i > n; --i) w.WideDigit(0);
  for (int i = n - 1; i >= 0; --i) w.WideDigit(digits[i]);
}

// Columns taken by the value with its sign.
int Width(int value) {
  char digits[kMaxDigits];
  return Digits(value, digits) + (value < 0 ? 1 : 0);
}

}  // namespace

char* formatNumber(int value, char* out, int size) { return formatNumberMin(value, out, size, 1); }

char* formatNumberMin(int value, char* out, int size, int minDigits) {
  Writer w = Start(out, size);
  WideNumber(w, value, minDigits);
  return out;
}

char* formatNumberPadded(int value, char* out, int size, int columns) {
  Writer w = Start(out, size);
  for (int i = Width(value); i < columns; ++i) w.Wide(kWideBlank);
  WideNumber(w, value, 1);
  return out;
}

char* formatNumberCentred(int value, char* out, int size, int columns) {
  Writer w = Start(out, size);
  const int blanks = columns - Width(value);
  for (int i = 0; i < blanks; ++i) w.Narrow(' ');
  WideNumber(w, value, 1);
  for (int i = 0; i < blanks; ++i) w.Narrow(' ');
  return out;
}

char* formatMinSec(int seconds, char* out, int size) {
  Writer w = Start(out, size);
  // Whole minutes and the seconds left, with the sign in front of the minutes.
  const long long total = seconds;
  const long long magnitude = total < 0 ? -total : total;
  if (total < 0) w.Wide(kWideMinus);
  const int minutes = int(magnitude / 60), rest = int(magnitude % 60);
  WideNumber(w, minutes, 2);
  w.Wide(kWideColon);
  WideNumber(w, rest, 2);
  return out;
}

char* formatAsciiNumber(int value, char* out, int size) {
  Writer w = Start(out, size);
  char digits[kMaxDigits];
  const int n = Digits(value, digits);
  if (value < 0) w.Narrow('-');
  for (int i = n - 1; i >= 0; --i) w.Narrow(char('0' + digits[i]));
  return out;
}

std::string fwSjisCopy(const char* utf8) {
  if (utf8 == nullptr) return {};
  // Shift-JIS never takes more bytes than UTF-8 for the same text.
  std::string sjis(std::strlen(utf8) + 1, '\0');
  vlibUtf8ToSjis(utf8, sjis.data(), int(sjis.size()));
  sjis.resize(std::strlen(sjis.c_str()));
  return sjis;
}

const char* fwSjis(const char* utf8) {
  static std::unordered_map<const char*, std::string> converted;
  if (utf8 == nullptr) return "";
  auto found = converted.find(utf8);
  if (found == converted.end()) found = converted.emplace(utf8, fwSjisCopy(utf8)).first;
  return found->second.c_str();
}
