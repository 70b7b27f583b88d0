// The action game's stage gimmick units: per stage record, the callbacks the battle core calls and
// the table of objects it creates from.
#pragma once

#include <vector>

#include "games/krakel/battle/btl_stagedef.h"

// The gimmick families a stage record names.
enum GimmickFamily {
  GIMMICK_NONE, GIMMICK_WARP, GIMMICK_BELT, GIMMICK_PANEL, GIMMICK_ARROW, GIMMICK_SPEED, GIMMICK_BAR,
  GIMMICK_LIGHT, GIMMICK_DEFLECT, GIMMICK_FAN, GIMMICK_PILLAR, GIMMICK_CONVEYOR, GIMMICK_DRESS,
  GIMMICK_BARREL, GIMMICK_BOSSLIGHT
};

// The units and object table of a stage record 0..38 (empty slots and null on records without).
const StageGimmickUnits& GimmickRecordUnits(int record);
const GimmickEntry* GimmickRecordTable(int record);

// What a stage model shows on its floor for the gimmicks the stage model carries itself (warp
// holes, belts, arrows): a cell and the direction it leads (dx, dy in columns and rows; 0, 0 for a
// hole). Empty for records whose gimmicks bring models of their own.
enum GimmickMarkKind { kGimmickMarkHole, kGimmickMarkBelt, kGimmickMarkArrow };
struct GimmickFloorMark {
  int kind, col, row, dx, dy;
};
std::vector<GimmickFloorMark> GimmickFloorMarks(int record);

// The random draw the units use, 0..n-1 (null restores the engine's); tests inject their draws.
void GimmickSetRand(int (*draw)(int n));
