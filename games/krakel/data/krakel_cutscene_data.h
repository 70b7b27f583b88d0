// The cutscenes' data: the credit picture's archive, the area-clear pictures and models, the
// transformation sequence's models, and the opening and ending movies.
#pragma once

#include <vector>

#include "games/krakel/data/krakel_battle_data.h"

namespace krakel::data {

// credit.arc: the boot credit's full-screen picture.
ArchiveTable CreditArchive();
// The scenes' own archives, which the menu system loads before a scene so that the scene's models,
// motions and pictures are read from memory: transformDirectionpsp.arc (the return to form's scene
// models and the heroes' motions), initpsp.arc (the prologue's changed shapes and red hero; only the
// prologue loads it, so its hero does not stand in for the return's real form of the same name) and
// clearDirectionpsp.arc (the area-clear scene's models and pictures).
std::vector<ArchiveTable> CutsceneArchives();
// The movies of the data directory, by path below it ("movie/kr_open.pmf").
std::vector<Member> CutsceneMovies();
// The pictures, models and motions of the source directory the cutscenes load, by path below it.
std::vector<Member> CutsceneSourceFiles();
// The area-clear scene's models and motions: the heroes ("end_r.qms.psp.qmr" ...), the signs and
// their motions, by file name.
std::vector<Member> ClearModels();
// The transformation prologue's models, motions and the hero's picture, by file name.
std::vector<Member> TransformModels();
// The return to form's scene models, motions and camera motions, by file name.
std::vector<Member> ReturnModels();
// The return to form's motions of the heroes' changed shapes and real forms, by file name.
std::vector<Member> ReturnCharacterMotions();

}  // namespace krakel::data
