// The table games' 2D drawables: `Drawable` writes a small render state and sprite primitives into
// the open display list; `TextureSprite` draws a picture loaded from the embedded package. All
// coordinates are pixels (screen) or texels (texture).
#pragma once

#include <cstdint>

#include "platform/graphics/picture.h"
#include "table/engine/draw/point_rect.h"
#include "table/engine/io/package.h"

class Drawable {
 public:
  // Render flag bits.
  static constexpr uint32_t kBlend = 1;
  static constexpr uint32_t kTexture = 2;
  static constexpr uint32_t kRepeat = 4;  // texture coordinates repeat; clear = clamp
  static constexpr uint32_t kLinear = 8;  // linear filtering; clear = nearest

  Drawable();
  virtual ~Drawable() = default;

  // Blending and texturing on, clamp, nearest, modulate, standard alpha blending.
  virtual void ResetState();
  // The dw x dh texels at (u, v) unscaled to (x, y), in strips at most 16 pixels wide.
  virtual void DrawSprite(int x, int y, int dw, int dh, int u, int v);
  virtual void Draw(int x, int y, int dw, int dh, int u, int v, int sw, int sh);
  virtual void DrawRect(const IRect& dest, const IRect& src);
  // The sw x sh texels at (u, v) onto dw x dh pixels at (x, y); equal sizes draw through DrawSprite.
  virtual void DrawSpriteScaled(int x, int y, int dw, int dh, int u, int v, int sw, int sh);
  virtual void DrawSpriteRect(const IRect& dest, const IRect& src);

  uint32_t GetColor() const { return colour_; }
  void SetColor(uint32_t abgr) { colour_ = abgr; }
  uint32_t GetFlags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  void AddFlags(uint32_t bits) { flags_ |= bits; }
  void ClearFlags(uint32_t bits) { flags_ &= ~bits; }

  // Writes the blend, texture function, enables, wrap and filter of the render state.
  void ApplyState() const;

 private:
  // The state, the colour, then one sprite from texels (u0, v0)-(u1, v1) to pixels (x0, y0)-(x1, y1).
  void Sprite(int x0, int y0, int x1, int y1, int u0, int v0, int u1, int v1) const;

  uint32_t colour_ = 0xFFFFFFFF;  // ABGR
  uint32_t flags_ = 0;
  int textureFunction_ = 0;
  int blendOperation_ = 0;
  int blendSource_ = 0;
  int blendDestination_ = 0;
};

class TextureSprite : public Drawable {
 public:
  TextureSprite();
  ~TextureSprite() override;
  TextureSprite(const TextureSprite&) = delete;
  TextureSprite& operator=(const TextureSprite&) = delete;

  void DrawSprite(int x, int y, int dw, int dh, int u, int v) override;
  void DrawSpriteScaled(int x, int y, int dw, int dh, int u, int v, int sw, int sh) override;
  void DrawRect(const IRect& dest, const IRect& src) override;

  // 1 when the member `name` of the package was read as a picture; 0 when it did not inflate or
  // the picture library refused it (the sprite then draws nothing textured).
  int Load(const Package& package, const char* name);
  void BindTexture() const;
  void Release();

 private:
  SceGimPicture* picture_;
  PackageFile* pending_ = nullptr;  // set only while Load runs
};
