// Ten-pin scoring on the score sheets: the mark and caption of a roll, the running totals once
// their bonus rolls exist, and when a frame is over.
#pragma once

#include "games/bowling/play/bowling_game.h"

// The entry of a player's frame: slots 0..2 the marks, 3 the running total.
constexpr int kSheetTotal = 3;

void resetScoreSheet();
void recordRoll(int knocked);
int ValuationSymbol(int mark);
int findLaterMark(int frame, int roll, int n);
void updateRunningTotals();
// Whether the current player's frame ends after the roll just scored (roll already advanced).
bool frameOver();
// A player's best running total (-1 when none) and whether it is the best of all players.
int bestTotal(int player);
bool isTopScore(int player);
