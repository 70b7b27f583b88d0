// The display: the frame buffer registry latched at each vertical blank, the vertical-blank waits
// and counters, and the conversion of the shown frame into pixels for screenshots and the window.
#include "platform/kernel/display.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/kernel/kernel_internal.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/screen.h"

using namespace platform::kernel;
namespace memory = platform::memory;
namespace display = platform::display;

namespace {

constexpr int kLinesPerFrame = 286;  // 272 visible lines and the vertical blank
constexpr int kVisibleLines = 272;
constexpr int64_t kNsNumerator = 50000000000LL;  // one frame is kNsNumerator / kNsDenominator ns
constexpr int64_t kNsDenominator = 2997;

struct DisplayState {
  std::mutex mtx;  // the window's presentation reads the shown frame from its own thread
  int mode = 0;
  int width = sce::kDisplayWidth;
  int height = sce::kDisplayHeight;
  display::Frame pending;
  display::Frame shown;
  bool hold = false;
  // The skipping of unseen frames in a headless run, and while it pauses: every frame is drawn up to
  // this vertical blank, as a display buffer was read by a path no plan foresaw.
  bool skipping = false;
  int64_t drawAllUntil = -1;
  std::vector<int64_t> screenshotVblanks;  // sorted
  std::vector<std::pair<uint32_t, uint32_t>> buffers;  // every frame buffer given: console address, bytes
  // Set by the graphics engine when it first keeps a draw, and called unlocked: its replays may run
  // the display's own calls.
  display::KeptDrawing kept{nullptr, nullptr};
};

// Read by the window's and the screenshots' vertical-blank hooks while a console thread may set it.
std::atomic<display::OverlayPainter> overlayPainter{nullptr};

// An effect that reads the shown frame (an afterimage) reads it every frame while it lasts; once
// this many vertical blanks (half a second) pass without such a read it has ended, and skipping
// resumes.
constexpr int64_t kReadPauseVblanks = 30;

DisplayState& D() {
  static DisplayState* d = new DisplayState;
  return *d;
}

int bytesPerPixel(int format) { return format == sce::kPixel8888 ? 4 : 2; }

// Bytes from a frame's first visible pixel to its last.
size_t frameBytes(int stride, int format) {
  return (size_t(stride) * (sce::kDisplayHeight - 1) + sce::kDisplayWidth) * bytesPerPixel(format);
}

bool frameFits(uint32_t address, int stride, int format) {
  return memory::inMap(memory::fromConsole(address), frameBytes(stride, format));
}

// Both mirrors of memory name the same buffer.
uint32_t cached(uint32_t address) { return address & ~memory::kUncachedBit; }

// Whether [address, address + bytes) meets a frame buffer the display was given. Called locked.
bool touchesDisplayBuffer(uint32_t address, size_t bytes) {
  uint32_t from = cached(address);
  return std::any_of(D().buffers.begin(), D().buffers.end(), [&](const std::pair<uint32_t, uint32_t>& b) {
    return from < uint64_t(b.first) + b.second && b.first < uint64_t(from) + bytes;
  });
}

// Called locked: a display buffer is read by a path no plan foresaw, so every frame is drawn until
// such reads have stopped for a while.
void readUnplanned(uint32_t address, size_t bytes) {
  if (D().skipping && touchesDisplayBuffer(address, bytes)) D().drawAllUntil = K().vcount + kReadPauseVblanks;
}

// Called locked: whether frames are skipped now.
bool skippingNow() { return D().skipping && K().vcount > D().drawAllUntil; }

// Called unlocked: the drawing kept for the display buffers that [address, address + bytes) meets
// is replayed into them, as something is about to read them.
void bringUpToDate(uint32_t address, size_t bytes) {
  display::KeptDrawing kept;
  {
    std::lock_guard<std::mutex> g(D().mtx);
    kept = D().kept;
  }
  if (kept.bringUpToDate) kept.bringUpToDate(address, bytes);
}

bool outOk(const void* p, size_t size) { return !p || memory::validRange(p, size); }

int64_t sinceVblankNs() { return K().clockNs - vblankStartNs(K().vcount); }

bool inVblank() {
  int64_t vblankNs = kNsNumerator * (kLinesPerFrame - kVisibleLines) / (kNsDenominator * kLinesPerFrame);
  return sinceVblankNs() < vblankNs;
}

int waitVblank(bool onlyIfOutside, bool callbacks) {
  Call c;
  if (onlyIfOutside && inVblank()) return 0;
  if (!c.console() || !mayWait(c.me)) return sce::kErrorCanNotWait;
  int64_t target = K().vcount + 1;
  while (K().vcount < target) {
    int r = block(c.lk, c.me, WaitType::Vblank, 0, &K().vblankWaiters, -1, callbacks);
    if (r < 0) return r;
  }
  return 0;
}

uint8_t expand5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t expand6(uint32_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }
uint8_t expand4(uint32_t v) { return static_cast<uint8_t>((v << 4) | v); }

void convertPixel(const uint8_t* src, int format, uint8_t* out) {
  if (format == sce::kPixel8888) {
    out[0] = src[0], out[1] = src[1], out[2] = src[2];
  } else {
    uint32_t p = src[0] | (src[1] << 8);
    if (format == sce::kPixel5650) {
      out[0] = expand5(p & 31), out[1] = expand6((p >> 5) & 63), out[2] = expand5((p >> 11) & 31);
    } else if (format == sce::kPixel5551) {
      out[0] = expand5(p & 31), out[1] = expand5((p >> 5) & 31), out[2] = expand5((p >> 10) & 31);
    } else {
      out[0] = expand4(p & 15), out[1] = expand4((p >> 4) & 15), out[2] = expand4((p >> 8) & 15);
    }
  }
  out[3] = 255;  // the screen is opaque
}

}  // namespace

namespace platform::kernel {

void displayVblank() {
  std::lock_guard<std::mutex> g(D().mtx);
  if (!D().hold) D().shown = D().pending;
}

void resetDisplay() {
  display::KeptDrawing kept;
  {
    std::lock_guard<std::mutex> g(D().mtx);
    kept = D().kept;
  }
  if (kept.forget) kept.forget();
  std::lock_guard<std::mutex> g(D().mtx);
  D().mode = 0;
  D().width = sce::kDisplayWidth;
  D().height = sce::kDisplayHeight;
  D().pending = D().shown = {};
  D().hold = false;
  D().skipping = false;
  D().drawAllUntil = -1;
  D().screenshotVblanks.clear();
  D().buffers.clear();
}

}  // namespace platform::kernel

int sceDisplaySetMode(int mode, int width, int height) {
  Call c;
  if (mode != 0) return sce::kErrorInvalidMode;
  if (width <= 0 || height <= 0 || width > sce::kDisplayWidth || height > sce::kDisplayHeight)
    return sce::kErrorInvalidSize;
  std::lock_guard<std::mutex> g(D().mtx);
  D().mode = mode;
  D().width = width;
  D().height = height;
  return 0;
}

int sceDisplayGetMode(int* mode, int* width, int* height) {
  Call c;
  if (!outOk(mode, sizeof *mode) || !outOk(width, sizeof *width) || !outOk(height, sizeof *height))
    return sce::kErrorInvalidPointer;
  std::lock_guard<std::mutex> g(D().mtx);
  if (mode) *mode = D().mode;
  if (width) *width = D().width;
  if (height) *height = D().height;
  return 0;
}

int sceDisplaySetFrameBuf(void* topaddr, int bufferWidth, int pixelFormat, int sync) {
  Call c;
  if (sync != sce::kSetBufImmediate && sync != sce::kSetBufNextFrame) return sce::kErrorInvalidMode;
  if (pixelFormat < sce::kPixel5650 || pixelFormat > sce::kPixel8888) return sce::kErrorInvalidFormat;
  uint32_t address = memory::toConsole(topaddr);
  if (topaddr) {
    if (bufferWidth < sce::kDisplayWidth || bufferWidth % 64 != 0) return sce::kErrorInvalidSize;
    if (!frameFits(address, bufferWidth, pixelFormat)) return sce::kErrorInvalidPointer;
  }
  std::lock_guard<std::mutex> g(D().mtx);
  if (D().hold) return 0;  // a held display keeps its frame
  D().pending = {topaddr ? address : 0, topaddr ? bufferWidth : 0, pixelFormat};
  std::pair<uint32_t, uint32_t> buffer{cached(address), uint32_t(frameBytes(bufferWidth, pixelFormat))};
  if (topaddr && std::find(D().buffers.begin(), D().buffers.end(), buffer) == D().buffers.end())
    D().buffers.push_back(buffer);
  if (sync == sce::kSetBufImmediate) D().shown = D().pending;
  return 0;
}

int sceDisplayGetFrameBuf(void** topaddr, int* bufferWidth, int* pixelFormat, int sync) {
  Call c;
  if (!outOk(topaddr, sizeof *topaddr) || !outOk(bufferWidth, sizeof *bufferWidth) ||
      !outOk(pixelFormat, sizeof *pixelFormat))
    return sce::kErrorInvalidPointer;
  display::Frame f;
  {
    std::lock_guard<std::mutex> g(D().mtx);
    f = sync == sce::kSetBufNextFrame ? D().pending : D().shown;
    // The caller may read the pixels at that address, which skipping cannot foresee.
    if (f.address) readUnplanned(f.address, frameBytes(f.stride, f.format));
  }
  if (f.address) bringUpToDate(f.address, frameBytes(f.stride, f.format));
  if (topaddr) *topaddr = memory::fromConsole(f.address);
  if (bufferWidth) *bufferWidth = f.stride;
  if (pixelFormat) *pixelFormat = f.format;
  return 0;
}

int sceDisplayWaitVblankStart() { return waitVblank(false, false); }
int sceDisplayWaitVblankStartCB() { return waitVblank(false, true); }
int sceDisplayWaitVblank() { return waitVblank(true, false); }
int sceDisplayWaitVblankCB() { return waitVblank(true, true); }

int sceDisplayIsVblank() {
  Call c;
  return inVblank() ? 1 : 0;
}

int sceDisplayGetVcount() {
  Call c;
  return static_cast<int>(K().vcount);
}

int sceDisplayGetCurrentHcount() {
  Call c;
  return static_cast<int>(__int128(sinceVblankNs()) * kLinesPerFrame * kNsDenominator / kNsNumerator);
}

int sceDisplayGetAccumulatedHcount() {
  Call c;
  return static_cast<int>(__int128(K().clockNs) * kLinesPerFrame * kNsDenominator / kNsNumerator);
}

int sceDisplaySetHoldMode(int hold) {
  Call c;
  std::lock_guard<std::mutex> g(D().mtx);
  D().hold = hold != 0;
  return 0;
}

void* sceGeEdramGetAddr() {
  memory::ensureMapped();
  return memory::fromConsole(memory::kVramBase);
}

SceSize sceGeEdramGetSize() { return memory::kVramSize; }

namespace platform::display {

Frame shownFrame() {
  std::lock_guard<std::mutex> g(D().mtx);
  return D().shown;
}

void drawOnlyForScreenshots(const std::vector<int64_t>& screenshotVblanks) {
  const char* all = std::getenv("COLLECTION_DRAW_ALL");
  std::lock_guard<std::mutex> g(D().mtx);
  D().skipping = !(all && std::strcmp(all, "1") == 0);
  D().drawAllUntil = -1;
  D().screenshotVblanks = screenshotVblanks;
  std::sort(D().screenshotVblanks.begin(), D().screenshotVblanks.end());
}

void readsShownFrames() {
  std::lock_guard<std::mutex> g(D().mtx);
  D().skipping = false;
}

// Only a target at the start of a frame buffer the display was given is skipped: one elsewhere,
// even inside one, may be sampled later as a texture.
size_t skippedBuffer(uint32_t address) {
  std::lock_guard<std::mutex> g(D().mtx);
  if (!skippingNow()) return 0;
  uint32_t at = cached(address);
  for (const auto& [start, bytes] : D().buffers)
    if (start == at) return bytes;
  return 0;
}

void setKeptDrawing(KeptDrawing kept) {
  std::lock_guard<std::mutex> g(D().mtx);
  D().kept = kept;
}

void noteRead(uint32_t address, size_t bytes) {
  std::lock_guard<std::mutex> g(D().mtx);
  readUnplanned(address, bytes);
}

bool skipping() {
  std::lock_guard<std::mutex> g(D().mtx);
  return skippingNow();
}

std::vector<uint8_t> frameRgba(const Frame& frame) {
  HostHeapScope host;  // the pixels are the host's (a window, a screenshot), whoever asks
  constexpr int w = sce::kDisplayWidth, h = sce::kDisplayHeight;
  {
    // A screenshot reads at its planned vertical blank; any other reader was not foreseen.
    std::lock_guard<std::mutex> g(D().mtx);
    if (D().skipping && !std::binary_search(D().screenshotVblanks.begin(), D().screenshotVblanks.end(), K().vcount))
      readUnplanned(frame.address, frameBytes(frame.stride, frame.format));
  }
  std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  if (!frame.address || frame.format < sce::kPixel5650 || frame.format > sce::kPixel8888 ||
      frame.stride < w || !frameFits(frame.address, frame.stride, frame.format))
    return rgba;
  bringUpToDate(frame.address, frameBytes(frame.stride, frame.format));
  int bpp = bytesPerPixel(frame.format);
  const auto* base = static_cast<const uint8_t*>(memory::fromConsole(frame.address));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      convertPixel(base + (size_t(y) * frame.stride + x) * bpp, frame.format, &rgba[(size_t(y) * w + x) * 4]);
  return rgba;
}

std::vector<uint8_t> seenRgba() {
  HostHeapScope host;  // the overlay's drawing too is the host's
  std::vector<uint8_t> rgba = frameRgba(shownFrame());
  if (OverlayPainter paint = overlayPainter.load()) paint(rgba, sce::kDisplayWidth, sce::kDisplayHeight);
  return rgba;
}

void setOverlayPainter(OverlayPainter painter) { overlayPainter = painter; }

bool writePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height) {
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4) return false;
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = false;
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Screenshots are taken by the hundred in test runs: the fastest deflate keeps them cheap, and
    // the sub filter still shrinks the flat placeholder screens well.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, &rgba[size_t(y) * width * 4]);
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(out) == 0 && ok;
}

}  // namespace platform::display
