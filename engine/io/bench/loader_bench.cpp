// Loading a 4 MB archive of 200 LZSS-compressed entries, packed with zlib in a "VpX" file, through
// the loader thread (open, read, inflate in 1024-byte pieces, archive test, directory set-up),
// against inflating the same body with zlib alone in one call.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/io/vlibfile.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "tools/archive_writer.h"
#include "tools/packed_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Text-like entries: LZSS leaves enough redundancy for zlib to matter.
Bytes entryBytes(size_t n, uint32_t seed) {
  static const char* words[] = {"tile ", "lantern ", "river ", "stone ", "ember ", "moss ", "\n", "reed "};
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    const char* w = words[rng() % 8];
    b.insert(b.end(), w, w + std::strlen(w));
    if (rng() % 5 == 0) b.push_back(uint8_t('0' + rng() % 10));
  }
  b.resize(n);
  return b;
}

struct Fixture {
  std::filesystem::path disc;
  Bytes packed;   // the whole "VpX" file
  size_t archiveSize = 0;

  Fixture() {
    std::vector<tools::ArchiveFile> files;
    for (int i = 0; i < 200; ++i) files.push_back({"entry" + std::to_string(1000 + i), entryBytes(47000, uint32_t(i)), true});
    Bytes archive = tools::writeArchive(files, false);
    archiveSize = archive.size();
    packed = tools::writePacked(archive, true);
    disc = std::filesystem::temp_directory_path() / "engine-io-bench" / "disc";
    std::filesystem::create_directories(disc);
    std::ofstream(disc / "big.arc", std::ios::binary).write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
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
    uncompress(out.data(), &length, f.packed.data() + tools::kPackedHeaderBytes, uLong(f.packed.size() - tools::kPackedHeaderBytes));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.archiveSize));
}
BENCHMARK(BM_ZlibAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
