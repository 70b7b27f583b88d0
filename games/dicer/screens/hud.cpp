// The dice puzzle's heads-up display and in-game captions.
#include "games/dicer/screens/hud.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>

#include "engine/kit/kitsheet.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/field/field.h"
#include "games/dicer/net/link.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/screens/sheet_tables.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/screens/windows.h"

// Draws the panels, popups, timers, gauges and banners shown over the playing field. The start
// functions fill the popup pools, and the draw functions both show the popups and count them down,
// so their speed depends on one draw per frame. Panels and marks take a player's colour from
// PlayerColour and are left out when it gives -1. Pictures come from the common sheets or from the
// current mode's second sheet, so the mode record decides what those cells show. Code that sets
// the font flash clears it again before it returns, since the flash is shared by all bitmap text.
ScorePopup scorePopups[kScorePopups];
PlayerPopup playerPopups[kHudPlayers];
HudModeState hudMode;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kPopupFrames = 180;
constexpr int kPlayerPopupFrames = 15;
constexpr int kCountLimit = 1000;
constexpr int kFramesPerSecond = 30;
constexpr int kTimerCap = 5400;      // frames: 3 minutes
constexpr int kDemoTimerCap = 10800;  // frames at 60 a second
constexpr int kRingDots = 12;
constexpr int kGaugeFrames = 15;      // frames of the current player's gauge animation
constexpr int kDieNone = 100;

// Round flag bits (roundPhase) the HUD tests.
enum : int { kRoundPlay = 0x01, kRoundEnd = 0x10, kRoundWarsStatus = 0x20, kRoundWarsEnd = 0x40, kRoundDimBits = 0x130 };

// Gates HudDraw only; popups and the mode overlay are drawn without asking it.
bool hudOn = false;
// Where the last popup in its "value * count" half put its value. It keeps the old position when
// no such popup is drawn.
float anchor[2] = {};
// One counter for both gauge variants, advanced by the drawing itself.
int gaugeFrame = 0;

// Clockwise from the top around (428, 52); DrawWarsTimeRing relies on this order to darken the
// dots in turn.
const float kRing[kRingDots][2] = {{428, 16}, {446, 20}, {460, 34}, {464, 52}, {460, 70}, {446, 84},
                                   {428, 88}, {410, 84}, {396, 70}, {392, 52}, {396, 34}, {410, 20}};

struct GaugeRow {
  float bright[3];
  float cell[2];    // the animation cell, from the gauge's top left
  float number[2];  // the life number, from the gauge's top left
};
// Each `bright` is about two thirds of the preset colour with the same index (0.703 becomes
// 0.469), written out here, so a change to the preset table does not reach the gauges.
const GaugeRow kGauges[kHudPlayers] = {{{0.469f, 0.13f, 0.182f}, {18, 0}, {21, 25}},
                                       {{0.26f, 0.286f, 0.547f}, {12, 28}, {15, 52}},
                                       {{0.391f, 0.521f, 0.26f}, {36, 52}, {38, 77}},
                                       {{0.521f, 0.312f, 0.417f}, {60, 28}, {63, 52}},
                                       {{0.568f, 0.542f, 0.299f}, {54, 0}, {56, 25}}};
constexpr float kGaugeSize = 88.0f;  // pixels

ColorF Grey(float v, float a = 1.0f) { return ColorF{v, v, v, a}; }

// Accepts the -1 of PlayerColour as well, which comes out as grey.
ColorF Preset(int preset, bool pulse, float brightness, float alpha) {
  ColorF c;
  ColorSetPreset(c, preset, pulse, brightness, alpha);
  return c;
}

// The preset colour of a player, or -1 for a player or colour outside the tables.
int PlayerColour(int player) {
  if (player < 0 || player >= kHudPlayers) return -1;
  const int c = hudMode.playerColour[player];
  // The panels' cells lie in runs of five, one per colour, so a larger colour would pick a cell
  // from the next run.
  return c >= 0 && c < kHudPlayers ? c : -1;
}

// Null while there is no mode record. The same cell number shows a different picture in another
// mode.
vlibPictureSheet* HudSheet() { return modeRecord != nullptr ? modeRecord->sheetB : nullptr; }

void Cell(int cell, float x, float y) { vlibPictureSheet::DrawCell(HudSheet(), cell, 0, x, y); }

void Project(const float world[4], float screen[2]) { kitProjectToScreen(world, screen); }

void TrialPanels() {
  const int c0 = PlayerColour(0), c1 = PlayerColour(1);
  if (c0 >= 0) Cell(c0, 13, 9), Cell(c0 + 5, 13, 40);
  // The second player's panel appears under rule 2 only.
  if (hudMode.trialRule == 2 && c1 >= 0) Cell(c1, 405, 9), Cell(c1 + 5, 405, 40);
  if (hudMode.trialDraw != nullptr) hudMode.trialDraw();
}

constexpr float kRightStep = 24.0f;  // pixels of bar per face right past three
constexpr float kBarHeight = 39.0f;

// Each side is a fixed piece, a stretched bar and an end piece. The bar grows by 24 pixels for
// each face right past three: five rights give 48, so the left bar covers x 80 to 128 and its end
// piece goes to 128. With fewer than three the reach is negative: no bar is drawn and the end
// piece moves inwards.
void BattlePanels() {
  const int c0 = PlayerColour(0), c1 = PlayerColour(1);
  const float reach0 = float(hudMode.faceRights[0] - 3) * kRightStep;
  const float reach1 = float(hudMode.faceRights[1] - 3) * kRightStep;
  if (c0 >= 0) {
    Cell(c0, 8, 8);
    if (reach0 > 0) vlibPictureSheet::DrawCellSized(HudSheet(), c0 + 20, kitWhite, 0, 80, 8, reach0, kBarHeight);
    Cell(c0 + 5, 80 + reach0, 8);
  }
  if (c1 >= 0) {
    // The right side is the mirror image, growing leftwards from 400. With five rights the bar
    // starts at 352 and its end piece at 337.
    Cell(c1 + 15, 400 - reach1 - 15, 8);
    if (reach1 > 0) vlibPictureSheet::DrawCellSized(HudSheet(), c1 + 20, kitWhite, 0, 400 - reach1, 8, reach1, kBarHeight);
    Cell(c1 + 10, 400, 8);
  }
  if (hudMode.battleRightsDraw != nullptr) hudMode.battleRightsDraw();
}

void Call(void (*hook)()) {
  if (hook != nullptr) hook();
}

// Score popup path: its screen y offset and the digits' swell at e frames of d.
void PopupPath(int t, int d, float& dy, float& extra) {
  // t counts down from d, so e is the number of frames already shown. With d = 180, half is 90 and
  // quarter 45. The offset is negative because the popup moves up the screen, in four stretches
  // that nearly meet at their ends.
  const int e = d - t, half = d / 2, quarter = d / 4;
  extra = 0.0f;
  if (e < 12) {
    // A fast rise of 2 pixels a frame, with the digits swelling and shrinking back within 12
    // frames.
    dy = -2.0f * float(e);
    extra = 0.4f * std::sin(kPi * float(e) / 12.0f);
  } else if (t > half) {
    // Goes on from -24 at frame 12, where the fast rise would have arrived, at half a pixel a
    // frame.
    dy = -18.0f - float(e) / 2.0f;
  } else if (t > quarter) {
    // Starts at -63 for t = 90 and rises a quarter pixel a frame. The second swell lies here, when
    // the product has just replaced the two factors.
    dy = -18.0f - float(quarter) + float(t - half) / 4.0f;
    extra = 0.3f * std::sin(kPi * float(t - quarter) / float(quarter));
  } else {
    // d / 16 is 11, about the distance covered in the stretch before, so the path continues at
    // -74.
    dy = -18.0f - float(quarter) - float(d / 16) + float(t - quarter) / 4.0f;
  }
}

// Fades twice, once in each half. With d = 180 the alpha is full down to t = 150 and falls to 0 at
// t = 90; it is full again from t = 89 to t = 60 and then fades out. The change from factors to
// product thus happens while nothing is visible. A duration below 2 would divide by zero.
float PopupAlpha(int t, int d) {
  const float half = float(d / 2);
  const float s = float(t) >= half ? 1.5f * (float(t) - half) / half : 1.5f * float(t) / half;
  return s > 1.0f ? 1.0f : s;
}

// Shows "value * count" in the first half of its life and the product in the second. Needs a
// player with a valid colour, which ScorePopupsDraw checks.
void ScorePopupDraw(ScorePopup& p) {
  const int t = p.timer, d = p.duration;
  float dy, extra;
  PopupPath(t, d, dy, extra);
  // The digits are 15.4 pixels at rest and 26.6 at the peak of the first swell, (0.4 + 0.55) x 28.
  const float x = p.screen[0], y = p.screen[1] + dy, cell = (extra + 0.55f) * 28.0f;
  const ColorF c = Preset(PlayerColour(p.player), false, 0.875f, PopupAlpha(t, d));
  const bool blink = t % 30 < 6;
  if (t >= d / 2) {
    // Leaves half a cell for the star centred on x: a two-digit value starts 2.5 cells to the
    // left.
    anchor[0] = x - (float(DigitCount(p.value)) + 0.5f) * cell;
    anchor[1] = y;
    DrawFontNumber(RectF{anchor[0], y, cell, cell}, c, p.value, true, 1.0f);
    DrawFontString(RectF{x - cell / 2, y, cell, cell}, c, "*", true, 1.0f);
    if (blink) FontFlashSet(0.0625f);
    DrawFontNumber(RectF{x + cell / 2, y, cell, cell}, blink ? Grey(0.875f, c.a) : c, p.count, true, 1.0f);
    // Without this the flash would carry over to whatever bitmap text is drawn next.
    FontFlashClear();
  } else {
    const int product = p.value * p.count;
    // Products of 100000 and up flash for 6 of every 30 frames. At other times the flash follows
    // the swell, up to 0.3 / 4 = 0.075.
    FontFlashSet(product > 99999 && blink ? 0.0625f : extra / 4.0f);
    DrawFontNumber(RectF{x - float(DigitCount(product)) * cell / 2, y, cell, cell}, c, product, true, 0.0f);
    FontFlashClear();
  }
}

// Timer texts: under a minute seconds and hundredths, from a minute minutes and seconds.
void TimerText(char* out, int size, int frames, int rate) {
  // The hundredths come from the frames left over: 1000 frames at 30 a second are 33 seconds and
  // 10 frames, shown as 33'33. The division cuts off, so at that rate the highest value is 96.
  const int seconds = frames / rate;
  if (seconds < 60) std::snprintf(out, std::size_t(size), "%02d'%02d", seconds, frames % rate * 100 / rate);
  else std::snprintf(out, std::size_t(size), "%d:%02d", seconds / 60, seconds % 60);
}

}  // namespace

void HudShow() { hudOn = true; }
void HudHide() { hudOn = false; }

// Empties both pools, so no popup of the previous round reappears. Visibility and the popup anchor
// are left as they are.
void HudReset() {
  for (ScorePopup& p : scorePopups) p = ScorePopup{{0, 0, 0, 1}, {}, 0, kPopupFrames, 0, 0, 0};
  for (PlayerPopup& p : playerPopups) p = PlayerPopup{{0, 0, 0, 1}, {}, 0, 0, 0};
  gaugeFrame = 0;
}

void HudDraw() {
  if (!hudOn) return;
  switch (modeKind) {
    case kModeWars:
      Call(hudMode.attackFlyDraw);
      // The time ring belongs to the status phase; the flying attacks above are drawn in every
      // phase.
      if (roundPhase & kRoundWarsStatus) {
        Call(hudMode.warsStatusDraw);
        DrawWarsTimeRing(hudMode.warsTimeLimit);
      }
      break;
    case kModeTrial: TrialPanels(); break;
    case kModePuzzle: Cell(0, 13, 9), Cell(1, 13, 40); break;
    case kModeBattle: BattlePanels(); break;
    case kModeManual:
      // Two of the manual's scenes borrow the WARS attack drawing and the BATTLE panels, so
      // changes to those show up here too.
      if (hudMode.manualScene == 7) Call(hudMode.attackFlyDraw);
      if (hudMode.manualScene == 6) BattlePanels();
      break;
    default: break;
  }
}

void DrawModeScene() {
  static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  static const float kDarkBlue[4] = {0.1f, 0.1f, 0.2f, 1.0f};
  const bool blackMode = modeKind < 0 || modeKind == kModeSearch || modeKind == kModeLogo || modeKind == kModeMovie ||
                         modeKind == kModeTitle;
  // Both ends turn the background black from step 2 of the end sequence; for TRIAL this holds for
  // course 0 only.
  const bool trialEnd = modeKind == kModeTrial && (roundPhase & kRoundEnd) && hudMode.endStep == 2 && hudMode.trialCourse == 0;
  const bool warsEnd = modeKind == kModeWars && (roundPhase & kRoundWarsEnd) && hudMode.endStep == 2;
  // While a mode change runs it keeps the screen: its own clear colour shows through the fade.
  if (gameState != kStateChange) SetClearColor(blackMode || trialEnd || warsEnd ? kBlack : kDarkBlue);
  // The back half of the mode's own drawing; DrawModeOverlay calls for the front half.
  if (modeRecord != nullptr) modeRecord->screenDraw(kitLayerBack);
}

void DrawModeOverlay() {
  // An open rule page hides everything here, the end caption included.
  if (modeKind == kModeManual && hudMode.manualRulePage != 0) return;
  // The popups come before the mode's overlay, and the caption after both.
  if (modeKind != kModeMenu) HudPopupsDraw();
  if (modeRecord != nullptr) modeRecord->overlay(kitLayerFront);
  // The end sequence's caption, large across the middle, over every mode's own screen.
  const ColorF yellow{0.984375f, 0.925781f, 0.0078125f, 1.0f};
  // The x of 0 has no effect, since the text is centred on the screen. A null caption draws
  // nothing.
  DrawFontStringCentered(RectF{0, 112, 36, 36}, yellow, EndCaption(), true, 4.0f);
}

void DrawPauseMenu() {
  MenuPanel p{168, 84, 144, 104, 14, 11, pauseCursor, 1, "PAUSE", 0, 3, {"CANCEL", "RESTART", "EXIT"}, {}};
  // A linked game drops RESTART, and EXIT moves up to index 1. Whoever acts on pauseCursor has to
  // use the same two orders.
  if (linkActive != 0) {
    p.height = 80;
    p.count = 2;
    p.items[1] = "EXIT";
  }
  DrawMenuPanel(p);
}

void EndScreenDimDraw() {
  if (!(roundPhase & kRoundDimBits) || !(hudMode.endFlags & 4)) return;
  // In a linked game only WARS is dimmed.
  if (modeKind != kModeWars && linkActive != 0) return;
  const int counter = hudMode.endStepFrames;
  // The dimming is 0.625 up to a counter of 22 and falls to 0 at 30: at 26 it is 4 x 0.078125 =
  // 0.3125. Past 30 the result is negative, which the call below turns into 0.
  const float alpha = counter > 22 ? float(30 - counter) * 0.078125f : 0.625f;
  kitDrawFadeRect(0.0f, 0.0f, kKitScreenWidth, kKitScreenHeight, alpha > 0.0f ? alpha : 0.0f);
}

// A popup belongs to its die's record, so a second start on the same die replaces the first. The
// field position is projected once here, and the popup then keeps its place on the screen while it
// plays.
void ScorePopupStart(int die, int value, int count, int player) {
  // Only records 0 to 99 have a popup; 100 is "no die" and anything else would land past the pool.
  if (die < 0 || die >= kScorePopups || die == kDieNone) return;
  ScorePopup& p = scorePopups[die];
  const DiceRecord& d = diceRecords[die];
  p.timer = p.duration = kPopupFrames;
  p.value = value;
  // The limit also protects the product: with 1000 as the largest count, values up to 2,147,483
  // fit in an int.
  p.count = count > kCountLimit ? kCountLimit : count;
  p.player = player;
  p.world[0] = float(d.cellX) * kCellUnits + 500.0f;
  // Up is negative y, so the popup starts 1500 units above level zero.
  p.world[1] = -1500.0f;
  p.world[2] = float(d.cellY) * kCellUnits + 500.0f;
  p.world[3] = 1.0f;
  Project(p.world, p.screen);
}

// Sets no position, because the popup follows its walker and is projected anew in each draw. A new
// start overwrites a running one.
void PlayerPopupStart(int player, int value, int kind) {
  if (player < 0 || player >= kHudPlayers) return;
  PlayerPopup& p = playerPopups[player];
  p.timer = kPlayerPopupFrames;
  p.value = value;
  p.kind = static_cast<unsigned char>(kind);
}

void HudPopupsDraw() {
  // In other phases nothing is drawn and the timers stand still as well.
  if (!(roundPhase & (kRoundPlay | kRoundEnd))) return;
  ScorePopupsDraw();
  PlayerPopupsDraw();
}

void ScorePopupsDraw() {
  // Only the records the current mode uses are visited; without a mode there are none.
  const int used = modeRecord != nullptr ? modeRecord->dice : 0;
  for (int i = 0; i < used && i < kScorePopups; ++i) {
    ScorePopup& p = scorePopups[i];
    if (p.timer <= 0 || p.value <= 0) continue;
    // A popup whose player has no valid colour stays invisible but still runs out.
    if (PlayerColour(p.player) >= 0) ScorePopupDraw(p);
    // Counts down in play only, so a pause freezes the popup where it is.
    if (gameState == kStatePlay) --p.timer;
  }
}

void PlayerPopupsDraw() {
  for (int n = 0; n < kHudPlayers; ++n) {
    PlayerPopup& p = playerPopups[n];
    if (p.timer <= 0) continue;
    const WalkerRecord& w = walkers[n];
    p.world[0] = w.position[0], p.world[1] = w.position[1] - 2100.0f, p.world[2] = w.position[2], p.world[3] = 1.0f;
    Project(p.world, p.screen);
    // With 15 frames the alpha is full down to a timer of 10, then fades: 5 gives 0.5.
    const float alpha = std::fmin(float(p.timer) / float(kPlayerPopupFrames) * 1.5f, 1.0f);
    // Half a 16-pixel cell per digit to the left centres the number over the walker.
    const RectF r{p.screen[0] - float(DigitCount(p.value)) * 8.0f, p.screen[1] - 8.0f, 16.0f, 16.0f};
    DrawFontNumber(r, Preset(5, false, 0.875f, alpha), p.value, true, 1.0f);
    // Unlike the score popups, these run on in every game state.
    --p.timer;
  }
}

void HudPopupAnchor(float& x, float& y) { x = anchor[0], y = anchor[1]; }

// Used for centring. Zero and negative numbers count as one digit, without room for a minus sign.
int DigitCount(int n) {
  if (n >= 1000000000) return 12;
  int digits = 1;
  for (int v = n; v >= 10; v /= 10) ++digits;
  return digits;
}

void DrawCaption(const char* text, float x, float y) {
  DrawFontString(RectF{x, y + 8, 24, 15}, Preset(5, false, 1, 1), text, true, 3);
}

void DrawMark(int preset, int kind, bool pulse, float x, float y, float size) {
  ColorF c = Preset(preset, false, 1, 1);
  if (pulse) {
    // Twice the usual swing, from -0.6 to 0.6, which is why the preset above is asked for without
    // its own pulse.
    lastPulse = 2.0f * PulseWave();
    c.r += lastPulse, c.g += lastPulse, c.b += lastPulse;
    ColorClamp(c);
  }
  // x and y are the mark's centre, not its corner.
  vlibPictureSheet::DrawCellSized(commonSheets[1], kind == 1 ? 46 : 47, &c.r, 0, x - size / 2, y - size / 2, size, size);
}

// Draws five places, from the left for player 0 and from the right for others, so two rows mirror
// each other. Both counts start at the first place: filled 2 and outlined 4 give two coloured
// discs with a ring, two bare rings and one grey disc.
void DrawMarkRow(float x, float y, float size, float gap, int filled, int outlined, bool pulse, int player) {
  constexpr int kMarkPlaces = 5, kRing = 1, kDisc = 0, kBlack = 7, kGrey = 6;
  const int colour = PlayerColour(player);
  if (colour < 0) return;
  for (int i = 0; i < kMarkPlaces; ++i) {
    const float at = x + float(player == 0 ? i : kMarkPlaces - 1 - i) * (size + gap);
    if (i < filled) DrawMark(colour, kDisc, pulse, at, y, size);
    // Filled places get the black ring too, drawn after their disc.
    if (i < filled || i < outlined) DrawMark(kBlack, kRing, false, at, y, size);
    else DrawMark(kGrey, kDisc, false, at, y, size);
  }
}

void DrawPanelHints(int panel, int colour, int lineHint, float x, float y, float size) {
  using namespace dicer_sheets;
  if (commonSheets[1] == nullptr) return;
  // An unusable colour is brought into range here rather than leaving the hints out.
  const int c = std::clamp(colour, 0, 4), second = panel == 0 ? 0 : kHintPlayer2Colour;
  const int cells[5] = {kHintPlate + (panel == 0 ? 0 : 1), kHintColour + second + c, kHintSpeed + second + c, kHintSwitch,
                        lineHint};
  // A negative cell, such as a lineHint of -1, leaves its place empty and the others do not move
  // up.
  for (int i = 0; i < 5; ++i)
    if (cells[i] >= 0)
      vlibPictureSheet::DrawCellSized(commonSheets[1], cells[i], kitWhite, 0, x + float(i) * (size + 2), y, size, size);
}

// Filled marks use preset 0 whoever the player is, and only they pulse. A total of 0 draws
// nothing.
void DrawMarkRow2(float x, float y, float size, float gap, int filled, int total, bool pulse) {
  constexpr int kDisc = 0, kGrey = 6;
  for (int i = 0; i < total; ++i) DrawMark(i < filled ? 0 : kGrey, kDisc, i < filled && pulse, x + float(i) * (size + gap), y, size);
}

void DrawPlayerIcon(int preset, float x, float y, float size, float lift) {
  ColorF tint = Preset(preset, false, 1.0f, 1.0f);
  // Halves the preset and adds lift to brighten it evenly: 0.8 with a lift of 0.2 becomes 0.6.
  tint.r = tint.r * 0.5f + lift, tint.g = tint.g * 0.5f + lift, tint.b = tint.b * 0.5f + lift;
  ColorClamp(tint);
  const float left = x - size / 2, top = y - size / 2;
  vlibPictureSheet::DrawCellSized(commonSheets[0], 8, kitWhite, 0, left, top, size, size);
  // Only the middle layer of the three is tinted.
  vlibPictureSheet::DrawCellSized(commonSheets[0], 9, &tint.r, 0, left, top, size, size);
  vlibPictureSheet::DrawCellSized(commonSheets[0], 10, kitWhite, 0, left, top, size, size);
}

void SheetDrawPulse(int n, float x, float y, float size, float phase) {
  if (n < 1 || n > 6) return;
  // A phase from -1 to 1 gives greys from 0.55 to 0.85; n picks one of the cells 28 to 33.
  const ColorF c = Grey(phase * 0.15f + 0.7f);
  vlibPictureSheet::DrawCellSized(commonSheets[0], 27 + n, &c.r, 0, x - size / 2, y - size / 2, size, size);
}

void DrawPlayerLabel(int player, const char* text, float size, float alpha) {
  constexpr float kLabelHeight = 2000.0f;  // world units above the walker
  const int colour = PlayerColour(player);
  if (colour < 0) return;
  const WalkerRecord& w = walkers[player];
  const float point[4] = {w.position[0], w.position[1] - kLabelHeight, w.position[2], 1.0f};
  float screen[2];
  Project(point, screen);
  // The text must not be null. Centring allows a full cell for each character.
  const float length = float(std::strlen(text));
  DrawFontString(RectF{screen[0] - length * size / 2, screen[1] - size / 2, size, size}, Preset(colour, false, 0.875f, alpha), text,
                 true, 1);
}

void DrawMarkCell(float x, float y, float size) {
  const float white[4] = {1, 1, 1, 1};
  vlibPictureSheet::DrawCellSized(commonSheets[0], 7, white, 0, x, y, size, size);
}

void DrawTimer(const ColorF& c, int frames, float x, float y, float width, float height, float spacing) {
  const bool demo = hudMode.trialDemo != 0;
  // One remaining frame already shows as zero.
  int f = frames < 2 ? 0 : frames;
  // Both caps are three minutes: the demo counts 60 frames a second, normal play 30. The rate
  // passed below has to match the cap.
  const int cap = demo ? kDemoTimerCap : kTimerCap;
  if (f > cap) f = cap;
  char text[32];
  TimerText(text, sizeof text, f, demo ? 2 * kFramesPerSecond : kFramesPerSecond);
  DrawFontString(RectF{x, y, width, height}, c, text, true, spacing);
}

// Always shows minutes and always counts 30 frames a second, demo or not: 1000 frames are
// 00:33'33. It stops at 03:00'00.
void DrawTimeMinSec(const ColorF& c, int frames, float x, float y, float width, float height, float spacing) {
  int f = frames < 2 ? 0 : frames;
  if (f > kTimerCap) f = kTimerCap;
  const int seconds = f / kFramesPerSecond;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d'%02d", seconds / 60, seconds % 60, f % kFramesPerSecond * 100 / kFramesPerSecond);
  DrawFontString(RectF{x, y, width, height}, c, text, true, spacing);
}

void DrawTimeHourMinSec(const ColorF& c, int frames, float x, float y, float width, float height, float spacing) {
  constexpr long long kHundredHours = 100LL * 3600 * kFramesPerSecond;
  // Stays in place from a hundred hours on, that is 10,800,000 frames. Below that the time is
  // computed, with negative counts taken as zero.
  char text[32] = "99:59:59'99";
  if (frames < kHundredHours) {
    const int f = frames < 0 ? 0 : frames, seconds = f / kFramesPerSecond;
    std::snprintf(text, sizeof text, "%d:%02d:%02d'%02d", seconds / 3600, seconds / 60 % 60, seconds % 60,
                  f % kFramesPerSecond * 100 / kFramesPerSecond);
  }
  DrawFontString(RectF{x, y, width, height}, c, text, true, spacing);
}

void DrawWarsTimeRing(int limit) {
  // A limit below a second (a damaged setting) would divide by zero.
  if (limit < 1) limit = 1;
  const int f = playFrames, total = limit * kFramesPerSecond;
  // Each dot stands for a twelfth of the limit: 60 seconds are 1800 frames, so a dot lasts 150.
  // Dots already passed are dark, the current one pulses and the rest are bright; once the segment
  // reaches 12 all are dark.
  const int per = total / kRingDots > 0 ? total / kRingDots : 1;
  const int segment = f / per;
  for (int i = 0; i < kRingDots; ++i) {
    float grey = i < segment ? 0.375f : 0.75f;
    // Swings between 0.17 and 0.5 once every 30 frames.
    if (i == segment) grey = (0.5f + 0.25f * std::cos(2 * kPi * float(f % 30) / 30.0f)) * 2.0f / 3.0f;
    const ColorF c = Grey(grey);
    vlibPictureSheet::DrawCellScaled(commonSheets[0], 11, &c.r, kRing[i][0], kRing[i][1], 32, 32, 1.0f, 0.0f);
  }
  // At frame 0 one frame is taken off, so a 60-second limit starts at 59'96 and not in the minute
  // format. DrawTimer's cap keeps longer limits at 3:00 until less is left.
  DrawTimer(Grey(0.875f), f == 0 ? total - 1 : total - f, 402, 47, 12, 10, 2.0f);
}

namespace {

// The gauges' cells on the mode's second sheet: a player's part of the ring, the frame and the
// first of the current player's animation cells.
struct GaugeCells {
  int part, frame, animation;
};

// Draws the ring parts of the living players, then the frame, the current player's animation and
// last the numbers. Players with no life left get neither a part nor a number.
void DrawGauges(const GaugeCells& cells, int current, float x, float y) {
  const float left = x - kGaugeSize / 2, top = y - kGaugeSize / 2;
  for (int p = 0; p < kHudPlayers; ++p) {
    const int life = walkers[p].life;
    if (life <= 0) continue;
    // The hook returns a life change still to come. It affects the bright part only; the dim part
    // and the number keep the present life.
    int shown = life + (fieldHooks.pendingLife != nullptr ? fieldHooks.pendingLife(p) : 0);
    shown = shown < 0 ? 0 : shown > 99 ? 99 : shown;
    // Turns the one picture by a fifth of a circle per player: -72 degrees for player 0, -360 for
    // player 4.
    const float angle = -2 * kPi * float(p + 1) / kHudPlayers;
    const float* b = kGauges[p].bright;
    const float dim[4] = {b[0] / 2, b[1] / 2, b[2] / 2, 1.0f}, bright[4] = {b[0], b[1], b[2], 1.0f};
    // Life sets the scale: 99 gives 119 / 119 = 1, and 1 still gives 21 / 119 = 0.18, so a weak
    // player's part stays visible. A pending loss makes the bright part smaller, with the dim one
    // showing around it.
    vlibPictureSheet::DrawCellScaled(HudSheet(), cells.part, dim, x, y, kGaugeSize, kGaugeSize, float(life + 20) / 119, angle);
    vlibPictureSheet::DrawCellScaled(HudSheet(), cells.part, bright, x, y, kGaugeSize, kGaugeSize, float(shown + 20) / 119, angle);
  }
  vlibPictureSheet::DrawCellScaled(HudSheet(), cells.frame, kitWhite, x, y, kGaugeSize, kGaugeSize, 1.0f, 0.0f);
  // A current player outside the table (no leader) has no animation and no flash.
  const bool leader = current >= 0 && current < kHudPlayers;
  if (leader && walkers[current].state != kWalkerOut) {
    const float* at = kGauges[current].cell;
    vlibPictureSheet::DrawCell(HudSheet(), cells.animation + gaugeFrame, 0, left + at[0], top + at[1]);
    // A pause holds the animation; otherwise it goes through its 15 cells, one per draw.
    if (gameState != kStatePause) gaugeFrame = (gaugeFrame + 1) % kGaugeFrames;
  }
  for (int p = 0; p < kHudPlayers; ++p) {
    if (walkers[p].life <= 0) continue;
    // Only the current player's number flashes, so the flash is cleared again within the same
    // pass.
    if (p == current) FontFlashSet(0.09375f);
    const float* at = kGauges[p].number;
    DrawFontNumber(RectF{left + at[0], top + at[1], 12, 10}, Preset(5, true, 0.875f, 1.0f), walkers[p].life, true, 1.0f);
    FontFlashClear();
  }
}

}  // namespace

// The manual's sheet holds the same gauge pictures 32 cells further on.
void DrawLifeGauges(int current, float x, float y) { DrawGauges({1, 0, 2}, current, x, y); }
void DrawManualLifeGauges(int current, float x, float y) { DrawGauges({33, 32, 34}, current, x, y); }

namespace {

constexpr float kTrialHudFlash = 0.1875f;
const ColorF kRollingScore[2] = {{0.875f, 0.6875f, 0.6875f, 1.0f}, {0.6875f, 0.71875f, 0.875f, 1.0f}};

void HudLabel(const char* text, float x, float y, const ColorF& c) { DrawFontString(RectF{x, y, 11, 6}, c, text, false, 3); }

// A score in the player's colour, or while it still rolls up in the rolling colour with the flash.
void HudScore(int value, bool rolling, int player, const TrialHudValues& v, float x, float y) {
  if (rolling) FontFlashSet(kTrialHudFlash);
  // The rolling colours exist for players 0 and 1 only, so player must be one of them.
  const ColorF c = rolling ? kRollingScore[player] : Preset(v.preset[player], false, 1.0f, 1.0f);
  // The limit is applied before formatting because a number with more digits than asked for would
  // be written in full and run out of its field.
  DrawFontNumberDigits(RectF{x, y, 11, 6}, c, std::clamp(value, 0, v.scoreMax), v.digits, false, 2);
  FontFlashClear();
}

void ReplayBlink(const char* upper, const char* lower, float x, float y, int frame) {
  // The texts are on for 12 frames and off for 12; the picture below them stays.
  if ((frame / 12) % 2 == 0) {
    const ColorF c = Preset(5, true, 0.875f, 1.0f);
    DrawFontString(RectF{x, y, 20, 16}, c, upper, true, 1);
    DrawFontString(RectF{x + 28, y + 25, 16, 10}, c, lower, true, 1);
  }
  vlibPictureSheet::DrawCellSized(commonSheets[1], 41, kitWhite, 0, x, y + 18, 24, 24);
}

}  // namespace

void DrawTrialHud(const TrialHudValues& v) {
  // `score` is the real result and `shown` the figure still counting up to it; a difference
  // between them means it is rolling.
  const int score = v.twoPlayers ? v.score[0] + v.score[1] : v.score[0];
  const int shown = v.twoPlayers ? v.shown[0] + v.shown[1] : v.shown[0];
  // A negative record hides the whole RECORD part. Otherwise it follows the real score, so a
  // beaten record rises at once while SCORE is still rolling.
  if (v.record >= 0) {
    HudLabel("RECORD", 8, 191, Grey(0.875f));
    DrawFontNumberDigits(RectF{8, 203, 11, 6}, Grey(0.875f), std::clamp(std::max(v.record, score), 0, v.scoreMax), v.digits,
                         false, 2);
  }
  HudLabel("SCORE", 8, 163, Preset(5, false, 1.0f, 1.0f));
  HudScore(shown, shown != score, 0, v, 8, 175);
  HudLabel("INFO", 24, 78, Grey(0.875f));
}

void DrawTrialHud2P(const TrialHudValues& v) {
  HudLabel("TOTAL", 412, 192, Preset(5, false, 1.0f, 1.0f));
  // The total uses the real scores and does not roll, unlike the second player's own score below.
  DrawFontNumberDigits(RectF{376, 208, 11, 6}, Preset(5, false, 1.0f, 1.0f), std::clamp(v.score[0] + v.score[1], 0, v.scoreMax),
                       v.digits, false, 2);
  HudLabel("SCORE", 412, 161, Preset(5, false, 1.0f, 1.0f));
  HudScore(v.shown[1], v.shown[1] != v.score[1], 1, v, 376, 175);
  HudLabel("INFO", 412, 78, Grey(0.875f));
}

void DrawReplayCaption(float x, float y, int frame) {
  // Fades between 0 and 1 once every 60 frames.
  const float alpha = (std::sin(2 * kPi * float(frame) / 60.0f) + 1.0f) / 2.0f;
  DrawKanjiString(RectF{240, 8, 16, 16}, ColorF{1, 1, 1, alpha},
                  "\x83X\x83\x8d\x81[\x82\xc5\x8d\xc4\x8c\xbb\x92\x86", 1);
  ReplayBlink("DEMO", "SKIP", x, y, frame);
}

void DrawReplayMenu(float x, float y, int frame) { ReplayBlink("REPLAY", "EXIT  ", x, y, frame); }

void DrawGameOver(float x, float y) {
  vlibPictureSheet::DrawCellSized(HudSheet(), 44, kitWhite, 0, x, y, 32, 32);
  vlibPictureSheet::DrawCellSized(HudSheet(), 45, kitWhite, 0, x + 32, y, 500, 32);
  // The caption stays at y = 31; the y argument moves only the two pictures behind it.
  DrawFontString(RectF{x + 40, 31, 28, 20}, Preset(5, false, 1.0f, 1.0f), "GAME OVER", true, 1);
}

void DrawResultBadge(float x, float y) {
  vlibPictureSheet::DrawCellSized(HudSheet(), 40, kitWhite, 0, x, y, 56, 56);
  vlibPictureSheet::DrawCellSized(HudSheet(), 41, kitWhite, 0, x + 56, y, 320, 56);
}

namespace {

constexpr float kFrameRow = 39.0f;  // pixels: height of a result frame's rows and width of their ends
constexpr int kFrameTopLeft = 10, kFrameBottomLeft = 12, kFrameTopMiddle = 14, kFrameBottomMiddle = 16,
              kFrameTopRight = 18, kFrameBottomRight = 20, kCharacterWhite = 22, kCharacterTint = 28;
constexpr int kResultCharacters = 6;

// Where each character's picture sits inside its result frame, from the frame's top left, and
// its size (pixels): the pictures differ in build, so each is placed to stand on the bottom row.
struct CharacterPlace {
  float x, y, w, h;
};
const CharacterPlace kCharacterPlaces[kResultCharacters] = {
    {12, 10, 64, 64}, {10, 8, 68, 68}, {8, 6, 72, 72}, {8, 4, 72, 74}, {6, 2, 76, 76}, {4, 0, 80, 78}};

// Each piece is a white cell with its tinted partner, the next cell, on top, which is why the
// frame's cell constants go up in twos.
void FramePiece(int cell, const ColorF& tint, float x, float y, float w) {
  vlibPictureSheet::DrawCellSized(HudSheet(), cell, kitWhite, 0, x, y, w, kFrameRow);
  vlibPictureSheet::DrawCellSized(HudSheet(), cell + 1, &tint.r, 0, x, y, w, kFrameRow);
}

constexpr int kBannerFadeFrames = 10, kBannerPulseFrom = 46, kBannerPulseFrames = 30;

}  // namespace

void DrawResultFrame(int player, int character, float x, float y, float width, float height) {
  const int colour = PlayerColour(player);
  if (colour < 0) return;
  const ColorF tint = Preset(colour, false, 1.0f, 1.0f);
  // The ends keep their 39 pixels and the middle takes the rest: a width of 200 leaves 122 and
  // puts the right end at x + 161. Below 78 the middle is 0 and the ends overlap.
  const float middle = std::max(0.0f, width - 2 * kFrameRow), right = x + width - kFrameRow;
  const float bottom = y + height - kFrameRow;
  FramePiece(kFrameTopLeft, tint, x, y, kFrameRow);
  FramePiece(kFrameTopMiddle, tint, x + kFrameRow, y, middle);
  FramePiece(kFrameTopRight, tint, right, y, kFrameRow);
  FramePiece(kFrameBottomLeft, tint, x, bottom, kFrameRow);
  FramePiece(kFrameBottomMiddle, tint, x + kFrameRow, bottom, middle);
  FramePiece(kFrameBottomRight, tint, right, bottom, kFrameRow);
  // A character outside the table leaves the frame empty.
  if (character < 0 || character >= kResultCharacters) return;
  const CharacterPlace& p = kCharacterPlaces[character];
  vlibPictureSheet::DrawCellSized(HudSheet(), kCharacterWhite + character, kitWhite, 0, x + p.x, y + p.y, p.w, p.h);
  vlibPictureSheet::DrawCellSized(HudSheet(), kCharacterTint + character, &tint.r, 0, x + p.x, y + p.y, p.w, p.h);
}

void DrawWinBanner(int frame, int player) {
  using namespace dicer_sheets;
  const int colour = PlayerColour(player);
  if (colour < 0) return;
  // Only the backdrop fades in, over 10 frames: frame 5 gives 0.5. The number and the words are
  // opaque from the start.
  const float fade = frame < kBannerFadeFrames ? std::max(0.0f, float(frame)) / float(kBannerFadeFrames) : 1.0f;
  const ColorF backdrop = Grey(1.0f, fade), tint = Preset(colour, false, 1.0f, 1.0f);
  vlibPictureSheet::DrawCellSized(commonSheets[2], kBannerBackdrop, &backdrop.r, 0, 152, 64, kBannerBackdropW, kBannerBackdropH);
  const float numberW = kBannerNumberSize;
  // The valid colour above also proves that player is in range, so it can pick the number's cell.
  vlibPictureSheet::DrawCellSized(commonSheets[2], kBannerNumber + player, &tint.r, 0, 190, 40, numberW, kBannerNumberSize);
  vlibPictureSheet::DrawCellSized(commonSheets[2], kBannerShade + player, kitWhite, 0, 190, 40, numberW, kBannerNumberSize);
  // Full brightness up to frame 45, then a pulse of 30 frames between 0.5 and 1. It begins near
  // its dark end, about 0.51 at frame 46, and is back at 1 on frame 60.
  float grey = 1.0f;
  if (frame >= kBannerPulseFrom)
    grey = 0.75f + 0.25f * std::cos(2 * kPi * float((frame - 45) % kBannerPulseFrames) / float(kBannerPulseFrames) + kPi);
  const ColorF words = Grey(grey);
  // Player 0 has a pair of word cells to itself and all other players share the second pair; the
  // two halves are set side by side.
  const int first = kBannerWords + (player == 0 ? 0 : 2);
  vlibPictureSheet::DrawCellSized(commonSheets[2], first, &words.r, 0, 230, 40, kBannerWordW, kBannerWordH);
  vlibPictureSheet::DrawCellSized(commonSheets[2], first + 1, &words.r, 0, 230 + kBannerWordW, 40, kBannerWordW, kBannerWordH);
}
