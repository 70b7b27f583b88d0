// Archive writing, with the LZSS encoder that matches the engine's decoder.
#include "tools/archive_writer.h"

#include <algorithm>
#include <stdexcept>

#include "engine/io/vlibarchive.h"

namespace tools {
namespace {

// A match costs two bytes, so three is the shortest that saves space; its length is stored less 3
// in four bits, which makes 18 the longest.
constexpr int32_t kMinMatch = 3;
constexpr int32_t kMaxMatch = 18;
// At a full ring's distance the match would start at the very slot written next.
constexpr size_t kMaxDistance = kVlibLzssRing - 1;
// Ring slots below kVlibLzssRingStart start as zeros; this run of them stays unwritten while
// the first 4078 output bytes are produced, so it serves runs of zeros at the start.
constexpr int32_t kZeroSlot = kVlibLzssRingStart - kMaxMatch;
constexpr size_t kHashSize = 1 << 14;
constexpr int kChainLimit = 256;

// Little-endian, written over four bytes that must already exist in out.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

// Reads three bytes. Different triples may share a hash, so find compares the actual bytes.
size_t hash3(const uint8_t* p) { return ((p[0] << 6) ^ (p[1] << 3) ^ p[2]) & (kHashSize - 1); }

// Length 0 means no match; slot is an absolute ring position, not a distance back.
struct Match {
  int32_t length = 0;
  int32_t slot = 0;
};

// Finds matches through hash chains: head_ holds the newest position for each hash, prev_ links
// each position to the next older one, and -1 ends a chain. The input is not copied and must
// outlive the encoder.
class Encoder {
 public:
  Encoder(const uint8_t* data, size_t size) : data_(data), size_(size), head_(kHashSize, -1), prev_(size, -1) {}

  // Position i must not be inserted yet, or it would match itself at distance 0.
  Match find(size_t i) const {
    Match best;
    int32_t limit = int32_t(std::min<size_t>(kMaxMatch, size_ - i));
    if (limit < kMinMatch) return best;
    // Data that opens with five zeros gets the match {5, 4060} although nothing precedes it.
    if (i + kMaxMatch <= size_t(kVlibLzssRingStart)) {
      int32_t zeros = 0;
      while (zeros < limit && data_[i + zeros] == 0) ++zeros;
      if (zeros >= kMinMatch) best = {zeros, kZeroSlot};
    }
    int chain = kChainLimit;
    // Chains run from newest to oldest, so the first position out of reach ends the search;
    // kChainLimit bounds the time on repetitive data.
    for (int64_t j = head_[hash3(data_ + i)]; j >= 0 && i - size_t(j) <= kMaxDistance && chain--;
         j = prev_[j]) {
      int32_t n = 0;
      while (n < limit && data_[j + n] == data_[i + n]) ++n;
      if (n > best.length) {
        // Output byte j lands in slot (4078 + j) % 4096, so j = 20 gives slot 2. Equal lengths
        // keep the nearer match.
        best = {n, int32_t((kVlibLzssRingStart + j) % kVlibLzssRing)};
        if (n == limit) break;
      }
    }
    return best;
  }

  // Positions must arrive in ascending order, which find's distance cut-off relies on. The last
  // two have no full triple to hash.
  void insert(size_t i) {
    if (i + kMinMatch > size_) return;
    size_t h = hash3(data_ + i);
    prev_[i] = head_[h];
    head_[h] = int64_t(i);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  std::vector<int64_t> head_;
  std::vector<int64_t> prev_;
};

void checkName(const std::string& name) {
  // The explicit length 3 keeps the zero byte in the set of refused characters.
  if (name.empty() || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
    throw std::invalid_argument("archive entry name not a plain base name: " + name);
  }
}

}  // namespace

std::vector<uint8_t> lzssEncode(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  Encoder encoder(data, size);
  size_t i = 0;
  while (i < size) {
    // One flag byte leads up to eight items, lowest bit first: set for a literal, clear for a
    // match. It is kept as an index because push_back may move the buffer.
    size_t flagAt = out.size();
    out.push_back(0);
    for (int bit = 0; bit < 8 && i < size; ++bit) {
      Match m = encoder.find(i);
      if (m.length >= kMinMatch) {
        out.push_back(uint8_t(m.slot));
        // The slot's upper four bits share this byte with the length: slot 4060 (0xFDC) with
        // length 5 becomes DC F2.
        out.push_back(uint8_t(((m.slot >> 4) & 0xF0) | (m.length - kMinMatch)));
        // Every position covered is entered, so later matches can start inside this one.
        for (int32_t k = 0; k < m.length; ++k) encoder.insert(i + k);
        i += size_t(m.length);
      } else {
        out[flagAt] |= uint8_t(1 << bit);
        out.push_back(data[i]);
        encoder.insert(i);
        ++i;
      }
    }
  }
  out.push_back(0);
  return out;
}

std::vector<uint8_t> compressedEntry(const std::vector<uint8_t>& contents) {
  std::vector<uint8_t> stream = lzssEncode(contents.data(), contents.size());
  std::vector<uint8_t> out(kVlibLzssHeaderBytes);
  put32(out, 0, kVlibLzssMarker0);
  put32(out, 4, kVlibLzssMarker1);
  put32(out, 8, uint32_t(stream.size()));
  put32(out, 12, uint32_t(contents.size()));
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

void scramble(uint8_t* data, size_t size) {
  uint8_t a = uint8_t(size / 1024 + kVlibScrambleSeedAdd);
  for (size_t i = 0; i < size; ++i) {
    uint8_t plain = data[i];
    data[i] = plain ^ uint8_t(a + uint8_t(kVlibScramblePhrase[i % kVlibScramblePhraseLength]));
    // The key follows the plain bytes, so unscrambling must recover each byte before stepping it,
    // and a second call does not undo the first.
    a = uint8_t((a ^ plain) + kVlibScrambleStepAdd);
  }
}

std::vector<uint8_t> writeArchive(std::vector<ArchiveFile> files, bool scrambled) {
  std::sort(files.begin(), files.end(),
            [](const ArchiveFile& x, const ArchiveFile& y) { return x.name < y.name; });
  for (size_t i = 0; i < files.size(); ++i) {
    checkName(files[i].name);
    // Sorting has put equal names side by side, so comparing neighbours finds each repeat.
    if (i > 0 && files[i].name == files[i - 1].name) {
      throw std::invalid_argument("archive entry name repeated: " + files[i].name);
    }
  }
  size_t n = files.size();
  // The first slot holds the magic and the count; entry i uses slot i + 1, filled in as its name
  // and data get their places.
  std::vector<uint8_t> out(kVlibArchiveEntryBytes * (n + 1));
  std::copy(kVlibArchiveMagic, kVlibArchiveMagic + 4, out.begin());
  put32(out, 12, uint32_t(n));
  for (size_t i = 0; i < n; ++i) {
    put32(out, kVlibArchiveEntryBytes * (i + 1), uint32_t(out.size()));
    out.insert(out.end(), files[i].name.begin(), files[i].name.end());
    out.push_back(0);
  }
  for (size_t i = 0; i < n; ++i) {
    std::vector<uint8_t> stored = files[i].compress ? compressedEntry(files[i].data) : files[i].data;
    // Padding comes before the offset is recorded: a size of 100 grows to 128, and the entry
    // starts there.
    out.resize((out.size() + 63) & ~size_t(63));  // entries start on cache lines
    size_t at = kVlibArchiveEntryBytes * (i + 1);
    put32(out, at + 4, uint32_t(out.size()));
    put32(out, at + 8, uint32_t(stored.size()));
    out.insert(out.end(), stored.begin(), stored.end());
  }
  // Comes last, since the seed depends on the final size and the directory is scrambled too.
  if (scrambled) scramble(out.data(), out.size());
  return out;
}

}  // namespace tools
