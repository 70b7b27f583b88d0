// Where the stage definitions meet the gimmick units: each stage record takes its units and object
// table from the gimmick library.
#include "games/krakel/battle/btl_stagedef.h"
#include "games/krakel/gimmick/gimmick.h"

const StageGimmickUnits& BtlGimmickUnits(int record) { return GimmickRecordUnits(record); }

const GimmickEntry* BtlGimmickTable(int record) { return GimmickRecordTable(record); }
