// The engine's menu bases.
#include "engine/kit/vmenu.h"

#include <cmath>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dworld.h"
#include "engine/kit/kitgame.h"
#include "engine/system/vlibpad.h"

namespace vlib {

// The four flags last for one update, but m_DecideItem is left alone, so GetDecidedItem keeps the
// last choice until another is made.
int vmenu::Update() {
  m_Decide = m_Cancel = m_DecideTrig = m_CancelTrig = 0;
  if (m_State == 1) return UpdatePad();
  return m_State == 0 || m_State == 2 ? 1 : 0;
}

int vmenu::UpdatePad() {
  vlibPadPublished pad{};
  if (!vlibPadRead(&pad)) return 1;
  const std::uint32_t pressed = pad.pressed;
  // Without a link table, or with the cursor outside the items, there is no link: directions do
  // nothing, while circle and cross still work.
  const vmenuLink* link = m_Link != nullptr && m_Cursor >= 0 && m_Cursor < m_ItemNum ? &m_Link[m_Cursor] : nullptr;
  int target = -1;
  // One action a step: circle beats cross, cross beats directions, and up, down, left, right are
  // tried in that order.
  if (pressed & kMenuCircle) {
    m_Decide = 1;
    m_DecideItem = m_Cursor;
  } else if (pressed & kMenuCross) {
    m_Cancel = 1;
  } else if (link != nullptr) {
    if (pressed & kMenuUp) target = link->up;
    else if (pressed & kMenuDown) target = link->down;
    else if (pressed & kMenuLeft) target = link->left;
    else if (pressed & kMenuRight) target = link->right;
  }
  if (target != -1) m_Cursor = target;
  // Independent of that ranking: with circle and cross together, m_Cancel stays 0 but both Trig
  // flags are set.
  if (pressed & kMenuCircle) m_DecideTrig = 1;
  if (pressed & kMenuCross) m_CancelTrig = 1;
  return 1;
}

// A number at or beyond m_ItemNum leaves the cursor where it was.
void vmenu::SetCursor(int n) {
  if (n < m_ItemNum) m_Cursor = n;
}

// The three rectangle arrays must each hold m_ItemNum entries. Clearing first keeps the previous
// call's sprites from piling up.
int vmenu2d::Draw() {
  if (m_Layer == nullptr) return 1;
  m_Layer->ClearSprites();
  static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (int i = 0; i < m_ItemNum; ++i) {
    const vmenuRect& r = m_ItemRect[i];
    const float rect[4] = {r.x, r.y, r.width, r.height};
    m_Layer->DrawSpriteAt(rect, i == m_Cursor ? m_OnRect[i] : m_OffRect[i], 0, kWhite, 0);
  }
  return 1;
}

void vmenu3d::Project(const qmxVector* eye, const float* clearColour, float fieldOfView, float yawDegrees) {
  vlib::graphics::v3dWorld* world = kitWorld();
  if (world == nullptr || world->GetCamera() == nullptr) return;
  vlib::graphics::v3dCamera* camera = world->GetCamera();
  camera->SetFieldOfView(fieldOfView);
  camera->SetViewport(0, 0, 480, 272);
  static const float kClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const float* c = clearColour != nullptr ? clearColour : kClear;
  world->SetClearColor(c[0], c[1], c[2], c[3]);
  // Degrees to radians with the sign turned: a yaw of 90 gives -pi/2, a view along -x.
  const float angle = -yawDegrees * 2.0f * float(M_PI) / 360.0f;
  const qmxVector direction = {std::sin(angle), 0.0f, std::cos(angle), 0.0f};
  const qmxVector up = {0.0f, 1.0f, 0.0f, 0.0f};
  camera->SetEyeDirection(eye, &direction, &up);
}

}  // namespace vlib
