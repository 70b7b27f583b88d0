// Writes the cube puzzle's demo disc data: its archives of placeholder pictures (font sheets
// rendered from a TrueType font, the interface parts, labelled stage plates, the counter cells,
// the background), the 3D models (cubist_models.cpp) and the loading picture archive of the
// online viewer. The question files come from cubist_questions.
//   cubist_disc FONT.ttf CUBIST_DATA_DIR COMMON_DATA_DIR
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "games/cubist/data/cubist_models.h"
#include "games/cubist/hud/cubist_sheets.h"
#include "games/cubist/view/cubist_v3d_files.h"
#include "tools/archive_writer.h"
#include "tools/pictures/canvas.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;
namespace sheets = cubist::sheets;
using cubist::data::Labelled;
using cubist::data::Tile;

const std::uint32_t kWhite = Rgba(255, 255, 255);

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) std::fprintf(stderr, "cubist_disc: cannot write %s\n", path.c_str());
  return bool(out);
}

tools::ArchiveFile Entry(const std::string& name, std::vector<std::uint8_t> data) {
  return tools::ArchiveFile{name, std::move(data), false};
}

// One glyph per cell, white on transparent, so the layer's colours tint it.
void PaintFont(Canvas& canvas, int font, int firstCode, int codes, std::uint32_t colour) {
  for (int code = firstCode; code < firstCode + codes; ++code) {
    const sheets::Rect r = sheets::Glyph(font, code);
    std::string text;
    if (font == 4) {
      // Half-width katakana: the JIS X 0201 code as its Unicode character.
      const unsigned cp = 0xFF61 + unsigned(code - 0xA1);
      text = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
    } else {
      text = std::string(1, char(code));
    }
    canvas.TextCentred(r.x, r.y, r.w, r.h, r.h - 2, colour, text);
  }
}

std::vector<std::uint8_t> FontSheet0() {
  Canvas c(sheets::kFontSheetSide, sheets::kFontSheetSide);
  PaintFont(c, 0, sheets::kFirstCode, sheets::kCodes, kWhite);
  PaintFont(c, 1, 0x20, 32, Rgba(255, 240, 150));
  // The two banner bars of the title (fonts 6 and 7).
  c.Fill(sheets::kBar6.x, sheets::kBar6.y, sheets::kBar6.w, sheets::kBar6.h, Rgba(40, 90, 200));
  c.TextCentred(sheets::kBar6.x, sheets::kBar6.y, sheets::kBar6.w, sheets::kBar6.h, 13, kWhite,
                "CUBE PUZZLE");
  c.Fill(sheets::kBar7.x, sheets::kBar7.y, sheets::kBar7.w, sheets::kBar7.h, Rgba(200, 60, 40));
  c.TextCentred(sheets::kBar7.x, sheets::kBar7.y, sheets::kBar7.w, sheets::kBar7.h, 13, kWhite,
                "↑↓ CHOOSE    ○ DECIDE");
  return c.Gim();
}

std::vector<std::uint8_t> FontSheet(int font, int width, int height) {
  Canvas c(width, height);
  PaintFont(c, font, sheets::kFirstCode, sheets::kCodes, kWhite);
  if (font == 2) {
    // Parts 24..26 of the second player's panel live on this sheet.
    const std::uint32_t colours[3] = {Rgba(90, 160, 90), Rgba(60, 120, 60), Rgba(120, 190, 120)};
    for (int kind = 24; kind <= 26; ++kind) {
      const sheets::Rect r = sheets::kPart[kind];
      c.Fill(r.x, r.y, r.w, r.h, colours[kind - 24]);
      c.Outline(r.x, r.y, r.w, r.h, 2, kWhite);
      c.TextCentred(r.x, r.y, r.w, r.h, 14, kWhite, sheets::kPartLabel[kind]);
    }
  }
  return c.Gim();
}

std::vector<std::uint8_t> FontSheet4() {
  Canvas c(sheets::kFontSheetSide, sheets::kFontSheetSide);
  PaintFont(c, 4, 0xA1, 0xDF - 0xA1 + 1, kWhite);
  c.TextCentred(sheets::kMark8.x, sheets::kMark8.y, sheets::kMark8.w, sheets::kMark8.h, 16, kWhite, "<");
  c.TextCentred(sheets::kMark9.x, sheets::kMark9.y, sheets::kMark9.w, sheets::kMark9.h, 16, kWhite, ">");
  c.TextCentred(sheets::kMark1000.x, sheets::kMark1000.y, sheets::kMark1000.w, sheets::kMark1000.h,
                16, kWhite, "*");
  return c.Gim();
}

// The interface parts: labelled button icons, panels, markers, fills and the frame edges.
std::vector<std::uint8_t> PartSheet() {
  Canvas c(sheets::kPartSheetWidth, sheets::kPartSheetHeight);
  const std::uint32_t buttons[6] = {Rgba(220, 60, 60),  Rgba(70, 110, 230), Rgba(40, 170, 90),
                                    Rgba(200, 80, 200), Rgba(120, 120, 120), Rgba(120, 120, 120)};
  for (int kind = 0; kind < sheets::kParts; ++kind) {
    if (sheets::PartOnSheet2(kind) || sheets::PartIsFill(kind) || kind == 33) continue;
    const sheets::Rect r = sheets::kPart[kind];
    if (kind == 6) {
      // The 100ATTACK block frame: a light strip under the block label (drawn dark or red over
      // it) and an outline, open in the middle where the block's box shows.
      c.Fill(r.x, r.y, r.w, 20, Rgba(225, 225, 235));
      c.Outline(r.x, r.y, r.w, r.h, 2, kWhite);
      continue;
    }
    if (kind < 6) {
      c.Fill(r.x + 1, r.y + 1, r.w - 2, r.h - 2, buttons[kind]);
      c.TextCentred(r.x, r.y, r.w, r.h, 14, kWhite, sheets::kPartLabel[kind]);
      continue;
    }
    c.Fill(r.x, r.y, r.w, r.h, kind == 27 || kind == 28 ? kWhite : Rgba(70, 70, 90));
    if (r.w >= 16 && r.h >= 16) c.Outline(r.x, r.y, r.w, r.h, 1, kWhite);
    if (sheets::kPartLabel[kind][0]) c.TextCentred(r.x, r.y, r.w, r.h, 14, kWhite, sheets::kPartLabel[kind]);
  }
  const sheets::Rect fill = sheets::kPart[29];
  c.Fill(fill.x, fill.y, fill.w, fill.h, kWhite);
  for (int style = 0; style < 3; ++style) {
    const sheets::Rect h = sheets::FrameEdgeH(style), v = sheets::FrameEdgeV(style);
    c.Fill(h.x, h.y, h.w, sheets::kFrameLine, kWhite);
    c.Fill(v.x, v.y, sheets::kFrameLine, v.h, kWhite);
  }
  return c.Gim();
}

// The counter cells: the game-over banner wiped in from the left in 16 steps. The stage-mode
// game-over screen draws it just left of the intelligence value, so it says what that number is:
// "GAME OVER" over the short title that heads the intelligence column of the records.
std::vector<std::uint8_t> Counter() {
  Canvas c(sheets::kCounterSide, sheets::kCounterSide);
  for (int n = 0; n < 16; ++n) {
    const sheets::Rect r = sheets::CounterCell(n);
    Canvas card(r.w, r.h);
    card.Fill(0, 0, r.w, r.h, Rgba(150, 20, 20));
    card.Outline(0, 0, r.w, r.h, 2, kWhite);
    card.TextCentred(0, 2, r.w, 18, 11, kWhite, "GAME OVER");
    card.TextCentred(0, 19, r.w, 19, 15, kWhite, std::string(sheets::kShortTitle) + " =");
    const int shown = (n + 1) * r.w / 16;
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < shown; ++x) c.Fill(r.x + x, r.y + y, 1, 1, card.at(x, y));
  }
  return c.Gim();
}

struct PlateSet {
  const char* prefix;
  const char* label;
  std::uint32_t colour;
};

// Plate n (0..87): sets B (stage mode), C (100ATTACK), D (Survival) and E (large stage mode), 22
// frames each: the mode's name over a strip of the platform on which a row of cubes rolls towards
// the player's figure, one step further each frame, so the animation shows a round of play (the
// frame's number is the sheet's business, not the player's).
std::vector<std::uint8_t> Plate(const PlateSet& set, int frame, bool large) {
  Canvas c(sheets::kPlateWidth, sheets::kPlateHeight);
  const int w = large ? 240 : 160, h = large ? 120 : 80;
  c.Fill(0, 0, w, h, set.colour);
  c.Outline(0, 0, w, h, 3, kWhite);
  const int cube = large ? 14 : 10, floor = h - 8, figure = w - 22;
  c.Fill(8, floor, w - 16, 3, Rgba(200, 200, 170));  // the platform's edge
  // Three cubes, the middle one an advantage cube; each turns its darker face up every other step.
  const int lead = 10 + frame * (figure - 3 * (cube + 2) - 14) / 21;
  for (int i = 0; i < 3; ++i) {
    const bool dark = (frame + i) % 2 == 1;
    const std::uint32_t face = i == 1 ? Rgba(60, 200, 90) : dark ? Rgba(150, 160, 180) : Rgba(220, 225, 235);
    c.Fill(lead + i * (cube + 2), floor - cube, cube, cube, face);
  }
  c.Fill(figure, floor - 12, 6, 12, Rgba(240, 120, 40));  // the player, waiting for the row
  c.Fill(figure + 1, floor - 17, 4, 4, Rgba(250, 210, 170));
  c.TextCentred(0, 4, w, h * 2 / 3, large ? 26 : 18, kWhite, set.label);
  return c.Gim();
}

std::vector<tools::ArchiveFile> Plates() {
  const PlateSet sets[4] = {{"se1_cubistm_", "STAGE MODE", Rgba(40, 90, 200)},
                            {"se2_100_", "100ATTACK", Rgba(200, 120, 30)},
                            {"se3_sur_", "SURVIVAL", Rgba(40, 150, 70)},
                            {"se1_cubistl_", "STAGE MODE", Rgba(60, 60, 190)}};
  std::vector<tools::ArchiveFile> files;
  for (int s = 0; s < 4; ++s)
    for (int frame = 0; frame < 22; ++frame) {
      char name[40];
      std::snprintf(name, sizeof name, "%s%04d.gim", sets[s].prefix, frame * 2 + 1);
      files.push_back(Entry(name, Plate(sets[s], frame, s == 3)));
    }
  return files;
}

std::vector<std::uint8_t> Background() {
  Canvas c(sheets::kScreenWidth, sheets::kScreenHeight);
  for (int y = 0; y < 272; ++y) c.Fill(0, y, 480, 1, Rgba(20, 30, 60 + y / 4));
  c.TextCentred(0, 180, 480, 40, 24, Rgba(180, 190, 230), "CUBE PUZZLE");
  return c.Gim();
}

std::vector<std::uint8_t> NowLoading() {
  std::vector<std::uint8_t> bytes(512 * 272 * 4);
  Canvas c(512, 272, Rgba(10, 40, 30));
  c.TextCentred(0, 100, 480, 60, 28, kWhite, "OFFICIAL SITE");
  c.TextCentred(0, 160, 480, 40, 18, Rgba(150, 220, 180), "NOW LOADING");
  for (int y = 0; y < 272; ++y)
    for (int x = 0; x < 512; ++x)
      for (int b = 0; b < 4; ++b) bytes[(y * 512 + x) * 4 + b] = std::uint8_t(c.at(x, y) >> (8 * b));
  return bytes;
}

bool WriteArchive(const std::string& path, std::vector<tools::ArchiveFile> files) {
  return WriteFile(path, tools::writeArchive(std::move(files)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: cubist_disc FONT.ttf CUBIST_DATA_DIR COMMON_DATA_DIR\n");
    return 2;
  }
  if (!tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "cubist_disc: cannot open the font %s\n", argv[1]);
    return 1;
  }
  const std::string dir = std::string(argv[2]) + "/", common = std::string(argv[3]) + "/";
  bool ok = true;
  ok &= WriteArchive(dir + "cubist_menu.arc", {Entry("psp_s_screen.gim", Background())});
  std::vector<tools::ArchiveFile> twoD = {
      Entry("cubist_font1.gim", FontSheet0()), Entry("cubist_part1.gim", PartSheet()),
      Entry("cubist_font02.gim", FontSheet(2, sheets::kFont2SheetWidth, sheets::kFont2SheetHeight)),
      Entry("cubist_font03.gim", FontSheet(3, sheets::kFont3SheetWidth, sheets::kFont3SheetHeight)),
      Entry("cubist_font04.gim", FontSheet4()), Entry("CUBISTcount.gim", Counter())};
  for (tools::ArchiveFile& plate : Plates()) twoD.push_back(std::move(plate));
  ok &= WriteArchive(dir + "cubist_2d.arc", std::move(twoD));
  ok &= WriteArchive(dir + "cubist_main.arc", cubist::data::MainModels());
  ok &= WriteArchive(dir + "cubist_f_all.arc", {Entry("f_all.gim", Tile(Rgba(70, 90, 70)))});
  ok &= WriteArchive(dir + "cubist_se.arc", {Entry("se.gim", Labelled("SE", Rgba(90, 70, 70)))});
  ok &= WriteArchive(dir + "cubist_quest.arc", {Entry("quest.gim", Labelled("Q", Rgba(70, 70, 90)))});
  for (int character = 0; character < 9; ++character)
    ok &= WriteArchive(dir + cubist::kCharacterArchives[character], cubist::data::CharacterModels(character));
  ok &= WriteArchive(common + "siteloadingpsp.arc", {Entry("nowloading.dat", NowLoading())});
  return ok ? 0 : 1;
}
