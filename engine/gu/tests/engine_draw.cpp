// Draws a test screen through the engine's drawing layer, headless, and writes it as a PNG:
// a background, sprites from a generated GIM and a generated TIM2 with a colour table, triangles,
// lines, a line of text in the built-in font and one in the system font, and frame feedback.
// Pixel probes check the result; the exit status is the number of failed probes.
//   engine_draw OUTPUT.png
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/gu/vlibgu.h"
#include "engine/gu/vxfont.h"
#include "engine/gu/vxprimitives.h"
#include "engine/gu/vxvisible.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vxheap.h"
#include "platform/kernel/display.h"
#include "platform/kernel/screen.h"
#include "platform/kernel/scheduler.h"
#include "tools/pictures/pictures.h"

namespace {

// 64 x 64 GIM, 8888: four coloured quadrants.
std::vector<std::uint8_t> QuadrantGim() {
  tools::pictures::GimPicture gim;
  gim.format = 3;
  gim.width = gim.height = 64;
  const std::uint32_t colours[4] = {0xFF2020E0, 0xFF20E020, 0xFFE02020, 0xFF20E0E0};
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Row and column halves pick the colour: x = 40, y = 10 gives index 1. Bytes go out lowest
      // first, so 0xFF2020E0 is stored as E0 20 20 FF, a red.
      std::uint32_t c = colours[(y / 32) * 2 + x / 32];
      for (int b = 0; b < 4; ++b) gim.pixels.push_back(std::uint8_t(c >> (8 * b)));
    }
  return tools::pictures::writeGim(gim);
}

// 32 x 32 TIM2, 4-bit indices over a 16-colour table: diagonal stripes.
std::vector<std::uint8_t> StripeTim2() {
  tools::pictures::Tim2Picture tim;
  tim.type = 4;
  tim.width = tim.height = 32;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; x += 2) {
      // Two pixels share a byte, the left one in the low four bits: at x = 0, y = 3 the indices
      // are 0 and 1, giving 0x10.
      int a = ((x + y) / 4) % 16, b = ((x + 1 + y) / 4) % 16;
      tim.pixels.push_back(std::uint8_t(a | b << 4));
    }
  tim.clutType = 3;
  tim.colours = 16;
  for (int i = 0; i < 16; ++i) {
    // Red stays 255 while green falls and blue rises by 16 an entry; entry 8 has green 127 and
    // blue 128, the FF7F80 that the stripe probe expects.
    std::uint32_t c = tools::pictures::tim2Colour(0xFF000000u | std::uint32_t(i * 16) << 16 |
                                                  std::uint32_t(255 - i * 16) << 8 | 0xFF);
    for (int b = 0; b < 4; ++b) tim.palette.push_back(std::uint8_t(c >> (8 * b)));
  }
  return tools::pictures::writeTim2({tim});
}

struct TextLine {
  vx::gu::d2::Font* font;
  const std::uint16_t* codes;
  int count;
  int x, y, scale;
  std::uint32_t colour;
};

// Runs as a drawing callback, so the line arrives as an untyped pointer. Glyphs are spaced by the
// scaled cell width, whatever the character.
void DrawText(void* data) {
  auto* line = static_cast<TextLine*>(data);
  vx::gu::d2::Font& f = *line->font;
  f.BeginDraw();
  for (int i = 0; i < line->count; ++i) {
    vlibGlyphDraw record{line->colour, std::int16_t(line->x + i * f.cellWidth * line->scale), std::int16_t(line->y), 0,
                         std::int16_t(f.cellWidth * line->scale), std::int16_t(f.cellHeight * line->scale),
                         line->codes[i]};
    f.DrawCode(record);
  }
  f.EndDraw();
}

// The wanted colour has red in the high byte, unlike the drawing colours with red in the low byte:
// a triangle drawn in 0xFF00C0FF is probed as 0xFFC000.
struct Probe {
  const char* what;
  int x, y;
  std::uint32_t rgb;  // 0xRRGGBB
  int tolerance;
};

// Returns 1 for a failure so that results can be summed. The picture is 480 pixels wide with four
// bytes each, and the point must lie inside it; alpha is not compared.
int Check(const std::vector<std::uint8_t>& rgba, const Probe& p) {
  const std::uint8_t* px = &rgba[(std::size_t(p.y) * 480 + std::size_t(p.x)) * 4];
  int want[3] = {int(p.rgb >> 16 & 0xFF), int(p.rgb >> 8 & 0xFF), int(p.rgb & 0xFF)};
  bool ok = true;
  for (int c = 0; c < 3; ++c) ok = ok && std::abs(px[c] - want[c]) <= p.tolerance;
  std::printf("%-28s (%3d,%3d) %02X%02X%02X want %06X %s\n", p.what, p.x, p.y, px[0], px[1], px[2], unsigned(p.rgb),
              ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

// Pixels of the rectangle brighter than `level` in every channel (text ink).
int Ink(const std::vector<std::uint8_t>& rgba, int x0, int y0, int x1, int y1, int level) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* px = &rgba[(std::size_t(y) * 480 + std::size_t(x)) * 4];
      n += px[0] > level && px[1] > level && px[2] > level;
    }
  return n;
}

int Run(const char* output) {
  vlibGuInit();
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  auto gim = QuadrantGim();
  auto tim = StripeTim2();
  int gimIndex = registry->LoadFromMemory("quadrants", gim.data(), std::int32_t(gim.size()));
  int timIndex = registry->LoadFromMemory("stripes", tim.data(), std::int32_t(tim.size()));
  registry->Rebuild();

  // Background: a vertical gradient, dark blue to dark violet, 512 texels a row.
  auto* background = static_cast<std::uint32_t*>(vlibAlloc(512 * 272 * 4));
  // Rows are 512 pixels apart though 480 are shown. At y = 266 blue is 40 + 66 = 106 and red 30 +
  // 33 = 63, the 3F006A of the bottom probe.
  for (int y = 0; y < 272; ++y)
    for (int x = 0; x < 512; ++x) background[y * 512 + x] = 0xFF000000u | std::uint32_t(40 + y / 4) << 16 | std::uint32_t(30 + y / 8);
  vlibGuBackground bg{480, 272, 0, 0, 480, 272, 3, 2, 0, 0, 0, background};
  vlibGuSetBackground(&bg);
  vlibGuSetFrameFeedback(48, -8, -8, 24, 24);

  vx::gu::d2::Sprites gimSprites("gim", 20, std::int16_t(gimIndex));
  vx::gu::d2::Sprites timSprites("tim2", 21, std::int16_t(timIndex));
  vx::gu::d2::Triangles triangles(nullptr, 22, -1);
  vx::gu::d2::Lines lines(nullptr, 65500);
  vx::gu::d2::PictureFont pictureFont;
  vx::gu::d2::PspSystemFont systemFont;
  // Codes are Shift-JIS: letters have their ASCII values, and 0x82A0 is the first kana here.
  const std::uint16_t builtIn[] = {'A', 'B', 'C', 0x82A0, 0x82A2, 0x82A4, 0x8ABF, 0x8E9A};  // ABCあいう漢字
  const std::uint16_t system[] = {0x8356, 0x8358, 0x8365, 0x8380, 0x8374, 0x8348, 0x8393, 0x8367};  // システムフォント
  TextLine pictureLine{&pictureFont, builtIn, 8, 24, 184, 2, 0xFFFFFFFF};
  TextLine systemLine{&systemFont, system, 8, 24, 228, 1, 0xFF80FFFF};
  vx::gu::Callbacker pictureText("picture text", 65530), systemText("system text", 65531);
  // Only the address of each line is handed over, so both lines must outlive the last frame drawn.
  pictureText.SetCallback(DrawText, &pictureLine);
  systemText.SetCallback(DrawText, &systemLine);

  for (int frame = 0; frame < 12; ++frame) {
    gimSprites.Clear();
    timSprites.Clear();
    triangles.Clear();
    lines.Clear();
    float c1[2] = {72, 64}, s1[2] = {96, 96}, c2[2] = {192, 64}, s2[2] = {64, 64};
    gimSprites.Add(c1, s1, nullptr, 0xFFFFFFFF, 0.0f);
    gimSprites.Add(c2, s2, nullptr, 0xFFFFFFFF, 0.5f);
    float c3[2] = {300, 64}, s3[2] = {96, 96}, c4[2] = {420, 64}, s4[2] = {64, 64};
    // Limits the second stripe sprite to a 16 by 16 corner of the 32 by 32 picture; the other
    // sprites pass null instead.
    const std::uint16_t half[4] = {0, 0, 16, 16};
    timSprites.Add(c3, s3, nullptr, 0xFFFFFFFF, 0.0f);
    timSprites.Add(c4, s4, half, 0xFFFFFFFF, 0.0f);
    float tri[3][2] = {{300, 130}, {460, 130}, {380, 250}};
    triangles.Add(tri, nullptr, 0xFF00C0FF);  // orange (red in the low byte)
    // Its tip at y = 160 leaves the first triangle uncovered at y = 145, and both cover (380,235),
    // so one probe sees plain orange and the other the blend.
    float tri2[3][2] = {{330, 250}, {430, 250}, {380, 160}};
    triangles.Add(tri2, nullptr, 0xC0FF8000);  // translucent sky blue over it
    // Nine lines spread from (240,135): k = 0 ends at x = 190, k = 4 at 240 and k = 8 at 290. The
    // vertical middle one carries the probe at (240,150).
    for (int k = 0; k <= 8; ++k) {
      float from[2] = {240, 135}, to[2] = {240.0f + 50.0f * float(k - 4) / 4.0f, 170};
      lines.Add(from, to, 0xFF00FFFF);  // yellow fan
    }
    for (vx::gu::Visible* v : std::initializer_list<vx::gu::Visible*>{&gimSprites, &timSprites, &triangles, &lines,
                                                                       &pictureText, &systemText})
      vlibGuQueueVisible(v);
    vlibGuEndFrame(true);
    vlibGuBeginFrame(true);
    vlibGuSync();
    registry->Refresh();
  }

  platform::display::Frame shot{vlibGuDrawBufferAddress(), 512, 3};
  std::vector<std::uint8_t> rgba = platform::display::frameRgba(shot);
  // 100 stands apart from the failure count, which cannot pass 10: eight probes and two ink tests.
  if (!platform::display::writePng(output, rgba, 480, 272)) return 100;

  // Expected values follow from the scene: over the orange, alpha 192 gives green 128 * 192 / 255
  // + 192 * 63 / 255, about 144, against 0x8E = 142 here.
  const Probe probes[] = {
      {"background top-left", 470, 20, 0x1E002C, 12},
      {"background bottom", 100, 266, 0x3F006A, 12},
      {"gim top-left quadrant", 50, 40, 0xE02020, 10},
      {"gim bottom-right quadrant", 95, 88, 0xE0E020, 10},
      {"tim2 stripes, entry 8", 300, 64, 0xFF7F80, 24},
      {"triangle", 380, 145, 0xFFC000, 12},
      {"translucent over triangle", 380, 235, 0x4C8EC0, 20},
      {"line fan", 240, 150, 0xFFFF00, 30},
  };
  int failures = 0;
  for (const Probe& p : probes) failures += Check(rgba, p);
  int pictureInk = Ink(rgba, 24, 184, 24 + 8 * 32, 216, 180);
  // The system line is drawn in 0xFF80FFFF, whose blue is only 128, so the level has to stay below
  // that; 180 would count none of its ink.
  int systemInk = Ink(rgba, 24, 228, 24 + 8 * systemFont.cellWidth, 228 + systemFont.cellHeight, 120);
  std::printf("built-in font ink %d, system font ink %d\n", pictureInk, systemInk);
  failures += pictureInk < 150;
  failures += systemInk < 60;
  vlibGuTerm();
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  return platform::kernel::runConsole([argv] { return Run(argv[1]); });
}
