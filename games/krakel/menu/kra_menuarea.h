// The area select before a story game: the first area, and the second once a hero has cleared the
// whole first area; a confirmation box takes the choice. The areas are flat panels for now: their
// models are not built.
#pragma once

#include <cstdint>

#include "games/krakel/menu/menu_title.h"

namespace vlib::graphics {
class v2dBase;
class v3dWorld;
}  // namespace vlib::graphics

class kra_menuArea {
 public:
  void SetOwner(const std::int32_t* textureIds) { owner_ = textureIds; }
  // Reads from the game data whether the second area is open.
  void Init(vlib::graphics::v3dWorld* world);
  // One update after `elapsed` vertical blanks.
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  int IsDecide() const { return m_Decide; }
  int GetSelect() const { return m_Select; }

  float m_GuideOfs = 216.0f, m_GuideVel = 12.0f;  // pixels, pixels per vertical blank
  int m_IntroFrames = 0;  // motion frames of the panels' entrance played
  int m_Phase = 0;        // 0 intro, 1 choosing, 2 outro
  int m_Unlocked = 0, m_Select = 0, m_BoxOpen = 0, m_Decide = 0, m_Done = 0;
  int m_Sound = 0;  // the last sound effect asked for: 1 decide, 2 cancel, 3 flip

 private:
  void Choose(std::uint32_t pressed, int step);
  void DrawPanel(int area) const;

  vlib::graphics::v3dWorld* world_ = nullptr;
  vlib::graphics::v2dBase* layer_ = nullptr;
  const std::int32_t* owner_ = nullptr;
  MenuPadRepeat repeat_;
};
