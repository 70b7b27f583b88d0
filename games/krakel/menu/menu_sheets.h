// Where the options and records screens cut their pieces from their picture sheets (texel
// rectangles as left, top, width, height), shared by the screens and the disc writer that draws the
// sheets. Texture 11 (menu_p06) holds the options' plates and labels, texture 12 (menu_p05) the
// records' plates, frames and marks.
#pragma once

constexpr int kSheetOptions = 11, kSheetRecords = 12;  // menu texture numbers
constexpr int kSheetWidth = 512, kSheetHeight = 256;    // texels

struct SheetPiece {
  int x, y, w, h;
};

// Options: a plate's cap and middle, plain and lit (the lit ones 32 texels right of the plain).
constexpr SheetPiece kPieceCap = {0, 0, 32, 32}, kPieceMiddle = {64, 0, 32, 32};
constexpr int kPieceLitShift = 32;
// Labels of the five items, then the sub-menu's three, plain; the lit ones half a sheet right.
constexpr SheetPiece kPieceLabel[8] = {{0, 40, 57, 18},   {0, 64, 145, 18}, {0, 88, 252, 18}, {0, 112, 184, 21},
                                       {0, 136, 50, 18},  {0, 160, 57, 18}, {0, 184, 57, 18}, {0, 208, 80, 18}};
constexpr int kPieceLabelLitShift = 256;

// Records.
constexpr SheetPiece kPieceTitlePlate = {0, 0, 220, 36}, kPieceClearsPanel = {0, 40, 140, 100},
                     kPieceBattlesPanel = {144, 40, 200, 104}, kPieceRowFrame = {0, 150, 448, 32},
                     kPieceAnyHero = {0, 190, 50, 18}, kPieceNotObtained = {240, 190, 34, 34},
                     kPieceRank = {280, 190, 22, 20}, kPieceScrollUp = {310, 190, 34, 13},
                     kPieceScrollDown = {310, 204, 34, 13};
// Heroes 1-5 (red, yellow, blue, pink, green), 34 by 34 each.
constexpr SheetPiece HeroPiece(int hero) { return {60 + 36 * (hero - 1), 190, 34, 34}; }

// Challenge menu: texture 3 (menu_p02) holds the choice plates, texture 15 (menu_p07) the labels.
constexpr int kSheetPlates = 3, kSheetChallenge = 15;   // menu texture numbers
constexpr int kPlatesWidth = 256, kPlatesHeight = 256;  // texels
constexpr int kChallengeWidth = 256, kChallengeHeight = 128;  // texels
// A plate's left cap, middle and right cap, lit on one row, plain on the next (drawn turned half a
// turn, so that the plain row's caps swap places).
constexpr SheetPiece kPiecePlateLit[3] = {{1, 51, 32, 32}, {35, 51, 32, 32}, {69, 51, 32, 32}};
constexpr SheetPiece kPiecePlatePlain[3] = {{69, 85, 32, 32}, {35, 85, 32, 32}, {1, 85, 32, 32}};
// Labels of the four choices, lit; the plain ones lie 20 texels lower. Piece 4 is the word the
// three challenges share.
constexpr SheetPiece kPieceChallengeLabel[5] = {{1, 1, 89, 18}, {92, 1, 100, 18}, {194, 1, 58, 18}, {132, 41, 50, 18},
                                                {1, 41, 64, 18}};
constexpr int kChallengeLabelPlainShift = 20;
constexpr SheetPiece kPieceQuestion = {184, 61, 18, 18};

// Challenge result, texture 15 below the challenge labels: the digit strip (digit d at d × 18
// texels along), the seven rank pictures and the labels of the four number rows.
constexpr SheetPiece kPieceDigit0 = {0, 84, 18, 20};
constexpr int kDigitStep = 18;  // texels
constexpr SheetPiece RankPiece(int rank) { return {22 * rank, 106, 20, 20}; }
constexpr SheetPiece kPieceResultLabel[4] = {{182, 82, 72, 11}, {182, 94, 72, 11}, {182, 106, 72, 11}, {182, 118, 72, 9}};

// Item select: the pictures of the battle's item kinds 0..8 on menu texture 1 (menu_bg01), 40 by
// 40 texels each in a row of five and a row of four, left of the title banners.
constexpr int kSheetItemPictures = 1;  // menu texture number
constexpr int kItemPictureKinds = 9;
constexpr SheetPiece ItemPicture(int kind) { return {60 + 44 * (kind % 5), 2 + 44 * (kind / 5), 40, 40}; }
