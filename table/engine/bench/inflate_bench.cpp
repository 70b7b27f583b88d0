// The package's deflate decoder against zlib's inflate on the same streams, as the writer packs
// them (level 9): a 512 x 512 picture of 32-bit pixels, a 300 KB sound bank, every member of the
// demo disc's reversi package, and every member of a 5 MB package the writer makes of pictures and
// sound banks. The goal is at most 1.1 times zlib's time on each (zlib also checks the Adler-32
// sum, which the package's decoder skips).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "table/engine/io/inflate.h"
#include "table/engine/io/package.h"
#include "table/engine/tests/deflate_streams.h"
#include "tools/ppkpack/ppk_writer.h"

namespace {

struct Stream {
  inflatetest::Bytes data, packed;
};

const Stream& Picture() {
  static const Stream s = [] {
    inflatetest::Bytes data = inflatetest::Picture(512, 512);
    return Stream{data, inflatetest::Deflate(data, 9, Z_DEFAULT_STRATEGY)};
  }();
  return s;
}

const Stream& SoundBank() {
  static const Stream s = [] {
    inflatetest::Bytes data = inflatetest::SoundBank(300 * 1024);
    return Stream{data, inflatetest::Deflate(data, 9, Z_DEFAULT_STRATEGY)};
  }();
  return s;
}

// The members of a package, unscrambled, as the reader hands them to the decoder.
struct Members {
  std::vector<inflatetest::Bytes> packed;
  std::vector<uint32_t> unpackedSizes;  // bytes
  size_t totalBytes = 0;                // unpacked, all members
};

Members Unscrambled(const inflatetest::Bytes& image) {
  Package package;
  Members m;
  if (!package.Open(image.data(), image.data() + image.size())) return m;
  for (const PackageEntry& e : package.Entries()) {
    inflatetest::Bytes bytes(package.Data() + e.offset, package.Data() + e.offset + e.packedSize);
    package.Descramble(bytes.data(), uint32_t(bytes.size()));
    m.packed.push_back(std::move(bytes));
    m.unpackedSizes.push_back(e.unpackedSize);
    m.totalBytes += e.unpackedSize;
  }
  return m;
}

const Members& DiscPackage() {
  static const Members m = [] {
    std::ifstream in(REVERSI_PACKAGE_FILE, std::ios::binary);
    return Unscrambled(inflatetest::Bytes(std::istreambuf_iterator<char>(in), {}));
  }();
  return m;
}

const Members& LargePackage() {
  static const Members m = [] {
    std::vector<ppk::Member> members;
    for (int i = 0; i < 4; ++i)
      members.push_back({"img/picture" + std::to_string(i) + ".gim", inflatetest::Picture(512, 512)});
    for (int i = 0; i < 3; ++i)
      members.push_back({"sound/bank" + std::to_string(i) + ".tnd", inflatetest::SoundBank(300 * 1024)});
    return Unscrambled(ppk::WritePackage(members));
  }();
  return m;
}

// Every member of the package in turn into one buffer of the largest member's size.
template <typename Decode>
void EveryMember(benchmark::State& state, const Members& m, Decode decode) {
  if (m.packed.empty()) return state.SkipWithError("the package did not open");
  inflatetest::Bytes out(*std::max_element(m.unpackedSizes.begin(), m.unpackedSizes.end()));
  for (auto _ : state) {
    for (size_t i = 0; i < m.packed.size(); ++i) {
      if (!decode(out.data(), m.unpackedSizes[i], m.packed[i])) state.SkipWithError("a member did not decode");
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(m.totalBytes));
}

void OursPackage(benchmark::State& state, const Members& (*members)()) {
  EveryMember(state, members(), [](uint8_t* out, uint32_t size, const inflatetest::Bytes& packed) {
    return InflateZlib(out, size, packed.data(), uint32_t(packed.size()), nullptr) == int(size);
  });
}

void ZlibPackage(benchmark::State& state, const Members& (*members)()) {
  EveryMember(state, members(), [](uint8_t* out, uint32_t size, const inflatetest::Bytes& packed) {
    uLongf length = size;
    return uncompress(out, &length, packed.data(), uLong(packed.size())) == Z_OK && length == size;
  });
}

void Ours(benchmark::State& state, const Stream& (*stream)()) {
  const Stream& s = stream();
  inflatetest::Bytes out(s.data.size());
  for (auto _ : state) {
    int written = InflateZlib(out.data(), uint32_t(out.size()), s.packed.data(), uint32_t(s.packed.size()), nullptr);
    if (written != int(s.data.size())) state.SkipWithError("the stream did not decode");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.data.size()));
}

void Zlib(benchmark::State& state, const Stream& (*stream)()) {
  const Stream& s = stream();
  inflatetest::Bytes out(s.data.size());
  for (auto _ : state) {
    uLongf length = uLongf(out.size());
    if (uncompress(out.data(), &length, s.packed.data(), uLong(s.packed.size())) != Z_OK)
      state.SkipWithError("zlib did not decode the stream");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.data.size()));
}

BENCHMARK_CAPTURE(Ours, picture_512x512, Picture);
BENCHMARK_CAPTURE(Zlib, picture_512x512, Picture);
BENCHMARK_CAPTURE(Ours, sound_bank_300k, SoundBank);
BENCHMARK_CAPTURE(Zlib, sound_bank_300k, SoundBank);
BENCHMARK_CAPTURE(OursPackage, disc_reversi, DiscPackage);
BENCHMARK_CAPTURE(ZlibPackage, disc_reversi, DiscPackage);
BENCHMARK_CAPTURE(OursPackage, written_5mb, LargePackage);
BENCHMARK_CAPTURE(ZlibPackage, written_5mb, LargePackage);

}  // namespace
