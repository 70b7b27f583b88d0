// The open room's screens' shared pieces; see kra_menuroom.h.
#include "games/krakel/menu/kra_menuroom.h"

#include "engine/graphics/v2dbase.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/battle/btl_net_window.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/kra_menuroom_sheet.h"
#include "games/krakel/menu/menu_text.h"

namespace {

constexpr float kCell = 16.0f;  // pixels of a full-width glyph
constexpr int kOverlayPriority = 6;
constexpr float kLinePitch = 18.0f;  // pixels

// The message window's sheet among the screen's textures, else the running menu's.
std::int32_t WindowSheetOf(const std::int32_t* textureIds) {
  // The screen's own ids win, and the running menu's are used only when it has none. Texture k
  // sits at index k - 1, and -1 stands for no sheet when neither table exists.
  const std::int32_t* textures = textureIds ? textureIds : MenuScreenTextures();
  return textures ? textures[kNetWindowSheet - 1] : -1;
}

}  // namespace

// Both repeats must see the held mask on every call, since each keeps its own state for its axis.
void RoomKeys::Step(std::uint32_t held) {
  vertical = v_.Step(held);
  horizontal = h_.Step(held, kMenuPadLeft, kMenuPadRight);
}

// Swings the value between 0.4 and 1.0, up by 0.1 a call and down by 0.05, so fading takes about
// twice as long as brightening. Reaching a limit clamps the value and flips the direction for the
// next call.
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

// The menus and the network messages share one layer, so both are set together. A null layer
// clears both, and the texture ids are then not looked at.
void SetMenu2DLayer(vlib::graphics::v2dBase* layer, const std::int32_t* textureIds) {
  MenuObjectTable.layer = layer;
  NetSetMessageLayer(layer, layer != nullptr ? WindowSheetOf(textureIds) : -1);
}

vlib::graphics::v2dBase* GetMenu2DLayer() { return MenuObjectTable.layer; }

// Lets go only while this layer is still the registered one, so a screen that closes late does not
// take away its successor's.
void MenuScreenLayerUnset(vlib::graphics::v2dBase* layer) {
  if (layer != nullptr && GetMenu2DLayer() == layer) SetMenu2DLayer(nullptr);
}

void RoomScreen::Open(vlib::graphics::v3dWorld* world, const char* captionUtf8) {
  world_ = world;
  layer_ = MenuScreenLayer(world);
  // The owner's texture ids must be set by now, or the messages take their window sheet from the
  // running menu.
  SetMenu2DLayer(layer_, owner_);
  MenuCaptionStart(captionUtf8);
}

void RoomScreen::Close() {
  // Unregister before the release, or the menu table and the network messages would keep pointing
  // at a released layer.
  MenuScreenLayerUnset(layer_);
  MenuScreenLayerRelease(world_, layer_);
}

// Answers false for the first kRoomMsgFrames calls and true from then on. The count stops there,
// which also holds DrawMessage's shade at its darkest.
bool RoomScreen::MsgReady() {
  if (m_MsgCount >= kRoomMsgFrames) return true;
  ++m_MsgCount;
  return false;
}

void RoomScreen::Text(const char* utf8, float x, float y, const float colour[4]) const {
  MenuTextPutColor(colour, MenuSjis(utf8), x, y, kCell, kCell, 0.0f);
}

void RoomScreen::Plate(float x, float y, float w, float h, bool lit, float alpha) const {
  const float colour[4] = {1.0f, 1.0f, 1.0f, alpha}, cap = kRoomBasePlateCap;
  // The caps keep their width and the middle takes the rest: with a cap of 16, a plate 100 wide
  // splits into 16, 68 and 16.
  const float left[3] = {x, x + cap, x + w - cap}, width[3] = {cap, w - 2 * cap, cap};
  for (int i = 0; i < 3; ++i) {
    SheetPiece piece = kRoomBasePlate[i];
    if (lit) piece.x += kRoomBasePlateLitShift;
    MenuPicture(layer_, owner_, kSheetRoomPlate, piece, left[i], y, width[i], h, colour);
  }
}

void RoomScreen::NinePieces(int texture, const SheetPiece cells[9], float x, float y, float w, float h) const {
  static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // The first cell's size sets the border on all four sides; only the middle column and row
  // stretch.
  const float cw = float(cells[0].w), ch = float(cells[0].h);
  const float left[3] = {x, x + cw, x + w - cw}, top[3] = {y, y + ch, y + h - ch};
  const float width[3] = {cw, w - 2 * cw, cw}, height[3] = {ch, h - 2 * ch, ch};
  // The cells run row by row: cell 5 is column 2, row 1, the right side.
  for (int cell = 0; cell < 9; ++cell)
    MenuPicture(layer_, owner_, texture, cells[cell], left[cell % 3], top[cell / 3], width[cell % 3], height[cell / 3], kWhite);
}

std::int32_t RoomScreen::WindowSheet() const { return WindowSheetOf(owner_); }

// The window is bound to the current layer, so the screen must be open first; the caller owns the
// result.
std::unique_ptr<kra_window> RoomScreen::MakeWindow(float x, float y, float width, float height) const {
  auto window = std::make_unique<kra_window>();
  window->Init(layer_, WindowSheet());
  window->SetRect(x, y, width, height);
  return window;
}

// A negative x centres each line on the screen. Without a window the text is left out too.
void RoomScreen::DrawWindow(const kra_window* window, const char* const linesUtf8[], int lines, float firstY,
                            float x) const {
  if (window == nullptr) return;
  window->Draw();
  for (int i = 0; i < lines; ++i) {
    const MenuTextBox box = {x < 0 ? 0.0f : x, firstY + kLinePitch * float(i), 16, 16};
    if (x < 0) MenuTextPutScreenCenter(box, kMenuWhite, MenuSjis(linesUtf8[i]), 0);
    else MenuTextPut(box, kMenuWhite, MenuSjis(linesUtf8[i]), 0);
  }
}

void RoomScreen::DrawMessage(const kra_window* window, const char* const linesUtf8[], int lines, float firstY,
                             float x) const {
  // The shade deepens with MsgReady's count, from 0 to 0.8; halfway through it is 0.4.
  const float black[4] = {0, 0, 0, float(m_MsgCount) / float(kRoomMsgFrames) * 0.8f};
  layer_->FillRect(black, kOverlayPriority, 0, 0, 480, 272);
  // With no lines only the shade is drawn, even if a window is given.
  if (lines > 0) DrawWindow(window, linesUtf8, lines, firstY, x);
}
