// The stage gimmicks' files of the demo disc and the marks the stage models draw for them.
#pragma once

#include "games/krakel/data/krakel_battle_data.h"
#include "tools/qmx/qmxwriter.h"

namespace krakel::data {

// The models, motions and pictures of datasrc/gimmick/, by path ("gimmick/gm_fan.qms.psp.qmr").
std::vector<Member> GimmickFiles();

// The fans' leaves and dust and the barrels' smoke: a pale shape on a clear picture, numbered,
// which the emitters tint.
bool IsGimmickParticle(const std::string& name);
Bytes GimmickParticlePicture(const std::string& name);

// The warp holes, belts and arrows that a type's stage model carries on its floor.
void AddGimmickFloorMarks(qmxtool::Model& m, int type);
// The looping motion of those stage models: the marks throb, the field stands still.
Bytes GimmickMarksMotion();

}  // namespace krakel::data
