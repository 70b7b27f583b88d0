// The SDL2 window. SDL runs on the process's main thread (runOnMainThread); the vertical-blank hook
// copies the shown frame for it and turns a close into the system's quit request.
#include "platform/graphics/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/kernel/host_options.h"
#include "platform/kernel/log.h"
#include "platform/kernel/scheduler.h"
#include "platform/kernel/screen.h"
#include "platform/system/ctrl.h"
#include "platform/system/power.h"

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
};

Window& W() {
  static Window w;
  return w;
}

bool create(Window& w) {
  if (w.window) return true;
  if (w.failed) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    logf("window: no SDL video (%s)", SDL_GetError());
    w.failed = true;
    return false;
  }
  w.window = SDL_CreateWindow("collection", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth * 2, kHeight * 2,
                              SDL_WINDOW_RESIZABLE);
  if (w.window) w.renderer = SDL_CreateRenderer(w.window, -1, 0);
  if (w.renderer)
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (!w.texture) {
    logf("window: cannot create the window (%s)", SDL_GetError());
    w.failed = true;
    return false;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) SDL_GameControllerOpen(i);
  return true;
}

void handle(const SDL_Event& e) {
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

// On the main thread: events, then the latest frame at the largest whole scale, centred.
void present() {
  Window& w = W();
  w.presenting = false;
  if (!create(w)) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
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

// At every vertical blank (token held): take the shown frame, queue its presentation, and raise
// the quit request once after the window was closed.
void vblank(int64_t) {
  Window& w = W();
  std::vector<uint8_t> rgba = display::frameRgba(display::shownFrame());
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
