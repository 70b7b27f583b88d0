// Writer of ".arc" archives: sorted directory, stored or LZSS-compressed entries, optional
// scrambling with the engine's phrase and addends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct ArchiveFile {
  std::string name;           // base name: not empty, no '/', '\\' or zero byte
  std::vector<uint8_t> data;  // the entry's contents
  bool compress = false;      // store as an LZSS-compressed entry
};

// LZSS stream as the engine's decoder reads it (4096-byte ring starting at 4078, zeros below it,
// lengths 3..18), followed by the one byte the decoder counts but never uses; the result's size
// is the packed length P of a compressed entry.
std::vector<uint8_t> lzssEncode(const uint8_t* data, size_t size);

// A compressed entry: the two marker words, P, U and the LZSS stream.
std::vector<uint8_t> compressedEntry(const std::vector<uint8_t>& contents);

// Scrambles data in place with the keystream seeded from its whole size.
void scramble(uint8_t* data, size_t size);

// The archive file; throws std::invalid_argument for a bad or repeated name.
std::vector<uint8_t> writeArchive(std::vector<ArchiveFile> files, bool scrambled = true);

}  // namespace tools
