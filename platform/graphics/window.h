// The window: with a display, an SDL2 window shows the console's 480x272 screen, scaled by a whole
// number (2x at first, following the window's size), and feeds the keyboard and game controller to
// the pad. Closing it is the system's quit request. Headless nothing of this exists and SDL is never
// initialised.
#pragma once

union SDL_Event;

namespace platform::graphics {

// Opens the window once, unless the process runs headless (or on virtual time, as tests do). The
// GU library's start-up calls it.
void openWindowIfWanted();

// What the window does with one SDL event: keys and controller buttons (through the settings'
// mapping) to the pad, a new controller opened, a close noted for the quit request.
void handleWindowEvent(const SDL_Event& event);

// Adds the settings' game-controller mappings to SDL's own database (SDL initialised); a mapping SDL
// refuses is logged and skipped.
void addControllerMappings();

// The largest whole-number scale (at least 1) at which the 480x272 screen fits a window's size.
int windowScale(int width, int height);

}  // namespace platform::graphics
