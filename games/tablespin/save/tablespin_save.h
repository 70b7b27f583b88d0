// The table-tennis save block: match length, difficulty and the four best streaks, six 32-bit
// little-endian integers (24 bytes). A loaded block is outside input: it is taken only whole and
// in range, since the length and difficulty index the records.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kTsSaveValues = 6;
constexpr std::size_t kTsSaveBytes = 24;  // bytes of the block

// The block's values: length, difficulty, best easy 3, easy 5, hard 3, hard 5.
struct TsSaveBlock {
  std::int32_t v[kTsSaveValues];
};

void tsEncodeSave(const TsSaveBlock& block, std::uint8_t* out);
// False, block untouched, when the size differs or a value is out of range.
bool tsDecodeSave(const std::uint8_t* data, std::size_t bytes, TsSaveBlock* block);
bool tsSameBlock(const TsSaveBlock& a, const TsSaveBlock& b);
