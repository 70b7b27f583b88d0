// The versus rule screen of a room: the host turns the stage carousel and sets the match rules,
// the clients watch and may leave. Every console takes the screen's input from member 0's pad
// record of the same lock-step frame, so all of them show the same cursor and values; the input
// counts only while every member reports ready, in game mode, with every block fresh. The stage
// travels in byte 3 of each console's block, the ready state in byte 2.
#pragma once

#include <cstdint>
#include <memory>

#include "games/krakel/menu/kra_menuroom.h"

class kra_menu;

constexpr int kVsRulePanels = 16;      // stages 0..14 and the random panel
constexpr int kVsRuleRandom = 15;
constexpr int kVsRuleSlots = 5;        // carousel slots: previous, selected, two shown, next
constexpr int kVsRuleRows = 7;         // wins, time, shuffle, pressure, revenants, wager, quit
constexpr int kVsRuleQuitRow = 6;
constexpr int kVsRuleTurnCalls = 31;   // frames of a carousel turn, the last one finishing it
constexpr int kVsRuleMoveFrames = 50;  // frames the entrance and the exit take at least
constexpr int kVsRuleExitWaitFrames = 60;  // frames the exit waits for the others' ready bytes

namespace vlib::graphics {
class v3dLight;
class v3dModel;
}  // namespace vlib::graphics

// The ticker's caption (UTF-8) of stage panel 0..15 and of rule row 0..6; a number outside the
// range gives the nearest one's.
const char* VsRulePanelCaption(int panel);
const char* VsRuleRowCaption(int row);

class kra_menuVsRule : public RoomScreen {
 public:
  // `netRole` 1 host, 0 client; `ante` the room's wager word 0..3. With a world (and `frame`,
  // which renders one world frame while a model loads) the carousel's panels, titles and arrows
  // and the backdrop are built; a model that does not load ends the program with status 1.
  void Init(vlib::graphics::v3dWorld* world, int netRole, int ante, void (*frame)(void*) = nullptr,
            void* frameContext = nullptr);
  // One frame (the local pad is not used: the input comes through the pad records). 1 when the
  // frame was cut short by a missing or stale block.
  int Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();

  int GetNext() const { return m_Next; }
  // The selected stage; the random panel draws 0..14 at every call until the screen leaves,
  // after which the stage sent in byte 3 stays.
  int GetStageNum();
  int GetWins() const { return m_RuleSetting[0] + 1; }
  int GetTime() const { return m_RuleSetting[1]; }
  int GetShuffle() const { return m_RuleSetting[2]; }
  int GetPressure() const { return m_RuleSetting[3]; }
  int GetRevenant() const { return m_RuleSetting[4]; }
  // The highest value of rule row `row` 0..4 with the room's member count.
  int RowMax(int row) const;

  int m_Slot[kVsRuleSlots] = {};
  int m_Select = 0;
  int m_Turning = 0, m_TurnDir = 0, m_TurnCount = 0;  // m_TurnDir 0 left, 1 right
  int m_Page = 0;  // 0 carousel, 1 rule list
  int m_RuleCursor = 0;
  int m_RuleSetting[kVsRuleRows - 1] = {};
  int m_Confirm = 0;
  int m_Next = 0;
  int m_NetRole = 0, m_Ante = 0;
  std::unique_ptr<kra_window> m_Window;  // a client's message, (120, 68, 240, 136)
  int m_MemberNum = 0;
  int m_Ready[kRoomMaxMembers] = {};
  int m_MyReady = 0;
  int m_GameStarted = 0;
  int m_ExitWait = 0;  // frames
  int m_Steps = 0;     // frames of the entrance or exit so far
  int m_Stage = 0;     // the stage last sent in byte 3
  int m_KeyEvent = 0;  // 1 up, 2 down, 4 left, 8 right in the frame whose key step ran
  int m_PadDecide = 0, m_PadCancel = 0, m_PadItem = 0;
  // Motion frames (60 a second) each panel, title and arrow is posed at; a panel's motion holds its
  // carousel places: hidden (1), selected (30), second (100), third (170), and the turns between.
  int m_PanelFrame[kVsRulePanels] = {}, m_TitleFrame[kVsRulePanels] = {}, m_ArrowFrame[2] = {31, 31};
  int m_PrevSelect = 0;
  int m_TitleEnter = 0;  // a panel has reached its place in the entrance: the title and arrows come
  int m_AnimAcc = 0, m_AnimFrame = 0;  // the guide items' animation counter and frame

 private:
  void BuildModels(void (*frame)(void*), void* frameContext);
  void PoseAll();
  void Lights();
  bool EnterModels();
  bool ExitModels();
  void TurnStart();
  void TurnStep();
  void PrepareExit();
  int ReadyCount() const;
  void UpdateNet();
  void UpdateKey();
  void Active();
  void Exit(int elapsed);
  void Carousel();
  void RuleList();
  void Leave(int decide, int next);
  void Rotate();
  void Picture(const SheetPiece& piece, float x, float y, float w, const float colour[4]) const;
  void DrawValue(int row, bool lit, float y, const float colour[4]) const;

  vlib::graphics::v3dModel* panels_[kVsRulePanels] = {};
  vlib::graphics::v3dModel* titles_[kVsRulePanels] = {};
  vlib::graphics::v3dModel* arrows_[2] = {};
  vlib::graphics::v3dModel* back_ = nullptr;
  vlib::graphics::v3dLight* lights_[3] = {};  // panels and titles, arrows, backdrop
};

// The run loop's use of the screen's getters: the rules into the menu context and on to the
// versus character select or the item settings, game mode ended; not decided, the room is left.
void VsRuleDecide(kra_menu& menu, kra_menuVsRule& screen);
