// PUZZLE's 2D screens: the stage-select panel with its stage list, the panel's slide into the
// in-round layout while a stage starts, the ready phase's "STAGE" caption and the in-round
// display (steps left, record, hint, step gauge). All of it is drawn afresh each frame from the
// PUZZLE state and walker 0's steps.
#include <cmath>
#include <cstdio>

#include "engine/graphics/v2dbase.h"
#include "engine/kit/kitsheet.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/modes/puzzle_mode.h"
#include "games/dicer/play/camera.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/puzzle/puzzle.h"
#include "games/dicer/screens/font.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/screens/windows.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kFadeInFrames = 25;     // frames the select screen lifts its dim over
constexpr int kPanelFirstFrame = 3;   // frames before the panel shows
constexpr int kMessageFirstFrame = 26;
constexpr int kPhasePlay = 1, kPhaseReady = 4;  // roundPhase bits of a running round
constexpr int kRestFrames = 13;       // frames of the start countdown the layout moves over
constexpr int kEntranceFrames = 60;
constexpr int kListRows = 5;
constexpr int kCellArrowUp = 5, kCellArrowDown = 6, kCellUsedA = 14, kCellUsedB = 15, kCellMarkA = 16,
              kCellMarkB = 17, kCellExit = 42, kCellCleared = 47;
constexpr int kGlyphTimes = 88, kGlyphDash = 90, kGlyphApostrophe = 96;
constexpr int kFirstFaceCell = 28;  // common sheet 0: the die faces 1 to 6
constexpr float kFrame = 15.0f;     // pixels: a window's corner

const ColorF kPink{0.992188f, 0.765625f, 0.914062f, 1.0f};
const ColorF kYellow{0.984375f, 0.925781f, 0.0078125f, 1.0f};
const ColorF kGreyNumber{0.449219f, 0.449219f, 0.449219f, 1.0f};
const ColorF kBlackMark{0.0f, 0.0f, 0.0f, 1.0f};
const ColorF kOuterBox{0.2f, 0.2f, 0.8f, 0.7f};
const ColorF kInnerBox{0.05f, 0.05f, 0.25f, 0.8f};
const float kDarkClear[4] = {0.1f, 0.1f, 0.2f, 1.0f};

ColorF labelColour;  // the titles' colour of this frame

vlibPictureSheet* Sheet() { return modeRecord != nullptr ? modeRecord->sheetB : nullptr; }

void Cell(int cell, const ColorF& c, float x, float y, float w, float h) {
  if (Sheet() != nullptr) vlibPictureSheet::DrawCellSized(Sheet(), cell, &c.r, 0, x, y, w, h);
}

void Number(int value, float x, float y, float w, float h, const ColorF& c) {
  DrawFontNumber(RectF{x, y, w, h}, c, value, true, 2.0f);
}

// Right-aligned on its last digit at x.
void NumberRight(int value, float x, float y, const ColorF& c) {
  Number(value, x - 12.0f * float(DigitCount(value) - 1), y, 24, 14, c);
}

bool FixedSet() { return puzzle.set == 0; }

int ResultOf(int stage) {
  if (FixedSet()) return stage >= 1 && stage <= kPuzzleStages ? puzzle.fixedResults[stage - 1] : 0;
  return stage >= 1 && stage <= kTodayStages ? puzzle.todayResults[stage - 1] : 0;
}

float Lerp(float from, float to, float l) { return from + (to - from) * l; }

// The best result: nothing before a clear, the step total for a clear with no step left, and
// the steps used in pink for a clear with k steps left.
void DrawRecord(float dy) {
  DrawOutlinedText("RECORD", 8, 208 - dy, 16, 10, labelColour);
  const int r = puzzle.shownResult;
  if (r == 0) return;
  NumberRight(r == 2 ? puzzle.stepTotal : puzzle.stepTotal + r, 20, 224 - dy, r < 0 ? kPink : labelColour);
}

void DrawHint(float x, float y) {
  if (!FixedSet() || puzzle.hintFace <= 0) return;
  ColorF pulse;
  ColorPulse(pulse);
  if (commonSheets[0] != nullptr)
    vlibPictureSheet::DrawCellSized(commonSheets[0], kFirstFaceCell + puzzle.hintFace - 1, &pulse.r, 0, x, y, 24, 24);
  DrawFontGlyph(RectF{x + 20, y - 5, 16, 10}, labelColour, kGlyphTimes);
  Number(puzzle.hintCount, x + 44, y - 5, 16, 10, labelColour);
}

void DrawSetLabel(float a) {
  if (FixedSet()) {
    Number(puzzle.listTop, a + 324, 40, 16, 10, labelColour);
    const float x = a + 324 + 16.0f * float(DigitCount(puzzle.listTop)) + 4;
    DrawFontGlyph(RectF{x, 40, 16, 10}, labelColour, kGlyphDash);
    Number(puzzle.listTop + 19, x + 20, 40, 16, 10, labelColour);
  } else {
    DrawOutlinedText("TODAY", a + 324, 40, 16, 10, labelColour);
    DrawFontGlyph(RectF{a + 324 + 5 * 18, 40, 16, 10}, labelColour, kGlyphApostrophe);
    DrawOutlinedText("S", a + 324 + 6 * 18, 40, 16, 10, labelColour);
  }
}

// A stage's number in the list: cleared ones yellow (no step left) or pink over a pulsing mark,
// the selected one pulsing, the rest grey.
constexpr float kListGlyphWidth = 13;  // pixels

void DrawListNumber(int stage, float x, float y) {
  const int r = ResultOf(stage);
  if (r < 0) {
    const float size = 16.0f * (std::sin(2 * kPi * float((stage + frameCounter) % 90) / 90) * 0.5f + 1.7f);
    Cell(kCellCleared, kBlackMark, x + 8 - size / 2, y + 6 - size / 2, size, size);
    const float inner = size - 1.6f;
    Cell(kCellCleared, kYellow, x + 8 - inner / 2, y + 6 - inner / 2, inner, inner);
  }
  ColorF c = r < 0 ? kPink : r > 0 ? kYellow : kGreyNumber;
  if (stage == puzzle.stage && r == 0) ColorPulse(c);
  // Glyphs narrow enough that two numbers of a row keep a gap and 100 stays inside the list's box.
  DrawFontNumber(RectF{stage >= 100 ? x + 2 : x, y - 3, kListGlyphWidth, 20}, c, stage, true, 0.0f);
}

void DrawStageList(float a, float b) {
  DrawWindowFrame(RectF{a + 288, 32, 184, 216}, kOuterBox, kFrame);
  DrawWindowFrame(RectF{b + 296, 64, 168, 144}, kInnerBox, kFrame);
  Cell(kCellExit, labelColour, a + 296, 217, 16, 16);
  DrawOutlinedText("EXIT", a + 318, 220, 10, 10, labelColour);
  DrawSetLabel(b);
  const bool fixed = FixedSet();
  const int columns = fixed ? 4 : 2;
  const int first = fixed ? puzzle.listTop : 1;
  for (int row = 0; row < kListRows; ++row)
    for (int column = 0; column < columns; ++column) {
      const int stage = first + row * columns + column;
      if (stage > puzzle.stageCount) continue;
      DrawListNumber(stage, 40.0f * float(column) + 304 + b, 24.0f * float(row) + 83);
    }
  if (!fixed) return;
  const float bob = 3.0f * std::sin(2 * kPi * float(frameCounter % 30) / 30);
  if (puzzle.listTop > 4) Cell(kCellArrowUp, labelColour, b + 372, 66 + bob, 16, 16);
  if (puzzle.listTop + columns * kListRows <= puzzle.stageCount) Cell(kCellArrowDown, labelColour, b + 372, 190 - bob, 16, 16);
}

// The elements both layouts share, at the list's slide offsets; the moving ones at l (0 the
// select layout, 1 the in-round one).
void DrawPanel(const float* off, float l) {
  const float a = off[0], b = off[1];
  DrawOutlinedText("PUZZLE", 300, 8 - b, 26, 15, labelColour);
  DrawOutlinedText("STAGE SELECT", 56, 16 - b, 16, 10, labelColour);
  const float dy = l > 0.0f ? 0.0f : b;
  DrawOutlinedText("STAGE", Lerp(200, 8, l), Lerp(172, 152, l) - dy, 16, 10, labelColour);
  const float numberX = Lerp(puzzle.stage < 100 ? 232 + 18 : 232, 24, l);
  Number(puzzle.stage, numberX, Lerp(188, 176, l) - dy, 16, 10, labelColour);
  DrawHint(Lerp(220, 24, l), Lerp(217, 212, l) - dy);
  DrawOutlinedText("STEP", Lerp(8, 400, l), Lerp(168, 208, l) - dy, 16, 10, labelColour);
  NumberRight(walkers[0].stepsLeft, Lerp(20, 420, l), Lerp(184, 224, l) - dy, labelColour);
  DrawRecord(b);
  DrawStageList(a, b);
}

}  // namespace

void PZdrawSelectPanel(int n) {
  float off[2];
  ListSlideOffsets(2, n, off, 2, 6);
  const bool flash = n == 10 || n == 15;
  if (flash) sePlay(70);
  ColorSetPreset(labelColour, 5, false, flash ? 1.1f : 1.0f, 1.0f);
  DrawPanel(off, 0.0f);
}

void PZdrawPlayPanel(int s) {
  float off[2];
  ListSlideOffsets(2, s, off, 2, 6);
  ColorSetPreset(labelColour, 5, false, 1.0f, 1.0f);
  const float l = s <= kRestFrames ? float(kRestFrames - s) / kRestFrames : 0.0f;
  DrawPanel(off, l);
  // The eye moves with the layout; the end of a round has its own camera moves.
  const bool ending = gameState != kStateSubMenu && !(roundPhase & (kPhasePlay | kPhaseReady));
  if (!ending) CameraSlideEye(kPuzzleSelectPreset, modeRecords[kModePuzzle].cameraPreset, l);
}

void PZdrawStepGauge(int entrance) {
  const int total = puzzle.stepTotal;
  const int shown = entrance > 0 ? total * (kEntranceFrames - entrance) / kEntranceFrames : total;
  const int used = total - walkers[0].stepsLeft;
  for (int i = 0; i < shown && i < kPuzzleMaxSteps; ++i) {
    const int group = i / 10, pair = i % 10 / 2;
    const bool second = (i & 1) != 0;
    const float x = group == 0 ? (second ? 436 : 452) : (second ? 396 : 412);
    const float y = float(32 * pair) + (group == 0 ? (second ? 32 : 16) : (second ? 40 : 24));
    Cell(second ? kCellMarkB : kCellMarkA, ColorF{1, 1, 1, 1}, x, y, 16, 24);
    if (i < used) Cell(second ? kCellUsedB : kCellUsedA, ColorF{1, 1, 1, 1}, x, y, 16, 24);
  }
}

void PZstageCaption(int k) {
  static const float kSlide[] = {304, 288, 256, 224, 192, 160, 128, 96, 64, 32, 7, 1, 0};
  constexpr int kEntries = int(sizeof kSlide / sizeof kSlide[0]);
  if (k < 1) return;
  if (k == 28) sePlay(76);
  const auto entry = [&](int i) { return i >= 0 && i < kEntries ? kSlide[i] : 0.0f; };
  const float offset = k >= 30 ? entry(42 - k) : k >= 14 ? 0.0f : -entry(k);
  ColorF c;
  ColorSetPreset(c, 5, false, 1.0f, 1.0f);
  DrawOutlinedText("STAGE", offset + 80, 118, 36, 36, c);
  DrawFontNumber(RectF{offset + 280, 118, 36, 36}, c, puzzle.stage, true, 4.0f);
}

void PZselectOverlay(vlib::graphics::v2dBase*) {
  if (!GameIsRunning()) return;
  const int n = puzzleFlow.selectFrames;
  if (n < kFadeInFrames) {
    kitColorRect dim{0, 0, kKitScreenWidth, kKitScreenHeight, {kDarkClear[0], kDarkClear[1], kDarkClear[2], 1}};
    DrawRectAlpha(&dim, float(kFadeInFrames - n) / kFadeInFrames);
  }
  if (n >= kPanelFirstFrame) PZdrawSelectPanel(n);
  if (n >= kMessageFirstFrame) {
    MessageUpdate();
    MessageDraw();
  }
}

void PZstartOverlay(vlib::graphics::v2dBase*) {
  PZdrawPlayPanel(puzzleFlow.startCountdown);
  MessageUpdate();
  MessageDraw();
}

void PZroundOverlay(vlib::graphics::v2dBase*) {
  if (!GameIsRunning()) return;
  EndScreenDim();
  PZdrawPlayPanel(0);
  if (roundPhase & 4) {
    PZstageCaption(puzzleFlow.caption);
    PZdrawStepGauge(puzzleFlow.entrance);
  }
  if (!(roundPhase & (1 | 2 | 32))) return;
  HudShow();
  DrawOutlinedText("INFO", 24, 84, 12, 7, ColorF{0.875f, 0.875f, 0.875f, 1.0f});
  PZdrawStepGauge(0);
}
