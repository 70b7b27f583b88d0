// The darts head-up display, drawn from cells of the module's picture sheet on the front layer.
// The cells hold pictures turned for the camera whose up vector is world +x, so texts run down
// the screen; positions are screen pixels (480 by 272).
#include "games/darts/darts_hud.h"

#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "games/darts/darts_game.h"
#include "games/darts/darts_play.h"

namespace {

constexpr int kLayer = 3;
constexpr float kGrey[4] = {0.7f, 0.7f, 0.7f, 1.0f};
constexpr float kBlack[4] = {0, 0, 0, 1};

// Cells of the display.
enum : int {
  // Entries marked with a plus are the first of a run, and the player, digit or rank is added to
  // them; the order of cells in the sheet must match.
  kCellDartIcon = 97,     // + player
  kCellScorePanel = 101,
  kCellCountUpMark = 102,
  kCellScoreDigit = 103,  // + digit, 16 by 11
  kCellMarkBar = 114,
  kCellDigit = 115,       // + digit, 16 by 16
  kCellSignPlus = 125,
  kCellSignMinus = 126,
  kCellBlank = 127,
  kCellBannerBar = 128,
  kCellZeroOne = 129,
  kCellCountUp = 130,
  kCellCricket = 131,
  kCellGameOver = 132,
  kCellPrompt = 133,
  kCellRound = 134,
  kCellTurnOf = 135,
  kCellBannerHead = 136,
  kCellPlayer = 137,      // + player
  kCellTarget = 141,
  kCellRingSingleOut = 142,
  kCellDraw = 143,
  kCellOut = 144,
  kCellMarks = 145,
  kCellPoints = 146,
  kCellPause = 147,
  kCellQuit = 148,
  kCellContinue = 149,
  kCellWinner = 150,
  kCellPlace = 151,       // + rank
  kCellRingSingle = 155,
  kCellRingDouble = 156,
  kCellRingTreble = 157,
  kCellRingOuterBull = 158,
  kCellRingInnerBull = 159,
  kCellBustNote = 160,
  kCellBust = 161,
  kCellNoScore = 162,
  kCellCricketTargets = 163,
};

void Cell(int cell, float x, float y, float w, float h, const float* colour = kitWhite) {
  vlibPictureSheet::DrawCellSized(kitSheet, cell, colour, kLayer, x, y, w, h);
}
// Takes 0 to 9; a 10 would already land on the plus sign, cell 125. Callers reduce larger numbers
// with % 10.
void Digit(int digit, float x, float y) { Cell(kCellDigit + digit, x, y, 16, 16); }

// A read-only view for the drawing code; the banner, which has to count, writes to dartsGame
// directly.
const DartsGame& G() { return dartsGame; }

void ScorePanel() {
  Cell(kCellScorePanel, 335, 40, 137, 224);
  for (int i = 0; i < G().playerCount; ++i) {
    // Three digits with leading zeros, so 45 reads 045 and 1180 reads 180.
    const int shown = G().score[i] % 1000;
    // Player columns go leftwards in steps of 34 from x 439. The rank and winner labels in
    // GameOver use the same columns.
    const float x = 439.0f - 34.0f * float(i);
    Cell(kCellScoreDigit + shown / 100 % 10, x, 54, 16, 11);
    Cell(kCellScoreDigit + shown / 10 % 10, x, 65, 16, 11);
    Cell(kCellScoreDigit + shown % 10, x, 76, 16, 11);
  }
}

// The ring of the last hit by its squared distance; nothing off the board.
void RingLabel(float d) {
  int cell = -1;
  if (d >= 0 && d < 4) cell = kCellRingInnerBull;
  else if (d >= 4 && d < 9) cell = kCellRingOuterBull;
  else if (d >= 9 && d < 144) cell = kCellRingSingle;
  else if (d >= 144 && d < 196) cell = kCellRingTreble;
  else if (d >= 196 && d < 400) cell = kCellRingSingleOut;
  else if (d >= 400 && d < 576) cell = kCellRingDouble;
  if (cell >= 0) Cell(cell, 200, 69, 16, 135);
}

void TargetAndRing() {
  const float d = G().lastDistSq;
  // Hits closer in are on the bull, which has no sector number to show.
  if (d > 9) {
    Cell(kCellTarget, 224, 108, 16, 96);
    // Text runs down the screen, so the units stand at a larger y than the tens. Target 7 reads
    // 07.
    Digit(G().dartTarget % 10, 224, 84);
    Digit(G().dartTarget / 10 % 10, 224, 68);
  }
  RingLabel(d);
}

void Points(int signCell) {
  Cell(kCellPoints, 152, 72, 16, 56);
  // Sign, tens and units follow one another down the screen 16 pixels apart, so 5 points read as
  // the sign and 05.
  Cell(signCell, 152, 136, 16, 16);
  Digit(G().dartPoints % 10, 152, 168);
  Digit(G().dartPoints / 10 % 10, 152, 152);
}

// The targets' names over the columns, then each player's marks under them.
void CricketMarks() {
  Cell(kCellCricketTargets, 458, 90, 14, 168);
  // Goes over all four player slots, not just those in play, and relies on unused slots having no
  // marks.
  for (int p = 0; p < kMaxPlayers; ++p)
    for (int c = 0; c < kCricketTargets; ++c) {
      // Further marks on a closed target are not drawn, which keeps the bars inside the player's
      // 34-pixel column. The third bar of player 1 is at 452 - 34 - 14 = 404.
      const int bars = G().marks[p][c] < 3 ? G().marks[p][c] : 3;
      const float y = 90.0f + 24.0f * float(c) + (c == 6 ? 4.0f : 0.0f);
      for (int b = 0; b < bars; ++b) Cell(kCellMarkBar, 452.0f - 34.0f * float(p) - 7.0f * float(b), y, 6, 22);
    }
}

void GameOver() {
  if (G().gameOver == 0) return;
  Cell(kCellBannerHead, 224, 56, 16, 56);
  Cell(kCellGameOver, 224, 112, 16, 112);
  if (G().gameOver == 2) {
    Cell(kCellDraw, 176, 56, 24, 127);
    return;
  }
  // With three or more players each column gets its place; with fewer, the winner alone is named.
  if (G().playerCount >= 3) {
    for (int p = 0; p < G().playerCount; ++p) Cell(kCellPlace + G().rank[p], 439.0f - 34.0f * float(p), 0, 16, 90);
    return;
  }
  // Rank 0 is the best, so if player 0 does not hold it, player 1 has won.
  const int winner = G().rank[0] == 0 ? 0 : 1;
  Cell(kCellTurnOf, 200, 80, 16, 64);
  Cell(kCellWinner, 176, 98, 16, 116);
  Cell(kCellPlayer + winner, 200, 152, 16, 40);
  // 439 and 405 are the score columns of players 0 and 1.
  Cell(kCellWinner, winner == 0 ? 439 : 405, 0, 16, 90);
}

void DartsInHand() {
  // dartIndex is the dart thrown last: -1 leaves three in hand, 0 leaves two and 2 leaves none.
  const int left = 2 - G().dartIndex;
  for (int i = 0; i < left && i < kDarts; ++i)
    Cell(kCellDartIcon + G().currentPlayer, 63, 6.0f + 24.0f * float(i), 47, 24);
}

}  // namespace

void PLdrawGame() {
  // Nothing is shown during the first five seconds of the opening camera flight, and the banner
  // does not count then either.
  if (!(G().introTime > 5.0f)) return;
  ScorePanel();
  if (G().bannerFrames < kBannerFrames) drawRuleBanner();
  if (G().resultTimer > 0) {
    if (gameSettings.darts.rule == kRuleCricket) drawCricketResult();
    else drawThrowResult();
  }
  if (G().turnIntroTimer > 0) drawTurnIntro();
  if (gameSettings.darts.rule == kRuleCountUp) Cell(kCellCountUpMark, 296, 168, 32, 88);
  else if (gameSettings.darts.rule == kRuleCricket) CricketMarks();
  GameOver();
  DartsInHand();
}

// Drawing also moves the game on: each call counts one banner frame, so it should run once a
// frame. The call that reaches kBannerFrames starts the turn intro timer, which PLdrawGame tests
// afterwards in the same pass.
void drawRuleBanner() {
  static constexpr int kNames[3] = {kCellCountUp, kCellZeroOne, kCellCricket};
  const int rule = gameSettings.darts.rule;
  Cell(kCellBannerHead, 224, 56, 16, 56);
  // A rule outside the three falls back to the count-up name, so the table is not read out of
  // bounds.
  Cell(kNames[rule >= 0 && rule <= 2 ? rule : 0], 224, 112, 16, 112);
  Cell(kCellBannerBar, 184, 80, 24, 112);
  dartsGame.bannerFrames += 1;
  if (dartsGame.bannerFrames == kBannerFrames) dartsGame.turnIntroTimer = kTurnIntroFrames;
}

void drawThrowResult() {
  // 576 is 24 squared, the outer edge of the double ring.
  if (G().lastDistSq > 576) {
    Cell(kCellOut, 73, 72, 24, 127);
    return;
  }
  TargetAndRing();
  // A bust takes the place of the points, while the target and ring stay visible.
  if (gameSettings.darts.rule == kRuleZeroOne && G().bust) {
    Cell(kCellBust, 152, 69, 20, 61);
    Cell(kCellBustNote, 120, 69, 20, 135);
    return;
  }
  Points(gameSettings.darts.rule == kRuleCountUp ? kCellSignPlus : kCellSignMinus);
}

void drawCricketResult() {
  // Cricket plays on 15 to 20 and the bull, so a hit on 14 or lower is shown as out although it is
  // on the board.
  if (G().lastDistSq > 576 || G().dartTarget <= 14) {
    Cell(kCellOut, 73, 72, 24, 127);
    return;
  }
  Cell(kCellMarks, 176, 72, 16, 56);
  Cell(G().lastMarks >= 3 ? kCellDigit + 3 : kCellDigit + G().lastMarks, 176, 136, 16, 16);
  TargetAndRing();
  // The marks remain on show, but the note replaces the points.
  if (G().noScore) {
    Cell(kCellNoScore, 152, 60, 24, 152);
    return;
  }
  Points(kCellSignPlus);
}

void drawTurnIntro() {
  if (G().paused) return;
  Cell(kCellTurnOf, 234, 80, 16, 64);
  Cell(kCellRound, 210, 56, 16, 88);
  Cell(kCellSignMinus, 210, 184, 16, 16);
  // The prompt is for a person, so it is left out on the computer's turn.
  if (G().comTurn == 0) Cell(kCellPrompt, 168, 68, 16, 136);
  Cell(kCellPlayer + G().currentPlayer, 234, 152, 16, 40);
  // Round 7 shows a blank and 7, round 12 shows 1 and 2.
  const int tens = G().round / 10 % 10;
  if (tens == 0) Cell(kCellBlank, 210, 152, 16, 16);
  else Digit(tens, 210, 152);
  Digit(G().round % 10, 210, 168);
  // The number of the dart to come, counted from 1: dartIndex is -1 before the first throw, which
  // gives 1. With the dash above, round 7 reads 7-1.
  Digit((G().dartIndex + 2) % 10, 210, 200);
}

void drawPausePanel() {
  Cell(kCellPause, 224, 96, 24, 80);
  // The entry under the cursor is white and the other grey; 0 is continue, 1 is quit.
  Cell(kCellContinue, 184, 96, 24, 80, G().pauseCursor == 0 ? kitWhite : kGrey);
  Cell(kCellQuit, 167, 96, 24, 80, G().pauseCursor == 1 ? kitWhite : kGrey);
}

void drawCredits() {
  static constexpr int kEntries = 11;
  static constexpr float kColumnX[3] = {3, 171, 331};
  static constexpr float kRowY[4] = {70, 118, 166, 214};
  static const char* const kLines[kEntries][3] = {
      {"Darts team"}, {"Darts team"}, {"Darts team"}, {"Darts team"}, {"Darts team"}, {"Darts team"},
      {"Darts team"}, {"Darts team"}, {"Darts team"}, {"Darts team"}, {"Darts team", "Players", "Testers"}};
  vlibPictureSheet::DrawCell(kitSheet, 34, 1, 0, 0);
  vlibPictureSheet::DrawCell(kitSheet, 6, 1, 328, 0);
  vlibPictureSheet::DrawCell(kitSheet, 92, 1, 24, 8);
  vlibPictureSheet::DrawCell(kitSheet, 3, 1, 0, 258);
  // The black copy, one pixel right and down, goes first so that the white text lies over it as
  // over a shadow. The entries below do the same.
  kitWriteTextColored(kBlack, "STAFF", 17, 49, 16, 16, 0);
  kitWriteTextColored(kitWhite, "STAFF", 16, 48, 16, 16, 0);
  for (int e = 0; e < kEntries; ++e) {
    // Four entries fill a column before the next begins: entry 10 lands in column 2, row 2.
    const int column = e / 4, row = e % 4;
    const kitRect frame{kColumnX[column], kRowY[row], column == 2 ? 144.0f : 160.0f, 0};
    kitDrawFrameA(&frame, 1, 1);
    vlibPictureSheet::DrawCell(kitSheet, 81 + e, 1, kColumnX[column] + 5, kRowY[row] + 2);
    // The last entry alone has three texts. The others leave two null pointers in the table, which
    // this count keeps from reaching the text calls.
    const int lines = e == kEntries - 1 ? 3 : 1;
    for (int l = 0; l < lines; ++l) {
      const float x = kColumnX[column] + 13, y = kRowY[row] + 26 + 24.0f * float(l);
      kitWriteTextColored(kBlack, kLines[e][l], x + 1, y + 1, 16, 16, 0);
      kitWriteTextColored(kitWhite, kLines[e][l], x, y, 16, 16, 0);
    }
  }
}
