// The open room's screens' shared pieces; see kra_menuroom.h.
#include "games/krakel/menu/kra_menuroom.h"

#include "engine/graphics/v2dbase.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/menu/menu_text.h"

namespace {

constexpr float kCell = 16.0f;  // pixels of a full-width glyph
constexpr int kOverlayPriority = 6, kWindowPriority = 7;

}  // namespace

void RoomKeys::Step(std::uint32_t held) {
  vertical = v_.Step(held);
  horizontal = h_.Step(held, kMenuPadLeft, kMenuPadRight);
}

void RoomGlowStep(float& value, float& direction) {
  double v = value;
  if (direction > 0) {
    v += 0.1;
    if (v >= 1.0) v = 1.0, direction = -1.0f;
  } else {
    v -= 0.05;
    if (v <= 0.4) v = 0.4, direction = 1.0f;
  }
  value = float(v);
}

void RoomScreen::Open(vlib::graphics::v3dWorld* world, const char* captionUtf8) {
  world_ = world;
  layer_ = MenuScreenLayer(world);
  // The link's waits draw on this layer with the message window of menu texture 24 ("prof_skil").
  const std::int32_t* textures = owner_ ? owner_ : MenuScreenTextures();
  NetSetMessageLayer(layer_, textures ? textures[24 - 1] : -1);
  MenuCaptionStart(captionUtf8);
}

void RoomScreen::Close() {
  if (NetMessageLayer() == layer_) NetSetMessageLayer(nullptr, -1);
  MenuScreenLayerRelease(world_, layer_);
}

bool RoomScreen::MsgReady() {
  if (m_MsgCount >= kRoomMsgFrames) return true;
  ++m_MsgCount;
  return false;
}

void RoomScreen::Text(const char* utf8, float x, float y, const float colour[4]) const {
  MenuTextPutColor(colour, MenuSjis(utf8), x, y, kCell, kCell, 0.0f);
}

void RoomScreen::Plate(float x, float y, float w, float h, bool lit, float alpha) const {
  const float plain[4] = {0.35f, 0.3f, 0.55f, alpha}, bright[4] = {0.95f, 0.7f, 0.2f, alpha};
  layer_->FillRect(lit ? bright : plain, 0, x, y, w, h);
}

void RoomScreen::DrawMessage(const char* const linesUtf8[], int lines, int firstY) const {
  const float black[4] = {0, 0, 0, float(m_MsgCount) / float(kRoomMsgFrames) * 0.8f};
  layer_->FillRect(black, kOverlayPriority, 0, 0, 480, 272);
  if (lines == 0) return;
  const float window[4] = {0.1f, 0.1f, 0.25f, 1.0f};
  layer_->FillRect(window, kWindowPriority, 100, 68, 280, 136);
  for (int i = 0; i < lines; ++i) MenuTextPutScreenCenter({0, float(firstY + 18 * i), 16, 16}, kMenuWhite, MenuSjis(linesUtf8[i]), 0);
}
