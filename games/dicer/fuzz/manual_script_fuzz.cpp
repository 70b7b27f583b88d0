// The manual's page reader over any bytes: a page it accepts holds only direction codes with the
// end code last, dice inside the field's largest grid, and its script plays through the
// interpreter without reading outside it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "games/dicer/app/game.h"
#include "games/dicer/manual/page_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ManualPageData page;
  std::string error;
  if (!ManualPageParse(std::string_view(reinterpret_cast<const char*>(data), size), &page, &error)) return 0;
  if (page.script.empty() || page.script.back() != kScriptEnd) std::abort();
  for (std::size_t i = 0; i + 1 < page.script.size(); ++i)
    if (page.script[i] < 0 || page.script[i] > 4) std::abort();
  for (const ManualDie& d : page.dice)
    if (d.x < 0 || d.x > 9 || d.y < 0 || d.y > 9) std::abort();
  PlayerPad pad{};
  int command = 0, index = 0;
  const int frames = int(page.script.size() + 2) * kScriptCodeFrames;
  for (int frame = 0; frame < frames; ++frame) {
    index = calcSCRIPT(pad, command, page.script, index, frame);
    if (index < 0 || std::size_t(index) >= page.script.size()) std::abort();
  }
  return 0;
}
