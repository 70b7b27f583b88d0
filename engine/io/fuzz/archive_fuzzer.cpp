// Archive reader: any bytes registered as data (descrambled, checked and set up as an archive or
// a plain file), every entry fetched, unpacked and looked up by name.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/io/vlibfile.h"

volatile uint32_t gSink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> buffer(data, data + size);
  if (!vlibDataRegister("fuzz.arc", buffer.data(), int32_t(size))) return 0;
  vlibDataHandle h = vlibDataFind("fuzz.arc", 0);
  vlibDataRecord* r = vlibDataRecordOf(h);
  uint32_t sum = 0;
  for (int32_t k = 0; r && k < r->entryCount; ++k) {
    vlibDataHandle entry = vlibDataHandle(k) << 16 | h;
    int32_t n = 0;
    auto p = static_cast<const uint8_t*>(vlibDataGetPointer(entry, &n));
    for (int32_t i = 0; p && i < n; ++i) sum += p[i];
    if (p) vlibDataRelease(entry);
    if (const char* name = vlibDataGetName(entry)) sum += vlibDataFind(name, h);
  }
  vlibDataUnload(h);
  gSink = sum;  // every byte handed out was read
  return 0;
}
