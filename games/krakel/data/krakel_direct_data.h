// The battle's opening and its effects for the demo disc: the intro's camera flights, the title
// voices, the start, stage-clear and game-over effect signs.
#pragma once

#include "games/krakel/data/krakel_battle_data.h"

namespace krakel::data {

// The story banners' plate colours (red, green, blue): plate 0 the single plate of stages 0..4
// (by stage), plate 1 a stage's first plate, 2 the common plate, 3 a stage's second plate (by
// stage 5..14).
struct PlateColour {
  int r, g, b;
};
constexpr PlateColour TitlePlateColour(int plate, int stage) {
  return plate == 0   ? PlateColour{40 + 40 * stage, 60, 150}
         : plate == 1 ? PlateColour{200, 40 + 12 * (stage - 5), 50}
         : plate == 2 ? PlateColour{40, 170, 60}
                      : PlateColour{50, 80 + 12 * (stage - 5), 210};
}

// By path below datasrc/ ("map/man1_cam.qms.qmm", "sound/bmse195.tnd", "font/ef_start...",
// "bt_odai_a01.gim").
std::vector<Member> DirectFiles();

}  // namespace krakel::data
