// Fuzz target of the picture readers (GIM, TIM2, BMP, TGA): any bytes load or are refused, and a
// loaded picture writes its texture state.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/gu.h"
#include "platform/graphics/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  alignas(16) static uint32_t list[256];
  // An exact copy, so a read past the end is a fault the sanitizers see.
  std::vector<uint8_t> bytes(data, data + size);
  SceGimPicture* picture = sceGimPictureCreate();
  if (sceGimPictureLoad(picture, bytes.data(), bytes.size()) == 0) {
    sceGuStart(sce::kGuCall, list);
    sceGimPictureSetTexture(picture);
    sceGuFinish();
  }
  sceGimPictureDelete(picture);
  return 0;
}
