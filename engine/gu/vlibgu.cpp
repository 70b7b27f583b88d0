/*
 * Runs the frame loop on the PSP's GE through sceGu, with two display lists and two frame buffers,
 * and keeps the texture, background and feedback state that goes with it. vlibGuInit must come
 * first, as it allocates the lists and prebuilds three state lists. vlibGuEndFrame prepares the
 * draw queue, waits for the running list and swaps buffers; vlibGuBeginFrame then records the
 * queue into the other list and empties it. All of this shares gFrame, whose binding field caches
 * the bound picture, so code that changes texture state directly must mark it stale.
 */
#include "engine/gu/vlibgu.h"

#include <cstdarg>
#include <cstdint>

#include "engine/gu/vxcamera.h"
#include "engine/gu/vxvisible.h"
#include "engine/io/vlibpicture.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibmath.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"
#include "platform/graphics/gu.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"

namespace {

constexpr int kScreenW = 480, kScreenH = 272;
// Rows are 512 pixels apart in memory although 480 are visible, so 32 pixels at the end of each
// row are not shown.
constexpr int kStride = 512;
// Marks the GE's texture state as unknown. It has to differ from nullptr, which in the binding
// cache means that texturing is known to be off.
const auto kStale = reinterpret_cast<vlibPicture*>(~std::uintptr_t{0});

struct FrameState {
  std::uint8_t* lists[2] = {};
  std::uint8_t* stateBuffer = nullptr;
  // These point into stateBuffer and own nothing, so they become invalid when that block is freed.
  const void* stateLists[3] = {};
  int current = 0;
  std::uint32_t drawBuffer = 0;
  // Volatile because the finish callback sets it while other code may be polling it through
  // vlibGuIsListDone.
  volatile std::uint8_t listDone = 0;
  std::uint32_t listStart = 0;
  std::uint32_t geTime = 0;
  std::uint32_t clearColour = 0;
  vlibPicture* binding = kStale;
  void (*frameCallback)() = nullptr;
  vlibGuBackground background{};
  // The defaults make the feedback image 504 by 296 with its corner at -8, -8, so it overhangs the
  // screen on all sides. An alpha of 0 turns the effect off.
  std::int32_t feedbackAlpha = 0, feedbackX = -8, feedbackY = -8, feedbackWiden = 24, feedbackHeighten = 24;
  int framePsm = sce::kGuPsm8888;
  // The call list being built, when one is open.
  void* callList = nullptr;
  std::uint32_t callListSize = 0;
};

FrameState gFrame;

std::uint32_t Hcount() { return std::uint32_t(sceDisplayGetAccumulatedHcount()); }

std::uint8_t* Edram() { return static_cast<std::uint8_t*>(sceGeEdramGetAddr()); }
void* Offset(std::uint32_t offset) { return reinterpret_cast<void*>(std::uintptr_t{offset}); }

// Accepts an offset into video memory or a full address. The mask keeps the low 21 bits, a 2 MiB
// range, before the base is added, so 0x88000 and 0x04088000 give the same result.
void StoreDrawBuffer(void* offset) {
  gFrame.drawBuffer = std::uint32_t(reinterpret_cast<std::uintptr_t>(Edram()) +
                                    (reinterpret_cast<std::uintptr_t>(offset) & 0x1FFFFF));
}

// Does nothing; it has the sub-interrupt handler's type because the kernel calls it as one.
int VblankHandler(int, void*) { return 0; }

// The flag and start time are set before sceGuStart because a direct list can begin running while
// it is still being recorded.
void StartList() {
  gFrame.listDone = 0;
  gFrame.listStart = Hcount();
  sceGuStart(sce::kGuDirect, gFrame.lists[gFrame.current]);
}

// Requiring at least one strip also protects the divisions by strips in vlibGuDrawBackground.
bool BackgroundUsable(const vlibGuBackground& b) { return b.pixels && b.strips >= 1; }

constexpr int kAllBuffers = sce::kGuColorBufferBit | sce::kGuStencilBufferBit | sce::kGuDepthBufferBit;

}  // namespace

// Being weak, this has a null address when no definition is linked, and vlibGuPackageFrameList
// tests for that before calling it.
std::uint32_t qmxContextGetListStart(const qmxContext* c) __attribute__((weak));

// ---- Set-up ---------------------------------------------------------------------------------------

void vlibGuInit() {
  vlibVfpuInit();
  sceGuInit();
  // One block holds all three state lists, packed one after the other by the loop below.
  gFrame.stateBuffer = static_cast<std::uint8_t*>(vlibAlloc(kVlibStateListBytes));
  for (auto& list : gFrame.lists) list = static_cast<std::uint8_t*>(vlibAlloc(vx::heap::vlibEngineSizes.displayListSize));
  vlibGu3dInit();
  const std::uint32_t masks[3] = {kVlibStateMaskA, kVlibStateMaskB, kVlibStateMaskC};
  std::uint32_t at = 0;
  for (int i = 0; i < 3; ++i) {
    gFrame.stateLists[i] = gFrame.stateBuffer + at;
    std::int32_t size = vlibGuBuildStateList(masks[i], gFrame.stateBuffer + at, kVlibStateListBytes - at);
    // Rounds the next start up to a multiple of 64, the size of a CPU cache line. A first list of
    // 200 bytes puts the second at 263 & ~63, which is 256.
    at = (at + std::uint32_t(size) + 63) & ~63u;
  }
  sceGuSetCallback(sce::kGuCallbackFinish, vlibGuFinishCallback);
  gFrame.listDone = 1;
  gFrame.current = 0;
  StartList();
  sceGuDisplay(0);
  // Drawing starts in buffer A while B is on display; each swap exchanges them.
  sceGuDrawBuffer(sce::kGuPsm8888, Offset(kVlibFrameBufferA), kStride);
  sceGuDispBuffer(kScreenW, kScreenH, Offset(kVlibFrameBufferB), kStride);
  sceGuDepthBuffer(Offset(kVlibDepthBuffer), kStride);
  sceGuDisable(sce::kGuDither);
  gFrame.framePsm = sce::kGuPsm8888;
  // Puts the screen's centre at 2048, 2048 in the GE's coordinate space, so its top left corner is
  // at 1808, 1912.
  sceGuOffset(2048 - kScreenW / 2, 2048 - kScreenH / 2);
  sceGuScissor(0, 0, kScreenW, kScreenH);
  sceGuDisable(sce::kGuScissorTest);
  sceGuDisable(sce::kGuStencilTest);
  sceGuEnable(sce::kGuLighting);
  sceGuEnable(sce::kGuBlend);
  sceGuEnable(sce::kGuClipPlanes);
  sceGuBlendFunc(sce::kGuAdd, sce::kGuSrcAlpha, sce::kGuOneMinusSrcAlpha, 0, 0);
  // Depth is cleared to 0 and passes when greater or equal, so larger values are nearer to the
  // viewer.
  sceGuDepthFunc(sce::kGuGequal);
  sceGuEnable(sce::kGuDepthTest);
  sceGuShadeModel(sce::kGuSmooth);
  sceGuClearColor(0);
  sceGuClearDepth(0);
  sceGuClearStencil(0);
  sceGuDisplay(1);
  sceGuFinish();
  vlibGuSync();
  vlibGuSync();
  // The swap and the list flip go together here as in vlibGuEndFrame, so the first real frame
  // records into list 1.
  StoreDrawBuffer(sceGuSwapBuffers());
  gFrame.current = 1 - gFrame.current;
  vlibVblankHook(0, reinterpret_cast<void*>(&VblankHandler), nullptr);
  vlibVfpuInit();
}

void vlibGuTerm() {
  // The callback is removed first. The wait must then end before the state buffer is freed,
  // because a running list may still call into it.
  sceGuSetCallback(sce::kGuCallbackFinish, nullptr);
  vlibGuSync();
  sceGuTerm();
  vlibFree(gFrame.stateBuffer);
  gFrame.stateBuffer = nullptr;
  // vlibGuCallList skips null lists, so clearing these keeps later calls from following freed
  // memory.
  for (auto& list : gFrame.stateLists) list = nullptr;
}

void vlibGuSync() { sceGuSync(sce::kGuSyncWait, sce::kGuSyncFinish); }
std::uint8_t vlibGuIsListDone() { return gFrame.listDone; }

void vlibGuGetFreeVram(void** address, std::uint32_t* size) {
  *address = Edram() + kVlibFreeVram;
  *size = kVlibFreeVramSize;
}

// ---- The two halves of a frame --------------------------------------------------------------------

void vlibGuEndFrame(bool drawAll) {
  // Objects queued since the last vlibGuBeginFrame are prepared here, recorded by the next
  // vlibGuBeginFrame and shown by the vlibGuEndFrame after that.
  if (drawAll) {
    vx::gu::DrawQueue().Prepare();
    vx::gu::vlibDebugInfo().Draw();
  }
  vlibTimingMark(3);
  // The GE must have finished the current list before the swap, or a half-drawn buffer would be
  // shown. The marks on either side time this wait.
  vlibGuSync();
  vlibTimingMark(4);
  if (gFrame.frameCallback) gFrame.frameCallback();
  vlibVblankWait();
  StoreDrawBuffer(sceGuSwapBuffers());
  // From here on the list just executed is left alone and the next recording uses the other one.
  gFrame.current = 1 - gFrame.current;
}

void vlibGuBeginFrame(bool drawAll) {
  // Waits for earlier work before a list is opened, since StartList overwrites the memory of the
  // list it selects.
  vlibGuSync();
  StartList();
  vx::gu::VisibleList& queue = vx::gu::DrawQueue();
  if (drawAll) {
    // Texture memory may have been rewritten since the last frame, so the GE's texture cache is
    // dropped along with the binding cache.
    sceGuTexFlush();
    gFrame.binding = kStale;
    vlibGuClearScreen();
    queue.DrawBack();
    // The package's list is drawn between the back band and the middle one. It gets the 3D state
    // list first and may change textures itself, hence the stale mark after it.
    if (const void* package = vlibGuPackageFrameList()) {
      vlibGuCallList(gFrame.stateLists[2], "3dInit");
      vlibGuCallList(package, "qmx");
      gFrame.binding = kStale;
    }
    queue.DrawMiddleAndFront();
    vx::gu::vlibDebugInfo().Begin();
    vlibGuDrawFrameFeedback();
  } else {
    sceGuClearColor(gFrame.clearColour);
    sceGuClear(kAllBuffers);
  }
  // The queue is emptied even when drawAll is false, so objects queued for such a frame are
  // dropped and not carried over.
  queue.Clear();
  int size = sceGuFinish();
  // The GE reads memory and not the CPU cache, so the recorded bytes are written back.
  // gFrame.current must still name the list opened above; it flips only in vlibGuEndFrame.
  sceKernelDcacheWritebackInvalidateRange(gFrame.lists[gFrame.current], SceSize(size));
}

void vlibGuClearFrame() {
  // Clears the buffer being drawn and waits for the GE, without swapping. vlibGuFlip shows the
  // result, and neither of them changes which list is current.
  StartList();
  vlibGuClearScreen();
  sceGuFinish();
  vlibGuSync();
}

void vlibGuFlip() {
  sceDisplayWaitVblankStart();
  StoreDrawBuffer(sceGuSwapBuffers());
}

void vlibGuSetDisplay(bool on) { sceGuDisplay(on ? 1 : 0); }
int vlibGuWaitVblank() { return sceDisplayWaitVblankStart(); }

void vlibGuDrawSprite(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t u, std::int32_t v) {
  sceGuDrawSprite(x, y, z, u, v, 0, 0);
}

void vlibSetClearColor(std::uint32_t rgba) { gFrame.clearColour = rgba; }
std::uint32_t vlibGetClearColor() { return gFrame.clearColour; }

std::uint32_t vlibSetClearColorRGBA(int r, int g, int b, int a) {
  // Red goes in the lowest byte and alpha in the highest, so 0x11, 0x22, 0x33, 0x44 gives
  // 0x44332211. Each component is cut to 8 bits, not clamped, so 256 becomes 0.
  gFrame.clearColour = std::uint32_t(r & 0xFF) | std::uint32_t(g & 0xFF) << 8 | std::uint32_t(b & 0xFF) << 16 |
                       std::uint32_t(a & 0xFF) << 24;
  return gFrame.clearColour;
}

void vlibGuSetBackground(const vlibGuBackground* descriptor) {
  // The descriptor is copied but the pixels it points to are not, so they must stay valid for as
  // long as the background is set.
  gFrame.background = descriptor ? *descriptor : vlibGuBackground{};
}

void vlibSetBackground(const vlibGuBackground* descriptor) { vlibGuSetBackground(descriptor); }

void vlibGuSetFrameFeedback(std::int32_t alpha, std::int32_t x, std::int32_t y, std::int32_t widen,
                            std::int32_t heighten) {
  gFrame.feedbackAlpha = alpha;
  gFrame.feedbackX = x;
  gFrame.feedbackY = y;
  gFrame.feedbackWiden = widen;
  gFrame.feedbackHeighten = heighten;
}

void vlibSetFrameFeedback(std::int32_t alpha, std::int32_t x, std::int32_t y, std::int32_t widen,
                          std::int32_t heighten) {
  vlibGuSetFrameFeedback(alpha, x, y, widen, heighten);
}

std::int32_t vlibGuGetFrameFeedbackAlpha() { return gFrame.feedbackAlpha; }

void vlibSetFrameCallback(void (*fn)()) { gFrame.frameCallback = fn; }
int vlibHasFrameCallback() { return gFrame.frameCallback ? 1 : 0; }

std::int32_t vlibGuPictureBytes(std::int32_t width, std::int32_t height, std::int32_t format) {
  switch (format) {
    case 0: case 1: case 2: case 6: return width * height * 2;
    case 3: case 7: return width * height * 4;  // 32-bit indices take four bytes like 32-bit colour
    // Two pixels share a byte and an odd width rounds up, so 5 by 3 takes 3 rows of 3 bytes, or 9.
    // Palettes are not counted for any format.
    case 4: return height * ((width + 1) / 2);
    case 5: return width * height;
    default: return 0;
  }
}

void vlibGuCopyImage(int format, int sx, int sy, int width, int height, int srcStride, const void* src, int dx,
                     int dy, int destStride, void* dest) {
  sceGuCopyImage(format, sx, sy, width, height, srcStride, src, dx, dy, destStride, dest);
}

void vlibGuCaptureRect(int x, int y, int width, int height, void* destination) {
  // Copies from the buffer being drawn, not the one on display. The destination rows are packed at
  // the given width, without the 512 pixel stride.
  vlibGuCopyImage(gFrame.framePsm, x, y, width, height, kStride,
                  reinterpret_cast<void*>(std::uintptr_t{gFrame.drawBuffer}), 0, 0, width, destination);
}

// ---- State and call lists ---------------------------------------------------------------------------

std::int32_t vlibGuBuildStateList(std::uint32_t stateMask, void* buffer, std::uint32_t size) {
  // Records a reusable list and returns its size in bytes, which vlibGuInit uses to place the next
  // one.
  vlibGuBeginCallList(buffer, size);
  for (int state = 0; state < sce::kGuStateCount; ++state) {
    // Bit n of the mask decides state n, and clear bits disable explicitly. A mask of 5 enables
    // states 0 and 2 and turns the rest off, so nothing is inherited from the caller.
    if (stateMask >> state & 1) sceGuEnable(state);
    else sceGuDisable(state);
  }
  sceGuViewport(2048, 2048, kScreenW, kScreenH);
  sceGuOffset(2048 - kScreenW / 2, 2048 - kScreenH / 2);
  sceGuColor(0xFFFFFFFF);
  sceGuLightMode(sce::kGuSingleColor);
  sceGuAmbient(0xFF808080);
  sceGuShadeModel(sce::kGuSmooth);
  sceGuTexLevelMode(sce::kGuTextureAuto, 0.0f);
  sceGuTexSlope(0.0f);
  sceGuTexOffset(0.0f, 0.0f);
  sceGuTexScale(1.0f, 1.0f);
  sceGuTexEnvColor(0x808080);
  sceGuFog(10.0f, 50000.0f, 0x00FF00);
  // Fog ends up off whatever the mask says, because this comes after the loop.
  sceGuDisable(sce::kGuFog);
  sceGuColorFunc(sce::kGuEqual, 0xFFFFFF, 0xFFFFFF);
  sceGuAlphaFunc(sce::kGuGreater, 0, 0xFF);
  sceGuStencilFunc(sce::kGuEqual, 1, 0x0F);
  sceGuStencilOp(sce::kGuZero, sce::kGuKeep, sce::kGuKeep);
  // Stricter than the test set in vlibGuInit: a pixel at a depth equal to the stored one is
  // rejected here.
  sceGuDepthFunc(sce::kGuGreater);
  sceGuDepthMask(0);
  sceGuBlendFunc(sce::kGuAdd, sce::kGuSrcAlpha, sce::kGuOneMinusSrcAlpha, 0, 0);
  sceGuLogicalOp(sce::kGuCopy);
  sceGuPixelMask(0);
  return vlibGuEndCallList();
}

void vlibGuBeginCallList(void* buffer, std::uint32_t size) {
  // Call lists do not nest. While one is open another begin changes nothing, and commands keep
  // going to the open one.
  if (gFrame.callList) return;
  gFrame.callList = buffer;
  gFrame.callListSize = size;
  sceGuStart(sce::kGuCall, buffer);
}

std::int32_t vlibGuEndCallList() {
  if (!gFrame.callList) return 0;
  int size = sceGuFinish();
  // The list was written through the CPU cache and the GE will read it from memory, so it must be
  // written back before anyone calls it.
  sceKernelDcacheWritebackInvalidateRange(gFrame.callList, SceSize(size));
  gFrame.callList = nullptr;
  return size;
}

void vlibGuCallList(const void* list, const char*) {
  if (list) sceGuCallList(list);
}

void vlibGuCallStateList(int which) {
  static const char* const labels[3] = {"2dInit", "3dInit", "3dInit"};
  // The index must be 0 to 2, as it is not checked.
  vlibGuCallList(gFrame.stateLists[which], labels[which]);
  // The state lists switch texturing on or off behind the binding cache.
  gFrame.binding = kStale;
}

const void* vlibGuGetStateList(int which) { return gFrame.stateLists[which]; }

// ---- Texture binding ------------------------------------------------------------------------------

void vlibGuMarkBindingStale() { gFrame.binding = kStale; }
vlibPicture* vlibGuGetBinding() { return gFrame.binding; }
bool vlibGuBindingIsStale() { return gFrame.binding == kStale; }

int vlibGuBindPicture(vlibPicture* picture) {
  // Skips the GE commands when the picture is already bound. The result is 1 only when a texture
  // was applied; 0 also covers this case, a null picture and a picture without a description.
  if (picture == gFrame.binding) return 0;
  if (!picture) {
    sceGuDisable(sce::kGuTexture2D);
    gFrame.binding = nullptr;
    return 0;
  }
  vlibTextureDesc description;
  if (!vlibPictureManager::GetTextureDesc(picture, &description)) return 0;
  vlibGuApplyTexture(&description);
  // Must follow vlibGuApplyTexture, which leaves the cache marked stale.
  gFrame.binding = picture;
  return 1;
}

void vlibGuApplyTexture(const vlibTextureDesc* d) {
  if (!d || !d->pixels) {
    // The disable command is left out when texturing is already known to be off.
    if (gFrame.binding != nullptr) sceGuDisable(sce::kGuTexture2D);
    gFrame.binding = nullptr;
    return;
  }
  // A bare description does not say which picture it belongs to, so the cache can't name one.
  // vlibGuBindPicture fills it in afterwards.
  gFrame.binding = kStale;
  sceGuTexMode(int(d->format), 0, 0, int(d->swizzle));
  sceGuTexFilter(int(d->minFilter), int(d->magFilter));
  sceGuTexFunc(int(d->function), int(d->component));
  sceGuTexWrap(int(d->wrapU), int(d->wrapV));
  sceGuTexImage(0, int(d->width), int(d->height), int(d->bufferWidth), d->pixels);
  sceGuTexEnvColor(d->envColour);
  if (d->palette) {
    sceGuClutMode(int(d->paletteFormat), int(d->paletteShift), int(d->paletteMask), int(d->paletteStart));
    sceGuClutLoad(int(d->paletteBlocks), d->palette);
  }
  sceGuEnable(sce::kGuTexture2D);
}

void vlibGuFinishCallback(int) {
  // Measures the list in display lines: started at 1000 and finished at 1200 gives 200. The mask
  // keeps the result within 31 bits when the counter wraps.
  std::uint32_t now = Hcount();
  gFrame.geTime = (now - gFrame.listStart) & 0x7FFFFFFF;
  gFrame.listStart = now;
  gFrame.listDone = 1;
}

// ---- Clear, background and feedback ---------------------------------------------------------------

void vlibGuClearScreen() {
  sceGuClearColor(gFrame.clearColour);
  const vlibGuBackground& b = gFrame.background;
  // drawBuffer is 0 until the first swap has stored an address, so no background is drawn before
  // then.
  if (BackgroundUsable(b) && gFrame.drawBuffer) {
    // A background at least 480 by 272 overwrites the colours, so only depth is cleared. A smaller
    // one, say 480 by 200, needs the full clear for the area around it.
    bool covers = b.width >= kScreenW && b.height >= kScreenH;
    sceGuClear(covers ? sce::kGuDepthBufferBit : kAllBuffers);
    vlibGuDrawBackground(nullptr);
    return;
  }
  sceGuClear(kAllBuffers);
}

void vlibGuDrawBackground(const vlibGuBackground* descriptor) {
  const vlibGuBackground& b = descriptor ? *descriptor : gFrame.background;
  if (!BackgroundUsable(b)) return;
  sceGuEnable(sce::kGuTexture2D);
  sceGuTexMode(b.format, 0, 0, 0);
  // The texture is declared as 512 by 512 whatever the descriptor's size, so rows of the pixel
  // data must be 512 pixels apart.
  sceGuTexImage(0, 512, 512, 512, b.pixels);
  sceGuTexFilter(b.minFilter, b.magFilter);
  sceGuTexFunc(sce::kGuTfxModulate, sce::kGuTccRgb);
  sceGuDisable(sce::kGuBlend);
  // With both widths 480 and 8 strips, each strip is 60 wide in texture and on screen. Integer
  // division drops a remainder, so the widths should be multiples of the strip count.
  int stripTexture = b.textureWidth / b.strips, stripScreen = b.width / b.strips;
  sceGuSpriteMode(stripTexture, b.textureHeight, stripScreen, b.height);
  // Depth writes are off so the background leaves the cleared depth intact and later drawing is
  // not hidden by it.
  sceGuDepthMask(1);
  sceGuColor(0xFFFFFFFF);
  for (int i = 0; i < b.strips; ++i) sceGuDrawSprite(b.x + i * stripScreen, b.y, 0, i * stripTexture, 0, 0, 0);
  sceGuDepthMask(0);
  sceGuEnable(sce::kGuBlend);
  sceGuDisable(sce::kGuTexture2D);
  gFrame.binding = kStale;
}

void vlibGuDrawFrameFeedback() {
  if (gFrame.feedbackAlpha == 0) return;
  void* shown = nullptr;
  int width = 0, psm = 0;
  // The buffer on display holds the previous frame, which is blended over the one being drawn.
  sceDisplayGetFrameBuf(&shown, &width, &psm, sce::kSetBufImmediate);
  if (!shown) return;
  sceGuTexMode(psm, 0, 0, 0);
  sceGuTexFilter(sce::kGuNearest, sce::kGuNearest);
  sceGuTexImage(0, 512, 512, 512, shown);
  sceGuTexFunc(sce::kGuTfxModulate, sce::kGuTccRgb);
  sceGuColor(std::uint32_t(gFrame.feedbackAlpha) << 24 | 0xFFFFFF);
  sceGuEnable(sce::kGuBlend);
  sceGuBlendFunc(sce::kGuAdd, sce::kGuSrcAlpha, sce::kGuOneMinusSrcAlpha, 0, 0);
  sceGuEnable(sce::kGuDepthTest);
  // The image has to cover the scene whatever depth is already stored, so the test is set to pass.
  sceGuDepthFunc(sce::kGuAlways);
  sceGuEnable(sce::kGuTexture2D);
  sceGuDisable(sce::kGuLighting);
  // By default (480 + 24) / 8 gives 63, so each 60 texel column is stretched to 63 pixels. Eight
  // strips from -8 end at 496, past the right edge.
  int strip = (kScreenW + gFrame.feedbackWiden) / 8;
  sceGuSpriteMode(60, kScreenH, strip, kScreenH + gFrame.feedbackHeighten);
  for (int k = 0; k < 8; ++k) sceGuDrawSprite(gFrame.feedbackX + k * strip, gFrame.feedbackY, 0, 60 * k, 0, 0, 0);
  sceGuDepthMask(0);
  sceGuDisable(sce::kGuTexture2D);
  sceGuEnable(sce::kGuBlend);
  sceGuBlendFunc(sce::kGuAdd, sce::kGuSrcAlpha, sce::kGuOneMinusSrcAlpha, 0, 0);
  sceGuEnable(sce::kGuDepthTest);
  // Puts back the depth comparison from vlibGuInit in place of the one that passes everywhere.
  sceGuDepthFunc(sce::kGuGequal);
  gFrame.binding = kStale;
}

// ---- Debug aids -----------------------------------------------------------------------------------

void vlibDebugPrintAt(int, int, std::uint32_t, const char*, ...) {}
void vlibDebugDrawStub(int, int, int, int, int, int, int, int) {}

void vlibGuDrawCentreCross() {
  sceGuEnable(sce::kGuAlphaTest);
  sceGuAlphaFunc(sce::kGuGreater, 0, 0xFF);
  sceGuEnable(sce::kGuBlend);
  sceGuBlendFunc(sce::kGuAdd, sce::kGuSrcAlpha, sce::kGuOneMinusSrcAlpha, 0, 0);
  sceGuViewport(2048, 2048, kScreenW, kScreenH);
  sceGuOffset(2048 - kScreenW / 2, 2048 - kScreenH / 2);
  sceGuDisable(sce::kGuTexture2D);
  sceGuDisable(sce::kGuLighting);
  // The top byte is alpha, 0x3F of 0xFF, which makes the green lines about a quarter opaque.
  sceGuColor(0x3F00FF00);
  sceGuSpriteMode(1, kScreenH, 1, kScreenH);
  // Larger depths are nearer, so 65535, the highest 16-bit value, keeps the cross in front.
  sceGuDrawSprite(240, 0, 65535, 0, 0, 0, 0);
  sceGuSpriteMode(kScreenW, 1, kScreenW, 1);
  sceGuDrawSprite(0, 136, 65535, 0, 0, 0, 0);
  sceGuEnable(sce::kGuDepthTest);
  sceGuDepthMask(0);
  gFrame.binding = kStale;
}

// ---- Queries ----------------------------------------------------------------------------------------

std::uint32_t vlibGuListRoom() {
  if (gFrame.callList) {
    // Inside a call list the room is measured against the size given to vlibGuBeginCallList, with
    // no reserve taken off.
    auto used = std::uint32_t(sceGuCheckList());
    return used < gFrame.callListSize ? gFrame.callListSize - used : 0;
  }
  auto used = std::uint32_t(sceGuCheckList());
  std::uint32_t size = vx::heap::vlibEngineSizes.displayListSize;
  // Room is kept for the words that close the list and the overlays after the bands.
  constexpr std::uint32_t kReserve = 1024;
  // The comparison comes before the subtraction because unsigned values would wrap. With a size of
  // 10000, 3000 used leaves 5976, and 9000 used gives 0.
  return used + kReserve < size ? size - used - kReserve : 0;
}

void* vlibGuGetList(int index) { return gFrame.lists[index & 1]; }
int vlibGuCurrentList() { return gFrame.current; }
std::uint32_t vlibGuDrawBufferAddress() { return gFrame.drawBuffer; }
std::uint32_t vlibGuGetGeTime() { return gFrame.geTime; }

const void* vlibGuPackageFrameList() {
  // Both functions are tested by address before being called, so a program linked without them
  // gets a null list and vlibGuBeginFrame skips the package.
  qmxContext* context = vlibQmxGetContext ? vlibQmxGetContext() : nullptr;
  if (!context || !qmxContextGetListStart) return nullptr;
  return reinterpret_cast<const void*>(std::uintptr_t{qmxContextGetListStart(context)});
}
