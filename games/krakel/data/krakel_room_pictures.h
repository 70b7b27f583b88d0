// The room screens' picture sheet, written below the source directory.
#pragma once

#include <vector>

#include "games/krakel/data/krakel_battle_data.h"

namespace krakel::data {

std::vector<Member> RoomMenuPictures();

}  // namespace krakel::data
