// The menus' pictures, written below the source directory.
#pragma once

#include <vector>

#include "games/krakel/data/krakel_battle_data.h"

namespace krakel::data {

std::vector<Member> MenuPictures();
// The menu archives of the data directory (the screens' placeholder members, each archive's
// members listed in a text member "contents.txt"), the menus' music archives and "menuSe.arc".
std::vector<ArchiveTable> MenuArchives();
// The menus' music and effect banks, loose in the sound directory.
std::vector<Member> MenuSoundBanks();

}  // namespace krakel::data
