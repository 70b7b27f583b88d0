// The closing movie that follows the staff roll, written below the data directory.
#pragma once

#include <vector>

#include "games/krakel/data/krakel_battle_data.h"

namespace krakel::data {

std::vector<Member> EndingMovies();

}  // namespace krakel::data
