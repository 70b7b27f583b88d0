// Cost of one 256-sample SAS grain with 32 looping ADPCM voices, envelopes and reverb; the
// "realtime" counter is the share of the grain's playing time (5.8 ms) spent rendering it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/audio/sas.h"
#include "tools/adpcm/adpcm_encoder.h"

namespace {

alignas(64) uint8_t sasCore[256];

void BM_SasGrain32Voices(benchmark::State& state) {
  const bool reverb = state.range(0) != 0;
  // Google Benchmark may call this function several times, so a core left by the previous call is
  // ended before the new init.
  __sceSasExit(sasCore);
  __sceSasInit(sasCore, 256, 32, 0, 44100);
  __sceSasSetEffect(sasCore, 1, reverb ? 1 : 0);
  __sceSasRevType(sasCore, 4);
  __sceSasRevEVOL(sasCore, 0x800, 0x800);
  std::vector<int16_t> pcm(28 * 64);
  // Five whole sine periods fill the 1792 samples, so the loop joins without a jump.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(12000 * std::sin(2 * M_PI * 5 * double(i) / pcm.size()));
  // Static, so that the bytes handed to the voices outlive this call, as the core does.
  static std::vector<uint8_t> data;
  data = tools::adpcm::encode(pcm.data(), pcm.size(), 0);
  for (int v = 0; v < 32; ++v) {
    __sceSasSetVoice(sasCore, v, data.data(), int(data.size()), 1);
    // Pitches run from 3000 to 6007, around the 4096 that plays at 1:1.
    __sceSasSetPitch(sasCore, v, 3000 + v * 97);
    __sceSasSetVolume(sasCore, v, 0x200, 0x180, 0x100, 0x100);
    __sceSasSetSimpleADSR(sasCore, v, 0x2887, 0x4C00 | 0x0A);
    __sceSasSetKeyOn(sasCore, v);
  }
  std::vector<int16_t> grain(256 * 2);
  for (auto _ : state) {
    __sceSasCore(sasCore, grain.data());
    benchmark::DoNotOptimize(grain.data());
  }
  // The inverted rate is time spent per second of sound: 58 us a grain would show as about 0.01.
  state.counters["realtime"] = benchmark::Counter(double(state.iterations()) * 256 / 44100,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SasGrain32Voices)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
