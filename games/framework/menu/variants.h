// The drawing variants some small games carry in place of the kit's: table tennis's sheet draws
// and dice gambling's string writer, which multiply the colour's alpha by the fade alpha instead of
// replacing it, and the ninja game's text areas, which skip silently past the last area, with its
// centred label and its string clipped to the screen a character at a time.
#pragma once

#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"

// Runs a draw with the kit's fade alpha at 1.0, so that the kit does not replace the alpha of a
// colour that already carries the fade.
template <typename Draw>
void fwUnfaded(Draw draw) {
  const float fade = kitFadeAlpha;
  kitFadeAlpha = 1.0f;
  draw();
  kitFadeAlpha = fade;
}

// The colour a table-tennis draw uses: alpha times the kit's fade alpha while a fade runs.
void tsFadedColour(const float* colour, float out[4]);
// Table tennis's sized cell draw: on the front layer at priority 1.
void tsDrawCellSized(int cell, const float* colour, float x, float y, float width, float height);

// Dice gambling's string writer: the kit's coloured text, its alpha multiplied by the fade alpha.
void pbWriteTextColored(const float* colour, const char* text, float x, float y, float cellWidth, float cellHeight,
                        float gap);

// The ninja game's area take and string writer: nothing, and no log, past area 39.
void veilTextAreaInc(int x, int y, int cellWidth, int cellHeight, int gap, int columns);
void veilWriteString(int column, const float* colour, const char* text);
// The x that centres a text of two-byte characters on the screen: 240 - (width + spacing) x
// bytes x 0.25 (pixels).
float veilCentredX(float cellWidth, float spacing, const char* text);
// Writes the label centred on the screen; an empty text writes nothing.
void veilDrawCentredLabel(const kitLabel* label, const float* colour, const char* text, float spacing);
// Writes a Shift-JIS text one character to a text area, character k at x + k x (size + spacing) x
// 0.5 (counting bytes); characters wholly off the 480-pixel screen are not written. Returns the
// last character not written (its one or two bytes as a code), 0 when all were written.
int veilWriteClipped(float x, float y, float size, float spacing, const float* colour, const char* text);
