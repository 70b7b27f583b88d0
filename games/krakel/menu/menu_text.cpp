// The menus' text pool is the kit's text areas; the ticker's writer clips its text to the screen.
#include "games/krakel/menu/menu_text.h"

#include <cstring>

#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"

namespace {

constexpr int kScreenWidth = 480;    // pixels
constexpr int kTelopMaxBytes = 180;  // longer captions are replaced by the warning
constexpr float kTelopCell = 18.0f;  // pixels per full-width character with its spacing
const char kTelopTooLong[] = "Telop\x82\xCC\x95\xB6\x8E\x9A\x82\xAA\x92\xB7\x89\xDF\x82\xAC";  // "Telopの文字が長過ぎ"

bool IsLead(unsigned char c) { return (c & 0x80) != 0; }

}  // namespace

void MenuTextCreate() { attachDefaultText(); }

void MenuTextReset() { v3dTextAreaReset(); }

void MenuTextPutDefault(const char* text, int x, int y, int cellWidth, int cellHeight, int spacing) {
  kitWriteText(text, float(x), float(y), float(cellWidth), float(cellHeight), float(spacing));
}

float MenuTextCenterX(const char* text, int cellWidth, int spacing) {
  return kScreenWidth / 2 - float(cellWidth + spacing) * float(std::strlen(text)) * 0.25f;
}

void MenuTextPutScreenCenter(const char* text, int y, int cellWidth, int cellHeight, int spacing) {
  if (text == nullptr || *text == '\0') return;
  MenuTextPutDefault(text, int(MenuTextCenterX(text, cellWidth, spacing)), y, cellWidth, cellHeight, spacing);
}

TelopSpan TelopVisible(const char* text, float x) {
  if (text == nullptr || std::strlen(text) > kTelopMaxBytes) text = kTelopTooLong;
  // Characters wholly left of the screen are skipped; a lead byte just before the end is a
  // cut-off character (a peer's name may end so) and ends the text.
  while (x < -kTelopCell && *text != '\0') {
    const bool wide = IsLead(static_cast<unsigned char>(*text));
    if (wide && text[1] == '\0') return {nullptr, x, 0};
    text += wide ? 2 : 1;
    x += wide ? kTelopCell : kTelopCell / 2;
  }
  const int remaining = int(std::strlen(text));
  int bytes = int((kScreenWidth - x) * 2 / kTelopCell) + 6;
  if (bytes > remaining) bytes = remaining;
  if (bytes < 1) return {nullptr, x, 0};
  return {text, x, bytes};
}

void TelopPut(const char* text, float x, float y) {
  const TelopSpan span = TelopVisible(text, x);
  if (span.text == nullptr) return;
  v3dTextAreaInc(int(span.x), int(y), 16, 16, 2, span.bytes);
  WriteKanjiString(0, kitWhite, span.text);
}
