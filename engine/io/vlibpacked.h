// Packed files as the loader meets them: the 2048-byte header's magic and sizes decide whether a
// file is plain, stored or zlib-compressed, and every size is checked against the file.
#pragma once

#include <cstdint>

inline constexpr uint8_t kVlibPackedMagic[4] = {'V', 'p', 'X', 0};
inline constexpr int32_t kVlibPackedHeaderBytes = 2048;

enum : int32_t {
  kVlibPackedNone = 0,        // not a packed file: read as it is
  kVlibPackedStored = 1,      // U bytes after the header
  kVlibPackedCompressed = 2,  // P bytes of zlib data after the header inflate to U bytes
  kVlibPackedDamaged = 3,     // sizes that do not fit the file
};

// deflate never compresses more than 1032 to 1: a larger unpacked size cannot be real.
inline constexpr uint64_t kVlibInflateRatio = 1032;

// Classifies a file of fileSize bytes from its first 2048 bytes; fills P and U for packed files.
// Files of 2048 bytes or fewer are never packed.
int32_t vlibPackedProbe(const uint8_t* probe, int64_t fileSize, uint32_t* packed, uint32_t* unpacked);
