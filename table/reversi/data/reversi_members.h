// The placeholder package members of the reversi module, with the colours the screen probes of
// the tests look for (ABGR, as the screenshots read back).
#pragma once

#include <cstdint>
#include <vector>

#include "table/engine/data/card_frames.h"
#include "tools/pictures/canvas.h"

namespace reversi_members {

// Centre colours of the discs and of the board cells per board colour.
constexpr uint32_t kBlackDisc = 0xFF181818, kWhiteDisc = 0xFFF0F0F0;
constexpr uint32_t kCellColours[5] = {0xFF3C8C28, 0xFF5A5AB4, 0xFF4682C8, 0xFF287850, 0xFF8C508C};

// The controls picture SELECT shows in a game: the console, each button used called out, on its
// ground.
using table_members::kConsoleBody;
using table_members::kControlsGround;
tools::pictures::Canvas ControlsPicture();

// Every member the module reads; the font must have been opened (tools::pictures::OpenFont).
std::vector<table_members::Member> Members();

}  // namespace reversi_members
