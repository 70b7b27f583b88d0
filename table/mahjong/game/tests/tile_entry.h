// A tile list entry from its code byte and its look byte, for the drawing tests.
#pragma once

#include <cstdint>

#include "table/mahjong/hai_list.h"

inline HaiEntry Tile(int code, int look = 0) {
  HaiEntry e;
  e.code = static_cast<HaiCode>(code);
  e.look = static_cast<uint8_t>(look);
  return e;
}
