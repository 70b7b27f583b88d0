// Loading a 4 MB archive of 200 entries, packed with zlib in a "VpX" file, through the loader
// thread (open, read, inflate in 1024-byte pieces, archive test, directory set-up),
// against inflating the same body with zlib alone in one call.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/io/vlibfile.h"
#include "engine/io/vlibzip.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The disc file written at build time (benchdata.cpp) and its body read into memory.
struct Fixture {
  Bytes packed;  // the whole "VpX" file
  size_t archiveSize = 0;

  Fixture() {
    std::filesystem::path disc = std::filesystem::path(ENGINE_IO_BENCH_FILE).parent_path();
    std::ifstream in(ENGINE_IO_BENCH_FILE, std::ios::binary);
    packed.assign(std::istreambuf_iterator<char>(in), {});
    archiveSize = vlibReadLe32(packed.data() + 12);
    platform::hostOptions().disc = disc.string();
    platform::hostOptions().ms = (disc.parent_path() / "ms").string();
    platform::hostOptions().host = (disc.parent_path() / "host").string();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_LoaderThread(benchmark::State& state) {
  Fixture& f = fixture();
  platform::kernel::runConsole([&] {
    vlibLoaderStart();
    for (auto _ : state) {
      vlibDataHandle h = vlibDataLoad("disc0:/big.arc", 0);
      while (vlibDataGetStatus(h) == 2) {
        sceKernelDelayThread(100);
        vlibDataUpdate();
      }
      if (vlibDataGetStatus(h) != 0 || vlibDataRecordOf(h)->entryCount != 201) state.SkipWithError("load failed");
      vlibDataUnload(h);
    }
    vlibLoaderStop();
    return 0;
  });
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.archiveSize));
}
BENCHMARK(BM_LoaderThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZlibAlone(benchmark::State& state) {
  Fixture& f = fixture();
  Bytes out(f.archiveSize);
  for (auto _ : state) {
    uLongf length = uLongf(out.size());
    uncompress(out.data(), &length, f.packed.data() + kVlibPackedHeaderBytes, uLong(f.packed.size() - kVlibPackedHeaderBytes));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.archiveSize));
}
BENCHMARK(BM_ZlibAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine's inflate alone: the same body through the 1024-byte piece wrapper.
void BM_ZipPieces(benchmark::State& state) {
  Fixture& f = fixture();
  Bytes out(f.archiveSize);
  for (auto _ : state) {
    vlibZipJob job;
    job.source = f.packed.data() + kVlibPackedHeaderBytes;
    job.sourceLength = int32_t(f.packed.size()) - kVlibPackedHeaderBytes;
    job.destination = out.data();
    job.destinationSize = int32_t(out.size());
    if (!vlibZipDecompress(&job)) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.archiveSize));
}
BENCHMARK(BM_ZipPieces)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
