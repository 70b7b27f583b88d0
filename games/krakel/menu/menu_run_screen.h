// The frames of a menu screen's run loop, for the run loops of the menus and of the room screens:
// each frame the pad, the screen's update with the vertical blanks since the last one, the sound
// it asked for, its drawing and the world's frame.
#pragma once

#include <cstdint>

#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_text.h"

// The pad's held and newly pressed buttons; none when it cannot be read.
inline void ReadPad(std::uint32_t& held, std::uint32_t& pressed) {
  vlibPadPublished pad{};
  if (vlibPadRead(&pad) < 0) pad = {};
  held = pad.held;
  pressed = pad.pressed;
}

// Runs the screen's frames until it is done or the loop-exit flag is raised, counting the
// vertical blanks from `lastVcount`. Returns the frames run.
template <typename Screen>
int RunFrames(kra_menu& menu, Screen& screen, int lastVcount) {
  int frames = 0;
  for (; !screen.m_Done && !gMenuServices.loopExit(); ++frames) {
    std::uint32_t held = 0, pressed = 0;
    ReadPad(held, pressed);
    MenuTextReset();
    const int now = vlibGetVcount();
    if constexpr (requires { screen.m_Sound; }) screen.m_Sound = 0;
    screen.Update(held, pressed, now - lastVcount);
    // The sound a screen asked for in this update.
    if constexpr (requires { screen.m_Sound; })
      if (screen.m_Sound != 0) MenuSePlay(screen.m_Sound);
    lastVcount = now;
    screen.Render();
    gMenuServices.frame(menu);
  }
  return frames;
}

// A screen's run after its Init: the context's textures, its frames, its decision, its release.
template <typename Screen, typename Decide>
void RunScreen(kra_menu& menu, Screen& screen, Decide decide) {
  screen.SetOwner(menu.m_TextureId);
  RunFrames(menu, screen, vlibGetVcount());
  decide();
  screen.Term();
}
