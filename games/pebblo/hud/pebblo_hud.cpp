// The dice table overlay.
#include "games/pebblo/hud/pebblo_hud.h"

#include <algorithm>
#include <cmath>

#include "games/pebblo/play/pebblo_flow.h"

namespace {

// Entries 0 to 3 stand down the left edge and 4 to 7 come back up the right, so neighbouring
// indices are neighbours round the table. The last value is the side a panel leaves by: -1 to the
// left, 1 to the right.
constexpr DicePlace kPlaces[8] = {
    {0, 14, 21, 19, 63, 40, 112, 24, 113, 21, -1},       {0, 78, 21, 83, 63, 104, 112, 88, 113, 85, -1},
    {0, 142, 21, 147, 63, 168, 112, 152, 113, 149, -1},  {0, 206, 21, 211, 63, 232, 112, 216, 113, 213, -1},
    {366, 206, 387, 211, 429, 232, 320, 216, 321, 213, 1}, {366, 142, 387, 147, 429, 168, 320, 152, 321, 149, 1},
    {366, 78, 387, 83, 429, 104, 320, 88, 321, 85, 1},     {366, 14, 387, 19, 429, 40, 320, 24, 321, 21, 1}};

// Pixels a panel counter (0..14) moves its panel out of place: the kit's ease-out table.
constexpr float kSlide[15] = {140, 120, 101, 84, 68, 54, 42, 31, 22, 15, 9, 5, 2, 1, 0};
constexpr float kDigitWidth = 12, kSmallDigitWidth = 8;   // pixels
constexpr float kWindowX = 120, kWindowY = 180, kWindowW = 240, kWindowH = 64;  // the message window
constexpr float kBankerReadoutX = 170, kBankerReadoutY = 4, kChildReadoutY = 60;
constexpr float kFaceStep = 36;  // pixels between the faces of a readout

// Set by PLdrawHudOn before anything is drawn, and used by the drawing helpers here. It keeps its
// last value after the call, so the helpers must run within PLdrawHudOn.
DiceCanvas* C = nullptr;
// Read-only views of the flow's shared state. Panels names diceTable itself where it has to write.
const DiceTable& T = diceTable;
const DiceFlow& F = diceFlow;

struct Frame {
  float blink;        // sin of the 30-frame cycle
  float windowAlpha;
};
Frame gFrame;

// Also the divisor of the marker's walk in RoundView, so it must not be zero there.
int Players() { return diceRules.playerCount; }
const DicePlace& PlaceOf(int player) { return kPlaces[seatPlace(Players(), player)]; }
// Counter 0 gives 140 pixels and the last step gives 0. The clamp keeps the index in the table as
// long as kPanelFrames is at most 14.
float Slide(int counter) { return kSlide[std::clamp(counter, 0, kPanelFrames)]; }
bool Computer(int player) { return diceRules.cpuMatch == 1 && player == 1; }

// Digits right-aligned from `right`, at most four.
void Number(int value, int firstCell, float width, float right, float y, float alpha) {
  // The digits come out lowest first, walking left from `right`. With value 250, width 12 and
  // right 63 the 0 goes to x 51, the 5 to 39 and the 2 to 27. The do-while lets a value of zero
  // still draw one digit.
  value = std::clamp(value, 0, kPointsShownMax);
  int digits = 0;
  do {
    C->Cell(firstCell + value % 10, right - width * float(digits + 1), y, alpha);
    value /= 10;
    ++digits;
  } while (value > 0 && digits < 4);
}

int DigitCount(int value) { return value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// Drawing also changes the game's table here: points above kPointsShownMax are cut down for good,
// not just on the screen. PLdrawHudOn calls this before RoundView, so the stake window reads the
// capped points too.
void Panels() {
  const float offset = Slide(F.slideIn);
  for (int p = 0; p < Players(); ++p) {
    diceTable.points[p] = std::min(diceTable.points[p], kPointsShownMax);
    const DicePlace& s = PlaceOf(p);
    const float dx = s.slide * offset;
    C->Cell(kCellPanel, s.panelX + dx, s.panelY, 1);
    C->Cell(kCellPlayerLabel + p, s.labelX + dx, s.labelY, 1);
    const int value = std::max(T.points[p], 0);
    // Lays ground behind the second digit and those further left; the first needs none. For 250
    // the pieces go 24 and 36 pixels left of pointsX, exactly under the 5 and the 2, and must come
    // before Number so that the digits lie on top.
    for (int d = 1; d < DigitCount(value); ++d)
      C->Cell(kCellPanelExtension, s.pointsX + dx - kDigitWidth * float(d + 1), s.pointsY, 1);
    Number(value, kCellDigit, kDigitWidth, s.pointsX + dx, s.pointsY, 1);
  }
}

void StakeDigits(int player, float dx, float dy) {
  // A negative shown stake means there is nothing to show, whereas zero is drawn as a digit.
  if (T.shown[player] < 0) return;
  const DicePlace& s = PlaceOf(player);
  Number(T.shown[player], kCellSmallDigit, kSmallDigitWidth, s.badgeX + 24 + dx, s.badgeY + 22 + dy, 1);
}

// Markers: the child marker everywhere but on `skip` (and the banker when `bankerBadge`).
void Markers(int skip, bool badges) {
  // A skip of -1 matches no player. With badges the banker's spot gets its badge and the others
  // the empty spot; without them the banker gets a child marker like the rest unless it is the one
  // skipped.
  for (int p = 0; p < Players(); ++p) {
    if (p == skip) continue;
    const DicePlace& s = PlaceOf(p);
    if (!badges) {
      C->Cell(kCellChildMarker, s.badgeX, s.badgeY, 1);
      continue;
    }
    C->Cell(p == T.banker ? kCellBankerBadge : kCellSpotEmpty, s.badgeX, s.badgeY, 1);
  }
}
void ChildMarkers() { Markers(T.banker, false); }

void Readout(const std::int32_t faces[3], float y, float offset) {
  const float x = kBankerReadoutX - offset;
  C->Cell(kCellReadout, x, y, 1);
  C->Cell(kCellReadoutHeader, x + 4, y + 2, 1);
  // The clamp holds a face value within the face cells, from 0 to kFaceOut, so an odd value cannot
  // pick an unrelated cell.
  for (int i = 0; i < 3; ++i) C->Cell(kCellFace + std::clamp(faces[i], 0, kFaceOut), x + 12 + kFaceStep * float(i), y + 14, 1);
}
void BankerDice(float offset) { Readout(T.bankerShownFaces, kBankerReadoutY, offset); }
void ChildDice() { Readout(T.childShownFaces, kChildReadoutY, 0); }

void WindowSound() {
  // Asked for on each drawn frame in which a counter reads 5. A view should therefore reach this
  // once a frame, which is why the states that show two captions draw them without fade.
  if (F.settleWait == 5 || F.transitionDelay == 5) C->Se(kCueWindow);
}

// An argument of -1 leaves its cell out. Without a name the first text starts at the left margin,
// x 132; with one it moves right by kNameWidth. The second text starts at the margin on the lower
// line.
void MessageWindow(int nameOf, int first, int second) {
  C->Window(kWindowX, kWindowY, kWindowW, kWindowH, gFrame.windowAlpha);
  float x = kWindowX + 12;
  if (nameOf >= 0) C->Cell(kCellName + nameOf, x, kWindowY + 10, gFrame.windowAlpha), x += kNameWidth;
  if (first >= 0) C->Cell(first, x, kWindowY + 10, gFrame.windowAlpha);
  if (second >= 0) C->Cell(second, kWindowX + 12, kWindowY + 34, gFrame.windowAlpha);
}

// The right part of a prompt's second line: the key to press in its blinking rim, or the
// computer's notice.
constexpr float kPromptX = kWindowX + 140, kPromptY = kWindowY + 34;
void PromptKey(int cell) {
  // The rim is placed by its centre, so it swells and shrinks evenly round the key, between 0.95
  // and 1.05 of its size.
  C->CellScaled(kCellBlinkFrame, kPromptX + kPromptWidth / 2.0f, kPromptY + 10, 1.0f + 0.05f * gFrame.blink, gFrame.windowAlpha);
  C->Cell(cell, kPromptX, kPromptY, gFrame.windowAlpha);
}

// "P2さん 親の番です" over "サイコロを振ります" (or "もう一度振ります") and the key or the notice.
void ThrowPrompt(bool banker, int player) {
  WindowSound();
  // A full allowance means that nothing has been thrown yet this turn; once throwsLeft differs,
  // the prompt asks for another throw.
  const bool first = F.throwsLeft == throwAllowance(diceRules);
  MessageWindow(player, kCellNameSuffix, first ? kCellThrowPromptEnd : kCellThrowAgain);
  C->Cell(banker ? kCellBankerFirstThrow : kCellChildFirstThrow, kWindowX + 12 + kNameWidth + kSuffixWidth, kWindowY + 10,
          gFrame.windowAlpha);
  if (Computer(player)) C->Cell(kCellComputerThrows, kPromptX, kPromptY, gFrame.windowAlpha);
  else PromptKey(kCellThrowPromptPerson);
}

// Hands 1 to 6 have a caption each, while the range HAND_111 to HAND_TRIPLE shares one. A hand
// that matches no test gets the base caption, so a new hand value needs its own line here.
int CaptionCell(int hand) {
  if (hand >= 1 && hand <= 6) return kCellCaption + hand;
  if (hand == HAND_123) return kCellCaption + 7;
  if (hand == HAND_456) return kCellCaption + 8;
  if (hand >= HAND_111 && hand <= HAND_TRIPLE) return kCellCaption + 9;
  if (hand == HAND_OUT) return kCellCaption + 10;
  return kCellCaption;
}

void Caption(bool banker, bool fade, bool zoom) {
  const int hand = banker ? F.bankerHand : F.childHand;
  float alpha = 1;
  // The same fade as gFrame.windowAlpha, so the caption and a message window appear and vanish
  // together. settleWait wins when both counters run.
  if (fade) alpha = F.settleWait > 0 ? float(kDelayFrames - F.settleWait) / kDelayFrames
                    : F.transitionDelay > 0 ? float(F.transitionDelay) / kDelayFrames : 1;
  if (fade) WindowSound();
  // The boxes are 32 high, so the banker's ends at 132 and the child's at 172. Both fit above the
  // message window at 180 when a result shows the two together.
  const float y = banker ? 100 : 140;
  C->Window(160, y, 160, 32, alpha);
  // With settleWait at 5 the caption is drawn at twice its size, and it reaches its own size at 0.
  const float scale = zoom && F.settleWait > 0 ? 1.0f + 0.2f * float(F.settleWait) : 1.0f;
  C->CellScaled(CaptionCell(hand), 240, y + 16, scale, alpha);
}

void Flash(int outcome, int strength) {
  if (strength <= 0) return;
  // Strength 10 gives an alpha of 0.9, strength 5 gives 0.45.
  const float a = float(strength) * 0.9f / 10.0f;
  if (outcome == 1) C->Screen(1, 1, 1, a);
  if (outcome == 2) C->Screen(1, 0, 0, a);
}

// The stake window stands between the two columns of panels and slides in from above the screen,
// so it never passes over a player's points.
constexpr float kStakeX = 150, kStakeY = 110, kStakeSlideScale = (kStakeY + 44) / 140;
void StakeWindow() {
  const int child = T.currentChild;
  // The scale is 154 / 140, so a closed panel (counter 0) is lifted 154 pixels to y -44, out of
  // sight, and an open one stands at 110.
  const float x = kStakeX, y = kStakeY - Slide(F.stakePanel) * kStakeSlideScale;
  C->Cell(kCellStakeWindow, x, y, 1);
  C->Cell(kCellPlayerLabel + child, x + 8, y + 4, 1);
  Number(std::max(T.bet[child], 0), kCellDigit, kDigitWidth, x + 100, y + 8, 1);
  Number(T.points[child], kCellDigit, kDigitWidth, x + 170, y + 8, 1);
  // Follows Number's spacing from the same right edge: cursor 0 is the ones at x + 88, cursor 1
  // the tens at x + 76.
  const float arrowX = x + 100 - kDigitWidth * float(F.digitCursor + 1);
  C->Cell(kCellArrowUp, arrowX, y - 4 - 2 * gFrame.blink, 1);
  C->Cell(kCellArrowDown, arrowX, y + 28 + 2 * gFrame.blink, 1);
}

void Menu(int firstCell, int firstLit, int secondCell, int secondLit, float alpha, float width = 160) {
  C->Window(160, 120, width, 56, alpha);
  C->Cell(F.menuChoice == 0 ? firstLit : firstCell, 190, 128, alpha);
  C->Cell(F.menuChoice == 1 ? secondLit : secondCell, 190, 150, alpha);
  C->Cell(kCellPointer, 170 + 2 * gFrame.blink, F.menuChoice == 0 ? 128.0f : 150.0f, alpha);
}

// The start amount's digits per `startPoints` setting, as indices into kAmountDigits.
constexpr int kAmountSpelling[3][3] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};

// The shortage menu: its top-up line is "全員に", the start amount a top-up gives, "点を補充".
void ShortageMenu() {
  const float alpha = gFrame.windowAlpha;
  // Menu has to come first, since its window would cover the amount written into the line
  // afterwards.
  Menu(kCellMenuTopUp, kCellMenuTopUpLit, kCellMenuQuit, kCellMenuQuitLit, alpha, 200);
  const bool lit = F.menuChoice == 0;
  const int* digits = kAmountSpelling[std::clamp(diceRules.startPoints, 0, 2)];
  for (int i = 0; i < 3; ++i)
    C->Cell((lit ? kCellAmountLit : kCellAmount) + digits[i], 238 + kDigitWidth * float(i), 129, alpha);
  C->Cell(lit ? kCellMenuTopUpAmountLit : kCellMenuTopUpAmount, 276, 128, alpha);
}

// The settling child's chip and stake between its spot and the banker's.
void MovingChip() {
  // A negative settleIndex means that no child is singled out, and the current child's chip is
  // moved.
  const int child = F.settleIndex >= 0 ? F.settleIndex : T.currentChild;
  const DicePlace& from = PlaceOf(child);
  const DicePlace& to = PlaceOf(T.banker);
  // 0 is the child's spot and 15 the banker's. With spots 90 pixels apart, a timer of 5 puts the
  // chip 30 pixels on its way, its stake digits moving with it.
  const float f = float(std::clamp(F.settleTimer, 0, 15)) / 15.0f;
  const float dx = (to.badgeX - from.badgeX) * f, dy = (to.badgeY - from.badgeY) * f;
  C->Cell(kCellChip, from.badgeX + dx, from.badgeY + dy, 1);
  StakeDigits(child, dx, dy);
}

void Stakes() {
  for (int p = 0; p < Players(); ++p)
    if (p != T.banker) C->Cell(kCellChip, PlaceOf(p).badgeX, PlaceOf(p).badgeY, 1);
  // Each child has a chip, but digits appear just for the first childrenBet children in betting
  // order.
  for (int k = 0; k < F.childrenBet; ++k) StakeDigits(childInOrder(k), 0, 0);
}

void SettlementView() {
  ChildDice();
  ChildMarkers();
  // For these outcomes the other children's stakes stay on the table while one chip moves; the
  // settling child is left out so that its chip is not drawn twice.
  if (F.outcome >= 1 && F.outcome <= 5) {
    for (int p = 0; p < Players(); ++p) {
      if (p == T.banker || p == F.settleIndex) continue;
      C->Cell(kCellChip, PlaceOf(p).badgeX, PlaceOf(p).badgeY, 1);
      StakeDigits(p, 0, 0);
    }
  }
  MovingChip();
}

void RoundView() {
  const int s = F.state;
  // The marker walks round from the banker: with four players, banker 3 and 2 steps it stands at
  // player 1.
  if (s >= 1) C->Cell(kCellBankerMarker, PlaceOf((T.banker + F.rouletteSteps) % Players()).markerX,
                      PlaceOf((T.banker + F.rouletteSteps) % Players()).markerY, 1);
  // These tests rely on the order of the state values, so a new state must be placed with them in
  // mind. SETTLEMENT is left out because SettlementView draws its own chips.
  if (s >= ROUND_START && s != SETTLEMENT) Stakes();
  // The readout is in place at captionPanel 0 and moves left as it grows, up to 140 pixels.
  if (s == ROUND_START || s == BANKER_THROW || s >= BANKER_RESULT) BankerDice(Slide(kPanelFrames - F.captionPanel));
  switch (s) {
    case OPENING: Markers(-1, false), MessageWindow(-1, kCellOpening, -1); return;
    case ROUND_START:
      ChildDice(), Markers(-1, true), MessageWindow(T.banker, kCellRoundStart, -1);
      return;
    case BETTING:
      Markers(T.currentChild, false);
      MessageWindow(T.currentChild, kCellNameSuffix, Computer(T.currentChild) ? kCellStakePromptComputer : kCellStakePromptPerson);
      if (!Computer(T.currentChild)) PromptKey(kCellStakePrompt);
      StakeWindow();
      return;
    case BANKER_THROW:
      if (F.stakePanel > 0) StakeWindow();  // sliding out
      ChildMarkers(), ThrowPrompt(true, T.banker);
      return;
    case BANKER_ROLLING:
    case BANKER_STOPPED:
    case CHILD_ROLLING:
    case CHILD_STOPPED: ChildMarkers(); return;
    case BANKER_RESULT:
      ChildMarkers();
      // The voice belongs to step 12 alone, one step before the caption appears at 13.
      if (F.bankerPanel == 12) C->Se(handVoiceCue(kRoleBanker, F.bankerHand));
      if (F.bankerPanel >= 13) Flash(F.outcome, F.captionPanel), Caption(true, true, F.outcome == 1 || F.outcome == 2);
      return;
    case CHILD_THROW: ChildDice(), ChildMarkers(), ThrowPrompt(false, T.currentChild); return;
    case CHILD_RESULT:
      ChildDice(), ChildMarkers();
      if (F.childPanel == 12) C->Se(handVoiceCue(kRoleChild, F.childHand));
      if (F.childPanel >= 13) Caption(false, true, false);
      return;
    case SETTLEMENT: SettlementView(); return;
    case BANKER_NO_HAND: ChildMarkers(), Caption(true, false, false); return;
    case BANKER_WINS_ALL:
    case BANKER_LOSES_ALL:
      ChildMarkers(), Caption(true, false, false);
      MessageWindow(-1, kCellResultAll, s == BANKER_WINS_ALL ? kCellWin : kCellLoss);
      return;
    case CHILD_NO_HAND: ChildDice(), ChildMarkers(); return;
    case CHILD_WINS:
    case CHILD_LOSES:
    case CHILD_DRAW:
      ChildDice(), ChildMarkers(), Caption(true, false, false), Caption(false, false, false);
      // A draw has a sentence of its own and needs no win or loss on the second line.
      MessageWindow(T.currentChild, s == CHILD_DRAW ? kCellDraw : kCellResultChild,
                    s == CHILD_WINS ? kCellWin : s == CHILD_LOSES ? kCellLoss : -1);
      return;
    case SERIES_END:
      ChildDice(), Markers(-1, false), MessageWindow(-1, kCellSeriesEnd, kCellQuestion);
      Menu(kCellMenuGoOn, kCellMenuGoOnLit, kCellMenuQuit, kCellMenuQuitLit, gFrame.windowAlpha);
      return;
    case SHORT_OF_POINTS:
      ChildDice(), Markers(-1, false), MessageWindow(F.shortPlayer, kCellNameSuffix, kCellShort);
      ShortageMenu();
      return;
    default: return;
  }
}

void LeavingState() {
  // Fades against the black that PLdrawHudOn draws: at leaveFade 2 the window keeps two thirds and
  // the black has one third. At 6 the window is gone.
  const float alpha = 1.0f - float(F.leaveFade) / 6.0f;
  Markers(-1, false);
  C->Window(kWindowX, kWindowY, kWindowW, kWindowH, alpha);
  C->Cell(kCellQuestion, kWindowX + 12, kWindowY + 10, alpha);
  Menu(kCellMenuGoOn, kCellMenuGoOnLit, kCellMenuQuit, kCellMenuQuitLit, alpha);
}

}  // namespace

// Takes a place, not a player; seatPlace turns one into the other. Values outside 0 to 7 give the
// nearest end.
const DicePlace& dicePlace(int place) { return kPlaces[std::clamp(place, 0, 7)]; }

int handVoiceCue(int role, int hand) {
  if (hand < 0 || hand >= HAND_OUT) return -1;
  // The cues go in pairs per hand, from 13, with the role choosing within the pair: hand 3 gives
  // 19 + role. Hands beyond HAND_111 share the pair at 33.
  return 13 + role + (hand <= HAND_111 ? 2 * hand : 20);
}

void PLdrawHudOn(DiceCanvas* canvas, std::int32_t frameCounter) {
  C = canvas;
  gFrame.blink = std::sin(2.0f * 3.14159265f * float(frameCounter % 30) / 30.0f);
  gFrame.windowAlpha = F.settleWait > 0 ? float(kDelayFrames - F.settleWait) / kDelayFrames
                       : F.transitionDelay > 0 ? float(F.transitionDelay) / kDelayFrames : 1.0f;
  // Queued before the panels and windows, so these are not darkened by it.
  if (F.leaveFade > 0) C->Screen(0, 0, 0, float(F.leaveFade) / 6.0f);
  Panels();
  // A negative state shows just the panels; PAUSE and the states after it show the leaving view.
  if (F.state >= 0 && F.state < PAUSE) RoundView();
  else if (F.state >= PAUSE) LeavingState();
}
