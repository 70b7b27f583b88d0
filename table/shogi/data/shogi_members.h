// The placeholder package members of the shogi module and the cells the scenes cut from them
// (pixels). Every cell sits in a colour of its own with its name written on it.
#pragma once

#include <vector>

#include "table/engine/data/engine_members.h"

namespace shogi_members {

// "IMG/koma.gim": one 24 x 24 cell per piece, column = kind (0 king .. 7 pawn), row = side * 2 +
// promoted.
constexpr int kPieceCell = 24;
// "IMG/main.gim": the background tile, the numerals, the last-move marks, the turn frames and
// the players' labels (this console's player, the computer, the player on the other console).
constexpr int kTileW = 166, kTileH = 136;
constexpr int kFileNumberX = 170, kFileNumberY = 0, kRowNumeralY = 10, kNumeralCell = 9;
constexpr int kMarkX0 = 241, kMarkX1 = 250, kMarkY = 60, kMarkCell = 9;
constexpr int kFrameY = 140, kFrameLitX = 140, kFrameW = 137, kFrameH = 61;
// The board cursor's frame, plain and lit (carrying a piece).
constexpr int kCursorX = 166, kCursorLitX = 190, kCursorY = 68, kCursorCell = 24;
constexpr int kLabelX = 280, kPlayerLabelY = 140, kComputerLabelY = 155, kOpponentLabelY = 170;
// "IMG/Dialog.gim": the round pad buttons the panels show beside their words (cross, circle).
constexpr int kCrossButtonX = 0, kCircleButtonX = 16, kPadButtonY = 140, kPadButtonCell = 14;
// "IMG/Title.gim": the items, their lit cells and the dimmed continue item; the score label and
// its digits.
constexpr int kItemY = 272, kItemW = 166, kItemH = 21, kItemLitX = 166, kContinueOffY = 377;
constexpr int kScoreLabelX = 332, kScoreDigitX = 376, kScoreDigitW = 7, kScoreH = 9;
// "IMG/Config.gim": the set-up page's ground, its page headings (200 x 24 each) and the start
// spinner's four frames (one cell a row).
constexpr int kHeadingY = 272, kHeadingW = 200, kHeadingH = 24;
constexpr int kSpinnerX = 200, kSpinnerY = 272, kSpinnerCell = 20, kSpinnerFrames = 4;

// Every member the module reads; the font must have been opened (tools::pictures::OpenFont).
std::vector<table_members::Member> Members();

}  // namespace shogi_members
