// The yes/no dialog: a window of nine frame pieces with two rows, a highlight bar on the current
// row and two captions, all cut from the picture "YN_part". The engine menu base gives its cursor,
// pad step and decided item; the caller sets two items and their links before Init, then runs
// Update, Draw and a world frame until m_Done, and reads the decided item (0 the top row).
#pragma once

#include <cstdint>

#include "engine/kit/vmenu.h"

namespace vlib::graphics {
class v2dBase;
class v3dWorld;
}  // namespace vlib::graphics

// Item 0 {0, 0, 1, 1} and item 1 {1, 1, 0, 0}: up and down switch rows, left and right keep them.
extern const vlib::vmenuLink kMenuYNLinks[2];

class kra_menuYN : public vlib::vmenu3d {
 public:
  int Init(vlib::graphics::v3dWorld* world);
  // State 0 ignores the pad for the first frame; circle in state 1 decides; m_Done one update later.
  int Update() override;
  int Draw() override;
  int Term();

  vlib::graphics::v3dWorld* m_World = nullptr;
  void* m_Object = nullptr;  // nothing sets it
  vlib::graphics::v2dBase* m_Layer = nullptr;
  std::int32_t m_TextureId = 0;  // "YN_part" in the texture registry
  std::uint8_t m_Done = 0;
};
