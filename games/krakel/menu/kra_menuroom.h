// What the screens of an open room share (the room screens and the versus screens that follow
// them): the layer, the entrance and exit slides, the message overlay, the pad step of the versus
// screens and the glow oscillators. They talk to the layer through gRoomPort (room_link.h).
// Sounds are recorded as the last one asked for: 1 decide, 2 cancel or refusal, 3 cursor.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/net/vnet.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_title.h"
#include "games/krakel/menu/room_link.h"

namespace vlib::graphics {
class v2dBase;
class v3dWorld;
}  // namespace vlib::graphics

constexpr int kRoomMsgFrames = 10;  // frames the overlay darkens before a message shows
constexpr float kRoomLineCentred = -1.0f;  // a message line's x: centred on the screen

// The versus screens' pad step: up/down and left/right, each repeating a held direction at once,
// 16 frames later, then every 4 frames.
struct RoomKeys {
  int vertical = 0, horizontal = 0;  // -1 up or left, +1 down or right, 0 none this frame
  void Step(std::uint32_t held);

 private:
  MenuPadRepeat v_, h_;
};

// The menu's current 2D layer, the layer of the screen that shows now: the link's waits draw on
// it, with the message window sheet of `textureIds` (the running menu's when null); none (null)
// when no screen shows. A screen at its end sets none only while its layer is still the current
// one.
void SetMenu2DLayer(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds = nullptr);
vlib::graphics::v2dBase* GetMenu2DLayer();
void MenuScreenLayerUnset(vlib::graphics::v2dBase* layer);

// The two alpha oscillators of the lobby: rise by 0.1 to 1.0, fall by 0.05 to 0.4.
void RoomGlowStep(float& value, float& direction);

// What the screens share: the layer, the entrance and exit slides and the pad step.
class RoomScreen {
 public:
  void SetOwner(const std::int32_t* textureIds) { owner_ = textureIds; }
  int IsDecide() const { return m_Decide; }

  int m_Phase = 0;  // 0 entering, 1 active, 2 leaving
  int m_Decide = 0;
  int m_Done = 0;
  int m_LeaveArmed = 0;
  int m_Sound = 0;
  int m_MsgCount = 0;  // frames of the overlay, held at 10
  int m_MsgKind = 0;   // message shown
  float m_Slide = kMenuGuideOut;  // pixels
  float m_SlideSpeed = kMenuSlideSpeed;

 protected:
  void Open(vlib::graphics::v3dWorld* world, const char* captionUtf8);
  void Close();
  // True once the slide has brought the guide items in (or out).
  bool SlideIn(int elapsed) { return MenuSlide(m_Slide, m_SlideSpeed, 0.0f, elapsed); }
  bool SlideOut(int elapsed) { return MenuSlide(m_Slide, m_SlideSpeed, kMenuGuideOut, elapsed); }
  // Counts the overlay's frames; true once it had already reached 10 (held there).
  bool MsgReady();
  // The message window's sheet (menu texture 24, "prof_skil") from the screen's textures, else
  // the running menu's; -1 where it did not load. The link's waits draw with it too.
  std::int32_t WindowSheet() const;
  // A message window on the screen's layer at x, y, width, height (pixels).
  std::unique_ptr<kra_window> MakeWindow(float x, float y, float width, float height) const;
  // The window (none: nothing) and its lines in 16-pixel cells, 18 pixels apart from `firstY`,
  // each centred on the screen or, with `x`, from there.
  void DrawWindow(const kra_window* window, const char* const linesUtf8[], int lines, float firstY,
                  float x = kRoomLineCentred) const;
  // The black overlay darkening with the message count, then with lines the window and its lines.
  void DrawMessage(const kra_window* window, const char* const linesUtf8[], int lines, float firstY,
                   float x = kRoomLineCentred) const;
  void Text(const char* utf8, float x, float y, const float colour[4]) const;
  // Nine pieces of menu texture `texture` filling (x, y, w, h), `cells` row by row (corner, edge,
  // corner, side, centre, side, ...): the corners at their size, the edges and the centre
  // stretched between them.
  void NinePieces(int texture, const SheetPiece cells[9], float x, float y, float w, float h) const;
  // A plate of three pieces of menu texture 4 (kra_menuroom_sheet.h), plain or lit.
  void Plate(float x, float y, float w, float h, bool lit, float alpha = 1.0f) const;

  vlib::graphics::v3dWorld* world_ = nullptr;
  vlib::graphics::v2dBase* layer_ = nullptr;
  const std::int32_t* owner_ = nullptr;
  RoomKeys keys_;
};
