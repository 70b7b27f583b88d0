// The character screens' models for datasrc/: the customization's parts (every model file the
// custom part table names, in the colour of the hero its variant is for, and the motions the parts
// play) and the character select's stage.
#pragma once

#include "games/krakel/data/krakel_battle_data.h"

namespace krakel::data {

// By path below datasrc/ ("cus/men_cus_db.qms.psp.qmr"), with the customization's picture sheet and
// name font and the motions of the challenge menu's figures that no battle loads.
std::vector<Member> CustomPartFiles();

// The character select's turntable, lamps, profiles and the heroes' poses in front, by path below
// datasrc/.
std::vector<Member> CharaSelectFiles();

// The nodes the head accessories hang on, which every hero model carries on top of its head.
extern const char* const kHeroBoneNodes[4];

}  // namespace krakel::data
