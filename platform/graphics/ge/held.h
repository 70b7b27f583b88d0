// Draws a headless run skips on display buffers, held back until something would see them: a
// screenshot, a read of the buffer, a draw, a block transfer or a written-back CPU write on it.
// Then they are drawn in their order, so a picture drawn long before and held shows as it would in
// a window. Ours, not the console's: the console draws every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/ge/engine.h"
#include "platform/graphics/ge/raster.h"

namespace platform::ge {

// Holds a skipped primitive into the display buffer r draws on: the state it is drawn with, the
// vertex bytes it reads and its vertex indices. A draw that fills the whole buffer (coversBuffer)
// replaces every draw held before it. False when it is too large to hold; it must be drawn now.
bool holdDraw(const State& s, uint32_t argument, const RasterSetup& r, const uint8_t* vertices, size_t vertexBytes,
              const std::vector<uint32_t>& indices, bool coversBuffer);
// Draws now what is held for every display buffer that meets [address, address + bytes) (a
// console address of either mirror).
void paintHeld(uint32_t address, size_t bytes);

}  // namespace platform::ge
