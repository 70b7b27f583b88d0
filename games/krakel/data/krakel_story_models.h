// The models of the story's menus (the area select's panels and items), written below the source
// directory.
#pragma once

#include <vector>

#include "games/krakel/data/krakel_battle_data.h"

namespace krakel::data {

std::vector<Member> StoryMenuModels();

}  // namespace krakel::data
