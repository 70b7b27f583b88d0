// Outside ADPCM data through a SAS voice and VAG data through a wave channel: any bytes play or are
// refused, never read past their size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/sas.h"
#include "platform/audio/wave.h"

namespace {
alignas(64) uint8_t sasCore[256];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  __sceSasExit(sasCore);
  __sceSasInit(sasCore, 256, 32, 0, 44100);
  __sceSasSetEffect(sasCore, 1, 1);
  __sceSasRevType(sasCore, size % 9);
  __sceSasRevEVOL(sasCore, 0x1000, 0x1000);
  std::vector<int16_t> grain(512);
  if (__sceSasSetVoice(sasCore, 0, bytes.data(), int(size & ~size_t{15}), 1) == 0) {
    __sceSasSetVolume(sasCore, 0, 0x1000, 0x1000, 0x1000, 0x1000);
    __sceSasSetPitch(sasCore, 0, size > 0 ? data[0] * 64 : 4096);
    __sceSasSetKeyOn(sasCore, 0);
    for (int i = 0; i < 32; ++i) __sceSasCore(sasCore, grain.data());
  }
  sceWaveInit();
  sceWaveChannelSetData(0, bytes.data(), int(size), 1);
  sceWaveExit();
  return 0;
}
