// A game's cell table built from its sheet layout, so that the cells the game draws are the
// rectangles its disc writer painted. Any layout whose places carry a picture and a rectangle in
// texels will do; a place's flip is kept where the layout has one.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/kit/kitgame.h"

template <class Places>
std::vector<kitCell> kitCellTable(const Places& places) {
  std::vector<kitCell> cells;
  for (const auto& p : places) {
    std::int32_t flip = 0;
    if constexpr (requires { p.flip; }) flip = p.flip;
    cells.push_back({p.picture, float(p.x), float(p.y), float(p.width), float(p.height), flip});
  }
  return cells;
}
