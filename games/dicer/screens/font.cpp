// Colours, the bitmap font, numbers and Kanji text of the dice puzzle.
#include "games/dicer/screens/font.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "games/dicer/app/game.h"
#include "games/dicer/screens/sheet_tables.h"
#include "games/dicer/screens/sheets.h"

// Turns colours and text into sprites and text areas for the current frame. Bitmap text runs
// through FontByte, which finds a byte's cell, draws it and returns its advance; measuring uses
// the same function, so widths and drawing agree. Its glyphs end in DrawFontGlyph, where the
// shared flash is applied, and the flash stays on until it is cleared. Kanji text instead takes a
// text area first and then writes into it, so TakeArea must come before the write calls. The
// pulsing setters leave their last value in lastPulse.
const float kPresetColourTable[kPresetColours][3] = {
    {0.703125f, 0.195312f, 0.273438f}, {0.390625f, 0.429688f, 0.820312f}, {0.585938f, 0.78125f, 0.390625f},
    {0.78125f, 0.46875f, 0.625f},      {0.851562f, 0.8125f, 0.449219f},   {0.9375f, 0.9375f, 0.9375f},
    {0.5f, 0.5f, 0.5f},                {0.0f, 0.0f, 0.0f},                {0.195312f, 0.273438f, 0.0f},
    {0.429688f, 0.820312f, 1.0f},      {0.78125f, 0.390625f, 1.0f}};
float lastPulse = 0.0f;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kFirstGlyphCell = 38;
constexpr int kSymbolBase = 78;
constexpr float kGlyphUnit = 20.0f;  // the cell width the glyph advances are given for
constexpr float kScreenRight = 480.0f;

// Clearing only drops `on`; k is kept, so FontFlashOn can resume with the factor of the last
// FontFlashSet.
struct Flash {
  bool on = false;
  float k = 0.0f;
} flash;

// Glyph cells of the codes 0x21 to 0x5A; 0 is no glyph.
const unsigned char kGlyphOf[0x5A - 0x21 + 1] = {
    97, 98, 85, 86, 87, 77, 96, 92, 93, 88, 89, 98, 90, 95, 91,              // ! " # $ % & ' ( ) * + , - . /
    38, 39, 40, 41, 42, 43, 44, 45, 46, 47,                                  // 0 to 9
    94, 98, 76, 98, 78, 74, 75,                                              // : ; < = > ? @
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65,  // A to R
    66, 67, 68, 69, 70, 71, 72, 73};                                         // S to Z
// Cell 0 can stand for "no glyph" because the font's cells start at 38. Lower-case letters lie
// past 0x5A and so have none.
int GlyphOf(unsigned char ch) { return ch >= 0x21 && ch <= 0x5A ? kGlyphOf[ch - 0x21] : 0; }

// Moves each component towards 6 by the factor k and stops at 1: 0.5 with k = 0.0625 gives 0.5 +
// 5.5 x 0.0625 = 0.84. Black is returned unchanged, otherwise the outline passes would light up
// together with the glyph.
ColorF Flashed(const ColorF& c) {
  if (!flash.on || c.a <= 0.0f || c.r + c.g + c.b <= 0.0f) return c;
  ColorF out = c;
  for (float* v : {&out.r, &out.g, &out.b}) *v = std::fmin(*v + (6.0f - *v) * flash.k, 1.0f);
  return out;
}

// The three passes of an outlined glyph or text: black at r, black inset by 2 and 4 smaller,
// the colour inset by 1 and 2 smaller; `extra` widens the spacing of each inset pass.
template <typename Draw>
void Outlined(const RectF& r, const ColorF& c, float extra, Draw draw) {
  // The black takes the colour's alpha, so an outline fades together with its text.
  const ColorF black{0.0f, 0.0f, 0.0f, c.a};
  draw(r, black, 0.0f);
  // With an extra of 2 the cells get 4 narrower and the spacing 4 wider, which keeps the
  // characters of all passes in step: a 16-pixel cell with spacing 1 advances 17, and so does the
  // 12-pixel cell with spacing 5.
  draw(RectF{r.x + 2, r.y + 2, r.width - 4, r.height - 4}, black, 2 * extra);
  draw(RectF{r.x + 1, r.y + 1, r.width - 2, r.height - 2}, c, extra);
}

// Positions and sizes lose their fractions here. Callers pass the byte length as columns, so a
// two-byte character has two columns.
void TakeArea(float x, float y, float width, float height, float spacing, int columns) {
  v3dTextAreaInc(int(x), int(y), int(width), int(height), int(spacing), columns);
}

// Null counts as empty, which lets the Kanji functions leave before they take an area.
int Length(const char* text) { return text == nullptr ? 0 : int(std::strlen(text)); }

}  // namespace

// fmax returns the number when the other operand is not one, so a NaN component ends up as 0.
void ColorClamp(ColorF& c) {
  for (float* v : {&c.r, &c.g, &c.b, &c.a}) *v = std::fmin(std::fmax(*v, 0.0f), 1.0f);
}

void ColorSet(ColorF& c, float r, float g, float b, float a) {
  c = {r, g, b, a};
  ColorClamp(c);
}

float PulseWave() { return 0.3f * std::sin(2.0f * kPi * colourPhase / 50.0f); }

// A preset outside the table gives a grey of the given brightness instead of failing. Brightness
// scales the table colour only, not the pulse added afterwards.
void ColorSetPreset(ColorF& c, int preset, bool pulse, float brightness, float alpha) {
  if (preset >= 0 && preset < kPresetColours) {
    const float* p = kPresetColourTable[preset];
    c = {p[0] * brightness, p[1] * brightness, p[2] * brightness, alpha};
  } else {
    c = {brightness, brightness, brightness, alpha};
  }
  if (pulse) {
    // The added 0.3 lifts the wave to 0 to 0.6, so this pulse only ever brightens; ColorPulseSwing
    // goes both ways.
    lastPulse = PulseWave() + 0.3f;
    c.r += lastPulse, c.g += lastPulse, c.b += lastPulse;
  }
  ColorClamp(c);
}

void ColorPulseSwing(ColorF& c) {
  lastPulse = PulseWave();
  c.r += lastPulse, c.g += lastPulse, c.b += lastPulse;
  ColorClamp(c);
}

void ColorPulse(ColorF& c) {
  // Replaces the colour altogether with an opaque grey between 0.4 and 1.
  lastPulse = PulseWave() + 0.7f;
  c = {lastPulse, lastPulse, lastPulse, 1.0f};
  ColorClamp(c);
}

void FontFlashSet(float k) { flash = {true, k}; }
void FontFlashOn() { flash.on = true; }
void FontFlashClear() { flash.on = false; }

void DrawFontGlyph(const RectF& r, const ColorF& c, int glyph) {
  const ColorF shown = Flashed(c);
  // The colour is handed over as four floats starting at r, so the member order of ColorF must
  // stay r, g, b, a.
  vlibPictureSheet::DrawCellSized(commonSheets[0], glyph, &shown.r, 0, r.x, r.y, r.width, r.height);
}

void DrawFontSymbol(const RectF& r, const ColorF& c, int n) { DrawFontGlyph(r, c, kSymbolBase + n); }

float DrawFontGlyphOutlined(const RectF& r, const ColorF& c, int glyph, bool outline, float spacing) {
  if (!outline) DrawFontGlyph(r, c, glyph);
  else Outlined(r, c, 0.0f, [glyph](const RectF& at, const ColorF& in, float) { DrawFontGlyph(at, in, glyph); });
  // The next x is a full cell on, whatever the glyph; only FontByte applies the per-glyph advance.
  return r.x + r.width + spacing;
}

namespace {

// The advance of one byte, drawing its glyph when `draw` is set.
float FontByte(unsigned char ch, float x, const RectF& r, const ColorF* c, bool outline) {
  // A null colour only measures. The exclamation mark is drawn at 0.8 of the width, but its
  // advance still comes from the full cell.
  if (const int g = GlyphOf(ch)) {
    const RectF at{x, r.y, ch == '!' ? 0.8f * r.width : r.width, r.height};
    if (c != nullptr) DrawFontGlyphOutlined(at, *c, g, outline, 0.0f);
    // The advance is given for a 20-pixel cell: an advance of 15 in a 12-pixel cell moves 9
    // pixels.
    return r.width * float(dicer_sheets::kGlyphAdvance[g - kFirstGlyphCell]) / kGlyphUnit;
  }
  return ch == ' ' ? 0.7f * r.width : r.width;
}

}  // namespace

// Returns the x after the last character, with its spacing included, so another string can be
// appended there. Null text returns r.x.
float DrawFontString(const RectF& r, const ColorF& c, const char* text, bool outline, float spacing) {
  float x = r.x;
  for (const char* p = text; p != nullptr && *p != '\0'; ++p)
    x += spacing + FontByte(static_cast<unsigned char>(*p), x, r, &c, outline);
  return x;
}

float FontStringWidth(const char* text, const RectF& r, float spacing) {
  float width = 0.0f;
  for (const char* p = text; p != nullptr && *p != '\0'; ++p)
    width += spacing + FontByte(static_cast<unsigned char>(*p), 0.0f, r, nullptr, false);
  return width;
}

void DrawFontStringCentered(const RectF& r, const ColorF& c, const char* text, bool outline, float spacing) {
  if (text == nullptr) return;
  // r.x is ignored. A width of 100 starts the text at 240 - 50 = 190; the width includes the
  // spacing after the last character.
  const RectF at{kScreenRight / 2 - FontStringWidth(text, r, spacing) / 2, r.y, r.width, r.height};
  DrawFontString(at, c, text, outline, spacing);
}

float DrawFontNumber(const RectF& r, const ColorF& c, int value, bool outline, float spacing) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  return DrawFontString(r, c, text, outline, spacing);
}

float DrawFontNumberDigits(const RectF& r, const ColorF& c, int value, int digits, bool outline, float spacing) {
  char text[32] = "";
  // A digit count outside 1 to 8 leaves the text empty, so nothing is drawn. The count is a
  // minimum: 42 in 5 digits is "00042", but 1234 in 2 digits is still written in full.
  if (digits >= 1 && digits <= 8) std::snprintf(text, sizeof text, "%0*d", digits, value);
  return DrawFontString(r, c, text, outline, spacing);
}

float DrawFontNumberPad(const RectF& r, const ColorF& c, int value, bool outline, float spacing) {
  return DrawFontNumberDigits(r, c, value, value < 100 ? 2 : 3, outline, spacing);
}

void DrawKanjiString(const RectF& r, const ColorF& c, const char* text, float spacing) {
  if (Length(text) == 0) return;
  TakeArea(r.x, r.y, r.width, r.height, spacing, Length(text));
  WriteKanjiString(0, &c.r, text);
}

void DrawKanjiStringOutlined(const RectF& r, const ColorF& c, const char* text, bool outline, float spacing) {
  if (!outline) return DrawKanjiString(r, c, text, spacing);
  // Each of the three passes takes a text area of its own.
  Outlined(r, c, 2.0f, [text, spacing](const RectF& at, const ColorF& in, float extra) {
    DrawKanjiString(at, in, text, spacing + extra);
  });
}

void DrawKanjiStringAt(const char* text, float x, float y, float width, float height, float spacing) {
  DrawKanjiString(RectF{x, y, width, height}, ColorF{1.0f, 1.0f, 1.0f, 1.0f}, text, spacing);
}

void DrawKanjiText(const char* text, float x, float y, float width, float height, float spacing) {
  if (Length(text) == 0) return;
  TakeArea(x, y, width, height, spacing, Length(text));
  WriteKanjiStringDefault(0, text);
}

// Draws text in which "<I0>" to "<I3>" become cells 41 to 44 of common sheet 1. n counts
// half-width places on the screen and i columns of the area; an icon uses two of each, the room of
// one wide character.
void DrawKanjiTextIcons(const char* text, float x, float y, float width, float height, float spacing) {
  const int length = Length(text);
  if (length == 0) return;
  TakeArea(x, y, width, height, spacing, length);
  // Half the pitch of a wide character: 16 pixels with spacing 2 gives 9.
  const float unit = (width + spacing) / 2;
  int n = 0, i = 0;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p != '\0';) {
    const float left = x + float(n) * unit;
    // The tests run left to right and stop at the terminator, so a cut-off tag is never read past
    // its end. A tag with another character than 0 to 3 leaves a gap.
    if (p[0] == '<' && p[1] == 'I' && p[2] != '\0' && p[3] == '>') {
      if (p[2] >= '0' && p[2] <= '3')
        vlibPictureSheet::DrawCellSized(commonSheets[1], 41 + (p[2] - '0'), kitWhite, 0, left, y, width, height);
      p += 4, n += 2, i += 2;
      continue;
    }
    // A lead byte right before the terminator counts as a single character; taken as wide, it
    // would carry p past the end.
    const bool wide = p[0] >= 0x80 && p[1] != '\0';
    const int units = wide ? 2 : 1;
    // Characters wholly off the screen are not written but still move the position. A pair is
    // joined lead byte first: 0x82, 0xA0 becomes 0x82A0.
    if (left < kScreenRight && left + float(units) * unit > 0.0f)
      WriteKanjiChar(i, kitWhite, wide ? std::uint16_t(p[0] << 8 | p[1]) : p[0]);
    p += units, n += units, i += units;
  }
}

void DrawKanjiLine(const char* text, float x, float y) {
  if (GameStateIsActive()) DrawKanjiTextIcons(text, x, y, 16.0f, 16.0f, 2.0f);
}

void DrawKanjiLinesLower(const char* line1, const char* line2) {
  // A single line sits at 228, midway between the two rows at 216 and 240.
  if (Length(line2) == 0) return DrawKanjiStringAt(line1, 208.0f, 228.0f, 16.0f, 16.0f, 0.0f);
  DrawKanjiStringAt(line1, 208.0f, 216.0f, 16.0f, 16.0f, 0.0f);
  DrawKanjiStringAt(line2, 208.0f, 240.0f, 16.0f, 16.0f, 0.0f);
}

void DrawKanjiLinesUpper(const char* line1, const char* line2) {
  if (Length(line2) == 0) return DrawKanjiStringAt(line1, 16.0f, 28.0f, 16.0f, 16.0f, 0.0f);
  DrawKanjiStringAt(line1, 16.0f, 16.0f, 16.0f, 16.0f, 0.0f);
  DrawKanjiStringAt(line2, 16.0f, 40.0f, 16.0f, 16.0f, 0.0f);
}

float KanjiStringWidth(const char* text, const RectF& r, float spacing) {
  float width = 0.0f;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); p != nullptr && *p != '\0';) {
    const bool wide = p[0] >= 0x80 && p[1] != '\0';
    // Adds the full spacing after half-width characters too, and counts an icon tag as four plain
    // characters.
    width += spacing + (wide ? r.width : r.width / 2);
    p += wide ? 2 : 1;
  }
  return width;
}

bool IsAsciiString(const char* text) {
  for (const char* p = text; p != nullptr && *p != '\0'; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  return true;
}

ColorF PresetColour(int preset, bool pulse) {
  ColorF c;
  ColorSetPreset(c, preset, pulse, 1.0f, 1.0f);
  return c;
}

ColorF GreyColour(float v) { return ColorF{v, v, v, 1.0f}; }

void DrawOutlinedText(const char* text, float x, float y, float w, float h, const ColorF& c) {
  DrawFontString(RectF{x, y, w, h}, c, text, true, 2.0f);
}

void DrawOutlinedDigits(int value, int digits, float x, float y, float w, float h, const ColorF& c) {
  DrawFontNumberDigits(RectF{x, y, w, h}, c, value, digits, true, 2.0f);
}
