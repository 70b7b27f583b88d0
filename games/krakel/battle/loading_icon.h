// The loading indicator over a world while archives load: a black plate, two caption parts that
// nudge right and settle back, and a pulsing icon, from the picture "lo_parts01" of the loading
// archive. Whoever waits on loads owns one: Initialize, then Update and Draw once a frame while
// the loads are pending, then Terminate (or Release where it is known to be initialised).
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v2dBase;
class v3dWorld;
}  // namespace vlib::graphics

struct LoadingIcon {
  vlib::graphics::v3dWorld* world = nullptr;  // not retained
  std::int32_t texture = 0;                   // registry index; 0: none
  vlib::graphics::v2dBase* layer = nullptr;
  std::int32_t slide = 0;  // 0..36 in steps of 2, a step a frame
  std::int32_t pulse = 0;  // 0..22 in steps of 2, a step a frame

  int Initialize(vlib::graphics::v3dWorld* owner);
  int Update();
  void Draw();
  void Terminate();
  void Release();
};

// Pixels the caption parts lie right of their place at slide count `slide`.
int LoadingIconCaptionShift(int slide);
