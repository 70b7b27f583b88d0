// The console's controller: a sample of the buttons and the analog stick is taken at every
// vertical blank into a ring of 64 samples; reads return the samples taken since the last read.
// Headless the samples come from the input script; in a window from what the window feeds in
// (keyboard and game controller through the mapping of the settings).
#pragma once

#include <string>

#include "platform/kernel/input_script.h"
#include "platform/kernel/types.h"

struct SceCtrlData {
  SceUInt32 TimeStamp;  // the console's system time of the sample (microseconds, low word)
  SceUInt32 Buttons;    // button bits, platform::input::kSelect ...
  uint8_t Lx;           // analog stick, 0..255, 128 at rest
  uint8_t Ly;           // grows downwards
  uint8_t Rsrv[6];
};

constexpr int SCE_CTRL_MODE_DIGITAL = 0;  // the stick is not read: 128, 128
constexpr int SCE_CTRL_MODE_ANALOG = 1;

// The sampling cycle in microseconds: 0 samples at each vertical blank, else 5555..20000. Returns
// the previous cycle. Samples are taken at the vertical blank whatever the cycle.
int sceCtrlSetSamplingCycle(int cycle);
int sceCtrlGetSamplingCycle(int* cycle);
// Returns the previous mode.
int sceCtrlSetSamplingMode(int mode);
int sceCtrlGetSamplingMode(int* mode);
// Up to count (1..64) samples taken since the last read, oldest first; waits for the next
// vertical blank when none is new. Returns the number of samples.
int sceCtrlReadBufferPositive(SceCtrlData* data, int count);
// The count (1..64) latest samples, oldest first, without waiting; returns the number.
int sceCtrlPeekBufferPositive(SceCtrlData* data, int count);

namespace platform::system {

// What the window's input gives, taken at the next vertical blank. The window code calls these
// from its event pump; the key and button names are SDL's (SDL_GetKeyName,
// SDL_GameControllerGetStringForButton), mapped through the settings.
void setWindowPad(const platform::input::PadState& state);
void windowKey(const std::string& sdlKeyName, bool down);
void windowControllerButton(const std::string& sdlButtonName, bool down);
// The left stick's axes (0 x, 1 y) from SDL's -32768..32767.
void windowControllerAxis(int axis, int value);
// The window pad's state now.
platform::input::PadState windowPad();

// The pad of the latest sample (dialogs answered with the pad in a window read it).
platform::input::PadState latestPad();

}  // namespace platform::system
