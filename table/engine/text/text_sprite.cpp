// Fonts and text sprites.
#include "table/engine/text/text_sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/gu.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"

namespace {

// Turns UTF-16 text into a 4-bit texture of glyph images and draws it through a white palette
// whose alpha rises with the pixel value. The library must be created before a style is acquired,
// because a style acquired without it gets a null font. Open fonts are shared by style and
// counted, while a sprite holds only a copy of the handle. Text is split into lines of cached
// glyphs first, then measured, rendered and drawn, in that order; replacing the text or font drops
// the texture until the next rendering.
SceFontLibHandle gFontLib = nullptr;

// Search criteria rather than an exact description: OpenStyle copies a row into the request and
// the library picks the best match.
struct FontStyleRow {
  uint32_t language;
  float size;  // points
  uint32_t family, style;
};

// Row 0 is the games' Japanese font; rows 1 to 16 the Latin faces.
constexpr FontStyleRow kFontStyleTable[17] = {
    {1, 0.0f, 0, 0},   {2, 10.0f, 1, 1}, {2, 10.0f, 1, 2}, {2, 10.0f, 1, 5}, {2, 10.0f, 1, 6}, {2, 10.0f, 2, 1},
    {2, 10.0f, 2, 2},  {2, 10.0f, 2, 5}, {2, 10.0f, 2, 6}, {2, 7.0f, 1, 1},  {2, 7.0f, 1, 2},  {2, 7.0f, 1, 5},
    {2, 7.0f, 1, 6},   {2, 7.0f, 2, 1},  {2, 7.0f, 2, 2},  {2, 7.0f, 2, 5},  {2, 7.0f, 2, 6}};

// The alpha palette of text textures: white with alpha i (RGBA 4444), in static data the GE reads.
alignas(16) const uint16_t kTextPalette[16] = {0x0FFF, 0x1FFF, 0x2FFF, 0x3FFF, 0x4FFF, 0x5FFF, 0x6FFF, 0x7FFF,
                                               0x8FFF, 0x9FFF, 0xAFFF, 0xBFFF, 0xCFFF, 0xDFFF, 0xEFFF, 0xFFFF};

constexpr int kMaxTextureSide = 512;   // pixels
constexpr int kMaxPen64 = 512 * 64;    // 26.6: pen positions beyond are not drawn
constexpr int kUserPartition = 2;

void* FontAlloc(void*, SceUInt32 size) { return std::malloc(size); }
void FontFree(void*, void* p) { std::free(p); }

// Smallest power of two that is at least 32 and holds `side`: 0 gives 32, 33 gives 64. The GE
// needs such sides, and 32 pixels at 4 bits fill one 16-byte row.
int PowerOfTwoFrom32(int side) {
  int p = 32;
  while (p < side) p *= 2;
  return p;
}

}  // namespace

FontLib::FontLib() {
  SceFontNewLibParams params{};
  params.numFonts = 8;
  params.allocFunc = FontAlloc;
  params.freeFunc = FontFree;
  int error = 0;
  gFontLib = sceFontNewLib(&params, &error);
}

// Clearing the shared handle makes later OpenStyle calls return null instead of using a closed
// library.
FontLib::~FontLib() {
  if (gFontLib) sceFontDoneLib(gFontLib);
  gFontLib = nullptr;
}

SceFontLibHandle FontLib::Handle() { return gFontLib; }

FontPool& FontPool::Instance() {
  static FontPool pool;
  return pool;
}

// Closes the fonts whose references were not all released.
FontPool::~FontPool() {
  for (auto& [style, entry] : fonts_)
    if (entry.font) sceFontClose(entry.font);
}

SceFontHandle FontPool::Acquire(int style) {
  auto it = fonts_.find(style);
  if (it != fonts_.end()) {
    ++it->second.references;
    return it->second.font;
  }
  SceFontHandle font = OpenStyle(style);
  // A failed open is stored too, as a null font with one reference, so the style is not tried
  // again until its last holder releases it.
  fonts_[style] = {font, 1};
  return font;
}

void FontPool::Release(int style) {
  auto it = fonts_.find(style);
  // The count drops inside this condition; an unknown style is ignored, and only the last release
  // goes on to close the font.
  if (it == fonts_.end() || --it->second.references > 0) return;
  if (it->second.font) sceFontClose(it->second.font);
  fonts_.erase(it);
}

SceFontHandle FontPool::OpenStyle(int style) {
  if (!gFontLib || style < 0 || style >= 17) return nullptr;
  SceFontStyle s{};
  s.language = static_cast<uint16_t>(kFontStyleTable[style].language);
  s.hSize = kFontStyleTable[style].size;
  s.family = static_cast<uint16_t>(kFontStyleTable[style].family);
  s.style = static_cast<uint16_t>(kFontStyleTable[style].style);
  int error = 0;
  const int index = sceFontFindOptimumFont(gFontLib, &s, &error);
  if (error != 0 || index < 0) return nullptr;
  SceFontHandle font = sceFontOpen(gFontLib, index, 0, &error);
  return error == 0 ? font : nullptr;
}

FontFace::FontFace(int style) : font_(FontPool::Instance().Acquire(style)), style_(style) {}

FontFace::~FontFace() { FontPool::Instance().Release(style_); }

// Releasing first means that a sole holder closes its font even when it selects the same style
// again. Handles copied earlier do not follow the change, so a sprite needs SetFont afterwards.
void FontFace::Select(int style) {
  FontPool::Instance().Release(style_);
  style_ = style;
  font_ = FontPool::Instance().Acquire(style);
}

TextSprite::TextSprite(const FontFace& face) {
  ResetState();
  SetFont(face.GetFont());
}

TextSprite::~TextSprite() { Clear(); }

void TextSprite::ResetState() {
  Drawable::ResetState();
  AddFlags(kLinear);
}

void TextSprite::SetFont(SceFontHandle font) {
  font_ = font;
  ascender_ = textWidth_ = textHeight_ = 0;
  FreeTexture();
  // A new font turns the substitution back on, so SetBackslashFlag(false) belongs after SetFont
  // and before SetText, which applies it.
  backslash_ = true;
  if (!font) return;
  SceFontInfo info{};
  sceFontGetFontInfo(font, &info);
  // Rounded up so that the tallest glyph still starts inside the row: 11.2 becomes 12.
  ascender_ = static_cast<int>(std::ceil(info.maxGlyphAscenderF));
}

void TextSprite::SetTextSjis(const char* sjis) {
  text_.SetSjis(sjis);
  // Each Shift-JIS character yields one UTF-16 unit here, so the character count plus the
  // terminator gives the length: three characters make 8 bytes.
  SetText(text_.GetBuffer(), (text_.GetLength() + 1) * 2);
}

void TextSprite::SetText(const uint16_t* units, int bytes) {
  if (!font_) return;
  Clear();
  size_t line = 0;
  for (int i = 0; i < bytes / 2; ++i) {
    uint16_t c = units[i];
    // Skipping line feeds makes a CR LF pair end one line; a line feed alone ends none.
    if (c == 0xFEFF || c == 10) continue;
    if (c == 13 || c == 0) {
      ++line;
      continue;
    }
    // Lines are created only when a glyph arrives. "A\r\rB" gives three lines with an empty middle
    // one, while "A\r\r" gives one.
    if (lines_.size() < line + 1) lines_.resize(line + 1);
    if (c == 0x5C && backslash_) c = 0xFF3C;
    // One entry per distinct unit. The lines hold plain pointers into this map, which stay valid
    // as it grows because each entry is allocated separately.
    std::unique_ptr<GlyphEntry>& glyph = glyphs_[c];
    if (!glyph) {
      glyph = std::make_unique<GlyphEntry>();
      glyph->code = c;
      sceFontGetCharInfo(font_, c, &glyph->info);
    }
    lines_[line].push_back(glyph.get());
  }
}

void TextSprite::Render(int first, int count, int wrap, int pitch, int proportional) {
  if (!font_) return;
  textWidth_ = textHeight_ = textureWidth_ = textureHeight_ = 0;
  lineRects_.clear();
  if (pitch <= 0) {  // the row rounding divides by the pitch
    FreeTexture();
    return;
  }
  const int lineCount = static_cast<int>(lines_.size());
  if (count < 0 || count > lineCount) count = lineCount;
  const int wrap64 = wrap * 64, pitch64 = pitch * 64;
  // Right edge of a glyph in 26.6. With the pen at 640, a left bearing of 1 and a width of 8, it
  // is 1216 (19 pixels) when proportional and 1152 (18 pixels) otherwise.
  auto rightEnd = [&](int penX, const GlyphEntry* g) {
    const int bw = static_cast<int>(g->info.bitmapWidth);
    return penX + 64 * (proportional ? g->info.bitmapLeft + bw : bw);
  };
  auto advance = [&](const GlyphEntry* g) {
    return proportional ? g->info.horizontalAdvance : 64 * static_cast<int>(g->info.bitmapWidth);
  };

  int penX = 0, penY = 0;
  // First pass: measures without drawing, since the texture's size must be known before any glyph
  // is rendered.
  for (int i = 0; i < count && first + i < lineCount; ++i) {
    LineRect rect{0, penY / 64, 0, 0};
    int right = 0, bottom = 0;
    for (const GlyphEntry* g : lines_[first + i]) {
      int r = rightEnd(penX, g);
      if (wrap >= 0) {
        if (r > wrap64) {
          penX = 0;
          penY += pitch64;
        } else {
          right = std::max(right, r);
        }
      } else if (r > right) {
        right = std::min(r, kMaxPen64);
      }
      // Bottom edge, measured from a baseline `ascender_` below the row's top. An ascender of 12,
      // a top of 10 and a height of 13 give 15 pixels, or 960.
      const int b = penY + 64 * (ascender_ - g->info.bitmapTop + static_cast<int>(g->info.bitmapHeight));
      if (r > 64 * textureWidth_) textureWidth_ = r / 64;
      if (b > 64 * textureHeight_) textureHeight_ = b / 64;
      bottom = std::max(bottom, b - 64 * rect.y);
      penX += advance(g);
    }
    rect.width = right / 64;
    rect.height = bottom / 64;
    lineRects_.push_back(rect);
    penY += pitch64;
    penX = 0;
  }
  // Rounds up to whole rows: a height of 33 at a pitch of 16 becomes 48.
  textureHeight_ = (textureHeight_ + pitch - 1) / pitch * pitch;
  textureWidth_ = std::min(textureWidth_, kMaxTextureSide);
  textureHeight_ = std::min(textureHeight_, kMaxTextureSide);
  if (wrap >= 0) {
    // A wrapped text reports the full wrap width, even when its lines are shorter.
    textWidth_ = wrap;
    textureWidth_ = std::min(wrap, kMaxTextureSide);
  } else {
    textWidth_ = textureWidth_;
  }
  // Taken before the power-of-two rounding, so default drawing leaves out the padding.
  textHeight_ = textureHeight_;
  textureWidth_ = PowerOfTwoFrom32(textureWidth_);
  textureHeight_ = PowerOfTwoFrom32(textureHeight_);
  AllocateTexture();
  if (!texture_) return;

  // The second pass must repeat the first one's breaks and advances exactly, or glyphs would fall
  // outside the measured area.
  penX = penY = 0;
  for (int i = 0; i < count && first + i < lineCount; ++i) {
    for (const GlyphEntry* g : lines_[first + i]) {
      if (wrap >= 0 && rightEnd(penX, g) > wrap64) {
        penX = 0;
        penY += pitch64;
      }
      if (penX > kMaxPen64 || penY > kMaxPen64) break;
      SceFontGlyphImage image{};
      image.pixelFormat = SCE_FONT_PIXELFORMAT_4;
      image.xPos64 = proportional ? penX + 64 * g->info.bitmapLeft : penX;
      image.yPos64 = penY + 64 * (ascender_ - g->info.bitmapTop);
      image.bufWidth = static_cast<uint16_t>(textureWidth_);
      image.bufHeight = static_cast<uint16_t>(textureHeight_);
      image.bytesPerLine = static_cast<uint16_t>(textureWidth_ / 2);
      image.buffer = texture_;
      sceFontGetCharGlyphImage_Clip(font_, g->code, &image, 0, 0, textureWidth_, textureHeight_);
      // The GE reads memory, not the CPU's data cache, so the pixels must be written back before
      // drawing.
      sceKernelDcacheWritebackAll();
      penX += advance(g);
    }
    penX = 0;
    penY += pitch64;
  }
}

void TextSprite::AllocateTexture() {
  FreeTexture();
  // Two pixels share a byte: 64 by 32 takes 1024 bytes. The zero fill selects palette entry 0,
  // which is fully transparent.
  const size_t bytes = static_cast<size_t>(textureWidth_ / 2) * textureHeight_;
  texture_ = static_cast<uint8_t*>(platform::memory::allocate(kUserPartition, bytes, 16, false));
  if (texture_) std::memset(texture_, 0, bytes);
}

void TextSprite::FreeTexture() {
  if (texture_) platform::memory::release(texture_);
  texture_ = nullptr;
}

void TextSprite::Clear() {
  FreeTexture();
  textWidth_ = textHeight_ = 0;
  glyphs_.clear();
  lines_.clear();
  lineRects_.clear();
}

LineRect TextSprite::GetLineRect(int index) const {
  if (index < 0 || index >= static_cast<int>(lineRects_.size())) return {};
  return lineRects_[index];
}

void TextSprite::Draw(int x, int y, int dw, int dh, int u, int v, int sw, int sh) {
  if (!texture_) return;
  if (dw == -1) dw = textWidth_;
  if (dh == -1) dh = textHeight_;
  // Resolved after `dw` and `dh`, so that a source size of -1 copies their final values and draws
  // unscaled.
  if (sw == -1) sw = dw;
  if (sh == -1) sh = dh;
  sceGuClutMode(sce::kGuPsm4444, 0, 0xFF, 0);
  sceGuClutLoad(sizeof kTextPalette / 32, kTextPalette);  // loads in 32-byte blocks: 16 entries of 16 bits
  sceGuTexMode(sce::kGuPsmT4, 0, 0, 0);
  sceGuTexImage(0, textureWidth_, textureHeight_, textureWidth_, texture_);
  Drawable::DrawSpriteScaled(x, y, dw, dh, u, v, sw, sh);
}

void TextSprite::DrawRect(const IRect& d, const IRect& s) {
  Draw(d.x, d.y, d.width, d.height, s.x, s.y, s.width, s.height);
}
