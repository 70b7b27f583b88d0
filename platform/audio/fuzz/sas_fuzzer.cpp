// Outside ADPCM data through a SAS voice and VAG data through a wave channel: any bytes play or are
// refused, never read past their size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/sas.h"
#include "platform/audio/wave.h"

namespace {
alignas(64) uint8_t sasCore[256];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The core is made once per process (it holds the reverb's lines, over 300 KB); each input
  // switches the effect off and on, which clears the lines, and keys its voice on afresh.
  static const bool ready = __sceSasInit(sasCore, 256, 32, 0, 44100) == 0;
  if (!ready) return 0;
  std::vector<uint8_t> bytes(data, data + size);
  __sceSasRevType(sasCore, -1);
  __sceSasSetEffect(sasCore, 1, 1);
  __sceSasRevType(sasCore, size % 9);
  __sceSasRevEVOL(sasCore, 0x1000, 0x1000);
  static std::vector<int16_t> grain(512);
  if (__sceSasSetVoice(sasCore, 0, bytes.data(), int(size & ~size_t{15}), 1) == 0) {
    const int pitch = size > 0 ? data[0] * 64 : 4096;  // 4096 plays at 1:1
    __sceSasSetVolume(sasCore, 0, 0x1000, 0x1000, 0x1000, 0x1000);
    __sceSasSetPitch(sasCore, 0, pitch);
    __sceSasSetKeyOn(sasCore, 0);
    // Grains of 256 samples enough to play the data (28 samples a 16-byte block) through once and
    // into its loop, at most 32.
    const uint64_t samples = uint64_t(size / 16) * 28;
    const uint64_t grains = std::min<uint64_t>(32, samples * 4096 / (256 * uint64_t(std::max(pitch, 1))) + 2);
    for (uint64_t i = 0; i < grains; ++i) __sceSasCore(sasCore, grain.data());
  }
  sceWaveInit();
  sceWaveChannelSetData(0, bytes.data(), int(size), 1);
  sceWaveExit();
  return 0;
}
