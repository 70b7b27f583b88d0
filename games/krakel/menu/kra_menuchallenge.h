// The challenge menu: three challenges and a way out, stacked. The second challenge opens once
// every plain character has cleared the first story group, the third once every hero has cleared
// the second as well; until then a choice shows question marks and the cursor passes it by. Two
// figures of one character, drawn at random, stand beside the current challenge.
#pragma once

#include <cstdint>

#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_title.h"

namespace vlib::graphics {
class v2dBase;
class v3dLight;
class v3dModel;
class v3dWorld;
}  // namespace vlib::graphics

constexpr int kChallengeChoices = 4;

class kra_menuChallenge {
 public:
  void SetOwner(const std::int32_t* textureIds) { owner_ = textureIds; }
  // Reads which choices are open from the game data and draws the figures' characters; with a
  // world and `frame` (one world frame while the models load) it builds the figures and the
  // backdrop. A model that does not load ends the program with status 1.
  void Init(vlib::graphics::v3dWorld* world, void (*frame)(void*) = nullptr, void* frameContext = nullptr);
  // One update after `elapsed` vertical blanks.
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  int IsDecide() const { return m_Decided; }
  int GetChoice() const { return m_Choice; }

  int m_Choice = 0;
  int m_ChoiceOpen[kChallengeChoices] = {1, 0, 0, 1};
  int m_Figure[3] = {};  // the character both figures of challenge k show
  int m_Decided = 0;
  int m_Phase = 0;  // 0 entering, 1 choosing, 2 leaving
  int m_ExitWait = 0;
  int m_Done = 0;
  float m_Slide = kMenuGuideOut;  // pixels the guide items lie right of their place
  float m_SlideSpeed = kMenuSlideSpeed;
  int m_Sound = 0;  // the last sound effect asked for: 1 decide, 3 cursor
  int m_GuideAnim = 0, m_GuideFrame = 0;

 private:
  void Choose(std::uint32_t pressed, int step);
  void DrawChoice(int choice) const;
  void MakeFigures();
  void ShowPair(int choice, bool shown);
  void Frames(int count) const;

  vlib::graphics::v3dWorld* world_ = nullptr;
  vlib::graphics::v2dBase* layer_ = nullptr;
  const std::int32_t* owner_ = nullptr;
  MenuPadRepeat repeat_;
  vlib::graphics::v3dModel* m_Figures[6] = {};  // two by challenge
  vlib::graphics::v3dModel* m_Background = nullptr;
  vlib::graphics::v3dLight* m_Lights[2] = {};
  void (*m_Frame)(void*) = nullptr;
  void* m_FrameContext = nullptr;
};
