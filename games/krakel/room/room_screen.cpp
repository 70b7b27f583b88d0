// The room screens' shared drawing; see room_screen.h.
#include "games/krakel/room/room_screen.h"

#include <cmath>

#include "engine/graphics/v2dbase.h"
#include "games/krakel/menu/menu_draw.h"

void RoomMenuScreen::DrawBack(int kind) const {
  static const float kBack[4] = {0.2f, 0.0f, 0.3f, 1.0f};
  layer_->FillRect(kBack, -8, 0.0f, 0.0f, 480.0f, 272.0f);
  MenuScreenBack(layer_, std::floor(m_Slide), owner_, kind, m_AnimFrame);
}

void RoomMenuScreen::DrawMarks(float x, float y, int count, int lit, float litAlpha) const {
  for (int level = 0; level < count && level < kRoomMaxAnte; ++level) {
    const float mark[4] = {1.0f, 0.9f, 0.3f, level < lit ? litAlpha : 0.25f};
    layer_->FillRect(mark, 1, x + 20.0f * float(level), y, 18.0f, 20.0f);
  }
}

void RoomMenuScreen::AnimStep(int elapsed) { MenuAnimStep(m_AnimAcc, m_AnimFrame, elapsed); }

void RoomMenuScreen::BackdropOpen(void (*frame)(void*), void* frameContext) {
  backdrop_ = MenuBackdropCreate(world_, frame, frameContext);
}

void RoomMenuScreen::BackdropClose() { MenuBackdropRelease(world_, backdrop_); }
