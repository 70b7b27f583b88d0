// Screen probes of the test modules.
#include "table/engine/tests/smoke_probe.h"

#include <cstdlib>

#include "platform/kernel/host_options.h"
#include "platform/kernel/log.h"
#include "platform/kernel/screen.h"
#include "table/engine/data/engine_members.h"
#include "table/engine/screens/nowloading.h"

namespace smoke {

Image Shown() { return platform::display::frameRgba(platform::display::shownFrame()); }

// The rectangle is clipped to the screen, so a part outside it counts as not matching and one
// wholly outside gives 0.
int Count(const Image& shot, int x, int y, int w, int h, uint32_t abgr) {
  int n = 0;
  for (int py = std::max(y, 0); py < std::min(y + h, 272); ++py)
    for (int px = std::max(x, 0); px < std::min(x + w, 480); ++px) {
      // Pixel (10, 2) starts at byte (2 * 480 + 10) * 4 = 3880. Red comes first there and is also
      // the low byte of the ABGR value.
      const uint8_t* p = &shot[(size_t(py) * 480 + px) * 4];
      const int d = std::abs(p[0] - int(abgr & 0xFF)) + std::abs(p[1] - int(abgr >> 8 & 0xFF)) +
                    std::abs(p[2] - int(abgr >> 16 & 0xFF));
      n += d <= 40;
    }
  return n;
}

int LettersSeen(const Image& shot) {
  nowloading::SineTable sine;
  int seen = 0;
  for (int i = 0; i < nowloading::kLetters; ++i) {
    // The letter's place at rest; the middle half of it is covered at every phase.
    const IRect r = nowloading::LetterRect(i, 16 * i + 1, sine);
    const int x = r.x + r.width / 4, y = r.y + r.height / 4, w = r.width / 2, h = r.height / 2;
    // A letter counts once a quarter of the probed area matches: with 20 x 16 = 320 pixels, 80 are
    // enough. Multiplying by 4 avoids a rounded division.
    seen += Count(shot, x, y, w, h, table_members::kGlyphColours[nowloading::GlyphIndex(i)]) * 4 >= w * h;
  }
  return seen;
}

// Returning 1 for a failure lets a caller add up the results of several checks.
int Check(const char* module, bool ok, const std::string& what) {
  platform::logf("%s: %s %s", module, what.c_str(), ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

void Save(const Image& shot, const std::string& name) {
  platform::display::writePng(platform::hostOptions().host + "/" + name, shot, 480, 272);
}

}  // namespace smoke
