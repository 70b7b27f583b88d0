// The pictures of the name entry and the stage select, written below the source directory.
#pragma once

#include <vector>

#include "games/krakel/data/krakel_battle_data.h"

namespace krakel::data {

std::vector<Member> StoryMenuPictures();

}  // namespace krakel::data
