// The dice puzzle's picture-sheet kinds: for each kind its picture list (texture name and GIM
// file) and its cell table. The game draws from these tables and the disc generator paints the
// pictures from the same ones, so a cell always finds its picture where the code expects it.
//
// Cells the drawing code names have the sizes it draws them at; every other cell is a slot of an
// even grid ("Grid" below) and holds a labelled placeholder:
//   kind 0, picture 0: corner 0-3 (15 x 15, four flips), edge 4 (14 x 14), 5-6 spare (14 x 14),
//     selection mark 7 (48), player icon 8-10 (64), ring dot 11 (32), 12-21 spare (24),
//     NOW LOADING 22-27 (48 x 56), die faces 28-33 (32), 34-37 spare (24);
//   kind 0, picture 1: glyphs 38-98 (20 x 20, three columns); picture 2: mask 99-100;
//   kind 14: logo 0, banners 1-2, three words of ten frames 3-32; kinds 11, 15 and 16 share one
//     cell of the same picture, below the words;
//   kind 13: the main menu's mode names 0-1 and plates 2-3;
//   kinds 3 and 5: one portrait per picture; kind 17: the full screen;
//   the rest: grids of 48 x 32 (kinds 1 and 2: 40 x 40) spread evenly over the kind's pictures.
#pragma once

#include <array>
#include <cstdint>

#include "engine/kit/kitgame.h"

namespace dicer_sheets {

constexpr int kKinds = 18;
constexpr int kMaxPictures = 19;
constexpr int kMaxCells = 101;
constexpr int kLightCells = 20;  // common sheet 2's Lightning, Flare and Spark cells

struct Picture {
  const char* texture;  // the name the texture registry keeps it under
  const char* file;     // GIM file in the pspdata folder
};

// A run of cells: `count` cells of w x h pixels on one picture, `columns` to a row, `pitchX` and
// `pitchY` pixels apart, from (u, v).
struct Run {
  int picture;
  float u, v, w, h;
  int count, columns;
  float pitchX, pitchY;
  int flip = 0;
};

struct Kind {
  int pictureCount;
  std::array<Picture, kMaxPictures> pictures;
  int cellCount;
  std::array<kitCell, kMaxCells> cells;
};

constexpr std::array<kitCell, kMaxCells> Cells(std::initializer_list<Run> runs) {
  std::array<kitCell, kMaxCells> out{};
  int n = 0;
  for (const Run& r : runs)
    for (int i = 0; i < r.count; ++i, ++n)
      out[n] = {r.picture, r.u + float(i % r.columns) * r.pitchX, r.v + float(i / r.columns) * r.pitchY, r.w, r.h,
                r.flip};
  return out;
}

// `count` cells of w x h spread evenly over the first `pictures` pictures, each picture 256
// pixels wide with a 2-pixel gap between its cells.
constexpr std::array<kitCell, kMaxCells> Grid(int count, int pictures, float w, float h) {
  std::array<kitCell, kMaxCells> out{};
  const int per = (count + pictures - 1) / pictures;
  const int columns = int(256 / (w + 2));
  for (int n = 0; n < count; ++n) {
    const int i = n % per;
    out[n] = {n / per, 1 + float(i % columns) * (w + 2), 1 + float(i / columns) * (h + 2), w, h, 0};
  }
  return out;
}

// The bitmap font's advances in pixels at a cell width of 20, glyph cells 38 to 98; each glyph is
// painted at the left of its cell within its advance.
inline constexpr unsigned char kGlyphAdvance[61] = {
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20,                          // digits
    19, 19, 19, 19, 18, 18, 19, 19, 9,  19, 19, 18, 20, 18,          // A to N
    20, 19, 20, 19, 19, 19, 19, 19, 20, 20, 19, 19,                  // O to Z
    20, 20, 14, 20, 14, 20, 20, 20, 20, 20, 20, 19, 20, 20,          // 74 to 87
    15, 16, 16, 15, 18, 18, 7,  9,  8,  16, 20};                     // 88 to 98

// Common sheet 1: the hints beside the character panel being set up. Player 1's plate, colour and
// speed hints (one cell per player colour 0 to 4), player 2's the next cells; the colour switch's
// hint; the START, SPEED and NORMA lines' hints.
constexpr int kHintPlate = 0, kHintColour = 2, kHintSpeed = 12, kHintPlayer2Colour = 5;
constexpr int kHintSwitch = 30, kHintNorma = 31, kHintSpeedLine = 32, kHintStart = 33;
// The words the placeholder hints are labelled with, or null for a cell that is no hint.
constexpr const char* HintWord(int cell) {
  if (cell == kHintPlate || cell == kHintPlate + 1) return cell == kHintPlate ? "1P" : "2P";
  if (cell >= kHintColour && cell < kHintColour + 2 * kHintPlayer2Colour) return "COLOR";
  if (cell >= kHintSpeed && cell < kHintSpeed + 2 * kHintPlayer2Colour) return "SPEED";
  if (cell == kHintSwitch) return "SWITCH";
  if (cell == kHintNorma) return "NORMA";
  if (cell == kHintSpeedLine) return "SPEED";
  if (cell == kHintStart) return "START";
  return nullptr;
}

// Common sheet 2: the field's light sprites on "spark1.gim" (Lightning 0-5 and Flare 6-11 in a row
// of tall strips, Spark 12-19 in a column of wide ones), the rest of the grid over the other pictures.
// The strips are half the size the sprites' layout was drawn at: a 512 x 256 picture pushed the
// title's full-screen picture out of video memory, and the sprites stretch their cells anyway.
// The round winner's banner: its backdrop 20, the player numbers 21-25 (tinted) with their white
// shading 26-30, and the word pictures 31-34 (31, 32 for player 0, 33, 34 for the others), each a
// cell of the grid, stretched to the banner's sizes. (Larger pictures of their own tipped the
// textures TRIAL and the manual draw in one frame past what video memory holds.)
constexpr int kBannerBackdrop = 20, kBannerNumber = 21, kBannerShade = 26, kBannerWords = 31;
constexpr int kBannerCells = 15;
constexpr float kBannerBackdropW = 176, kBannerBackdropH = 32, kBannerNumberSize = 32;  // pixels drawn
constexpr float kBannerWordW = 60, kBannerWordH = 32;                                     // pixels drawn
constexpr std::array<kitCell, kMaxCells> LightCells() {
  std::array<kitCell, kMaxCells> out = Grid(38, 5, 40, 40);
  const std::array<kitCell, kMaxCells> light =
      Cells({{0, 1, 1, 14, 126, 6, 6, 16, 0}, {0, 97, 1, 14, 126, 6, 6, 16, 0}, {0, 225, 1, 30, 14, 8, 1, 0, 16}});
  for (int n = 0; n < kLightCells; ++n) out[n] = light[n];
  return out;
}

#define DICER_SMOKE(P)                                                                                   \
  Picture{P "Smoke00", "smoke_000.gim"}, Picture{P "Smoke01", "smoke_001.gim"},                         \
      Picture{P "Smoke02", "smoke_002.gim"}, Picture{P "Smoke03", "smoke_003.gim"},                     \
      Picture{P "Smoke04", "smoke_004.gim"}, Picture{P "Smoke05", "smoke_005.gim"},                     \
      Picture{P "Smoke06", "smoke_006.gim"}, Picture{P "Smoke07", "smoke_007.gim"},                     \
      Picture{P "Smoke08", "smoke_0082.gim"}, Picture{P "Smoke09", "smoke_009.gim"},                    \
      Picture{P "Smoke10", "smoke_010.gim"}, Picture{P "Smoke11", "smoke_011.gim"},                     \
      Picture{P "Smoke12", "smoke_012.gim"}, Picture{P "Smoke13", "smoke_013.gim"},                     \
      Picture{P "Smoke14", "smoke_014.gim"}, Picture{P "Smoke15", "smoke_015.gim"}

#define DICER_PORTRAITS(P, F)                                                                             \
  Picture{P "_cha_L01", F "_cha_l01.gim"}, Picture{P "_cha_L02", F "_cha_l02.gim"},                     \
      Picture{P "_cha_L03", F "_cha_l03.gim"}, Picture{P "_cha_L04", F "_cha_l04.gim"},                 \
      Picture{P "_cha_L05", F "_cha_l05.gim"}, Picture{P "_cha_r01", F "_cha_r01.gim"},                 \
      Picture{P "_cha_r02", F "_cha_r02.gim"}, Picture{P "_cha_r03", F "_cha_r03.gim"},                 \
      Picture{P "_cha_r04", F "_cha_r04.gim"}, Picture{P "_cha_r05", F "_cha_r05.gim"},                 \
      Picture{P "_cha_r06", F "_cha_r06.gim"}

// One portrait per picture, then the kind's further cells over the same pictures.
constexpr std::array<kitCell, kMaxCells> Portraits(int count) {
  std::array<kitCell, kMaxCells> out{};
  for (int n = 0; n < count; ++n)
    out[n] = n < 11 ? kitCell{n, 1, 1, 128, 128, 0}
                    : kitCell{(n - 11) % 11, 1 + float((n - 11) / 11) * 50, 131, 48, 32, 0};
  return out;
}

inline constexpr Kind kKindTable[kKinds] = {
    {3,
     {Picture{"common_1", "etc_part01.gim"}, Picture{"common_2", "font_1.gim"},
      Picture{"common_3", "dazi_mask256.gim"}},
     101,
     Cells({{0, 1, 1, 15, 15, 1, 1, 0, 0, 0},
            {0, 1, 1, 15, 15, 1, 1, 0, 0, 1},
            {0, 1, 1, 15, 15, 1, 1, 0, 0, 2},
            {0, 1, 1, 15, 15, 1, 1, 0, 0, 3},
            {0, 19, 1, 14, 14, 3, 3, 16, 0},
            {0, 1, 19, 48, 48, 1, 1, 0, 0},
            {0, 51, 19, 64, 64, 3, 3, 66, 0},
            {0, 1, 85, 32, 32, 1, 1, 0, 0},
            {0, 35, 85, 24, 24, 10, 8, 26, 26},
            {0, 1, 139, 48, 56, 6, 5, 50, 58},
            {0, 51, 197, 32, 32, 6, 6, 34, 0},
            {0, 51, 231, 24, 24, 4, 4, 26, 0},
            {1, 1, 1, 20, 20, 61, 3, 20, 20},
            {2, 0, 0, 256, 256, 1, 1, 0, 0},
            {2, 8, 8, 48, 48, 1, 1, 0, 0}})},
    {2, {Picture{"Menu_a", "menu_a.gim"}, Picture{"Menu_b", "menu_b.gim"}}, 50, Grid(50, 2, 40, 40)},
    {5,
     {Picture{"Lightning_a", "spark1.gim"}, Picture{"Ending", "win_part.gim"}, Picture{"Fire", "fireworks.gim"},
      Picture{"Star", "stardust.gim"}, Picture{"PU_Spotlight", "spotlight.gim"}},
     38,
     LightCells()},
    {11, {DICER_PORTRAITS("TR", "tr")}, 11, Portraits(11)},
    {19,
     {Picture{"tr_info", "tr_info.gim"}, Picture{"TR_result1", "result_a.gim"},
      Picture{"TR_result2", "result_b.gim"}, DICER_SMOKE("TR_")},
     47,
     Grid(47, 3, 48, 32)},
    {11, {DICER_PORTRAITS("BT", "bt")}, 23, Portraits(23)},
    {17, {Picture{"bt_info", "bt_info.gim"}, DICER_SMOKE("BT_")}, 32, Grid(32, 1, 48, 32)},
    {2, {Picture{"WR_cha_01", "wa_cha01.gim"}, Picture{"WR_cha_02", "wa_cha02.gim"}}, 11, Grid(11, 2, 48, 32)},
    {18, {Picture{"WR_info", "wa_info.gim"}, Picture{"WR_2Dcrown", "crown_seq.gim"}, DICER_SMOKE("WR_")},
     17,
     Grid(17, 1, 48, 32)},
    {0, {}, 0, {}},
    // PUZZLE's screens draw cells up to 47 of this sheet (arrows 5-6, gauge marks 14-17, the
    // EXIT mark 42, the cleared mark 47), so its grid reaches that far.
    {17, {Picture{"PU_info", "tr_info.gim"}, DICER_SMOKE("PU_")}, 48, Grid(48, 1, 48, 32)},
    {1, {Picture{"MACR_Back", "title_parts.gim"}}, 1, Cells({{0, 1, 383, 48, 32, 1, 1, 0, 0}})},
    {19,
     {Picture{"MAbt_info", "bt_info.gim"}, Picture{"MAWR_info", "wa_info.gim"},
      Picture{"MAWR_2Dcrown", "crown_seq.gim"}, DICER_SMOKE("MA_")},
     49,
     // Spread over both info pictures: on one, "bt_info.gim" would outgrow 256 rows, and its
     // 512-row texture, loaded at the end of video memory, would reach past it.
     Grid(49, 2, 48, 32)},
    // The main menu's plate (cells 2 alone, 3 in a multi-console game) reaches from x 327 to the
    // screen's right edge; the mode's name (cells 0 and 1) is drawn 6 and 21 pixels into it.
    {1,
     {Picture{"Menu_01", "s_m_parts.gim"}},
     4,
     Cells({{0, 1, 1, 140, 22, 1, 1, 0, 0},
            {0, 1, 25, 126, 22, 1, 1, 0, 0},
            {0, 1, 49, 153, 34, 2, 1, 0, 36}})},
    {1,
     {Picture{"Logo_01", "title_parts.gim"}},
     33,
     Cells({{0, 1, 1, 191, 177, 1, 1, 0, 0},
            {0, 1, 181, 313, 47, 1, 1, 0, 0},
            {0, 1, 230, 453, 24, 1, 1, 0, 0},
            {0, 1, 256, 56, 19, 10, 5, 58, 21},
            {0, 1, 298, 56, 19, 10, 5, 58, 21},
            {0, 1, 340, 63, 19, 10, 5, 65, 21}})},
    {1, {Picture{"Select_01", "title_parts.gim"}}, 1, Cells({{0, 1, 383, 48, 32, 1, 1, 0, 0}})},
    {1, {Picture{"Search_01", "title_parts.gim"}}, 1, Cells({{0, 1, 383, 48, 32, 1, 1, 0, 0}})},
    {1, {Picture{"Logo_01", "psp.s.screen.gim"}}, 1, Cells({{0, 0, 0, 480, 272, 1, 1, 0, 0}})},
};

#undef DICER_SMOKE
#undef DICER_PORTRAITS

}  // namespace dicer_sheets
