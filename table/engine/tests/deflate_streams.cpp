// Deflate streams for tests, seeds and the benchmark, over zlib and a bit writer.
#include "table/engine/tests/deflate_streams.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace inflatetest {
namespace {

// A linear congruential step modulo 2^32. The caller owns the state, so equal seeds give equal
// data. The low eight bits are dropped because they repeat soonest: both constants are odd, so the
// lowest bit merely alternates.
uint32_t Next(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// Canonical prefix codes of the lengths (RFC 1951, 3.2.2).
std::vector<uint32_t> Canonical(const std::vector<uint8_t>& lengths) {
  // The lengths index these arrays, so they must not exceed 15. Lengths 1, 2, 2 give next[1] = 0
  // and next[2] = (0 + 1) << 1 = 2, hence the codes 0, 10 and 11 in symbol order.
  uint32_t counts[16] = {}, next[16] = {};
  for (uint8_t length : lengths) ++counts[length];
  // Length 0 marks an unused symbol; left in the count, it would push up the first code of every
  // length.
  counts[0] = 0;
  for (int bits = 1; bits < 16; ++bits) next[bits] = (next[bits - 1] + counts[bits - 1]) << 1;
  std::vector<uint32_t> codes(lengths.size());
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s]) codes[s] = next[lengths[s]]++;
  return codes;
}

// The four ranges of the fixed code. 286 and 287 get codes as well, although they stand for no
// length, so that a test can write them. 'a' (97) becomes 0x91 in 8 bits.
void FixedLiteral(BitWriter& w, int code) {
  if (code < 144) w.Code(0x30 + code, 8);
  else if (code < 256) w.Code(0x190 + code - 144, 9);
  else if (code < 280) w.Code(code - 256, 7);
  else w.Code(0xC0 + code - 280, 8);
}

}  // namespace

Bytes Deflate(const Bytes& data, int level, int strategy) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy) != Z_OK) throw std::runtime_error("deflateInit2");
  // The bound leaves room for the whole stream, so a single Z_FINISH call can end it.
  Bytes out(deflateBound(&z, uLong(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  int result = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // Thrown only after deflateEnd, so that the zlib state is released on this path too.
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

Bytes Text(size_t size, uint32_t seed) {
  static const char* const words[] = {"tile ", "wind ", "dragon ", "east ", "south ", "pon ", "chi ", "kan ",
                                      "riichi ", "tsumo ", "ron ", "dora ", "\n", "bamboo ", "circle "};
  Bytes out;
  while (out.size() < size) {
    const char* word = words[Next(seed) % 15];
    out.insert(out.end(), word, word + std::char_traits<char>::length(word));
  }
  out.resize(size);
  return out;
}

Bytes Noise(size_t size, uint32_t seed) {
  Bytes out(size);
  for (uint8_t& b : out) b = uint8_t(Next(seed));
  return out;
}

// A run can be longer than 258, the longest DEFLATE match, and then takes more than one match. The
// last run is cut to the asked size.
Bytes Runs(size_t size, uint32_t seed) {
  Bytes out;
  while (out.size() < size) out.insert(out.end(), 1 + Next(seed) % 300, uint8_t(Next(seed)));
  out.resize(size);
  return out;
}

Bytes Picture(int width, int height) {
  Bytes out;
  out.reserve(size_t(width) * size_t(height) * 4);
  uint32_t seed = 99;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t r = uint8_t(x * 255 / width), g = uint8_t(y * 255 / height), b = 0x40, a = 0xFF;
      if ((x / 64 + y / 48) % 3 == 0) r = 0xE0, g = 0x30, b = 0x30;  // boxes of a flat colour
      // Rows 31 to 39 of every 40 and columns 0 to 35 of every 50. The generator advances only
      // there, from a fixed seed, so equal sizes give equal pictures.
      if (y % 40 > 30 && x % 50 < 36 && (Next(seed) & 3) == 0) r = g = b = 0xFF;  // label-like detail
      out.insert(out.end(), {r, g, b, a});
    }
  }
  return out;
}

Bytes SoundBank(size_t size) {
  Bytes out;
  out.reserve(size);
  const double pitches[] = {261.6, 329.6, 392.0, 523.3, 659.3};
  for (int note = 0; out.size() < size; ++note) {
    // Each note lasts 11025 samples, half a second at 22050 a second. A sample adds two bytes, so
    // an odd size overshoots by one and is cut below.
    for (int i = 0; i < 11025 && out.size() < size; ++i) {
      double t = i / 22050.0;
      double v = std::sin(2 * M_PI * pitches[note % 5] * t) * std::exp(-4 * t) * 12000;
      int16_t s = int16_t(std::lround(v));
      out.push_back(uint8_t(s));
      out.push_back(uint8_t(uint16_t(s) >> 8));
    }
  }
  out.resize(size);
  return out;
}

BitWriter& BitWriter::Bits(uint32_t value, int count) {
  for (int i = 0; i < count; ++i) {
    if (used == 0) bytes.push_back(0);
    // Bits(1, 1) and then Bits(2, 2) set bits 0 and 2 of a new byte, giving 0x05. A count of 0
    // writes nothing.
    bytes.back() |= uint8_t(((value >> i) & 1) << used);
    used = (used + 1) % 8;
  }
  return *this;
}

BitWriter& BitWriter::Code(uint32_t code, int length) {
  for (int i = length - 1; i >= 0; --i) Bits((code >> i) & 1, 1);
  return *this;
}

BitWriter& BitWriter::Align() {
  // The rest of the last byte is already zero, so forgetting it is enough: the next bit opens a
  // new byte. Whole bytes may be appended directly only in this state.
  used = 0;
  return *this;
}

BitWriter StoredBlock(const std::string& text, bool final, uint16_t nlenFlip) {
  BitWriter w;
  w.Bits(final, 1).Bits(0, 2).Align();
  // LEN has 16 bits, so the text must be at most 65535 bytes. For "hello" LEN is 5 and NLEN
  // 0xFFFA; a flip of 0x0001 makes it 0xFFFB.
  uint16_t length = uint16_t(text.size()), complement = uint16_t(~length ^ nlenFlip);
  w.bytes.insert(w.bytes.end(), {uint8_t(length), uint8_t(length >> 8), uint8_t(complement), uint8_t(complement >> 8)});
  w.bytes.insert(w.bytes.end(), text.begin(), text.end());
  return w;
}

BitWriter FixedBlock(BitWriter w, const std::vector<Symbol>& symbols, bool final) {
  w.Bits(final, 1).Bits(1, 2);
  for (const Symbol& s : symbols) {
    FixedLiteral(w, s.code);
    // The end code is not added here: the caller lists 256 itself, or leaves the block open.
    if (s.distance >= 0) w.Code(uint32_t(s.distance), 5);
  }
  return w;
}

Dynamic Dynamic::Small() {
  Dynamic d;
  // 258 is just enough to hold symbol 257. Lengths 1, 2 and 2 fill the code exactly: 1/2 + 1/4 +
  // 1/4 = 1.
  d.literalLengths.assign(258, 0);
  d.literalLengths['a'] = 1;
  d.literalLengths[256] = 2;
  d.literalLengths[257] = 2;
  d.distanceLengths = {1};
  d.codeLengthLengths.assign(19, 4);  // 13 codes of 4 bits and 6 of 5 bits: complete
  for (int s = 10; s < 16; ++s) d.codeLengthLengths[s] = 5;
  return d;
}

BitWriter Dynamic::WriteHeader() const {
  static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  BitWriter w;
  w.Bits(1, 1).Bits(2, 2);
  // The counts are stored less 257, 1 and 4, so there must be at least 257 literal lengths and one
  // distance length. The 15 announces all 19 code-length lengths.
  w.Bits(uint32_t(literalLengths.size() - 257), 5).Bits(uint32_t(distanceLengths.size() - 1), 5).Bits(15, 4);
  for (int s : order) w.Bits(codeLengthLengths[s], 3);
  const std::vector<uint32_t> lengthCodes = Canonical(codeLengthLengths);
  if (lengthSymbols.empty()) {
    for (const auto* lengths : {&literalLengths, &distanceLengths})
      for (uint8_t length : *lengths) w.Code(lengthCodes[length], codeLengthLengths[length]);
  } else {
    for (auto [symbol, extra] : lengthSymbols) {
      w.Code(lengthCodes[symbol], codeLengthLengths[symbol]);
      // Only the repeat symbols carry extra bits. The runs are not held to the announced counts,
      // so a caller can describe too many lengths.
      w.Bits(uint32_t(extra), symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0);
    }
  }
  return w;
}

std::vector<uint32_t> Dynamic::LiteralCodes() const { return Canonical(literalLengths); }
std::vector<uint32_t> Dynamic::DistanceCodes() const { return Canonical(distanceLengths); }

BitWriter Dynamic::Write() const {
  BitWriter w = WriteHeader();
  const std::vector<uint32_t> literals = Canonical(literalLengths), distances = Canonical(distanceLengths);
  w.Code(literals['a'], literalLengths['a']);
  w.Code(literals[257], literalLengths[257]);
  // With one distance code of length 1, the bit 0 is that code and the bit 1 belongs to no symbol.
  if (useDistanceHole) w.Bits(1, 1);
  else w.Code(distances[0], distanceLengths[0]);
  w.Code(literals[256], literalLengths[256]);
  return w;
}

Bytes ZlibWrap(const Bytes& raw) {
  Bytes out(raw.size() + 6, 0);
  // 0x7801 is 31 * 991, so the header check passes. The trailer stays zero whatever the data is.
  out[0] = 0x78;
  out[1] = 0x01;
  std::copy(raw.begin(), raw.end(), out.begin() + 2);
  return out;
}

Bytes Truncated(Bytes bytes, size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

ZlibRawResult ZlibInflateRaw(const Bytes& raw, uint32_t capacity) {
  z_stream z{};
  inflateInit2(&z, -15);
  // The spare byte keeps the output pointer usable when the capacity is 0; zlib is told only the
  // capacity.
  Bytes out(capacity + 1);
  z.next_in = const_cast<Bytef*>(raw.data());
  z.avail_in = uInt(raw.size());
  z.next_out = out.data();
  z.avail_out = capacity;
  bool ok = inflate(&z, Z_FINISH) == Z_STREAM_END;
  out.resize(z.total_out);
  size_t consumed = z.total_in;
  inflateEnd(&z);
  return {ok, out, consumed};
}

}  // namespace inflatetest
