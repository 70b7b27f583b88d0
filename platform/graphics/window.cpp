// The SDL2 window. SDL runs on the process's main thread (runOnMainThread); the vertical-blank hook
// copies the shown frame for it and turns a close into the system's quit request. A window that
// cannot be made, or an X display that goes away, leaves the run going on without a window.
#include "platform/graphics/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <mutex>
#include <vector>

#include "platform/kernel/host_options.h"
#include "platform/kernel/log.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/screen.h"
#include "platform/system/ctrl.h"
#include "platform/system/power.h"
#include "platform/system/settings.h"

namespace platform::graphics {
namespace {

constexpr int kWidth = 480, kHeight = 272;

struct Window {
  std::mutex mtx;
  std::vector<uint8_t> frame;     // the latest shown frame, RGBA
  std::atomic<bool> presenting{false};  // a presentation task is queued
  std::atomic<bool> closed{false};      // the window was closed; the quit request is pending
  bool quitSent = false;
  // Main thread only.
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool failed = false;
  bool lostReported = false;
};

// Set by Xlib when the connection to the X display breaks (from the main thread, inside an SDL call).
std::atomic<bool> displayLost{false};

Window& W() {
  static Window w;
  return w;
}

// Xlib's default reaction to a broken connection ends the process. Here the broken display only
// ends the window: the handlers note it and return, and Xlib turns further requests into no-ops.
int quietIoError(Display*) { return 0; }

void displayGone(Display*, void*) { displayLost = true; }

void watchDisplay(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(quietIoError);
  XSetIOErrorExitHandler(info.info.x11.display, displayGone, nullptr);
}

// Takes a window that did not come to stand down again; on a broken connection its handles are only
// dropped, since nothing more may be sent to the display.
void destroy(Window& w) {
  if (!displayLost) {
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  }
  w.texture = nullptr;
  w.renderer = nullptr;
  w.window = nullptr;
}

// SDL falls back to its off-screen and dummy drivers when no display answers; those show nothing,
// so they count only when SDL_VIDEODRIVER asks for them.
bool realDisplay() {
  const std::string driver = SDL_GetCurrentVideoDriver();
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  return (driver != "offscreen" && driver != "dummy") || (wanted && driver == wanted);
}

bool create(Window& w) {
  if (w.window) return true;
  if (w.failed) return false;
  w.failed = true;  // until the window stands
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    logf("window: no SDL video (%s); running on without a window", SDL_GetError());
    return false;
  }
  if (!realDisplay()) {
    logf("window: no display SDL can reach; running on without a window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    return false;
  }
  addControllerMappings();
  // SDL's software renderer unless SDL_RENDER_DRIVER says otherwise: a 480x272 screen needs no GPU,
  // and it keeps to plain Xlib calls, which a broken display turns into no-ops, where an OpenGL
  // renderer makes GLX recreate the window.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // Everything is made while the window is hidden and the lost display is watched for, so a
  // display gone once the window shows is never fatal.
  w.window = SDL_CreateWindow("collection", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth * 2, kHeight * 2,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (w.window) {
    watchDisplay(w.window);
    w.renderer = SDL_CreateRenderer(w.window, -1, 0);
  }
  if (w.renderer)
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (!w.texture || displayLost) {
    logf("window: cannot create the window (%s); running on without a window", SDL_GetError());
    destroy(w);
    return false;
  }
  SDL_ShowWindow(w.window);
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) SDL_GameControllerOpen(i);
  w.failed = false;
  logf("window: open (%s video)", SDL_GetCurrentVideoDriver());
  return true;
}

}  // namespace

void handleWindowEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      W().closed = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!e.key.repeat) system::windowKey(SDL_GetKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* name =
              SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button)))
        system::windowControllerButton(name, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        system::windowControllerAxis(e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1, e.caxis.value);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      SDL_GameControllerOpen(e.cdevice.which);
      break;
    default:
      break;
  }
}

void addControllerMappings() {
  for (const std::string& mapping : system::settings().controllerMappings)
    if (SDL_GameControllerAddMapping(mapping.c_str()) < 0)
      logf("window: controller mapping ignored (%s): %s", SDL_GetError(), mapping.c_str());
}

namespace {

// On the main thread: events, then the latest frame at the largest whole scale, centred.
void present() {
  Window& w = W();
  w.presenting = false;
  if (w.lostReported) return;
  if (!create(w)) return;
  SDL_Event e;
  while (!displayLost && SDL_PollEvent(&e)) handleWindowEvent(e);
  if (displayLost) {
    // Nothing more is sent to the dead connection; the run goes on without a window.
    w.lostReported = true;
    logf("window: the display went away; running on without a window");
    return;
  }
  {
    std::lock_guard<std::mutex> g(w.mtx);
    if (w.frame.size() == size_t(kWidth) * kHeight * 4) SDL_UpdateTexture(w.texture, nullptr, w.frame.data(), kWidth * 4);
  }
  int ww = 0, wh = 0;
  SDL_GetRendererOutputSize(w.renderer, &ww, &wh);
  int scale = windowScale(ww, wh);
  SDL_Rect dest{(ww - kWidth * scale) / 2, (wh - kHeight * scale) / 2, kWidth * scale, kHeight * scale};
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, &dest);
  SDL_RenderPresent(w.renderer);
}

// At every vertical blank (token held): take what the player sees (the frame and a visible dialog), queue its presentation, and raise
// the quit request once after the window was closed.
void vblank(int64_t) {
  Window& w = W();
  std::vector<uint8_t> rgba = display::seenRgba();
  {
    std::lock_guard<std::mutex> g(w.mtx);
    w.frame.swap(rgba);
  }
  if (!w.presenting.exchange(true)) kernel::runOnMainThread(present);
  if (w.closed && !w.quitSent) {
    w.quitSent = true;
    system::requestExit();
  }
}

}  // namespace

int windowScale(int width, int height) { return std::max(1, std::min(width / kWidth, height / kHeight)); }

void openWindowIfWanted() {
  static bool opened = false;
  if (opened || hostOptions().headless || kernel::virtualTime()) return;
  opened = true;
  kernel::addVblankHook(vblank);
}

}  // namespace platform::graphics
