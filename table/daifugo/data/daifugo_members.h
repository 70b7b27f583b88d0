// The package members of the daifugo module, with the colours the screen probes of the
// tests look for (ABGR, as the screenshots read back).
#pragma once

#include <cstdint>
#include <vector>

#include "table/engine/data/engine_members.h"
#include "tools/pictures/canvas.h"

namespace daifugo_members {

constexpr uint32_t Abgr(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | b << 16 | g << 8 | r; }

// The controls picture SELECT shows in a game.
tools::pictures::Canvas ControlsPicture();

// Every member the module reads; the font must have been opened (tools::pictures::OpenFont).
std::vector<table_members::Member> Members();

}  // namespace daifugo_members
