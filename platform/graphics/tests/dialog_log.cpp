// dialog_log: a deliverable for the window tests. Over a picture of its own it asks a yes/no
// question in the message dialog, answered with the pad in a window, logs the answer, and ends
// through its exit callback when the system's quit request comes (the window's close button).
// With the launch argument "held" it waits until a button is held and starts the question then.
#include <cstdint>
#include <cstring>

#include "platform/graphics/gu.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/kernel/module.h"
#include "platform/system/ctrl.h"
#include "platform/system/utility.h"

namespace {

constexpr int kStride = 512;  // pixels per frame-buffer row

bool exitRequested = false;

int onExit(int, int, void*) {
  platform::logf("dialog_log: exit callback");
  exitRequested = true;
  return 0;
}

// Colour bars and a diagonal, so that the dimmed frame around the panel shows where it lies.
void drawPicture() {
  auto* pixels = static_cast<uint32_t*>(sceGeEdramGetAddr());
  for (int y = 0; y < sce::kDisplayHeight; ++y)
    for (int x = 0; x < sce::kDisplayWidth; ++x) {
      const uint32_t bar[] = {0xFF2060E0, 0xFF20C040, 0xFFE0C020, 0xFFC02080};
      pixels[y * kStride + x] = x == y ? 0xFFFFFFFF : bar[x * 4 / sce::kDisplayWidth];
    }
  sceDisplaySetFrameBuf(pixels, kStride, sce::kPixel8888, sce::kSetBufNextFrame);
}

uint32_t padButtons() {
  SceCtrlData pad{};
  sceCtrlPeekBufferPositive(&pad, 1);
  return pad.Buttons;
}

int dialogLogMain(int argc, char** argv) {
  sceKernelRegisterExitCallback(sceKernelCreateCallback("exit", onExit, nullptr));
  sceGuInit();
  drawPicture();
  const bool waitForHeld = argc > 0 && std::strcmp(argv[argc - 1], "held") == 0;
  static SceUtilityMsgDialogParam question;
  std::memset(&question, 0, sizeof question);
  question.base.size = sizeof question;
  question.mode = SCE_UTILITY_MSGDIALOG_MODE_TEXT;
  std::strcpy(question.message, "続けますか？");
  question.options = SCE_UTILITY_MSGDIALOG_OPTION_YESNO;
  bool started = false, shown = false, answered = false;
  uint32_t last = 0;
  while (!exitRequested) {
    sceDisplayWaitVblankStartCB();
    const uint32_t buttons = padButtons();
    if (buttons != last) platform::logf("dialog_log: pad %08X", buttons);
    last = buttons;
    if (!started && (!waitForHeld || buttons != 0)) {
      started = true;
      platform::logf("dialog_log: question started (%d)", sceUtilityMsgDialogInitStart(&question));
    }
    switch (sceUtilityMsgDialogGetStatus()) {
      case SCE_UTILITY_STATUS_RUNNING:
        sceUtilityMsgDialogUpdate(1);
        // Logged after the first update, so that a held button has had its chance to answer.
        if (!shown && sceUtilityMsgDialogGetStatus() == SCE_UTILITY_STATUS_RUNNING)
          platform::logf("dialog_log: question up");
        shown = true;
        break;
      case SCE_UTILITY_STATUS_FINISHED:
        sceUtilityMsgDialogShutdownStart();
        break;
      case SCE_UTILITY_STATUS_NONE:
        if (started && !answered) platform::logf("dialog_log: answer %d", question.buttonPressed);
        answered = started;
        break;
    }
  }
  platform::logf("dialog_log: ends");
  sceKernelExitGame();
}

}  // namespace

const platform::ModuleRecord platformModule = {"dialog_log", 32, 0, 64 * 1024, dialogLogMain};
