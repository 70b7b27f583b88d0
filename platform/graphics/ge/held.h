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

// Pixels [x0, x1) x [y0, y1) of the shown screen that a draw writes whatever the buffer held.
struct Overwritten {
  int x0, y0, x1, y1;
};

// Holds a skipped primitive into the display buffer r draws on: the state it is drawn with, the
// vertex bytes it reads and its vertex indices. Once the draws held since some draw have
// overwritten every pixel of the shown screen, the draws before that one are dropped, as nothing
// of theirs can show. False when the draw is too large to hold; it must be drawn now.
bool holdDraw(const State& s, uint32_t argument, const RasterSetup& r, const uint8_t* vertices, size_t vertexBytes,
              const std::vector<uint32_t>& indices, const std::vector<Overwritten>& overwritten);
// Draws now what is held for every display buffer that meets [address, address + bytes) (a
// console address of either mirror).
void paintHeld(uint32_t address, size_t bytes);

}  // namespace platform::ge
