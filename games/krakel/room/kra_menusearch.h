// The joining console's room search: up to five rooms that hosts nearby advertise (host name,
// rule, ante level, members); circle asks to join the room under the cursor, after the worth
// check for an ante room; cross leaves. Sounds as on the room rule screen.
#pragma once

#include <cstdint>

#include "games/krakel/room/room_intake.h"
#include "games/krakel/room/room_screen.h"

namespace vlib::graphics {
class v3dWorld;
}  // namespace vlib::graphics

class kra_menuSearch : public RoomMenuScreen {
 public:
  // Starts the link as a client unless `netActive`; m_NoNet when it does not come up.
  void Init(vlib::graphics::v3dWorld* world, int netActive, void (*frame)(void*), void* frameContext);
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  // The joined room's ante word (0 normal battle).
  int GetRoom() const { return m_RoomAnte; }
  // 1 when the room under the cursor cannot be joined: its ante asks more than the accessories
  // are worth (message 1), or a refusal is still shown; else the join request is pending.
  int CheckForAnteBattle();
  // The rooms the layer lists (unless joined), the pending join request, the layer's update.
  void UpdateVsItemNet();

  int m_Cursor = 0;
  int m_Joined = 0;     // the list is frozen and no longer drawn
  int m_ListCount = 0;  // rooms listed (once joined, as at the join)
  int m_RoomAnte = 0;
  int m_JoinState = 0;  // 0 browsing, 1 not enough accessories, 2 join refused, 3 join pending
  int m_NoNet = 0;
  int m_HostDown = 0;  // the layer reported a failure (its end code)
  RoomRow m_Rows[kRoomListRows] = {};

 private:
  void ItemSelect();
  void Join();
  void DrawRow(int r) const;
  void DrawFrame() const;
};
