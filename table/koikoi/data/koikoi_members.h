// The placeholder package members of the koi-koi module: legible stand-ins for the artwork, each
// cut-out at the coordinates the scenes draw it from, with the colours the screen probes of the
// tests look for (ABGR, as the screenshots read back).
#pragma once

#include <cstdint>
#include <vector>

#include "table/engine/data/engine_members.h"

namespace koikoi_members {

constexpr uint32_t kTableGround = 0xFF285A1E;
constexpr uint32_t kCardBack = 0xFF1E1E8C;   // the backs of the computer's cards and the deck
constexpr uint32_t kTurnPanel = 0xFF30B4E6;  // the turn panel behind the current player's portrait
constexpr uint32_t kSwitchOn = 0xFF40D040, kSwitchOff = 0xFF505050;  // the rule-switch pictures
// Each month's card colour (the middle of a face shows it).
constexpr uint32_t kMonthColours[12] = {0xFF3C3CDC, 0xFF7850DC, 0xFFB478F0, 0xFF5AA03C, 0xFFDC7850, 0xFF3CA0F0,
                                        0xFF2850B4, 0xFF64C8C8, 0xFFC83CA0, 0xFF78B4F0, 0xFF505050, 0xFFB4B4B4};

// Every member the module reads; the font must have been opened (tools::pictures::OpenFont).
std::vector<table_members::Member> Members();

}  // namespace koikoi_members
