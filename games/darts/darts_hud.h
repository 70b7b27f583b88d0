// The darts head-up display from the module's picture sheet: scores, rule banner, the result of
// a dart, the turn announcement, cricket marks, game over, darts in hand, the pause panel and the
// credits screen's draw.
#pragma once

void PLdrawGame();
void drawRuleBanner();
void drawThrowResult();
void drawCricketResult();
void drawTurnIntro();
void drawPausePanel();
void drawCredits();
