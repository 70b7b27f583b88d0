// The menus' text pool is the kit's text areas and labels.
#include "games/krakel/menu/menu_text.h"

#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"

namespace {

constexpr float kScreenCentre = 240.0f;  // pixels

}  // namespace

void MenuTextCreate() { attachDefaultText(); }

void MenuTextReset() { v3dTextAreaReset(); }

void MenuTextPutScreenCenter(const char* text, int y, int cellWidth, int cellHeight, int spacing) {
  const kitLabel label = {kScreenCentre, float(y), float(cellWidth), cellHeight};
  kitDrawLabel(&label, kitWhite, text, float(spacing));
}
