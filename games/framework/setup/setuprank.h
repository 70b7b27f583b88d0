// Block's and the number puzzle's ranking tables as the setup pages show them: the colours of a
// table's newest entry and the reset of a ranking.
#pragma once

#include "games/framework/setup/settings.h"

extern const float kRankYellow[4];  // block's newest entry
extern const float kRankCyan[4];    // the number puzzle's newest entry

// Every entry empty (score 0, second value -1, time 0) and no newest entry.
void clearRanking(FwRankTable* table);
