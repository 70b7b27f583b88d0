// The text conversions on any bytes: the first byte gives the destination size, the rest is the
// source text (Shift-JIS or UTF-8, and the same bytes read as UCS-2 units). Every destination is
// exactly as large as the converter may write, so a byte written past it, or a byte read past the
// source's terminator, is caught; every output ends with its terminator inside the destination.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/system/vlibtext.h"

namespace {

// A text converter into bytes: writes at most `size` bytes, terminator included.
template <typename Source>
void ToBytes(int (*convert)(const Source*, char*, int), const Source* source, int size) {
  std::vector<char> out(size_t(size ? size : 1), '\x7F');
  if (convert(source, out.data(), size) != (size > 0)) std::abort();
  if (size > 0 && !std::memchr(out.data(), 0, out.size())) std::abort();
}

// A text converter into UCS-2 units: writes at most `size` units and the terminator.
void ToUnits(int (*convert)(const char*, std::uint16_t*, int), const char* source, int size) {
  std::vector<std::uint16_t> out(size_t(size) + 1, 0x7F7F);
  if (convert(source, out.data(), size) != (size > 0)) std::abort();
  if (size > 0) {
    size_t n = 0;
    while (n < out.size() && out[n]) ++n;
    if (n == out.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int room = data[0];
  // The source on the heap, exactly as long as the text and its terminator.
  std::vector<char> text(data + 1, data + size);
  text.push_back(0);
  std::vector<std::uint16_t> units((text.size() + 1) / 2 + 1, 0);
  std::memcpy(units.data(), text.data(), text.size());

  for (int n : {room, 0, 1, 2, 3}) {
    ToBytes(vlibSjisToUtf8, text.data(), n);
    ToBytes(vlibUtf8ToSjis, text.data(), n);
    ToBytes(vlibSjisToEuc, text.data(), n);
    ToBytes(vlibUcs2ToUtf8, units.data(), n);
    ToBytes(vlibUcs2ToSjis, units.data(), n);
    ToUnits(vlibUtf8ToUcs2, text.data(), n);
    ToUnits(vlibSjisToUcs2, text.data(), n);
  }
  // The nickname form writes into its fixed buffer.
  std::vector<char> nickname(kVlibNicknameBytes);
  vlibConvertNickname(text.data(), nickname.data());

  // Character by character: the decoder never moves past the terminator.
  for (const char* cursor = text.data(); *cursor;) {
    vlibUtf8Decode(&cursor);
    if (cursor > text.data() + text.size() - 1) std::abort();
  }
  for (size_t i = 0; i + 1 < size; i += 2) {
    std::uint16_t code = std::uint16_t(data[i] << 8 | data[i + 1]);
    vlibSjisCharToUcs2(code);
    vlibSjisToJis(code);
    vlibUcs2CharToSjis(code);
  }
  return 0;
}
