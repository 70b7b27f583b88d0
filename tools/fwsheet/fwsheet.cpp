// The small games' placeholder sheet, tones and shared archive.
#include "tools/fwsheet/fwsheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "games/framework/sheet/sheetpack.h"
#include "tools/archive_writer.h"
#include "tools/fwsheet/fwpalette.h"
#include "tools/pictures/pictures.h"
#include "tools/tnxd/tnxdtone.h"

namespace tools::fwsheet {
namespace {

constexpr int kBigSide = 512;    // texels of the five full-screen pictures
constexpr int kSmallSide = 256;  // texels of the five pictures of small cells
constexpr int kBigCells[] = {1, 14, 15, 16, 34};  // 480 x 272 each, one a picture
constexpr int kDialogCell = 35;
constexpr int kFullWidth = 480;  // texels  // the setup screens' 480 x 56 dialog, below the full-screen cell before it

FwCellSize CellSize(int n) {
  for (int big : kBigCells)
    if (n == big) return {kFullWidth, 272};
  if (n >= 17 && n <= 31) return {32, 16};         // the title strip
  if (n == 2) return {64, 16};
  if (n >= 3 && n <= 6) return {160, 64};          // top pictures
  if (n >= 8 && n <= 11) return {8, 8};            // the setup frame's corners
  if (n == 7) return {56, 48};                     // the setup frame's inner cell
  if (n >= 36 && n <= 44) return {8, 8};           // window
  if (n >= 214 && n <= 231) return {8, 8};         // dice gambling's two windows
  if (n == 95) return {8, 24};                     // block's second bar joint
  if (n >= 93 && n <= 97) return {16, 24};         // block's second bar
  if (n == 108 || n == 110) return {10, 24};       // shooting's box caps
  if (n == 109) return {16, 24};
  if (n == 98) return {16, 16};                    // block's newest-rank mark
  if (n == 47) return {8, 24};                     // bar joint
  if (n >= 45 && n <= 55) return {16, 24};         // bar parts, boxes of 16 / 24
  if (n >= 56 && n <= 64) return {8, 40};          // boxes of 8 / 40
  if (n == kLobbyChoice || n == kLobbyChoice + 1) return {128, 32};  // host-or-client buttons
  if (n >= kLobbyButtons && n < kLobbyButtons + 3) return {64, 24};   // START, KICK, BREAK
  if (n >= kLobbyDigits && n < kLobbyMarker + kLobbyMarkerFrames) return {16, 16};  // digits, slash, marker
  if (n == 80) return {160, 24};
  if (n == 92) return {128, 24};
  if (n == 90 || n == 91 || (n >= 65 && n <= 68)) return {16, 16};
  return {32, 32};                                 // buttons 69..78 and the rest
}

const char* const kButtons[10] = {"十字", "アナ", "L", "R", "START", "SEL", "△", "○", "×", "□"};
// Up, down, left, right.
const char* const kArrows[4] = {"▲", "▼", "◀", "▶"};
const char* const kLobbyLabels[kLobbyMarker + kLobbyMarkerFrames - kLobbyChoice] = {
    "ENTER ROOM", "SET UP ROOM", "START", "KICK", "BREAK", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "/", "|", "/", "-", "\\"};

// Decodes UTF-8 into code points.
std::vector<unsigned> CodePoints(const std::string& text) {
  std::vector<unsigned> out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    unsigned cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) cp = cp << 6 | (text[i + k] & 0x3F);
    out.push_back(cp);
    i += std::size_t(extra) + 1;
  }
  return out;
}

struct Canvas {
  int side;
  std::vector<std::uint8_t> rgba;
  void Put(int x, int y, std::uint32_t rgb, int coverage) {
    if (x < 0 || y < 0 || x >= side || y >= side) return;
    std::uint8_t* p = &rgba[(std::size_t(y) * side + x) * 4];
    for (int c = 0; c < 3; ++c) {
      const int want = int(rgb >> (16 - 8 * c) & 0xFF);
      p[c] = std::uint8_t((p[c] * (255 - coverage) + want * coverage) / 255);
    }
    p[3] = 255;
  }
};

int TextWidth(FT_Face face, const std::vector<unsigned>& text) {
  int width = 0;
  for (unsigned cp : text)
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) == 0) width += int(face->glyph->advance.x >> 6);
  return width;
}

// Renders the label centred in the cell, dark on light colours and light on dark ones, as large
// as the cell allows up to 16 pixels, 32 in a picture of 48 or more (a long word shrinks to fit
// the cell's width).
void Label(FT_Face face, Canvas& canvas, const Place& place, std::uint32_t fill, const std::string& label) {
  const int light = int(fill >> 16 & 0xFF) * 3 + int(fill >> 8 & 0xFF) * 6 + int(fill & 0xFF);
  const std::uint32_t ink = light > 1280 ? 0x000000 : 0xFFFFFF;
  const std::vector<unsigned> text = CodePoints(label);
  int pixels = std::min(place.height - 2, place.height >= 48 ? 32 : 16), width = 0;
  for (;; --pixels) {
    if (pixels < 6) return;  // too small for a legible label; the colour tells it apart
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    width = TextWidth(face, text);
    if (width <= place.width - place.width / 10) break;  // a margin on either side
  }
  int penX = place.x + (place.width - width) / 2;
  const int baseline = place.y + (place.height + pixels * 3 / 4) / 2;
  for (unsigned cp : text) {
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
    const FT_Bitmap& b = face->glyph->bitmap;
    for (unsigned y = 0; y < b.rows; ++y)
      for (unsigned x = 0; x < b.width; ++x) {
        const int px = penX + face->glyph->bitmap_left + int(x), py = baseline - face->glyph->bitmap_top + int(y);
        if (px < place.x || py < place.y || px >= place.x + place.width || py >= place.y + place.height) continue;
        canvas.Put(px, py, ink, b.buffer[y * unsigned(b.pitch) + x]);
      }
    penX += int(face->glyph->advance.x >> 6);
  }
}

// A stretched cell's filtered edge reads the texels around it: its own edge, not a neighbour.
void PadGutters(std::vector<Canvas>& canvases, const SheetLayout& sheet) {
  for (int n = 0; n < int(sheet.places.size()); ++n) {
    const Place& pl = sheet.places[std::size_t(n)];
    Canvas& c = canvases[std::size_t(pl.picture)];
    const auto at = [&c](int x, int y) { return &c.rgba[(std::size_t(y) * c.side + x) * 4]; };
    fwPadCellEdges(pl, sheet.gutter(n), c.side, at,
                   [&](int x, int y, const std::uint8_t* texel) { std::copy_n(texel, 4, at(x, y)); });
  }
}

}  // namespace

std::vector<Place> layout() {
  const FwOwnPlace dialog = [](int n, std::vector<FwSheetPlace>& places) {
    if (n != kDialogCell) return false;
    places[std::size_t(n)] = {places[std::size_t(n - 1)].picture, 0, 272, 480, 56};
    return true;
  };
  return fwPackSheet(kCells, kPictures, kSmallSide, CellSize, dialog, FwShelfOrder::byNumber, gutter);
}

// Every shelved cell: the full-screen pictures and the dialog under one are drawn at their size.
int gutter(int cell) { return cell == kDialogCell || CellSize(cell).width == kFullWidth ? 0 : 1; }

std::uint32_t cellColour(int cell) {
  // Hues a golden angle apart, two brightness levels alternating, so neighbours differ plainly.
  const double hue = std::fmod(cell * 0.618033988749895, 1.0) * 6.0;
  const double value = cell % 2 ? 0.95 : 0.7, saturation = 0.75;
  const int sector = int(hue);
  const double f = hue - sector;
  const double p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
  const double rgb[6][3] = {{value, t, p}, {q, value, p}, {p, value, t}, {p, q, value}, {t, p, value}, {value, p, q}};
  const auto byte = [](double v) { return std::uint32_t(std::lround(v * 255.0)); };
  return byte(rgb[sector][0]) << 16 | byte(rgb[sector][1]) << 8 | byte(rgb[sector][2]);
}

std::string cellLabel(int cell) {
  const std::string words = frameworkWords(cell);
  return words.empty() ? std::to_string(cell) : words;
}

std::string frameworkWords(int cell) {
  if (cell >= 65 && cell <= 68) return kArrows[cell - 65];
  if (cell >= 69 && cell <= 78) return kButtons[cell - 69];
  if (cell == 80) return "操作説明";
  if (cell == 90 || cell == 91) return kArrows[cell - 88];
  if (cell == 92) return "スタッフ";
  if (cell >= kLobbyChoice && cell < kLobbyMarker + kLobbyMarkerFrames) return kLobbyLabels[cell - kLobbyChoice];
  return "";
}

std::uint32_t frameworkColour(int cell) {
  const std::uint32_t shape = menuShapeColour(cell);
  return shape != 0 ? shape : cellColour(cell);
}

std::vector<std::vector<std::uint8_t>> writeSheet(const char* fontPath, const SheetLayout& sheet, const CellWords& words,
                                                  const CellColour& colour, const CellPicture& picture) {
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, fontPath, 0, &face) != 0)
    throw std::runtime_error(std::string("cannot open the font ") + fontPath);
  std::vector<Canvas> canvases;
  for (int side : sheet.sides) canvases.push_back({side, std::vector<std::uint8_t>(std::size_t(side) * side * 4, 0)});
  for (int n = 0; n < int(sheet.places.size()); ++n) {
    const Place& pl = sheet.places[std::size_t(n)];
    Canvas& c = canvases[std::size_t(pl.picture)];
    const std::uint32_t fill = colour(n);
    for (int y = pl.y; y < pl.y + pl.height; ++y)
      for (int x = pl.x; x < pl.x + pl.width; ++x) c.Put(x, y, fill, 255);
    Label(face, c, pl, fill, words(n));
    if (!picture) continue;
    for (int v = 0; v < pl.height; ++v)
      for (int u = 0; u < pl.width; ++u)
        if (const std::optional<std::uint32_t> rgb = picture(n, u, v, pl.width, pl.height)) c.Put(pl.x + u, pl.y + v, *rgb, 255);
  }
  if (sheet.gutter) PadGutters(canvases, sheet);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  std::vector<std::vector<std::uint8_t>> files;
  for (const Canvas& c : canvases) {
    pictures::GimPicture gim;
    gim.width = gim.height = c.side;
    gim.pixels = c.rgba;
    files.push_back(pictures::writeGim(gim));
  }
  return files;
}

namespace {

// The framework's sheet: layout() on five pictures of 512 texels and five of 256.
SheetLayout FrameworkLayout() {
  SheetLayout sheet{std::vector<int>(kPictures, kSmallSide), layout(), gutter};
  std::fill(sheet.sides.begin(), sheet.sides.begin() + kPictures / 2, kBigSide);
  return sheet;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> writeSheet(const char* fontPath) {
  return writeSheet(fontPath, FrameworkLayout(), cellLabel, cellColour);
}

std::vector<std::vector<std::uint8_t>> writeSheet(const char* fontPath, const CellWords& words) {
  return writeSheet(fontPath, FrameworkLayout(), words, frameworkColour);
}

std::vector<std::vector<std::uint8_t>> writeSheet(const char* fontPath, const CellWords& words,
                                                  const CellColour& colour, const CellPicture& picture) {
  return writeSheet(fontPath, FrameworkLayout(), words, colour, picture);
}

double toneHertz(int number) { return 330.0 * std::pow(2.0, (number % 24) / 12.0); }

std::vector<std::uint8_t> writeTone(int number) {
  std::vector<std::int16_t> pcm;
  tnxd::addTone(pcm, 0, tnxd::kToneRate / 10, toneHertz(number), 6000, 1.0);
  return tnxd::writeToneBank(pcm, false);
}

std::vector<std::uint8_t> writeTune(std::span<const double, 4> notes) {
  constexpr int kNote = tnxd::kToneRate / 2;  // samples
  std::vector<std::int16_t> pcm;
  for (int k = 0; k < 4; ++k) tnxd::addTone(pcm, k * kNote, kNote, notes[std::size_t(k)], 4000, 0.0);
  return tnxd::writeStreamBank(pcm, true);
}

std::vector<std::uint8_t> writeCommonArchive(const std::string& module) {
  const std::string text = "placeholder shared archive of " + module + "\n";
  return writeArchive({ArchiveFile{"readme.txt", std::vector<std::uint8_t>(text.begin(), text.end())}});
}

}  // namespace tools::fwsheet
