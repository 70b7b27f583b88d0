// Writes the dice puzzle's demo disc data into its pspdata folder: the mode archives (a labelled
// placeholder entry each, PUZZLE's field models from dicer_models.cpp, the manual's page files), a
// TNXD bank per sound cue and per tune, the opening movie and the staff roll, and the GIM pictures
// of the picture sheets, painted from the game's own sheet tables; with "save" it writes the save dialog's pictures as a C++ source instead.
//   dicer_disc FONT.ttf PSPDATA_DIR
//   dicer_disc save FONT.ttf OUTPUT.cpp
//   dicer_disc manual DIR (the manual's page files alone)
// Cue n is a 0.1 s tone at 300 + 40 n Hz, so a recording tells the cues apart; tune n is a
// looping arpeggio of four quarter-second notes in its own key. The opening movie is the dice
// rolling in and the game's name rising over them (dicer_title_art.cpp), over a soft chord; the
// staff roll's movie names itself on green with a bar that grows with the picture number. The logo,
// the START screen's banners and the start-up picture show the game itself. Sheet cells are labelled
// boxes in colours of their own; the window corner and edge are opaque white with a white margin
// (so a window shows its colour exactly), the font's glyphs white from the given font, and the
// START screen's words and the main menu's plate are written out in words.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "games/dicer/app/se_table.h"
#include "games/dicer/data/dicer_models.h"
#include "games/dicer/data/dicer_title_art.h"
#include "games/dicer/play/scene_names.h"
#include "games/dicer/manual/page_texts.h"
#include "games/dicer/screens/sheet_tables.h"
#include "tools/archive_writer.h"
#include "tools/movie/movie_writer.h"
#include "tools/pictures/canvas.h"
#include "tools/pictures/png_writer.h"
#include "tools/tnxd/tnxdtone.h"

namespace {

using tools::pictures::Canvas;
using tools::pictures::Rgba;

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = tnxd::kToneRate;
constexpr int kStaffRollPictures = 300;  // pictures: ten seconds

using Pcm = std::vector<std::int16_t>;

const char* const kArchives[] = {"commonpsp.arc", "menupsp.arc",   "trialpsp.arc",  "trial0psp.arc",
                                 "battlepsp.arc", "warspsp.arc",   "puzzlepsp.arc", "manualpsp.arc",
                                 "optionpsp.arc", "searchpsp.arc", "studiopsp.arc", "logopsp.arc"};

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) std::fprintf(stderr, "dicer_disc: cannot write %s\n", path.c_str());
  return bool(out);
}

Pcm Cue(int n) {
  Pcm pcm;
  tnxd::addTone(pcm, 0, kRate / 10, 300.0 + 40.0 * n, 9000, 0.1);
  return pcm;
}

Pcm Tune(int n) { return tnxd::arpeggio(174.6 * std::pow(2.0, n / 12.0)); }

std::vector<std::uint8_t> Rgba8(const Canvas& c) {
  std::vector<std::uint8_t> rgba(std::size_t(c.width()) * c.height() * 4);
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const std::uint32_t p = c.at(x, y);
      for (int k = 0; k < 4; ++k) rgba[(std::size_t(y) * c.width() + x) * 4 + k] = std::uint8_t(p >> (8 * k));
    }
  return rgba;
}

std::vector<std::uint8_t> MoviePicture(const char* label, int width, int height, int n, int frames) {
  Canvas c(width, height, Rgba(30, 130, 60));
  c.TextCentred(0, height / 2 - 30, width, 40, width > 200 ? 28 : 14, Rgba(255, 255, 255), label);
  c.Fill(16, height - 40, (width - 32) * (n + 1) / frames, 16, Rgba(255, 255, 255));
  return Rgba8(c);
}

std::vector<std::int16_t> Chord(int samples) {
  std::vector<std::int16_t> pcm(std::size_t(samples) * 2);
  for (int i = 0; i < samples; ++i) {
    const double t = i / 44100.0;
    const double v = 2500 * (std::sin(2 * kPi * 261.6 * t) + std::sin(2 * kPi * 392.0 * t));
    pcm[std::size_t(i) * 2] = pcm[std::size_t(i) * 2 + 1] = std::int16_t(v);
  }
  return pcm;
}

std::vector<std::uint8_t> Movie(int width, int height, int frames, bool sound,
                                const std::function<std::vector<std::uint8_t>(int)>& picture) {
  tools::movie::MovieOptions o;
  o.width = width;
  o.height = height;
  o.frames = frames;
  o.sound = sound;
  if (!sound) return tools::movie::writeMovie(o, picture);
  return tools::movie::writeMovie(o, picture, [](int samples) { return Chord(samples); });
}

std::vector<std::uint8_t> Movie(const char* label, int width, int height, int frames, bool sound) {
  return Movie(width, height, frames, sound, [=](int n) { return MoviePicture(label, width, height, n, frames); });
}

std::vector<std::uint8_t> OpeningMovie(int frames) {
  return Movie(480, 272, frames, true, [=](int n) {
    Canvas c(480, 272);
    dicer_art::PaintOpeningPicture(c, n, frames);
    return Rgba8(c);
  });
}

int WriteSavePictures(const char* output) {
  Canvas icon(144, 80, Rgba(30, 130, 60));
  icon.Outline(0, 0, 144, 80, 4, Rgba(255, 255, 255));
  icon.TextCentred(0, 0, 144, 80, 24, Rgba(255, 255, 255), "DICER");
  Canvas background(480, 272, Rgba(20, 60, 30));
  background.TextCentred(0, 0, 480, 272, 48, Rgba(170, 240, 190), "DICER SaveData");
  const std::vector<std::uint8_t> movie = Movie("DICER", 144, 80, 30, false);
  std::FILE* f = std::fopen(output, "w");
  if (f == nullptr || movie.empty()) return 1;
  std::fprintf(f, "// Written by dicer_disc: the save dialog's pictures.\n#include <cstdint>\n");
  tools::pictures::writeCArray(f, "dicerSaveIcon", tools::pictures::writePng(icon.width(), icon.height(), icon.pixels()));
  tools::pictures::writeCArray(f, "dicerSaveMovie", movie);
  tools::pictures::writeCArray(f, "dicerSaveBackground",
                               tools::pictures::writePng(background.width(), background.height(), background.pixels()));
  return std::fclose(f) == 0 ? 0 : 1;
}

// ---- Sheet pictures ----

struct SheetCell {
  int kind, number;
  kitCell cell;
};

// The bitmap font's characters by glyph cell 38 to 98; glyphs 79 to 84 are die faces.
const char kGlyphs[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ?@<&>      #$%*+-/():.'!\"";
constexpr int kFirstGlyph = 38, kFirstSymbol = 79, kLastSymbol = 84;
constexpr int kGlyphPixels = 24;  // the font's pixel height in its 20-pixel cells (capitals fill the cell)
// UTF-8 of the four button icons (cells 41 to 44 of kind 1) and their colours.
const char* const kIcons[4] = {"\xe2\x97\xaf", "\xe2\x9c\x95", "\xe2\x96\xb3", "\xe2\x96\xa1"};
// The words of the START screen's three animated cells (kind 14, cells 3 to 32).
const char* const kStartWords[3] = {"PRESS", "START", "BUTTON"};
const std::uint32_t kIconColours[4] = {Rgba(240, 80, 80), Rgba(80, 140, 255), Rgba(60, 200, 120), Rgba(230, 110, 220)};

std::uint32_t Distinct(int n) {
  const double h = std::fmod(n * 0.6180339887, 1.0) * 6.0;
  const double f = h - std::floor(h);
  const int lo = 70, hi = 230, mid = int(lo + (hi - lo) * f), down = int(hi - (hi - lo) * f);
  switch (int(h)) {
    case 0: return Rgba(hi, mid, lo);
    case 1: return Rgba(down, hi, lo);
    case 2: return Rgba(lo, hi, mid);
    case 3: return Rgba(lo, down, hi);
    case 4: return Rgba(mid, lo, hi);
    default: return Rgba(hi, lo, down);
  }
}

void Pips(Canvas& c, int x, int y, int size, int face, std::uint32_t colour) {
  static const int kPips[7][7][2] = {{}, {{1, 1}}, {{0, 0}, {2, 2}}, {{0, 0}, {1, 1}, {2, 2}},
                                     {{0, 0}, {2, 0}, {0, 2}, {2, 2}}, {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
                                     {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}}};
  const int step = size / 4, dot = size / 6 + 1;
  for (int i = 0; i < face; ++i)
    c.Fill(x + step * (kPips[face][i][0] + 1) - dot / 2, y + step * (kPips[face][i][1] + 1) - dot / 2, dot, dot, colour);
}

void Corner(Canvas& c, const kitCell& k) {
  c.Fill(int(k.left) - 1, int(k.top) - 1, int(k.width) + 2, int(k.height) + 2, Rgba(255, 255, 255, 0));
  const float r = k.width;
  for (int y = 0; y < int(k.height); ++y)
    for (int x = 0; x < int(k.width); ++x) {
      const float dx = r - x - 0.5f, dy = r - y - 0.5f;
      if (dx * dx + dy * dy <= r * r) c.Fill(int(k.left) + x, int(k.top) + y, 1, 1, Rgba(255, 255, 255));
    }
  // The margin right of and below the corner continues the edge, so sampling there stays white.
  c.Fill(int(k.left) + int(k.width), int(k.top) - 1, 1, int(k.height) + 2, Rgba(255, 255, 255));
  c.Fill(int(k.left) - 1, int(k.top) + int(k.height), int(k.width) + 2, 1, Rgba(255, 255, 255));
}

// The gauge marks: a white disc (cell 47), tinted by its preset, and a ring (cell 46) drawn over
// it as its outline.
void Disc(Canvas& c, const kitCell& k, bool ring) {
  const float r = k.width / 2 - 1, inner = r - 3;
  for (int y = 0; y < int(k.height); ++y)
    for (int x = 0; x < int(k.width); ++x) {
      const float dx = x + 0.5f - k.width / 2, dy = y + 0.5f - k.height / 2, d2 = dx * dx + dy * dy;
      const bool ink = d2 <= r * r && (!ring || d2 >= inner * inner);
      c.Fill(int(k.left) + x, int(k.top) + y, 1, 1, ink ? Rgba(255, 255, 255) : Rgba(0, 0, 0, 0));
    }
}

// The WARS life gauges (WARS's second sheet, cells 0 and 1; the manual's, 32 and 33): a player's
// part, a white fifth of a disc from the centre (up +- 36 degrees), which the gauge tints, scales
// by the life and turns into the player's place; and the frame over the five parts, a white rim
// with the five borders between them, clear elsewhere.
void GaugeCell(Canvas& c, const kitCell& k, bool frame) {
  constexpr float kPi = 3.14159265f, kFifth = 2 * kPi / 5;
  for (int y = 0; y < int(k.height); ++y)
    for (int x = 0; x < int(k.width); ++x) {
      const float u = (x + 0.5f) / k.width * 2 - 1, v = (y + 0.5f) / k.height * 2 - 1, r = std::sqrt(u * u + v * v);
      const float angle = std::atan2(u, -v);  // 0 up, clockwise
      const float border = std::abs(std::remainder(angle - kFifth / 2, kFifth));  // radians to the nearest border
      const bool ink = frame ? r <= 1 && (r >= 0.86f || border * r < 0.05f) : r <= 0.96f && std::abs(angle) <= kFifth / 2;
      c.Fill(int(k.left) + x, int(k.top) + y, 1, 1, ink ? Rgba(255, 255, 255) : Rgba(0, 0, 0, 0));
    }
}

// TRIAL's result pieces behind texts (its second sheet): the badge's end and bar (cells 40 and
// 41, gold), the banner strip's two stripes and its end (42, 43 and 46, blues and white) and the
// GAME OVER badge's end and bar (44 and 45, reds); plain, each with a darker rim, so that the
// texts over them stay legible.
void TrialBackground(Canvas& c, const kitCell& k, int number) {
  struct Look {
    int number;
    std::uint32_t fill, rim;
  };
  static const Look kLooks[] = {{40, Rgba(230, 180, 40), Rgba(120, 80, 10)},  {41, Rgba(200, 150, 30), Rgba(120, 80, 10)},
                                {42, Rgba(30, 50, 120), Rgba(20, 30, 70)},    {43, Rgba(60, 90, 170), Rgba(20, 30, 70)},
                                {46, Rgba(220, 220, 240), Rgba(20, 30, 70)},  {44, Rgba(200, 40, 40), Rgba(90, 10, 10)},
                                {45, Rgba(150, 25, 25), Rgba(90, 10, 10)}};
  for (const Look& l : kLooks)
    if (l.number == number) {
      c.Fill(int(k.left), int(k.top), int(k.width), int(k.height), l.rim);
      c.Fill(int(k.left) + 2, int(k.top) + 2, int(k.width) - 4, int(k.height) - 4, l.fill);
    }
}

// The selection mark (cell 7): a white triangle pointing right with a dark rim, clear around it,
// so that it reads as a pointer whatever it is drawn over and takes its tint from the caller.
void SelectionMark(Canvas& c, const kitCell& k) {
  const float w = k.width, h = k.height, rim = 3.0f;
  for (int y = 0; y < int(h); ++y)
    for (int x = 0; x < int(w); ++x) {
      // Depth inside the triangle (4, 4), (4, h - 4), (w - 4, h / 2), across its nearest edge.
      const float px = x + 0.5f, py = y + 0.5f, slope = (h / 2 - 4) / (w - 8), norm = std::sqrt(1 + slope * slope);
      const float left = px - 4, upper = (py - 4) - slope * (px - 4), lower = (h - 4 - py) - slope * (px - 4);
      const float depth = std::min({left, upper / norm, lower / norm});
      const std::uint32_t ink = depth < 0 ? Rgba(0, 0, 0, 0) : depth < rim ? Rgba(40, 40, 40) : Rgba(255, 255, 255);
      c.Fill(int(k.left) + x, int(k.top) + y, 1, 1, ink);
    }
}

// A light sprite's cell (common sheet 2, cells 0-19): white, opaque along its long middle line
// and fading to clear at its sides and ends, so that the sprite's colour tints it and it blends
// into the field as light.
void Glow(Canvas& c, const kitCell& k) {
  const bool tall = k.height > k.width;
  for (int y = 0; y < int(k.height); ++y)
    for (int x = 0; x < int(k.width); ++x) {
      const float across = std::abs((tall ? x + 0.5f : y + 0.5f) / (tall ? k.width : k.height) * 2 - 1);
      const float along = std::abs((tall ? y + 0.5f : x + 0.5f) / (tall ? k.height : k.width) * 2 - 1);
      const float a = std::clamp((1 - across) * (1 - along * along) * 1.6f, 0.0f, 1.0f);
      // What Quantize would make clear is the picture's own clear, so that it keeps 16 colours.
      c.Fill(int(k.left) + x, int(k.top) + y, 1, 1, int(a * 255) < 17 ? Rgba(0, 0, 0, 0) : Rgba(255, 255, 255, int(a * 255)));
    }
}

int Channel(std::uint32_t p, int k) { return int(p >> (8 * k)) & 0xFF; }

// The players' colours as the screens tint them (red, blue, green, pink, yellow).
const std::uint32_t kPlayerColours[5] = {Rgba(180, 50, 70), Rgba(100, 110, 210), Rgba(150, 200, 100), Rgba(200, 120, 160),
                                         Rgba(218, 208, 115)};

void Ellipse(Canvas& c, float cx, float cy, float rx, float ry, std::uint32_t colour) {
  for (int y = int(cy - ry); y <= int(cy + ry); ++y)
    for (int x = int(cx - rx); x <= int(cx + rx); ++x) {
      const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      if (dx * dx + dy * dy <= 1) c.Fill(x, y, 1, 1, colour);
    }
}

// A character's picture: the walker seen from the front on a ground of its colour, a round head
// with dark hair, a body in its colour with arms, dark legs and shoes.
void Portrait(Canvas& c, const kitCell& k, std::uint32_t colour) {
  const float x = k.left, y = k.top, w = k.width, h = k.height, cx = x + w / 2;
  c.Fill(int(x), int(y), int(w), int(h), Rgba(30, 30, 50));
  c.Outline(int(x), int(y), int(w), int(h), std::max(2, int(w) / 32), colour);
  const float head = std::min(w, h) * 0.16f;
  const std::uint32_t skin = Rgba(250, 215, 180), hair = Rgba(80, 45, 25), dark = Rgba(40, 40, 60);
  c.Fill(int(cx - w * 0.10f), int(y + h * 0.66f), int(w * 0.08f), int(h * 0.22f), dark);
  c.Fill(int(cx + w * 0.02f), int(y + h * 0.66f), int(w * 0.08f), int(h * 0.22f), dark);
  c.Fill(int(cx - w * 0.26f), int(y + h * 0.40f), int(w * 0.52f), int(h * 0.08f), colour);
  c.Fill(int(cx - w * 0.16f), int(y + h * 0.36f), int(w * 0.32f), int(h * 0.32f), colour);
  Ellipse(c, cx, y + h * 0.24f, head, head, skin);
  Ellipse(c, cx, y + h * 0.24f - head * 0.45f, head, head * 0.6f, hair);
  Ellipse(c, cx - head * 0.4f, y + h * 0.25f, head * 0.12f, head * 0.16f, dark);
  Ellipse(c, cx + head * 0.4f, y + h * 0.25f, head * 0.12f, head * 0.16f, dark);
}

// The end of a round's fireworks and stardust (common sheet 2, cells 35 and 36): a white spark, a
// bright core with four rays fading to clear, so that flying over a result it tints the screen
// rather than hides it.
void Spark(Canvas& c, const kitCell& k) {
  for (int y = 0; y < int(k.height); ++y)
    for (int x = 0; x < int(k.width); ++x) {
      const float u = std::abs((x + 0.5f) / k.width * 2 - 1), v = std::abs((y + 0.5f) / k.height * 2 - 1);
      const float core = std::max(0.0f, 1 - std::sqrt(u * u + v * v) * 2.5f);
      const float rays = std::max(0.0f, 1 - std::min(u, v) * 8) * (1 - std::max(u, v));
      const int a = int(std::clamp(core + rays, 0.0f, 1.0f) * 255);
      c.Fill(int(k.left) + x, int(k.top) + y, 1, 1, a < 17 ? Rgba(0, 0, 0, 0) : Rgba(255, 255, 255, a));
    }
}

// Every pixel of the area either the fill or the ink, whichever it is nearer, so that a picture
// of many labels keeps few colours and loads as a small indexed picture.
void Binarize(Canvas& c, int x0, int y0, int w, int h, std::uint32_t fill, std::uint32_t ink) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      int toFill = 0, toInk = 0;
      for (int k = 0; k < 3; ++k) {
        toFill += std::abs(Channel(c.at(x, y), k) - Channel(fill, k));
        toInk += std::abs(Channel(c.at(x, y), k) - Channel(ink, k));
      }
      c.Fill(x, y, 1, 1, toFill <= toInk ? fill : ink);
    }
}

// Channels cut to 16 levels: the font's smooth edges then take 16 colours, not 256.
void Quantize(Canvas& c) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      const std::uint32_t p = c.at(x, y);
      c.Fill(x, y, 1, 1,
             Rgba(Channel(p, 0) / 17 * 17, Channel(p, 1) / 17 * 17, Channel(p, 2) / 17 * 17, Channel(p, 3) / 17 * 17));
    }
}

// A glyph at the one pixel height of the whole font, centred in its advance. Fitting the glyph's
// own advance width instead would shrink a narrow letter (I) into a short mark, which the game
// draws at the size of its neighbours and which then reads as a colon.
void Glyph(Canvas& c, const kitCell& k, int glyph) {
  const std::string ch(1, kGlyphs[glyph]);
  const int left = int(k.left) + (dicer_sheets::kGlyphAdvance[glyph] - tools::pictures::TextWidth(kGlyphPixels, ch)) / 2;
  c.Text(left, int(k.top) + (int(k.height) - kGlyphPixels) / 2, kGlyphPixels, Rgba(255, 255, 255), ch);
}

void Labelled(Canvas& c, const SheetCell& s, const std::string& label) {
  const kitCell& k = s.cell;
  const int x = int(k.left), y = int(k.top), w = int(k.width), h = int(k.height);
  const std::uint32_t colour = Distinct(s.kind * 101 + s.number), ink = Rgba(10, 10, 10);
  c.Fill(x, y, w, h, colour);
  if (w >= 8 && h >= 8) c.Outline(x, y, w, h, 1, ink);
  if (h >= 10) c.TextCentred(x, y, w, h, h > 40 ? 20 : h * 2 / 3, ink, label);
  Binarize(c, x, y, w, h, colour, ink);
}

// The START screen's words, each a row of ten frames: the word still (frame 0), then a white
// gleam crossing it from left to right over frames 1 to 9.
void StartWord(Canvas& c, const kitCell& k, const char* word, int frame) {
  const int x = int(k.left), y = int(k.top), w = int(k.width), h = int(k.height);
  c.TextCentred(x, y, w, h, h, Rgba(255, 204, 51), word);
  if (frame == 0) return;
  const int centre = x + (w - 1) * (frame - 1) / 8;
  for (int j = y; j < y + h; ++j)
    for (int i = std::max(x, centre - 5); i <= std::min(x + w - 1, centre + 5); ++i)
      if (const int alpha = Channel(c.at(i, j), 3)) c.Fill(i, j, 1, 1, Rgba(255, 255, 255, alpha));
}

// The main menu's plate (cell 2 alone, 3 in a multi-console game) and the name of the mode the
// player is in (cells 0 and 1), written over it.
void MenuPlate(Canvas& c, const SheetCell& s) {
  const kitCell& k = s.cell;
  const int x = int(k.left), y = int(k.top), w = int(k.width), h = int(k.height);
  if (s.number <= 1)
    return c.TextCentred(x, y, w, h, h, Rgba(255, 255, 255), s.number == 0 ? "SINGLE MODE" : "MULTI MODE");
  c.Fill(x, y, w, h, s.number == 2 ? Rgba(34, 68, 170) : Rgba(153, 51, 51));
  c.Outline(x, y, w, h, 2, Rgba(221, 221, 221));
}

// The round winner's banner on common sheet 2: its backdrop; the player's number, white for the
// player colour's tint, and the shading drawn over it; the word pictures, gold for player 0 and
// silver for the others, drawn in a pulsing grey.
void WinBanner(Canvas& c, const SheetCell& s) {
  using namespace dicer_sheets;
  const kitCell& k = s.cell;
  const int x = int(k.left), y = int(k.top), w = int(k.width), h = int(k.height);
  const int n = s.number;
  if (n == kBannerBackdrop) return Labelled(c, s, "WIN");
  if (n < kBannerShade) {
    c.TextCentred(x, y, w, h, h, Rgba(255, 255, 255), std::to_string(n - kBannerNumber + 1));
    return Binarize(c, x, y, w, h, Rgba(0, 0, 0, 0), Rgba(255, 255, 255));
  }
  if (n < kBannerWords) return c.Outline(x, y, w, h, 2, Rgba(255, 255, 255));
  const std::uint32_t ink = n < kBannerWords + 2 ? Rgba(255, 210, 60) : Rgba(210, 215, 230);
  c.TextCentred(x, y, w, h, h / 2, ink, (n - kBannerWords) % 2 == 0 ? "WI" : "N!");
  Binarize(c, x, y, w, h, Rgba(0, 0, 0, 0), ink);
}

// TRIAL's result frame (its second sheet): the white pieces 10-20 (even) are labelled, and the
// pieces drawn over them in the player's colour (odd 11-21, and the character pictures' 28-33)
// are white rims that the colour tints.
bool TrialFrameTint(int number) { return (number >= 11 && number <= 21 && number % 2 == 1) || (number >= 28 && number <= 33); }

void PaintCell(Canvas& c, const SheetCell& s) {
  const kitCell& k = s.cell;
  const int x = int(k.left), y = int(k.top), w = int(k.width), h = int(k.height);
  if (s.kind == 0 && s.number <= 3) return Corner(c, k);
  if (s.kind == 0 && s.number == 4) return c.Fill(x - 1, y - 1, w + 2, h + 2, Rgba(255, 255, 255));
  if (s.kind == 0 && s.number == 7) return SelectionMark(c, k);
  if (s.kind == 2 && s.number < dicer_sheets::kLightCells) return Glow(c, k);
  if (s.kind == 2 && (s.number == 35 || s.number == 36)) return Spark(c, k);
  // The character pictures of TRIAL and BATTLE (one per picture, the five colours and then the
  // speed levels' characters).
  if ((s.kind == 3 || s.kind == 5) && s.number < 11) return Portrait(c, k, kPlayerColours[s.number % 5]);
  if (s.kind == 0 && s.number >= kFirstSymbol && s.number <= kLastSymbol)
    return Pips(c, x, y, w, s.number - kFirstSymbol + 1, Rgba(255, 255, 255));
  if (s.kind == 0 && s.number >= kFirstGlyph && s.number <= 98) return Glyph(c, k, s.number - kFirstGlyph);
  if (s.kind == 0 && s.number >= 28 && s.number <= 33) {
    c.Fill(x, y, w, h, Rgba(250, 250, 250));
    return Pips(c, x, y, w, s.number - 27, Rgba(20, 20, 20));
  }
  if (s.kind == 1 && s.number >= 41 && s.number <= 44)
    return c.TextCentred(x, y, w, h, h * 3 / 4, kIconColours[s.number - 41], kIcons[s.number - 41]);
  if (s.kind == 1 && (s.number == 46 || s.number == 47)) return Disc(c, k, s.number == 46);
  if (s.kind == 1 && dicer_sheets::HintWord(s.number) != nullptr) return Labelled(c, s, dicer_sheets::HintWord(s.number));
  if (s.kind == 4 && s.number >= 40 && s.number <= 46) return TrialBackground(c, k, s.number);
  if (s.kind == 4 && TrialFrameTint(s.number)) return c.Outline(x, y, w, h, 4, Rgba(255, 255, 255));
  if (s.kind == 2 && s.number >= dicer_sheets::kBannerBackdrop &&
      s.number < dicer_sheets::kBannerBackdrop + dicer_sheets::kBannerCells)
    return WinBanner(c, s);
  if ((s.kind == 8 && s.number <= 1) || (s.kind == 12 && (s.number == 32 || s.number == 33)))
    return GaugeCell(c, k, s.number == 0 || s.number == 32);
  if (s.kind == 14 && s.number == 0) return dicer_art::PaintLogo(c, x, y, w, h);
  if (s.kind == 14 && s.number == 1) return dicer_art::PaintTagBanner(c, x, y, w, h);
  if (s.kind == 14 && s.number == 2) return dicer_art::PaintDiceStrip(c, x, y, w, h);
  if (s.kind == 14) return StartWord(c, s.cell, kStartWords[(s.number - 3) / 10], (s.number - 3) % 10);
  if (s.kind == 13) return MenuPlate(c, s);
  // The manual's, the select's and the search's one cell: a plain panel, as nothing names it yet.
  if (s.kind == 11 || s.kind == 15 || s.kind == 16) return Labelled(c, s, "");
  if (s.kind == 17) return dicer_art::PaintStartupScreen(c);
  // A piece without a picture of its own yet: a plain panel, never its cell number.
  Labelled(c, s, "");
}

int PictureSize(int extent) { return (extent + 7) / 8 * 8; }

// Every picture file with the cells of every kind that uses it, the larger cells painted first so
// that a cell inside another stays visible.
bool WriteSheetPictures(const std::string& dir) {
  std::map<std::string, std::vector<SheetCell>> files;
  for (int kind = 0; kind < dicer_sheets::kKinds; ++kind) {
    const dicer_sheets::Kind& k = dicer_sheets::kKindTable[kind];
    for (int p = 0; p < k.pictureCount; ++p) files[k.pictures[p].file];
    for (int n = 0; n < k.cellCount; ++n)
      files[k.pictures[k.cells[n].picture].file].push_back({kind, n, k.cells[n]});
  }
  bool ok = true;
  for (auto& [file, cells] : files) {
    int w = 64, h = 64;
    for (const SheetCell& s : cells) {
      w = std::max(w, PictureSize(int(s.cell.left + s.cell.width) + 1));
      h = std::max(h, PictureSize(int(s.cell.top + s.cell.height) + 1));
    }
    if (file == "font_1.gim") w = 64, h = 512;
    if (file == "psp.s.screen.gim") w = 480, h = 272;
    Canvas c(w, h);
    std::stable_sort(cells.begin(), cells.end(), [](const SheetCell& a, const SheetCell& b) {
      return a.cell.width * a.cell.height > b.cell.width * b.cell.height;
    });
    for (const SheetCell& s : cells) PaintCell(c, s);
    if (cells.empty()) {  // a smoke puff, numbered
      c.Fill(8, 8, 48, 48, Rgba(200, 200, 200, 160));
      c.TextCentred(0, 0, 64, 64, 24, Rgba(40, 40, 40), file.substr(6, file.find('.') - 6));
    }
    Quantize(c);
    ok &= WriteFile(dir + "/" + file, c.Gim());
  }
  return ok;
}

tools::ArchiveFile ManualPageFile(const ManualPageText& page) {
  const std::string text = page.text;
  return {page.file, {text.begin(), text.end()}, false};
}

// The manual's page files alone, as the fuzzing of their reader starts from them.
int WriteManualPages(const std::string& dir) {
  bool ok = true;
  for (const ManualPageText& page : kManualPageTexts) ok &= WriteFile(dir + "/" + page.file, ManualPageFile(page).data);
  return ok ? 0 : 1;
}

// TRIAL's walkers of the characters and colours in the ranges, each motion file once.
void AddTrialCharacters(std::vector<tools::ArchiveFile>& files, int firstCharacter, int endCharacter, int firstColour,
                        int endColour) {
  std::set<std::string> names;
  for (const tools::ArchiveFile& f : files) names.insert(f.name);
  for (int character = firstCharacter; character < endCharacter; ++character)
    for (int colour = firstColour; colour < endColour; ++colour)
      for (tools::ArchiveFile& f : TrialCharacterModels(character, colour))
        if (names.insert(f.name).second) files.push_back(std::move(f));
}

int WriteDisc(const std::string& dir) {
  bool ok = WriteSheetPictures(dir);
  for (const char* name : kArchives) {
    const std::string label = std::string("dicer placeholder: ") + name;
    std::vector<tools::ArchiveFile> files{{"placeholder.txt", {label.begin(), label.end()}, false}};
    // TRIAL's archive (whole or its first part), BATTLE, WARS and the manual carry PUZZLE's field
    // models; BATTLE, WARS and the manual add a walker of each colour, TRIAL, BATTLE and WARS the
    // burst pieces.
    if (std::string(name) == "puzzlepsp.arc" || std::string(name) == "trial0psp.arc" || std::string(name) == "trialpsp.arc" ||
        std::string(name) == "battlepsp.arc" || std::string(name) == "warspsp.arc" || std::string(name) == "manualpsp.arc")
      for (tools::ArchiveFile& f : PuzzleArchiveModels()) files.push_back(std::move(f));
    if (std::string(name) == "battlepsp.arc" || std::string(name) == "warspsp.arc" || std::string(name) == "manualpsp.arc")
      for (tools::ArchiveFile& f : ColourWalkerModels()) files.push_back(std::move(f));
    if (std::string(name) == "trial0psp.arc" || std::string(name) == "trialpsp.arc" || std::string(name) == "battlepsp.arc" ||
        std::string(name) == "warspsp.arc")
      for (tools::ArchiveFile& f : PieceModels()) files.push_back(std::move(f));
    if (std::string(name) == "trialpsp.arc") AddTrialCharacters(files, 0, kTrialCharacters, 0, kColourChars);
    const std::string arc = name;
    const int map = arc == "trial0psp.arc" || arc == "trialpsp.arc" ? 0 : arc == "battlepsp.arc" ? 1 : arc == "warspsp.arc" ? 2 : -1;
    if (map >= 0 || arc == "manualpsp.arc")
      for (tools::ArchiveFile& f : FieldMapModels(arc == "manualpsp.arc", map)) files.push_back(std::move(f));
    if (std::string(name) == "menupsp.arc")
      for (tools::ArchiveFile& f : MenuArchiveModels()) files.push_back(std::move(f));
    if (std::string(name) == "manualpsp.arc")
      for (const ManualPageText& page : kManualPageTexts) files.push_back(ManualPageFile(page));
    ok &= WriteFile(dir + "/" + name, tools::writeArchive(std::move(files)));
  }
  // TRIAL's archive parts: one walker model with its motions each, "trial" + character + colour.
  for (int character = 0; character < kTrialCharacters; ++character)
    for (int colour = 0; colour < kColourChars; ++colour) {
      std::vector<tools::ArchiveFile> files;
      AddTrialCharacters(files, character, character + 1, colour, colour + 1);
      ok &= WriteFile(dir + "/trial" + std::to_string(character) + std::to_string(colour) + "psp.arc", tools::writeArchive(std::move(files)));
    }
  for (int n = 0; n < kCueCount; ++n) ok &= WriteFile(dir + "/" + kCueBanks[n].bank + ".tnd", tnxd::writeToneBank(Cue(n), false));
  // The tunes are streams the ATRAC3 decoder slots play; the cues play on the SAS core.
  for (int n = 0; n < kTuneCount; ++n) ok &= WriteFile(dir + "/" + kTuneBanks[n] + ".tnd", tnxd::writeStreamBank(Tune(n), true));
  ok &= WriteFile(dir + "/movie/dicer_opening.pmf", OpeningMovie(90));
  ok &= WriteFile(dir + "/movie/dicer_stafroll.pmf", Movie("DICER STAFF ROLL", 480, 272, kStaffRollPictures, true));
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "manual") return WriteManualPages(argv[2]);
  if (argc == 4 && std::string(argv[1]) == "save" && tools::pictures::OpenFont(argv[2]))
    return WriteSavePictures(argv[3]);
  if (argc != 3 || !tools::pictures::OpenFont(argv[1])) {
    std::fprintf(stderr, "usage: dicer_disc FONT.ttf PSPDATA_DIR | save FONT.ttf OUTPUT.cpp | manual DIR\n");
    return 2;
  }
  return WriteDisc(argv[2]);
}
