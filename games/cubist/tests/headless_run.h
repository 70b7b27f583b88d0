// The cube puzzle's headless runs for the tests: the shared run directory with its module, and
// the pixel probes of its pictures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cmake/test_run.h"
#include "tools/headless/headless_run.h"

namespace cubist_headless {

namespace fs = std::filesystem;
using headless::Count;
using headless::CountNear;
using headless::Image;
using headless::Lit;
using headless::ModuleRun;
using headless::ReadPng;

// The installed module below the disc's PSP_GAME/USRDIR.
inline constexpr char kModule[] = "cubist/src/cubist.qmx.prx";

inline int Red(const Image& i, int x0, int y0, int x1, int y1) {
  return Count(i, x0, y0, x1, y1, [](const unsigned char* p) { return p[0] > 110 && p[1] < 70 && p[2] < 70; });
}
// The cursor bar pulses from dark to bright red.
inline int Reddish(const Image& i, int x0, int y0, int x1, int y1) {
  return Count(i, x0, y0, x1, y1,
               [](const unsigned char* p) { return p[0] > 25 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; });
}
// The cursor bar's left edge (a line 2 pixels wide at x 8) in the middle of a row, where only
// that row's bar lies.
inline bool BarOnRow(const Image& i, int row) { return Reddish(i, 8, 20 * row + 16, 10, 20 * row + 26) > 12; }
inline int Blue(const Image& i, int x0, int y0, int x1, int y1) {
  return Count(i, x0, y0, x1, y1, [](const unsigned char* p) { return p[2] > 150 && p[0] < 90; });
}

// The screens of the road to the first stage's game over, each probed where only it draws.
// The title screen's labels, cursor bar and title letters.
inline void ExpectTitle(const Image& title) {
  for (int y : {8, 28, 48, 68}) EXPECT_GT(Lit(title, 12, y, 220, y + 20), 20) << "label at y " << y;
  EXPECT_GT(Reddish(title, 8, 7, 236, 15), 100) << "cursor bar at (8, 7)";
  EXPECT_TRUE(BarOnRow(title, 0));
  EXPECT_FALSE(BarOnRow(title, 1));
  // The bar frames its row: its lines leave the label's left margin and the row below clear.
  EXPECT_EQ(Reddish(title, 10, 12, 12, 28), 0) << "the bar's left edge beside SINGLE MODE";
  EXPECT_EQ(Reddish(title, 12, 32, 236, 48), 0) << "the bar's bottom edge over MULTI MODE";
  EXPECT_GT(Lit(title, 56, 223, 232, 243), 30) << "title letters at y 223";
  EXPECT_GT(Count(title, 290, 40, 420, 60,
                  [](const unsigned char* p) { return p[2] > 150 && p[0] < 100 && p[1] < 140; }),
            500)
      << "the stage-mode plate in the upper-right frame";
  // The plate's play: a row of cubes on the platform's edge and the player's orange figure.
  EXPECT_GT(Count(title, 416, 86, 426, 104,
                  [](const unsigned char* p) { return p[0] > 200 && p[1] > 90 && p[1] < 150 && p[2] < 80; }),
            40)
      << "the player's figure on the stage-mode plate";
  EXPECT_GT(Count(title, 300, 92, 314, 102,
                  [](const unsigned char* p) { return p[1] > 170 && p[0] < 100 && p[2] < 120; }),
            40)
      << "the row's green advantage cube on the stage-mode plate";
}
// The title line once its animation has run: the twenty letters of the game's name at y 223, the
// emblem (the first letter of the second word, lit blue in its blue frame) and the glowing mark
// between the second and third words.
inline void ExpectTitleLine(const Image& title) {
  for (int x : {56, 74, 90, 106, 125, 141, 157, 170, 186, 202, 218, 266, 282, 298, 346, 362, 378, 397, 410})
    EXPECT_GT(Lit(title, x, 223, x + 16, 243), 8) << "the title's letter at x " << x;
  EXPECT_GT(Blue(title, 250, 225, 262, 241), 8) << "the emblem's letter";
  EXPECT_GT(Blue(title, 246, 223, 264, 245), 40) << "the emblem's frame";
  EXPECT_GT(Lit(title, 314, 223, 330, 243), 4) << "the mark between the second and third words";
  EXPECT_GT(Lit(title, 0, 248, 480, 264), 200) << "the banner bars' words";
}
// SINGLE MODE's choice of the three modes: the lower boxes' frames.
inline void ExpectModeBoxes(const Image& boxes) {
  EXPECT_GT(Blue(boxes, 16, 160, 232, 168), 400) << "100ATTACK box frame";
  EXPECT_GT(Blue(boxes, 248, 160, 464, 168), 400) << "Survival box frame";
}
// The first stage's opening: panel, a score of 0 and the "1st STAGE" caption (no "G" before it).
inline void ExpectFirstStage(const Image& stage) {
  EXPECT_GT(Lit(stage, 16, 16, 48, 18), 50) << "panel box at (16, 16)";
  EXPECT_GT(Lit(stage, 52, 34, 68, 48), 10) << "score at (52, 28)";
  EXPECT_EQ(Lit(stage, 68, 34, 100, 48), 0) << "the score is 0 before a capture";
  EXPECT_GT(Lit(stage, 90, 117, 390, 155), 200) << "1st STAGE";
  // The stage number's box is a line around the digit, not an edge over it.
  EXPECT_GT(Lit(stage, 20, 22, 44, 44), 40) << "the stage number inside its box";
  EXPECT_EQ(Lit(stage, 19, 20, 21, 46), 0) << "the box's left edge off the digit";
}
// After the first capture the score has three digits (a hundred points a cube).
inline void ExpectCaptured(const Image& captured) {
  EXPECT_GT(Lit(captured, 84, 34, 100, 48), 10) << "the captured points: a third digit";
}
// The "GAME OVER" caption, wider than "1st STAGE" (its "G" starts left of x 95).
inline void ExpectGameOverCaption(const Image& over) {
  EXPECT_GT(Lit(over, 70, 117, 410, 155), 300) << "GAME OVER caption";
  EXPECT_GT(Lit(over, 70, 117, 95, 155), 20) << "the caption's G";
}
// The result after the game over: the red banner and the intelligence digits.
inline void ExpectResult(const Image& over) {
  EXPECT_GT(Red(over, 140, 120, 196, 152), 300) << "game-over banner at (136, 116)";
  EXPECT_GT(Lit(over, 140, 142, 196, 152), 30) << "the banner names the value: its second line";
  EXPECT_GT(Lit(over, 240, 117, 312, 145), 60) << "intelligence digits at (240, 117)";
}

// The stage-mode screen on SCORE after the game: the game's title whole on the first row, the
// records list's headings and the game's record as its first row, lit blue as the newest.
inline void ExpectNewRecord(const Image& records) {
  EXPECT_GT(Lit(records, 12, 10, 44, 26), 40) << "the title's first letters at (12, 8)";
  EXPECT_GT(Lit(records, 44, 10, 52, 26), 8) << "the title reads as one word: no gap after its second letter";
  EXPECT_GT(Lit(records, 32, 140, 464, 156), 200) << "the list's headings at y 138";
  EXPECT_GT(Blue(records, 10, 166, 470, 182), 100) << "the new record's row at y 164, lit";
  EXPECT_EQ(Blue(records, 10, 186, 470, 202), 0) << "no second record";
}

}  // namespace cubist_headless
