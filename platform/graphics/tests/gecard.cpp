// gecard: a test card drawn through the GU, GUM and picture libraries for 60 frames, then held.
// Textured sprites (a GIM and a TIM2 picture, nearest and linear filtering, scaled), alpha-blended
// boxes with text from a 4-bit font texture and its alpha ramp, colour bars, and a lit cube turning
// a little every frame. Run headless with --frames and --screenshot it writes the same picture on
// every run; with a display it shows the card in the window.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/graphics/gu.h"
#include "platform/graphics/gum.h"
#include "platform/graphics/picture.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "tools/pictures/pictures.h"

namespace {

constexpr int kFrames = 60;
constexpr int kListWords = 64 * 1024;

// Everything the GE reads lies in the console's memory: one block from the user partition.
struct GeData {
  uint32_t lists[2][kListWords];
  uint8_t font[256 / 2 * 8];   // 4-bit coverage, 8 x 8 cells
  uint16_t ramp[16];           // 4444: white with alpha i
  struct NormalVertex {
    float nx, ny, nz, x, y, z;
  } cube[36];
};
GeData* gData = nullptr;

// ---- Font: 5 x 7 glyphs in 8 x 8 cells of a 256 x 8 texture of 4-bit coverage -------------------

struct Glyph {
  char c;
  uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
};
constexpr int kGlyphCount = sizeof(kGlyphs) / sizeof(kGlyphs[0]);

void buildFont() {
  for (int g = 0; g < kGlyphCount; ++g)
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 5; ++x)
        if (kGlyphs[g].rows[y] >> (4 - x) & 1) {
          int tx = g * 8 + x + 1, ty = y;
          gData->font[ty * 128 + tx / 2] |= uint8_t(15 << (tx & 1 ? 4 : 0));
        }
  for (int i = 0; i < 16; ++i) gData->ramp[i] = uint16_t(i << 12 | 0x0FFF);
}

int glyphIndex(char c) {
  for (int g = 0; g < kGlyphCount; ++g)
    if (kGlyphs[g].c == c) return g;
  return -1;
}

struct TexVertex {
  int16_t u, v, x, y, z;
};
struct ColourVertex {
  uint32_t colour;
  int16_t x, y, z, pad;
};

constexpr int kTex2D = sce::kGuTexture16Bit | sce::kGuVertex16Bit | sce::kGuTransform2D;
constexpr int kColour2D = sce::kGuColor8888 | sce::kGuVertex16Bit | sce::kGuTransform2D;

// Text at (x, y), each 8 x 8 cell drawn `scale` times larger, in `colour`.
void drawText(int x, int y, int scale, uint32_t colour, const char* text) {
  sceGuEnable(sce::kGuTexture2D);
  sceGuClutMode(sce::kGuPsm4444, 0, 0xFF, 0);
  sceGuClutLoad(1, gData->ramp);
  sceGuTexMode(sce::kGuPsmT4, 0, 0, 0);
  sceGuTexImage(0, 256, 8, 256, gData->font);
  sceGuTexFunc(sce::kGuTfxModulate, sce::kGuTccRgba);
  sceGuTexFilter(sce::kGuNearest, sce::kGuNearest);
  sceGuColor(colour);
  int n = int(std::strlen(text));
  auto* v = static_cast<TexVertex*>(sceGuGetMemory(n * 2 * int(sizeof(TexVertex))));
  int used = 0;
  for (int i = 0; i < n; ++i) {
    int g = glyphIndex(text[i]);
    if (g < 0) continue;
    int px = x + i * 8 * scale;
    v[used * 2] = {int16_t(g * 8), 0, int16_t(px), int16_t(y), 0};
    v[used * 2 + 1] = {int16_t(g * 8 + 8), 8, int16_t(px + 8 * scale), int16_t(y + 8 * scale), 0};
    ++used;
  }
  sceGuDrawArray(sce::kGuSprites, kTex2D, used * 2, nullptr, v);
}

void drawBox(int x, int y, int w, int h, uint32_t colour) {
  sceGuDisable(sce::kGuTexture2D);
  auto* v = static_cast<ColourVertex*>(sceGuGetMemory(2 * int(sizeof(ColourVertex))));
  v[0] = {colour, int16_t(x), int16_t(y), 0, 0};
  v[1] = {colour, int16_t(x + w), int16_t(y + h), 0, 0};
  sceGuDrawArray(sce::kGuSprites, kColour2D, 2, nullptr, v);
}

// The picture at (x, y), its whole image drawn w x h pixels large.
void drawPicture(const SceGimPicture* picture, int x, int y, int w, int h, int filter) {
  sceGuEnable(sce::kGuTexture2D);
  sceGimPictureSetTexture(picture);
  sceGuTexFunc(sce::kGuTfxReplace, sce::kGuTccRgba);
  sceGuTexFilter(filter, filter);
  sceGuTexWrap(sce::kGuClamp, sce::kGuClamp);
  sceGuSpriteMode(picture->image->width, picture->image->height, w, h);
  sceGuDrawSprite(x, y, 0, 0, 0, 0, 0);
}

// ---- The cube --------------------------------------------------------------------------------------

void buildCube() {
  // Each face: normal axis and sign; two triangles over its four corners.
  int n = 0;
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      float corner[4][3];
      for (int k = 0; k < 4; ++k) {
        float a = (k & 1) ? 1.0f : -1.0f, b = (k & 2) ? 1.0f : -1.0f;
        corner[k][axis] = float(sign);
        corner[k][(axis + 1) % 3] = a;
        corner[k][(axis + 2) % 3] = b;
      }
      const int order[6] = {0, 1, 2, 2, 1, 3};
      for (int i : order) {
        float normal[3] = {0, 0, 0};
        normal[axis] = float(sign);
        gData->cube[n++] = {normal[0], normal[1], normal[2], corner[i][0] * 0.6f, corner[i][1] * 0.6f, corner[i][2] * 0.6f};
      }
    }
  }
}

void drawCube(int frame) {
  static const uint32_t faceColours[6] = {0xFF2020E0, 0xFF20E0E0, 0xFF20E020, 0xFFE0E020, 0xFFE02020, 0xFFE020E0};
  sceGuEnable(sce::kGuDepthTest);
  sceGuDepthFunc(sce::kGuGequal);
  sceGuDepthMask(0);
  sceGuDisable(sce::kGuTexture2D);
  sceGuDisable(sce::kGuBlend);
  sceGuEnable(sce::kGuLighting);
  sceGuEnable(sce::kGuLight0);
  ScePspFVector3 toLight{0.4f, 0.6f, 1.0f};
  sceGuLight(0, sce::kGuDirectional, sce::kGuDiffuseAndSpecular, &toLight);
  sceGuLightColor(0, sce::kGuDiffuse, 0xFFFFFFFF);
  sceGuLightColor(0, sce::kGuSpecular, 0xFFFFFFFF);
  sceGuAmbient(0xFF303030);
  sceGuSpecular(12.0f);
  sceGuColorMaterial(0);
  sceGuShadeModel(sce::kGuSmooth);

  sceGumMatrixMode(sce::kGuProjection);
  sceGumLoadIdentity();
  sceGumPerspective(60.0f, 480.0f / 272.0f, 1.0f, 100.0f);
  sceGumMatrixMode(sce::kGuView);
  sceGumLoadIdentity();
  ScePspFVector3 eye{0, 0, 4}, centre{0, 0, 0}, up{0, 1, 0};
  sceGumLookAt(&eye, &centre, &up);
  sceGumMatrixMode(sce::kGuModel);
  sceGumLoadIdentity();
  ScePspFVector3 place{1.35f, -0.05f, 0.0f};
  sceGumTranslate(&place);
  float t = float(frame) * 0.05f;
  ScePspFVector3 turn{0.5f + t * 0.7f, 0.6f + t, t * 0.3f};
  sceGumRotateXYZ(&turn);
  for (int face = 0; face < 6; ++face) {
    sceGuColor(faceColours[face]);
    sceGumDrawArray(sce::kGuTriangles, sce::kGuNormal32BitF | sce::kGuVertex32BitF | sce::kGuTransform3D, 6, nullptr,
                    &gData->cube[face * 6]);
  }
  sceGuDisable(sce::kGuLighting);
  sceGuDisable(sce::kGuDepthTest);
}

// ---- One frame -------------------------------------------------------------------------------------

void drawFrame(int frame, const SceGimPicture* checker, const SceGimPicture* rainbow) {
  sceGuStart(sce::kGuDirect, gData->lists[frame & 1]);
  sceGuClearColor(0xFF302010);
  sceGuClearDepth(0);
  sceGuClear(sce::kGuColorBufferBit | sce::kGuDepthBufferBit);

  drawCube(frame);

  // 2D on top: blending with source alpha, no depth.
  sceGuEnable(sce::kGuBlend);
  sceGuBlendFunc(sce::kGuAdd, sce::kGuSrcAlpha, sce::kGuOneMinusSrcAlpha, 0, 0);
  drawText(12, 8, 2, 0xFFFFFFFF, "GE TEST CARD");

  drawPicture(checker, 16, 40, 64, 64, sce::kGuNearest);
  drawPicture(checker, 88, 40, 96, 96, sce::kGuLinear);
  drawPicture(rainbow, 192, 40, 64, 64, sce::kGuNearest);
  drawText(16, 108, 1, 0xFF80FFFF, "TEXTURED");

  // Overlapping translucent boxes, then a text box over them.
  drawBox(16, 146, 96, 60, 0x800000FF);
  drawBox(64, 162, 96, 60, 0x8000FF00);
  drawBox(112, 178, 96, 40, 0x80FF0000);
  drawBox(150, 132, 116, 26, 0xB0000000);
  drawText(156, 138, 2, 0xFFFFFFFF, "BLEND");

  char counter[16] = "FRAME 00";
  counter[6] = char('0' + frame / 10);
  counter[7] = char('0' + frame % 10);
  drawBox(300, 200, 150, 24, 0xA0000000);
  drawText(306, 204, 2, 0xFF40FFFF, counter);
  drawText(330, 30, 1, 0xFFFFFFFF, "LIT CUBE");

  // Colour bars along the bottom.
  static const uint32_t bars[8] = {0xFFFFFFFF, 0xFF00FFFF, 0xFFFFFF00, 0xFF00FF00,
                                   0xFFFF00FF, 0xFF0000FF, 0xFFFF0000, 0xFF000000};
  for (int i = 0; i < 8; ++i) drawBox(i * 60, 240, 60, 32, bars[i]);
  sceGuDisable(sce::kGuBlend);
  sceGuFinish();
}

// Pictures made with the writers, as a game would read them from its disc.
SceGimPicture* loadPicture(const std::vector<uint8_t>& bytes) {
  SceGimPicture* picture = sceGimPictureCreate();
  int result = sceGimPictureLoad(picture, bytes.data(), bytes.size());
  if (result != 0) platform::logf("gecard: picture refused (0x%08X)", unsigned(result));
  return picture;
}

std::vector<uint8_t> checkerGim() {
  std::vector<uint8_t> pixels(32 * 32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      bool on = ((x / 8) + (y / 8)) & 1;
      uint32_t c = on ? 0xFFFFFFFFu : (0xFF000000u | uint32_t(x * 8) | uint32_t(y * 8) << 8 | 0x800000u);
      std::memcpy(&pixels[(y * 32 + x) * 4], &c, 4);
    }
  return tools::pictures::writeGim({sce::kGuPsm8888, 32, 32, 1, 1, false, pixels, 3, {}});
}

std::vector<uint8_t> rainbowTim2() {
  std::vector<uint8_t> pixels(32 * 32), palette(256 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) pixels[y * 32 + x] = uint8_t((x + y) * 4);
  for (int i = 0; i < 256; ++i) {
    uint32_t c = 0xFF000000u | uint32_t(i) | uint32_t(255 - i) << 8 | uint32_t((i * 3) & 255) << 16;
    c = tools::pictures::tim2Colour(c);
    std::memcpy(&palette[i * 4], &c, 4);
  }
  return tools::pictures::writeTim2({tools::pictures::Tim2Picture{5, 32, 32, 1, pixels, 3, 256, palette, 0x60}});
}

int gecardMain(int, char**) {
  SceUID block = sceKernelAllocPartitionMemory(2, "gecard", 0, sizeof(GeData), nullptr);
  if (block < 0) return 1;
  gData = static_cast<GeData*>(sceKernelGetBlockHeadAddr(block));
  std::memset(gData, 0, sizeof *gData);  // in place: a GeData is larger than the thread's stack
  buildFont();
  buildCube();
  sceGuInit();
  sceGuStart(sce::kGuDirect, gData->lists[0]);
  sceGuDrawBuffer(sce::kGuPsm8888, nullptr, 512);
  sceGuDispBuffer(480, 272, reinterpret_cast<void*>(0x88000), 512);
  sceGuDepthBuffer(reinterpret_cast<void*>(0x110000), 512);
  sceGuOffset(2048 - 240, 2048 - 136);
  sceGuViewport(2048, 2048, 480, 272);
  sceGuDepthRange(65535, 0);
  sceGuScissor(0, 0, 480, 272);
  sceGuEnable(sce::kGuScissorTest);
  sceGuFinish();
  sceGuSync(sce::kGuSyncWait, sce::kGuSyncFinish);
  sceGuDisplay(1);

  SceGimPicture* checker = loadPicture(checkerGim());
  SceGimPicture* rainbow = loadPicture(rainbowTim2());
  for (int frame = 0; frame < kFrames; ++frame) {
    drawFrame(frame, checker, rainbow);
    sceGuSync(sce::kGuSyncWait, sce::kGuSyncFinish);
    sceDisplayWaitVblankStart();
    sceGuSwapBuffers();
  }
  // The last frame stays on the screen until the run ends (or the window is closed).
  for (;;) sceDisplayWaitVblankStart();
}

}  // namespace

const platform::ModuleRecord platformModule = {"gecard", 32, 0, 64 * 1024, gecardMain};
