#include "platform/system/ctrl.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "platform/kernel/host_options.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/scheduler.h"
#include "platform/system/settings.h"

namespace {

namespace in = platform::input;
namespace k = platform::kernel;

constexpr int kRing = 64;
constexpr int kMinCycle = 5555;
constexpr int kMaxCycle = 20000;

// The sample ring. Written by the vertical-blank hook and read by console threads, both with the
// run token held; the window's state comes from host threads and has a lock of its own.
struct Sampler {
  SceCtrlData ring[kRing] = {};
  int64_t taken = 0;     // samples taken since the process started
  int64_t readUpTo = 0;  // samples already returned by a read
  int cycle = 0;
  int mode = SCE_CTRL_MODE_DIGITAL;
  int64_t lastVcount = 0;  // of the latest sample
  k::WaitQueue newSample;
};

Sampler& S() {
  static Sampler* s = new Sampler;
  return *s;
}

struct WindowInput {
  std::mutex lock;
  in::PadState raw;                       // set directly by setWindowPad
  std::map<std::string, uint32_t> keys;   // held keys and controller buttons with their bits
  int axis[2] = {0, 0};
};

WindowInput& W() {
  static WindowInput* w = new WindowInput;
  return *w;
}

uint8_t axisByte(int value) { return uint8_t(std::clamp((value + 32768) >> 8, 0, 255)); }

in::PadState currentSource(int64_t vcount) {
  if (platform::hostOptions().headless) return in::script().padAt(long(vcount));
  return platform::system::windowPad();
}

// Samples of an earlier run of the kernel (whose vertical-blank count was further on) are not
// returned by the reads of a new one.
void dropStale(int64_t vcount) {
  Sampler& s = S();
  if (vcount < s.lastVcount) s.readUpTo = s.taken;
  s.lastVcount = vcount;
}

void sample(int64_t vcount) {
  Sampler& s = S();
  dropStale(vcount);
  in::PadState pad = currentSource(vcount);
  SceCtrlData& d = s.ring[s.taken % kRing];
  d = {};
  d.TimeStamp = SceUInt32(k::now());
  d.Buttons = pad.buttons;
  d.Lx = s.mode == SCE_CTRL_MODE_ANALOG ? pad.analogX : 128;
  d.Ly = s.mode == SCE_CTRL_MODE_ANALOG ? pad.analogY : 128;
  ++s.taken;
  s.newSample.wakeAll();
}

// Registered by a static initialiser, outside any run, so that it samples in every run.
[[maybe_unused]] const int samplingHook = k::addVblankHook(sample);

// Copies the last n samples before index `end`, oldest first.
void copyOut(SceCtrlData* data, int64_t end, int n) {
  for (int i = 0; i < n; ++i) data[i] = S().ring[(end - n + i) % kRing];
}

bool validBuffer(SceCtrlData* data, int count) {
  return count >= 1 && count <= kRing && platform::memory::validRange(data, sizeof(SceCtrlData) * count);
}

}  // namespace

int sceCtrlSetSamplingCycle(int cycle) {
  k::checkpoint();
  if (cycle != 0 && (cycle < kMinCycle || cycle > kMaxCycle)) return sce::kErrorInvalidValue;
  return std::exchange(S().cycle, cycle);
}

int sceCtrlGetSamplingCycle(int* cycle) {
  k::checkpoint();
  if (!platform::memory::validRange(cycle, sizeof *cycle)) return sce::kErrorInvalidPointer;
  *cycle = S().cycle;
  return 0;
}

int sceCtrlSetSamplingMode(int mode) {
  k::checkpoint();
  if (mode != SCE_CTRL_MODE_DIGITAL && mode != SCE_CTRL_MODE_ANALOG) return sce::kErrorInvalidMode;
  return std::exchange(S().mode, mode);
}

int sceCtrlGetSamplingMode(int* mode) {
  k::checkpoint();
  if (!platform::memory::validRange(mode, sizeof *mode)) return sce::kErrorInvalidPointer;
  *mode = S().mode;
  return 0;
}

int sceCtrlReadBufferPositive(SceCtrlData* data, int count) {
  k::checkpoint();
  if (!validBuffer(data, count)) return count < 1 || count > kRing ? sce::kErrorInvalidSize : sce::kErrorInvalidPointer;
  Sampler& s = S();
  dropStale(k::vcount());
  s.newSample.wait([&s] { return s.taken > s.readUpTo; });
  int n = int(std::min<int64_t>({count, s.taken - s.readUpTo, kRing}));
  copyOut(data, s.taken, n);
  s.readUpTo = s.taken;
  return n;
}

int sceCtrlPeekBufferPositive(SceCtrlData* data, int count) {
  k::checkpoint();
  if (!validBuffer(data, count)) return count < 1 || count > kRing ? sce::kErrorInvalidSize : sce::kErrorInvalidPointer;
  Sampler& s = S();
  if (s.taken == 0) {
    data[0] = {};
    data[0].Lx = data[0].Ly = 128;
    return 1;
  }
  int n = int(std::min<int64_t>({count, s.taken, kRing}));
  copyOut(data, s.taken, n);
  return n;
}

namespace platform::system {

void setWindowPad(const in::PadState& state) {
  std::lock_guard g(W().lock);
  W().raw = state;
}

void windowKey(const std::string& name, bool down) {
  auto& map = settings().keys;
  auto it = map.find(name);
  if (it == map.end()) return;
  std::lock_guard g(W().lock);
  if (down) {
    W().keys["key " + name] = it->second;
  } else {
    W().keys.erase("key " + name);
  }
}

void windowControllerButton(const std::string& name, bool down) {
  auto& map = settings().controllerButtons;
  auto it = map.find(name);
  if (it == map.end()) return;
  std::lock_guard g(W().lock);
  if (down) {
    W().keys["button " + name] = it->second;
  } else {
    W().keys.erase("button " + name);
  }
}

void windowControllerAxis(int axis, int value) {
  if (axis != 0 && axis != 1) return;
  std::lock_guard g(W().lock);
  W().axis[axis] = std::clamp(value, -32768, 32767);
}

in::PadState windowPad() {
  std::lock_guard g(W().lock);
  in::PadState pad = W().raw;
  for (const auto& [name, bits] : W().keys) pad.buttons |= bits;
  // The stick, when moved, wins over the directly set position.
  if (W().axis[0] != 0 || W().axis[1] != 0) {
    pad.analogX = axisByte(W().axis[0]);
    pad.analogY = axisByte(W().axis[1]);
  }
  return pad;
}

in::PadState latestPad() {
  const Sampler& s = S();
  if (s.taken == 0) return {};
  const SceCtrlData& d = s.ring[(s.taken - 1) % kRing];
  return {d.Buttons, d.Lx, d.Ly};
}

}  // namespace platform::system
