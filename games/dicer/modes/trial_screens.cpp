// TRIAL's 2D screens: the TRIAL menu (caption, item panels, player 1's character panel with its
// SPEED marks), the ranking pages, the ready fade, the in-round HUD texts (TIME or LEVEL, SCORE,
// CHAIN with its flash, the level-up caption), and the result steps: the result panels with their
// roll-up, the rankings with the name entry and the result menu. Drawn afresh each frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/kit/kitsheet.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/app/services.h"
#include "games/dicer/field/field.h"
#include "games/dicer/modes/trial_mode.h"
#include "games/dicer/net/trial_link.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/save/dicer_mc.h"
#include "games/dicer/screens/font.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/sheet_tables.h"
#include "games/dicer/screens/sheets.h"
#include "games/dicer/screens/windows.h"
#include "platform/kernel/log.h"

namespace {

// The draw code also writes this shared state: the caption and chain flash timers, the ranking
// page's frame count, the rolled-up values and the rolling flag all advance while drawing. Drawing
// a screen twice in one frame would therefore run them at double speed. The sub-screen, result
// step and ready counters are only read here, so their owner has to step them.
TrialFlow& flow = trialFlow;

constexpr float kPi = 3.14159265f;
constexpr int kMenuFirstFrame = 3, kMessageFirstFrame = 27;  // frames of a sub-screen
// Both count from a panel's own start, not from the start of the result screen: TRresultDraw
// subtracts 69 frames and 5 more per panel before passing the frame on.
constexpr int kRollStart = 10, kRollFinal = 300;             // frames of a result panel
constexpr int kBadgeFrame = 60, kResultMessageFrame = 80, kRankingMessageFrame = 66, kMenuFrame = 61;
constexpr int kCountdownFadeFrom = 90, kCountdownFadeFrames = 30;
constexpr int kCharacterCells = 5;  // the mode's first sheet: one walker picture per colour
constexpr float kReplayCaptionX = 360, kReplayCaptionY = 200;  // pixels
// The result menu's banner strip: 20 pairs of cells 42 and 43 of the mode's second sheet across the
// screen behind the GAME OVER badge, closed by cell 46.
constexpr int kBannerPairs = 20;
constexpr float kBannerCell = 12, kBannerHeight = 32, kBannerY = 24, kGameOverY = 24;  // pixels
constexpr float kBadgeX = 28, kBadgeY = 196;  // pixels: behind NEW RECORD! and RANK IN!
constexpr float kResultFrameX = 336, kResultFrameY = 96, kResultFrameW = 104, kResultFrameH = 140;  // pixels

// ---- Menu -------------------------------------------------------------------------------------

struct ItemPanel {
  // The text offsets are relative to the panel's corner. MenuPanelsDraw halves textW when drawing,
  // so STANDARD's 26 gives letters 13 pixels wide.
  float x, y, w, h;
  const char* label;
  float textW, textH, offsetX, offsetY;
};
// The index is also the cursor value, kTrialCursorStandard or kTrialCursorLimited, so the order
// must match those two.
const ItemPanel kRulePanels[2] = {{88, 40, 304, 48, "STANDARD", 26, 17, 49, 16},
                                  {88, 92, 304, 48, "LIMITED", 23, 15, 79, 17}};
const char* const kListItems[] = {"RANKING", "EXIT"};
// Runs parallel to kListItems and turns a list row into its cursor value. The values are not
// consecutive: kTrialCursorReplay lies between them and has no row here.
const int kListCursors[] = {kTrialCursorRanking, kTrialCursorExit};

constexpr int kPlayer2Cells = 5, kStandInCell = 10;  // the mode's first sheet: player 2's pictures, the stand-in's
constexpr float kHintsY = 230, kHintSize = 18;         // pixels: between the marks and the message line

// A character panel: player 1's on the left, player 2's (or the stand-in) on the right, each off
// its place by its slide. A player's panel shows its SPEED while the round is being set up, its
// marks pulsing where this console sets them: every panel on one console, only the own one once
// the partner is confirmed on two.
void CharacterPanel(int panel, int players) {
  // The panel is skipped while the mode's record or first sheet is absent, since its picture comes
  // from there.
  if (modeRecord == nullptr || modeRecord->sheetA == nullptr) return;
  const float slide = PanelSlideOffset(flow.panelSlide[panel]);
  // The slide is subtracted on the left and added on the right, so both sides leave by their
  // nearer screen edge. Fully out, at 256, player 1's panel stands at x = -248 and the other at
  // 600.
  const float x = panel == 0 ? 8.0f - slide : 344.0f + slide;
  const int cell = panel == 0   ? std::clamp(flow.colour[0], 0, kCharacterCells - 1)
                   : panel == 1 ? kPlayer2Cells + std::clamp(flow.colour[1], 0, kCharacterCells - 1)
                                : kStandInCell;
  vlibPictureSheet::DrawCell(modeRecord->sheetA, cell, 0, x, 60.0f);
  if (!flow.startConfirm || panel >= players || panel >= kTrialPlayers) return;
  const bool active = !TrialLinked() || (panel == TrialOwnPlayer() && TrialPartnerConfirmed());
  DrawOutlinedText("SPEED", x + 4, 200, 10, 12, PresetColour(7, false));
  // The speeds within the cap are open rings, those above it grey.
  DrawMarkRow(x + 10, 222, 12, 2, flow.speedLevel[panel], kSpeedLevels - 1 - flow.speedCap[panel], active, panel);
  if (active) DrawPanelHints(panel, flow.colour[panel], dicer_sheets::kHintSpeedLine, x, kHintsY, kHintSize);
}

// One slide offset is shared out per row: 0 moves the window, 1 and 2 the rule panels, 3 the list.
// The caption takes offset 3 with its sign reversed, so it moves against the list.
void MenuPanelsDraw(int n) {
  float rows[4];
  MenuSlideOffsets(4, n, rows);
  DrawCaption("TRIAL", 324, 4 - rows[3]);
  RowSlideCues(n, 3);
  DrawWindowFrame(RectF{80, 32 + rows[0], 320, 188}, GreyColour(0.8125f), 15.0f);
  for (int i = 0; i < 2; ++i) {
    const ItemPanel& p = kRulePanels[i];
    const bool current = flow.homeCursor == i;
    const float y = p.y + rows[1 + i];
    DrawWindowFrame(RectF{p.x, y, p.w, p.h}, GreyColour(current ? 0.9375f : 0.625f), 8.0f);
    // Steady while the start is confirmed, and between consoles until the partner is.
    const bool pulse = !flow.startConfirm && (!TrialLinked() || TrialPartnerConfirmed());
    const ColorF c = current ? PresetColour(0, pulse) : PresetColour(7, false);
    DrawOutlinedText(p.label, p.x + p.offsetX, y + p.offsetY, p.textW * 0.5f, p.textH, c);
  }
  for (int i = 0; i < 2; ++i) {
    const bool current = flow.homeCursor == kListCursors[i];
    const float y = 152.0f + 28.0f * float(i) + rows[3];
    const ColorF c = flow.startConfirm ? PresetColour(5, false) : current ? PresetColour(0, true) : PresetColour(7, false);
    DrawOutlinedText(kListItems[i], 184, y, 14, 14, c);
    if (current) DrawMarkCell(160, y, 16);
  }
  // Drawn after the list and before the characters, so a confirmed start dims RANKING and EXIT but
  // leaves the character panels at full strength.
  if (flow.startConfirm) kitDrawFadeRect(88, 148, 304, 64, 0.5f);
  const int players = TrialPlayers();
  CharacterPanel(0, players);
  if (!TrialLinked()) CharacterPanel(2, players);
  CharacterPanel(1, players);
}

// ---- Rankings ---------------------------------------------------------------------------------

const char* const kRuleNames[2] = {"STANDARD", "LIMITED"};

// A category packs rule and player count: category / 2 is the rule and category % 2 the players
// less one, so 3 is LIMITED 2P.
void RankingHeader(int category, int n) {
  DrawOutlinedText("RANKING", 24, 12, 16, 16, PresetColour(5, false));
  DrawOutlinedText(kRuleNames[category / 2], 170, 14, 12, 13, PresetColour(7, false));
  // The 1P or 2P tag waits 60 pixels to the right until frame 34, then closes in over nine frames:
  // at 37 it is 60 * 6 / 9 = 40 pixels off. TRrankingDraw passes its frame less 21, so this runs
  // from its frame 55 to 64.
  const float slide = n < 34 ? 60.0f : n < 43 ? 60.0f * float(43 - n) / 9.0f : 0.0f;
  DrawOutlinedText(category % 2 == 0 ? "1P" : "2P", 400 + slide, 14, 14, 14, PresetColour(0, false));
}

void RankingRow(const RankingEntry& e, int place, float y, bool limited, bool withName, bool highlight, int n) {
  // Only the low two bits of the mark choose the colour, and only on the result rankings. The
  // menu's pages pass highlight as false and show marked entries like the rest.
  const int mark = highlight ? e.mark & 3 : 0;
  const ColorF c = mark == 1 ? PresetColour(0, true) : mark == 2 ? PresetColour(5, true) : PresetColour(7, false);
  // Rows come in from the right one after another, each five frames behind the one above. Place 1
  // is 480 pixels off at frame 5 and home at 17; place 2 follows from 10 to 22. Nothing limits the
  // offset upward, so an earlier frame only puts the row further out.
  const float slide = std::max(0.0f, 480.0f - 40.0f * float(n - 5 * place));
  DrawOutlinedDigits(place, 1, 32 + slide, y, 12, 14, c);
  if (limited) {
    DrawOutlinedDigits(e.score, 7, 64 + slide, y, 12, 14, c);
    DrawOutlinedDigits(e.bestChain, 3, 200 + slide, y, 12, 14, c);
  } else {
    DrawOutlinedDigits(e.score, 8, 64 + slide, y, 12, 14, c);
    char value[4];
    ValueText(e.score, e.bestChain, e.bestLink, value);
    DrawOutlinedText(value, 176 + slide, y, 12, 14, c);
    DrawOutlinedDigits(e.level, e.level >= 100 ? 3 : 2, 240 + slide, y, 12, 14, c);
  }
  // The row being named leaves its name column empty, because the name entry is drawn in that
  // spot. With no target, nameTarget is kRankingRows, which no place - 1 reaches.
  const bool naming = nameEntry.active && highlight && flow.nameTarget == place - 1;
  if (withName && !naming) DrawOutlinedText(e.name, 320 + slide, y, 12, 14, c);
}

void RankingTableDraw(const RankingTable& t, int category, bool today, bool highlight, int n, float top) {
  const bool limited = category / 2 == kRuleLimited;
  DrawOutlinedText(today ? "TODAY'S RANKING" : "TOTAL RANKING", 24, top, 10, 12, PresetColour(5, false));
  DrawOutlinedText("SCORE", 64, top + 16, 8, 10, PresetColour(7, false));
  if (limited) {
    DrawOutlinedText("CHAIN", 200, top + 16, 8, 10, PresetColour(7, false));
  } else {
    DrawOutlinedText("VALUE", 176, top + 16, 8, 10, PresetColour(7, false));
    DrawOutlinedText("LEVEL", 240, top + 16, 8, 10, PresetColour(7, false));
  }
  if (!today) DrawOutlinedText("NAME", 320, top + 16, 8, 10, PresetColour(7, false));
  const int rows = today ? 3 : kRankingRows;
  // Place is the index plus one in both tables, so equal places of TOTAL and TODAY'S slide in on
  // the same frames.
  for (int i = 0; i < rows; ++i)
    RankingRow(t[i], i + 1, top + 32 + 18.0f * float(i), limited, !today, highlight, n);
}

// ---- Round ------------------------------------------------------------------------------------

void ScoreRollUpdate() {
  // Scores move only during play in round phase 1, so the shown score holds still in any other
  // state.
  if (gameState != kStatePlay || roundPhase != 1) return;
  const int max = TrialScoreMax(flow.rule == kRuleLimited);
  for (int p = 0; p < TrialRoundPlayers(); ++p) {
    // This writes the limit back into the walker's own score, not just the display, so later
    // readers get the capped value.
    walkers[p].score = std::clamp(walkers[p].score, 0, max);
    // The shown score closes in on the real one by a step per frame. The clamp holds it to the
    // same range as the score.
    flow.shownScore[p] = std::clamp(flow.shownScore[p] + ScoreRollStep(flow.shownScore[p], walkers[p].score), 0, max);
  }
}

void MusicFollows() {
  int& music = fieldContext.musicState;
  // The state works as a one-time request: 1 starts a tune and becomes 2, 5 starts another and
  // becomes 0. Without the write-back the tune would be started again every frame.
  if (music == 1) bgmPlay(9), music = 2;
  if (music == 5) bgmPlay(6), music = 0;
}

// The counter is both timer and position: the text stands at y = counter + 60, so it rises a pixel
// per frame as the counter falls. The flash swings between 0 and 0.25 once every 60 frames.
void LevelCaptionDraw() {
  if (flow.levelCaption <= 0) return;
  char text[16];
  std::snprintf(text, sizeof text, "LEVEL %d", flow.level);
  FontFlashSet((32.0f * std::sin(2.0f * kPi * float(flow.levelCaption) / 60.0f) + 32.0f) / 256.0f);
  DrawFontStringCentered(RectF{0, float(flow.levelCaption) + 60.0f, 20, 16}, GreyColour(0.875f), text, true, 2.0f);
  // The flash is font state and not part of the draw call, so it has to be cleared or later texts
  // would be drawn with it.
  FontFlashClear();
  // Counts down only in the play state, so the caption stands still when play is halted.
  if (gameState == kStatePlay) --flow.levelCaption;
}

void ChainDraw() {
  DrawOutlinedText("CHAIN", 20, 84, 10, 12, PresetColour(5, false));
  const int f = flow.chainFlash[0];
  // A flash of 60 frames enlarges the digits by 30 percent, from 12 by 16 to 15.6 by 20.8 pixels,
  // shrinking back as it runs out.
  const float grow = 1.0f + 0.3f * float(f) / 60.0f;
  const float w = 12.0f * grow, h = 16.0f * grow;
  ColorF c = PresetColour(std::clamp(flow.colour[0], 0, 4), false);
  c.r *= 0.625f, c.g *= 0.625f, c.b *= 0.625f;
  if (f > 0) FontFlashSet(float(f) / 480.0f);
  // Half the growth of three digits is taken off x and half the height's growth off y, so the
  // number swells around its centre. At 60 frames that is 5.4 pixels left and 2.4 up.
  DrawOutlinedDigits(walkers[0].chain, 3, 84 - (w - 12.0f) * 1.5f, 82 - (h - 16.0f) * 0.5f, w, h, c);
  FontFlashClear();
  if (f > 0 && gameState == kStatePlay) --flow.chainFlash[0];
}

void ReadyFade() {
  const int k = flow.readyCountdown;
  // The fade covers counts 90 to 60: alpha is 1 at 90, 0.5 at 75 and 0 at 60. Below that the
  // formula would go negative, hence the early return.
  if (k <= 59) return;
  const float alpha = float(128 - (kCountdownFadeFrom - k) * 128 / kCountdownFadeFrames) / 128.0f;
  kitDrawFadeRect(0.0f, 0.0f, kKitScreenWidth, kKitScreenHeight, alpha);
}

// ---- Results ----------------------------------------------------------------------------------

struct ResultPanel {
  // A panel of zero width or height is an empty slot. The valueKind numbers are also the ones
  // PanelValue passes to TrialRetStatus, so they cannot be renumbered here alone.
  float x, y, w, h;
  int style;  // 2 window, 3 tab left, 4 tab right
  float brightness;
  int valueKind;  // 0 none, 1 level, 2 play time, 3 score
  float textX, textY;
  const char* label;
};
// The first index is whether the rule is LIMITED. All panels reach down to y = 240 and are drawn
// in order, each covering the lower part of the one before, so the order decides what stays
// visible. LIMITED has no LEVEL and fills its fourth slot with an empty panel.
const ResultPanel kResultPanels[2][4] = {
    {{32, 32, 416, 208, 2, 0.8125f, 0, 312, 16, "RESULT"},
     {32, 48, 416, 192, 3, 0.625f, 1, 16, 8, "LEVEL"},
     {32, 80, 416, 160, 4, 0.8125f, 3, 320, 7, "SCORE"},
     {32, 128, 416, 112, 2, 0.625f, 2, 8, 4, "PLAY TIME"}},
    {{32, 32, 416, 208, 2, 0.8125f, 0, 312, 16, "RESULT"},
     {32, 56, 416, 184, 3, 0.625f, 3, 16, 7, "SCORE"},
     {32, 120, 416, 120, 2, 0.8125f, 2, 10, 12, "PLAY TIME"},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr}},
};

// Shows 0 up to frame 0, which also clears the last round's value, holds until frame 10, then
// steps towards the target and jumps to it at 300 whatever is left. The rolling flag is raised
// whenever the value is not there yet, including during the wait.
int Roll(int& shown, int target, int n) {
  if (n <= 0) shown = 0;
  else if (n >= kRollFinal) shown = target;
  else if (n > kRollStart) shown += ScoreRollStep(shown, target);
  if (shown != target) flow.rolling = true;
  return shown;
}

void PanelValue(const ResultPanel& p, int n, float x, float y) {
  const TrialRoundValues v = TrialValues();
  const ColorF c = GreyColour(0.875f);
  if (p.valueKind == 1) {
    // The level is held to 1 to 100 before rolling, so the roll ends on the limited value and the
    // rolling flag can drop.
    const int level = Roll(flow.shownLevel, std::clamp(TrialRetStatus(1, v), 1, 100), n);
    DrawOutlinedDigits(level, level >= 100 ? 3 : 2, x + 140, y + 8, 24, 28, c);
  } else if (p.valueKind == 3) {
    DrawOutlinedDigits(Roll(flow.shownResultScore, TrialRetStatus(3, v), n), flow.scoreDigits, x + 100, y + 8, 24, 28, c);
  } else if (p.valueKind == 2) {
    // Play time is shown at its full value at once and never raises the rolling flag.
    if (flow.rule == kRuleLimited) DrawTimeMinSec(c, TrialRetStatus(2, v), x + 160, y + 6, 14, 18, 2);
    else DrawTimeHourMinSec(c, TrialRetStatus(2, v), x + 160, y + 6, 14, 18, 2);
  }
}

void PanelDraw(const ResultPanel& p, int n, float dy) {
  // Leaves before PanelValue, so an empty slot neither draws nor rolls anything.
  if (p.w == 0 || p.h == 0) return;
  const RectF r{p.x, p.y + dy, p.w, p.h};
  if (p.style == 3 || p.style == 4) DrawTabWindow(r, p.style == 4, GreyColour(p.brightness), 96, 16, 8.0f);
  else DrawWindowFrame(r, GreyColour(p.brightness), 8.0f);
  DrawOutlinedText(p.label, p.x + p.textX, p.y + dy + p.textY, 10, 12, PresetColour(7, false));
  PanelValue(p, n, p.x, p.y + dy + 12);
}

// A player's result box: its frame with its character (the speed level) behind, MAX CHAIN, in
// STANDARD the VALUE grades, and its player label in its colour. One player has the box on the
// right; two have theirs side by side, player 1's to the left.
constexpr float kBoxX = 300, kBoxY = 176, kTwoBoxStep = 136;  // pixels
constexpr int kBoxFrame[kTrialPlayers] = {35, 40};             // frames of the result screen

void PlayerBox(int player, int players) {
  const TrialBoxValues b = TrialBoxOf(player);
  // Only player 1 of two moves left, to x = 164. That is the place FaceCounts uses, which is why
  // the counts are drawn for one player only.
  const float shift = players == 2 && player == 0 ? kTwoBoxStep : 0.0f;
  const float x = kBoxX - shift, y = kBoxY;
  DrawResultFrame(player, std::clamp(flow.speedLevel[player], 0, kSpeedLevels - 1), kResultFrameX - shift, kResultFrameY,
                  kResultFrameW, kResultFrameH);
  DrawOutlinedText("MAX", x, y, 8, 10, PresetColour(7, false));
  DrawOutlinedText("CHAIN", x, y + 12, 8, 10, PresetColour(7, false));
  DrawOutlinedDigits(b.bestChain, 3, x + 60, y + 2, 14, 18, GreyColour(0.875f));
  if (flow.rule == kRuleStandard) {
    char value[4];
    ValueText(b.score, b.bestChain, b.bestLink, value);
    DrawOutlinedText("VALUE", x, y + 36, 8, 10, PresetColour(7, false));
    DrawOutlinedText(value, x + 60, y + 34, 14, 16, PresetColour(0, false));
  }
  DrawOutlinedText(player == 0 ? "1P" : "2P", x + 110, y, 12, 14, PresetColour(std::clamp(flow.colour[player], 0, 4), false));
}

// The one-player box also counts the vanished dice, where a second player's box would stand: each
// face's count in two columns of three, a separator line, then the TOTAL. Counts beyond four
// digits show 9999.
constexpr float kFaceX = 164, kFaceY = 174, kFaceColumn = 68, kFaceRow = 16, kFaceIcon = 14;  // pixels
constexpr int kFirstFaceCell = 28;  // common sheet 0: the die faces 1 to 6
constexpr int kShownCountMax = 9999;

// Faces fill the columns downwards: 1 to 3 at x = 164 and 4 to 6 at x = 232, on rows 174, 190 and
// 206. The separator follows at 223. Without the common sheet the icons are missing but the counts
// still appear.
void FaceCounts() {
  const ColorF c = GreyColour(0.875f);
  for (int face = 0; face < 6; ++face) {
    const float x = kFaceX + kFaceColumn * float(face / 3), y = kFaceY + kFaceRow * float(face % 3);
    if (commonSheets[0] != nullptr)
      vlibPictureSheet::DrawCellSized(commonSheets[0], kFirstFaceCell + face, kitWhite, 0, x, y, kFaceIcon, kFaceIcon);
    DrawOutlinedDigits(std::clamp(walkers[0].vanishedFace[face], 0, kShownCountMax), 4, x + 18, y, 9, 13, c);
  }
  const float lineY = kFaceY + 3 * kFaceRow + 1;
  kitDrawRect(&c.r, 0, kFaceX, lineY, 2 * kFaceColumn - 8, 2);
  DrawOutlinedText("TOTAL", kFaceX, lineY + 5, 8, 10, PresetColour(7, false));
  DrawOutlinedDigits(std::clamp(walkers[0].vanished, 0, kShownCountMax), 4, kFaceX + 86, lineY + 4, 9, 13, c);
}

void PlayerBoxes(int n) {
  const int players = TrialRoundPlayers();
  for (int p = 0; p < players; ++p) {
    // The cue needs the exact frame while the box needs that frame or later, so a skipped frame
    // would lose the sound but not the box.
    if (n == kBoxFrame[p]) sePlay(69);
    if (n >= kBoxFrame[p]) PlayerBox(p, players);
  }
  if (players == 1 && n >= kBoxFrame[0]) FaceCounts();
}

void BannerStrip() {
  vlibPictureSheet* sheet = modeRecord != nullptr ? modeRecord->sheetB : nullptr;
  for (int i = 0; i < kBannerPairs; ++i) {
    const float x = 2 * kBannerCell * float(i);
    vlibPictureSheet::DrawCellSized(sheet, 42, kitWhite, 0, x, kBannerY, kBannerCell, kBannerHeight);
    vlibPictureSheet::DrawCellSized(sheet, 43, kitWhite, 0, x + kBannerCell, kBannerY, kBannerCell, kBannerHeight);
  }
  // Twenty pairs of 24 pixels fill 480, so this cell lands at x = 468, over the last cell 43, and
  // must be drawn after the loop.
  vlibPictureSheet::DrawCellSized(sheet, 46, kitWhite, 0, 2 * kBannerCell * kBannerPairs - kBannerCell, kBannerY, kBannerCell,
                                  kBannerHeight);
}

}  // namespace

void TRresultDraw(int n) {
  float rows[12];
  ListSlideOffsets(12, n, rows, 2, 6);
  // One slide cue per real panel, at frames 0, 6, 12 and, in STANDARD, 18.
  const int count = flow.rule == kRuleLimited ? 3 : 4;
  for (int i = 0; i < count; ++i)
    if (n == 6 * i) sePlay(70);
  // Cleared before the panels so that each unfinished roll can raise it again. After this draw it
  // tells whether any value is still rolling.
  flow.rolling = false;
  // Each panel's value clock starts five frames after the previous one's. STANDARD's SCORE, at
  // index 2, gets n - 79, so it starts rolling at frame 90 and is final at 379.
  for (int i = 0; i < 4; ++i) PanelDraw(kResultPanels[flow.rule == kRuleLimited][i], n - 69 - 5 * i, rows[i]);
  PlayerBoxes(n);
  if (flow.newPlace == 0 || n < kBadgeFrame) return;
  if (n == kBadgeFrame) sePlay(77);
  DrawResultBadge(kBadgeX, kBadgeY);
  DrawOutlinedText(flow.newPlace == 1 ? "NEW RECORD!" : "RANK IN!", 48, 210, 14, 16, PresetColour(0, true));
}

void TRrankingDraw(int n, int category, bool highlight) {
  // Highlight marks the result step as opposed to the menu's pages, which play no slide cues from
  // here.
  if (highlight) RowSlideCues(n, 3);
  RankingHeader(category, n - 21);
  RankingTableDraw(flow.rankings.total[category], category, false, highlight, n, 40);
  RankingTableDraw(flow.rankings.today[category], category, true, highlight, n, 170);
  // The entry's y repeats the TOTAL table's layout, top 40 plus 32 plus 18 per row, so moving the
  // table means moving this too. It waits until the rows have slid in.
  if (highlight && nameEntry.active && flow.nameTarget < kRankingRows && n >= kRankingMessageFrame)
    NameEntryDraw(320, 72 + 18.0f * float(flow.nameTarget), 12, 14, 1);
}

void TRresultMenuDraw(int n) {
  // GAME OVER comes in from 240 pixels to the left over 14 frames; at frame 7 it is still 120 off.
  const float slide = n < 14 ? 240.0f * float(14 - n) / 14.0f : 0.0f;
  BannerStrip();
  DrawGameOver(150 - slide, kGameOverY);
  // Between consoles the result menu has no items: its message line says what circle does.
  if (TrialLinked()) return;
  // The dimming grows from frame 15 to half strength at 59, for example 0.25 at 37. It is drawn
  // over the banner and GAME OVER but under the menu, which opens at 61.
  if (n >= 15) kitDrawFadeRect(0.0f, 0.0f, kKitScreenWidth, kKitScreenHeight, std::min(1.0f, float(n - 15) / 44.0f) * 0.5f);
  if (n < kMenuFrame) return;
  MenuPanel p{168, 100, 144, 80, 14, 11, flow.resultCursor, 0, "", 0, 2, {"RESTART", "EXIT"}, {}};
  // The taller panel keeps its middle at y = 140, as 100 + 40 and 76 + 64 both give. EXIT moves
  // from item 1 to item 3, so a cursor value can be read only together with TrialResultItems.
  if (TrialResultItems() == 4) {
    p.y = 76, p.height = 128, p.count = 4;
    p.items[1] = "REPLAY", p.items[2] = "SAVE REPLAY", p.items[3] = "EXIT";
  }
  DrawMenuPanel(p);
}

void ReplayListDraw(int n, int cursor, bool saving) {
  const ColorF label = GreyColour(0.875f);
  for (int i = 0; i < 5; ++i)
    if (n == 5 * (i + 1)) sePlay(70);
  DrawCaption(saving ? "SAVE REPLAY" : "REPLAY", 300, 4);
  for (int row = 0; row < 5; ++row) {
    // Rows start five frames apart. The clamp holds a waiting row on the table's first offset and
    // a finished one on its last.
    const int step = std::clamp(n - 5 * row, 0, kSlideTable - 1);
    const float x = 16.0f + kSlideOffsets[step];
    for (int col = 0; col < 2; ++col) {
      // Slots run left to right, then down: row 4, column 1 is slot 9, the last of ten. The cursor
      // and the directory arrays use the same numbering.
      const int slot = 2 * row + col;
      const bool current = slot == cursor;
      const float sx = x + 228.0f * float(col) + (current ? 4.0f : 0.0f), sy = 40.0f + 40.0f * float(row);
      DrawWindowFrame(RectF{sx, sy, 220, 36}, GreyColour(current ? 0.9375f : 0.625f), 8.0f);
      // The directory comes from the Memory Stick: each text is cut at its field's end.
      char text[kDirectoryTextBytes + 1] = {};
      // Each copy overwrites all of the buffer but its extra last byte, which stays zero and ends
      // the text even when a field is completely full.
      std::memcpy(text, replayDirectory.name[slot], kDirectoryTextBytes);
      DrawKanjiStringAt(text, sx + 8, sy + 4, 12, 12, 0);
      // The name is drawn for every slot, but rule and date only when the flag is exactly 1; any
      // other value counts as no data.
      if (replayDirectory.hasData[slot] != 1) continue;
      std::memcpy(text, replayDirectory.ruleText[slot], kDirectoryTextBytes);
      DrawOutlinedText(text, sx + 8, sy + 20, 6, 9, current ? PresetColour(0, true) : label);
      std::memcpy(text, replayDirectory.dateText[slot], kDirectoryTextBytes);
      DrawOutlinedText(text, sx + 70, sy + 20, 6, 9, label);
    }
  }
  // EXIT is a cursor value of its own outside the slots, so no slot is highlighted with it.
  DrawOutlinedText("EXIT", 216, 244, 12, 14, cursor == kReplayExit ? PresetColour(0, true) : PresetColour(7, false));
}

void TRaddPrintMenu(vlib::graphics::v2dBase*) {
  if (!GameIsRunning()) return;
  const int n = flow.subScreenFrames;
  if (flow.subScreen == kTrialHome && n >= kMenuFirstFrame) MenuPanelsDraw(n);
  if (flow.subScreen == kTrialHome && TrialLinked()) TrialLinkMenuDraw();
  if (flow.subScreen == kTrialReplays && n >= kMenuFirstFrame) ReplayListDraw(n, flow.listCursor, false);
  if (flow.subScreen == kTrialRankings) {
    // An out-of-range page draws no table and is kept from indexing the rankings, yet its frame
    // count below still advances.
    if (flow.rankingPage >= 0 && flow.rankingPage < kRankingCategories) TRrankingDraw(flow.rankingPageFrames, flow.rankingPage, false);
    ++flow.rankingPageFrames;
  }
  EndScreenDim();
  // The message line is neither updated nor drawn until frame 27, giving the panels time to
  // arrive.
  if (n < kMessageFirstFrame) return;
  MessageUpdate();
  MessageDraw();
}

void TRdrawHud() {
  const ColorF label = GreyColour(0.875f);
  if (flow.rule == kRuleLimited) {
    DrawOutlinedText("TIME", 360, 12, 10, 12, label);
    // The demonstration's 10,800 slow frames count down as three minutes at 60 a second.
    if (hudMode.trialDemo != 0) DrawTimer(label, std::max(0, kDemoFrames - flow.frames), 360, 28, 12, 16, 2);
    else DrawTimeMinSec(label, std::max(0, kLimitedFrames - flow.frames), 360, 28, 12, 16, 2);
  } else {
    const int level = std::clamp(flow.level, 1, 100);
    DrawOutlinedText("LEVEL", 380, 12, 10, 12, label);
    // The number starts 12 pixels further left per extra digit: at 420 for level 7, 408 for 42 and
    // 396 for 100.
    DrawOutlinedDigits(level, level >= 100 ? 3 : level >= 10 ? 2 : 1, 420 - 12.0f * float(DigitCount(level) - 1), 28, 16, 20, label);
  }
  ChainDraw();
  TrialHudValues v;
  const bool twoPlayers = flow.settings.playerCount == 2;
  for (int p = 0; p < 2; ++p) {
    v.score[p] = walkers[p].score, v.shown[p] = flow.shownScore[p];
    v.preset[p] = std::clamp(flow.colour[p], 0, 4);
  }
  v.twoPlayers = twoPlayers;
  v.scoreMax = TrialScoreMax(flow.rule == kRuleLimited);
  v.digits = flow.scoreDigits;
  // The record is TOTAL's first place for this rule and player count, and is filled in only for a
  // normal round. Playbacks and the demonstration leave the field as it was constructed.
  if (flow.playKind == kPlayNormal) v.record = flow.rankings.total[TrialCategory()][0].score;
  DrawTrialHud(v);
  if (twoPlayers) DrawTrialHud2P(v);
  // Bottom right, clear of the field and of the one-player HUD.
  if (flow.playKind == kPlayDemo) DrawReplayCaption(kReplayCaptionX, kReplayCaptionY, flow.frames);
  else if (flow.playKind != kPlayNormal) DrawReplayMenu(kReplayCaptionX, kReplayCaptionY, flow.frames);
}

void TRaddPrintGame(vlib::graphics::v2dBase*) {
  if (!GameIsRunning()) return;
  // Runs before the result and ready branches because those return early. ScoreRollUpdate checks
  // for play itself.
  ScoreRollUpdate();
  MusicFollows();
  if (roundPhase == 1) LevelCaptionDraw();
  EndScreenDim();
  if (flow.resultStep != kResultNone) {
    switch (flow.resultStep) {
      case kResultScreen: TRresultDraw(flow.resultFrames); break;
      case kResultRankings: TRrankingDraw(flow.resultFrames, TrialCategory(), true); break;
      case kResultMenu: TRresultMenuDraw(flow.resultFrames); break;
      case kResultSave: ReplayListDraw(flow.resultFrames, flow.saveCursor, true); break;
      default: platform::logf("TRaddResult error!"); break;
    }
    // Each step holds its message back until its own panels are in place: 80 frames for the
    // results, 66 for the rankings, 61 for the one-console menu. The save list and the linked menu
    // show it at once.
    const int from = flow.resultStep == kResultScreen     ? kResultMessageFrame
                     : flow.resultStep == kResultRankings ? kRankingMessageFrame
                     : flow.resultStep == kResultSave     ? 0
                     : TrialLinked()                      ? 0  // the linked result menu's only text
                                                          : kMenuFrame;
    if (flow.resultFrames >= from) {
      MessageUpdate();
      MessageDraw();
    }
    // A result step replaces the HUD entirely, and the return keeps the phase checks below from
    // showing it again.
    HudHide();
    return;
  }
  if (roundPhase == 4) {
    ReadyFade();
    return;
  }
  if (roundPhase == 1) HudShow();
  else HudHide();
}
