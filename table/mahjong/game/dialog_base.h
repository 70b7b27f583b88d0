// The framed window every announcement of the mahjong table is painted in.
#pragma once

#include <cstdint>

#include "table/engine/draw/point_rect.h"
#include "table/engine/draw/rect_sprite.h"

class dialog_base {
 public:
  static constexpr uint32_t kFrameColour = 0xff4a241a;  // ABGR
  static constexpr int kBorder = 2;                     // pixels of white inside the frame

  explicit dialog_base(const IRect& frame) : frame(frame) {}
  virtual ~dialog_base() = default;
  dialog_base(const dialog_base&) = delete;
  dialog_base& operator=(const dialog_base&) = delete;

  virtual void DrawFrame();

  uint8_t visible = 1;
  IRect frame;  // pixels
  RectSprite box;
};
