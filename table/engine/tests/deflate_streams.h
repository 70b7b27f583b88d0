// Deflate streams for the decoder's tests, fuzz seeds and benchmark: zlib's own streams of test
// data in several shapes, streams written bit by bit (stored, fixed and dynamic blocks with any
// content, valid or not), and zlib's raw inflate to compare with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace inflatetest {

using Bytes = std::vector<uint8_t>;

// A zlib stream of the data (zlib's deflate at that level and strategy).
Bytes Deflate(const Bytes& data, int level, int strategy);

// Test data, the same for the same arguments.
Bytes Text(size_t size, uint32_t seed);    // words of a small vocabulary
Bytes Noise(size_t size, uint32_t seed);   // bytes without pattern
Bytes Runs(size_t size, uint32_t seed);    // runs of one byte, 1 to 300 long
Bytes Picture(int width, int height);      // 32-bit pixels: gradient, boxes and fine detail
Bytes SoundBank(size_t size);              // 16-bit samples of fading tones

// Bits least significant first, as DEFLATE packs them.
struct BitWriter {
  Bytes bytes;
  int used = 0;  // bits used in the last byte (0: start a new one)

  BitWriter& Bits(uint32_t value, int count);
  // A prefix code, most significant bit first.
  BitWriter& Code(uint32_t code, int length);
  BitWriter& Align();
};

// A stored block of the text; NLEN is the complement of LEN with the bits of nlenFlip changed.
BitWriter StoredBlock(const std::string& text, bool final, uint16_t nlenFlip = 0);

// A symbol of a block: a literal/length code and, for a length code, a distance code. Codes are
// written without extra bits, so only lengths 257-264 and distances 0-3 keep their meaning.
struct Symbol {
  int code;
  int distance = -1;
};
// Appends a block with the fixed codes.
BitWriter FixedBlock(BitWriter writer, const std::vector<Symbol>& symbols, bool final = true);

// A final block with dynamic codes. Small() describes the four bytes "aaaa" as 'a' and a match of 3
// at distance 1, with a lone one-bit distance code.
struct Dynamic {
  std::vector<uint8_t> literalLengths;     // code length of each literal/length symbol (257-288 of them)
  std::vector<uint8_t> distanceLengths;    // of each distance symbol (1-32)
  std::vector<uint8_t> codeLengthLengths;  // of the 19 code-length symbols
  // When not empty, these code-length symbols (with their extra-bit values) describe the lengths.
  std::vector<std::pair<int, int>> lengthSymbols;
  bool useDistanceHole = false;  // write the unused one-bit distance code

  static Dynamic Small();
  // The block's header and code lengths, and then the symbols of Small() and the end code.
  BitWriter Write() const;
  // Only the header and code lengths, for a caller that writes its own symbols with the codes below.
  BitWriter WriteHeader() const;
  std::vector<uint32_t> LiteralCodes() const;   // canonical code of each literal/length symbol
  std::vector<uint32_t> DistanceCodes() const;  // of each distance symbol
};

// The zlib header 0x78 0x01, the raw data and four trailer bytes.
Bytes ZlibWrap(const Bytes& raw);
Bytes Truncated(Bytes bytes, size_t drop);

struct ZlibRawResult {
  bool ok;         // the final block ended within the input and the capacity
  Bytes out;
  size_t consumed;  // input bytes up to the end of the final block
};
ZlibRawResult ZlibInflateRaw(const Bytes& raw, uint32_t capacity);

}  // namespace inflatetest
