// Archive descrambling, directory checks and set-up, and lazy LZSS unpacking of entries.
#include "engine/io/vlibarchive.h"

#include <cstring>

// Turns a loaded archive image into bytes that can be indexed: the phrase keystream is removed in
// place, the directory is checked against the size of the data, and single entries are decoded on
// request. Descrambling has to come first, because the check looks for the plain magic.
// vlibArchiveCheck bounds the offsets and stream lengths that directory building and
// vlibLzssDecode later use without testing them again. The decoder keeps its window in one static
// ring, so two decodes must not overlap in time.
uint32_t vlibReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

namespace {

// The phrase eight times over: a run of 128 bytes starting at any phrase position is indexed
// without wrapping.
struct PhraseTable {
  uint8_t bytes[kVlibScramblePhraseLength * 8];
  constexpr PhraseTable() : bytes() {
    for (int i = 0; i < kVlibScramblePhraseLength * 8; ++i) {
      bytes[i] = uint8_t(kVlibScramblePhrase[i % kVlibScramblePhraseLength]);
    }
  }
};
constexpr PhraseTable kPhraseTable;
constexpr int32_t kBlock = 128;
static_assert(kVlibScramblePhraseLength - 1 + kBlock <= int32_t(sizeof kPhraseTable.bytes));

// The seed depends on the whole size: 2048 bytes give 2 + 0x5b = 0x5d. The same bytes under a size
// from another 1024-byte step therefore descramble differently.
uint8_t scrambleSeed(int32_t size) { return uint8_t(size / 1024 + kVlibScrambleSeedAdd); }

// Descrambles count bytes that start at phrase position `position`, carrying the running value.
inline void descrambleRun(uint8_t* data, int32_t count, const uint8_t* phrase, uint8_t& a) {
  for (int32_t i = 0; i < count; ++i) {
    uint8_t plain = data[i] ^ uint8_t(a + phrase[i]);
    data[i] = plain;
    // The plain byte feeds the next running value, so bytes must be taken in order.
    a = uint8_t((a ^ plain) + kVlibScrambleStepAdd);
  }
}

void descrambleAll(uint8_t* data, int32_t size) {
  uint8_t a = scrambleSeed(size);
  int32_t pos = 0;
  for (; pos + kBlock <= size; pos += kBlock) {
    // At pos 128 the phrase starts at 128 % 27 = 20, and the run reads table bytes 20 to 147.
    descrambleRun(data + pos, kBlock, kPhraseTable.bytes + pos % kVlibScramblePhraseLength, a);
  }
  descrambleRun(data + pos, size - pos, kPhraseTable.bytes + pos % kVlibScramblePhraseLength, a);
}

uint8_t gRing[kVlibLzssRing];

// A name is usable when it starts inside the data and ends with a zero before the data ends.
bool nameInside(const uint8_t* data, uint32_t size, uint32_t offset) {
  return offset < size && std::memchr(data + offset, 0, size - offset) != nullptr;
}

}  // namespace

int32_t vlibArchiveDescramble(uint8_t* data, int32_t size) {
  if (!data || size <= 0) return 0;
  uint8_t head[16];
  int32_t headSize = size < 16 ? size : 16;
  if (headSize < 4) return 0;
  // The test works on a copy, so data that does not yield the magic keeps its bytes. An archive
  // that is already plain fails it too.
  std::memcpy(head, data, size_t(headSize));
  uint8_t a = scrambleSeed(size);
  descrambleRun(head, headSize, kPhraseTable.bytes, a);
  if (std::memcmp(head, kVlibArchiveMagic, 4) != 0) return 0;
  descrambleAll(data, size);
  return 1;
}

bool vlibLzssHeader(const uint8_t* stored, uint32_t size, uint32_t* packed, uint32_t* unpacked) {
  if (!stored || size < uint32_t(kVlibLzssHeaderBytes)) return false;
  if (vlibReadLe32(stored) != kVlibLzssMarker0 || vlibReadLe32(stored + 4) != kVlibLzssMarker1) {
    return false;
  }
  *packed = vlibReadLe32(stored + 8);
  *unpacked = vlibReadLe32(stored + 12);
  return true;
}

bool vlibArchiveHasMagic(const uint8_t* data, int32_t size) {
  return data && size >= 4 && std::memcmp(data, kVlibArchiveMagic, 4) == 0;
}

int32_t vlibArchiveCheck(const uint8_t* data, int32_t size) {
  if (!vlibArchiveHasMagic(data, size) || size < kVlibArchiveEntryBytes) return -1;
  uint32_t total = uint32_t(size);
  uint32_t n = vlibReadLe32(data + 12);
  // The size is at least 16 here, so the subtraction cannot wrap; 64 bytes leave room for 3
  // entries after the header.
  if (n > total / kVlibArchiveEntryBytes - 1) return -1;
  for (uint32_t i = 1; i <= n; ++i) {
    const uint8_t* e = data + i * kVlibArchiveEntryBytes;
    uint32_t nameOffset = vlibReadLe32(e), dataOffset = vlibReadLe32(e + 4);
    uint32_t stored = vlibReadLe32(e + 8);
    if (!nameInside(data, total, nameOffset)) return -1;
    // Subtracting after the first test avoids the overflow that dataOffset + stored could have.
    if (dataOffset > total || stored > total - dataOffset) return -1;
    uint32_t packed, unpacked;
    // Each stream byte yields at most 9 bytes (a two-byte reference copies 18), so a larger
    // unpacked size can never be filled and only asks for memory.
    if (vlibLzssHeader(data + dataOffset, stored, &packed, &unpacked) &&
        (packed > stored - kVlibLzssHeaderBytes || uint64_t(unpacked) > 9 * uint64_t(packed))) {
      return -1;
    }
  }
  return int32_t(n);
}

int32_t vlibLzssDecode(const uint8_t* source, uint8_t* destination, int32_t packed, int32_t unpacked) {
  if (unpacked <= 0) return 1;
  std::memset(gRing, 0, kVlibLzssRingStart);
  int32_t r = kVlibLzssRingStart;
  int32_t in = packed, out = unpacked, written = 0;
  uint32_t flags = 0;
  int32_t result = 1;
  for (;;) {
    flags >>= 1;
    if (!(flags & 0x100)) {
      if (--in <= 0) break;
      // The high bits act as a counter: after eight shifts bit 8 becomes clear and the next flag
      // byte is read.
      flags = *source++ | 0xFF00u;
    }
    if (flags & 1) {
      if (--in <= 0) break;
      uint8_t c = *source++;
      destination[written++] = c;
      gRing[r] = c;
      r = (r + 1) & (kVlibLzssRing - 1);
      if (--out == 0) break;
      continue;
    }
    if (--in <= 0) break;
    uint8_t b0 = *source++;
    if (--in <= 0) break;
    uint8_t b1 = *source++;
    // Bytes 0xEE and 0xF0 give position 0xFEE = 4078 and length 3, the place of the first bytes
    // written.
    int32_t position = b0 | ((b1 & 0xF0) << 4);
    int32_t length = (b1 & 0x0F) + 3;
    if (length > out) {
      length = out;
      result = 0;
    }
    for (int32_t k = 0; k < length; ++k) {
      // Copying byte by byte through the ring lets a reference run into bytes it has just written,
      // which repeats them.
      uint8_t c = gRing[(position + k) & (kVlibLzssRing - 1)];
      destination[written++] = c;
      gRing[r] = c;
      r = (r + 1) & (kVlibLzssRing - 1);
    }
    out -= length;
    if (out == 0) break;
  }
  // A stream that ends early still returns 1; only an overlong reference gives 0.
  if (written < unpacked) std::memset(destination + written, 0, size_t(unpacked - written));
  return result;
}
