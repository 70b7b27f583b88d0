// The system message dialog, drawn over the game's frame through the frame-end callback: the
// error-code dialog (a platform error in the system's words) and the text message box (a game's
// Shift-JIS text with a choice of buttons, answered while the caller's frame function runs).
#pragma once

#include <cstdint>

#include "platform/system/utility.h"

void vlibMessageDialogStart(std::uint32_t errorCode);
void vlibMessageDialogFrameCallback();
// 1 while the error-code dialog is up, 0 afterwards.
int vlibMessageDialogState();

// Option indexes of the text message box: 0 plain, 1 text, 2 yes and no with no preselected.
// Returns 0 with the button pressed (SCE_UTILITY_MSGDIALOG_BUTTON_*), or -1 when the dialog did
// not start.
int vlibMessageBox(void (*frame)(), const char* sjisText, int option, int* button);
void vlibMessageBoxFrameCallback();

// The debug unit's forwarders.
namespace vlib::debug {
void vlibMessageDialogStart(std::uint32_t errorCode);
int vlibMessageDialogState();
}  // namespace vlib::debug
