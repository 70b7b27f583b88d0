// The engine's menu bases: vmenu, a cursor over items linked to their neighbours by direction and
// driven by the pad's pressed buttons; vmenu2d, which draws each item as a sprite on a 2D layer;
// vmenu3d, the base of menus that draw themselves.
#pragma once

#include <cstdint>

namespace vlib::graphics {
class v2dBase;
}
struct qmxVector;

namespace vlib {

constexpr std::uint32_t kMenuCircle = 0x2000;
constexpr std::uint32_t kMenuCross = 0x4000;
constexpr std::uint32_t kMenuUp = 0x10;
constexpr std::uint32_t kMenuDown = 0x40;
constexpr std::uint32_t kMenuLeft = 0x80;
constexpr std::uint32_t kMenuRight = 0x20;

// Per item the item numbers reached by left, right, up and down; -1 for no move.
struct vmenuLink {
  std::int32_t left, right, up, down;
};

class vmenu {
 public:
  vmenu() = default;
  virtual ~vmenu() = default;
  // Clears the frame flags; in state 1 takes one pad step. 1 in states 0, 1 and 2, else 0.
  virtual int Update();
  virtual int Draw() = 0;

  int UpdatePad();
  int GetCursor() const { return m_Cursor; }
  void SetCursor(int n);
  int GetState() const { return m_State; }
  void SetState(int state) { m_State = state; }
  int GetDecidedItem() const { return m_DecideItem; }
  int IsCancel() const { return m_Cancel; }

  std::int32_t m_State = 1;
  std::int32_t m_ItemNum = 0;
  std::int32_t m_Cursor = 0;
  const vmenuLink* m_Link = nullptr;
  std::uint8_t m_Decide = 0;
  std::uint8_t m_Cancel = 0;
  std::int32_t m_DecideItem = -1;
  std::uint8_t m_DecideTrig = 0;
  std::uint8_t m_CancelTrig = 0;
};

// A rectangle of floats: x, y, width, height (screen pixels or texels).
struct vmenuRect {
  float x, y, width, height;
};

class vmenu2d : public vmenu {
 public:
  int Draw() override;

  vlib::graphics::v2dBase* m_Layer = nullptr;
  const vmenuRect* m_ItemRect = nullptr;
  const float (*m_OnRect)[4] = nullptr;   // source corners while the item is current
  const float (*m_OffRect)[4] = nullptr;  // source corners otherwise
};

class vmenu3d : public vmenu {
 public:
  int Draw() override { return 1; }
  int IsDecided() const { return m_Decide; }
  // Camera of a self-drawing menu in the module's world: field of view, the full-screen viewport,
  // the clear colour (transparent black when null), and a view from the eye along +z turned about
  // the vertical axis by -yaw degrees, up +y.
  static void Project(const qmxVector* eye, const float* clearColour, float fieldOfView, float yawDegrees);
};

}  // namespace vlib
