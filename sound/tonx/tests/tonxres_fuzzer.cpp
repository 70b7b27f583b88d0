// Fuzz target of the sound resource reader: any block either fails to open or opens and answers
// every lookup within its own bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "sound/tonx/tonxres.h"
#include "sound/tonx/tonxsys.h"

namespace {

// Calls the lookups with the indexes the resource reports and with sets and keys it may not have.
// Results are ignored, since only a read outside the block counts as a failure here.
void walk(int id) {
  const int waves = tonxResGetWaveCount(id);
  for (int w = 0; w < waves; ++w) {
    tonxResWaveInfo info;
    tonxResGetWaveInfo(id, w, &info);
    tonxResIsWaveLoop(id, w);
    tonxResFindWave(id, w, nullptr);
    tonxResReqToName(id, TONX_REQ_WAVE, w, 0);
    for (int m = 0, n = tonxResGetWaveMarkerCount(id, w); m < n; ++m) {
      tonxResMarker marker;
      tonxResGetWaveMarkerInfo(id, w, m, &marker);
    }
    for (int s = 0, n = tonxResGetWaveSurroundCount(id, w); s < n; ++s) {
      tonxResSurround surround;
      tonxResGetWaveSurroundInfo(id, w, s, &surround);
    }
  }
  for (int set = 0; set < 64; ++set) {
    int count = 0;
    const uint8_t* region = tonxResFindRgn(id, set, &count);
    for (int k = 0; region != nullptr && k < count; ++k) {
      const tonxResRegion r = tonxResReadRegion(region);
      tonxResFindWave(id, static_cast<int>(r.waveIndex), nullptr);
      // The step comes from the data itself, so this walk stays in bounds only if opening has
      // checked each region size.
      region += r.size;
    }
    for (int key = 0; key < 128; key += 31) tonxResReqToName(id, TONX_REQ_REGION, set, key);
    for (int q = 0, n = tonxResGetSeqCount(id, set); q < n && q < 64; ++q) {
      tonxResFindSeq(id, set, q);
      tonxResReqToName(id, TONX_REQ_SEQUENCE, set, q);
    }
  }
  // The first call only counts the names, and the second fills a list of exactly that length.
  std::vector<const char*> names(static_cast<size_t>(tonxResEnumPlayName(id, nullptr)));
  tonxResEnumPlayName(id, names.data());
  for (const char* name : names) {
    int type, index, sub;
    tonxResNameToReq(id, name, &type, &index, &sub);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Set up once per process, since the fuzzer calls this function for input after input. The empty
  // hook keeps warnings from flooding the output.
  static const bool ready = [] {
    tonxSysSetPrintHook([](const char*) {});
    return tonxResInit("tonx-res-nslot=2") != 0;
  }();
  if (!ready || size > 1 << 20) return 0;
  // An exact copy, so reading one byte past the block is caught.
  std::vector<uint8_t> block(data, data + size);
  const int id = tonxResOpen(block.data(), static_cast<uint32_t>(size));
  if (id >= 0) {
    walk(id);
    // There are two slots, so without this close later inputs could no longer be opened.
    tonxResClose(id);
  }
  return 0;
}
