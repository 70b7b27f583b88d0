// Decoding and hand-over of a 480 x 272 movie in 8888 pixels, measured per picture against the goal
// of a quarter of a 33.3 ms frame (8.3 ms):
//  - DecodeAndHandOver: the platform's MPEG library fed from a movie held in memory, each picture
//    decoded into a 512-wide frame buffer and handed to the engine as its background, as the
//    player's decoder and display threads do, without the threads;
//  - PlayerHeadless: the whole player (its four threads, sound included) playing the same movie
//    from a disc folder of the benchmark's own under the virtual clock. Its time is not only
//    decoding: while both rings are full the decode loop polls without waiting, and the virtual
//    clock charges every platform call, so that polling until the next vertical blank is counted
//    too (the CPU column is the whole process's).
// Argument 0 plays the test pictures (gradient, moving square, frame number); argument 1 adds
// moving fine detail, which costs the decoder more, as filmed material does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "engine/io/vlibpath.h"
#include "engine/movie/vlibmpeg.h"
#include "engine/movie/vlibmpegint.h"
#include "engine/system/vlibsystem.h"
#include "platform/audio/wave.h"
#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/scheduler.h"
#include "tools/movie/movie_writer.h"

namespace {

constexpr int kWidth = 480, kHeight = 272;
constexpr int kPictures = 60;
constexpr int kStride = 512;           // pixels a line of the frame buffer, as the player decodes
constexpr int kRingPackets = 320;      // packs of 2048 bytes, the player's ring
constexpr int kFrameLimit = 4 * kPictures;  // engine frames a playback may take before it counts as hung

// Test picture n, with fine detail that moves with n when `detailed`.
std::vector<std::uint8_t> Picture(int n, bool detailed) {
  std::vector<std::uint8_t> p = tools::movie::testPicture(n, kWidth, kHeight);
  if (!detailed) return p;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint32_t h = std::uint32_t(x + 3 * n) * 2654435761u ^ std::uint32_t(y + n) * 40503u;
      h ^= h >> 15;
      const int d = int(h % 33) - 16;
      for (int c = 0; c < 3; ++c) {
        std::uint8_t& v = p[(std::size_t(y) * kWidth + x) * 4 + std::size_t(c)];
        v = std::uint8_t(std::clamp(int(v) + d, 0, 255));
      }
    }
  return p;
}

// The movie of each kind, with PCM sound, written once.
const std::vector<std::uint8_t>& Movie(bool detailed) {
  static std::map<bool, std::vector<std::uint8_t>> movies;
  std::vector<std::uint8_t>& m = movies[detailed];
  if (m.empty()) {
    tools::movie::MovieOptions o;
    o.width = kWidth, o.height = kHeight, o.frames = kPictures, o.sound = true;
    m = tools::movie::writeMovie(o, [detailed](int n) { return Picture(n, detailed); });
  }
  return m;
}

// The ring's put callback: the next packs of the movie in memory, 0 at its end.
struct MemorySource {
  const std::vector<std::uint8_t>* movie;
  std::size_t at;  // bytes
};
int Feed(void* data, int packets, void* param) {
  auto* s = static_cast<MemorySource*>(param);
  const std::size_t whole = (s->movie->size() - s->at) / sce::kMpegPacketSize;
  const std::size_t n = std::min(whole, std::size_t(packets));
  std::memcpy(data, s->movie->data() + s->at, n * sce::kMpegPacketSize);
  s->at += n * sce::kMpegPacketSize;
  return int(n);
}

// One pass over the movie: every picture decoded and handed to the background; the pictures.
int DecodeMovie(const std::vector<std::uint8_t>& movie, std::vector<std::uint8_t>& memory, void* const frames[2]) {
  const int ringBytes = sceMpegRingbufferQueryMemSize(kRingPackets), mpegBytes = sceMpegQueryMemSize(0);
  MemorySource source{&movie, 0};
  SceMpegRingbuffer ring{};
  SceMpeg mpeg = nullptr;
  SceMpegAu au{};
  if (sceMpegInit() != 0 ||
      sceMpegRingbufferConstruct(&ring, kRingPackets, memory.data(), ringBytes, Feed, &source) != 0 ||
      sceMpegCreate(&mpeg, memory.data() + ringBytes, mpegBytes, &ring, kStride, 0, 0) != 0)
    return -1;
  SceMpegAvcMode mode{-1, sce::kMpegPixel8888};
  sceMpegAvcDecodeMode(&mpeg, &mode);
  int offset = 0;
  sceMpegQueryStreamOffset(&mpeg, const_cast<std::uint8_t*>(movie.data()), &offset);
  source.at = std::size_t(offset);
  SceMpegStream* video = sceMpegRegistStream(&mpeg, sce::kMpegStreamAvc, 0);
  void* es = sceMpegMallocAvcEsBuf(&mpeg);
  sceMpegInitAu(&mpeg, es, &au);
  int pictures = 0;
  bool ended = false;
  while (true) {
    const int free = sceMpegRingbufferAvailableSize(&ring);
    if (!ended && free > 0) ended = sceMpegRingbufferPut(&ring, std::min(free, 8), free) <= 0;
    const int got = sceMpegGetAvcAu(&mpeg, video, &au, nullptr);
    if (got == sce::kErrorMpegNoData && !ended) continue;
    if (got != 0) break;
    void* buffer = frames[pictures % 2];
    int out = 0;
    if (sceMpegAvcDecode(&mpeg, &au, kStride, &buffer, &out) != 0) break;
    if (out == 1) vlibMpegShowBackground(frames[pictures++ % 2]);
  }
  void* buffer = frames[pictures % 2];
  int out = 0;
  if (sceMpegAvcDecodeStop(&mpeg, kStride, &buffer, &out) == 0 && out == 1)
    vlibMpegShowBackground(frames[pictures++ % 2]);
  sceMpegFreeAvcEsBuf(&mpeg, es);
  sceMpegUnRegistStream(&mpeg, video);
  sceMpegDelete(&mpeg);
  sceMpegRingbufferDestruct(&ring);
  sceMpegFinish();
  return pictures;
}

void ReportPerPicture(benchmark::State& state, std::int64_t pictures) {
  // Seconds per picture: the wall time over the pictures of every iteration.
  state.counters["per_picture"] =
      benchmark::Counter(double(pictures), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(pictures);
}

void DecodeAndHandOver(benchmark::State& state) {
  const std::vector<std::uint8_t>& movie = Movie(state.range(0) != 0);
  if (movie.empty()) return state.SkipWithError("the movie could not be encoded");
  std::vector<std::uint8_t> memory(std::size_t(sceMpegRingbufferQueryMemSize(kRingPackets)) + sceMpegQueryMemSize(0));
  std::vector<std::uint8_t> a(std::size_t(kStride) * kHeight * 4), b(a.size());
  void* const frames[2] = {a.data(), b.data()};
  vlibMpegState.liveDisplay = {kWidth, kHeight, 0, 0, kWidth, kHeight, 3, 8, 1, 0, 1, nullptr};
  vlibMpegState.show.store(1);
  std::int64_t pictures = 0;
  for (auto _ : state) {
    const int n = DecodeMovie(movie, memory, frames);
    if (n != kPictures) return state.SkipWithError("the movie did not decode whole");
    pictures += n;
  }
  ReportPerPicture(state, pictures);
}
BENCHMARK(DecodeAndHandOver)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// One engine frame of the polling game: two vertical blanks.
void Frame() {
  sceDisplayWaitVblankStart();
  sceDisplayWaitVblankStart();
  vlibSystemState.frameStartVcount = sceDisplayGetVcount();
}

void PlayerHeadless(benchmark::State& state) {
  const std::vector<std::uint8_t>& movie = Movie(state.range(0) != 0);
  if (movie.empty()) return state.SkipWithError("the movie could not be encoded");
  char pattern[] = "/tmp/movie-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return state.SkipWithError("no folder for the disc");
  const std::filesystem::path disc = pattern;
  std::ofstream(disc / "bench.pmf", std::ios::binary)
      .write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
  const platform::HostOptions saved = platform::hostOptions();
  platform::hostOptions().disc = disc;
  platform::hostOptions().headless = true;
  std::int64_t pictures = 0;
  const char* failure = nullptr;
  platform::kernel::runConsole([&] {
    sceWaveInit();
    for (auto _ : state) {
      if (vlibMpegStart("disc0:/bench.pmf", 1, 0, 1) != 1) {
        failure = "the player did not start";
        break;
      }
      int frames = 0;
      while (vlibMpegGetState() == 2 && frames++ < kFrameLimit) Frame();
      if (frames > kFrameLimit) {
        vlibMpegStop();  // ends the playback so the console run can end
        while (vlibMpegGetState() == 2) Frame();
        failure = "the playback did not end";
        break;
      }
      if (vlibMpegState.shown.load() < kPictures) {
        failure = "pictures were not shown";
        break;
      }
      pictures += vlibMpegState.shown.load();
    }
    vlibMpegReleaseDisplay();
    sceWaveExit();
    // The file layer's semaphores belong to this console run: without the shutdown, the next run's
    // disc calls would wait on stale ones and retry for ever.
    vlibFileShutdown();
    return 0;
  });
  platform::hostOptions() = saved;
  std::filesystem::remove_all(disc);
  if (failure != nullptr) return state.SkipWithError(failure);
  ReportPerPicture(state, pictures);
}
BENCHMARK(PlayerHeadless)->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
