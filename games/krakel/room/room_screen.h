// What the three room screens draw and step alike: the back with its guide items, the plates,
// frames, buttons, marks and badges of their sheet, their texts in the name font, the pad step, the guide
// animation and the backdrop model.
#pragma once

#include <cstdint>
#include <memory>

#include "games/krakel/menu/kra_menuroom.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/room/room_key.h"
#include "games/krakel/room/room_sheet.h"

namespace vlib::graphics {
class v2dBase;
}  // namespace vlib::graphics

// Screen kinds of the guide items.
constexpr int kRoomGuideLobby = 12, kRoomGuideSearch = 13, kRoomGuideRule = 14;

// A room screen: the menus' room screen base, the pad step and the guide animation.
class RoomMenuScreen : public RoomScreen, public RoomKey {
 public:
  std::unique_ptr<kra_window> m_Window;  // the screen's message window, (100, 68, 280, 136)

 protected:
  // The message window on the screen's layer / gone.
  void WindowOpen() { m_Window = MakeWindow(100, 68, 280, 136); }
  void WindowClose() { m_Window.reset(); }
  // The back (0.2, 0, 0.3), then the guide bar and the guide items of screen `kind` slid right by
  // the whole pixels of the slide, from the menu's picture sheets where they loaded.
  void DrawBack(int kind) const;
  // A piece of the room sheet at (x, y) in the given size (its own size when 0) and alpha; nothing
  // where the sheet did not load.
  void Piece(const SheetPiece& piece, float x, float y, float w = 0, float h = 0, float alpha = 1.0f) const;
  // A plate of three pieces: its caps 16 pixels wide, the middle stretched between them.
  void DrawPlate(float x, float y, float w, float h, bool lit, float alpha = 1.0f) const;
  // The same of five pieces, the well (its own width) at `wellX` between two middles.
  void DrawWellPlate(float x, float y, float w, float h, float wellX, bool lit) const;
  // A frame of nine pieces: the corners at their size, the edges and the centre stretched.
  void DrawCellFrame(float x, float y, float w, float h, bool lit) const;
  // Shift-JIS text, or the Shift-JIS form of UTF-8 text, from the name font picture (menu/glyph_text.h).
  void DrawGlyphs(const char* sjis, float x, float y, int maxChars) const;
  void DrawWords(const char* utf8, float x, float y) const;
  // A button of three pieces (29, 59 and 29 pixels wide, 40 high) at (x, y).
  void DrawButton(float x, float y, bool lit, float alpha) const;
  // `count` level marks from (x, y), 20 pixels apart: the first `lit` of them in image `litImage`,
  // the others in image `otherImage` (0 bright, 1 half lit, 2 dark).
  void DrawMarks(float x, float y, int count, int lit, int litImage, int otherImage) const;
  // The guide animation, stepped by the vertical blanks since the last frame.
  void AnimStep(int elapsed);
  // The backdrop model and its light; `frame` renders a world frame while they load.
  void BackdropOpen(void (*frame)(void*), void* frameContext);
  void BackdropClose();

  int m_AnimAcc = 0, m_AnimFrame = 0;

 private:
  MenuBackdrop backdrop_;
};
