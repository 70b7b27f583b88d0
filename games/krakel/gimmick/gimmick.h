// The action game's stage gimmick units: per stage record, the callbacks the battle core calls and
// the table of objects it creates from.
#pragma once

#include "games/krakel/battle/btl_stagedef.h"

// The units and object table of a stage record 0..38 (empty slots and null on records without).
const StageGimmickUnits& GimmickRecordUnits(int record);
const StageGimmickEntry* GimmickRecordTable(int record);

// The random draw the units use, 0..n-1 (null restores the engine's); tests inject their draws.
void GimmickSetRand(int (*draw)(int n));
