// WARS's 2D screens: the menu (the player marks and labels, the player count, START, SPEED with
// its marks, EXIT), the round intro (the fade-in, the labels over the walkers, CHECK! and the
// READY label), the HUD (life gauges with the leader, the time ring), the result (winner or DRAW),
// the score screen (each slot's round wins) and the match winner's CONGRATULATIONS!.
#include <algorithm>
#include <cmath>

#include "engine/kit/kitsheet.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/modes/wars_mode.h"
#include "games/dicer/net/mtpad.h"
#include "games/dicer/net/wars_link.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/screens/font.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/screens/windows.h"
#include "games/dicer/wars/shots.h"

namespace {

WarsFlow& flow = warsFlow;
WarsRound& wr = warsRound;

constexpr float kPi = 3.14159265f;
constexpr int kMenuFirstFrame = 3, kMessageFirstFrame = 14;  // frames of the menu
constexpr int kFadeFrom = 180, kFadeFrames = 30;             // countdown frames
constexpr int kOwnLabelPeriod = 30, kOwnLabelShown = 20;     // frames
constexpr int kReadyBlinkStep = 10, kReadyBlinkPeriod = 6;   // frames: 30 on, 30 off
constexpr int kLabelCell = 6, kEmptyMarkCell = 5, kScoreFrameCell = 13, kScoreMarkCell = 12;
constexpr int kCheckWins = 2;
const char* const kLabels[kWarsSlots] = {"1P", "2P", "3P", "4P", "5P"};

const char* Label(int slot) { return wr.kinds[slot] == kWarsCom ? "COM" : kLabels[slot]; }

// The console's own player: slot 0 on one console, its player index over the link.
int OwnSlot() { return WarsLinked() ? WarsOwnSlot() : 0; }

// Only the console that sets the menu sees its items lit: never a client, and START on the host
// only once its member window is closed.
bool ItemLit(int item) {
  if (!WarsLinked()) return true;
  if (netRole != kNetHost) return false;
  return item != kWarsCursorStart || dicerNet.partnerConfirmed != 0;
}

// A sheet cell when the mode's sheet is there; the menu still reads without it.
bool SheetCell(int cell, float x, float y, float size, float alpha) {
  if (modeRecord == nullptr || modeRecord->sheetA == nullptr) return false;
  const float colour[4] = {1.0f, 1.0f, 1.0f, alpha};
  vlibPictureSheet::DrawCellSized(modeRecord->sheetA, cell, colour, 0, x, y, size, size);
  return true;
}

// ---- Menu -------------------------------------------------------------------------------------

void PlayerMark(int slot, float x, float y) {
  const bool inCount = slot < WarsPlayerCount();
  SheetCell(inCount ? slot : kEmptyMarkCell, x, y, 48, 1.0f);
  if (!inCount) return;
  const bool own = slot == OwnSlot();
  if (own && flow.menuFrames % kOwnLabelPeriod > kOwnLabelShown) return;
  if (!SheetCell(kLabelCell + slot, x, y + 48, 48, 1.0f)) DrawOutlinedText(kLabels[slot], x + 12, y + 52, 10, 12, PresetColour(slot, own));
}

void MenuDraw() {
  const float slide = float(std::max(0, 13 - flow.menuFrames)) * 24.0f;
  for (int i = 0; i < kWarsSlots; ++i) PlayerMark(i, 36.0f + 86.0f * float(i) + (i % 2 == 0 ? -slide : slide), 40);
  DrawCaption("WARS", 336, 4 - slide);
  const bool active = !flow.countScreen;
  DrawOutlinedText("PLAYERS", 150, 160, 12, 14, flow.countScreen ? PresetColour(0, true) : PresetColour(5, false));
  DrawFontNumber(RectF{290, 160, 12, 14}, PresetColour(0, flow.countScreen), WarsPlayerCount(), true, 2.0f);
  static const char* const kItems[3] = {"START", "SPEED", "EXIT"};
  for (int i = 0; i < 3; ++i) {
    const bool current = active && flow.cursor == i && ItemLit(i);
    const float y = 188.0f + 22.0f * float(i);
    DrawOutlinedText(kItems[i], 170, y, 10, 12, current ? PresetColour(0, true) : PresetColour(5, false));
    if (current) DrawMarkCell(150, y, 14);
  }
  DrawMarkRow2(250, 210, 12, 6, wr.speedLevel + 1, kWarsSpeedLevels, active && flow.cursor == 1);
}

// ---- Round ------------------------------------------------------------------------------------

constexpr float kLabelSize = 12;  // pixels: the labels over the walkers
constexpr float kIconBaseY = 196, kIconSize = 32, kIconLift = 0.25f;  // pixels; the icon's lift in colour

bool WalkerOnScreen(int n, float screen[2]) {
  const WalkerRecord& w = walkers[n];
  if (w.state == kWalkerOut || w.state == kWalkerDown) return false;
  const float point[3] = {w.position[0], w.position[1] - 1400.0f, w.position[2]};
  kitProjectToScreen(point, screen);
  return true;
}

void IntroDraw() {
  const int k = flow.countdown;
  if (k > kFadeFrom - kFadeFrames) {
    const float alpha = std::clamp(float(128 - (kFadeFrom - k) * 128 / kFadeFrames) / 128.0f, 0.0f, 1.0f);
    kitDrawFadeRect(0.0f, 0.0f, kKitScreenWidth, kKitScreenHeight, alpha);
  }
  for (int n = 0; n < WarsPlayerCount(); ++n) {
    float at[2];
    if (!WalkerOnScreen(n, at)) continue;
    if (k > kWarsReadyLabelFrom)
      DrawPlayerLabel(n, Label(n), kLabelSize, n == OwnSlot() ? 0.6f + 0.4f * std::cos(2 * kPi * float(k) / 45.0f) : 1.0f);
    else if (wr.wins[n] == kCheckWins)
      DrawPlayerLabel(n, "CHECK!", kLabelSize, 0.6f + 0.4f * std::cos(2 * kPi * float(k) / 24.0f));
  }
  // The bitmap font has no lower case, so the label reads READY.
  if (k < kWarsReadyLabelFrom && (k / kReadyBlinkStep) % kReadyBlinkPeriod > 2)
    DrawFontStringCentered(RectF{0, 68, 24, 24}, PresetColour(0, true), "READY", true, 2.0f);
}

void HudDrawPlay() {
  DrawLifeGauges(WRroundWinner(), 400, 200);
  DrawWarsTimeRing(kWarsTimeLimit);
}

void ResultDraw() {
  if (flow.winner == kNoWalker) {
    DrawCaption("DRAW", 200, 70);
  } else {
    DrawWinBanner(flow.phaseFrames, flow.winner);
  }
  MessageUpdate();
  MessageDraw();
}

void ScoreDraw() {
  kitDrawFadeRect(0.0f, 0.0f, kKitScreenWidth, kKitScreenHeight, 0.6f);
  DrawCaption("POINT", 190, 30);
  for (int n = 0; n < WarsPlayerCount(); ++n) {
    const float x = 130.0f + 48.0f * float(n);
    DrawOutlinedText(Label(n), x, 80, 8, 10, PresetColour(n, false));
    SheetCell(kScoreFrameCell, x - 4, 96, 40, 1.0f);
    for (int i = 0; i < kWarsMatchWins; ++i) {
      const float y = 172.0f - 24.0f * float(i);
      if (!SheetCell(kScoreMarkCell, x, y, 20, 1.0f) || i < wr.wins[n]) DrawMark(i < wr.wins[n] ? n : 7, 1, i < wr.wins[n], x + 10, y + 10, 16);
    }
    if (wr.wins[n] == kCheckWins) DrawOutlinedText("CHECK!", x - 8, n % 2 == 0 ? 200.0f : 214.0f, 7, 9, PresetColour(n, true));
    // The player's icon climbs the column a mark a win.
    DrawPlayerIcon(n, x + 10, kIconBaseY - 24.0f * float(std::clamp(wr.wins[n], 0, kWarsMatchWins)), kIconSize, kIconLift);
  }
}

void MatchDraw() {
  if (flow.screenLeft) return;
  MessageUpdate();
  MessageDraw();
  ColorF c = PresetColour(0, false);
  c.a = 0.6f + 0.4f * std::cos(2 * kPi * float(flow.phaseFrames) / 20.0f);
  DrawFontStringCentered(RectF{192, 124, 16, 20}, c, "CONGRATULATIONS!", true, 2.0f);
  if (flow.matchWinner != kNoWalker) DrawOutlinedText(Label(flow.matchWinner), 222, 150, 14, 16, PresetColour(flow.matchWinner, true));
}

// ---- Shots ------------------------------------------------------------------------------------

constexpr int kShotCell = 11;
constexpr float kShotSize = 32.0f;  // pixels at scale 1

void ShotSprite(const AttackShot& s, float x, float y, float fade) {
  if (commonSheets[0] == nullptr) return;
  const ColorF tint = PresetColour(std::clamp(s.attacker, 0, kWarsSlots - 1), false);
  const float w = s.whiteness * fade;
  const float colour[4] = {std::clamp(tint.r + (1 - tint.r) * w, 0.0f, 1.0f), std::clamp(tint.g + (1 - tint.g) * w, 0.0f, 1.0f),
                           std::clamp(tint.b + (1 - tint.b) * w, 0.0f, 1.0f), 1.0f};
  const float size = kShotSize * s.scale * fade;
  vlibPictureSheet::DrawCellScaled(commonSheets[0], kShotCell, colour, x, y, size, size, 1.0f, 0.0f);
}

}  // namespace

void WRshotsDraw() {
  for (const AttackShot& s : attackShots)
    if (s.state == kShotFlying) ShotSprite(s, s.position[0], s.position[1], 1.0f);
  for (int i = 0; i < kShotTrailRecords; ++i) {
    const AttackShot& s = attackShots[i];
    if (s.state != kShotFlying) continue;
    for (int j = 1; j < s.trailLength && 2 * j < kShotTrail; ++j)
      ShotSprite(s, s.trail[2 * j][0] - 16, s.trail[2 * j][1] - 16, float(10 - j) / 10.0f);
  }
}

void WRaddPrintMenu(vlib::graphics::v2dBase*) {
  if (!GameIsRunning()) return;
  if (flow.menuFrames >= kMenuFirstFrame) MenuDraw();
  if (WarsLinked()) WarsLinkMenuDraw();
  if (flow.menuFrames < kMessageFirstFrame) return;
  MessageUpdate();
  MessageDraw();
}

void WRaddPrintGame(vlib::graphics::v2dBase*) {
  if (!GameIsRunning()) return;
  EndScreenDim();
  const bool hud = roundPhase == kWarsPhasePlay || roundPhase == 2 || roundPhase == kWarsPhaseResult;
  if (hud) HudShow();
  else HudHide();
  if (roundPhase == kWarsPhasePlay) HudDrawPlay();
  if (roundPhase == kWarsPhaseReady) IntroDraw();
  if (roundPhase == kWarsPhaseResult) ResultDraw();
  if (roundPhase == kWarsPhaseScore) ScoreDraw();
  if (roundPhase == kWarsPhaseMatch) MatchDraw();
}
