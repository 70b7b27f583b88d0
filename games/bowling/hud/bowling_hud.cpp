// The bowling play scene's display.
#include "games/bowling/hud/bowling_hud.h"

#include "games/bowling/play/bowling_game.h"
#include "games/bowling/play/bowling_rack.h"
#include "games/bowling/play/bowling_score.h"

namespace {

// Each call of the entry point draws one frame of the display from the shared play, sheet and pin
// records, choosing what to show by pause, then mode, then state. It first stores the canvas in
// gCanvas, which the helpers here draw through, so none of them may run before it. The mode's own
// screen comes first, then the gauges and the roll caption, which test the state themselves and
// draw nothing outside their own phase. Nothing is remembered between frames except that canvas
// pointer; blinking comes from the play record's counter.
constexpr float kWhite[4] = {1, 1, 1, 1};
constexpr float kGrey[4] = {0.5f, 0.5f, 0.5f, 1};
constexpr float kFaint[4] = {1, 1, 1, 0.8f};
constexpr float kRowHeight = 50;  // pixels per player on the sheets
constexpr int kBlink = 30;        // frames of a blink cycle

// Borrowed, not owned; null until the first PLdrawHudOn.
BowlingCanvas* gCanvas = nullptr;
const BowlingPlay& G() { return bowlingPlay; }

void Cell(int cell, float x, float y) { gCanvas->Cell(cell, x, y); }
// On for counts 0 to 14 of each 30, off for 15 to 29.
bool BlinkOn(int counter) { return counter % kBlink < kBlink / 2; }

// x is the units digit's place, and a tens digit goes 14 pixels to its left: 10 at x 188 puts 1 at
// 174 and 0 at 188. Hundreds are dropped, and v must not be negative.
void drawBigNumber(float x, float y, int v) {
  if (v < 10) {
    Cell(kCellBigDigit + v, x, y);
    return;
  }
  Cell(kCellBigDigit + v / 10 % 10, x - 14, y);
  Cell(kCellBigDigit + v % 10, x, y);
}

void drawFrameMarks(float x, float y, const std::int32_t* marks) {
  for (int k = 0; k < 3; ++k) {
    const int m = marks[k];
    if (m == kMarkNone) return;
    // Unlike kMarkNone, which ends the frame's marks, this leaves its slot blank and goes on, so
    // later marks keep their columns.
    if (m == kMarkNoRoll) continue;
    // Marks above 9 run on past the ten digits into the symbols: 10 gives cell 143, the X, and 11
    // gives cell 144, the slash.
    Cell(m == 0 ? kCellMarkMiss : kCellSheetDigit + m, x + 17.0f * float(k), y);
  }
}

// Right-aligned with the units at x + 20; a negative total leaves the space blank. The tests use
// the whole value, so 105 keeps its middle zero.
void drawFrameTotal(float x, float y, int v) {
  if (v < 0) return;
  if (v > 99) Cell(kCellSmallDigit + v / 100 % 10, x, y);
  if (v > 9) Cell(kCellSmallDigit + v / 10 % 10, x + 10, y);
  Cell(kCellSmallDigit + v % 10, x + 20, y);
}

void drawGameTotal(float x, float y, int v) {
  if (v < 0) return;
  if (v < 10) {
    Cell(kCellSheetDigit + v, x + 24, y);
  } else if (v < 100) {
    Cell(kCellSheetDigit + v / 10, x + 12, y);
    Cell(kCellSheetDigit + v % 10, x + 26, y);
  } else {
    Cell(kCellSheetDigit + v / 100 % 10, x, y);
    Cell(kCellSheetDigit + v / 10 % 10, x + 14, y);
    Cell(kCellSheetDigit + v % 10, x + 28, y);
  }
}

const std::int32_t* Marks(int player, int frame) { return bowlingSheet.entry[player][frame]; }
float Rows() { return float(G().players) * kRowHeight; }

void drawScoreSheet() {
  const BowlingPlay& g = G();
  // Once the game is over the frame number can reach kBowlingFrames, which would index past the
  // last column.
  const int frame = g.frame < kBowlingFrames ? g.frame : kBowlingFrames - 1;
  // Three columns ending at the current frame: frame 5 shows 3, 4 and 5, while frames 0 to 2 all
  // show 0, 1 and 2.
  const int first = frame - 2 > 0 ? frame - 2 : 0;
  for (int i = 0; i < 3; ++i) {
    const int b = first + i;
    const float x = 308.0f + 34.0f * float(i);
    // The column picture holds five player rows; cropping to Rows() leaves only those in play. The
    // last frame is wider, for its third mark.
    gCanvas->CellPart(kCellFrameColumn + b, kWhite, x, 12, b == kBowlingFrames - 1 ? 52 : 35, Rows());
    for (int j = 0; j < g.players; ++j) {
      drawFrameMarks(x + 1, 28 + kRowHeight * float(j), Marks(j, b));
      drawFrameTotal(x + 4, 43 + kRowHeight * float(j), Marks(j, b)[kSheetTotal]);
    }
  }
  gCanvas->CellPart(kCellTotalColumn, kWhite, 427, 12, 53, Rows());
  for (int j = 0; j < g.players; ++j) drawGameTotal(431, 36 + kRowHeight * float(j), bestTotal(j));
  const float y = 9 + kRowHeight * float(g.player);
  // The marker moves over the first two columns, then stays on the third (305 + 68 = 373) while
  // the columns scroll beneath it.
  const float x = frame < 2 ? 305.0f + 34.0f * float(frame) : 373.0f;
  if (frame == kBowlingFrames - 1) gCanvas->CellSized(kCellFrameMarker, kWhite, x, y, 58, 54);
  else Cell(kCellFrameMarker, x, y);
}

void drawFullScoreSheet() {
  const BowlingPlay& g = G();
  gCanvas->CellPart(kCellFullSheet, kWhite, 21, 12, 459, Rows() - 2);
  for (int i = 0; i < kBowlingFrames; ++i)
    for (int j = 0; j < g.players; ++j) {
      drawFrameMarks(70.0f + 34.0f * float(i), 28 + kRowHeight * float(j), Marks(j, i));
      drawFrameTotal(73.0f + 34.0f * float(i), 43 + kRowHeight * float(j), Marks(j, i)[kSheetTotal]);
    }
  for (int j = 0; j < g.players; ++j) {
    drawGameTotal(431, 36 + kRowHeight * float(j), bestTotal(j));
    if (g.frame >= kBowlingFrames && isTopScore(j)) Cell(kCellTopScore, 2, 12 + kRowHeight * float(j));
  }
}

void drawPinMap(int blink) {
  Cell(kCellPinPlate, 242, 3);
  // Alternates the live grid (7 counts) with the snapshot (8 counts), so pins found in only one of
  // them blink and the rest stay steady. A constant 0 always shows the live grid.
  const std::int32_t* grid = blink % 15 < 7 ? pinGrid.cell : pinGrid.snapshot;
  for (int r = 0; r < kGridSide; ++r)
    for (int c = 0; c < kGridSide; ++c)
      if (grid[r * kGridSide + c] != 0) Cell(kCellPinDot, 244.0f + 8.0f * float(c), 5.0f + 8.0f * float(r));
}

// The challenge's task labels: first and second number of each task.
constexpr int kTaskLabel[kBowlingTasks][2] = {
    {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {4, 1},
    {4, 2}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {6, 1}, {6, 2}, {7, 1}, {7, 2}, {8, 1}, {8, 2}, {8, 3}, {9, 1}, {9, 2}, {9, 3}};

void drawChallengeMenu() {
  const BowlingPlay& g = G();
  Cell(kCellWindowCorner, 328, 32);
  Cell(kCellWindowCorner + 1, 454, 32);
  Cell(kCellWindowCorner + 2, 328, 206);
  Cell(kCellWindowCorner + 3, 454, 206);
  gCanvas->CellSized(kCellWindowTop, kWhite, 346, 32, 108, 18);
  gCanvas->CellSized(kCellWindowBottom, kWhite, 346, 206, 108, 18);
  gCanvas->CellSized(kCellWindowLeft, kWhite, 328, 50, 18, 156);
  gCanvas->CellSized(kCellWindowRight, kWhite, 454, 50, 18, 156);
  gCanvas->CellSized(kCellWindowCentre, kWhite, 346, 50, 108, 156);
  // Swapping the two lists makes a newly cleared task's mark blink, while older marks stay steady.
  const std::int32_t* flags = BlinkOn(g.counter) ? g.taskCleared : g.taskClearedBefore;
  for (int i = 0; i < 9; ++i) {
    const int t = g.scroll + i;
    if (t >= kBowlingTasks) break;
    const float y = 18.0f * float(i);
    Cell(kCellTaskRow, 344, 48 + y);
    drawGameTotal(388, 50 + y, kTaskLabel[t][0]);
    drawGameTotal(412, 50 + y, kTaskLabel[t][1]);
  }
  for (int i = 0; i < 9 && g.scroll + i < kBowlingTasks; ++i)
    if (flags[g.scroll + i] == 1) gCanvas->CellSized(kCellClearedMark, kFaint, 368, 42 + 18.0f * float(i), 64, 24);
  // cursorRow counts from the top visible row, not from the first task.
  Cell(kCellMenuCursor, 342, 46 + 18.0f * float(g.cursorRow));
  if (!BlinkOn(g.counter)) return;
  if (g.scroll > 0) Cell(kCellScrollUp, 388, 30);
  // With 30 tasks and nine rows, 21 is the last scroll position that fills the list (21 to 29).
  if (g.scroll < 21) Cell(kCellScrollDown, 388, 210);
}

void drawPause() {
  const BowlingPlay& g = G();
  gCanvas->CellSized(kCellPauseTitle, kWhite, 200, 76, 80, 24);
  gCanvas->CellSized(kCellPauseRestart, g.pauseCursor == 0 ? kWhite : kGrey, 200, 112, 80, 24);
  gCanvas->CellSized(kCellPauseQuit, g.pauseCursor == 1 ? kWhite : kGrey, 200, 136, 80, 24);
}

void drawChallenge() {
  const BowlingPlay& g = G();
  // Drawn before the captions, which overlap the window and must come out on top.
  if (g.state != ROLLING) drawChallengeMenu();
  drawPinMap(0);
  Cell(kCellLives, 256, 69);
  drawBigNumber(300, 64, g.lives);
  int caption = -1;
  switch (g.state) {
    // In the blink's off half the caption stays -1, which draws nothing.
    case READY: caption = BlinkOn(g.counter) ? kCellReadyPrompt : -1; break;
    case CHALLENGE_SELECT: caption = kCellSelectTask; break;
    case CHALLENGE_SUCCESS: caption = kCellTaskCleared; break;
    case CHALLENGE_FAILURE: caption = kCellTaskFailed; break;
    case CHALLENGE_ALL_CLEAR: caption = kCellAllCleared; break;
    case CHALLENGE_OVER: caption = kCellChallengeOver; break;
    default: break;
  }
  if (caption >= 0) Cell(caption, 84, 124);
}

void drawNormal() {
  const BowlingPlay& g = G();
  if (g.state == SCORE_SHEET) {
    drawFullScoreSheet();
    return;
  }
  if (g.state == READY) {
    Cell(kCellReady1, 72, 88);
    Cell(kCellPlayerNumber + g.player, 184, 88);
    Cell(kCellReady2, 72, 128);
    if (BlinkOn(g.counter)) Cell(kCellReadyPrompt, 56, 168);
    // Frame and roll are counted from 0, so one is added for the player.
    drawBigNumber(188, 128, g.frame + 1);
    Cell(kCellSeparator, 200, 128);
    drawBigNumber(212, 128, g.roll + 1);
  }
  if (g.state != ROLLING) drawScoreSheet();
  drawPinMap(g.counter);
}

void drawGauges() {
  const BowlingPlay& g = G();
  // This range test, like the checks below, relies on the aiming states being declared in playing
  // order from AIM_DIRECTION to THROW.
  if (g.state < AIM_DIRECTION || g.state > THROW) return;
  Cell(kCellGaugePanel, 0, 229);
  Cell(kCellGaugeMarker, 164.0f + 7.0f * float(g.direction), 232);
  if (g.state == AIM_DIRECTION) return;
  Cell(kCellGaugeMarker, 164.0f + 7.0f * float(g.curve), 245);
  // Seven pixels of the bar per unit of power, so its 217 pixels are full at 31. Below 1 there is
  // nothing to crop.
  if (g.state != AIM_CURVE && g.power >= 1) gCanvas->CellPart(kCellPowerBar, kWhite, 60, 262, 7.0f * float(g.power), 5);
}

void drawRollCaption() {
  const BowlingPlay& g = G();
  if (g.state != ROLL_RESULT || g.challenge != 0) return;
  switch (g.result) {
    case kResultGutter:
    case kResultSpare:
    // The result's number is an offset into the caption cells, so the result codes and the cell
    // order must change together.
    case kResultStrike: Cell(kCellRollCaption + g.result, 56, 128); break;
    case kResultDouble:
    case kResultTurkey:
      Cell(kCellStrikeCaption, 56, 128);
      Cell(kCellRollCaption + g.result, 56, 152);
      break;
    case kResultMore:
      Cell(kCellStrikeCaption, 56, 128);
      // The streak belongs to the current player; a second digit grows to the left, clear of the
      // suffix at 138.
      drawBigNumber(126, 152, g.streak[g.player]);
      Cell(kCellStreakSuffix, 138, 152);
      break;
    default: break;
  }
}

}  // namespace

void PLdrawHudOn(BowlingCanvas* canvas) {
  gCanvas = canvas;
  // The pause menu replaces the whole display, gauges and captions included.
  if (G().paused != 0) {
    drawPause();
    return;
  }
  if (G().challenge != 0) drawChallenge();
  else drawNormal();
  drawGauges();
  drawRollCaption();
}
