// A headless engine module drawn with the game kit from a sheet it writes itself (cells 36 to 68,
// 8 x 8 texels each in a colour of their own): a window, a bar, frames A to E, cells 65 to 68, a
// half-alpha fade over a white rectangle, a centred label and the ticker. Frame 30 is written as
// kit_view.png in the host folder and probed at named pixels; the exit status is the number of
// failed probes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/graphics/v3dworld.h"
#include "engine/kit/kitgame.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibsystem.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "platform/kernel/screen.h"
#include "tools/pictures/pictures.h"

namespace {

// kCells is one past the highest cell number, not a count: the numbers 36 to 68 make 33 cells, but
// tables indexed by cell number need 69 entries.
constexpr int kFirstCell = 36, kCells = 69;
constexpr int kSheetWidth = 128, kSheetHeight = 32;  // texels: 16 cells a row

// Cell n's colour as 0xRRGGBB: spread over the colour cube so that neighbours differ plainly.
std::uint32_t CellColour(int n) {
  // The multipliers share no factor with their moduli, so the three channels repeat together only
  // after 60 cells and all 33 colours are distinct. Each channel stays within 60 to 240. Cell 36
  // gives 3C3C3C and cell 37 gives 96F096.
  const int k = n - kFirstCell;
  return std::uint32_t(60 + (k * 7) % 5 * 45) << 16 | std::uint32_t(60 + (k * 3) % 4 * 60) << 8 |
         std::uint32_t(60 + k % 3 * 90);
}

std::vector<std::uint8_t> Sheet() {
  tools::pictures::GimPicture gim;
  gim.width = kSheetWidth;
  gim.height = kSheetHeight;
  // Four bytes a texel, starting at zero, so texels outside the cells keep alpha 0.
  gim.pixels.assign(std::size_t(kSheetWidth) * kSheetHeight * 4, 0);
  for (int n = kFirstCell; n < kCells; ++n) {
    // Cells run left to right, 16 a row: cell 53 is the 18th, so its corner is (8, 8), and cell 68
    // stands alone in the third row at (0, 16). Cells() repeats this arithmetic, and the two must
    // change together.
    const int cx = (n - kFirstCell) % 16 * 8, cy = (n - kFirstCell) / 16 * 8;
    const std::uint32_t rgb = CellColour(n);
    for (int y = cy; y < cy + 8; ++y)
      for (int x = cx; x < cx + 8; ++x) {
        std::uint8_t* p = &gim.pixels[(std::size_t(y) * kSheetWidth + x) * 4];
        p[0] = std::uint8_t(rgb >> 16), p[1] = std::uint8_t(rgb >> 8), p[2] = std::uint8_t(rgb), p[3] = 255;
      }
  }
  return tools::pictures::writeGim(gim);
}

// Gives the kit the texel rectangle of each cell, indexed by the cell number itself. The entries
// below 36 are fillers that keep the index equal to the number; they point at the sheet's first 8
// x 8 texels.
std::vector<kitCell> Cells() {
  std::vector<kitCell> cells(kCells, kitCell{0, 0, 0, 8, 8, 0});
  for (int n = kFirstCell; n < kCells; ++n)
    cells[std::size_t(n)] = {0, float((n - kFirstCell) % 16 * 8), float((n - kFirstCell) / 16 * 8), 8, 8, 0};
  return cells;
}

// Must stand above kTables, which takes its data pointer during initialisation: objects of one
// source file are initialised in the order they are defined. The vector is const, so the pointer
// stays valid.
const std::vector<kitCell> kCellTable = Cells();
// The folder and file name must match the place where AppMain writes the sheet under the host's
// disc folder.
const kitPictureEntry kPictures[1] = {{"kitsheet", "disc0:/PSP_GAME/USRDIR/kit/", "kitsheet.gim"}};
const kitGameTables kTables{.pictures = kPictures, .pictureCount = 1, .cells = kCellTable.data(),
                            .cellCount = kCells};

constexpr float kYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
const char kTickerText[] = "TICKER 0123456789";
constexpr int kTickerSteps = 20;  // the ticker stops after this many frames, so the probed frame is still
constexpr int kProbeFrame = 30;

// ProbeScreen's coordinates are derived from the positions here, so moving a shape means moving
// its probes. Frames C and E pass 0 as their second argument and are expected at 0.7 of their
// colour, whereas A and D pass 1 and are expected at full colour.
void DrawScreen() {
  const kitRect window{20, 20, 100, 60};
  kitDrawWindow(&window, 1);
  kitDrawBar(1, 20, 100, 180, 100);
  const kitRect a{200, 20, 120, 0}, b{200, 50, 120, 0}, c{200, 80, 120, 0}, d{200, 125, 120, 0},
      e{200, 170, 120, 0};
  kitDrawFrameA(&a, 1, 1);
  kitDrawFrameB(&b, 1);
  kitDrawFrameC(&c, 0, 1);
  kitDrawFrameD(&d, 1, 1);
  kitDrawFrameE(&e, 0, 1);
  kitDrawCell65(1, 340);
  kitDrawCell66(1, 340);
  kitDrawCell67(1, 360, 60);
  kitDrawCell68(1, 380, 60);
  kitDrawRect(kitWhite, 1, 340, 100, 120, 80);
  // Covers only the upper 40 lines of the white rectangle, leaving y 140 to 180 white for the
  // second probe.
  kitDrawFadeRect(2, 340, 100, 120, 40, 0.5f);
  const kitLabel label{240, 210, 16, 16};
  kitDrawLabel(&label, kYellow, "KIT VIEW", 2);
}

// ---- Probes ---------------------------------------------------------------------------------------

using Image = std::vector<std::uint8_t>;

// Sum of the three channel differences, from 0 to 765, with alpha ignored. The point must lie
// inside the 480-pixel-wide picture, as nothing is clamped here.
int Distance(const Image& shot, int x, int y, std::uint32_t rgb) {
  const std::uint8_t* p = &shot[(std::size_t(y) * 480 + x) * 4];
  return std::abs(p[0] - int(rgb >> 16 & 0xFF)) + std::abs(p[1] - int(rgb >> 8 & 0xFF)) + std::abs(p[2] - int(rgb & 0xFF));
}

// Scales each channel separately, so nothing carries into its neighbour while f is at most 1. Cell
// 57 at 0.7 goes from 96F03C to 69A82A.
std::uint32_t Scaled(std::uint32_t rgb, float f) {
  const auto c = [&](int shift) { return std::uint32_t(float(rgb >> shift & 0xFF) * f) << shift; };
  return c(16) | c(8) | c(0);
}

int Probe(const Image& shot, const char* what, int x, int y, std::uint32_t rgb) {
  const int d = Distance(shot, x, y, rgb);
  // The tolerance absorbs rounding in blending and tinting but not a wrong cell: two cell colours
  // at full brightness differ by at least 45 in some channel.
  const bool ok = d <= 24;
  std::printf("%-34s (%3d, %3d) want %06X %s\n", what, x, y, rgb, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

// Pixels of a band near the colour (a text's glyphs).
int Count(const Image& shot, int x0, int x1, int y0, int y1, std::uint32_t rgb) {
  int n = 0;
  // Both ranges exclude their end. Only x is clamped, because a ticker band can reach past the
  // screen's sides; callers keep y within the picture.
  for (int y = y0; y < y1; ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, 480); ++x) n += Distance(shot, x, y, rgb) <= 60;
  return n;
}

int Check(bool ok, const char* what) {
  std::printf("%-48s %s\n", what, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

int ProbeScreen(const Image& shot, float tickerX) {
  int f = 0;
  // Each point lies a few pixels inside the piece it names, away from the seams. The window spans
  // x 20 to 120, for example, so x 115 falls in its last 8 pixels, the right-hand corners and
  // edge.
  const struct {
    const char* what;
    int x, y, cell;
    float tint;
  } cells[] = {
      {"window corner 36", 23, 23, 36, 1},   {"window corner 37", 115, 23, 37, 1},
      {"window corner 38", 23, 75, 38, 1},   {"window corner 39", 115, 75, 39, 1},
      {"window top edge 40", 70, 23, 40, 1}, {"window bottom edge 41", 70, 75, 41, 1},
      {"window left edge 42", 23, 50, 42, 1}, {"window right edge 43", 115, 50, 43, 1},
      {"window centre 44", 70, 50, 44, 1},   {"bar cap 45", 24, 104, 45, 1},
      {"bar middle 46", 60, 115, 46, 1},     {"bar joint 47", 104, 104, 47, 1},
      {"bar middle 48", 140, 115, 48, 1},    {"bar cap 49", 184, 104, 49, 1},
      {"frame A left (selected)", 204, 24, 50, 1}, {"frame A middle", 260, 35, 51, 1},
      {"frame A right", 308, 24, 52, 1},     {"frame B middle", 260, 65, 54, 1},
      {"frame C middle (grey)", 260, 110, 57, 0.7f}, {"frame C right", 316, 84, 58, 0.7f},
      {"frame D middle (selected)", 260, 155, 60, 1}, {"frame E middle (grey)", 260, 200, 63, 0.7f},
      {"frame E left", 204, 174, 62, 0.7f},  {"cell 65", 344, 40, 65, 1},
      {"cell 66", 344, 235, 66, 1},          {"cell 67", 364, 64, 67, 1},
      {"cell 68", 384, 64, 68, 1},
  };
  for (const auto& c : cells) f += Probe(shot, c.what, c.x, c.y, Scaled(CellColour(c.cell), c.tint));
  f += Probe(shot, "half-alpha fade over white", 400, 120, 0x808080);
  f += Probe(shot, "white below the fade", 400, 160, 0xFFFFFF);
  // "KIT VIEW": 8 bytes of 9 pixels, centred on 240: from 204 to 276.
  const int label = Count(shot, 204, 276, 210, 226, 0xFFFF00);
  std::printf("label pixels %d\n", label);
  f += Check(label > 12, "the label's glyphs lie between 204 and 276");
  // The bands stop 4 pixels short of the text on either side, so a label that is drawn but off
  // centre fails here.
  f += Check(Count(shot, 150, 200, 210, 226, 0xFFFF00) == 0 && Count(shot, 280, 330, 210, 226, 0xFFFF00) == 0,
             "nothing of the label beside it");
  const int tx = int(tickerX);
  // 153 is the ticker's 17 characters at 9 pixels each.
  const int ticker = Count(shot, tx, tx + 153, 250, 266, 0xFFFFFF);
  std::printf("ticker pixels %d at %d\n", ticker, tx);
  f += Check(ticker > 30, "the ticker's glyphs from its first x");
  f += Check(Count(shot, tx - 40, tx - 2, 250, 266, 0xFFFFFF) == 0, "nothing of the ticker left of it");
  return f;
}

}  // namespace

int AppMain(int, char**) {
  platform::display::readsShownFrames();  // it probes its own screen
  vlibInitialize();
  const std::string disc = platform::hostOptions().disc + "/PSP_GAME/USRDIR/kit";
  std::filesystem::create_directories(disc);
  const std::vector<std::uint8_t> sheet = Sheet();
  // The temporary stream closes the file at the end of this statement, so the sheet is complete on
  // disc before loadTexture runs.
  std::ofstream(disc + "/kitsheet.gim", std::ios::binary)
      .write(reinterpret_cast<const char*>(sheet.data()), std::streamsize(sheet.size()));

  auto* world = new vlib::graphics::v3dWorld();
  world->SetClearColor(0.1f, 0.1f, 0.3f, 1.0f);
  kitSetWorld(world);
  kitRegisterGame(&kTables);
  loadTexture();
  initv2d();
  attachDefaultText();
  kitTickerReset(kTickerText);

  int failures = 0;
  // Runs one pass beyond the probed frame and takes the picture after that pass's Step. The ticker
  // has stood still since frame 20 and DrawScreen draws the same each time, so neighbouring frames
  // look alike.
  for (int frame = 0; frame <= kProbeFrame + 1; ++frame) {
    kitClear2dLayers();
    v3dTextAreaReset();
    DrawScreen();
    if (frame < kTickerSteps) kitTickerStep(nullptr);
    kitTickerDraw();
    world->IsSkipped();
    world->Step();
    if (frame == kProbeFrame + 1) {
      const Image shot = platform::display::frameRgba(platform::display::shownFrame());
      platform::display::writePng(platform::hostOptions().host + "/kit_view.png", shot, 480, 272);
      failures = ProbeScreen(shot, kitTickerState.firstX);
    }
  }
  kitRemove2dLayers();
  kitFreePictureSheet();
  vlibObjectRelease(world);
  platform::logf("kit_view: %d failed probes", failures);
  // At most 33 probes can fail, which fits in a process exit status.
  std::exit(failures);
}

const platform::ModuleRecord platformModule = {"kit_view", 64, 0x4000, 64 * 1024, vlibMain};
