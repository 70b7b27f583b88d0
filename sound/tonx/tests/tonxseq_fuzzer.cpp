// Fuzz target of the sequencer: any bytes played as a SESQ script or as MIDI event data (the first
// byte chooses, the second the resolution) run within their own bytes, and the sequence ends or
// keeps waiting without touching memory outside its data.
#include <cstdint>
#include <vector>

#include "sound/tonx/tests/fake_platform.h"
#include "sound/tonx/tonxres.h"
#include "sound/tonx/tonxsnd.h"
#include "sound/tonx/tonxsys.h"
#include "tools/tnxd/tnxdwriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t n = uint32_t(size - 2);
  std::vector<uint8_t> record = {uint8_t(data[0] & 1), 0, uint8_t(data[1] | 1), 0, 0, 0, 0, 0,
                                 uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  record.insert(record.end(), data + 2, data + size);
  tnxd::Resource r;
  tnxd::Wave wave;
  wave.name = "w";
  wave.kind = 3;
  wave.rate = 44100;
  wave.endSample = 100;
  wave.waveSize = 64;
  r.waves = {wave};
  r.regionSets = {{tnxd::Region{}}};
  r.sequenceSets = {{{"q", record}, {"sub", {0, 0, 100, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xFF}}}};
  r.body.assign(64, 0);
  const std::vector<uint8_t> block = tnxd::write(r);

  // The system is started once per process (its start-up fills large buffers); after each input
  // every sound is stopped and the resource closed, which leaves it as it was.
  static FakePlatform platform;
  static const bool ready = [] {
    tonxSetPlatform(&platform);
    tonxSysSetPrintHook([](const char*) {});
    return tonxSysInit("tonx-snd-nslot=4\ntonx-seq-nslot=4\ntonx-seq-nunit=4") == 1;
  }();
  if (!ready) return 0;
  const int res = tonxResOpen(block.data(), uint32_t(block.size()));
  const int sound = tonxSndPlaySeq(res, 0, 0, 0);
  tonxSndSetMidiMsgMarkerRange(sound, 0x80, 0xFF);
  tonxSndSetMidiCtrlMarkerRange(sound, 0, 127);
  tonxSndSetMarkerCallback(sound, [](intptr_t, intptr_t) {});
  for (int i = 0; i < 8; ++i) tonxSysUpdate(0.25f);
  tonxSndStopAll(0);
  tonxSysUpdate(0.0f);
  if (res >= 0) tonxResClose(res);
  return 0;
}
