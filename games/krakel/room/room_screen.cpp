// The room screens' shared drawing; see room_screen.h.
#include "games/krakel/room/room_screen.h"

#include <cmath>

#include "engine/graphics/v2dbase.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/glyph_text.h"

// Draws the shared parts of the room screens from one sheet: plates, buttons and marks come down
// to Piece, a cell frame to NinePieces, and texts to RoomGlyphText. The lit flag picks a second
// set of pieces with the same layout. DrawBack fills the 480 by 272 area and calls layer_ without
// a null test, so callers make that test before drawing. AnimStep advances the frame number that
// DrawBack passes on to the guide.
void RoomMenuScreen::DrawBack(int kind) const {
  static const float kBack[4] = {0.2f, 0.0f, 0.3f, 1.0f};
  layer_->FillRect(kBack, -8, 0.0f, 0.0f, 480.0f, 272.0f);
  MenuScreenBack(layer_, std::floor(m_Slide), owner_, kind, m_AnimFrame);
}

// A size of zero or less means the piece's own, so a stretched middle must come out wider than 0
// or it is drawn at its full width.
void RoomMenuScreen::Piece(const SheetPiece& piece, float x, float y, float w, float h, float alpha) const {
  const float colour[4] = {1.0f, 1.0f, 1.0f, alpha};
  MenuPicture(layer_, owner_, kSheetRoom, piece, x, y, w > 0 ? w : float(piece.w), h > 0 ? h : float(piece.h), colour);
}

void RoomMenuScreen::DrawPlate(float x, float y, float w, float h, bool lit, float alpha) const {
  const SheetPiece* pieces = kRoomPlatePiece[lit ? 1 : 0];
  const float cap = kRoomPlateCap;
  Piece(pieces[0], x, y, cap, h, alpha);
  Piece(pieces[1], x + cap, y, w - 2 * cap, h, alpha);
  Piece(pieces[2], x + w - cap, y, cap, h, alpha);
}

// With x 104, w 272 and the 60-pixel well at 296, the middles span 120 to 296 and 356 to 360, and
// the right cap starts at 360.
void RoomMenuScreen::DrawWellPlate(float x, float y, float w, float h, float wellX, bool lit) const {
  const SheetPiece* pieces = kRoomPlatePiece[lit ? 1 : 0];
  const SheetPiece& well = kRoomPlateWell[lit ? 1 : 0];
  const float cap = kRoomPlateCap, wellEnd = wellX + float(well.w);
  Piece(pieces[0], x, y, cap, h);
  Piece(pieces[1], x + cap, y, wellX - x - cap, h);
  Piece(well, wellX, y, 0, h);
  Piece(pieces[1], wellEnd, y, x + w - cap - wellEnd, h);
  Piece(pieces[2], x + w - cap, y, cap, h);
}

void RoomMenuScreen::DrawCellFrame(float x, float y, float w, float h, bool lit) const {
  SheetPiece cells[9];
  for (int cell = 0; cell < 9; ++cell) cells[cell] = RoomCellFrame(lit ? 1 : 0, cell);
  NinePieces(kSheetRoom, cells, x, y, w, h);
}

void RoomMenuScreen::DrawGlyphs(const char* sjis, float x, float y, int maxChars) const {
  RoomGlyphText(layer_, owner_, sjis, x, y, maxChars);
}

void RoomMenuScreen::DrawWords(const char* utf8, float x, float y) const { DrawGlyphs(MenuSjis(utf8), x, y, 32); }

void RoomMenuScreen::DrawButton(float x, float y, bool lit, float alpha) const {
  const SheetPiece* pieces = kRoomButton[lit ? 1 : 0];
  Piece(pieces[0], x, y, 0, 0, alpha);
  Piece(pieces[1], x + 29.0f, y, 0, 0, alpha);
  // 88 is 29 + 59, the widths of the left cap and the middle.
  Piece(pieces[2], x + 88.0f, y, 0, 0, alpha);
}

// The count is capped at kRoomMaxAnte. Count 3 with lit 2 draws litImage at x and x + 20 and
// otherImage at x + 40.
void RoomMenuScreen::DrawMarks(float x, float y, int count, int lit, int litImage, int otherImage) const {
  for (int level = 0; level < count && level < kRoomMaxAnte; ++level)
    Piece(RoomMarkPiece(level < lit ? litImage : otherImage), x + 20.0f * float(level), y);
}

void RoomMenuScreen::AnimStep(int elapsed) { MenuAnimStep(m_AnimAcc, m_AnimFrame, elapsed); }

void RoomMenuScreen::BackdropOpen(void (*frame)(void*), void* frameContext) {
  backdrop_ = MenuBackdropCreate(world_, frame, frameContext);
}

void RoomMenuScreen::BackdropClose() { MenuBackdropRelease(world_, backdrop_); }
