// The launcher: the table of module paths and the launch words every hand-over uses, the carousel
// of games with its sub menus, the pop-up window, the launcher's sounds and its system data.
#pragma once

#include <cstdint>

#include "engine/kit/vmenu.h"

namespace vlib::graphics {
class v2dBase;
class v3dText;
class v3dWorld;
}  // namespace vlib::graphics

// ---- Slots, module paths and launch words ------------------------------------------------------

constexpr int kLauncherSlots = 19;       // 18 programs and the unlisted online-viewer entry
constexpr int kLauncherCubistSlot = 1;   // reached only through "RETURN"
constexpr int kLauncherBigGameLastSlot = 2;
extern const char* launcherModuleTable[kLauncherSlots];
extern const std::int32_t launcherSlotAvailable[kLauncherSlots];
int launcherVisibleCount();
// The slot of listed entry n; 0 when there is no such entry.
int launcherVisibleToSlot(int n);

// Launch words, each stored with a second NUL behind its terminator so the length scan stops.
extern const char kLaunchNormal[];
extern const char kLaunchMultiPlay[];
extern const char kLaunchReturn[];
extern const char kLaunchEmpty[];
// Bytes up to and including the NUL that is followed by a second NUL (1 for the empty word).
std::uint32_t launchArgumentLength(const char* block);

struct launcherGlobals {
  char dataDir[256];
  const char* modeWord;    // null until the menus choose one
  const char* modulePath;  // null until chosen
};
extern launcherGlobals gLauncher;

// ---- Sounds -------------------------------------------------------------------------------------

constexpr int kLauncherSounds = 5;  // music, then sound effects 0 to 3
enum : int { kSeCursor = 0, kSeDecide = 1, kSeCancel = 2 };
void launcherSoundLoad(int* table);
void launcherSoundRelease(int* table);
void launcherPlaySe(const int* table, int n);
void launcherPlayBgm(const int* table);

// ---- Region drawing -----------------------------------------------------------------------------

class renderUtil {
 public:
  // Source corners in texels, destination in pixels, colour as red, green, blue, alpha (0 to 1).
  void DrawTexture(int texture, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom, int x,
                   int y, int width, int height, const float* colour);
  void DrawPart(int texture, int left, int top, int width, int height, int x, int y);
  void DrawPartStretched(int texture, int left, int top, int width, int height, int x, int y,
                         int destinationWidth, int destinationHeight);

  vlib::graphics::v2dBase* m_Layer = nullptr;
  std::int32_t m_SpriteLayer = 1;
};

// ---- Pop-up -------------------------------------------------------------------------------------

constexpr int kPopupHiddenY = 272;  // pixels: the y offset below the screen
constexpr int kPopupSlideStep = 32;  // pixels a frame

class popup : public vlib::vmenu3d, public renderUtil {
 public:
  int Update() override;
  int Draw() override;

  vlib::graphics::v3dWorld* m_World = nullptr;
  std::int32_t m_ButtonCount = 0;
  vlib::graphics::v3dText* m_Text = nullptr;
  const int* m_Sounds = nullptr;
  const char* m_Message = nullptr;  // Shift-JIS texts, null when absent
  const char* m_Button1 = nullptr;
  const char* m_Button2 = nullptr;
  std::int32_t m_Hidden = 0;
  std::int32_t m_WindowPicture = 0;
  std::int32_t m_FrameCounter = 0;
  std::int32_t m_X = 0;
  std::int32_t m_Y = kPopupHiddenY;
  std::int32_t m_Slide = 0;
};

void popupOpen(popup* p, vlib::graphics::v3dWorld* world, const int* sounds);
void popupClose(popup* p);
// One pop-up frame: update, draw, and the world's step.
void popupFrame(popup* p);
// The chosen button (0 or 1), or 1 when a pop-up with two buttons is cancelled.
int popupRun(vlib::graphics::v3dWorld* world, const int* sounds, const char* message, const char* button1,
             const char* button2);

// ---- Carousel -----------------------------------------------------------------------------------

enum : int {
  kLauncherIdle = 0,
  kLauncherScrolling = 1,
  kLauncherBigGameMenu = 2,
  kLauncherSmallGameMenu = 3,
  kLauncherChosen = 4,
  kLauncherReturn = 5,
};
enum : int { kScrollNone = 0, kScrollNext = 1, kScrollPrevious = 2 };
constexpr int kScrollFrames = 8;
constexpr int kPanelHiddenY = 256;  // pixels: the sub menu out of sight
constexpr int kPanelSlideStep = 32;  // pixels a frame

class launcher : public vlib::vmenu3d, public renderUtil {
 public:
  int Update() override;
  int Draw() override;
  void UpdateCarousel();
  void UpdateBigGameMenu();
  void UpdateMGameMenu();
  void DrawCarousel(int k);
  int DeleteSystemData(vlib::graphics::v3dWorld* world);

  vlib::graphics::v3dWorld* m_World = nullptr;
  std::int32_t m_ScrollDirection = kScrollNone;
  std::int32_t m_ScrollCounter = 0;  // frames, 0 to 7
  std::int32_t m_IconTotal = 0;
  std::int32_t m_IconOffsetNum = 0;
  std::int32_t m_LauncherState = kLauncherIdle;
  std::int32_t m_PartsPicture = 0;
  std::int32_t m_SlotPictures[kLauncherSlots] = {};
  std::int32_t m_FrameCounter = 0;
  std::int32_t m_PanelY = 0;  // pixels, 0 in place to 256 out of sight
  std::int32_t m_PanelSlide = 0;
  std::uint8_t m_Fading = 0;
  std::int32_t m_SubMenuItem = 0;
  float m_PanelAlpha = 1.0f;
  const int* m_Sounds = nullptr;
  std::uint32_t m_Pressed = 0;  // this frame's pad words
  std::uint32_t m_Held = 0;
};

// A saved position as a cursor: 0 at the bottom, the last entry at the top.
int launcherClampPosition(std::int32_t position, int total);
// Triangle 0 → 1 → 0 over 60 frames.
float launcherPulseAlpha(int frameCounter);
void launcherLoadIcons(launcher* l, vlib::graphics::v3dWorld* world, const int* sounds);
void launcherReleaseIcons(launcher* l);
int execLauncher(vlib::graphics::v3dWorld* world, const int* sounds, int* cursor);
// One carousel frame: update, draw, the world's frame-skip test and step.
void launcherFrame(launcher* l);

// ---- System data --------------------------------------------------------------------------------

constexpr std::uint32_t kSystemDataBytes = 3844;  // the saved position and 3840 reserved bytes
struct launcherSystemData {
  std::int32_t position;
  std::uint8_t reserved[3840];
};
static_assert(sizeof(launcherSystemData) == kSystemDataBytes);
extern launcherSystemData gLauncherSystemData;

// Little-endian file form of the record: the position, then zeros.
void launcherEncodeSystemData(std::int32_t position, std::uint8_t* out);
std::int32_t launcherDecodePosition(const std::uint8_t* data);

// What the carousel does next after a request ends.
enum : int { kStepNone = 0, kStepGoOn = 1, kStepRetry = 2, kStepDelete = 3, kStepNextQuestion = 4 };
// The message or question for a finished request's status (Shift-JIS is made at display time);
// null when the status needs none. `question` is set for a yes/no question, `deleteFlag` when the
// answer maps to the deletion steps.
struct launcherSaveMessage {
  const char* text;  // UTF-8
  bool question;
  bool deleteFlag;
};
launcherSaveMessage launcherMessageFor(int status, int questions, int loading);

struct vlibSaveRequest;
enum : int { kModeLoad = 0, kModeSave = 1, kModeDelete = 7 };
// A request of the mode over a 3844-byte buffer: the collection's product code, save name "-00",
// title "EXTRA", the save-data title in UTF-8; the pictures for saving and deleting.
void launcherBuildRequest(vlibSaveRequest* request, int mode, std::uint8_t* data);
int launcherLoadSystemData(launcher* l, vlib::graphics::v3dWorld* world, const int* sounds);
int launcherSaveSystemData(launcher* l, vlib::graphics::v3dWorld* world, const int* sounds);
int launcherRunSaveData(vlib::graphics::v3dWorld* world, int questions, int loading, int* status);
int launcherShowMessage(const char* utf8Text, int type, int* answer);

// ---- Sharing ------------------------------------------------------------------------------------

extern const char* const launcherSharingPackages[kLauncherSlots];
// Sends the package file to another console through the platform's game-sharing dialog (or shows
// that the wireless switch is off), drawing the world every frame; returns two frames later.
int SharingSend(launcher* l, vlib::graphics::v3dWorld* world, const char* package);
// One frame of the world while sharing: its frame-skip test and step.
void launcherSharingFrame();

// A UTF-8 text as Shift-JIS, in one of a few rotating buffers (valid until that many more calls).
const char* launcherSjis(const char* utf8);
