// The mahjong module's whole package: the table's members (mahjong_members.h), the engine's members
// koi-koi already writes under the same names (loading picture, save icon and background, first
// two tunes), and the module's own: the title, the instruction pages (help_pages.h), the settings
// pictures, the rules window, the pause buttons, the portraits, the third tune, the effects bank
// and the eight voice banks. Colours are 0xAABBGGRR, as the pictures store them.
#pragma once

#include <vector>

#include "table/engine/data/engine_members.h"
#include "tools/pictures/canvas.h"

namespace mahjong_members {

// Settings pictures: the background cell of "config1.gim", the two course menus, the highlight.
constexpr uint32_t kConfigGround = tools::pictures::Rgba(70, 110, 150);
constexpr uint32_t kMenuPanel = tools::pictures::Rgba(240, 230, 200);
constexpr uint32_t kMenuHighlight = tools::pictures::Rgba(255, 200, 40, 160);
constexpr table_members::Box kSingleMenu{0, 0, 232, 134}, kAdhocMenu{0, 134, 246, 134}, kHighlight{0, 268, 189, 25};
constexpr int kMenuFirstEntry = 22, kMenuEntryStep = 30;  // pixels below a menu's top
constexpr uint32_t kRuleGround = tools::pictures::Rgba(230, 230, 210);
constexpr int kEffects = 12;     // requests of the effects bank
constexpr int kVoiceCues = 6;    // requests of each voice bank

std::vector<table_members::Member> ModuleMembers();
// "config2.gim": the two course menus, the highlight and below them the lobby's cells
// (table/mahjong/app/lobby_cells.h).
tools::pictures::Canvas ConfigMenusPicture();

}  // namespace mahjong_members
