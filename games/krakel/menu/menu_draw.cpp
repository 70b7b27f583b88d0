// The menus' shared drawing pieces; see menu_draw.h.
#include "games/krakel/menu/menu_draw.h"

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dworld.h"
#include "engine/qmx/qmxmath.h"
#include "games/krakel/battle/btl_net_window.h"
#include "platform/kernel/log.h"

namespace {

// Turns fixed tables of destinations and sheet pieces into sprites on a layer the caller owns, and
// sets up the menu camera. The menu pieces look up their texture by number in the caller's table,
// while a window keeps the id given to its Init; both end in Sprite, which drops a negative id or
// a null layer. The mirrored cells of a window pass through MenuDrawSpriteFlip first. Nothing here
// clears the layer, so that is left to the caller.
constexpr float kScreenW = 480.0f, kScreenH = 272.0f;  // pixels
constexpr int kPlateOrder = 8;
constexpr int kGuideBarTexture = kMenuGuideBarTexture, kChoiceBoxTexture = kMenuChoiceBoxTexture;
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr int kAnimPeriod = 5, kAnimFrames = 11;  // steps a frame, frames 0..10
constexpr float kNear = 10.0f, kFar = 40000.0f;    // world units
constexpr float kFieldOfView = 0.9499828f;         // radians

// Title banners on texture 1 by screen kind: x, then y.
constexpr float kBannerX[kMenuGuideKinds] = {1, 1, 1, 1, 1, 1, 1, 1, 221, 221, 221, 221, 221, 296, 296};
// Both tables are indexed by the screen kind and must stay in step: kind 9 has its banner at (221,
// 302).
constexpr float kBannerY[kMenuGuideKinds] = {274, 302, 330, 358, 386, 414, 442, 471, 274, 302, 330, 432, 460, 246, 218};

// The choice box: destination and source (x, y, width, height) on texture 4.
struct BoxPiece {
  float destination[4], source[4];
};
// The first nine pieces tile x 160..320 and y 72..208, the edges and centre stretched from a few
// texels; the other six lie on top of them.
constexpr BoxPiece kChoiceBox[] = {
    {{160, 72, 8, 8}, {0, 44, 8, 8}},       {{320, 72, -8, 8}, {0, 44, 8, 8}},
    {{160, 208, 8, -8}, {0, 44, 8, 8}},     {{320, 208, -8, -8}, {0, 44, 8, 8}},
    {{168, 72, 144, 8}, {3, 44, 5, 8}},     {{160, 80, 8, 120}, {0, 47, 8, 4}},
    {{320, 80, -8, 120}, {0, 47, 8, 4}},    {{168, 208, 144, -8}, {3, 44, 5, 8}},
    {{168, 80, 144, 120}, {3, 47, 5, 4}},   {{216, 80, 48, 24}, {0, 24, 48, 20}},
    {{208, 144, 64, 24}, {48, 24, 64, 20}}, {{192, 112, 24, 24}, {0, 0, 24, 24}},
    {{216, 112, 72, 24}, {48, 0, 72, 24}},  {{192, 176, 24, 24}, {24, 0, 24, 24}},
    {{216, 176, 72, 24}, {48, 0, 72, 24}},
};

// The window's nine cells: the destination is (x + dx + width wx, y + dy + height wy,
// dw + width ww, dh + height wh) for a window at x, y of the given size; source; flip flags.
struct WindowCell {
  float dx, dy, dw, dh;  // pixels
  float wx, wy, ww, wh;  // shares of the window's width and height
  const float* source;   // the window sheet's piece
  int flags;
};
// The corner art is stored as the top right one, so the other three corners are flips of it. The
// right side is 7 pixels wide, not 8, which is why the centre gives up 15 pixels of width and not
// 16.
constexpr WindowCell kWindow[9] = {
    {0, 0, 8, 8, 0, 0, 0, 0, kNetWindowCorner, 1},     {8, 0, -16, 8, 0, 0, 1, 0, kNetWindowTop, 0},
    {-8, 0, 8, 8, 1, 0, 0, 0, kNetWindowCorner, 0},    {0, 8, 8, -16, 0, 0, 0, 1, kNetWindowSide, 1},
    {8, 8, -15, -16, 0, 0, 1, 1, kNetWindowCentre, 0}, {-7, 8, 7, -16, 1, 0, 0, 1, kNetWindowRightSide, 0},
    {0, -8, 8, 8, 0, 1, 0, 0, kNetWindowCorner, 3},    {8, -8, -16, 8, 0, 1, 1, 0, kNetWindowTop, 2},
    {-8, -8, 8, 8, 1, 1, 0, 0, kNetWindowCorner, 2},
};

// Texture numbers start at 1, so number 4 is entry 3. A null table gives -1, which Sprite skips.
int TextureOf(const std::int32_t* textureIds, int texture) { return textureIds ? textureIds[texture - 1] : -1; }

// A sprite at scale 1.0 from a source given as x, y, width, height.
void Sprite(vlib::graphics::v2dBase* layer, const float destination[4], const float source[4], int textureId,
            const float colour[4], int order) {
  if (layer == nullptr || textureId < 0) return;
  const float corners[4] = {source[0], source[1], source[0] + source[2], source[1] + source[3]};
  layer->DrawSpriteScaled(destination, corners, textureId, colour, order, 1.0f, 0.0f);
}

// Both defaults are directions and have w = 0, while the default eye in MenuCameraSet is a point
// with w = 1.
qmxVector gTargetDefault = {0.0f, 0.0f, 1.0f, 0.0f};
qmxVector gUpDefault = {0.0f, 1.0f, 0.0f, 0.0f};

}  // namespace

void kra_menuBrack(vlib::graphics::v2dBase* layer) { kra_menuBrackAlpha(layer, 1.0f); }

void kra_menuBrackAlpha(vlib::graphics::v2dBase* layer, float alpha) {
  if (layer == nullptr) return;
  const float black[4] = {0.0f, 0.0f, 0.0f, alpha};
  layer->FillRect(black, kPlateOrder, 0.0f, 0.0f, kScreenW, kScreenH);
}

void MenuDrawSpriteFlip(vlib::graphics::v2dBase* layer, const float destination[4], const float source[4],
                        int textureId, const float colour[4], int order, int flags) {
  float placed[4] = {destination[0], destination[1], destination[2], destination[3]};
  // The origin moves to the far edge before the size is negated, so the sprite keeps its place: x
  // 120 with width 8 becomes x 128 with width -8 and still covers 120..128.
  if (flags & 1) placed[0] += placed[2], placed[2] = -placed[2];
  if (flags & 2) placed[1] += placed[3], placed[3] = -placed[3];
  Sprite(layer, placed, source, textureId, colour, order);
}

void MenuDrawGuideBar(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds) {
  constexpr float kBar[4] = {0, 248, 480, 24}, kSource[4] = {445, 364, 30, 32};
  Sprite(layer, kBar, kSource, TextureOf(textureIds, kGuideBarTexture), kWhite, 7);
}

void MenuDrawGuideItems(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds, int kind, int frame,
                        float offset) {
  // The kind indexes the banner tables below, so one outside them draws nothing; `frame` is not
  // checked and must be 0..10.
  if (kind < 0 || kind >= kMenuGuideKinds) return;
  const int id = TextureOf(textureIds, kGuideBarTexture);
  // Kinds 9 to 11 start 73 pixels further left and are 98 longer. At offset 0 a normal banner
  // covers x 264..480 and a wide one 191..505, past the screen's right edge.
  const bool wide = kind >= 9 && kind <= 11;
  const float a = wide ? 74.0f : 1.0f, e = wide ? 98.0f : 0.0f;
  // Animation frames are stacked 24 texels apart with a one-texel margin: frame 0 starts at 1,
  // frame 10 at 241.
  const float top = float(frame) * 24.0f + 1.0f;
  const float icon[4] = {offset + 265 - a, 8, 22, 22}, iconSource[4] = {1, top, 22, 22};
  const float bar[4] = {offset + 286 - a, 8, 195 + e, 22}, barSource[4] = {26, top, 20, 22};
  const float banner[4] = {offset + 265 - a, 5, 216 + e, 28}, bannerSource[4] = {kBannerX[kind], kBannerY[kind], 216 + e, 28};
  Sprite(layer, icon, iconSource, id, kWhite, 6);
  Sprite(layer, bar, barSource, id, kWhite, 6);
  Sprite(layer, banner, bannerSource, id, kWhite, 6);
}

void MenuDrawChoiceBox(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds) {
  const int id = TextureOf(textureIds, kChoiceBoxTexture);
  for (const BoxPiece& p : kChoiceBox) Sprite(layer, p.destination, p.source, id, kWhite, 8);
}

// The remainder is dropped and a call advances one frame at most. With delta 1 the frame changes
// on every fifth call; with delta 3 the counter goes 3, 6 and changes on every second.
void MenuAnimStep(int& acc, int& frame, int delta) {
  acc += delta;
  if (acc >= kAnimPeriod) ++frame, acc = 0;
  if (frame >= kAnimFrames) frame = 0;
}

void MenuCameraInit(vlib::graphics::v3dWorld* world) {
  // Without a camera the viewport is left alone too.
  if (world == nullptr || world->GetCamera() == nullptr) return;
  vlib::graphics::v3dCamera* camera = world->GetCamera();
  camera->SetClipRange(kNear, kFar);
  camera->SetFieldOfView(kFieldOfView);
  world->SetViewport(0, 0, int(kScreenW), int(kScreenH));
}

// A caller that wants to look at a point must pass the point minus the eye as `target`.
void MenuCameraSet(vlib::graphics::v3dCamera* camera, vlib::graphics::v3dWorld* world, const qmxVector* eye,
                   const qmxVector* target, const qmxVector* up, float fieldOfView) {
  if (camera == nullptr) return;
  static const qmxVector kEyeDefault = {0.0f, 0.0f, -100.0f, 1.0f};
  camera->SetFieldOfView(fieldOfView);
  if (world != nullptr) world->SetViewport(0, 0, int(kScreenW), int(kScreenH));
  camera->SetEyeDirection(eye ? eye : &kEyeDefault, target ? target : &gTargetDefault, up ? up : &gUpDefault);
}

void kra_window::Init(vlib::graphics::v2dBase* layer, std::int32_t texId) {
  m_Layer = layer;
  m_TexId = texId;
  // An id of 0 is only logged; it is still stored and drawn with.
  if (texId == 0) platform::logf("===== timNum = 0 ? =====\n");
}

// Keep both sizes at 16 or more: the edge cells subtract 16, and a negative result would mirror
// them.
void kra_window::SetRect(float x, float y, float width, float height) {
  m_X = x, m_Y = y, m_Width = width, m_Height = height;
}

void kra_window::Draw() const {
  for (const WindowCell& c : kWindow) {
    // For a window at (120, 68) of 240 by 136, the top right cell gets x = 120 - 8 + 240 = 352 and
    // width 8, ending at the window's edge, 360.
    const float destination[4] = {m_X + c.dx + m_Width * c.wx, m_Y + c.dy + m_Height * c.wy, c.dw + m_Width * c.ww,
                                  c.dh + m_Height * c.wh};
    MenuDrawSpriteFlip(m_Layer, destination, c.source, m_TexId, kWhite, 7, c.flags);
  }
}
