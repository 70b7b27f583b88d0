// Text labels and text drawing helpers: `fontTexture` places a rendered text in a layout box
// (left, centre or right, scaled in percent, optionally clipped to the box); `FontHelper` draws a
// text drawable in a colour; `OptionTextSet` holds the koi-koi configuration scene's texts.
// Texts are Shift-JIS; sizes in pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "table/engine/draw/point_rect.h"
#include "table/engine/text/text_sprite.h"

class fontTexture {
 public:
  static constexpr int kLeft = 0, kCentre = 1, kRight = 2;

  fontTexture() = default;
  virtual ~fontTexture() = default;

  // Renders the text on the face (first line 0, all lines, no wrap, proportional, `pitch` pixels)
  // and takes its extent from line 0.
  void SetText(const FontFace& face, const char* sjis, int pitch = 24);
  void SetPercent(int percent);
  void SetAlign(int align);
  void SetBox(const IRect& box);
  void SetClip(uint8_t clip);
  // Recomputes dest and src from the box, the extent, the scale and the alignment.
  void UpdateLayout();
  // Draws src of the text into dest in the colour (ABGR); nothing without a text.
  void Draw(uint32_t colour);

  const IRect& GetDest() const { return dest_; }
  const IRect& GetSrc() const { return src_; }
  const IRect& GetExtent() const { return extent_; }
  TextSprite* GetDrawable() const { return drawable_.get(); }
  // For a label laid out by its owner without rendering (the extent of a text measured elsewhere).
  void SetExtent(const IRect& extent) { extent_ = extent; }

 private:
  const char* text_ = nullptr;  // not owned
  uint8_t clip_ = 0;            // 1: an overflowing text is cut to the box
  int percent_ = 100;           // 0 or less: unscaled
  IRect dest_, src_, box_, extent_;
  std::unique_ptr<TextSprite> drawable_;
  int align_ = kLeft;
};

class FontHelper {
 public:
  FontHelper(TextSprite* drawable, uint32_t colour) : drawable_(drawable), colour_(colour) {}
  virtual ~FontHelper() = default;
  virtual void DrawAt(const IPoint& position, const IPoint& size);
  virtual void DrawAtFrom(const IPoint& position, const IPoint& size, const IPoint& source);
  virtual void DrawIn(const IRect& rect);
  virtual void DrawInFrom(const IRect& rect, const IPoint& source);
  virtual void DrawPart(const IRect& rect, const IRect& source);
  virtual void DrawAtPart(const IPoint& position, const IPoint& size, const IPoint& source, const IPoint& sourceSize);
  // Line 0 scaled by percent (when above 0), placed in the rectangle by alignment (0, 1, 2).
  virtual void DrawAligned(const IRect& rect, int percent, int align);

 private:
  TextSprite* drawable_;  // not owned
  uint32_t colour_;       // ABGR
};

class OptionTextSet {
 public:
  static constexpr int kOptions = 6;
  static constexpr int kHelpLines = 6;

  explicit OptionTextSet(const FontFace& face);
  ~OptionTextSet() = default;
  OptionTextSet(const OptionTextSet&) = delete;
  OptionTextSet& operator=(const OptionTextSet&) = delete;

  // Sets and renders the option names, descriptions and value lists.
  void RefreshTexts();
  void DrawName(int option, int x, int y, int boxWidth, int boxHeight, int percent, uint32_t colour, bool centred);
  void DrawValue(int option, int value, int x, int y, int boxWidth, int boxHeight, int percent, uint32_t colour,
                 bool centred);
  // Help line 0..5; line 3 stands beside line 5 (host) or line 4, the two centred together.
  void DrawHelp(int line, bool host);
  // "a/b" in three 13 x 15 cells at (331, 191).
  void DrawCounter(int a, int b);

  fontTexture& Digits() { return digits_; }
  fontTexture& Help(int line) { return help_[line]; }
  TextSprite& Name(int option) { return *names_[option]; }
  TextSprite& Description(int option) { return *descriptions_[option]; }
  TextSprite& Values(int option) { return *values_[option]; }

  static const char* const kNames[kOptions];
  static const char* const kDescriptions[kOptions];
  static const char* const kValues[kOptions];
  static const char* const kHelp[kHelpLines];
  static const char kDigits[];

 private:
  void DrawLine(TextSprite& text, int line, int x, int y, int boxWidth, int boxHeight, int percent, uint32_t colour,
                bool centred);

  fontTexture digits_;
  fontTexture help_[kHelpLines];
  std::unique_ptr<TextSprite> names_[kOptions];
  std::unique_ptr<TextSprite> descriptions_[kOptions];
  std::unique_ptr<TextSprite> values_[kOptions];
};
