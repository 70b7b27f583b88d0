// The cube puzzle's in-game display: the heads-up panel of the play mode, the timed captions,
// the flying bonus banner and the fade of a game.
#pragma once

#include <cstdint>

#include "games/cubist/hud/cubist_sheets.h"

extern std::int32_t bonusKind;      // 0 none, 1 Great, 2 Perfect, 3 Excellent
extern std::int32_t bonusCounter;   // frames since the banner started
extern std::int32_t bonusSteps[16];
extern std::int32_t letterWidth;    // pixels
extern std::int32_t letterShift;    // pixels
extern std::int32_t perfectCount[3];
extern std::int32_t intelligenceShown;
extern std::int32_t questionShown;
extern std::int32_t scoreShown;
extern std::int32_t delayedResultFrames;
extern std::int32_t delayedResultValue;
extern std::int32_t firstPlayerEnded;

// The game's short title names the intelligence value (the picture sheets carry it too).
using cubist::sheets::kShortTitle;

void cubist_hud_display(int panel);
void cubist_hud_total_perfect(int y);
void cubist_hud_intelligence(int step, int row, int steps);
void cubist_hud_stage_panel();
void cubist_hud_attack_panel();
void cubist_hud_timed_panel();
void cubist_hud_banner();
// Starts the bonus banner of a kind (1..3) with its letters' steps.
void cubist_hud_banner_start(int kind);
