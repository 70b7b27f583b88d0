// The carousel of games: one full-screen panel per listed slot, scrolled eight frames an entry,
// with a sub menu per game; it ends with a game chosen or the way back to the cube puzzle.
#include <cstring>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "launcher/launcher.h"
#include "platform/kernel/log.h"
#include "sound/engine/vxsoundpsp.h"

namespace {

// Runs the game picker as one blocking call: execLauncher loads the pictures and the saved
// position, repeats frames until a choice is made, then saves, fades out and releases the
// pictures. In each frame Update advances the state in m_LauncherState and Draw rebuilds the
// sprites from the same fields. The result leaves through gLauncher, where the menu handlers put
// the launch word and execLauncher the module path. List entries count available slots only, so an
// entry must go through launcherVisibleToSlot before it indexes a table kept by slot.
constexpr std::uint32_t kPadUp = 0x10, kPadDown = 0x40, kPadStart = 0x0008, kPadTriangle = 0x1000,
                        kPadCircle = 0x2000, kPadCross = 0x4000;
constexpr float kViewAngle = 0.5241224f;  // radians, the camera's vertical view angle
constexpr int kFadeFrames = 30;
constexpr int kFullVolume = 127;
constexpr int kLoadWaitFrames = 3;
constexpr float kScrollAlpha = 0.25f;
// The stride must equal kScrollFrames times kScrollStep (8 * 32 = 256); otherwise the panels would
// jump when the entry number changes at the end of a scroll.
constexpr int kPanelStride = 256;  // pixels between neighbouring panels
constexpr int kScrollStep = 32;    // pixels a scroll frame

const char kCubistTitle[] = "キューブパズル";
const char kYes[] = "は　い";
const char kNo[] = "いいえ";

// Regions of the parts picture (texels).
struct Region {
  int left, top, width, height;
};
constexpr Region kPrompt{8, 356, 248, 24};
constexpr Region kHint{299, 322, 54, 16};
constexpr Region kMultiPlayLabel{8, 468, 184, 24};
constexpr Region kNormalLabel{8, 440, 184, 24};
constexpr Region kSharingLabel{8, 412, 184, 24};

void SetAlpha(float* colour, float alpha) {
  colour[0] = colour[1] = colour[2] = 1.0f;
  colour[3] = alpha;
}

}  // namespace

// Slots 1 and 18 are unlisted, which leaves 17 entries: entry 0 is slot 0, entry 1 is slot 2 and
// entry 16 is slot 17.
const std::int32_t launcherSlotAvailable[kLauncherSlots] = {1, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                                            1, 1, 1, 1, 1, 1, 1, 1, 0};

// Slots 0 and 2 have no package because their menu offers no sharing; slots 1 and 18 are not
// listed at all.
const char* const launcherSharingPackages[kLauncherSlots] = {
    nullptr,
    nullptr,
    nullptr,
    "disc0:/PSP_GAME/USRDIR/topmenu/src/pebblo.dat",
    "disc0:/PSP_GAME/USRDIR/topmenu/src/block.dat",
    "disc0:/PSP_GAME/USRDIR/topmenu/src/veilrunner.dat",
    "disc0:/PSP_GAME/USRDIR/topmenu/src/party.dat",
    "disc0:/PSP_GAME/USRDIR/topmenu/src/digito.dat",
    "disc0:/PSP_GAME/USRDIR/topmenu/src/card.dat",
    "disc0:/PSP_GAME/USRDIR/topmenu/src/darts.dat",
    "disc0:/PSP_GAME/USRDIR/topmenu/src/bowling.dat",
    "disc0:/PSP_GAME/USRDIR/topmenu/src/shooting.dat",
    "disc0:/PSP_GAME/USRDIR/topmenu/src/tablespin.dat",
    "disc0:/PSP_GAME/USRDIR/topmenu/src/tgShogi.dat",
    "disc0:/PSP_GAME/USRDIR/topmenu/src/tgReversi.dat",
    "disc0:/PSP_GAME/USRDIR/topmenu/src/tgMajyan.dat",
    "disc0:/PSP_GAME/USRDIR/topmenu/src/tgKoikoi.dat",
    "disc0:/PSP_GAME/USRDIR/topmenu/src/tgDaifugo.dat",
    nullptr,
};

// The yes/no question in UpdateCarousel needs three converted texts alive at once, so fewer than
// three buffers would make them overwrite each other.
const char* launcherSjis(const char* utf8) {
  static char buffers[4][512];
  static int next = 0;
  char* out = buffers[next];
  next = (next + 1) % 4;
  vlibUtf8ToSjis(utf8, out, sizeof buffers[0]);
  return out;
}

int launcherVisibleCount() {
  int n = 0;
  for (std::int32_t flag : launcherSlotAvailable) n += flag == 1;
  return n;
}

int launcherVisibleToSlot(int n) {
  for (int slot = 0; slot < kLauncherSlots; ++slot) {
    if (launcherSlotAvailable[slot] != 1) continue;
    // The count drops only on listed slots. A negative n moves away from zero and, like one past
    // the end, falls through to slot 0.
    if (n-- == 0) return slot;
  }
  return 0;
}

// The position comes from saved data and may lie outside the list: with 17 entries, 40 becomes 16
// and -3 becomes 0.
int launcherClampPosition(std::int32_t position, int total) {
  if (position < 0) return 0;
  return position > total - 1 ? total - 1 : position;
}

float launcherPulseAlpha(int frameCounter) {
  // Frames 15 and 45 both give 0.5, and frame 30 gives the peak of 1.
  const int t = frameCounter % 60;
  return t < 30 ? float(t) / 30.0f : float(60 - t) / 30.0f;
}

void launcherLoadIcons(launcher* l, vlib::graphics::v3dWorld* world, const int* sounds) {
  l->m_World = world;
  l->m_Sounds = sounds;
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  l->m_PartsPicture = registry->Load("tm_parts10.gim", nullptr);
  // Pictures are loaded for unlisted slots too, so the array can be indexed by slot number. Slot 0
  // takes games001.gim, and the last slot has a name of its own.
  for (int slot = 0; slot < kLauncherSlots; ++slot) {
    char name[32];
    if (slot == kLauncherSlots - 1) std::strcpy(name, "webviewer.gim");
    else std::snprintf(name, sizeof name, "games%03d.gim", slot + 1);
    l->m_SlotPictures[slot] = registry->Load(name, nullptr);
  }
  for (int i = 0; i < kLoadWaitFrames; ++i) vlibWaitFrame();
  l->m_Layer = new vlib::graphics::v2dBase();
  world->AddFrame(l->m_Layer);
  l->m_Layer->ClearSprites();
  if (world->GetCamera() != nullptr) world->GetCamera()->SetFieldOfView(kViewAngle);
}

void launcherReleaseIcons(launcher* l) {
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  registry->Release(l->m_PartsPicture);
  for (std::int32_t picture : l->m_SlotPictures) registry->Release(picture);
  // The layer leaves the world before it is released, so the world does not keep a released frame.
  // Draw uses m_Layer unchecked and must not run after this.
  l->m_World->RemoveFrame(l->m_Layer);
  vlibObjectRelease(l->m_Layer);
  l->m_Layer = nullptr;
}

void launcherFrame(launcher* l) {
  l->Update();
  l->Draw();
  l->m_World->IsSkipped();
  l->m_World->Step();
}

int execLauncher(vlib::graphics::v3dWorld* world, const int* sounds, int* cursor) {
  launcher l;
  l.m_IconTotal = launcherVisibleCount();
  const char* returnPath = launcherModuleTable[kLauncherCubistSlot];
  // One item whose links all lead to itself: the base menu has nowhere to move, and the carousel
  // reads the pad itself.
  static const vlib::vmenuLink kNoMoves[1] = {{0, 0, 0, 0}};
  l.m_ItemNum = 1;
  l.m_Link = kNoMoves;
  launcherLoadIcons(&l, world, sounds);
  l.m_State = 1;
  l.m_IconOffsetNum = *cursor;

  // Cleared before loading, so the position is 0 unless the load fills it in.
  std::memset(&gLauncherSystemData, 0, sizeof gLauncherSystemData);
  launcherLoadSystemData(&l, world, sounds);
  l.m_IconTotal = launcherVisibleCount();
  l.m_IconOffsetNum = launcherClampPosition(gLauncherSystemData.position, l.m_IconTotal);

  launcherPlayBgm(sounds);
  for (;;) {
    launcherFrame(&l);
    if (l.m_LauncherState == kLauncherChosen) {
      gLauncher.modulePath = launcherModuleTable[launcherVisibleToSlot(l.m_IconOffsetNum)];
      break;
    }
    if (l.m_LauncherState == kLauncherReturn) {
      gLauncher.modulePath = returnPath;
      break;
    }
  }

  gLauncherSystemData.position = l.m_IconOffsetNum;
  launcherSaveSystemData(&l, world, sounds);

  l.m_Fading = 1;
  for (int i = 0; i < kFadeFrames; ++i) {
    // The volume falls from 127 to 11 over the 30 frames. Draw only clears the sprites while
    // m_Fading is set.
    vlibSoundSetBgmVolume(kFullVolume - 4 * i);
    l.Draw();
    world->IsSkipped();
    world->Step();
  }
  launcherReleaseIcons(&l);
  *cursor = l.m_IconOffsetNum;
  return 1;
}

int launcher::Update() {
  vlib::vmenu::Update();
  vlibPadPublished pad{};
  vlibPadRead(&pad);
  if (m_LauncherState == kLauncherScrolling) {
    // The entry number changes on the eighth frame only; until then DrawCarousel shifts the panels
    // by the counter. The state is idle again before the switch below, so a held direction starts
    // the next scroll in this same frame.
    if (++m_ScrollCounter == kScrollFrames) {
      m_ScrollCounter = 0;
      m_IconOffsetNum += m_ScrollDirection == kScrollNext ? 1 : -1;
      m_ScrollDirection = kScrollNone;
      m_LauncherState = kLauncherIdle;
    }
  } else if (m_PanelAlpha < 1.0f) {
    // Runs only outside a scroll, so the panels stay at 0.25 while moving and then take eight
    // frames to reach full opacity.
    const double sum = double(m_PanelAlpha) + 0.1;
    m_PanelAlpha = sum >= 1.0 ? 1.0f : float(sum);
  }
  m_Pressed = pad.pressed;
  m_Held = pad.held;
  switch (m_LauncherState) {
    case kLauncherIdle: UpdateCarousel(); break;
    case kLauncherBigGameMenu: UpdateBigGameMenu(); break;
    case kLauncherSmallGameMenu: UpdateMGameMenu(); break;
    default: break;
  }
  if (m_State == 0) m_State = 1;
  // Runs after the handlers, so a panel opened in this frame already moves from 256 to 224. The
  // limit is tested after the step: the panel reaches 0 on the eighth frame and the slide ends on
  // the ninth.
  if (m_PanelSlide == 1) {
    m_PanelY -= kPanelSlideStep;
    if (m_PanelY < 0) m_PanelY = 0, m_PanelSlide = 0;
  } else if (m_PanelSlide == 2) {
    m_PanelY += kPanelSlideStep;
    // The sub menu's state lasts until its panel is out of sight; only then does the carousel take
    // input again.
    if (m_PanelY > kPanelHiddenY) m_PanelY = kPanelHiddenY, m_PanelSlide = 0, m_LauncherState = kLauncherIdle;
  }
  ++m_FrameCounter;
  return 1;
}

// Handles one action a frame, in the order of the tests. Scrolling uses the held buttons so that
// it repeats, the others the newly pressed ones so that they act once.
void launcher::UpdateCarousel() {
  if (m_Pressed & kPadTriangle) {
    vlibSoundSetBgmVolume(0);
    DeleteSystemData(m_World);
    vlibSoundSetBgmVolume(kFullVolume);
  } else if (m_Pressed & kPadStart) {
    launcherPlaySe(m_Sounds, kSeDecide);
    const int slot = launcherVisibleToSlot(m_IconOffsetNum);
    // m_PanelY starts at 0, so without this the first sub menu would appear in place instead of
    // sliding in.
    m_PanelY = kPanelHiddenY;
    m_PanelSlide = 1;
    m_LauncherState = slot <= kLauncherBigGameLastSlot ? kLauncherBigGameMenu : kLauncherSmallGameMenu;
  } else if (m_Pressed & kPadCross) {
    launcherPlaySe(m_Sounds, kSeCancel);
    char question[128];
    std::snprintf(question, sizeof question, "%sに戻りますか？", kCubistTitle);
    const int answer = popupRun(m_World, m_Sounds, launcherSjis(question), launcherSjis(kYes), launcherSjis(kNo));
    // Only the first button leaves; the second button and a cancelled pop-up both give 1 and keep
    // the carousel.
    if (answer == 0) {
      m_LauncherState = kLauncherReturn;
      gLauncher.modeWord = kLaunchReturn;
    }
  } else if (m_Held & kPadDown) {
    if (m_IconOffsetNum < m_IconTotal - 1) {
      m_PanelAlpha = kScrollAlpha;
      m_LauncherState = kLauncherScrolling;
      m_ScrollDirection = kScrollNext;
      launcherPlaySe(m_Sounds, kSeCursor);
    }
  } else if (m_Held & kPadUp) {
    if (m_IconOffsetNum > 0) {
      m_PanelAlpha = kScrollAlpha;
      m_LauncherState = kLauncherScrolling;
      m_ScrollDirection = kScrollPrevious;
      launcherPlaySe(m_Sounds, kSeCursor);
    }
  }
}

// Row 0 starts the game and row 1 shares it. Closing the menu does not reset the row, so the next
// game's menu opens on it.
void launcher::UpdateMGameMenu() {
  if ((m_Pressed & kPadUp) && m_SubMenuItem != 0) {
    m_SubMenuItem = 0;
    launcherPlaySe(m_Sounds, kSeCursor);
  }
  if ((m_Pressed & kPadDown) && m_SubMenuItem != 1) {
    m_SubMenuItem = 1;
    launcherPlaySe(m_Sounds, kSeCursor);
  }
  if (m_Pressed & kPadCircle) {
    launcherPlaySe(m_Sounds, kSeDecide);
    if (m_SubMenuItem == 0) {
      m_LauncherState = kLauncherChosen;
      gLauncher.modeWord = kLaunchNormal;
    } else {
      // This menu opens only for slots above 2, and every listed one of those has a package, so
      // the pointer is not null here.
      const char* package = launcherSharingPackages[launcherVisibleToSlot(m_IconOffsetNum)];
      platform::logf("SHARING START!!----------------------------\n");
      platform::logf("module = %s\n", package);
      SharingSend(this, m_World, package);
    }
  }
  if (m_Pressed & kPadCross) {
    // Only starts the slide; Update returns to idle when it ends.
    m_PanelSlide = 2;
    launcherPlaySe(m_Sounds, kSeCancel);
  }
}

void launcher::UpdateBigGameMenu() {
  if (m_Pressed & kPadCircle) {
    launcherPlaySe(m_Sounds, kSeDecide);
    m_LauncherState = kLauncherChosen;
    gLauncher.modeWord = kLaunchMultiPlay;
  }
  if (m_Pressed & kPadCross) {
    m_PanelSlide = 2;
    launcherPlaySe(m_Sounds, kSeCancel);
  }
}

void launcher::DrawCarousel(int k) {
  const int entry = m_IconOffsetNum + k;
  if (entry < 0 || entry >= m_IconTotal) return;
  // y is the panel's centre, and 136 is the middle of the 272-pixel screen. At rest the current
  // panel's top is at 8; three frames into a scroll to the next entry, that entry's top is at 136
  // + 256 - 96 - 128 = 168.
  int y = 136 + kPanelStride * k;
  if (m_ScrollDirection == kScrollNext) y -= kScrollStep * m_ScrollCounter;
  else if (m_ScrollDirection == kScrollPrevious) y += kScrollStep * m_ScrollCounter;
  float colour[4];
  SetAlpha(colour, m_PanelAlpha);
  DrawTexture(m_SlotPictures[launcherVisibleToSlot(entry)], 0, 0, 480, 256, 0, y - 128, 480, 256, colour);
}

int launcher::Draw() {
  m_Layer->ClearSprites();
  if (m_Fading) return 1;
  for (int k = -3; k <= 4; ++k) DrawCarousel(k);
  const float pulse = launcherPulseAlpha(m_FrameCounter);
  float colour[4];
  // Bit 16 of the counter blinks the prompt, 16 frames on and 16 off.
  if (m_LauncherState == kLauncherIdle && (m_FrameCounter & 16) == 0)
    DrawPart(m_PartsPicture, kPrompt.left, kPrompt.top, kPrompt.width, kPrompt.height, 112, 200);
  if (m_LauncherState == kLauncherBigGameMenu || m_LauncherState == kLauncherSmallGameMenu) {
    // The big-game menu has a single label, drawn on row 1, so the highlight stays there whatever
    // m_SubMenuItem holds. With the panel in place the highlight starts at y 208 and the label at
    // 216, leaving 8 pixels above and below the text.
    const int row = m_LauncherState == kLauncherSmallGameMenu ? m_SubMenuItem : 1;
    SetAlpha(colour, pulse);
    DrawTexture(m_PartsPicture, 288, 280, 504, 320, 132, m_PanelY + 176 + 32 * row, 216, 40, colour);
    const auto label = [&](const Region& r, int labelRow) {
      DrawPart(m_PartsPicture, r.left, r.top, r.width, r.height, 148, m_PanelY + 184 + 32 * labelRow);
    };
    if (m_LauncherState == kLauncherBigGameMenu) {
      label(kMultiPlayLabel, 1);
    } else {
      label(kNormalLabel, 0);
      label(kSharingLabel, 1);
    }
  }
  DrawPart(m_PartsPicture, 1, 1, 480, 272, 0, 0);
  float glow[4];
  SetAlpha(colour, pulse);
  SetAlpha(glow, pulse * 0.25f);
  // The upper mark shows only when an earlier entry exists and the lower one only when a later one
  // does, matching the limits UpdateCarousel puts on scrolling.
  if (m_IconOffsetNum > 0) {
    DrawTexture(m_PartsPicture, 200, 384, 224, 408, 8, 8, 24, 24, colour);
    DrawTexture(m_PartsPicture, 200, 410, 224, 434, 8, 8, 24, 24, glow);
  }
  if (m_IconTotal != m_IconOffsetNum + 1) {
    DrawTexture(m_PartsPicture, 232, 384, 256, 408, 8, 240, 24, 24, colour);
    DrawTexture(m_PartsPicture, 232, 410, 256, 434, 8, 240, 24, 24, glow);
  }
  if (m_LauncherState == kLauncherIdle)
    DrawPart(m_PartsPicture, kHint.left, kHint.top, kHint.width, kHint.height, 414, 244);
  return 1;
}
