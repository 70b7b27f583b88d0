// The drawing commands of the interpreter: primitives, Bezier patches and the bounding-box test.
// Each returns false with error set when the list must end (an address outside the memory map).
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/ge/engine.h"

namespace platform::ge {

bool drawPrimitive(State& s, uint32_t argument, std::string& error);
bool drawBezier(State& s, uint32_t argument, std::string& error);
// Sets s.boxOutside: true when every vertex of the box lies outside one plane of the view volume.
bool boundingBox(State& s, uint32_t count, std::string& error);

}  // namespace platform::ge
