// The TIM2 reader on any bytes, given their size: the header check, every picture's texture and
// palette. The file lies on the heap exactly as long as the input, so a read or a conversion in
// place that runs past it is caught; a texture or palette it builds lies inside the file.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/qmx/qmxtexture.h"
#include "engine/qmx/qmxtim2.h"

namespace {

bool Inside(const std::vector<uint8_t>& file, const uint8_t* p, uint64_t bytes) {
  return p >= file.data() && p + bytes <= file.data() + file.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> file(data, data + size);
  const uint32_t n = uint32_t(size);
  static std::vector<uint8_t> scratch(kQmxSwizzleScratchBytes);
  const int pictures = size >= 8 ? std::min(data[6] | data[7] << 8, 4) : 1;
  for (int index = 0; index < pictures; ++index) {
    qmxTexture t;
    qmxTextureInit(&t);
    int r = index % 2 ? qmxTextureFromImageScratch(&t, file.data(), n, index, scratch.data())
                      : qmxTextureFromImageNoScratch(&t, file.data(), n, index);
    if (r != kQmxOk && r != kQmxBadData) std::abort();
    if (r == kQmxOk) {
      if (t.levels > 7 || !Inside(file, static_cast<uint8_t*>(t.source), qmxTim2::kPictureHeaderBytes)) std::abort();
      for (int level = 0; level < t.levels; ++level) {
        const uint8_t* pixels = qmxImageLevelData(t.source, level);
        if (!pixels || !Inside(file, pixels, qmxTim2LevelSize(t.source, level, nullptr, nullptr))) std::abort();
      }
    }
    qmxClut clut;
    qmxClutInit(&clut);
    r = qmxClutFromPalette(&clut, file.data(), n, index);
    if (r != kQmxOk && r != kQmxBadData && r != kQmxNoPalette) std::abort();
    if (r == kQmxOk) {
      const uint8_t* picture = qmxTim2Picture(file.data(), n, index);
      const uint64_t entries = qmxTim2U16(picture, qmxTim2::kColours);
      if (!Inside(file, clut.data, entries * (clut.format == 1 ? 2 : 4))) std::abort();
      qmxTim2PaletteCount(picture);
    }
  }
  return 0;
}
