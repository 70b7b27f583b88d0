// The three room screens of versus play between consoles: the host's room rule (normal or ante
// battle and the ante level), the joining console's room search, and the lobby where host and
// clients gather until the host starts and every console enters the layer's game mode. They talk
// to the layer through gRoomPort (room_link.h). Sounds are recorded as the last one asked for:
// 1 decide, 2 cancel or refusal, 3 cursor.
#pragma once

#include <cstdint>

#include "engine/net/vnet.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_title.h"
#include "games/krakel/menu/room_link.h"

class kra_menu;

namespace vlib::graphics {
class v2dBase;
class v3dWorld;
}  // namespace vlib::graphics

constexpr int kRoomMsgFrames = 10;        // frames the overlay darkens before a message shows
constexpr int kRoomHostStartFrames = 12;  // frames from the host's decision to its start request
constexpr int kRoomClientStartFrames = 24;
constexpr int kRoomTimeOutFrames = 300;   // frames a start request may wait for game mode
constexpr int kRoomStartFadeFrames = 10;
constexpr int kRoomDecideWaitFrames = 30;  // frames the closed room waits before the decision window
constexpr int kRoomLeaveFrames = 60;       // frames of the lobby's pause before it slides out

// The room screens' pad step: up/down and left/right, each repeating a held direction at once,
// 16 frames later, then every 4 frames.
struct RoomKeys {
  int vertical = 0, horizontal = 0;  // -1 up or left, +1 down or right, 0 none this frame
  void Step(std::uint32_t held);

 private:
  MenuPadRepeat v_, h_;
};

// The two alpha oscillators of the lobby: rise by 0.1 to 1.0, fall by 0.05 to 0.4.
void RoomGlowStep(float& value, float& direction);

// What the three screens share: the layer, the entrance and exit slides and the pad step.
class RoomScreen {
 public:
  void SetOwner(const std::int32_t* textureIds) { owner_ = textureIds; }
  int IsDecide() const { return m_Decide; }

  int m_Phase = 0;  // 0 entering, 1 active, 2 leaving
  int m_Decide = 0;
  int m_Done = 0;
  int m_LeaveArmed = 0;
  int m_Sound = 0;
  int m_MsgCount = 0;  // frames of the overlay, held at 10
  int m_MsgKind = 0;   // message shown
  float m_Slide = kMenuGuideOut;  // pixels
  float m_SlideSpeed = kMenuSlideSpeed;

 protected:
  void Open(vlib::graphics::v3dWorld* world, const char* captionUtf8);
  void Close();
  // True once the slide has brought the guide items in (or out).
  bool SlideIn(int elapsed) { return MenuSlide(m_Slide, m_SlideSpeed, 0.0f, elapsed); }
  bool SlideOut(int elapsed) { return MenuSlide(m_Slide, m_SlideSpeed, kMenuGuideOut, elapsed); }
  // Counts the overlay's frames; true once it had already reached 10 (held there).
  bool MsgReady();
  // Draws the black overlay and the centred message lines in the window (none: no window).
  void DrawMessage(const char* const linesUtf8[], int lines, int firstY) const;
  void Text(const char* utf8, float x, float y, const float colour[4]) const;
  void Plate(float x, float y, float w, float h, bool lit, float alpha = 1.0f) const;

  vlib::graphics::v3dWorld* world_ = nullptr;
  vlib::graphics::v2dBase* layer_ = nullptr;
  const std::int32_t* owner_ = nullptr;
  RoomKeys keys_;
};

// The host's room rule: normal or ante battle, the ante level, then a confirm step. An ante room
// needs accessories worth at least its level, checked on the rule choice and again on accept
// (the level can still change in the confirm step).
class kra_menuEntryRule : public RoomScreen {
 public:
  void Init(vlib::graphics::v3dWorld* world);
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term() { Close(); }
  // The room's ante word: 0 normal battle, else the level 1..3.
  int GetAnte() const { return m_Rule == 0 ? 0 : m_AnteCursor + 1; }
  // 1 (and the message raised) when the chosen level asks more than the accessories are worth.
  int CheckForAnteBattle();

  int m_SubMode = 0;  // 0 rule choice, 1 confirm
  int m_Rule = 0;     // 0 normal battle, 1 ante battle
  int m_AnteCursor = 0;
  int m_Confirm = 0;  // 0 accept, 1 leave
  int m_NoGood = 0;   // the worth check failed; the message is up until circle

 private:
  void RuleStep(std::uint32_t pressed);
  void ConfirmStep(std::uint32_t pressed);
};

// The joining console's room search: up to five rooms that hosts nearby advertise; circle asks to
// join the room under the cursor (after the worth check for an ante room), cross leaves.
class kra_menuSearch : public RoomScreen {
 public:
  // Starts the link as a client unless `netActive`; m_NoNet when it does not come up.
  void Init(vlib::graphics::v3dWorld* world, int netActive);
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term() { Close(); }
  int GetRoom() const { return m_RoomAnte; }
  int CheckForAnteBattle();
  // The rooms the layer lists, the pending join request, the layer's update.
  void UpdateVsItemNet();

  int m_Cursor = 0;
  int m_Joined = 0;  // the list is frozen and no longer drawn
  int m_ListCount = 0;  // rooms listed (when the join was accepted, once joined)
  int m_RoomAnte = 0;
  int m_JoinState = 0;  // 0 browsing, 1 not enough accessories, 2 join refused, 3 join pending
  int m_NoNet = 0;
  int m_HostDown = 0;  // the layer reported a failure
  RoomRow m_Rows[kRoomListRows] = {};

 private:
  void ItemSelect(std::uint32_t pressed);
};

// Reasons a lobby ends without a game, each with its message.
enum RoomExitReason { kRoomKicked = 1, kRoomHostLost = 2, kRoomFull = 3, kRoomTimeOut = 4, kRoomClosed = 5 };

// The lobby: five member cells, the host's kick window and start decision, the clients' wait,
// and the agreed start through the host's state byte.
class kra_menuEntry : public RoomScreen {
 public:
  // `role` 1 host (opens the room with `ante`), 0 client (joined through the search).
  void Init(vlib::graphics::v3dWorld* world, int ante, int role);
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  // Members when game mode was reached, else 0.
  int GetMemberNum() const { return m_DispMemberMax; }
  RoomHandOver HandOver() const { return {m_DispMemberMax, m_Ante, m_MyIndex, m_Seed}; }
  // The per-frame exchange: start counting, member count, own block, member blocks, game mode.
  void UpdateVsItemNet();
  // The names the five cells show this frame.
  void CellNames(char shown[kRoomMaxMembers][kRoomNameBytes + 4]) const;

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
  int m_HostDown = 0;
  std::uint32_t m_Seed = 0;
  float m_GlowA = 1.0f, m_GlowADir = -1.0f, m_GlowB = 1.0f, m_GlowBDir = -1.0f;
  vnetMemberName m_MemberTable[kVnetMaxMembers] = {};
  const std::uint8_t* m_Blocks[kRoomMaxMembers] = {};

 private:
  void CheckExits();
  void ActiveStep(std::uint32_t pressed);
  void GridStep(std::uint32_t pressed);
  void ButtonStep(std::uint32_t pressed);
  void KickWinUpdate(std::uint32_t pressed);
  void DecisionStep(std::uint32_t pressed);
  void ReopenRoom();
  void DrawCells() const;
};

// The run loops' decisions: the next state and context words after each screen, the link ended
// on every way back (which returns a "MULTI PLAY" start to the launcher).
void RoomRuleDecide(kra_menu& menu, bool decided, int ante);
void RoomSearchDecide(kra_menu& menu, const kra_menuSearch& search);
void RoomEntryDecide(kra_menu& menu, const kra_menuEntry& lobby);
