// The story's stage select: the stages of the chosen character's group as a deck of plates that
// turns left and right, the open ones up to the first uncleared stage, the boss plate once every
// hero of the second group has cleared the stage before it; the selected stage's best three scores
// and clear times beside it. The plates, their clear marks and titles and the deck's arrows are
// models posed at frames (60 a second) of their motions.
#pragma once

#include <cstdint>

#include "games/krakel/menu/menu_title.h"

namespace vlib::graphics {
class v2dBase;
class v3dLight;
class v3dModel;
class v3dWorld;
}  // namespace vlib::graphics

constexpr int kStageRing = 5;       // slots of the deck; slot 1 is the selected plate
constexpr int kStagePlatesMax = 10;
constexpr int kStageRows = 3;       // best-three rows

// The icon of a best-three row's character: 5 for none (and anything outside the characters).
int StageIconOf(int chara);
// A best-three row's score as shown: capped at 999999, not below 0.
int StageShownScore(std::int32_t score);
// A clear time (sixtieths of a second) as shown minutes and seconds: 99:59 at most, 00:00 below 0.
void StageShownTime(std::int32_t time, int& minutes, int& seconds);

class kra_menuStage {
 public:
  void SetOwner(const std::int32_t* textureIds) { owner_ = textureIds; }
  // With a world (and `frame`, which renders one world frame while a model loads) it builds the
  // deck's models, lights and backdrop; a model that does not load ends the program with status 1.
  void Init(vlib::graphics::v3dWorld* world, int chara, void (*frame)(void*) = nullptr, void* frameContext = nullptr);
  // One update after `elapsed` vertical blanks.
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  int IsDecide() const { return m_Decided; }
  int GetStage() const { return m_StageOffset + m_Select; }

  int m_CharaGroup = 0, m_Chara = 0, m_StageOffset = 0;
  int m_PlateNum = 5, m_OpenNum = 1;
  bool m_Cleared[kStagePlatesMax] = {};
  int m_Ring[kStageRing] = {};
  int m_Select = 0;
  int m_ScrollDir = 0;        // 0 left, 1 right
  int m_Scrolling = 0;        // 1 while a turn of the deck plays
  // Motion frames (60 a second) each plate (with its clear mark), title and arrow is posed at, and
  // where each deck slot's plate is headed in the step that plays (-1 none).
  int m_PlateFrame[kStagePlatesMax] = {}, m_TitleFrame[kStagePlatesMax] = {}, m_CursorFrame[2] = {};
  int m_SlotTarget[kStageRing] = {-1, -1, -1, -1, -1};
  int m_BoxOpen = 0;
  int m_Phase = 0;            // 0 entrance, 1 selecting, 2 decided, 3 leaving
  int m_ExitWait = 0;
  int m_Decided = 0, m_Done = 0;
  float m_Slide[4] = {216, 248, 280, 248};  // pixels: guide items, score window, time window, panel
  float m_SlideSpeed[4] = {12, 12, 12, 12};
  int m_ScoreChara[kStageRows] = {}, m_TimeChara[kStageRows] = {};
  std::int32_t m_Score[kStageRows] = {}, m_Time[kStageRows] = {};
  int m_Sound = 0;  // the last sound effect asked for: 1 decide, 2 cancel, 3 turn, 5 locked
  int m_GuideAcc = 0, m_GuideFrame = 0;  // the title header's animation counter and frame

 private:
  bool OpenPlates();
  void LoadRows();
  void Caption(int plate);
  void BuildModels(void (*frame)(void*), void* frameContext);
  void PosePlate(int plate);
  void PoseTitle(int plate);
  void PoseCursor(int arrow);
  bool PlayTo(int& frame, int to, int elapsed);
  bool PlaySlots(int elapsed);
  bool Entrance(int elapsed);
  bool Exit(int elapsed);
  void ExitSetUp();
  void IdleArrows();
  void StartTurn(int dir);
  void EndTurn();
  void Select(std::uint32_t pressed, int step, int elapsed);
  bool SlideAll(const float to[4], int elapsed);
  bool SlideOut(int elapsed);
  void DrawWindow(float x, float top) const;
  void DrawRows(float x, int top, const std::int32_t* values, const int* charas, bool times) const;
  void DrawPanel() const;

  vlib::graphics::v3dWorld* world_ = nullptr;
  vlib::graphics::v2dBase* layer_ = nullptr;
  vlib::graphics::v3dModel* plates_[kStagePlatesMax] = {};
  vlib::graphics::v3dModel* marks_[kStagePlatesMax] = {};
  vlib::graphics::v3dModel* titles_[kStagePlatesMax] = {};
  vlib::graphics::v3dModel* cursors_[2] = {};
  vlib::graphics::v3dModel* back_ = nullptr;
  vlib::graphics::v3dLight* lights_[3] = {};
  bool markShown_[kStagePlatesMax] = {};
  const std::int32_t* owner_ = nullptr;
  MenuPadRepeat repeat_;
};
