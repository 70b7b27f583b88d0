// The package members of the koi-koi module: each cut-out at the coordinates the scenes draw it
// from, with the colours the screen probes of the
// tests look for (ABGR, as the screenshots read back).
#pragma once

#include <cstdint>
#include <vector>

#include "table/engine/data/engine_members.h"
#include "tools/pictures/canvas.h"

namespace koikoi_members {

constexpr uint32_t kTableGround = 0xFF285A1E;
constexpr uint32_t kCardBack = 0xFF1E1E8C;   // the backs of the computer's cards and the deck
constexpr uint32_t kTurnPanel = 0xFF30B4E6;  // the turn panel behind the current player's portrait
constexpr uint32_t kSwitchOn = 0xFF40D040, kSwitchOff = 0xFF505050;  // the rule-switch pictures

// The card sheet, the table sheet (game.gim) and character who's (0-7) portraits, as packed.
tools::pictures::Canvas CardSheet();
tools::pictures::Canvas TableSheet();
tools::pictures::Canvas PortraitSheet(int who);

// The title's five information pages (the cards of each month, the yaku with their points,
// koi-koi and scoring, the house rules, the controls); the in-game help shows the last four.
std::vector<tools::pictures::Canvas> InfoPages();

// Every member the module reads; the font must have been opened (tools::pictures::OpenFont).
std::vector<table_members::Member> Members();

}  // namespace koikoi_members
