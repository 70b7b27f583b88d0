// Text through the system font library: the module's library instance (`FontLib`), its shared
// table of open fonts (`FontPool`), a handle on one font style (`FontFace`) and `TextSprite`, a
// drawable that lays its text out once into a 4-bit texture of its own and draws that texture
// tinted by its colour. Sizes in pixels; pen positions in 26.6 fixed point (64 per pixel).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/system/font.h"
#include "table/engine/draw/drawable.h"
#include "table/engine/text/text_encoding.h"

class FontLib {
 public:
  FontLib();
  ~FontLib();
  FontLib(const FontLib&) = delete;
  FontLib& operator=(const FontLib&) = delete;
  // The module's library; null before creation or when it failed.
  static SceFontLibHandle Handle();
};

class FontPool {
 public:
  static FontPool& Instance();
  ~FontPool();
  // The font of the style row, opened on first use; shared with a reference count. 0 when the
  // style has no font.
  SceFontHandle Acquire(int style);
  void Release(int style);

 private:
  struct Entry {
    SceFontHandle font;
    int references;
  };
  static SceFontHandle OpenStyle(int style);
  std::map<int, Entry> fonts_;
};

class FontFace {
 public:
  explicit FontFace(int style);
  virtual ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  void Select(int style);
  SceFontHandle GetFont() const { return font_; }

 private:
  SceFontHandle font_;
  int style_;
};

struct LineRect {
  int x = 0, y = 0, width = 0, height = 0;  // pixels
  bool operator==(const LineRect&) const = default;
};

class TextSprite : public Drawable {
 public:
  explicit TextSprite(const FontFace& face);
  ~TextSprite() override;
  TextSprite(const TextSprite&) = delete;
  TextSprite& operator=(const TextSprite&) = delete;

  // The drawable's reset with linear filtering.
  void ResetState() override;
  // Draws the region of the text texture; dw / dh of -1 take the text's size, sw / sh of -1 the
  // destination's. Nothing before a rendering.
  void Draw(int x, int y, int dw, int dh, int u, int v, int sw, int sh) override;
  void DrawRect(const IRect& dest, const IRect& src) override;

  void SetFont(SceFontHandle font);
  void SetTextSjis(const char* sjis);
  // `bytes`: length of the run in bytes; carriage returns and zeros end lines.
  void SetText(const uint16_t* units, int bytes);
  // Lays out and renders lines first.. (count -1: all), wrapped at `wrap` pixels (-1: none), rows
  // `pitch` pixels apart (a pitch of 0 or less renders nothing).
  void Render(int first, int count, int wrap, int pitch, int proportional);
  void Clear();

  int GetTextWidth() const { return textWidth_; }
  int GetTextHeight() const { return textHeight_; }
  int GetTextureWidth() const { return textureWidth_; }
  int GetTextureHeight() const { return textureHeight_; }
  int GetLineCount() const { return static_cast<int>(lines_.size()); }
  LineRect GetLineRect(int index) const;
  int GetLineHeight(int index) const { return GetLineRect(index).height; }
  // The rendered 4-bit texture (two pixels a byte, the left in the low nibble); null without one.
  const uint8_t* GetTexture() const { return texture_; }
  void SetBackslashFlag(bool on) { backslash_ = on; }

 private:
  struct GlyphEntry {
    SceFontCharInfo info;
    uint16_t code;
  };
  void FreeTexture();
  void AllocateTexture();

  UniString text_;
  SceFontHandle font_ = nullptr;
  std::map<uint16_t, std::unique_ptr<GlyphEntry>> glyphs_;
  std::vector<std::vector<const GlyphEntry*>> lines_;
  std::vector<LineRect> lineRects_;
  int ascender_ = 0;           // pixels
  uint8_t* texture_ = nullptr;  // 16-byte aligned, in the user partition
  int textWidth_ = 0, textHeight_ = 0;        // pixels
  int textureWidth_ = 0, textureHeight_ = 0;  // pixels
  bool backslash_ = true;  // U+005C drawn as U+FF3C
};
