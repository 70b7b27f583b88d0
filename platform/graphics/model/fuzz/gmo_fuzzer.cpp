// Fuzz target of the GMO reader: any bytes are checked and loaded or refused; a loaded model is
// posed through each motion and drawn into a call list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/gu.h"
#include "platform/graphics/model/gmo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  alignas(16) static uint32_t list[16384];
  // An exact copy, so a read past the end is a fault the sanitizers see.
  std::vector<uint8_t> bytes(data, data + size);
  sceGmoCheckFile(bytes.data(), bytes.size());
  int accepted = sceGmoParseHeader(bytes.data(), bytes.size(), 0) > 0;
  SceGmoModel* model = sceGmoModelCreate();
  if (sceGmoModelLoad(model, bytes.data(), bytes.size(), 0) == 0) {
    if (!accepted) __builtin_trap();  // the load must be no looser than the model's check
    for (int m = 0; m < sceGmoModelGetMotionCount(model); ++m) {
      sceGmoModelSetMotion(model, m, 0.0f);
      sceGmoModelSetMotionLoop(model, 1);
      sceGmoModelAdvanceMotion(model, 7.5f);
      sceGmoModelUpdate(model);
    }
    sceGuStart(sce::kGuCall, list);
    sceGmoModelDraw(model, 0x39);
    sceGuFinish();
  }
  sceGmoModelDelete(model);
  return 0;
}
