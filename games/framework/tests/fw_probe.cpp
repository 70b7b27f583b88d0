// Probes a screenshot of the framework's test game at named pixels against the placeholder
// sheet's cell colours.   fw_probe title FILE.png   (cursor on item 0, faded in)
//                        fw_probe cell FILE.png CELL X Y   (one cell's colour at a point)
//                        fw_probe summary FILE.png ROW   (darts' top page, entry ROW highlighted)
//                        fw_probe ranking FILE.png   (block's ranking, newest best entry 2)
// The exit status is the number of failed probes.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/fwsheet/fwsheet.h"
#include "tools/headless/probes.h"
#include "tools/pictures/png_reader.h"

namespace {

using Image = tools::pictures::RgbaImage;

bool Read(const std::string& path, Image* image) {
  *image = tools::pictures::readRgbaPng(path);
  return image->width > 0;
}

std::uint32_t Tinted(std::uint32_t rgb, float f) {
  const auto c = [&](int shift) { return std::uint32_t(float(rgb >> shift & 0xFF) * f) << shift; };
  return c(16) | c(8) | c(0);
}

int Probe(const Image& image, const char* what, int x, int y, std::uint32_t rgb) {
  const bool ok = headless::SumDistance(image.At(x, y), rgb) <= 24;
  const unsigned char* p = image.At(x, y);
  std::printf("%-36s (%3d, %3d) want %06X got %02X%02X%02X %s\n", what, x, y, rgb, p[0], p[1], p[2], ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

int Count(const Image& image, int x0, int x1, int y0, int y1, std::uint32_t rgb, int tolerance = 40) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += headless::SumDistance(image.At(x, y), rgb) <= tolerance;
  return n;
}

int Check(bool ok, const char* what, int value) {
  std::printf("%-52s %5d %s\n", what, value, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

// The title with the cursor on item 0: background cell 16, strip 17-31 at y 256, boxes at
// x 168, y 135 + 24 i, the selected one in the cells' own colours, the others at 0.7 grey.
int ProbeTitle(const Image& image) {
  using tools::fwsheet::cellColour;
  int f = Probe(image, "background cell 16", 4, 4, cellColour(16));
  f += Probe(image, "background cell 16, lower left", 20, 240, cellColour(16));
  for (int i : {3, 8, 14}) {
    char what[40];
    std::snprintf(what, sizeof what, "strip cell %d at y 256", 17 + i);
    f += Probe(image, what, 32 * i + 1, 257, cellColour(17 + i));
  }
  for (int i = 0; i < 3; ++i) {
    const float tint = i == 0 ? 1.0f : 0.7f;
    const int y = 135 + 24 * i + 2;
    char what[40];
    std::snprintf(what, sizeof what, "box %d left cap (cell 50)%s", i, i == 0 ? ", selected" : "");
    f += Probe(image, what, 170, y, Tinted(cellColour(50), tint));
    std::snprintf(what, sizeof what, "box %d middle (cell 51)", i);
    f += Probe(image, what, 200, y, Tinted(cellColour(51), tint));
    std::snprintf(what, sizeof what, "box %d right cap (cell 52)", i);
    f += Probe(image, what, 297, y, Tinted(cellColour(52), tint));
  }
  const int white = Count(image, 200, 270, 138, 154, 0xFFFFFF);
  f += Check(white > 20, "white label pixels of the selected item", white);
  for (int i = 1; i < 3; ++i) {
    const int y = 138 + 24 * i;
    const int grey = Count(image, 200, 270, y, y + 16, 0xB3B3B3);
    const int whiteHere = Count(image, 200, 270, y, y + 16, 0xFFFFFF);
    f += Check(grey > 20 && whiteHere == 0, i == 1 ? "grey label pixels of item 1, no white" : "grey label pixels of item 2, no white", grey);
  }
  return f;
}

// A label's pixels in a box: some near `want`, none near `other` (anti-aliased edges blend
// towards the background, never towards a brighter or a bluer colour than the text's).
int Label(const Image& image, int x0, int x1, int y0, int y1, std::uint32_t want, std::uint32_t other, const char* what) {
  constexpr int kTolerance = 90;
  const int n = Count(image, x0, x1, y0, y1, want, kTolerance), stray = Count(image, x0, x1, y0, y1, other, kTolerance);
  return Check(n > 3 && stray == 0, what, n);
}

// Darts' top page after the panel has slid in: three panel bars (cells 45, 47, 49 at y 47, 67,
// 87, nothing of them below), the top list's boxes in their own colours on the highlighted row
// and in grey elsewhere, its label white and the others grey.
int ProbeSummary(const Image& image, int highlighted) {
  using tools::fwsheet::cellColour;
  int f = 0;
  for (int row = 0; row < 3; ++row) {
    const int y = 49 + 20 * row;
    char what[48];
    std::snprintf(what, sizeof what, "panel bar %d left cap (cell 45)", row);
    f += Probe(image, what, 150, y, cellColour(45));
    std::snprintf(what, sizeof what, "panel bar %d joint (cell 47)", row);
    f += Probe(image, what, 247, y, cellColour(47));
    std::snprintf(what, sizeof what, "panel bar %d right cap (cell 49)", row);
    f += Probe(image, what, 372, y, cellColour(49));
  }
  f += Check(headless::SumDistance(image.At(150, 116), cellColour(45)) > 24, "no fourth bar", 0);
  for (int row = 0; row < 3; ++row) {
    const bool on = row == highlighted;
    const int y = 125 + 24 * row;
    char what[48];
    std::snprintf(what, sizeof what, "top box %d cap (cell 50)%s", row, on ? ", highlighted" : "");
    f += Probe(image, what, 6, y + 2, Tinted(cellColour(50), on ? 1.0f : 0.7f));
    std::snprintf(what, sizeof what, "top label %d %s", row, on ? "white" : "grey");
    // The highlighted label has white pixels (its edges blend with the box); a grey one has none.
    f += on ? Check(Count(image, 28, 68, y + 3, y + 18, 0xFFFFFF, 60) > 3, what, Count(image, 28, 68, y + 3, y + 18, 0xFFFFFF, 60))
            : Label(image, 28, 68, y + 3, y + 18, 0xB3B3B3, 0xFFFFFF, what);
  }
  return f;
}

// Block's ranking: the best table's rows at y 70 + 16 i; row 1 is the newest, yellow, with cell 98
// for its rank; the other rows white; the day's table (no newest entry) white.
int ProbeRanking(const Image& image) {
  int f = Probe(image, "newest rank mark (cell 98)", 101, 85, tools::fwsheet::cellColour(98));
  for (int row = 0; row < 3; ++row) {
    const int y = 70 + 16 * row;
    char what[48];
    std::snprintf(what, sizeof what, "best row %d %s", row, row == 1 ? "yellow" : "white");
    f += row == 1 ? Label(image, 128, 420, y, y + 12, 0xFFFF00, 0xFFFFFF, what)
                  : Label(image, 128, 420, y, y + 12, 0xFFFFFF, 0xFFFF00, what);
  }
  f += Label(image, 128, 420, 184, 196, 0xFFFFFF, 0xFFFF00, "today row 0 white");
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  Image image;
  const bool title = argc == 3 && std::strcmp(argv[1], "title") == 0;
  const bool cell = argc == 6 && std::strcmp(argv[1], "cell") == 0;
  const bool summary = argc == 4 && std::strcmp(argv[1], "summary") == 0;
  const bool ranking = argc == 3 && std::strcmp(argv[1], "ranking") == 0;
  if (!(title || cell || summary || ranking) || !Read(argv[2], &image) || image.width != 480 || image.height != 272) {
    std::fprintf(stderr, "usage: fw_probe title|ranking FILE.png | cell FILE.png CELL X Y | summary FILE.png ROW (480 x 272)\n");
    return 100;
  }
  if (title) return ProbeTitle(image);
  if (summary) return ProbeSummary(image, std::atoi(argv[3]));
  if (ranking) return ProbeRanking(image);
  const int n = std::atoi(argv[3]);
  char what[40];
  std::snprintf(what, sizeof what, "cell %d", n);
  return Probe(image, what, std::atoi(argv[4]), std::atoi(argv[5]), tools::fwsheet::cellColour(n));
}
