// The battle's opening and its effects for the demo disc: the intro's camera flights, the title
// voices, the start, stage-clear and game-over effect signs.
#pragma once

#include "games/krakel/data/krakel_battle_data.h"

namespace krakel::data {

// By path below datasrc/ ("map/man1_cam.qms.qmm", "sound/bmse195.tnd", "font/ef_start...").
std::vector<Member> DirectFiles();

}  // namespace krakel::data
