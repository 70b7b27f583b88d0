// The menu states' run loops: each runs one screen until it is done and turns the screen's decision
// into the next state. The title's menu logic is here; screens not built yet are stand-in choosers
// that show their name and end on circle (choice 0) or cross.
#pragma once

#include <cstdint>

#include "games/krakel/menu/kra_menu.h"

// Pad bits the menus read.
constexpr std::uint32_t kMenuPadStart = 0x0008;
constexpr std::uint32_t kMenuPadUp = 0x0010;
constexpr std::uint32_t kMenuPadDown = 0x0040;
constexpr std::uint32_t kMenuPadCircle = 0x2000;
constexpr std::uint32_t kMenuPadCross = 0x4000;

// Up/down key repeat of the menus: a step on the first held frame, one 16 frames later, then one
// every 4 frames. Returns -1 for up, +1 for down, 0 for none.
struct MenuPadRepeat {
  std::int32_t heldFrames = 0;  // frames the direction has been held
  std::uint32_t lastDir = 0;
  int Step(std::uint32_t held);
};

// The title's menu: the prompt, the top menu and its two lists, as choice codes.
class kra_menuTitle {
 public:
  // Opens on the previous choice `returnCode`; a "RETURN" start skips the prompt.
  void Init(int returnCode, bool skipPrompt);
  void Update(std::uint32_t held, std::uint32_t pressed);
  void Render() const;
  int m_MenuLevel = 0;  // 0 top menu, 1 a list, 2 final choice made
  int m_MenuMode = 0;   // 0 top menu, 1 one-player list, 2 room list
  int m_ChoiceNum = 0;
  int m_Select = 0;
  int m_Decided = 0;
  int m_StartFlag = 0;  // the prompt was passed
  int m_Done = 0;
  int m_SoundCount = 0;  // cursor sounds played (menu sound 3), for the move's check

 private:
  MenuPadRepeat repeat_;
};

// The title run loop's decision: the next state and context words for a choice code.
void TitleDecide(kra_menu& menu, bool decided, int code);
// The lost-room path: the net layer down, back to the title; a "MULTI PLAY" start ends the menus.
void MenuLostRoom(kra_menu& menu, int launchMode);
// The stand-in screens' decisions (the real screens' run loops decide the same way).
void StageDecide(kra_menu& menu, bool decided, int stage);
void NameEntryDecide(kra_menu& menu, bool decided);
void OptionDecide(kra_menu& menu, bool decided, int select);
