// Boss 31's rose for the demo disc, below datasrc/char/ (names in battle/btl_boss.h).
#pragma once

#include <vector>

#include "games/krakel/data/krakel_battle_data.h"

namespace krakel::data {

std::vector<Member> BossEffectModels();

}  // namespace krakel::data
