// Everything the play scene draws over the lane: the pause menu, the challenge task list with its
// lives and captions, the ready captions, the score sheets, the map of standing pins, the aiming
// gauges and the caption after a roll. It only reads the play record, the sheets and the grid,
// and queues its cells through a BowlingCanvas, so that what it draws can be checked without a
// world.
#pragma once

// Cells of the display (pictures 8..10 of the sheet).
enum : int {
  kCellReady1 = 94, kCellReady2 = 95, kCellPlayerNumber = 98, kCellStreakSuffix = 103, kCellRollCaption = 103,
  kCellStrikeCaption = 107,
  kCellChallengeOver = 111, kCellReadyPrompt = 112, kCellSelectTask = 114, kCellTaskCleared = 115,
  kCellTaskFailed = 117, kCellAllCleared = 118, kCellPauseTitle = 119, kCellPauseRestart = 120,
  kCellPauseQuit = 121, kCellBigDigit = 122, kCellSeparator = 132, kCellSheetDigit = 133, kCellMarkMiss = 145,
  kCellSmallDigit = 147, kCellTopScore = 157, kCellFrameMarker = 161, kCellPinPlate = 162, kCellPinDot = 163,
  kCellWindowCorner = 164, kCellWindowTop = 168, kCellWindowBottom = 169, kCellWindowLeft = 170,
  kCellWindowRight = 171, kCellWindowCentre = 172, kCellMenuCursor = 173, kCellTaskRow = 174,
  kCellClearedMark = 175, kCellScrollUp = 176, kCellScrollDown = 177, kCellLives = 178, kCellFullSheet = 184,
  kCellFrameColumn = 185, kCellTotalColumn = 195, kCellGaugePanel = 196, kCellGaugeMarker = 197,
  kCellPowerBar = 198,
};
constexpr int kBowlingSheetCells = 199;  // cells 0..198

class BowlingCanvas {
 public:
  virtual ~BowlingCanvas() = default;
  // A cell at its own size, white, its top left at x, y (pixels).
  virtual void Cell(int cell, float x, float y) = 0;
  // A cell stretched to width by height pixels in a colour.
  virtual void CellSized(int cell, const float* colour, float x, float y, float width, float height) = 0;
  // The top-left width by height pixels of a cell, at that size, in a colour.
  virtual void CellPart(int cell, const float* colour, float x, float y, float width, float height) = 0;
};

void PLdrawHudOn(BowlingCanvas* canvas);
