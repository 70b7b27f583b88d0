// The game kit's pad records and the up/down auto-repeat that menus step with: a held key steps on
// its first frame, again after 10 quiet frames, then after every 3.
#pragma once

#include <cstdint>

#include "engine/system/vlibpad.h"

constexpr int kKitPadRecords = 4;  // record 0 is the current pad
constexpr std::uint32_t kKitPadUp = 0x10;
constexpr std::uint32_t kKitPadDown = 0x40;

extern vlibPadPublished kitPadRecords[kKitPadRecords];

void kitPadClear(int n);
void kitPadSet(const vlibPadPublished* state);
// 1 for an up step, 3 for a down step, 0 otherwise; call once per frame.
int kitPadRepeatUpDown();
