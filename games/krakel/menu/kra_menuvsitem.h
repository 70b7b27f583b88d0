// The item settings of a versus room: the host sets how many items of each of the eleven kinds
// the battles give out (at most 9 of a kind, 20 in all), or turns items off; the clients watch and
// may leave with cross. The host leaves with L, back to the rule screen it came from with L. Every console takes the screen's input from member 0's pad record of the
// same lock-step frame, so every copy of the settings stays the same; the ready byte (byte 2 of
// each member block) lets the consoles enter game mode together and leave together. The settings
// reach the battle set-up record only when the screen ends.
#pragma once

#include <cstdint>
#include <memory>

#include "games/krakel/menu/kra_menuroom.h"
#include "games/krakel/menu/kra_menuvsitem_sheet.h"

class kra_menu;

namespace vlib::graphics {
class v3dLight;
class v3dModel;
}  // namespace vlib::graphics

constexpr int kVsItemKinds = 11;           // kinds 0..10, in rows of 4, 4 and 3
constexpr int kVsItemBudget = 20;          // items the counts may give out in all
constexpr int kVsItemMaxCount = 9;         // items of one kind at most
constexpr int kVsItemEntranceFrames = 60;  // frames the entrance lasts at least
constexpr int kVsItemLeaveWaitFrames = 60; // frames the exit waits for the others' ready bytes
constexpr int kVsItemGuideKind = 9;        // the title header shown

// Where the grid's cursor may stand: row 0..2, column 0..3 (row 2 has columns 0..2).
int VsItemLastColumn(int row);
int VsItemLastRow(int column);

class kra_menuVsItem : public RoomScreen {
 public:
  // `netRole` -1 no room (the screen takes the local pad), 0 client, 1 host; `frame` renders one
  // world frame while the models load.
  void Init(vlib::graphics::v3dWorld* world, int netRole, void (*frame)(void*) = nullptr, void* frameContext = nullptr);
  // One frame; 1 when it was cut short by a missing or stale member block.
  int Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  // The settings from the battle set-up record, as far as the 20 free items reach.
  void GetItem();
  // The own ready byte out, every member's in (an absent or foreign value reads as not ready).
  int UpdateVsItemNet();
  int IsProceed() const { return m_Proceed; }
  int Kind() const { return m_CursorRow * 4 + m_CursorCol; }

  int m_NetRole = -1;
  std::unique_ptr<kra_window> m_Window;  // shown to clients, (120, 68, 240, 136)
  int m_Mode = 0;  // 0 item mode, 1 grid, 2 one count
  int m_ItemSelect = 0;
  int m_ItemCount[kVsItemKinds] = {};
  int m_ItemRest = kVsItemBudget;
  int m_CursorRow = 0, m_CursorCol = 0;
  int m_MyReady = 0;
  int m_Ready[kRoomMaxMembers] = {};
  int m_MemberNum = 0;
  int m_GameStarted = 0;
  int m_LeaveWait = 0;   // frames
  int m_SlideCount = 0;  // frames of the entrance so far
  int m_Proceed = 0;
  float m_Blink = 1.0f, m_BlinkDir = -1.0f;
  int m_PadDir = 0;  // the direction fired this frame: 1 up, 2 down, 4 left, 8 right, 0 none
  int m_DecidePush = 0, m_CancelPush = 0, m_StartPush = 0;
  int m_GuideAnim[2] = {};

 private:
  void PadStep(std::uint32_t held, std::uint32_t pressed);
  void Leave(int proceed);
  void Exit(int elapsed);
  void ModeSelect();
  void ModeGrid();
  void ModeCount();
  void Move();
  void BoxMotion(bool play);
  void DrawPlates() const;
  void DrawLabels() const;
  void DrawRest() const;
  void Piece(int texture, const float destination[4], const float source[4], const float colour[4], int order,
             int flags = 0) const;

  vlib::graphics::v3dModel* m_ItemBoxes[kVsItemKinds] = {};
  vlib::graphics::v3dLight* m_BoxLight = nullptr;
  MenuBackdrop m_Background;
  void (*m_Frame)(void*) = nullptr;
  void* m_FrameContext = nullptr;
};

// The run loop's use of the screen: its settings in the log, back to the versus rule screen when
// it proceeded (game mode ended), else out of the room.
void VsItemDecide(kra_menu& menu, const kra_menuVsItem& screen);
