// The menus' text pool and caption ticker; see menu_text.h.
#include "games/krakel/menu/menu_text.h"

#include <cstring>
#include <initializer_list>

#include "engine/graphics/v3dtext.h"

vlib::graphics::v3dText*& MenuText = kitText;
std::int32_t& MenuTextArea = kitTextArea;
float MenuTextAlpha = 1.0f;
kitTicker& MenuTelop = kitTickerState;

namespace {

constexpr float kScreenWidth = 480.0f, kScreenCentre = 240.0f;  // pixels
constexpr float kTickerRow = 252.0f;                               // pixels
constexpr int kTickerCell = 16, kTickerSpacing = 2;                // pixels
constexpr float kTickerByte = 9.0f;                                // pixels a single byte takes
constexpr float kTickerSkipEdge = -18.0f;                          // pixels left of the screen
constexpr int kTickerLongest = 180;                                // bytes a caption may have
constexpr int kTickerSpare = 6;                                    // bytes written past the right edge
// "Telopの文字が長過ぎ"
const char kTooLong[] = "Telop\x82\xcc\x95\xb6\x8e\x9a\x82\xaa\x92\xb7\x89\xdf\x82\xac";

bool Empty(const char* text) { return text == nullptr || text[0] == '\0'; }
int Length(const char* text) { return int(std::strlen(text)); }

// Bytes of the character at `at`: 2 for a lead byte (top bit set) with its second byte, 1 for a
// single byte, 0 at the end. A lead byte just before the end (a peer's name cut in the middle of
// a character) ends the text, so that no walk steps over the terminating zero.
int CharBytes(const unsigned char* at) {
  if (at[0] == 0) return 0;
  if ((at[0] & 0x80) == 0) return 1;
  return at[1] != 0 ? 2 : 0;
}

std::uint16_t CharCode(const unsigned char* at, int bytes) {
  return bytes == 2 ? std::uint16_t(at[0] << 8 | at[1]) : at[0];
}

bool AreaUsable() { return MenuText != nullptr && MenuTextArea < kMenuTextAreaLimit; }

void SetColour(const float colour[4]) {
  float tint[4] = {colour[0], colour[1], colour[2], colour[3]};
  if (MenuTextAlpha != 1.0f) tint[3] = MenuTextAlpha;
  MenuText->SetColor(MenuTextArea, tint);
}

}  // namespace

void MenuTextCreate() { attachDefaultText(); }

void MenuTextReset() { v3dTextAreaReset(); }

void MenuTextAreaInc(int x, int y, int cellWidth, int cellHeight, int spacing, int columns) {
  ++MenuTextArea;
  if (!AreaUsable()) return;
  MenuText->SetLine(MenuTextArea, x, y, columns, 1);
  MenuText->SetCellSize(MenuTextArea, cellWidth / 2, cellHeight, spacing / 2, 0);
}

// Character by character, so that a lone lead byte at the end is dropped instead of waiting in
// the area for the next frame's first byte.
void MenuWriteKanjiString(int column, const float colour[4], const char* text) {
  if (!AreaUsable() || text == nullptr) return;
  SetColour(colour);
  MenuText->SetCursor(MenuTextArea, column, 0);
  const auto* at = reinterpret_cast<const unsigned char*>(text);
  for (int bytes = CharBytes(at); bytes > 0; at += bytes, bytes = CharBytes(at))
    MenuText->PutChar(MenuTextArea, CharCode(at, bytes));
}

void MenuWriteKanjiChar(int column, const float colour[4], std::uint16_t code) {
  if (!AreaUsable()) return;
  SetColour(colour);
  MenuText->SetCursor(MenuTextArea, column, 0);
  MenuText->PutChar(MenuTextArea, code);
}

void MenuTextPut(const MenuTextBox& box, const float colour[4], const char* text, float spacing) {
  if (Empty(text)) return;
  MenuTextAreaInc(int(box.x), int(box.y), int(box.cellWidth), int(box.cellHeight), int(spacing), Length(text));
  MenuWriteKanjiString(0, colour, text);
}

void MenuTextPutScreenCenter(const MenuTextBox& box, const float colour[4], const char* text, float spacing) {
  if (Empty(text)) return;
  MenuTextBox centred = box;
  centred.x = kScreenCentre - (box.cellWidth + spacing) * float(Length(text)) * 0.25f;
  MenuTextPut(centred, colour, text, spacing);
}

void MenuTextPutCenter(const MenuTextBox& box, const float colour[4], const char* text, float spacing) {
  if (Empty(text)) return;
  MenuTextBox centred = box;
  centred.x = box.x - (box.cellWidth + spacing) * float(Length(text)) * 0.25f;
  MenuTextPut(centred, colour, text, spacing);
}

void MenuTextPutDefault(const char* text, float x, float y, float cellWidth, float cellHeight, float spacing) {
  MenuTextPut({x, y, cellWidth, cellHeight}, kMenuWhite, text, spacing);
}

void MenuTextPutColor(const float colour[4], const char* text, float x, float y, float cellWidth, float cellHeight,
                      float spacing) {
  MenuTextPut({x, y, cellWidth, cellHeight}, colour, text, spacing);
}

void MenuTextPutStd(const char* text, float x, float y) { MenuTextPutDefault(text, x, y, 16.0f, 16.0f, 2.0f); }

void MenuTextPutClipped(const char* text, float x, float y, float cellWidth, float cellHeight, float spacing) {
  if (Empty(text)) return;
  MenuTextAreaInc(int(x), int(y), int(cellWidth), int(cellHeight), int(spacing), Length(text));
  const float half = (cellWidth + spacing) * 0.5f;  // pixels a byte column takes
  const auto* start = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* at = start;
  for (int bytes = CharBytes(at); bytes > 0; at += bytes, bytes = CharBytes(at)) {
    const int column = int(at - start);
    if (x + half * float(column + bytes) > 0.0f && x + half * float(column) < kScreenWidth)
      MenuWriteKanjiChar(column, kMenuWhite, CharCode(at, bytes));
  }
}

void MenuTickerReset(const char* text) {
  kitTickerReset(text);
  MenuTelop.y = kTickerRow;
}

void TelopSetText(const char* text) { kitTickerSetText(text); }

void TelopUpdate() { kitTickerStep(nullptr); }

void TelopDraw(const float colour[4]) {
  if (Empty(MenuTelop.text)) return;
  for (float x : {MenuTelop.firstX, MenuTelop.secondX})
    MenuTextPutColor(colour, MenuTelop.text, x, MenuTelop.y, float(kTickerCell), float(kTickerCell), float(kTickerSpacing));
}

void MenuTickerDraw() {
  if (Empty(MenuTelop.text)) return;
  TelopPut(MenuTelop.text, MenuTelop.firstX, MenuTelop.y);
  TelopPut(MenuTelop.text, MenuTelop.secondX, MenuTelop.y);
}

void TelopPut(const char* text, float x, float y) {
  if (text == nullptr) return;
  if (Length(text) > kTickerLongest) text = kTooLong;
  const auto* at = reinterpret_cast<const unsigned char*>(text);
  for (int bytes = CharBytes(at); x < kTickerSkipEdge; at += bytes, bytes = CharBytes(at)) {
    if (bytes == 0) return;
    x += kTickerByte * float(bytes);
  }
  int fit = int((kScreenWidth - x) * 2.0f / 18.0f) + kTickerSpare;
  const int left = Length(reinterpret_cast<const char*>(at));
  if (fit > left) fit = left;
  if (fit < 1) return;
  MenuTextAreaInc(int(x), int(y), kTickerCell, kTickerCell, kTickerSpacing, fit);
  MenuWriteKanjiString(0, kMenuWhite, reinterpret_cast<const char*>(at));
}
