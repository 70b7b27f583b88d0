// Fuzz target of the answer files: any bytes give at most 3,600 pad records, the rest cleared.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/system/vlibpad.h"
#include "games/cubist/stage/cubist_stage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vlibPadPublished pads[3600];
  const int records = CubistAnswerRecords(data, size, pads, 3600);
  if (records < 0 || records > 3600 || std::size_t(records) > size / 16) std::abort();
  for (int i = records; i < 3600; ++i)
    if (pads[i].held || pads[i].pressed) std::abort();
  return 0;
}
