// BATTLE's 2D screens: the menu (caption, items, both sides' panels with speed marks and the
// square-count preview), the ready fade with the players' labels, the HUD (INFO, TIME, the
// computer's level, the face-right squares with the flying and removed faces) and the result
// screen (banner or DRAW, the sums when sums decided, PERFECT, the series count and the end menu).
#include <algorithm>
#include <cmath>

#include "engine/kit/kitsheet.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/battle/com.h"
#include "games/dicer/modes/battle_mode.h"
#include "games/dicer/net/battle_link.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/screens/font.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/sheet_tables.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/screens/windows.h"

namespace {

BattleFlow& flow = battleFlow;

constexpr float kPi = 3.14159265f;
// The items and panels show from menu frame 3, but the message line waits until frame 27, so for
// 24 frames the menu stands without it.
constexpr int kMenuFirstFrame = 3, kMessageFirstFrame = 27;  // frames of the menu
// The black of the ready fade is full at countdown 150 and gone at 120. Halfway, at 135, the
// integer sum gives 128 - 15 * 128 / 30 = 64, an alpha of 0.5.
constexpr int kFadeFrom = 150, kFadeFrames = 30;             // countdown frames
constexpr int kWinnerMenuFrame = 61, kDimFrom = 60, kDimUntil = 75;  // result frames
constexpr int kSquareFrameCell = 25, kFaceCellBase = 27;
constexpr float kSquareSize = 22.0f, kFaceSize = 18.0f;  // pixels
constexpr int kReachBlink = 40;  // frames
constexpr float kHintsY = 228, kHintSize = 18;  // pixels: under the side's window, above the message line
// The right-hand side is the computer on one console, the second player between consoles.
const char* Label(int p) { return p == 0 ? "1P" : flow.versus == 1 ? "COM" : "2P"; }

// cx and cy are the centre. A face outside 1 to 6, or a common sheet that is not loaded, draws
// nothing, so callers need not check either.
void Face(int face, float cx, float cy, float size, float alpha) {
  if (commonSheets[0] == nullptr || face < 1 || face > 6) return;
  const float colour[4] = {1.0f, 1.0f, 1.0f, alpha};
  vlibPictureSheet::DrawCellSized(commonSheets[0], kFaceCellBase + face, colour, 0, cx - size / 2, cy - size / 2, size, size);
}

// The square is centred on cx, cy. When the mode's sheet is not loaded, a plain window frame of
// the same size and colour takes the place of the cell, so the layout stays the same.
void SquareFrame(int player, float cx, float cy, bool lit) {
  const ColorF c = lit ? PresetColour(hudMode.playerColour[player], false) : GreyColour(0.8f);
  if (modeRecord != nullptr && modeRecord->sheetA != nullptr) {
    const float colour[4] = {c.r, c.g, c.b, 1.0f};
    vlibPictureSheet::DrawCellSized(modeRecord->sheetA, kSquareFrameCell, colour, 0, cx - kSquareSize / 2,
                                    cy - kSquareSize / 2, kSquareSize, kSquareSize);
    return;
  }
  DrawWindowFrame(RectF{cx - kSquareSize / 2, cy - kSquareSize / 2, kSquareSize, kSquareSize}, c, 4.0f);
}

// ---- Menu -------------------------------------------------------------------------------------

float PanelOffset(int p) {
  // Gives 1 for a panel fully out and 0 for one in place. Slide 5 gives 6/11, about 0.55, which
  // PlayerPanel turns into 109 pixels. Slide 0 still gives 1, so a panel starts moving from where
  // it was hidden.
  const int s = flow.panelSlide[p];
  return s < 0 ? 1.0f : s >= 11 ? 0.0f : float(11 - s) / 11.0f;
}

void PlayerPanel(int p) {
  const float off = PanelOffset(p) * 200.0f;
  // The two panels leave towards opposite edges. Fully out, the left one starts at 8 - 200 = -192
  // and, being 128 wide, ends at -64, clear of the screen.
  const float x = p == 0 ? 8.0f - off : 344.0f + off;
  const bool edited = flow.editedSide == p;
  DrawBlueWindow(RectF{x, 48, 128, 176}, 8.0f);
  if (edited) DrawWindowFrame(RectF{x, 48, 128, 176}, PresetColour(flow.colour[p], true), 4.0f);
  DrawOutlinedText(Label(p), x + 12, 56, 14, 14, PresetColour(flow.colour[p], edited));
  DrawOutlinedText("SPEED", x + 12, 96, 10, 12, PresetColour(7, false));
  DrawMarkRow(x + 18, 122, 14, 8, flow.speedLevel[p], 5, edited, p);
  DrawOutlinedText("NORMA", x + 12, 150, 10, 12, PresetColour(7, false));
  // The preview asks BattleSquareCount about the same battleRights.count that BTdrawRights uses
  // for the round's squares.
  const int count = BattleSquareCount(battleRights.count[p]);
  for (int i = 0; i < count; ++i) {
    // The right-hand row is mirrored: its first face stands at x + 108 and the next at x + 89,
    // while the left-hand row runs from x + 20 to x + 39 and onwards.
    const float fx = p == 0 ? x + 20 + 19.0f * float(i) : x + 108 - 19.0f * float(i);
    Face(i + 1, fx, 186, 16, 1.0f);
  }
  // The side being set up says what its keys do; EXIT's line has no hint of its own.
  if (!edited) return;
  // The -1 stands for the missing line of EXIT. A new menu item needs its own case here, or it
  // falls through to -1 as well.
  const int line = flow.cursor == kBattleCursorStart    ? dicer_sheets::kHintStart
                   : flow.cursor == kBattleCursorSpeed  ? dicer_sheets::kHintSpeedLine
                   : flow.cursor == kBattleCursorSquares ? dicer_sheets::kHintNorma
                                                         : -1;
  DrawPanelHints(p, flow.colour[p], line, x, kHintsY, kHintSize);
}

void MenuDraw() {
  DrawCaption("BATTLE", 324, 4);
  static const char* const kItems[4] = {"START", "SPEED", "NORMA", "EXIT"};
  for (int i = 0; i < 4; ++i) {
    const bool current = flow.cursor == i;
    const float y = 80.0f + 36.0f * float(i);
    DrawOutlinedText(kItems[i], 196, y, 12, 14, current ? PresetColour(0, true) : PresetColour(7, false));
    if (current) DrawMarkCell(172, y, 16);
  }
  for (int p = 0; p < kBattlePlayers; ++p) PlayerPanel(p);
}

// ---- Round ------------------------------------------------------------------------------------

void CountdownDraw() {
  const int k = flow.countdown;
  if (k > kFadeFrom - kFadeFrames) {
    const float alpha = std::clamp(float(128 - (kFadeFrom - k) * 128 / kFadeFrames) / 128.0f, 0.0f, 1.0f);
    kitDrawFadeRect(0.0f, 0.0f, kKitScreenWidth, kKitScreenHeight, alpha);
  }
  // One blink lasts 30 frames and swings between 0.5 and 1, so the label never vanishes: countdown
  // 150 gives 1 and 135 gives 0.5.
  const float pulse = 0.75f + 0.25f * std::cos(float(k) * kPi / 15.0f);
  for (int p = 0; p < kBattlePlayers; ++p) {
    ColorF c = PresetColour(hudMode.playerColour[p], false);
    // Between consoles only the console's own player blinks.
    if (!BattleLinked() || p == BattleOwnSide()) c.a = pulse;
    DrawOutlinedText(Label(p), p == 0 ? 160.0f : 290.0f, 120, 14, 14, c);
  }
  // Between consoles the countdown's end waits for the partner's settings end, saying so.
  if (BattleLinked() && k == 0) {
    MessageUpdate();
    MessageDraw();
  }
}

void HudTexts() {
  const ColorF label = GreyColour(0.875f);
  DrawOutlinedText("INFO", 51, 6, 8, 10, label);
  DrawOutlinedText("INFO", 424, 6, 8, 10, label);
  DrawOutlinedText("TIME", 214, 6, 10, 12, label);
  // Clamped so that the clock stops at zero if the round's frames run past kBattleRoundFrames.
  DrawTimeMinSec(label, std::max(0, kBattleRoundFrames - flow.frames), 200, 22, 12, 16, 2);
  // The level is left out in a round without the computer, and while a replay plays, when
  // BTaddPrintGame draws the replay menu instead.
  if (flow.versus != 1 || (flow.replaying && roundPhase == 1)) return;
  DrawOutlinedText("COM", 300, 50, 8, 10, label);
  DrawOutlinedText("LV", 336, 50, 8, 10, label);
  if (com.level >= 5) DrawOutlinedText("MAX", 356, 50, 8, 10, PresetColour(5, true));
  else DrawOutlinedDigits(com.level, 1, 356, 50, 8, 10, label);
}

// The sums when the row did not decide: sums of two digits move left to fit.
void SumsDraw() {
  for (int p = 0; p < kBattlePlayers; ++p) {
    const int sum = BTownedSum(p);
    // The 12 pixels taken off here are given back in POINT's offset: for the left side the word
    // starts at 120 + 20 = 140 with one digit and at 108 + 32 = 140 with two, so it does not jump.
    const float x = (p == 0 ? 120.0f : 320.0f) - (sum > 9 ? 12.0f : 0.0f);
    const ColorF c = PresetColour(hudMode.playerColour[p], false);
    DrawOutlinedDigits(sum, sum > 9 ? 2 : 1, x, 150, 14, 18, c);
    DrawOutlinedText("POINT", x + (sum > 9 ? 32.0f : 20.0f), 154, 8, 10, c);
  }
}

void EndMenuDraw() {
  // The labels must keep the order of kBattleEndNext, kBattleEndReplay and kBattleEndExit, because
  // endCursor holds those values and marks the label by position.
  MenuPanel p{168, 180, 144, 84, 14, 11, flow.endCursor, 0, "", 0, 3, {"NEXT", "REPLAY", "EXIT"}, {}};
  DrawMenuPanel(p);
}

void ResultDraw() {
  const int n = flow.resultFrames;
  const bool winner = flow.result == kBattleWin1 || flow.result == kBattleWin2;
  // Darkens to half over 15 frames: nothing at frame 60, 0.5 from frame 75 on, where std::min
  // holds it. It comes before the banner so that only what was drawn earlier is darkened.
  if (winner && n >= kDimFrom) kitDrawFadeRect(0.0f, 0.0f, kKitScreenWidth, kKitScreenHeight, 0.5f * float(std::min(n, kDimUntil) - kDimFrom) / float(kDimUntil - kDimFrom));
  if (winner) DrawWinBanner(n, flow.result == kBattleWin1 ? 0 : 1);
  else if (flow.result == kBattleDraw) DrawCaption("DRAW", 200, 70);
  // This is asked apart from flow.result: a round can have a winner although no row was filled,
  // and then the sums are what explains the result.
  const int filled = BTfillWinner();
  if (filled == kBattleNoResult || filled == kBattleDraw) SumsDraw();
  // With a winner the series count and the end menu wait for frame 61, one frame after the dimming
  // starts. A draw has no such wait and shows them from frame 1.
  if (n < (winner ? kWinnerMenuFrame : 1)) return;
  if (flow.perfect && winner) DrawOutlinedText("PERFECT", 176, 110, 16, 18, PresetColour(5, true));
  DrawOutlinedDigits(flow.wins[0], flow.wins[0] > 9 ? 2 : 1, 170, 130, 16, 20, PresetColour(hudMode.playerColour[0], false));
  DrawOutlinedText("VS", 226, 132, 12, 16, GreyColour(0.9f));
  DrawOutlinedDigits(flow.wins[1], flow.wins[1] > 9 ? 2 : 1, 280, 130, 16, 20, PresetColour(hudMode.playerColour[1], false));
  // Between consoles there is no end menu: the message line says how to go back.
  if (!BattleLinked()) EndMenuDraw();
  MessageUpdate();
  MessageDraw();
}

void FlightsDraw() {
  for (const GainEffect& g : battleRights.gains) {
    // Face 0 marks a free slot. The test on totalFrames also keeps the division below from
    // dividing by zero.
    if (g.face == 0 || g.totalFrames <= 0) continue;
    // Runs from 0 at the start to 1 at the target: with 20 frames in all and 15 left it is 0.25.
    const float t = float(g.totalFrames - g.framesLeft) / float(g.totalFrames);
    const float x = g.start[0] + (g.target[0] - g.start[0]) * t, y = g.start[1] + (g.target[1] - g.start[1]) * t;
    // The sine is 0 at both ends, so a face leaves and lands at its normal size and is largest
    // halfway: 1.3 times, or 1.6 times for the last one, which is 28.8 pixels.
    const float swell = g.last ? 1.0f + 0.6f * std::sin(t * kPi) : 1.0f + 0.3f * std::sin(t * kPi);
    Face(g.face, x, y, kFaceSize * swell, 0.6f + 0.4f * t);
  }
}

void MarksDraw() {
  for (int p = 0; p < kBattlePlayers; ++p)
    for (int i = 0; i < kSquares; ++i) {
      const RemovalMark& m = battleRights.marks[p][i];
      if (m.framesLeft <= 0) continue;
      // Falls from 1 to 0 as the mark runs out, so the face fades away while it shrinks from 18
      // pixels towards 9.
      const float k = float(m.framesLeft) / float(kRemovalFrames);
      // Marks count from 0 but squares from 1, hence i + 1.
      Face(m.face, BattleSquareX(p, i + 1), kSquareY, kFaceSize * (0.5f + 0.5f * k), k);
    }
}

}  // namespace

void BTdrawRights() {
  for (int p = 0; p < kBattlePlayers; ++p) {
    // Of every 40 frames the frame is lit for 20 and grey for 20. Both sides use the same
    // frameCounter, so when both reach they blink together.
    const bool blink = battleRights.reach[p] != 0 && (frameCounter % kReachBlink) < kReachBlink / 2;
    // Squares count from 1. The second limit keeps the index within kSquares even if count is
    // larger.
    for (int i = 1; i <= battleRights.count[p] && i <= kSquares; ++i) {
      const float x = BattleSquareX(p, i);
      SquareFrame(p, x, kSquareY, blink);
      const int word = battleRights.square[p][i];
      // An empty or blocked square keeps its frame but gets no face.
      if (word <= 0 || word == kSquareBlocked) continue;
      // White, or while the player reaches a win pulsing in grey over 20 frames.
      const float phase = battleRights.reach[p] != 0 ? 1.0f + std::cos(float(frameCounter % 20) * kPi / 10.0f) : 2.0f;
      SheetDrawPulse(word, x, kSquareY, kFaceSize, phase);
    }
  }
  // Drawn after both rows, so that flying and fading faces lie over the frames instead of under
  // them.
  FlightsDraw();
  MarksDraw();
}

void BTaddPrintMenu(vlib::graphics::v2dBase*) {
  if (!GameIsRunning()) return;
  if (flow.menuFrames >= kMenuFirstFrame) MenuDraw();
  if (flow.menuFrames < kMessageFirstFrame) return;
  if (BattleLinked()) BattleLinkMenuDraw();
  MessageUpdate();
  MessageDraw();
}

void BTaddPrintGame(vlib::graphics::v2dBase*) {
  if (!GameIsRunning()) return;
  EndScreenDim();
  // Phases 32 and 2048 both show the result. In them the HUD stays up even when BThudVisible says
  // no, but HudTexts is then left out.
  const bool result = roundPhase == 32 || roundPhase == 2048;
  if (BThudVisible() || result) HudShow();
  else HudHide();
  if (BThudVisible()) HudTexts();
  if (roundPhase == 4) CountdownDraw();
  if (result) ResultDraw();
  if (flow.replaying && roundPhase == 1) DrawReplayMenu(360, 200, flow.frames);
}
