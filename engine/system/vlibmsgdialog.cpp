// The error-code dialog and the text message box over the system message dialog.
#include "engine/system/vlibmsgdialog.h"

#include <cstring>

#include "engine/gu/vlibgu.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"

namespace {

constexpr int kOptions[] = {0, 1, 0x110};  // plain, text, yes and no with no preselected
constexpr int kOptionCount = sizeof kOptions / sizeof kOptions[0];

// Static data of the image, so the block is at a console address.
SceUtilityMsgDialogParam gParams;
std::uint8_t gErrorDialogState = 0;

void ClearParams(int mode) {
  std::memset(&gParams, 0, sizeof gParams);
  gParams.base.size = sizeof gParams;
  gParams.base.language = 0;
  gParams.base.buttonSwap = 0;
  gParams.base.graphicsThread = 17;
  gParams.base.accessThread = 19;
  gParams.base.fontThread = 18;
  gParams.base.soundThread = 16;
  gParams.mode = mode;
}

}  // namespace

void vlibMessageDialogStart(std::uint32_t errorCode) {
  gErrorDialogState = 1;
  ClearParams(SCE_UTILITY_MSGDIALOG_MODE_ERROR);
  gParams.errorValue = errorCode;
  // A dialog that fails to start is found gone by the callback's first frame, which ends the
  // state.
  sceUtilityMsgDialogInitStart(&gParams);
  vlibSetFrameCallback(vlibMessageDialogFrameCallback);
}

void vlibMessageDialogFrameCallback() {
  switch (sceUtilityMsgDialogGetStatus()) {
    case SCE_UTILITY_STATUS_NONE:
      vlibSetFrameCallback(nullptr);
      gErrorDialogState = 0;
      break;
    case SCE_UTILITY_STATUS_RUNNING: sceUtilityMsgDialogUpdate(vlibGetFrameInterval()); break;
    case SCE_UTILITY_STATUS_FINISHED: sceUtilityMsgDialogShutdownStart(); break;
    default: break;
  }
}

int vlibMessageDialogState() { return gErrorDialogState; }

int vlibMessageBox(void (*frame)(), const char* sjisText, int option, int* button) {
  if (option < 0 || option >= kOptionCount) return -1;
  ClearParams(SCE_UTILITY_MSGDIALOG_MODE_TEXT);
  char utf8[256] = {};
  vlibSjisToUtf8(sjisText, utf8, sizeof utf8);
  std::memcpy(gParams.message, utf8, sizeof utf8);
  gParams.options = kOptions[option];
  if (sceUtilityMsgDialogInitStart(&gParams) != 0) return -1;
  vlibSetFrameCallback(vlibMessageBoxFrameCallback);
  while (vlibIsSuspended() || sceUtilityMsgDialogGetStatus() != SCE_UTILITY_STATUS_NONE) frame();
  if (button) *button = gParams.buttonPressed;
  return 0;
}

void vlibMessageBoxFrameCallback() {
  switch (sceUtilityMsgDialogGetStatus()) {
    case SCE_UTILITY_STATUS_NONE: vlibSetFrameCallback(nullptr); break;
    case SCE_UTILITY_STATUS_RUNNING: sceUtilityMsgDialogUpdate(2); break;
    case SCE_UTILITY_STATUS_FINISHED: sceUtilityMsgDialogShutdownStart(); break;
    default: break;
  }
}

namespace vlib::debug {
void vlibMessageDialogStart(std::uint32_t errorCode) { ::vlibMessageDialogStart(errorCode); }
int vlibMessageDialogState() { return ::vlibMessageDialogState(); }
}  // namespace vlib::debug
