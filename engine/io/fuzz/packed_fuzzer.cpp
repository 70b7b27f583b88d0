// Packed-file reader: the loader's header decision and inflate into the declared size, and the
// registration path with its digest check.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/io/vlibfile.h"
#include "engine/io/vlibpacked.h"
#include "engine/io/vlibzip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> buffer(data, data + size);
  uint32_t packed = 0, unpacked = 0;
  if (size > size_t(kVlibPackedHeaderBytes) &&
      vlibPackedProbe(data, int64_t(size), &packed, &unpacked) == kVlibPackedCompressed &&
      unpacked <= (8u << 20)) {
    std::vector<uint8_t> out(unpacked);
    vlibZipJob job;
    job.source = data + kVlibPackedHeaderBytes;
    job.sourceLength = int32_t(packed);
    job.destination = out.data();
    job.destinationSize = int32_t(unpacked);
    vlibZipDecompress(&job);
  }
  if (vlibDataRegister("fuzz.vpx", buffer.data(), int32_t(size))) {
    vlibDataHandle h = vlibDataFind("fuzz.vpx", 0);
    int32_t n = 0;
    vlibDataGetPointer(h, &n);
    vlibDataUnload(h);
  }
  return 0;
}
