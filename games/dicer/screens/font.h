// The dice puzzle's colours, its bitmap font (glyph cells of common sheet 0), number formats and
// the thin Kanji writers over the kit's text areas. All of it queues sprites or text for the
// current frame only; the flash factor and the last pulse value are its only state.
#pragma once

// Colour components, each 0 to 1.
struct ColorF {
  float r, g, b, a;
};
// A screen rectangle in pixels; for the bitmap font the size of one character cell.
struct RectF {
  float x, y, width, height;
};

constexpr int kPresetColours = 11;
extern const float kPresetColourTable[kPresetColours][3];
// The pulse value last stored by the pulsing colour setters and the marks.
extern float lastPulse;

void ColorClamp(ColorF& c);
void ColorSet(ColorF& c, float r, float g, float b, float a);
void ColorSetPreset(ColorF& c, int preset, bool pulse, float brightness, float alpha);
void ColorPulseSwing(ColorF& c);
void ColorPulse(ColorF& c);
// 0.3 x sin(2 pi phase / 50) at the shared frame phase.
float PulseWave();

void FontFlashSet(float k);
void FontFlashOn();
void FontFlashClear();

void DrawFontGlyph(const RectF& r, const ColorF& c, int glyph);
void DrawFontSymbol(const RectF& r, const ColorF& c, int n);
float DrawFontGlyphOutlined(const RectF& r, const ColorF& c, int glyph, bool outline, float spacing);
float DrawFontString(const RectF& r, const ColorF& c, const char* text, bool outline, float spacing);
float FontStringWidth(const char* text, const RectF& r, float spacing);
void DrawFontStringCentered(const RectF& r, const ColorF& c, const char* text, bool outline, float spacing);

float DrawFontNumber(const RectF& r, const ColorF& c, int value, bool outline, float spacing);
float DrawFontNumberDigits(const RectF& r, const ColorF& c, int value, int digits, bool outline, float spacing);
float DrawFontNumberPad(const RectF& r, const ColorF& c, int value, bool outline, float spacing);

void DrawKanjiString(const RectF& r, const ColorF& c, const char* text, float spacing);
void DrawKanjiStringOutlined(const RectF& r, const ColorF& c, const char* text, bool outline, float spacing);
void DrawKanjiStringAt(const char* text, float x, float y, float width, float height, float spacing);
void DrawKanjiText(const char* text, float x, float y, float width, float height, float spacing);
void DrawKanjiTextIcons(const char* text, float x, float y, float width, float height, float spacing);
void DrawKanjiLine(const char* text, float x, float y);
void DrawKanjiLinesLower(const char* line1, const char* line2);
void DrawKanjiLinesUpper(const char* line1, const char* line2);
// The mode screens' shorthands: an opaque preset or grey colour; outlined font text and digits at
// the screens' spacing of 2, in a cell of w x h pixels at (x, y).
ColorF PresetColour(int preset, bool pulse);
ColorF GreyColour(float v);
void DrawOutlinedText(const char* text, float x, float y, float w, float h, const ColorF& c);
void DrawOutlinedDigits(int value, int digits, float x, float y, float w, float h, const ColorF& c);

float KanjiStringWidth(const char* text, const RectF& r, float spacing);
bool IsAsciiString(const char* text);
