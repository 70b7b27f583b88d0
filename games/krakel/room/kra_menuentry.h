// The room lobby: five member cells, the host's kick window and start decision, the clients'
// wait, and the start agreed through the host's state byte in the member blocks; it ends with
// every console in the layer's game mode, or with an exit reason's message. Sounds as on the
// room rule screen.
#pragma once

#include <cstdint>

#include "engine/net/vnet.h"
#include "games/krakel/room/room_intake.h"
#include "games/krakel/room/room_screen.h"

namespace vlib::graphics {
class v3dWorld;
}  // namespace vlib::graphics

constexpr int kRoomHostStartFrames = 12;   // frames from seeing the host's decision to the host's start request
constexpr int kRoomClientStartFrames = 24;  // the same for a client, so that the host asks first
constexpr int kRoomTimeOutFrames = 300;    // frames a start request may wait for game mode
constexpr int kRoomStartFadeFrames = 10;
constexpr int kRoomDecideWaitFrames = 30;  // frames the closed room waits before the decision window
constexpr int kRoomLeaveFrames = 60;       // frames of the lobby's pause before it slides out

// Reasons a lobby ends without a game, each with its message.
enum RoomExitReason { kRoomKicked = 1, kRoomHostLost = 2, kRoomFull = 3, kRoomTimeOut = 4, kRoomClosed = 5 };

class kra_menuEntry : public RoomMenuScreen {
 public:
  // `role` 1 host (opens the room with `ante`), 0 client (joined through the search).
  void Init(vlib::graphics::v3dWorld* world, int ante, int role, void (*frame)(void*), void* frameContext);
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  // Members when game mode was reached, else 0.
  int GetMemberNum() const { return m_DispMemberMax; }
  // The per-frame exchange: start counting, member count, own block, member blocks, game mode.
  void UpdateVsItemNet();
  // The names the five cells show this frame.
  void CellNames(char shown[kRoomMaxMembers][kRoomShownBytes]) const;

  int m_Role = 1;
  int m_Ante = 0;
  int m_Mode = 0;     // 0 member grid (host), 1 buttons, 2 start decision
  int m_Button = 0;   // 0 start, 1 leave
  int m_KickCol = 0, m_KickRow = 0;
  int m_WinMode = 0;  // 0 none, 1 kick window, 2 decision window
  int m_MyState = 0;  // this console's state byte: 1 the host has decided
  int m_HostState = 0;
  int m_StartCount = 0;  // frames since the host's state byte was seen
  int m_StartRequested = 0;
  int m_StartFade = 0, m_StartFadeCount = 0;
  int m_TimeOutCount = 0;
  int m_MemberNum = 0, m_PrevMemberNum = 0, m_DispMemberMax = 0;
  int m_MyIndex = 0;
  int m_RoomLimit = kRoomMaxMembers;
  int m_DecideWait = 0;
  int m_LeaveCount = 0;
  int m_ExitReason = 0;
  int m_NoNet = 0;
  int m_HostDown = 0;  // the layer reported a failure (its end code)
  float m_GlowA = 1.0f, m_GlowADir = -1.0f, m_GlowB = 1.0f, m_GlowBDir = -1.0f;
  vnetMemberName m_MemberTable[kVnetMaxMembers] = {};
  const std::uint8_t* m_Blocks[kRoomMaxMembers] = {};

 private:
  void CheckExits();
  void ActiveStep();
  void GridStep();
  void ButtonStep();
  void KickWinUpdate();
  void DecisionStep();
  void ReopenRoom();
  int KickCell() const { return m_KickCol + 3 * m_KickRow; }
  void DrawCells() const;
  void DrawWindows() const;
};
