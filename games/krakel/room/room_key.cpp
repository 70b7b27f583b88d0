// The room screens' pad step; see room_key.h.
#include "games/krakel/room/room_key.h"

#include <algorithm>

#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_title.h"

namespace {

// Turns the pad's buttons into one-frame events: a direction fires when m_RepeatCount reaches its
// stage's delay, and the stage then advances until it stays at the last one.
constexpr int kRepeatDelay[3] = {0, 15, 3};  // frames waited before each stage's step

// Up held with right stays up, so adding right does not restart the repeat.
int HeldDirection(std::uint32_t held) {
  if (held & kMenuPadUp) return kRoomKeyUp;
  if (held & kMenuPadDown) return kRoomKeyDown;
  if (held & kMenuPadLeft) return kRoomKeyLeft;
  if (held & kMenuPadRight) return kRoomKeyRight;
  return 0;
}

}  // namespace

void RoomKey::UpdateKey(std::uint32_t held, std::uint32_t pressed) {
  m_KeyDir = m_KeyDecide = m_KeyCancel = 0;
  const int previous = m_KeyHeld;
  m_KeyHeld = HeldDirection(held);
  // A release counts as a change too, so tapping the same direction again fires at once.
  if (m_KeyHeld != previous) m_RepeatCount = m_RepeatStage = 0;
  if (m_KeyHeld != 0) {
    if (m_RepeatCount >= kRepeatDelay[m_RepeatStage]) {
      m_RepeatStage = std::min(m_RepeatStage + 1, 2);
      m_RepeatCount = 0;
      m_KeyDir = m_KeyHeld;
    } else {
      ++m_RepeatCount;
    }
  }
  if (pressed & kMenuPadCircle) m_KeyDecide = 1;
  else if (pressed & kMenuPadCross) m_KeyCancel = 1;
}
