// The scrambling key of the table games' "PPKV1" packages, shared by the engine that reads them and
// the tool that writes them (tools/ppkpack). One key serves every table game. The key is not kept
// whole: byte i is the character of the alphabet that index entry i selects.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Length of the key in bytes; stream byte i is XORed with key byte i mod this.
constexpr size_t kPackageKeySize = 14;

// 54 characters; an index entry selects one by its position (0 for the first).
inline constexpr char kPackageAlphabet[] = "Qm7vTz2RkXe9LpWn4GcHs8BdJy3NaUf6KrYx5MhPt0DgZ1SjCwEq-_";
static_assert(sizeof kPackageAlphabet - 1 == 54, "the alphabet has 54 characters");

inline constexpr uint32_t kPackageKeyIndex[kPackageKeySize] = {17, 3, 44, 29, 8, 51, 36, 12, 0, 47, 22, 33, 5, 40};

constexpr bool IndicesInAlphabet() {
  for (uint32_t index : kPackageKeyIndex)
    if (index >= sizeof kPackageAlphabet - 1) return false;
  return true;
}
static_assert(IndicesInAlphabet(), "every index selects a character of the alphabet");

// The key the alphabet and the index table make.
constexpr std::array<uint8_t, kPackageKeySize> PackageKey() {
  std::array<uint8_t, kPackageKeySize> key{};
  for (size_t i = 0; i < kPackageKeySize; ++i) key[i] = static_cast<uint8_t>(kPackageAlphabet[kPackageKeyIndex[i]]);
  return key;
}

// XORs byte i of the bytes with key byte i mod 14: scrambles and descrambles one stream.
inline void ApplyPackageKey(const std::array<uint8_t, kPackageKeySize>& key, uint8_t* bytes, size_t size) {
  for (size_t i = 0, k = 0; i < size; ++i, k = k + 1 == kPackageKeySize ? 0 : k + 1) bytes[i] ^= key[k];
}
