// The instruction pages: the five the title's help scene turns through ("public/image/info1-5.gim")
// and the two of the table's help window ("private/image/help1-2.gim"). They explain the game as
// this table plays it: the hand and the turn, the calls and riichi, every yaku with the han the
// evaluator awards, the scoring, the rule options and the controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/canvas.h"

namespace mahjong_members {

// Page grounds (0xAABBGGRR): each page its own light colour, so a screenshot tells them apart.
constexpr uint32_t kInfoGrounds[5] = {tools::pictures::Rgba(244, 236, 214), tools::pictures::Rgba(226, 240, 222),
                                      tools::pictures::Rgba(222, 232, 246), tools::pictures::Rgba(246, 226, 226),
                                      tools::pictures::Rgba(236, 228, 244)};
constexpr uint32_t kHelpGrounds[2] = {tools::pictures::Rgba(230, 240, 236), tools::pictures::Rgba(240, 236, 222)};

// "name  value" lines of the yaku worth han (closed and open value from the default han table),
// and of the limit hands, in the evaluator's order; a yaku a rule option switches on says so.
std::vector<std::string> HanYakuLines();
std::vector<std::string> LimitYakuLines();

// Page n (0-4) of the help scene and page n (0-1) of the table's help window, 512 x 512 with the
// page in the top-left 480 x 272.
tools::pictures::Canvas InfoPage(int n);
tools::pictures::Canvas TableHelpPage(int n);

}  // namespace mahjong_members
