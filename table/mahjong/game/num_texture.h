// The digit strip "０１２３４５６７８９，－＋／" rendered from the font at run time, each character
// centred in its own 18 x 24 cell at u = 18 x index, so that the numbers of the table can pick a
// character by its cell whatever the font's advances are.
#pragma once

#include <cstdint>

#include "platform/system/font.h"
#include "table/engine/draw/drawable.h"
#include "table/engine/draw/point_rect.h"

class FontFace;

class numTexture : public Drawable {
 public:
  static constexpr int kCellWidth = 18, kCellHeight = 24;  // texels
  static constexpr int kCells = 14;

  numTexture();
  ~numTexture() override;
  numTexture(const numTexture&) = delete;
  numTexture& operator=(const numTexture&) = delete;

  // The drawable's reset with linear filtering (the numbers are drawn smaller than their cells).
  void ResetState() override;
  // Renders every character of the strip into its cell; without a font (or memory) the strip
  // stays empty and draws nothing.
  void Render(const FontFace& face);
  void Draw(int x, int y, int dw, int dh, int u, int v, int sw, int sh) override;
  void DrawRect(const IRect& dest, const IRect& src) override;

  bool IsRendered() const { return texture_ != nullptr; }
  // The cells' extent once rendered (texels), else empty.
  const IRect& GetRect() const { return rect_; }
  // The rendered 4-bit texture (two pixels a byte, the left one in the low nibble), kTextureWidth
  // texels a row; null before a rendering.
  const uint8_t* GetTexture() const { return texture_; }
  static constexpr int kTextureWidth = 256, kTextureHeight = 32;  // texels

 private:
  struct CellScale {
    int ascender = 0;  // pixels from the line's top to the baseline
    int em = 1;        // pixels of a full-width advance
    int line = 1;      // pixels from the ascender to the descender
  };
  void RenderCell(SceFontHandle font, uint16_t code, int cell, const CellScale& scale, uint8_t* box);
  void Free();

  uint8_t* texture_ = nullptr;  // 16-byte aligned, in the user partition
  IRect rect_;
};
