// The title screen: five character pieces drop into place over the tiled background and the logo,
// then the press-start prompt with its echo, then the menu of picture captions (top menu,
// one-player list, room list). It ends when a final choice has been made and the leave time has
// run.
#pragma once

#include <cstdint>

#include "engine/kit/vmenu.h"

namespace vlib::graphics {
class v2dBase;
class v3dLight;
class v3dWorld;
}  // namespace vlib::graphics
class kra_menu;

// Pad bits the menus read.
constexpr std::uint32_t kMenuPadStart = 0x0008;
constexpr std::uint32_t kMenuPadUp = 0x0010;
constexpr std::uint32_t kMenuPadDown = 0x0040;
constexpr std::uint32_t kMenuPadCircle = 0x2000;
constexpr std::uint32_t kMenuPadCross = 0x4000;

// Key repeat of the menus: a step on the first held frame, one 16 frames later, then one every 4
// frames. Returns -1 for `back` (up by default), +1 for `forward` (down), 0 for none; `back` wins
// when both are held.
struct MenuPadRepeat {
  std::int32_t heldFrames = 0;  // frames the direction has been held
  std::uint32_t lastDir = 0;
  int Step(std::uint32_t held, std::uint32_t back = kMenuPadUp, std::uint32_t forward = kMenuPadDown);
};

// A self-drawing menu of the engine's base: the run loop calls its first virtual operation (one
// update from the pad and the vertical-blank count) and its second (one drawing) each frame.
class kra_menuTitle : public vlib::vmenu3d {
 public:
  int Update() override;  // returns 0
  int Draw() override;    // returns 1
  void SetOwner(const std::int32_t* textureIds) { owner_ = textureIds; }
  // The screen in `menu`'s world: its layer black over four world frames, its light, the text
  // pool and caption, the starting values (Reset), its music (menu tune 0) started, the camera.
  void Init(kra_menu& menu, int returnCode, bool skipPrompt);
  // The starting values: opens on the previous choice `returnCode` (a "RETURN" start skips the
  // prompt), both vertical-blank counts now, the versus items cleared.
  void Reset(int returnCode, bool skipPrompt);
  // One update after `elapsed` vertical blanks (two per frame) with the pad's held and pressed words.
  void Update(std::uint32_t held, std::uint32_t pressed, int elapsed);
  void Render();
  // Black, the layer out of the world and released with the light, the music stopped and
  // released, over world frames of `menu`.
  void Term(kra_menu& menu);
  vlib::graphics::v3dLight* Light() const { return light_; }

  int m_Phase = 0;      // 0 intro, 1 menu active, 2 leaving
  int m_MenuLevel = 0;  // 0 top menu, 1 a list, 2 final choice made
  int m_MenuMode = 0;   // 0 top menu, 1 one-player list, 2 room list
  int m_ChoiceNum = 0;
  int m_Select = 0;
  int m_Decided = 0;
  int m_StartFlag = 0;  // the prompt was passed
  int m_Done = 0;
  int m_NowVcount = 0, m_LastVcount = 0;  // vertical blanks at this update's start, the last one's end
  int m_SoundCount = 0;           // cursor moves (menu sound 3)
  int m_Sound = 0;                // the last sound effect asked for: 1 decide or START, 2 cancel, 3 cursor
  float m_ItemSlide[4] = {};      // pixels the top-menu captions are still left of their place
  float m_SlideSpeed[4] = {};     // pixels per vertical blank
  float m_CharDrop[5] = {};       // pixels the character pieces are still above their place
  float m_LeaveTimer = 0;         // 528 when leaving has finished
  struct Echo {
    float dx, dy, dw, dh, alpha;  // pixels, and 0..1
    int counter;                  // frames
  } m_Echo[3] = {};

 private:
  void ConvMenuMode(int returnCode, bool skipPrompt);
  bool UpdateIntro(int elapsed);
  void UpdatePressStart();
  void Choose(std::uint32_t pressed, int step);
  void Picture(int texture, const float source[4], float x, float y, float alpha, int layerValue);

  const std::int32_t* owner_ = nullptr;
  vlib::graphics::v3dWorld* world_ = nullptr;
  vlib::graphics::v2dBase* layer_ = nullptr;
  vlib::graphics::v3dLight* light_ = nullptr;
  MenuPadRepeat repeat_;
};

// Updates of the title so far, 0..1000; the random seed is taken from it.
int TitleSeedCounter();
