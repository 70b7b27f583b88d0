// Held direction keys of the menus: a step on the first frame, the next after 12 quiet frames,
// then one every 6 frames while the key stays down. Reads the held word of the kit's pad record.
#pragma once

#include <cstdint>

extern std::int32_t repeatWait;  // frames still to wait before the next step
extern std::int32_t repeatCode;  // the last step's code, 0 when no key of the pair is held

// 1 for a step up, 3 for a step down, 0 for none; once per frame.
int padRepeatUpDown();
// 2 for a step right, 4 for a step left, 0 for none; once per frame.
int padRepeatLeftRight();
