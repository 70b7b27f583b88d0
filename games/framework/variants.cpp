// Table tennis's faded sheet draws and the ninja game's text areas.
#include "games/framework/variants.h"

#include <cstring>

namespace {

constexpr int kFrontPriority = 1, kBackPriority = -1;
constexpr int kLastArea = 39;

}  // namespace

void tsFadedColour(const float* colour, float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = colour[i];
  // Only alpha takes the fade: 0.8 at a fade of 0.5 becomes 0.4. The caller's colour is left
  // alone.
  if (kitFadeAlpha != 1.0f) out[3] *= kitFadeAlpha;
}

void tsDrawCellSized(int cell, const float* colour, float x, float y, float width, float height) {
  float tint[4];
  tsFadedColour(colour, tint);
  fwUnfaded([&] { vlibPictureSheet::DrawCellSized(kitSheet, cell, tint, kFrontPriority, x, y, width, height); });
}

void tsDrawCellSizedBack(int cell, const float* colour, float x, float y, float width, float height) {
  float tint[4];
  tsFadedColour(colour, tint);
  fwUnfaded([&] { vlibPictureSheet::DrawCellSizedBack(kitSheet, cell, tint, kBackPriority, x, y, width, height); });
}

void veilTextAreaInc(int x, int y, int cellWidth, int cellHeight, int gap, int columns) {
  // At 39 no further area is opened, while veilWriteString still accepts that index.
  if (kitTextArea >= kLastArea) return;
  v3dTextAreaInc(x, y, cellWidth, cellHeight, gap, columns);
}

void veilWriteString(int column, const float* colour, const char* text) {
  if (kitTextArea > kLastArea) return;
  WriteKanjiString(column, colour, text);
}

float veilCentredX(float cellWidth, float spacing, const char* text) {
  // Two bytes make one full-width column, and half the text's width lies left of the middle at
  // 240. Ten bytes with cells of 16 and spacing 2 are 90 wide and start at 195. A one-byte
  // character counts as half a column.
  return 240.0f - (cellWidth + spacing) * float(std::strlen(text)) * 0.25f;
}

void veilDrawCentredLabel(const kitLabel* label, const float* colour, const char* text, float spacing) {
  if (text == nullptr || text[0] == '\0') return;
  // Only x changes, and on a copy, so the caller's label can be used again with another text.
  kitLabel centred = *label;
  centred.x = veilCentredX(label->cellWidth, spacing, text);
  if (kitTextArea > kLastArea) return;
  kitDrawLabel2(&centred, colour, text, spacing);
}
