// The dice puzzle's heads-up display: the per-mode panels over the field, score popups rising
// from vanishing groups, number popups over the players, the time formats, the WARS time ring
// and life gauges, the pause panel and the end-of-round dim, and the two per-frame entry points
// through which the mode records' draw callbacks run.
#pragma once

#include "games/dicer/screens/font.h"

constexpr int kScorePopups = 100;  // one per dice record
constexpr int kHudPlayers = 5;

struct ScorePopup {
  float world[4];    // world units; the fourth is 1
  float screen[2];   // pixels
  int timer;         // frames left
  int duration;      // frames
  int value;         // the face
  int count;         // dice, at most 1000
  int player;
};
struct PlayerPopup {
  float world[4];
  float screen[2];
  int timer;  // frames left
  int value;
  unsigned char kind;  // 0: a number
};
extern ScorePopup scorePopups[kScorePopups];
extern PlayerPopup playerPopups[kHudPlayers];

// What the HUD reads of the modes; they keep it current, and each hook they leave empty draws
// nothing.
struct HudModeState {
  int playerColour[kHudPlayers] = {0, 1, 2, 3, 4};  // preset colour of each player
  int trialRule = 0;         // 2: two players on one field
  int trialCourse = 0;
  int trialDemo = 0;         // 1 while the demonstration replay runs (shown at half speed)
  int endFlags = 0;          // bit 4: the end screen dims
  int endStep = 0;
  int endStepFrames = 0;     // frames of the current end step
  int faceRights[2] = {};    // BATTLE: face rights of players 0 and 1
  int warsTimeLimit = 180;   // seconds
  int manualScene = 0;
  int manualRulePage = 0;    // 1 while a MANUAL rule page is open
  void (*trialDraw)() = nullptr;       // the TRIAL panels' texts
  void (*battleRightsDraw)() = nullptr;  // BATTLE face rights and their effects
  void (*warsStatusDraw)() = nullptr;    // WARS status with its life gauges
  void (*attackFlyDraw)() = nullptr;     // WARS flying attacks and their targets
};
extern HudModeState hudMode;

void HudShow();
void HudHide();
void HudDraw();
void HudReset();
void DrawModeScene();
void DrawModeOverlay();
void DrawPauseMenu();
void EndScreenDimDraw();

void ScorePopupStart(int die, int value, int count, int player);
void PlayerPopupStart(int player, int value, int kind);
void HudPopupsDraw();
void ScorePopupsDraw();
void PlayerPopupsDraw();
void HudPopupAnchor(float& x, float& y);
int DigitCount(int n);

// A mode's caption in the bitmap font, its top 8 pixels below y.
void DrawCaption(const char* text, float x, float y);

// Cell 46 (kind 1) or 47 (any other kind) of common sheet 1 centred on (x, y) at size x size
// pixels in a preset colour, pulsing when asked.
void DrawMark(int preset, int kind, bool pulse, float x, float y, float size);
// A row of five marks centred size + gap apart from (x, y), filling from the right for any player
// but player 0: the first `filled` in the player's colour (pulsing when asked) with a black ring,
// then black rings up to `outlined`, then grey discs. A player without a colour draws nothing.
void DrawMarkRow(float x, float y, float size, float gap, int filled, int outlined, bool pulse, int player);
// The hints of the character panel being set up, a row of size x size cells of common sheet 1
// from (x, y): the panel's plate, its colour and speed hints in its player's colour (0 to 4), the
// colour switch's hint, then `lineHint`, the hint of the line the cursor is on (none below 0).
void DrawPanelHints(int panel, int colour, int lineHint, float x, float y, float size);
// Marks from (x, y): the first `filled` in preset 0 (pulsing when asked), grey ones up to `total`.
void DrawMarkRow2(float x, float y, float size, float gap, int filled, int total, bool pulse);
// A player icon centred on (x, y), size x size: cells 8 and 10 of common sheet 0 in white, cell 9
// between them in the preset's colour x 0.5 + lift.
void DrawPlayerIcon(int preset, float x, float y, float size, float lift);
// Die face n (1..6, cell 27 + n of common sheet 0) centred on (x, y), grey phase x 0.15 + 0.7.
void SheetDrawPulse(int n, float x, float y, float size, float phase);
// A text centred over player `player`'s walker (2000 units above it), cells size x size, in the
// player's colour at 0.875 and `alpha`, outlined; nothing for a player outside the table.
void DrawPlayerLabel(int player, const char* text, float size, float alpha = 1.0f);
// The selection mark (cell 7 of common sheet 0), white, size x size pixels from (x, y).
void DrawMarkCell(float x, float y, float size);

void DrawTimer(const ColorF& c, int frames, float x, float y, float width, float height, float spacing);
void DrawTimeMinSec(const ColorF& c, int frames, float x, float y, float width, float height, float spacing);
void DrawTimeHourMinSec(const ColorF& c, int frames, float x, float y, float width, float height, float spacing);
void DrawWarsTimeRing(int limit);
void DrawLifeGauges(int current, float x, float y);
// The manual's WARS page draws the same gauges from its own sheet's cells 33 (part), 32 (frame)
// and 34.. (animation).
void DrawManualLifeGauges(int current, float x, float y);

// What TRIAL's HUD shows: each player's score counted so far and as shown (still rolling up
// while they differ), the best TOTAL ranking score of the course (below 0: no RECORD line, as in
// a replay or a demonstration), the score's cap and digit count, and the players' preset colours.
struct TrialHudValues {
  int score[2] = {};
  int shown[2] = {};
  int record = -1;
  int scoreMax = 99999999;
  int digits = 8;
  int preset[2] = {0, 1};
  bool twoPlayers = false;
};
// RECORD, SCORE (the sum of both under the two-player rule) and INFO on the left.
void DrawTrialHud(const TrialHudValues& v);
// TOTAL, player 2's SCORE and INFO on the right.
void DrawTrialHud2P(const TrialHudValues& v);
// A demonstration's "スローで再現中" and its blinking DEMO / SKIP; a replay's blinking REPLAY /
// EXIT; both with the CIRCLE icon. `frame`: the mode's frame counter.
void DrawReplayCaption(float x, float y, int frame);
void DrawReplayMenu(float x, float y, int frame);
// The result menu's "GAME OVER" on its badge (cells 44 and 45 of the mode's second sheet).
void DrawGameOver(float x, float y);
// The badge behind "NEW RECORD!" and "RANK IN!" (cells 40 and 41 of the mode's second sheet).
void DrawResultBadge(float x, float y);
// A player's result frame over (x, y, width, height) pixels from the mode's second sheet: a top
// and a bottom row 39 high of white ends and middle with the player-coloured piece over each, and
// character `character`'s picture (0..5, TRIAL's speed levels) inside it; nothing for a player
// without a colour, no picture for a character outside the table.
void DrawResultFrame(int player, int character, float x, float y, float width, float height);
// The round winner's banner on common sheet 2 at `frame` frames of the result: the backdrop
// fading in over 10 frames, the player's number in its colour and the word pictures, pulsing
// from frame 46. Nothing for a player outside 0..4.
void DrawWinBanner(int frame, int player);
