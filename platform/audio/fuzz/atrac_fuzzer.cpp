// Outside data through the ATRAC decoder: any bytes as a whole file and as the start of a stream,
// decoded to the end (or until the decoder stops), never reading outside the buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/atrac.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> buffer(data, data + size);
  std::vector<int16_t> out(2048 * 2);
  for (SceSize readSize : {SceSize(size), SceSize(size / 2)}) {
    const int id = sceAtracSetHalfwayBufferAndGetID(buffer.data(), readSize, SceSize(size));
    if (id < 0) continue;
    sceAtracSetLoopNum(id, 1);
    int samples = 0, end = 0, remain = 0;
    for (int frame = 0; frame < 64 && !end; ++frame) {
      if (sceAtracDecodeData(id, out.data(), &samples, &end, &remain) < 0) {
        uint8_t* write;
        int writable, offset;
        if (sceAtracGetStreamDataInfo(id, &write, &writable, &offset) < 0 || writable <= 0) break;
        sceAtracAddStreamData(id, writable);
      }
    }
    sceAtracReleaseAtracID(id);
  }
  return 0;
}
