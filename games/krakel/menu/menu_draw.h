// What every menu screen shares for drawing: the black plate, mirrored sprites, the guide bar and
// the title header of menu texture 1, the choice box of texture 4, the message window of nine
// cells, the two-level animation counter and the menu camera. A texture that failed to load
// (index -1) draws nothing.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v2dBase;
class v3dCamera;
class v3dWorld;
}  // namespace vlib::graphics
struct qmxVector;

constexpr int kMenuGuideKinds = 15;  // screen kinds of the title header
constexpr int kMenuGuideBarTexture = 1, kMenuChoiceBoxTexture = 4;  // menu texture numbers

void kra_menuBrack(vlib::graphics::v2dBase* layer);
void kra_menuBrackAlpha(vlib::graphics::v2dBase* layer, float alpha);
// One sprite at scale 1.0: destination and source as x, y, width, height (pixels, texels); flag
// bit 1 mirrors it horizontally, bit 2 vertically, in place.
void MenuDrawSpriteFlip(vlib::graphics::v2dBase* layer, const float destination[4], const float source[4],
                        int textureId, const float colour[4], int order, int flags);
// textureIds: the menu context's table, texture k at k - 1.
void MenuDrawGuideBar(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds);
// The title header of screen kind 0..14 with animation frame 0..10, shifted right by `offset`
// pixels (the screens slide it in from 216).
void MenuDrawGuideItems(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds, int kind, int frame,
                        float offset);
void MenuDrawChoiceBox(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds);

// `acc` counts calls' deltas; every fifth step advances `frame`, which runs 0..10.
void MenuAnimStep(int& acc, int& frame, int delta);

void MenuCameraInit(vlib::graphics::v3dWorld* world);
// A missing eye, target or up takes its default: eye (0, 0, -100), target (0, 0, 1), up (0, 1, 0);
// the target is the direction the camera looks along. `world` gets the full-screen viewport.
void MenuCameraSet(vlib::graphics::v3dCamera* camera, vlib::graphics::v3dWorld* world, const qmxVector* eye,
                   const qmxVector* target, const qmxVector* up, float fieldOfView);

// A frame of nine cells of a screen's sprite sheet.
class kra_window {
 public:
  kra_window() = default;
  kra_window(float x, float y, float width, float height) : m_X(x), m_Y(y), m_Width(width), m_Height(height) {}
  virtual ~kra_window() = default;
  void Init(vlib::graphics::v2dBase* layer, std::int32_t texId);
  void SetRect(float x, float y, float width, float height);
  void Draw() const;

  vlib::graphics::v2dBase* m_Layer = nullptr;
  std::int32_t m_TexId = 0;
  float m_X = 0, m_Y = 0, m_Width = 0, m_Height = 0;  // pixels
};
