// The table games' frame: the display set-up, the display list that one frame draws into, the
// vertical-blank wait with the buffer swap, and the hand-over to the launcher under the held
// loading picture. Both builds of the application object share these.
#pragma once

#include <cstdint>

class SaveHiScore;

namespace table_frame {

constexpr const char* kLauncherPath = "disc0:/PSP_GAME/USRDIR/topmenu/src/entry.qmx.prx";
constexpr const char* kNowLoadingPath = "disc0:/PSP_GAME/USRDIR/data/nowloading.dat";
constexpr uint32_t kNowLoadingBytes = 0x88000;  // 512 x 272 pixels of 4 bytes
constexpr uint32_t kListBytes = 64 * 1024;

// Initialises the graphics library: 32-bit draw buffer at 0, display buffer at 0x88000, depth
// buffer at 0x110000 (strides 512 pixels), the screen's scissor, black clear, white material.
// The display is switched on at the end; with `emptyFrame` one empty frame is shown first.
void SetupDisplay(bool emptyFrame);
// Opens the frame's display list; with `clear` colour, depth and stencil are cleared.
void BeginFrame(bool clear);
// Closes the list and waits until the graphics engine has drawn it.
void EndFrame();
// Waits for the next vertical blank (running callbacks) and swaps the display buffers.
void WaitVblankAndSwap();
// A frame of nothing: the list opened (cleared when asked), closed, and swapped in.
void EmptyFrame(bool clear);
// The boot save scene's frames: the first starts the load; each next one is a cleared frame with
// the scene's own work (it draws its own list), and answers true once the load has ended.
void BootSaveStart(SaveHiScore& scene);
bool BootSaveFrame(SaveHiScore& scene);
// Shows the loading picture as a held frame (black when it cannot be read) and loads the launcher
// with the empty argument. Returns only when the system refused the hand-over.
void ReturnToLauncher();

}  // namespace table_frame
