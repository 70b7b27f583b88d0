// What the options and records screens share: the decelerating slides of their pieces, the
// caption along the bottom, Shift-JIS copies of their texts and their flat pieces.
#pragma once

#include <cstdint>

#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_sheets.h"

namespace vlib::graphics {
class v2dBase;
class v3dLight;
class v3dModel;
class v3dWorld;
}  // namespace vlib::graphics

constexpr std::uint32_t kMenuPadRight = 0x0020;
constexpr std::uint32_t kMenuPadLeft = 0x0080;
constexpr std::uint32_t kMenuPadL = 0x0100;
constexpr float kMenuGuideOut = 216.0f;  // pixels the guide bar's items lie right of their place
constexpr float kMenuSlideSpeed = 12.0f;  // pixels per vertical blank

// Moves `pos` toward `to` by speed × elapsed (vertical blanks); within 18 pixels of it the speed
// halves each frame, to at least 1. True once it is there, the speed back to 12.
bool MenuSlide(float& pos, float& speed, float to, int elapsed);

// The Shift-JIS form of a UTF-8 text, kept for the program's life (the caption keeps a pointer).
const char* MenuSjis(const char* utf8);

// The caption scrolling along the guide bar in the given brightness (red, green and blue alike):
// started at a screen's Init, changed with the cursor (the same text keeps its place); the draw
// also steps it by one frame.
void MenuCaptionStart(const char* utf8);
void MenuCaptionSet(const char* utf8);
void MenuCaptionDraw(float brightness);
// The same in white, only the part of each copy that is on screen.
void MenuCaptionDrawVisible();

// The running menu context's texture table (texture k at k - 1), which the screens' shared
// pieces below draw from where a screen does not pass its own; null when no menu runs.
void MenuScreenTexturesSet(const std::int32_t* textureIds);
const std::int32_t* MenuScreenTextures();

// The menus' four world frames (black plate shown, a model just added, a layer about to go),
// rendered through a screen's frame callback; none renders nothing.
void MenuRenderFrames4(void (*frame)(void*), void* frameContext);

// A screen's own 2D layer in the world, and its release.
vlib::graphics::v2dBase* MenuScreenLayer(vlib::graphics::v3dWorld* world);
void MenuScreenLayerRelease(vlib::graphics::v3dWorld* world, vlib::graphics::v2dBase*& layer);
// The screens' background (0.2, 0, 0.3) and the guide bar at y 248: menu texture 1's where it
// loaded, else a flat bar with the guide's words shifted right by `slide` pixels.
void MenuScreenBack(vlib::graphics::v2dBase* layer, float slide);
// The same with, where menu texture 1 loaded, the title header of screen `kind` slid right by
// `slide`, animated as the screen draws.
void MenuScreenBack(vlib::graphics::v2dBase* layer, float slide, int kind);
// The same with menu texture 1 where it loaded: its guide bar, and the title header of screen
// `kind` in animation frame `frame` slid right by `slide`.
void MenuScreenBack(vlib::graphics::v2dBase* layer, float slide, const std::int32_t* textureIds, int kind, int frame);

// A model of the menus and its motion from `dir`, rendering world frames (`frame`) while it loads.
// A model that is missing or damaged is logged ("krakel: no model DIR FILE") and comes back empty,
// drawing nothing, so that its screen still works.
vlib::graphics::v3dModel* MenuModel(const char* dir, const char* file, const char* motion, void (*frame)(void*),
                                    void* frameContext);

// The backdrop model of the options and records screens with its looping motion and light, and
// the menu camera before it (MenuModel: empty when it fails to load). `frame` renders one world
// frame while it loads.
struct MenuBackdrop {
  vlib::graphics::v3dModel* model = nullptr;
  vlib::graphics::v3dLight* light = nullptr;
};
MenuBackdrop MenuBackdropCreate(vlib::graphics::v3dWorld* world, void (*frame)(void*), void* frameContext);
void MenuBackdropRelease(vlib::graphics::v3dWorld* world, MenuBackdrop& backdrop);
// A model scene's end: the backdrop with its light (lights[2]), the two light sets and the layer.
void MenuSceneRelease(vlib::graphics::v3dWorld* world, vlib::graphics::v3dModel*& back,
                      vlib::graphics::v3dLight* (&lights)[3], vlib::graphics::v2dBase*& layer);

// The characters' colours by base id: red, blue, yellow, green, pink.
extern const float kMenuCharaColour[5][4];
// A character drawn flat, a body and a head standing at (x, base) in `scale`, in `colour`.
void MenuFigure(vlib::graphics::v2dBase* layer, const float colour[4], float x, float base, float scale, int priority);

// A piece of menu texture `texture` (1-based; its id in `textureIds`) drawn at (x, y) in the
// given size and colour; a texture that failed to load draws nothing.
void MenuPicture(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds, int texture, const SheetPiece& piece,
                 float x, float y, float w, float h, const float colour[4]);

// A screen's own flat yes/no box: the question (UTF-8) centred on its first line, the answers
// below. (The menus' shared box of texture 4 is menu_draw.h's.)
void MenuDrawChoiceBox(vlib::graphics::v2dBase* layer, const char* question);
