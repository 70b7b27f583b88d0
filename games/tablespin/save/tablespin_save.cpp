// Encoding and checking of the save block.
#include "games/tablespin/save/tablespin_save.h"

#include "games/tablespin/play/tablespin_match.h"

// Converts the block to and from bytes by shifting, so the layout doesn't depend on the machine's
// byte order: 999 becomes E7 03 00 00. Decoding checks size and ranges before the caller's block
// is written.
void tsEncodeSave(const TsSaveBlock& block, std::uint8_t* out) {
  for (int i = 0; i < kTsSaveValues; ++i) {
    const auto u = static_cast<std::uint32_t>(block.v[i]);
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<std::uint8_t>(u >> (8 * b));
  }
}

bool tsDecodeSave(const std::uint8_t* data, std::size_t bytes, TsSaveBlock* block) {
  if (data == nullptr || bytes != kTsSaveBytes) return false;
  TsSaveBlock read{};
  for (int i = 0; i < kTsSaveValues; ++i) {
    std::uint32_t u = 0;
    for (int b = 0; b < 4; ++b) u |= static_cast<std::uint32_t>(data[4 * i + b]) << (8 * b);
    read.v[i] = static_cast<std::int32_t>(u);
    // The first two values index two-entry arrays, so 1 is their highest; bytes FF FF FF FF read
    // as -1 and are refused.
    const std::int32_t limit = i < 2 ? 1 : kTsMaxStreak;
    if (read.v[i] < 0 || read.v[i] > limit) return false;
  }
  *block = read;
  return true;
}

bool tsSameBlock(const TsSaveBlock& a, const TsSaveBlock& b) {
  for (int i = 0; i < kTsSaveValues; ++i)
    if (a.v[i] != b.v[i]) return false;
  return true;
}
