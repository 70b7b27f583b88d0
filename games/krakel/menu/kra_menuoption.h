// The options screen: a column of five items (records, name entry, customization, the game data,
// leave) and, beside it, the game data's sub-menu (save, load, delete) whose entries run the
// save-data operations in place between fades while the screen stays up.
#pragma once

#include <cstdint>

#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_title.h"

namespace vlib::graphics {
class v2dBase;
class v3dWorld;
}  // namespace vlib::graphics

class kra_menuOption {
 public:
  // `frame` runs one world frame: the fades around a save-data operation run frames of their own.
  void Init(vlib::graphics::v3dWorld* world, void (*frame)(void* context), void* frameContext);
  // The menu context's texture ids (menu texture k at k - 1).
  void SetOwner(const std::int32_t* textureIds) { owner_ = textureIds; }
  // One update after `elapsed` vertical blanks.
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  void Term();
  int IsDecide() const { return m_Decide; }
  int GetSelect() const { return m_Cursor; }

  float m_SlidePos = kMenuGuideOut;  // pixels the guide items lie right of their place
  float m_SlideSpeed = kMenuSlideSpeed;
  int m_Done = 0;
  int m_LeaveArmed = 0;
  int m_Cursor = 0;      // item 0..4
  int m_SubCursor = -1;  // sub-menu entry 0..2, -1 closed
  int m_Decide = 0;
  int m_Phase = 0;    // 0 entering, 1 active, 2 leaving
  int m_SubMode = 0;  // 0 item list, 1 sub-menu opening, 2 sub-menu, 3 closing
  float m_MainPos = 40.0f, m_SubPos = 124.0f;  // pixels right of their open places
  float m_MainSpeed = 12.0f, m_SubSpeed = 12.0f;  // pixels per vertical blank
  float m_MainBright = 1.0f;     // the item list's brightness, 0.3 while the sub-menu is open
  float m_CaptionBright = 1.0f;  // follows the fades of a save-data operation
  int m_SoundCount = 0;          // cursor sounds asked for (menu sound 3)
  int m_AnimAcc = 0, m_AnimFrame = 0;  // the header's animation (MenuAnimStep)
  int m_Sound = 0;               // the last sound effect asked for: 1 decide, 2 cancel, 3 cursor

 private:
  void ItemStep(std::uint32_t pressed, int step);
  bool SubStep(std::uint32_t pressed, int step);  // true on a cancel
  void RunOperation(int entry);
  void Fade(bool out);
  void Plate(float x, float y, float middle, bool lit, float bright);
  void Label(int label, float x, float y, bool lit, float bright);

  vlib::graphics::v3dWorld* world_ = nullptr;
  vlib::graphics::v2dBase* layer_ = nullptr;
  const std::int32_t* owner_ = nullptr;
  MenuBackdrop backdrop_;
  void (*frame_)(void*) = nullptr;
  void* frameContext_ = nullptr;
  MenuPadRepeat repeat_;
};
