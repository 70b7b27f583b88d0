// Tests that hold the pad's buttons themselves: a program linked with table_engine_held_pad reads
// the controller through the wrapper in held_pad.cpp, which returns the buttons held here and the
// stick at its centre.
#pragma once

#include <cstdint>

namespace held_pad {

// The buttons (controller bits) that every following read sees.
void Hold(uint32_t buttons);

}  // namespace held_pad
