// The battle's heads-up display: the road with the runner icons, the count-down, the pause window,
// the dim fade and the finish and result banners, queued as sprites of the display and pause
// sheets on a canvas (the battle's 2D frame in the module, a recorder in the tests).
#pragma once

#include "games/veilrunner/play/veil_battle.h"

enum class VeilSheet : int { Display, Pause };

// Rectangles are x, y, width, height in pixels (source rectangles in texels of the sheet).
class VeilCanvas {
 public:
  virtual ~VeilCanvas() = default;
  virtual void Clear() = 0;
  virtual void Sprite(VeilSheet sheet, const float* destination, const float* source, const float* colour,
                      int layer) = 0;
  virtual void Fill(const float* destination, const float* colour, int layer) = 0;
};

// The x of a runner icon at road position `position` (pixels).
int veilIconX(int position);
void veilDrawHud(const veil_btlMain& battle, VeilCanvas* canvas);
