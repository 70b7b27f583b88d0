// The engine's graphics frame over the GU library: the display set-up, two display lists used in
// turn, three pre-built state lists, the clear or background, the layer bands of the draw queue,
// the frame feedback, the texture-binding cache and a few utility calls. The screen is 480 x 272.
#pragma once

#include <cstdint>

struct vlibPicture;
struct vlibTextureDesc;

// A picture shown behind everything instead of the clear colour; its pixels are bound as a
// 512 x 512 texture with a 512-texel stride.
struct vlibGuBackground {
  std::int32_t textureWidth, textureHeight;
  std::int32_t x, y, width, height;
  std::int32_t format;
  std::int32_t strips;  // at least 1; a descriptor with 0 strips is not drawn
  std::int32_t minFilter, magFilter;
  std::int32_t unused;
  const void* pixels;  // null: no background
};

// Video memory layout (offsets from the start of graphics memory, 512-pixel strides).
constexpr std::uint32_t kVlibFrameBufferA = 0x000000;
constexpr std::uint32_t kVlibFrameBufferB = 0x088000;
constexpr std::uint32_t kVlibDepthBuffer = 0x110000;
constexpr std::uint32_t kVlibFreeVram = 0x154000;
constexpr std::uint32_t kVlibFreeVramSize = 0xAC000;
constexpr std::uint32_t kVlibStateListBytes = 1536;

// State masks of the three state lists ("2dInit" A, "3dInit" B and C).
constexpr std::uint32_t kVlibStateMaskA = 0x211;
constexpr std::uint32_t kVlibStateMaskB = 0x13;
constexpr std::uint32_t kVlibStateMaskC = 0x733;

void vlibGuInit();
void vlibGuTerm();
void vlibGuSync();
std::uint8_t vlibGuIsListDone();
void vlibGuGetFreeVram(void** address, std::uint32_t* size);
void vlibGuEndFrame(bool drawAll);
void vlibGuBeginFrame(bool drawAll);
void vlibGuClearFrame();
void vlibGuFlip();
void vlibGuSetDisplay(bool on);
int vlibGuWaitVblank();
void vlibGuDrawSprite(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t u, std::int32_t v);
void vlibSetClearColor(std::uint32_t rgba);
std::uint32_t vlibSetClearColorRGBA(int r, int g, int b, int a);
std::uint32_t vlibGetClearColor();
void vlibGuSetBackground(const vlibGuBackground* descriptor);
// The name the movie player and the games call it by.
void vlibSetBackground(const vlibGuBackground* descriptor);
void vlibGuSetFrameFeedback(std::int32_t alpha, std::int32_t x, std::int32_t y, std::int32_t widen,
                            std::int32_t heighten);
// The name the games call it by: alpha 0..255 (0 switches the redraw off) and the four offsets in
// pixels.
void vlibSetFrameFeedback(std::int32_t alpha, std::int32_t x, std::int32_t y, std::int32_t widen,
                          std::int32_t heighten);
// The frame feedback's alpha as last set: 0 while the previous frame is not redrawn.
std::int32_t vlibGuGetFrameFeedbackAlpha();
void vlibSetFrameCallback(void (*fn)());
int vlibHasFrameCallback();
std::int32_t vlibGuPictureBytes(std::int32_t width, std::int32_t height, std::int32_t format);
void vlibGuCaptureRect(int x, int y, int width, int height, void* destination);
void vlibGuCopyImage(int format, int sx, int sy, int width, int height, int srcStride, const void* src,
                     int dx, int dy, int destStride, void* dest);
std::int32_t vlibGuBuildStateList(std::uint32_t stateMask, void* buffer, std::uint32_t size);
void vlibGuBeginCallList(void* buffer, std::uint32_t size);
std::int32_t vlibGuEndCallList();
void vlibGuCallList(const void* list, const char* label);
int vlibGuBindPicture(vlibPicture* picture);
void vlibGuApplyTexture(const vlibTextureDesc* description);
void vlibGuFinishCallback(int id);
void vlibDebugPrintAt(int x, int y, std::uint32_t colour, const char* format, ...);
void vlibDebugDrawStub(int, int, int, int, int, int, int, int);
void vlibGuDrawCentreCross();
void vlibGuClearScreen();
void vlibGuDrawBackground(const vlibGuBackground* descriptor);
void vlibGuDrawFrameFeedback();

// The state lists, for the draw queue's bands.
void vlibGuCallStateList(int which);  // 0 A, 1 B, 2 C
const void* vlibGuGetStateList(int which);
// The texture binding: a picture, 0 (texturing off) or stale.
void vlibGuMarkBindingStale();
vlibPicture* vlibGuGetBinding();
bool vlibGuBindingIsStale();
// Room left in the display list being written, in bytes (0 when none is open). Drawables that copy
// data into the list check it first.
std::uint32_t vlibGuListRoom();
// The display list buffers and the draw buffer address, for tests and the frame's screenshot.
void* vlibGuGetList(int index);
int vlibGuCurrentList();
std::uint32_t vlibGuDrawBufferAddress();
// The GE time of the last list (H-count difference, 31 bits).
std::uint32_t vlibGuGetGeTime();

// The 3D package's frame display list for the coming frame, or null: the start of the list the
// engine's render context chained, when a context is linked and created.
const void* vlibGuPackageFrameList();
