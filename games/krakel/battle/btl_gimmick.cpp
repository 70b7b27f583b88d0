// Where the stage definitions meet the gimmick units of each family. The units (their callbacks
// and object tables) are built later; until then every family answers empty slots and no table,
// so a stage sets up without gimmick objects and the dispatch calls nobody.
#include "games/krakel/battle/btl_stagedef.h"

const StageGimmickUnits& BtlGimmickUnits(int) {
  static const StageGimmickUnits kNone{};
  return kNone;
}

const StageGimmickEntry* BtlGimmickTable(int) { return nullptr; }
