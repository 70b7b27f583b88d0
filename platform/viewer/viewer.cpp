#include "platform/viewer/viewer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/graphics/window.h"
#include "platform/io/loadexec.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/system/utility.h"

namespace platform::viewer {
namespace {

constexpr std::string_view kModuleRoot = "disc0:/PSP_GAME/USRDIR/";
constexpr int kStride = 512;                  // pixels per row of the frame buffer
constexpr std::uint32_t kGround = 0xFF24282C;  // ABGR: a warm dark grey under the dialog

// Static data of the image, so that the blocks lie at console addresses.
SceUtilityMsgDialogParam gDialog;
SceKernelLoadExecParam gLaunch;
char gWord[16];

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Every step after the module root is a plain name: no empty step, no "." or "..".
bool plainSteps(std::string_view rest) {
  for (size_t start = 0;;) {
    const size_t slash = rest.find('/', start);
    const std::string_view step = rest.substr(start, slash - start);
    if (step.empty() || step == "." || step == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// A plain ground, since the caller's held loading picture went with its process.
void showGround() {
  auto* vram = static_cast<std::uint32_t*>(sceGeEdramGetAddr());
  std::fill(vram, vram + kStride * sce::kDisplayHeight, kGround);
  sceDisplaySetFrameBuf(vram, kStride, sce::kPixel8888, sce::kSetBufNextFrame);
}

// The system message dialog with the text and its OK, run a vertical blank at a time until it is
// answered and shut down.
void showNotAvailable() {
  std::memset(&gDialog, 0, sizeof gDialog);
  gDialog.base.size = sizeof gDialog;
  gDialog.mode = SCE_UTILITY_MSGDIALOG_MODE_TEXT;
  gDialog.options = SCE_UTILITY_MSGDIALOG_OPTION_TEXT;
  std::strncpy(gDialog.message, kNotAvailable, sizeof gDialog.message - 1);
  if (int r = sceUtilityMsgDialogInitStart(&gDialog); r != 0) {
    platform::logf("online viewer: the message dialog would not open (0x%08X)", static_cast<unsigned>(r));
    return;
  }
  for (;;) {
    sceDisplayWaitVblankStart();
    switch (sceUtilityMsgDialogGetStatus()) {
      case SCE_UTILITY_STATUS_NONE: return;
      case SCE_UTILITY_STATUS_RUNNING: sceUtilityMsgDialogUpdate(1); break;
      case SCE_UTILITY_STATUS_FINISHED: sceUtilityMsgDialogShutdownStart(); break;
      default: break;
    }
  }
}

// Loads and starts the module with one launch word; returns only the error of a refused load.
int handOver(const char* path, const char* word) {
  std::memset(gWord, 0, sizeof gWord);  // the word's terminator, and the empty word behind it
  std::strncpy(gWord, word, sizeof gWord - 2);
  gLaunch = {16, static_cast<SceSize>(std::strlen(gWord) + 1), gWord, nullptr};
  return sceKernelLoadExec(path, &gLaunch);
}

}  // namespace

std::string returnPath(const char* argument) {
  if (argument == nullptr) return "";
  const std::string_view path(argument);
  if (path.size() <= kModuleRoot.size() || !sameIgnoringCase(path.substr(0, kModuleRoot.size()), kModuleRoot))
    return "";
  if (std::any_of(path.begin(), path.end(), [](char c) { return c == '\\' || static_cast<unsigned char>(c) < 0x20; }))
    return "";
  if (!plainSteps(path.substr(kModuleRoot.size())) || sameIgnoringCase(path, kViewerPath)) return "";
  return std::string(path);
}

int viewerMain(int argc, char** argv) {
  const char* argument = argc > 0 ? argv[0] : nullptr;
  platform::logf("online viewer: started for %s", argument != nullptr ? argument : "(no argument)");
  showGround();
  platform::graphics::openWindowIfWanted();
  showNotAvailable();
  const std::string back = returnPath(argument);
  if (back.empty()) {
    platform::logf("online viewer: no module to return to; going to the launcher");
  } else {
    const int refused = handOver(back.c_str(), kReturnWord);
    platform::logf("online viewer: %s did not start (0x%08X); going to the launcher", back.c_str(),
                   static_cast<unsigned>(refused));
  }
  const int refused = handOver(kLauncherPath, "");
  platform::logf("online viewer: the launcher did not start (0x%08X)", static_cast<unsigned>(refused));
  sceKernelExitGame();
}

}  // namespace platform::viewer
