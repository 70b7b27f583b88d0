// Writes the launcher's disc data: the scrambled archive topmenu_psp.arc (a panel per slot in its
// own colour with the game's name and a scene of it, the menu parts, the pop-up window and the
// loading picture) and the five sound banks; or, with "icons", the save dialog's pictures as a C++
// source; or, with "packages", the game-sharing packages of the small games and table games.
//
//   launcher_disc disc FONT DATA_DIR MODULES  (the modules on the disc, paths under USRDIR joined
//                                             by ';': the other games' panels say they are missing)
//   launcher_disc packages FONT SRC_DIR  (topmenu/src: one NAME.dat a slot from 3 to 17)
//   launcher_disc icons FONT OUTPUT.cpp
//   launcher_disc stick FONT MS_DIR   (a Memory Stick whose system data holds position 3)
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "launcher/data/slot_colours.h"
#include "launcher/launcher.h"
#include "tools/archive_writer.h"
#include "tools/mssave/mssave.h"
#include "tools/pictures/canvas.h"
#include "tools/pictures/png_writer.h"
#include "tools/tnxd/tnxdtone.h"

namespace {

constexpr char kUsrDir[] = "disc0:/PSP_GAME/USRDIR/";

using tools::pictures::Canvas;
using tools::pictures::Rgba;
using tools::pictures::writePng;

const char* const kSlotNames[19] = {
    "DICE PUZZLE", "CUBE PUZZLE", "ACTION GAME", "DICE GAMBLING", "BLOCK GAME", "NINJA ACTION",
    "PARTY TOOLS", "NUMBER PUZZLE", "CARD JANKEN", "DARTS", "BOWLING", "SHOOTING", "TABLE TENNIS",
    "SHOGI", "REVERSI", "MAHJONG", "KOI-KOI", "DAIFUGO", "ONLINE VIEWER"};

// ---- The panels' scenes ------------------------------------------------------------------------
// Each panel shows its game in a small scene of flat shapes inside the scene box, under the name.

constexpr std::uint32_t kInk = Rgba(20, 20, 20), kPaper = Rgba(245, 240, 225), kRed = Rgba(210, 40, 40),
                        kGreen = Rgba(40, 150, 60), kGrey = Rgba(150, 150, 160), kYellow = Rgba(250, 210, 40);

void Disc(Canvas& c, int cx, int cy, int r, std::uint32_t colour) {
  for (int dy = -r; dy <= r; ++dy) {
    const int half = int(std::sqrt(double(r * r - dy * dy)));
    c.Fill(cx - half, cy + dy, 2 * half + 1, 1, colour);
  }
}

// A triangle standing on its base (up) or hanging from it, filled row by row.
void Triangle(Canvas& c, int cx, int top, int height, int base, bool up, std::uint32_t colour) {
  for (int j = 0; j < height; ++j) {
    const int w = base * (up ? j + 1 : height - j) / height;
    c.Fill(cx - w / 2, top + j, w, 1, colour);
  }
}

// A figure: head, body and legs, its colours its own.
void Figure(Canvas& c, int x, int feet, std::uint32_t head, std::uint32_t body) {
  c.Fill(x - 5, feet - 12, 4, 12, kInk);
  c.Fill(x + 1, feet - 12, 4, 12, kInk);
  c.Fill(x - 8, feet - 30, 16, 19, body);
  Disc(c, x, feet - 37, 7, head);
}

void Die(Canvas& c, int x, int y, int size, int face) {
  c.Fill(x, y, size, size, kPaper);
  c.Outline(x, y, size, size, 2, kInk);
  static const int kPips[7][6][2] = {{}, {{1, 1}}, {{0, 0}, {2, 2}}, {{0, 0}, {1, 1}, {2, 2}},
                                     {{0, 0}, {2, 0}, {0, 2}, {2, 2}}, {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
                                     {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}}};
  for (int i = 0; i < face; ++i)
    Disc(c, x + size * (1 + 2 * kPips[face][i][0]) / 6, y + size * (1 + 2 * kPips[face][i][1]) / 6, size / 10,
         face == 1 ? kRed : kInk);
}

// A printed card's blank face with its edge; the caller prints the face.
void Card(Canvas& c, int x, int y, int w, int h, std::uint32_t face) {
  c.Fill(x, y, w, h, face);
  c.Outline(x, y, w, h, 2, kInk);
}

const launcher_data::Box& kBox = launcher_data::kSceneBox;
int Right() { return kBox.x + kBox.width; }
int Bottom() { return kBox.y + kBox.height; }

void DicePuzzle(Canvas& c) {
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 3; ++j)
      c.Fill(kBox.x + 20 + 36 * i, kBox.y + 8 + 30 * j, 34, 28, (i + j) % 2 ? Rgba(70, 80, 120) : Rgba(90, 100, 150));
  Die(c, 120, 70, 30, 5);
  Die(c, 230, 94, 30, 3);
  Die(c, 300, 64, 30, 6);
  Figure(c, 180, 146, Rgba(250, 200, 160), Rgba(230, 120, 30));
}

void CubePuzzle(Canvas& c) {
  c.Fill(kBox.x + 30, kBox.y + 60, 300, 36, Rgba(120, 120, 135));  // the platform
  for (int i = 0; i < 6; ++i) {
    const std::uint32_t kind = i == 2 ? kInk : i == 4 ? kGreen : Rgba(200, 200, 210);
    c.Fill(100 + 46 * i, 74, 40, 40, kind);
    c.Outline(100 + 46 * i, 74, 40, 40, 2, Rgba(90, 90, 100));
  }
  c.Fill(168, 126, 36, 14, Rgba(60, 120, 250));  // a mark on the floor
  Figure(c, 300, 146, Rgba(250, 200, 160), Rgba(40, 90, 220));
}

void ActionGame(Canvas& c) {
  c.Fill(kBox.x, kBox.y, kBox.width, kBox.height, Rgba(70, 140, 70));
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 3; ++j) {
      const int x = kBox.x + 36 * i, y = kBox.y + 32 * j;
      if (i % 2 == 1 && j == 1) c.Fill(x + 2, y + 2, 32, 28, Rgba(150, 150, 160));  // hard wall
      else if ((i * 7 + j * 3) % 5 == 0) {
        c.Fill(x + 2, y + 2, 32, 28, Rgba(180, 100, 50));  // breakable block
        c.Fill(x + 2, y + 15, 32, 2, Rgba(120, 60, 30));
        c.Fill(x + 17, y + 2, 2, 13, Rgba(120, 60, 30));
      }
    }
  Figure(c, 132, 150, kPaper, Rgba(220, 40, 40));
  Disc(c, 186, 136, 10, kInk);  // a bomb and its fuse
  c.Fill(190, 122, 3, 6, kYellow);
}

void DiceGambling(Canvas& c) {
  Disc(c, 240, 100, 44, Rgba(140, 80, 30));
  c.Fill(196, 56, 90, 44, Rgba(0, 0, 0, 0));  // only the bowl's lower half
  c.Fill(196, 96, 90, 4, Rgba(190, 120, 50));
  Die(c, 200, 74, 26, 4);
  Die(c, 230, 66, 26, 1);
  Die(c, 258, 76, 26, 2);
}

void BlockGame(Canvas& c) {
  const std::uint32_t rows[3] = {Rgba(220, 60, 60), Rgba(240, 170, 40), Rgba(60, 170, 220)};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 9; ++i) c.Fill(kBox.x + 20 + 36 * i, kBox.y + 6 + 14 * j, 32, 10, rows[j]);
  Disc(c, 300, 118, 6, kYellow);  // the ball, flying up from the paddle
  c.Fill(226, 140, 64, 8, Rgba(170, 170, 200));
}

void NinjaAction(Canvas& c) {
  c.Fill(kBox.x, kBox.y, kBox.width, kBox.height, Rgba(15, 20, 50));
  Disc(c, 380, 78, 14, Rgba(250, 240, 170));  // the moon
  c.Fill(kBox.x, 124, 130, 28, Rgba(45, 35, 40));
  c.Fill(280, 116, 140, 36, Rgba(45, 35, 40));
  Triangle(c, 125, 108, 16, 130, true, Rgba(70, 50, 50));
  Figure(c, 220, 110, Rgba(110, 110, 150), Rgba(90, 90, 130));  // jumping between the roofs
  c.Fill(226, 76, 18, 4, kRed);                 // its scarf
  c.Fill(262, 88, 10, 2, kGrey);
  c.Fill(266, 84, 2, 10, kGrey);
}

void PartyTools(Canvas& c) {
  const std::uint32_t colours[5] = {kRed, kYellow, Rgba(60, 120, 250), kGreen, Rgba(230, 90, 200)};
  for (int i = 0; i < 5; ++i) {
    const int x = 110 + 64 * i, y = 84 + (i % 2) * 12;
    c.Fill(x, y + 20, 1, 40, kPaper);  // the string
    Disc(c, x, y, 18, colours[i]);
    Disc(c, x - 6, y - 7, 4, Rgba(255, 255, 255, 255));
  }
  for (int i = 0; i < 12; ++i) c.Fill(kBox.x + 12 + 29 * i, kBox.y + 6 + (i * 37) % 30, 5, 5, colours[i % 5]);
}

void NumberPuzzle(Canvas& c) {
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 2; ++j) {
      const int x = 114 + 36 * i, y = 68 + 38 * j;
      c.Fill(x, y, 32, 32, (i + j) % 3 ? Rgba(240, 230, 200) : Rgba(250, 200, 80));
      char digit[2] = {char('1' + (i * 3 + j * 5) % 9), 0};
      c.TextCentred(x, y, 32, 32, 24, kInk, digit);
    }
}

void CardJanken(Canvas& c) {
  for (int i = 0; i < 3; ++i) Card(c, 130 + 80 * i, 62, 60, 84, kPaper);
  Disc(c, 160, 104, 16, Rgba(220, 160, 120));  // rock: a fist
  c.Fill(224, 96, 32, 28, Rgba(220, 160, 120));  // paper: a palm and its fingers
  for (int f = 0; f < 4; ++f) c.Fill(224 + 8 * f, 76, 6, 20, Rgba(220, 160, 120));
  Disc(c, 320, 116, 10, Rgba(220, 160, 120));  // scissors: two fingers apart
  for (int j = 0; j < 30; ++j) {
    c.Fill(310 - j / 3, 106 - j, 6, 1, Rgba(220, 160, 120));
    c.Fill(326 + j / 3, 106 - j, 6, 1, Rgba(220, 160, 120));
  }
}

void Darts(Canvas& c) {
  const int cx = launcher_data::kDartsBull.x, cy = launcher_data::kDartsBull.y;
  Disc(c, cx, cy, 46, kInk);
  Disc(c, cx, cy, 42, kRed);
  Disc(c, cx, cy, 38, Rgba(230, 210, 160));
  Disc(c, cx, cy, 24, kGreen);
  Disc(c, cx, cy, 20, Rgba(230, 210, 160));
  Disc(c, cx, cy, 8, kGreen);
  Disc(c, cx, cy, 4, kRed);
  c.TextCentred(cx - 12, cy - 58, 24, 12, 11, kPaper, "20");
  c.TextCentred(cx + 46, cy - 6, 16, 12, 11, kPaper, "6");
  c.TextCentred(cx - 62, cy - 6, 16, 12, 11, kPaper, "11");
  c.Fill(cx + 14, cy - 18, 40, 3, kGrey);  // a dart in the board, its flight behind
  Triangle(c, cx + 58, cy - 26, 10, 18, false, kYellow);
}

void Bowling(Canvas& c) {
  for (int j = 0; j < kBox.height; ++j) c.Fill(200 - j, kBox.y + j, 80 + 2 * j, 1, Rgba(200, 150, 90));
  const int rows[4][2] = {{4, 72}, {3, 84}, {2, 96}, {1, 108}};
  for (const auto& r : rows)
    for (int i = 0; i < r[0]; ++i) {
      const int x = 240 + (2 * i - r[0] + 1) * 12;
      c.Fill(x - 4, r[1] - 10, 9, 16, kPaper);
      c.Fill(x - 4, r[1] - 5, 9, 2, kRed);
    }
  Disc(c, 232, 138, 11, Rgba(30, 40, 120));
}

void Shooting(Canvas& c) {
  c.Fill(kBox.x, kBox.y, kBox.width, kBox.height, Rgba(5, 5, 25));
  for (int i = 0; i < 24; ++i) c.Fill(kBox.x + (i * 53) % kBox.width, kBox.y + (i * 29) % kBox.height, 2, 2, kPaper);
  Triangle(c, 240, 118, 30, 30, true, Rgba(80, 220, 240));  // the player's ship
  c.Fill(238, 92, 4, 10, kYellow);
  c.Fill(238, 74, 4, 10, kYellow);
  for (int x : {150, 320, 370}) {
    Triangle(c, x, 66, 18, 26, false, kRed);  // enemies, nose down
    c.Fill(x - 14, 64, 28, 4, Rgba(240, 120, 40));
  }
}

void TableTennis(Canvas& c) {
  c.Fill(120, 70, 240, 70, Rgba(30, 110, 70));
  c.Outline(120, 70, 240, 70, 2, kPaper);
  c.Fill(239, 70, 2, 70, kPaper);
  c.Fill(238, 62, 4, 86, kGrey);  // the net
  Disc(c, 104, 100, 14, kRed);
  c.Fill(86, 104, 12, 5, Rgba(140, 90, 40));
  Disc(c, 376, 110, 14, Rgba(40, 60, 200));
  c.Fill(382, 114, 12, 5, Rgba(140, 90, 40));
  Disc(c, 290, 84, 4, Rgba(250, 150, 40));
}

void Piece(Canvas& c, int x, int y, const char* kanji) {
  Triangle(c, x + 14, y, 8, 28, true, Rgba(240, 200, 120));
  c.Fill(x, y + 8, 28, 22, Rgba(240, 200, 120));
  c.TextCentred(x, y + 6, 28, 24, 18, kInk, kanji);
}

void Shogi(Canvas& c) {
  c.Fill(140, kBox.y + 4, 200, 88, Rgba(210, 160, 80));
  for (int i = 0; i <= 6; ++i) c.Fill(140 + 200 * i / 6, kBox.y + 4, 1, 88, kInk);
  for (int j = 0; j <= 3; ++j) c.Fill(140, kBox.y + 4 + 87 * j / 3, 200, 1, kInk);
  Piece(c, 151, 64, "王");
  Piece(c, 218, 64, "飛");
  Piece(c, 185, 93, "角");
  Piece(c, 285, 122, "歩");
}

void Reversi(Canvas& c) {
  c.Fill(180, kBox.y + 4, 120, 88, Rgba(20, 120, 50));
  for (int i = 0; i <= 8; ++i) c.Fill(180 + 15 * i, kBox.y + 4, 1, 88, kInk);
  for (int j = 0; j <= 6; ++j) c.Fill(180, kBox.y + 4 + 88 * j / 6, 120, 1, kInk);
  for (int i = 2; i < 6; ++i)
    for (int j = 1; j < 5; ++j)
      if ((i + j) % 3 != 0) Disc(c, 188 + 15 * i, kBox.y + 11 + 88 * j / 6, 6, (i + 2 * j) % 2 ? kInk : kPaper);
}

void Tile(Canvas& c, int x, int y) {
  c.Fill(x, y, 30, 42, Rgba(40, 120, 80));
  c.Fill(x, y, 30, 38, kPaper);
  c.Outline(x, y, 30, 42, 1, kInk);
}

void Mahjong(Canvas& c) {
  const struct {
    const char* face;
    std::uint32_t colour;
  } honours[] = {{"東", kInk}, {"發", kGreen}, {"中", kRed}};
  int x = 124;
  Tile(c, x, 74);  // one of characters
  c.TextCentred(x, 74, 30, 19, 16, kInk, "一");
  c.TextCentred(x, 92, 30, 19, 16, kRed, "萬");
  Tile(c, x += 34, 74);  // three of circles
  for (int i = 0; i < 3; ++i) Disc(c, x + 8 + 7 * i, 82 + 10 * i, 4, i == 1 ? kRed : Rgba(30, 60, 180));
  Tile(c, x += 34, 74);  // two of bamboo
  c.Fill(x + 8, 80, 4, 26, kGreen);
  c.Fill(x + 18, 80, 4, 26, kGreen);
  for (const auto& h : honours) {
    Tile(c, x += 34, 74);
    c.TextCentred(x, 74, 30, 38, 22, h.colour, h.face);
  }
  Tile(c, x += 34, 74);  // the white dragon is blank
}

void FlowerCard(Canvas& c, int x, const char* month, std::uint32_t plant, std::uint32_t ground) {
  Card(c, x, 60, 44, 70, ground);
  c.Outline(x, 60, 44, 70, 3, kRed);
  Disc(c, x + 22, 92, 12, plant);
  c.TextCentred(x + 26, 62, 16, 16, 12, kInk, month);
}

void KoiKoi(Canvas& c) {
  FlowerCard(c, 130, "一", Rgba(30, 110, 50), kPaper);             // pine
  c.Fill(150, 104, 4, 20, Rgba(110, 70, 30));
  FlowerCard(c, 186, "三", Rgba(250, 170, 200), kPaper);           // cherry blossom
  FlowerCard(c, 242, "八", Rgba(250, 240, 170), Rgba(200, 60, 40));  // the moon over the grass
  c.Fill(242, 110, 44, 20, Rgba(60, 40, 30));
  FlowerCard(c, 298, "二", Rgba(200, 30, 60), kPaper);             // plum
  c.Fill(302, 118, 36, 6, Rgba(200, 40, 40));                         // a red ribbon
}

void PlayingCard(Canvas& c, int x, const char* rank, const char* suit, std::uint32_t colour) {
  Card(c, x, 62, 50, 76, kPaper);
  c.Text(x + 5, 64, 16, colour, rank);
  c.TextCentred(x, 88, 50, 40, 30, colour, suit);
}

void Daifugo(Canvas& c) {
  PlayingCard(c, 130, "A", "♠", kInk);
  PlayingCard(c, 176, "K", "♥", kRed);
  PlayingCard(c, 222, "2", "♦", kRed);
  PlayingCard(c, 268, "J", "♣", kInk);
  Card(c, 314, 62, 50, 76, kPaper);
  c.TextCentred(314, 66, 50, 20, 12, Rgba(150, 40, 160), "JOKER");
  Disc(c, 339, 108, 14, Rgba(150, 40, 160));
}

void OnlineViewer(Canvas& c) {
  c.Fill(110, 60, 260, 90, kPaper);
  c.Fill(110, 60, 260, 14, kGrey);
  for (int i = 0; i < 3; ++i) Disc(c, 118 + 10 * i, 67, 3, i == 0 ? kRed : kYellow);
  c.Fill(150, 63, 200, 8, Rgba(250, 250, 250));  // the address bar
  c.Fill(122, 84, 70, 50, Rgba(90, 150, 220));    // a picture on the page
  for (int j = 0; j < 5; ++j) c.Fill(204, 86 + 10 * j, 150 - 24 * (j % 2), 5, Rgba(120, 120, 130));
}

using SceneFn = void (*)(Canvas&);
constexpr SceneFn kScenes[19] = {DicePuzzle, CubePuzzle,  ActionGame, DiceGambling, BlockGame,
                                 NinjaAction, PartyTools, NumberPuzzle, CardJanken,  Darts,
                                 Bowling,    Shooting,    TableTennis, Shogi,        Reversi,
                                 Mahjong,    KoiKoi,      Daifugo,     OnlineViewer};

// A panel keeps a palette, so that the nineteen panels fit the launcher's texture memory together:
// colours seen on fewer pixels than a flat area has (the soft edges of the lettering) are rounded
// to steps of 51, so the flat colours stay exact and the picture keeps to 256 colours.
void KeepPalette(Canvas& c) {
  std::map<std::uint32_t, int> seen;
  for (std::uint32_t p : c.pixels()) ++seen[p];
  if (seen.size() <= 256) return;
  const auto round = [](std::uint32_t p, int shift) { return std::uint32_t(((p >> shift & 0xFF) + 25) / 51 * 51) << shift; };
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const std::uint32_t p = c.at(x, y);
      if (seen[p] >= 64) continue;
      c.Fill(x, y, 1, 1, round(p, 0) | round(p, 8) | round(p, 16) | (p & 0xFF000000u));
    }
}

// Slot n's panel: the game's name over its scene, both clear of the prompt and the sub menu that
// the carousel draws over the lower part; a game whose module is not on the disc says so over its
// scene, in a white frame.
std::vector<std::uint8_t> SlotPicture(int n, bool onDisc) {
  const launcher_data::SlotRgb c = launcher_data::slotColour(n);
  const std::uint32_t ground = Rgba(c.r, c.g, c.b);
  Canvas canvas(480, 256, ground);
  canvas.TextCentred(0, 4, 480, 48, 36, Rgba(255, 255, 255), kSlotNames[n]);
  kScenes[n](canvas);
  // Scenes draw transparent cut-outs; they show the panel's ground.
  for (int y = kBox.y; y < Bottom(); ++y)
    for (int x = kBox.x; x < Right(); ++x)
      if ((canvas.at(x, y) >> 24) == 0) canvas.Fill(x, y, 1, 1, ground);
  if (!onDisc) {
    const launcher_data::NoteBox& note = launcher_data::kMissingNote;
    canvas.Fill(note.x, note.y, note.width, note.height, ground);
    canvas.Outline(note.x, note.y, note.width, note.height, 2, Rgba(255, 255, 255));
    canvas.TextCentred(note.x, note.y, note.width, note.height, 20, Rgba(255, 255, 255), "NOT ON THIS DISC");
  }
  KeepPalette(canvas);
  return canvas.Gim();
}

// The menu parts at the carousel's region coordinates.
std::vector<std::uint8_t> PartsPicture() {
  Canvas c(512, 512, Rgba(0, 0, 0, 0));
  c.Outline(1, 1, 480, 272, 6, Rgba(230, 230, 230));               // frame overlay, clear inside
  c.Fill(288, 280, 216, 40, Rgba(255, 200, 40));                    // highlight bar
  c.Fill(299, 322, 54, 16, Rgba(20, 20, 20, 200));                  // hint
  c.TextCentred(299, 322, 54, 16, 12, Rgba(255, 255, 255), "× BACK");
  c.Fill(8, 356, 248, 24, Rgba(0, 0, 0, 160));                      // prompt
  c.TextCentred(8, 356, 248, 24, 18, Rgba(255, 255, 120), "PRESS START");
  for (int x : {200, 232}) {
    c.Fill(x, 384, 24, 24, Rgba(255, 255, 255));                    // arrows
    c.Fill(x, 410, 24, 24, Rgba(255, 255, 160));                    // their glows
  }
  Triangle(c, 212, 390, 12, 16, true, kInk);
  Triangle(c, 244, 392, 12, 16, false, kInk);
  const struct {
    int y;
    const char* text;
  } labels[] = {{412, "GAME SHARING"}, {440, "PLAY"}, {468, "MULTI PLAY"}};
  for (const auto& l : labels) {
    c.Fill(8, l.y, 184, 24, Rgba(30, 60, 140));
    c.TextCentred(8, l.y, 184, 24, 18, Rgba(255, 255, 255), l.text);
  }
  return c.Gim();
}

std::vector<std::uint8_t> WindowPicture() {
  Canvas c(256, 256, Rgba(0, 0, 0, 0));
  c.Fill(1, 1, 249, 81, Rgba(20, 40, 110));
  c.Outline(1, 1, 249, 81, 3, Rgba(240, 240, 240));
  c.Fill(1, 83, 135, 81, Rgba(20, 90, 60));
  c.Outline(1, 83, 135, 81, 3, Rgba(240, 240, 240));
  return c.Gim();
}

// A raw 512 x 272 frame of 32-bit pixels.
std::vector<std::uint8_t> LoadingPicture() {
  Canvas c(512, 272, Rgba(10, 10, 40));
  c.TextCentred(0, 100, 480, 72, 36, Rgba(255, 255, 255), "NOW LOADING");
  std::vector<std::uint8_t> out;
  for (std::uint32_t p : c.pixels())
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(p >> (8 * i)));
  return out;
}

// One bank of one wave: a tone of `hz` for `samples`, looping for the music, fading otherwise.
std::vector<std::uint8_t> Bank(double hz, int samples, bool loop) {
  std::vector<std::int16_t> pcm;
  tnxd::addTone(pcm, 0, samples, hz, 6000, loop ? 1.0 : 0.0);
  return tnxd::writeToneBank(pcm, loop);
}

bool Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& data) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  return bool(out);
}

// Whether slot n's module is among the disc's modules (paths under USRDIR, separated by ';').
bool OnDisc(int n, const std::string& modules) {
  const char* path = launcherModuleTable[n];
  if (path == nullptr) return false;
  const std::string relative = std::string(path).substr(std::strlen(kUsrDir));
  return (";" + modules + ";").find(";" + relative + ";") != std::string::npos;
}

int WriteDisc(const std::filesystem::path& dir, const std::string& modules) {
  std::vector<tools::ArchiveFile> files;
  for (int n = 0; n < 18; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "games%03d.gim", n + 1);
    files.push_back({name, SlotPicture(n, OnDisc(n, modules)), true});
  }
  files.push_back({"webviewer.gim", SlotPicture(18, true), true});
  files.push_back({"tm_parts10.gim", PartsPicture(), true});
  files.push_back({"tm_parts09.gim", WindowPicture(), true});
  files.push_back({"nowloading.dat", LoadingPicture(), true});
  bool ok = Write(dir / "topmenu_psp.arc", tools::writeArchive(std::move(files)));
  ok = ok && Write(dir / "topmenu/PSP_title.tnd", Bank(330.0, 44100 / 4 / 28 * 28, true));
  const struct {
    const char* name;
    double hz;
  } effects[] = {{"MGSE017", 880.0}, {"MGSE023", 1320.0}, {"MGSE028", 440.0}, {"MGSE042", 660.0}};
  for (const auto& e : effects) ok = ok && Write(dir / "topmenu" / (std::string(e.name) + ".tnd"), Bank(e.hz, 4410, false));
  return ok ? 0 : 1;
}

int WriteIcons(const char* output) {
  Canvas icon(144, 80, Rgba(200, 120, 30));
  icon.Outline(0, 0, 144, 80, 4, Rgba(255, 255, 255));
  icon.TextCentred(0, 0, 144, 80, 24, Rgba(255, 255, 255), "EXTRA");
  Canvas background(480, 272, Rgba(40, 20, 80));
  background.TextCentred(0, 0, 480, 272, 48, Rgba(200, 180, 255), "EXTRA SYSTEM DATA");
  std::FILE* f = std::fopen(output, "w");
  if (f == nullptr) return 1;
  std::fprintf(f, "// Written by launcher_disc: the save dialog's pictures.\n#include \"launcher/launcher_icons.h\"\n");
  tools::pictures::writeCArray(f, "launcherSaveIcon", writePng(icon.width(), icon.height(), icon.pixels()));
  tools::pictures::writeCArray(f, "launcherSaveBackground", writePng(background.width(), background.height(), background.pixels()));
  return std::fclose(f) == 0 ? 0 : 1;
}

int WriteStick(const std::filesystem::path& ms) {
  tools::mssave::Save save;
  save.folder = "QRTZ40029-00";
  save.data.assign(3844, 0);
  save.data[0] = 3;
  save.title = "EXTRA";
  save.savedataTitle = "EXTRAシステムデータ";
  save.key = tools::mssave::kEngineSaveKey;
  return tools::mssave::write(ms, save) ? 0 : 1;
}

// A game-sharing package, a placeholder format of ours (the receiving console only stores it):
//   bytes 0-3    "VSHP"
//   bytes 4-7    format version 1, little-endian
//   bytes 8-11   the slot, little-endian
//   bytes 12-43  the package's name (its file name without ".dat"), NUL-padded
//   bytes 44-47  the payload's size in bytes (4096 + 256 x slot), little-endian
//   bytes 48-    the payload: a byte stream of a 32-bit linear congruential generator seeded with
//                the FNV-1a hash of the name, so that every package differs throughout
constexpr int kFirstPackageSlot = 3;
const char* const kPackageNames[] = {"pebblo", "block",     "veilrunner", "party",    "digito",
                                     "card",   "darts",     "bowling",    "shooting", "tablespin",
                                     "tgShogi", "tgReversi", "tgMajyan",  "tgKoikoi", "tgDaifugo"};

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

std::vector<std::uint8_t> SharingPackage(int slot, const std::string& name) {
  std::vector<std::uint8_t> out = {'V', 'S', 'H', 'P'};
  PutU32(out, 1);
  PutU32(out, std::uint32_t(slot));
  std::string padded = name;
  padded.resize(32, '\0');
  out.insert(out.end(), padded.begin(), padded.end());
  const std::uint32_t size = 4096 + 256 * std::uint32_t(slot);
  PutU32(out, size);
  std::uint32_t state = 2166136261u;
  for (char c : name) state = (state ^ std::uint8_t(c)) * 16777619u;
  for (std::uint32_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    out.push_back(std::uint8_t(state >> 24));
  }
  return out;
}

int WritePackages(const std::filesystem::path& dir) {
  bool ok = true;
  int slot = kFirstPackageSlot;
  for (const char* name : kPackageNames) {
    ok = ok && Write(dir / (std::string(name) + ".dat"), SharingPackage(slot, name));
    ++slot;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || !tools::pictures::OpenFont(argv[2])) {
    std::fprintf(stderr, "usage: launcher_disc disc|icons|stick|packages FONT OUTPUT [MODULES] (the font must be readable)\n");
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "icons") return WriteIcons(argv[3]);
  if (mode == "stick") return WriteStick(argv[3]);
  if (mode == "packages") return WritePackages(argv[3]);
  return WriteDisc(argv[3], argc > 4 ? argv[4] : "");
}
