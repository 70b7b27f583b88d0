// The room screens' shared drawing; see room_screen.h.
#include "games/krakel/room/room_screen.h"

#include <cmath>

#include "engine/graphics/v2dbase.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/glyph_text.h"

void RoomMenuScreen::DrawBack(int kind) const {
  static const float kBack[4] = {0.2f, 0.0f, 0.3f, 1.0f};
  layer_->FillRect(kBack, -8, 0.0f, 0.0f, 480.0f, 272.0f);
  MenuScreenBack(layer_, std::floor(m_Slide), owner_, kind, m_AnimFrame);
}

void RoomMenuScreen::Piece(const SheetPiece& piece, float x, float y, float w, float h, float alpha) const {
  const float colour[4] = {1.0f, 1.0f, 1.0f, alpha};
  MenuPicture(layer_, owner_, kSheetRoom, piece, x, y, w > 0 ? w : float(piece.w), h > 0 ? h : float(piece.h), colour);
}

void RoomMenuScreen::DrawPlate(float x, float y, float w, float h, bool lit, float alpha) const {
  Piece(kRoomPlate[lit ? 1 : 0], x, y, w, h, alpha);
}

void RoomMenuScreen::DrawGlyphs(const char* sjis, float x, float y, int maxChars) const {
  RoomGlyphText(layer_, owner_, sjis, x, y, maxChars);
}

void RoomMenuScreen::DrawWords(const char* utf8, float x, float y) const { DrawGlyphs(MenuSjis(utf8), x, y, 32); }

void RoomMenuScreen::DrawButton(float x, float y, bool lit, float alpha) const {
  const SheetPiece* pieces = kRoomButton[lit ? 1 : 0];
  Piece(pieces[0], x, y, 0, 0, alpha);
  Piece(pieces[1], x + 29.0f, y, 0, 0, alpha);
  Piece(pieces[2], x + 88.0f, y, 0, 0, alpha);
}

void RoomMenuScreen::DrawMarks(float x, float y, int count, int lit, int litImage, int otherImage) const {
  for (int level = 0; level < count && level < kRoomMaxAnte; ++level)
    Piece(RoomMarkPiece(level < lit ? litImage : otherImage), x + 20.0f * float(level), y);
}

void RoomMenuScreen::AnimStep(int elapsed) { MenuAnimStep(m_AnimAcc, m_AnimFrame, elapsed); }

void RoomMenuScreen::BackdropOpen(void (*frame)(void*), void* frameContext) {
  backdrop_ = MenuBackdropCreate(world_, frame, frameContext);
}

void RoomMenuScreen::BackdropClose() { MenuBackdropRelease(world_, backdrop_); }
