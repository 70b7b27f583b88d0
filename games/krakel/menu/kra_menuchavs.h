// The versus character select of a room: every console's player builds a lineup of five different
// colours, one character for each battle of the series, from a grid of the heroes over the plain
// characters, confirms it and waits for every member. Each console takes its own pad; the consoles
// meet only through their member blocks (byte 2 the ready byte, bytes 26..30 the lineup). Once a
// console has seen every member ready, it keeps testing for 31 more frames and decides on the
// 32nd; a member withdrawing meanwhile sends every console that had latched back to not ready.
#pragma once

#include <cstdint>
#include <memory>

#include "games/krakel/menu/kra_menucha.h"
#include "games/krakel/menu/kra_menuroom.h"

class kra_menu;
namespace vlib::graphics {
class v3dLight;
class v3dModel;
}  // namespace vlib::graphics

constexpr int kChaVsColumns = 5;      // red, blue, yellow, green, pink from the left
constexpr int kChaVsRows = 2;         // 0 heroes, 1 plain characters
constexpr int kChaVsPicks = 5;        // battles of a lineup
constexpr int kChaVsLatchFrames = 32;  // frames from the all-ready latch to the decision
constexpr int kChaVsRipples = 3;
constexpr int kChaVsRippleCycle = 70;  // frames of a ripple's cycle
constexpr int kChaVsGridNext = 3;     // m_Next while the cursor is in the grid

// One expanding ripple of the cursor frame.
struct cur_status {
  int count = 0;                             // frames
  float dx = 0, dy = 0, dw = 0, dh = 0;      // pixels added to the frame's rectangle
  float alpha = 1.0f;
};
// Ripple `r` one frame on: it grows and fades from its start frame (10, 30 or 50) and restarts at
// frame 70.
void ChaVsRippleStep(cur_status& ripple, int r);

// The character id of a pick: code 1..5 (colour position + 1), taken from row 0 (hero) or 1.
int ChaVsPickId(int code, int row);

class kra_menuChaVs : public RoomScreen {
 public:
  // With a world and `frame` (one world frame while a model loads) the backdrop stands behind the
  // grid in light 3 of the character selects' ten light sets; a model that does not load ends the
  // program with status 1.
  void Init(vlib::graphics::v3dWorld* world, void (*frame)(void*) = nullptr, void* frameContext = nullptr);
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();

  int GetChara() const { return m_Select[m_Row]; }
  int GetMode() const { return 3; }
  int GetNext() const { return m_Decide ? 0 : m_Next; }
  // Picks made, 0..5.
  int Picks() const { return m_PickCount + (m_PickCode[kChaVsPicks - 1] != 0 ? 1 : 0); }

  int m_State = 0;  // 0 intro, 1 input, 4 exit
  int m_Confirm = 0;  // 0 none, 1 the confirm box, 2 the ready wait
  int m_Column = 0, m_Row = 0;
  int m_Select[kChaVsRows] = {};
  int m_ButtonArea = 0;
  int m_Next = kChaVsGridNext;  // on the buttons: 0 ready, 1 leave
  int m_HeroSlot[kChaVsColumns] = {};  // by base id: -1 unlocked, else the base id
  std::uint8_t m_PickCode[kChaVsPicks] = {}, m_PickRow[kChaVsPicks] = {};
  int m_PickCount = 0;  // 0..4, held at 4 once the fifth pick is made
  std::uint8_t m_LineupBytes[kChaVsPicks] = {};
  std::uint8_t m_Ready = 0;
  int m_MemberCount = 0;
  std::uint8_t m_MemberReady[kRoomMaxMembers] = {};
  std::uint8_t m_MemberLineup[kRoomMaxMembers][kChaVsPicks] = {};
  int m_AllReady = 0, m_AllReadyCount = 0;
  int m_WaitWindow = 0;
  std::unique_ptr<kra_window> m_MessageWindow;  // the ready wait's window, (120, 68, 240, 136)
  int m_ExitStarted = 0;
  cur_status m_Ripple[kChaVsRipples];
  int m_AnimAcc = 0, m_AnimFrame = 0;  // the guide items' animation counter and frame
  vlib::graphics::v3dModel* m_Back = nullptr;  // the backdrop, looping its motion
  vlib::graphics::v3dLight* m_Light[kChaLightSets] = {};

 private:
  void BuildScene(void (*frame)(void*), void* frameContext);
  void Exchange();
  void ReadyCheck();
  void Input(int vertical, int horizontal, bool circle, bool cross);
  void GridInput(int vertical, int horizontal, bool circle, bool cross);
  void ButtonInput(int vertical, int horizontal, bool circle, bool cross);
  void Pick();
  void RemoveLast();
  void ToButtons();
  void ToGrid(int column);
  void Exit(int elapsed);
  void Piece(const SheetPiece& from, float x, float y, float w, float h, const float colour[4]) const;
  void DrawGrid() const;
  void DrawPicks() const;
  void DrawButtons() const;
};

// The run loop's use of the screen: the lineup traced for every member; decided, on to the wager
// (a room with one) or the series; otherwise the room is left.
void ChaVsDecide(kra_menu& menu, const kra_menuChaVs& screen);
