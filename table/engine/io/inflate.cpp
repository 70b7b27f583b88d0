// DEFLATE decoding with two-level lookup tables: a root table indexed by the next input bits and
// subtables for the longer codes. Bits are kept in a 64-bit buffer, least significant first. While
// at least 15 input bytes and 268 output bytes remain, symbols are decoded with unaligned 8-byte
// refills and no bounds checks (one refill holds three literals, or the longest length-distance
// pair, 48 bits); near either end every bit and byte is checked.
#include "table/engine/io/inflate.h"

#include <cstring>

namespace {

// One table entry: what its `bits` input bits decode to.
struct Code {
  uint8_t op;    // kind, with the extra bits (base) or the index bits (link) in the low nibble
  uint8_t bits;  // input bits the entry takes
  uint16_t val;  // literal or code-length symbol, base value, or offset of the subtable
};

constexpr uint8_t kOpSymbol = 0x00;   // a literal byte or a code-length symbol
constexpr uint8_t kOpLink = 0x10;     // go on in the subtable at val
constexpr uint8_t kOpEnd = 0x20;      // end of the block
constexpr uint8_t kOpInvalid = 0x40;  // no code (an incomplete code's hole, or codes 286, 287, 30, 31)
constexpr uint8_t kOpBase = 0x80;     // a length or a distance: val plus the extra bits

enum class Alphabet { CodeLengths, LiteralLength, Distance };

constexpr int kMaxCodeBits = 15;
constexpr int kLiteralRootBits = 10;
constexpr int kDistanceRootBits = 8;
constexpr int kCodeLengthRootBits = 7;
// Entries for the root tables and all subtables; complete codes need at most 1334 and 402 with the
// roots above, and the builder refuses anything that would not fit.
constexpr int kLiteralTableSize = 2048;
constexpr int kDistanceTableSize = 1024;
constexpr int kCodeLengthTableSize = 128;
constexpr int kLiteralSymbols = 288;  // of the fixed code; a dynamic block may name at most 286
constexpr int kDistanceSymbols = 32;  // of the fixed code; a dynamic block may name at most 30
// Room that one pass of the unchecked path needs: two 8-byte refills (the first moves on at most 7
// bytes), and two literals, a longest match and an 8-byte copy overrun.
constexpr int kFastInputRoom = 7 + 8;         // bytes
constexpr int kFastOutputRoom = 2 + 258 + 8;  // bytes

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                        33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Order in which a dynamic block gives the lengths of the code-length code.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

Code SymbolCode(Alphabet alphabet, int symbol) {
  switch (alphabet) {
    case Alphabet::CodeLengths:
      return {kOpSymbol, 0, uint16_t(symbol)};
    case Alphabet::LiteralLength:
      if (symbol < 256) return {kOpSymbol, 0, uint16_t(symbol)};
      if (symbol == 256) return {kOpEnd, 0, 0};
      if (symbol < 286) return {uint8_t(kOpBase | kLengthExtra[symbol - 257]), 0, kLengthBase[symbol - 257]};
      return {kOpInvalid, 0, 0};
    case Alphabet::Distance:
      if (symbol < 30) return {uint8_t(kOpBase | kDistanceExtra[symbol]), 0, kDistanceBase[symbol]};
      return {kOpInvalid, 0, 0};
  }
  return {kOpInvalid, 0, 0};
}

uint32_t Reverse(uint32_t code, int length) {
  uint32_t reversed = 0;
  for (int i = 0; i < length; ++i, code >>= 1) reversed = (reversed << 1) | (code & 1);
  return reversed;
}

// A decoding table: its entries and how many input bits index the root.
struct Table {
  Code* codes;
  int capacity;  // entries
  int rootBits;
};

// Builds the table of the canonical prefix code that the code lengths (0: unused symbol) describe.
// Over-subscribed lengths fail; so do incomplete ones, except a lone one-bit literal/length or
// distance code (its unused half then decodes as no code). With no code at all the table decodes
// everything as no code.
bool BuildTable(const uint8_t* lengths, int symbols, Alphabet alphabet, int rootBits, Table& table) {
  int counts[kMaxCodeBits + 1] = {};
  for (int s = 0; s < symbols; ++s) ++counts[lengths[s]];
  int maxBits = kMaxCodeBits;
  while (maxBits > 0 && counts[maxBits] == 0) --maxBits;
  table.rootBits = maxBits == 0 ? 1 : (maxBits < rootBits ? maxBits : rootBits);
  const int rootSize = 1 << table.rootBits;
  for (int i = 0; i < rootSize; ++i) table.codes[i] = {kOpInvalid, 0, 0};
  if (maxBits == 0) return true;

  int left = 1;  // codes of the current length still free
  for (int length = 1; length <= kMaxCodeBits; ++length) {
    left = (left << 1) - counts[length];
    if (left < 0) return false;
  }
  if (left > 0 && (alphabet == Alphabet::CodeLengths || maxBits != 1)) return false;

  // First canonical code of each length.
  uint32_t next[kMaxCodeBits + 2] = {};
  counts[0] = 0;
  for (int length = 1; length <= kMaxCodeBits; ++length) next[length] = (next[length - 1] + counts[length - 1]) << 1;

  // Longest code under each root index, which sizes that index's subtable.
  uint8_t longest[1 << kLiteralRootBits] = {};
  {
    uint32_t code[kMaxCodeBits + 2];
    std::memcpy(code, next, sizeof code);
    for (int s = 0; s < symbols; ++s) {
      int length = lengths[s];
      if (length <= table.rootBits) continue;
      uint32_t root = Reverse(code[length]++, length) & (rootSize - 1);
      if (length > longest[root]) longest[root] = uint8_t(length);
    }
  }

  int used = rootSize;
  for (int s = 0; s < symbols; ++s) {
    int length = lengths[s];
    if (length == 0) continue;
    uint32_t reversed = Reverse(next[length]++, length);
    Code entry = SymbolCode(alphabet, s);
    Code* target = table.codes;
    int indexBits = table.rootBits;
    if (length > table.rootBits) {
      Code& link = table.codes[reversed & (rootSize - 1)];
      if (!(link.op & kOpLink)) {  // no subtable yet under this root index
        int subBits = longest[reversed & (rootSize - 1)] - table.rootBits;
        if (used + (1 << subBits) > table.capacity) return false;
        for (int i = 0; i < (1 << subBits); ++i) table.codes[used + i] = {kOpInvalid, 0, 0};
        link = {uint8_t(kOpLink | subBits), uint8_t(table.rootBits), uint16_t(used)};
        used += 1 << subBits;
      }
      target = table.codes + link.val;
      indexBits = link.op & 15;
      reversed >>= table.rootBits;
      length -= table.rootBits;
    }
    entry.bits = uint8_t(length);
    for (uint32_t i = reversed; i < (1u << indexBits); i += 1u << length) target[i] = entry;
  }
  return true;
}

uint64_t Load64(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) word = __builtin_bswap64(word);
  return word;
}

// Decoder state: input with its end, the bit buffer, and the output with its start and capacity.
struct Inflater {
  const uint8_t* in;
  const uint8_t* inEnd;
  uint64_t bits = 0;  // unread input bits, least significant first; bits above `count` are input too
  int count = 0;      // bits in the buffer
  uint8_t* out;
  uint8_t* outBegin;
  uint8_t* outEnd;

  // Fills the buffer byte by byte as far as the input allows.
  void Refill() {
    while (count <= 56 && in < inEnd) {
      bits |= uint64_t(*in++) << count;
      count += 8;
    }
  }
  // Fills at least 56 bits from 8 readable input bytes.
  void RefillFast() {
    bits |= Load64(in) << count;
    in += (63 - count) >> 3;
    count |= 56;
  }
  bool Need(int n) {
    if (count < n) Refill();
    return count >= n;
  }
  uint32_t Peek(int n) const { return uint32_t(bits & ((uint64_t(1) << n) - 1)); }
  void Drop(int n) {
    bits >>= n;
    count -= n;
  }
  uint32_t Take(int n) {
    uint32_t value = Peek(n);
    Drop(n);
    return value;
  }

  // Decodes one symbol with every bit checked; false when the input ends inside it.
  bool Decode(const Table& table, Code& code) {
    Refill();
    code = table.codes[Peek(table.rootBits)];
    if (code.op & kOpLink) {
      if (count < code.bits) return false;
      Drop(code.bits);
      code = table.codes[code.val + Peek(code.op & 15)];
    }
    if (count < code.bits) return false;
    Drop(code.bits);
    return true;
  }

  // Unchecked decoding: the caller has refilled with RefillFast.
  Code DecodeFast(const Table& table) {
    Code code = table.codes[Peek(table.rootBits)];
    if (code.op & kOpLink) {
      Drop(code.bits);
      code = table.codes[code.val + Peek(code.op & 15)];
    }
    Drop(code.bits);
    return code;
  }

  int Stored();
  int Fixed(Table& literals, Table& distances);
  int Dynamic(Table& literals, Table& distances);
  int Codes(const Table& literals, const Table& distances);
  int CodesChecked(const Table& literals, const Table& distances);
};

int Inflater::Stored() {
  Drop(count & 7);
  if (!Need(32)) return kInflateErrorData;
  uint32_t length = Take(16);
  if (Take(16) != (~length & 0xFFFF)) return kInflateErrorData;
  in -= count >> 3;  // the whole bytes still buffered are the block's first bytes
  bits = 0;
  count = 0;
  if (length > uint32_t(outEnd - out)) return kInflateErrorFull;
  if (length > uint32_t(inEnd - in)) return kInflateErrorData;
  if (length > 0) std::memcpy(out, in, length);
  out += length;
  in += length;
  return 0;
}

int Inflater::Fixed(Table& literals, Table& distances) {
  uint8_t lengths[kLiteralSymbols];
  std::memset(lengths, 8, 144);
  std::memset(lengths + 144, 9, 112);
  std::memset(lengths + 256, 7, 24);
  std::memset(lengths + 280, 8, 8);
  BuildTable(lengths, kLiteralSymbols, Alphabet::LiteralLength, kLiteralRootBits, literals);
  std::memset(lengths, 5, kDistanceSymbols);
  BuildTable(lengths, kDistanceSymbols, Alphabet::Distance, kDistanceRootBits, distances);
  return Codes(literals, distances);
}

int Inflater::Dynamic(Table& literals, Table& distances) {
  if (!Need(14)) return kInflateErrorData;
  int literalCount = int(Take(5)) + 257;
  int distanceCount = int(Take(5)) + 1;
  int codeLengthCount = int(Take(4)) + 4;
  if (literalCount > 286 || distanceCount > 30) return kInflateErrorData;

  uint8_t lengths[286 + 30] = {};
  for (int i = 0; i < codeLengthCount; ++i) {
    if (!Need(3)) return kInflateErrorData;
    lengths[kCodeLengthOrder[i]] = uint8_t(Take(3));
  }
  Code codeLengthCodes[kCodeLengthTableSize];
  Table codeLengths{codeLengthCodes, kCodeLengthTableSize, 0};
  if (!BuildTable(lengths, 19, Alphabet::CodeLengths, kCodeLengthRootBits, codeLengths)) return kInflateErrorData;

  const int total = literalCount + distanceCount;
  std::memset(lengths, 0, sizeof lengths);
  for (int n = 0; n < total;) {
    Code code;
    if (!Decode(codeLengths, code) || code.op != kOpSymbol) return kInflateErrorData;
    if (code.val < 16) {
      lengths[n++] = uint8_t(code.val);
      continue;
    }
    uint8_t value = 0;
    int repeat;
    if (code.val == 16) {
      if (n == 0 || !Need(2)) return kInflateErrorData;
      value = lengths[n - 1];
      repeat = 3 + int(Take(2));
    } else if (code.val == 17) {
      if (!Need(3)) return kInflateErrorData;
      repeat = 3 + int(Take(3));
    } else {
      if (!Need(7)) return kInflateErrorData;
      repeat = 11 + int(Take(7));
    }
    if (n + repeat > total) return kInflateErrorData;
    std::memset(lengths + n, value, size_t(repeat));
    n += repeat;
  }
  if (lengths[256] == 0) return kInflateErrorData;  // a block needs its end code
  if (!BuildTable(lengths, literalCount, Alphabet::LiteralLength, kLiteralRootBits, literals) ||
      !BuildTable(lengths + literalCount, distanceCount, Alphabet::Distance, kDistanceRootBits, distances))
    return kInflateErrorData;
  return Codes(literals, distances);
}

// Copies a match of `length` bytes from `distance` back; overlapping copies repeat the pattern.
// With fast set, up to 7 bytes past the match may be written (the caller has that room).
inline uint8_t* CopyMatch(uint8_t* out, uint32_t distance, uint32_t length, bool fast) {
  const uint8_t* from = out - distance;
  uint8_t* stop = out + length;
  if (fast && distance >= 8) {
    do {
      std::memcpy(out, from, 8);
      out += 8;
      from += 8;
    } while (out < stop);
  } else if (distance == 1) {
    std::memset(out, out[-1], length);
  } else {
    while (out < stop) *out++ = *from++;
  }
  return stop;
}

// Literals and matches up to the end of the block: unchecked while the room allows, then checked.
int Inflater::Codes(const Table& literals, const Table& distances) {
  while (inEnd - in >= kFastInputRoom && outEnd - out >= kFastOutputRoom) {
    RefillFast();
    Code code = DecodeFast(literals);
    if (code.op == kOpSymbol) {
      // Literals come in runs: the 41 bits left after one hold two more symbols, and only a length
      // that follows needs the second refill.
      *out++ = uint8_t(code.val);
      code = DecodeFast(literals);
      if (code.op == kOpSymbol) {
        *out++ = uint8_t(code.val);
        code = DecodeFast(literals);
        if (code.op == kOpSymbol) {
          *out++ = uint8_t(code.val);
          continue;
        }
      }
      RefillFast();
    }
    if (!(code.op & kOpBase)) return code.op == kOpEnd ? 0 : kInflateErrorData;
    uint32_t length = code.val + Take(code.op & 15);
    code = DecodeFast(distances);
    if (!(code.op & kOpBase)) return kInflateErrorData;
    uint32_t distance = code.val + Take(code.op & 15);
    if (distance > uint32_t(out - outBegin)) return kInflateErrorData;
    out = CopyMatch(out, distance, length, true);
  }
  return CodesChecked(literals, distances);
}

int Inflater::CodesChecked(const Table& literals, const Table& distances) {
  for (;;) {
    Code code;
    if (!Decode(literals, code)) return kInflateErrorData;
    if (code.op == kOpSymbol) {
      if (out == outEnd) return kInflateErrorFull;
      *out++ = uint8_t(code.val);
      continue;
    }
    if (code.op == kOpEnd) return 0;
    if (!(code.op & kOpBase) || !Need(code.op & 15)) return kInflateErrorData;
    uint32_t length = code.val + Take(code.op & 15);
    if (!Decode(distances, code) || !(code.op & kOpBase) || !Need(code.op & 15)) return kInflateErrorData;
    uint32_t distance = code.val + Take(code.op & 15);
    if (distance > uint32_t(out - outBegin)) return kInflateErrorData;
    if (length > uint32_t(outEnd - out)) return kInflateErrorFull;
    out = CopyMatch(out, distance, length, false);
  }
}

}  // namespace

int InflateRaw(void* destination, uint32_t capacity, const void* source, uint32_t sourceSize,
               const uint8_t** next) {
  // The result counts the bytes written, so no more than fit a positive int are written.
  if (capacity > 0x7FFFFFFF) capacity = 0x7FFFFFFF;
  if (!destination) capacity = 0;
  Inflater state;
  state.in = static_cast<const uint8_t*>(source);
  state.inEnd = state.in + (source ? sourceSize : 0);
  state.out = state.outBegin = static_cast<uint8_t*>(destination);
  state.outEnd = state.out + capacity;

  Code literalCodes[kLiteralTableSize], distanceCodes[kDistanceTableSize];
  Table literals{literalCodes, kLiteralTableSize, 0};
  Table distances{distanceCodes, kDistanceTableSize, 0};
  bool final = false;
  while (!final) {
    if (!state.Need(3)) return kInflateErrorData;
    final = state.Take(1);
    int result;
    switch (state.Take(2)) {
      case 0: result = state.Stored(); break;
      case 1: result = state.Fixed(literals, distances); break;
      case 2: result = state.Dynamic(literals, distances); break;
      default: return kInflateErrorData;
    }
    if (result < 0) return result;
  }
  state.Drop(state.count & 7);
  if (next) *next = state.in - (state.count >> 3);
  return int(state.out - state.outBegin);
}

int InflateZlib(void* destination, uint32_t capacity, const void* source, uint32_t sourceSize,
                uint32_t* trailer) {
  const uint8_t* header = static_cast<const uint8_t*>(source);
  if (!source || sourceSize < 2) return kInflateErrorData;
  if ((header[0] * 256 + header[1]) % 31 != 0) return kInflateErrorData;
  if ((header[0] & 0x0F) != 8 || (header[1] & 0x20)) return kInflateErrorMethod;
  const uint8_t* next = nullptr;
  int result = InflateRaw(destination, capacity, header + 2, sourceSize - 2, &next);
  if (result >= 0 && trailer) {
    if (header + sourceSize - next < 4) return kInflateErrorData;
    *trailer = uint32_t(next[0]) | uint32_t(next[1]) << 8 | uint32_t(next[2]) << 16 | uint32_t(next[3]) << 24;
  }
  return result;
}
