#include "platform/system/overlay.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/system/font.h"
#include "platform/system/utility.h"

namespace platform::system {
namespace {

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kPanel = {0x1C, 0x28, 0x44}, kBorder = {0xC8, 0xD0, 0xE0}, kText = {0xFF, 0xFF, 0xFF},
              kFocus = {0xFF, 0xD8, 0x40};
constexpr int kTextSize = 14;  // pixels
constexpr int kLinePitch = 18;

// The overlay's own FreeType face, on the host, used only under the lock: the window's and the
// screenshots' hooks both draw.
struct OverlayFont {
  std::mutex lock;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_Face fallback = nullptr;  // the signs the system font lacks (™), or null
  bool tried = false;
};

OverlayFont& F() {
  static OverlayFont* f = new OverlayFont;
  return *f;
}

bool ensureFace() {
  OverlayFont& f = F();
  if (f.tried) return f.face != nullptr;
  f.tried = true;
  if (FT_Init_FreeType(&f.library) != 0) return false;
  if (FT_New_Face(f.library, systemFontFile(), 0, &f.face) != 0 || FT_Set_Pixel_Sizes(f.face, 0, kTextSize) != 0) {
    f.face = nullptr;
    return false;
  }
  const char* fallback = fallbackFontFile();
  if (fallback && (FT_New_Face(f.library, fallback, 0, &f.fallback) != 0 ||
                   FT_Set_Pixel_Sizes(f.fallback, 0, kTextSize) != 0))
    f.fallback = nullptr;
  return true;
}

class Canvas {
 public:
  Canvas(std::vector<uint8_t>& rgba, int width, int height) : px_(rgba), w_(width), h_(height) {}

  void blend(int x, int y, Rgb c, int alpha) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || alpha <= 0) return;
    uint8_t* p = &px_[(size_t(y) * w_ + x) * 4];
    p[0] = uint8_t((p[0] * (255 - alpha) + c.r * alpha) / 255);
    p[1] = uint8_t((p[1] * (255 - alpha) + c.g * alpha) / 255);
    p[2] = uint8_t((p[2] * (255 - alpha) + c.b * alpha) / 255);
  }

  void dim() {
    for (size_t i = 0; i + 3 < px_.size(); i += 4) {
      for (int c = 0; c < 3; ++c) px_[i + c] = uint8_t(px_[i + c] / 2);
    }
  }

  void fill(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) blend(x, y, c, 255);
    }
  }

  // UTF-8 text with its baseline at y, cut where it leaves the panel at `right`; returns the pen
  // position after it.
  int text(int x, int y, const std::string& s, Rgb c, int right) {
    for (size_t i = 0; i < s.size();) {
      const FT_GlyphSlot g = glyph(decode(s, &i));
      if (!g) continue;
      if (x + int(g->advance.x >> 6) > right) break;  // the rest does not fit the panel
      x = draw(g, x, y, c);
    }
    return x;
  }

  // UTF-8 text from `left` with its first baseline at y, going on below one pitch a line where it
  // reaches `right`, as the console's dialog wraps a message, and cut before a baseline past
  // `bottom` (the buttons' room); returns the baseline of its last line.
  int wrapped(int left, int y, const std::string& s, Rgb c, int right, int bottom, int pitch) {
    int x = left;
    for (size_t i = 0; i < s.size();) {
      const FT_GlyphSlot g = glyph(decode(s, &i));
      if (!g) continue;
      if (x + int(g->advance.x >> 6) > right && x > left) {
        if (y + pitch > bottom) break;
        x = left, y += pitch;
      }
      x = draw(g, x, y, c);
    }
    return y;
  }

 private:
  // The character's rendered glyph, from the fallback font where the system font lacks it.
  static FT_GlyphSlot glyph(uint32_t code) {
    FT_Face face = F().face;
    if (F().fallback && FT_Get_Char_Index(face, code) == 0 && FT_Get_Char_Index(F().fallback, code) != 0)
      face = F().fallback;
    return FT_Load_Char(face, code, FT_LOAD_RENDER) == 0 ? face->glyph : nullptr;
  }

  int draw(const FT_GlyphSlot g, int x, int y, Rgb c) {
    for (unsigned row = 0; row < g->bitmap.rows; ++row) {
      for (unsigned col = 0; col < g->bitmap.width; ++col)
        blend(x + g->bitmap_left + int(col), y - g->bitmap_top + int(row), c, g->bitmap.buffer[row * g->bitmap.pitch + col]);
    }
    return x + int(g->advance.x >> 6);
  }

  static uint32_t decode(const std::string& s, size_t* i) {
    uint8_t c = uint8_t(s[*i]);
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t code = len == 1 ? c : c & (0x3F >> (len - 1));
    for (int j = 1; j < len && *i + j < s.size(); ++j) code = code << 6 | (uint8_t(s[*i + j]) & 0x3F);
    *i += len;
    return code;
  }

  std::vector<uint8_t>& px_;
  int w_, h_;
};

}  // namespace

bool drawDialogOverlay(std::vector<uint8_t>& rgba, int width, int height) {
  DialogView view = visibleDialog();
  if (view.title.empty() || width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4) return false;
  std::lock_guard g(F().lock);
  Canvas canvas(rgba, width, height);
  canvas.dim();
  int x0 = width / 12, y0 = height / 8, x1 = width - x0, y1 = height - y0;
  canvas.fill(x0 - 2, y0 - 2, x1 + 2, y1 + 2, kBorder);
  canvas.fill(x0, y0, x1, y1, kPanel);
  if (!ensureFace()) return true;  // the panel alone, without the font
  int pad = 14, y = y0 + pad + kTextSize;
  canvas.text(x0 + pad, y, view.title, kText, x1 - pad);
  y += kLinePitch + 6;
  bool list = view.list;
  for (size_t i = 0; i < view.lines.size() && y < y1 - kLinePitch * 2; ++i, y += kLinePitch) {
    bool focused = list && int(i) == view.selected;
    if (list) canvas.text(x0 + pad, y, (focused ? "▶ " : "") + view.lines[i], focused ? kFocus : kText, x1 - pad);
    else y = canvas.wrapped(x0 + pad, y, view.lines[i], kText, x1 - pad, y1 - kLinePitch * 2, kLinePitch);
  }
  int bx = x0 + pad, by = y1 - pad;
  for (size_t i = 0; i < view.buttons.size(); ++i) {
    bool focused = !list && int(i) == view.selected;
    bx = canvas.text(bx, by, view.buttons[i], focused ? kFocus : kText, x1 - pad) + 24;
  }
  return true;
}

}  // namespace platform::system
