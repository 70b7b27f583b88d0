// The dice table's overlay: the players' panels with their points, the banker's and children's
// markers, the stakes, the two dice readouts, the hand captions, the prompts and windows of every
// round state, the menus, the leave fade and the result flashes. It reads the table and the flow
// and changes nothing there but the clamping of points; it queues its pictures through a
// DiceCanvas, so that what it draws can be checked without a world.
#pragma once

#include <cstdint>

// Picture-sheet cells of the overlay.
enum : int {
  kCellPanel = 96, kCellReadout = 97, kCellStakeWindow = 98, kCellBankerMarker = 99, kCellChip = 100,
  kCellPanelExtension = 101, kCellPlayerLabel = 102, kCellFace = 110, kCellDigit = 117, kCellSmallDigit = 127,
  kCellChildMarker = 137, kCellReadoutHeader = 138, kCellBankerBadge = 140, kCellSpotEmpty = 141,
  kCellOpening = 143, kCellRoundStart = 144, kCellStakePrompt = 145, kCellStakePromptPerson = 146,
  kCellStakePromptComputer = 147, kCellThrowAgain = 148, kCellBankerFirstThrow = 149, kCellChildFirstThrow = 150,
  kCellThrowPromptEnd = 151, kCellThrowPromptPerson = 152, kCellComputerThrows = 153, kCellBlinkFrame = 154,
  kCellResultAll = 156, kCellResultChild = 157, kCellWin = 158, kCellLoss = 159, kCellDraw = 160,
  kCellSeriesEnd = 161, kCellNameSuffix = 162, kCellShort = 163, kCellQuestion = 164, kCellMenuTopUp = 165,
  kCellMenuTopUpAmount = 166, kCellMenuGoOn = 168, kCellMenuQuitLit = 169, kCellMenuTopUpLit = 170,
  kCellMenuTopUpAmountLit = 171, kCellMenuGoOnLit = 173, kCellMenuQuit = 174, kCellCaption = 175,
  kCellName = 186, kCellAmount = 194, kCellAmountLit = 206, kCellArrowUp = 210, kCellArrowDown = 211,
  kCellPointer = 212,
};

// The shortage menu spells the start amount (100, 300 or 500) from four digit cells, these digits
// Widths (pixels) of the message window's pieces: a player's name, the "さん" after it, and the right
// part of a prompt's second line (the key to press, or the computer's notice).
constexpr int kNameWidth = 26, kSuffixWidth = 32, kPromptWidth = 90;
// in this order, at kCellAmount, or kCellAmountLit on the highlighted line.
constexpr char kAmountDigits[] = "0135";

struct DicePlace {
  float panelX, panelY, labelX, labelY, pointsX, pointsY, markerX, markerY, badgeX, badgeY, slide;  // pixels
};
const DicePlace& dicePlace(int place);

class DiceCanvas {
 public:
  virtual ~DiceCanvas() = default;
  // A cell at its own size, its top left at x, y (pixels), at an alpha.
  virtual void Cell(int cell, float x, float y, float alpha) = 0;
  // A cell scaled about its centre.
  virtual void CellScaled(int cell, float x, float y, float scale, float alpha) = 0;
  // A nine-cell window (pixels).
  virtual void Window(float x, float y, float width, float height, float alpha) = 0;
  // A rectangle over the whole screen in a colour.
  virtual void Screen(float r, float g, float b, float alpha) = 0;
  virtual void Se(int cue) = 0;
};

// One frame of the overlay; `frameCounter` is the main loop's (it drives the blink).
void PLdrawHudOn(DiceCanvas* canvas, std::int32_t frameCounter);
// The hand announcement of the banker's (role 0) or the child's (role 1) hand.
int handVoiceCue(int role, int hand);
