#include "table/mahjong/game/num_texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/gu.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/memory.h"
#include "platform/system/font.h"
#include "table/engine/text/text_encoding.h"
#include "table/engine/text/text_sprite.h"

namespace {

constexpr int kUserPartition = 2;
constexpr int kStrikes = 2;
constexpr int kScratch = 32;  // texels across and down of a character's scratch box
constexpr char kStrip[] = "\x82\x4f\x82\x50\x82\x51\x82\x52\x82\x53\x82\x54\x82\x55\x82\x56\x82\x57\x82\x58"
                          "\x81\x43\x81\x7c\x81\x7b\x81\x5e";  // "０１２３４５６７８９，－＋／"

// White with alpha i (RGBA 4444), as every text of the table is tinted by its colour.
alignas(16) const uint16_t kPalette[16] = {0x0FFF, 0x1FFF, 0x2FFF, 0x3FFF, 0x4FFF, 0x5FFF, 0x6FFF, 0x7FFF,
                                           0x8FFF, 0x9FFF, 0xAFFF, 0xBFFF, 0xCFFF, 0xDFFF, 0xEFFF, 0xFFFF};

}  // namespace

numTexture::numTexture() { ResetState(); }

numTexture::~numTexture() { Free(); }

void numTexture::ResetState() {
  Drawable::ResetState();
  AddFlags(kLinear);
}

void numTexture::Free() {
  if (texture_) platform::memory::release(texture_);
  texture_ = nullptr;
  rect_ = {};
}

// One character into its cell: the font's glyph, struck twice a texel apart, rendered into a
// scratch box of one em across and one line down, then that box scaled onto the whole cell. The
// numbers are drawn at about 7 of the cell's 18 texels across; a glyph of the font's own size, a
// single stroke thick, would fade between the texels sampled.
void numTexture::RenderCell(SceFontHandle font, uint16_t code, int cell, const CellScale& scale, uint8_t* box) {
  SceFontCharInfo glyph{};
  if (sceFontGetCharInfo(font, code, &glyph) != 0) return;
  std::memset(box, 0, kScratch * kScratch);
  for (int strike = 0; strike < kStrikes; ++strike) {
    SceFontGlyphImage image{};
    image.pixelFormat = SCE_FONT_PIXELFORMAT_8;
    image.xPos64 = (glyph.bitmapLeft + strike) * 64;
    image.yPos64 = (scale.ascender - glyph.bitmapTop) * 64;
    image.bufWidth = kScratch;
    image.bufHeight = kScratch;
    image.bytesPerLine = kScratch;
    image.buffer = box;
    sceFontGetCharGlyphImage_Clip(font, code, &image, 0, 0, kScratch, kScratch);
  }
  for (int v = 0; v < kCellHeight; ++v) {
    for (int u = 0; u < kCellWidth; ++u) {
      const int sx = std::min(u * scale.em / kCellWidth, kScratch - 1);
      const int sy = std::min(v * scale.line / kCellHeight, kScratch - 1);
      const uint8_t alpha = static_cast<uint8_t>((box[sy * kScratch + sx] * 15 + 127) / 255);
      const int x = cell * kCellWidth + u;
      uint8_t& byte = texture_[v * (kTextureWidth / 2) + x / 2];
      byte = x % 2 ? static_cast<uint8_t>((byte & 0x0F) | alpha << 4) : static_cast<uint8_t>((byte & 0xF0) | alpha);
    }
  }
}

void numTexture::Render(const FontFace& face) {
  Free();
  SceFontHandle font = face.GetFont();
  if (!font) return;
  constexpr size_t kBytes = kTextureWidth / 2 * kTextureHeight;
  texture_ = static_cast<uint8_t*>(platform::memory::allocate(kUserPartition, kBytes, 16, false));
  // The font library writes only into console memory: the scratch box lies there too.
  auto* box = static_cast<uint8_t*>(platform::memory::allocate(kUserPartition, kScratch * kScratch, 16, false));
  if (!texture_ || !box) {
    if (box) platform::memory::release(box);
    Free();
    return;
  }
  std::memset(texture_, 0, kBytes);
  UniString text;
  text.SetSjis(kStrip);
  SceFontInfo info{};
  sceFontGetFontInfo(font, &info);
  SceFontCharInfo zero{};
  sceFontGetCharInfo(font, text.GetBuffer()[0], &zero);
  CellScale scale;
  scale.ascender = static_cast<int>(std::ceil(info.maxGlyphAscenderF));
  // A full-width character advances one em; the line runs from the ascender to the descender.
  scale.em = std::clamp((zero.horizontalAdvance + 63) / 64, 1, kScratch);
  scale.line = std::clamp(scale.ascender + static_cast<int>(std::ceil(-info.maxGlyphDescenderF)), 1, kScratch);
  for (int i = 0; i < kCells && i < text.GetLength(); ++i) RenderCell(font, text.GetBuffer()[i], i, scale, box);
  platform::memory::release(box);
  sceKernelDcacheWritebackAll();
  rect_ = {0, 0, kCells * kCellWidth, kCellHeight};
}

void numTexture::Draw(int x, int y, int dw, int dh, int u, int v, int sw, int sh) {
  if (!texture_) return;
  if (sw == -1) sw = dw;
  if (sh == -1) sh = dh;
  sceGuClutMode(sce::kGuPsm4444, 0, 0xFF, 0);
  sceGuClutLoad(sizeof kPalette / 32, kPalette);  // loads in 32-byte blocks: 16 entries of 16 bits
  sceGuTexMode(sce::kGuPsmT4, 0, 0, 0);
  sceGuTexImage(0, kTextureWidth, kTextureHeight, kTextureWidth, texture_);
  Drawable::DrawSpriteScaled(x, y, dw, dh, u, v, sw, sh);
}

void numTexture::DrawRect(const IRect& d, const IRect& s) { Draw(d.x, d.y, d.width, d.height, s.x, s.y, s.width, s.height); }
