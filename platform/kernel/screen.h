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
// Declares, before anything is drawn, that this program reads the shown frame itself at moments of
// its own (a test program probing its screen): a headless run then draws every frame, since the
// frames it would skip are the ones such a reader finds.
void readsShownFrames();
// The visible 480x272 pixels of a frame as RGBA bytes, rows from the top; black where the frame
// is absent or lies outside the console's memory. The pixels are host memory (host_heap.h), so
// an exhausted engine heap cannot take them away.
std::vector<uint8_t> frameRgba(const Frame& frame);
// What the player sees: the shown frame's pixels with whatever the system draws over them (a visible
// dialog). The window and the screenshots both show this, so that they never differ.
std::vector<uint8_t> seenRgba();
// The system's drawing over the frame, registered by the system services (the kernel knows nothing
// of them); returns false when it drew nothing.
using OverlayPainter = bool (*)(std::vector<uint8_t>& rgba, int width, int height);
void setOverlayPainter(OverlayPainter painter);
// Writes RGBA pixels as a PNG file; false when the file cannot be written.
bool writePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace platform::display
