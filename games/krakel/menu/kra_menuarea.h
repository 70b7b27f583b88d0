// The area select before a story game: the first area, and the second once a hero has cleared the
// whole first area, as two lit panels with their items over the menus' backdrop; a confirmation
// box takes the choice.
#pragma once

#include <cstdint>

#include "games/krakel/menu/menu_title.h"

namespace vlib::graphics {
class v2dBase;
class v3dLight;
class v3dModel;
class v3dWorld;
}  // namespace vlib::graphics

constexpr int kAreaModels = 4;  // panel 1, panel 2, item 1, item 2

class kra_menuArea {
 public:
  void SetOwner(const std::int32_t* textureIds) { owner_ = textureIds; }
  // Reads from the game data whether the second area is open. With a world (and `frame`, which
  // renders one world frame while a model loads) it builds the panels, items, backdrop and lights;
  // a model that does not load ends the program with status 1.
  void Init(vlib::graphics::v3dWorld* world, void (*frame)(void*) = nullptr, void* frameContext = nullptr);
  // One update after `elapsed` vertical blanks.
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  int IsDecide() const { return m_Decide; }
  int GetSelect() const { return m_Select; }

  float m_GuideOfs = 216.0f, m_GuideVel = 12.0f;  // pixels, pixels per vertical blank
  int m_PoseFrame[kAreaModels] = {};  // motion frames (60 a second) each model is posed at
  int m_ModelLight[kAreaModels] = {0, 1, 0, 1};  // light set of each model: 0 the chosen side, 1 the other
  const char* m_PanelFile = "";  // the second panel's model: locked or open
  int m_Phase = 0;               // 0 intro, 1 choosing, 2 outro
  int m_Unlocked = 0, m_Select = 0, m_OldSelect = 0, m_BoxOpen = 0, m_Decide = 0, m_Done = 0;
  int m_AnimAcc = 0, m_AnimFrame = 0;  // the title header's animation counter and frame
  int m_Sound = 0;  // the last sound effect asked for: 1 decide, 2 cancel, 3 flip

 private:
  void BuildModels(void (*frame)(void*), void* frameContext);
  void Choose(std::uint32_t pressed, int step);
  void PoseStep();
  void Pose(int model);
  void Light();
  bool Intro(int elapsed);
  bool Outro(int elapsed);

  vlib::graphics::v3dWorld* world_ = nullptr;
  vlib::graphics::v2dBase* layer_ = nullptr;
  vlib::graphics::v3dModel* models_[kAreaModels] = {};
  vlib::graphics::v3dModel* back_ = nullptr;
  vlib::graphics::v3dLight* lights_[3] = {};
  const std::int32_t* owner_ = nullptr;
  MenuPadRepeat repeat_;
};
