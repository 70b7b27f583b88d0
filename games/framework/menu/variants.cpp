// Table tennis's faded sheet draws, dice gambling's string writer and the ninja game's text areas.
#include "games/framework/menu/variants.h"

#include <cstring>

namespace {

// Draws cells and text with its own handling of the fade, the text-area limit and the screen
// edges. The faded draws work the fade into a copy of the colour, then draw with kitFadeAlpha held
// at 1.0 so that it is not applied again. The clipped writer passes a visible character through
// the two area functions, which check kitTextArea first.
constexpr int kFrontPriority = 1;
constexpr int kLastArea = 39;

}  // namespace

void tsFadedColour(const float* colour, float out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = colour[i];
  // An alpha of 0.5 under a fade of 0.5 becomes 0.25; the other three components stay as they are.
  if (kitFadeAlpha != 1.0f) out[3] *= kitFadeAlpha;
}

void tsDrawCellSized(int cell, const float* colour, float x, float y, float width, float height) {
  float tint[4];
  tsFadedColour(colour, tint);
  fwUnfaded([&] { vlibPictureSheet::DrawCellSized(kitSheet, cell, tint, kFrontPriority, x, y, width, height); });
}

void pbWriteTextColored(const float* colour, const char* text, float x, float y, float cellWidth, float cellHeight,
                        float gap) {
  float tint[4];
  tsFadedColour(colour, tint);
  fwUnfaded([&] { kitWriteTextColored(tint, text, x, y, cellWidth, cellHeight, gap); });
}

void veilTextAreaInc(int x, int y, int cellWidth, int cellHeight, int gap, int columns) {
  // Taking stops as soon as kitTextArea is 39, while veilWriteString still writes at 39, so the
  // last area stays usable but no further one is taken.
  if (kitTextArea >= kLastArea) return;
  v3dTextAreaInc(x, y, cellWidth, cellHeight, gap, columns);
}

void veilWriteString(int column, const float* colour, const char* text) {
  if (kitTextArea > kLastArea) return;
  WriteKanjiString(column, colour, text);
}

float veilCentredX(float cellWidth, float spacing, const char* text) {
  // Half the text's width is taken off the middle of the 480-pixel screen. Eight bytes, or four
  // two-byte characters, at width 16 and spacing 0 give 240 - 32 = 208.
  return 240.0f - (cellWidth + spacing) * float(std::strlen(text)) * 0.25f;
}

void veilDrawCentredLabel(const kitLabel* label, const float* colour, const char* text, float spacing) {
  if (text == nullptr || text[0] == '\0') return;
  // The x is changed in a copy, so the caller's label keeps its own.
  kitLabel centred = *label;
  centred.x = veilCentredX(label->cellWidth, spacing, text);
  if (kitTextArea > kLastArea) return;
  kitDrawLabel2(&centred, colour, text, spacing);
}

int veilWriteClipped(float x, float y, float size, float spacing, const float* colour, const char* text) {
  constexpr float kScreenWidth = 480;  // pixels
  int skipped = 0;
  for (int at = 0; text[at] != '\0';) {
    // Testing the following byte keeps a lone lead byte at the end from carrying the loop past the
    // terminator.
    const bool pair = (static_cast<unsigned char>(text[at]) & 0x80) != 0 && text[at + 1] != '\0';
    const int bytes = pair ? 2 : 1;
    // The position counts bytes: at size 16 and spacing 0, a character at byte 4 starts at x + 32,
    // and a two-byte one is 16 wide.
    const float left = x + float(at) * (size + spacing) * 0.5f;
    const float right = left + float(bytes) * size * 0.5f;
    const char one[3] = {text[at], pair ? text[at + 1] : '\0', '\0'};
    if (right <= 0 || left >= kScreenWidth) {
      // A later skipped character overwrites this code; the bytes 0x82 and 0xa0 give 0x82a0.
      skipped = pair ? (static_cast<unsigned char>(one[0]) << 8 | static_cast<unsigned char>(one[1]))
                     : static_cast<unsigned char>(one[0]);
    } else {
      veilTextAreaInc(int(left), int(y), int(size), int(size), int(spacing), bytes);
      veilWriteString(0, colour, one);
    }
    at += bytes;
  }
  return skipped;
}
