// The package's deflate decoder against zlib's inflate on the same streams, as the writer packs
// them (level 9): a 512 x 512 picture of 32-bit pixels and a 300 KB sound bank. The goal is at
// most 1.5 times zlib's time on each.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include "table/engine/inflate.h"
#include "table/engine/tests/deflate_streams.h"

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

}  // namespace
