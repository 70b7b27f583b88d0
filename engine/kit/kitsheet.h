// The game kit's drawing side: the module's picture sheet (the pictures of its list in the texture
// registry and its cell table), two full-screen 2D layers in its world, cells, stretched cells,
// flat rectangles, screen fades and window frames built from fixed cell numbers. Every drawing
// queues one sprite on a layer; nothing is drawn directly. Builds: the default one; the dice
// puzzle's (KIT_BUILD_DICER: layer value 1, no fade replacement, centred scaled cells) and the card
// game's (KIT_BUILD_CARD; drawPictureRect, the card battle's picture, is in every build).
#pragma once

#include <cstdint>

#include "engine/kit/kitgame.h"

namespace vlib::graphics {
class v2dBase;
}

constexpr float kKitScreenWidth = 480.0f;   // pixels
constexpr float kKitScreenHeight = 272.0f;  // pixels

// The window, bar and frame functions draw these cells, which every game's cell table defines.
enum : int {
  kKitCellWindow = 36,  // 36..39 corners, 40..43 edges (top, bottom, left, right), 44 centre
  kKitCellBar = 45,     // left cap, first middle, joint, second middle, right cap
  kKitCellFrameA = 50,
  kKitCellFrameB = 53,
  kKitCellFrameC = 56,
  kKitCellFrameD = 59,
  kKitCellFrameE = 62,
};

struct vlibPictureSheet {
  std::int32_t count;        // pictures
  std::int32_t* textures;    // texture index per picture (engine heap)
  const kitCell* cells;
  std::int32_t cellCount;

  static vlibPictureSheet* Load();
  static void Free(vlibPictureSheet* sheet);
  static void Init(vlibPictureSheet* sheet, int count, std::int32_t* textures, const kitCell* cells,
                   int cellCount);
  static void DrawCell(const vlibPictureSheet* sheet, int cell, int layer, float x, float y);
  static void DrawCellColored(const vlibPictureSheet* sheet, int cell, const float* colour, int layer,
                              float x, float y);
  static void DrawCellSized(const vlibPictureSheet* sheet, int cell, const float* colour, int layer,
                            float x, float y, float width, float height);
  // The top-left width by height texels of a cell, drawn at x, y at that size (gauges, sheet columns).
  static void DrawCellPart(const vlibPictureSheet* sheet, int cell, const float* colour, int layer,
                           float x, float y, float width, float height);
  static void DrawCellBack(const vlibPictureSheet* sheet, int cell, int layer, float x, float y);
  static void DrawCellColoredBack(const vlibPictureSheet* sheet, int cell, const float* colour,
                                  int layer, float x, float y);
  static void DrawCellSizedBack(const vlibPictureSheet* sheet, int cell, const float* colour,
                                int layer, float x, float y, float width, float height);
#if KIT_BUILD_DICER
  // Centred on (x, y) at width and height times scale, rotated by angle (radians).
  static void DrawCellScaled(const vlibPictureSheet* sheet, int cell, const float* colour, float x,
                             float y, float width, float height, float scale, float angle);
  static void DrawCellScaledBack(const vlibPictureSheet* sheet, int cell, const float* colour,
                                 float x, float y, float width, float height, float scale,
                                 float angle);
#endif
};

// A screen rectangle: x, y, width, height in pixels.
struct kitRect {
  float x, y, width, height;
};

extern vlib::graphics::v2dBase* kitLayerBack;
extern vlib::graphics::v2dBase* kitLayerFront;
extern vlibPictureSheet* kitSheet;
extern const float kitWhite[4];
extern const float kitGrey[4];
extern const float kitBlack[4];
// 1.0 at start; set every frame by the scene dispatch. While it is not 1.0 the cell drawings of
// the default build use it as the colour's alpha.
extern float kitFadeAlpha;

void loadTexture();
void kitFreePictureSheet();
void initv2d();
vlib::graphics::v2dBase* kitCreate2dLayer();
void kitRemove2dLayers();
void kitClear2dLayers();

void kitDrawRect(const float* colour, int layer, float x, float y, float width, float height);
#if KIT_BUILD_DICER
void kitDrawFadeRect(float x, float y, float width, float height, float alpha);
// A rectangle with its own colour, filled at the given alpha.
struct kitColorRect {
  float x, y, width, height;
  float colour[4];
};
void DrawRectAlpha(const kitColorRect* rect, float alpha);
void SetClearColor(const float* colour);
#else
void kitDrawFade(int layer, float alpha);
void kitDrawFadeRect(int layer, float x, float y, float width, float height, float alpha);
#endif
void kitProjectToScreen(const float point[3], float screen[2]);

void kitDrawWindow(const kitRect* rect, int layer);
void kitDrawBar(int layer, float x0, float x1, float x2, float y);
void kitDrawFrameA(const kitRect* rect, int selected, int layer);
void kitDrawFrameB(const kitRect* rect, int layer);
void kitDrawFrameC(const kitRect* rect, int selected, int layer);
void kitDrawFrameD(const kitRect* rect, int selected, int layer);
void kitDrawFrameE(const kitRect* rect, int selected, int layer);
void kitDrawCell65(int layer, float x);
void kitDrawCell66(int layer, float x);
void kitDrawCell67(int layer, float x, float y);
void kitDrawCell68(int layer, float x, float y);

float kitLayoutValueA(int n);
float kitLayoutValueB(int n);

// A picture of `texture` in the destination rectangle from its top-left corner (x, y, width,
// height; a negative size mirrors it), cut at the source corners (left, top, right, bottom).
void drawPictureRect(vlib::graphics::v2dBase* layer, const float destination[4], const float source[4],
                     int texture, const float* colour, int layerValue);
