// Decodes the call list written by drawing code.
#include "table/engine/tests/display_list.h"

#include <gtest/gtest.h>

#include "platform/graphics/ge/ge.h"
#include "platform/graphics/gu.h"

namespace {
// One static buffer serves every recording, so each call overwrites the list of the one before.
alignas(16) uint32_t gList[65536];

struct Vertex {
  uint16_t u, v;
  int16_t x, y, z;
};
}  // namespace

RecordedList RecordList(const std::function<void()>& body) {
  namespace ge = platform::ge::cmd;
  sceGuStart(sce::kGuCall, gList);
  body();
  const int words = sceGuFinish() / 4;
  RecordedList out;
  uint32_t base = 0, rgb = 0, alpha = 0;
  for (int i = 0; i < words; ++i) {
    const uint8_t command = static_cast<uint8_t>(gList[i] >> 24);
    const uint32_t argument = gList[i] & 0xFFFFFF;
    out.lastWord[command] = argument;
    // Bits 16 to 19 of the argument become address bits 24 to 27: 0x080000 gives 0x08000000. Later
    // address words supply the low 24 bits.
    if (command == ge::kBase) base = (argument & 0xF0000) << 8;
    if (command == ge::kMaterialAmbient) rgb = argument;
    if (command == 0x58) alpha = argument & 0xFF;  // material alpha
    if (command == ge::kTextureMode) ++out.binds;
    // The target address becomes a word index, less one because the loop then adds one.
    if (command == ge::kJump) i = static_cast<int>(((base | argument) - reinterpret_cast<uintptr_t>(gList)) / 4) - 1;
    if (command != ge::kPrimitive) continue;
    EXPECT_EQ(argument >> 16, static_cast<uint32_t>(sce::kGuSprites));
    const auto* v = reinterpret_cast<const Vertex*>(static_cast<uintptr_t>(base | out.lastWord[ge::kVertexAddress]));
    // Two vertices, opposite corners, make one sprite; sizes are their differences. A last vertex
    // without a partner is left out.
    for (uint32_t k = 0; k + 1 < (argument & 0xFFFF); k += 2) {
      const Vertex& a = v[k];
      const Vertex& b = v[k + 1];
      out.sprites.push_back({{a.x, a.y, b.x - a.x, b.y - a.y}, {a.u, a.v, b.u - a.u, b.v - a.v}, alpha << 24 | rgb});
    }
  }
  return out;
}
