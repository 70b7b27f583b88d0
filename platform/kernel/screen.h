// Host side of the display: what the screen shows, for the presentation in a window, screenshots
// and tests. The frame buffer set with sceDisplaySetFrameBuf is latched at each vertical blank
// (or at once for an immediate change); hold mode keeps the latched frame buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::display {

struct Frame {
  uint32_t address = 0;  // console address of the top-left pixel; 0 when nothing is shown
  int stride = 0;        // pixels per row
  int format = 0;        // sce::kPixel5650 .. sce::kPixel8888
};

// The frame buffer the screen shows now.
Frame shownFrame();
// The visible 480x272 pixels of a frame as RGBA bytes, rows from the top; black where the frame
// is absent or lies outside the console's memory. The pixels are host memory (host_heap.h), so
// an exhausted engine heap cannot take them away.
std::vector<uint8_t> frameRgba(const Frame& frame);
// Writes RGBA pixels as a PNG file; false when the file cannot be written.
bool writePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace platform::display
