// The placeholder package members of the daifugo module, with the colours the screen probes of the
// tests look for (ABGR, as the screenshots read back).
#pragma once

#include <cstdint>
#include <vector>

#include "table/engine/data/engine_members.h"

namespace daifugo_members {

constexpr uint32_t Abgr(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | b << 16 | g << 8 | r; }

// A card face's rank patch: 16 x 16 pixels at (2, 29) of its 31 x 47 cell, one colour per face
// rank (1 the ace .. 13 the king; 14 the joker), the pixel a probe reads at the patch's centre.
constexpr int kPatchX = 2, kPatchY = 29, kPatchSize = 16;
constexpr uint32_t RankPatch(int rank) { return Abgr(40 + 15 * uint32_t(rank), 200 - 12 * uint32_t(rank), 90); }
// The suit ground of a face (1 spade, 2 heart, 3 diamond, 4 club): the cell's top-left area.
constexpr uint32_t kSuitGrounds[5] = {0, Abgr(200, 200, 230), Abgr(250, 200, 200), Abgr(250, 225, 180),
                                      Abgr(200, 235, 200)};

// Every member the module reads; the font must have been opened (tools::pictures::OpenFont).
std::vector<table_members::Member> Members();

}  // namespace daifugo_members
