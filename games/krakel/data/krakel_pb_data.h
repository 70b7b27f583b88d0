// The pressure blocks' models for the demo disc, below datasrc/pblock/: the falling block with
// its motion and the two ring models of every field size (names in battle/btl_pb_look.h).
#pragma once

#include <vector>

#include "games/krakel/data/krakel_battle_data.h"

namespace krakel::data {

std::vector<Member> PressureBlockModels();

}  // namespace krakel::data
