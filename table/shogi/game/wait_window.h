// The window shown while the link to the other console closes: it counts the vertical blanks the
// ad-hoc manager spends leaving and shows itself once that has taken longer than a second, over a
// veil on whatever the scene drew.
#pragma once

#include <memory>

#include "table/engine/draw/rect_sprite.h"
#include "table/engine/scenes/scene_text.h"

namespace shogi {

class WaitWindow {
 public:
  static constexpr int kShowAfterFrames = 60;  // vertical blanks of leaving before it shows

  WaitWindow();
  // One frame: counts while the manager is leaving, and starts again from 0 otherwise.
  void Count(bool leaving);
  bool Due() const { return count_ > kShowAfterFrames; }
  void Draw();

 private:
  std::unique_ptr<SceneText> text_;
  RectSprite box_;
  int count_ = 0;  // vertical blanks the manager has been leaving
};

}  // namespace shogi
