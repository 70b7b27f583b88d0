/*
 * Sorts a file into plain, stored, compressed or damaged from its header alone; the two sizes are
 * written out only once the magic has matched.
 */
#include "engine/io/vlibpacked.h"

#include <cstring>

#include "engine/io/vlibarchive.h"

int32_t vlibPackedProbe(const uint8_t* probe, int64_t fileSize, uint32_t* packed, uint32_t* unpacked) {
  if (fileSize <= kVlibPackedHeaderBytes || std::memcmp(probe, kVlibPackedMagic, 4) != 0) return kVlibPackedNone;
  *packed = vlibReadLe32(probe + 8);
  *unpacked = vlibReadLe32(probe + 12);
  int64_t body = fileSize - kVlibPackedHeaderBytes;
  if (*packed >= *unpacked) return *unpacked <= body ? kVlibPackedStored : kVlibPackedDamaged;
  // The loader's buffers take align64(U) plus slack, all within a signed 32-bit size.
  if (*packed > body || *unpacked > uint32_t(INT32_MAX) - 8192) return kVlibPackedDamaged;
  // The ratio is 64-bit, so the product cannot wrap; a packed size of 1 allows 1096 bytes.
  if (*unpacked > kVlibInflateRatio * *packed + 64) return kVlibPackedDamaged;
  return kVlibPackedCompressed;
}
