// The plain overlay a visible system dialog draws over the game's frame in a window: the frame
// dimmed, a panel with the dialog's title, its message or list, and its buttons, the focused
// entry highlighted, text in the system font. The display calls it for what the player sees (the
// window's frame and the screenshots), on the thread of the vertical-blank hook that asks.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::system {

// Draws the visible dialog, if any, into RGBA pixels (rows from the top, 4 bytes a pixel).
// Returns false when no dialog is visible (the pixels are left alone).
bool drawDialogOverlay(std::vector<uint8_t>& rgba, int width, int height);

}  // namespace platform::system
