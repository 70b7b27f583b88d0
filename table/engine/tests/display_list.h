// Records what a piece of drawing code writes into a call list: the sprites (from the vertex
// arrays the list points at), the colours, the texture binds and the last render state words.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "table/engine/draw/point_rect.h"

struct RecordedSprite {
  IRect dest;    // pixels
  IRect src;     // texels (x, y, width, height)
  uint32_t colour;  // ABGR of the material colour in force
  bool operator==(const RecordedSprite&) const = default;
};

struct RecordedList {
  std::vector<RecordedSprite> sprites;
  int binds = 0;                          // texture mode words (one per picture bind)
  std::map<uint8_t, uint32_t> lastWord;   // command -> argument of its last word
};

RecordedList RecordList(const std::function<void()>& body);
