// The title screen's intro, prompt, menu and leaving, and its pictures.
#include "games/krakel/menu/menu_title.h"

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/kit/kitsheet.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_text.h"
#include "platform/kernel/log.h"
#include "games/krakel/battle/btl_setup.h"

namespace {

constexpr int kRepeatFirst = 17;  // held frames of the second step (16 frames after the first)
constexpr int kRepeatEvery = 4;   // frames between later steps

// The choice code by list and cursor; -1 past the list's end.
constexpr int kTitleChoiceCode[3][4] = {{1, 2, 3, 11}, {4, 5, 6, -1}, {7, 8, -1, -1}};
constexpr int kTitleHighest[3] = {3, 2, 1};

constexpr float kLeaveStart = 216.0f, kLeaveEnd = 528.0f, kLeaveRate = 4.0f;  // pixels, per vertical blank
constexpr float kDropStart = 288.0f, kDropSpeed = 20.0f;                      // pixels, per vertical blank
constexpr float kSlideStart[4] = {128.0f, 158.0f, 188.0f, 218.0f};            // pixels
constexpr float kSlideSpeed = 20.0f, kSlideSlow = 30.0f;                      // per vertical blank; pixels
constexpr int kEchoDelay[3] = {10, 30, 50}, kEchoPeriod = 70;                 // frames
constexpr int kScenery = -8, kFront = 1;                                      // layer values
constexpr int kPlateFrames = 4, kSilenceFrames = 120;                         // world frames
constexpr int kTitleMusic = 0;                                                // menu tune
constexpr float kFieldOfView = 0.9499828f;                                    // radians

// Texture numbers of the title's pictures.
constexpr int kParts = 26, kChar = 27, kLogo = 28, kBackground = 29;

struct Piece {
  float source[4];  // texel corners
  float x, y;       // resting place, pixels
};
constexpr Piece kPieces[5] = {{{0, 232, 264, 512}, 233, 9},
                              {{288, 0, 496, 200}, 379, 93},
                              {{272, 232, 512, 368}, 156, 157},
                              {{128, 0, 280, 232}, 203, 66},
                              {{0, 0, 120, 232}, 315, 69}};
constexpr float kCaptionTop[3][4] = {{0, 23, 46, 184}, {69, 92, 115, -1}, {138, 161, -1, -1}};
constexpr float kCaptionX = 32, kCaptionY = 143, kCaptionStep = 26, kCaptionW = 178, kCaptionH = 22;

int gSeedCounter = 0;  // kept across visits of the title
constexpr int kLastItemKind = 10;  // the item kinds whose counts the title clears

}  // namespace

int TitleSeedCounter() { return gSeedCounter; }

int MenuPadRepeat::Step(std::uint32_t held, std::uint32_t back, std::uint32_t forward) {
  const std::uint32_t dir = held & back ? back : held & forward ? forward : 0;
  if (dir == 0 || dir != lastDir) heldFrames = 0;
  lastDir = dir;
  if (dir == 0) return 0;
  ++heldFrames;
  const bool step = heldFrames == 1 || heldFrames == kRepeatFirst ||
                    (heldFrames > kRepeatFirst && (heldFrames - kRepeatFirst) % kRepeatEvery == 0);
  if (!step) return 0;
  return dir == back ? -1 : 1;
}

// The layer shows black for four world frames before the first picture; the title shows no
// models, its light is all white; the camera looks at nothing in particular, before a clear of
// transparent black.
void kra_menuTitle::Init(kra_menu& menu, int returnCode, bool skipPrompt) {
  world_ = menu.world;
  if (world_ != nullptr) {
    layer_ = MenuScreenLayer(world_);
    kra_menuBrack(layer_);
    for (int f = 0; f < kPlateFrames; ++f) gMenuServices.frame(menu);
  }
  static const float kWhiteLight[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  light_ = new vlib::graphics::v3dLight(0);
  light_->Init();
  light_->SetPreset(kWhiteLight);
  MenuTextCreate();
  MenuTickerReset(MenuSjis("クラシックステージ"));
  Reset(returnCode, skipPrompt);
  kra_menuBgmLoad(kTitleMusic);
  MenuBgmPlay();
  if (world_ != nullptr) {
    static const qmxVector kEye = {0.0f, 0.0f, -67.0f, 1.0f};
    MenuCameraSet(world_->GetCamera(), world_, &kEye, nullptr, nullptr, kFieldOfView);
    world_->SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  }
}

void kra_menuTitle::Reset(int returnCode, bool skipPrompt) {
  m_LeaveTimer = -kLeaveStart;
  for (int i = 0; i < 4; ++i) m_ItemSlide[i] = kSlideStart[i], m_SlideSpeed[i] = kSlideSpeed;
  for (float& drop : m_CharDrop) drop = kDropStart;
  for (Echo& e : m_Echo) e = {0, 0, 0, 0, 1.0f, 0};
  ConvMenuMode(returnCode, skipPrompt);
  m_NowVcount = m_LastVcount = vlibGetVcount();
  // Items chosen for a versus series do not outlive it: the title clears the set and the counts of
  // kinds 0..10.
  if (BtlSetupGet() != nullptr) {
    BtlSetupSetItemSelect(0);
    for (int kind = 0; kind <= kLastItemKind; ++kind) BtlSetupSetItemCount(kind, 0);
  }
}

// A return from one of the lists' choices opens the menu on it; other codes open nothing.
void kra_menuTitle::ConvMenuMode(int returnCode, bool skipPrompt) {
  m_StartFlag = skipPrompt ? 1 : 0;
  if (returnCode >= 4 && returnCode <= 8) {
    m_MenuMode = returnCode <= 6 ? 1 : 2;
    m_ChoiceNum = returnCode <= 6 ? returnCode - 4 : returnCode - 7;
    m_MenuLevel = 1;
    m_StartFlag = 1;
  }
  platform::logf("krakel: title return code %d start %d level %d mode %d choice %d", returnCode, m_StartFlag,
                 m_MenuLevel, m_MenuMode, m_ChoiceNum);
}

// The screen goes black before its layer leaves the world (the world holds it: it is taken out
// before it is released), then the music stops and the silence runs out before its bank goes.
void kra_menuTitle::Term(kra_menu& menu) {
  auto frames = [&menu](int count) {
    for (int f = 0; f < count; ++f) gMenuServices.frame(menu);
  };
  if (layer_ != nullptr) {
    kra_menuBrack(layer_);
    frames(kPlateFrames);
    world_->RemoveFrame(layer_);
    frames(kPlateFrames);
    vlibObjectRelease(layer_);
    layer_ = nullptr;
  }
  vlibObjectRelease(light_);
  light_ = nullptr;
  MenuBgmStop();
  frames(kSilenceFrames);
  MenuBgmRelease(menu);
}

bool kra_menuTitle::UpdateIntro(int elapsed) {
  m_LeaveTimer += kLeaveRate * float(elapsed);
  if (m_LeaveTimer >= 0) m_LeaveTimer = 0;
  bool settled = m_LeaveTimer >= 0;
  for (int i = 0; i < 4; ++i) {
    m_ItemSlide[i] -= m_SlideSpeed[i] * float(elapsed);
    if (m_ItemSlide[i] <= kSlideSlow && m_SlideSpeed[i] > 1.0f) m_SlideSpeed[i] -= 1.0f;
    if (m_ItemSlide[i] <= 0) m_ItemSlide[i] = 0;
    settled &= m_ItemSlide[i] == 0;
  }
  // A stalled display (a long load) moves the pieces one vertical blank's worth, not a jump.
  const int dropElapsed = elapsed >= 20 || elapsed <= -20 ? 1 : elapsed;
  for (float& drop : m_CharDrop) {
    if (drop == 0) continue;
    drop -= kDropSpeed * float(dropElapsed);
    if (drop >= 0) break;  // still falling, or landed exactly: the next piece waits
    drop = 0;
  }
  for (float drop : m_CharDrop) settled &= drop == 0;
  return settled;
}

void kra_menuTitle::UpdatePressStart() {
  for (int i = 0; i < 3; ++i) {
    Echo& e = m_Echo[i];
    if (++e.counter >= kEchoDelay[i] && i < 2) {
      e.dx -= 0.5f, e.dy -= 0.3f, e.dw += 1.0f, e.dh += 0.6f;
      e.alpha = e.alpha > 0.025f ? e.alpha - 0.025f : 0.0f;
    }
    if (e.counter >= kEchoPeriod) e = {0, 0, 0, 0, 1.0f, 0};
  }
}

void kra_menuTitle::Choose(std::uint32_t pressed, int step) {
  if (!m_StartFlag) {
    UpdatePressStart();
    m_ChoiceNum = 0;
    // Circle and cross come first among the pressed buttons: START with either is not START.
    if ((pressed & (kMenuPadStart | kMenuPadCircle | kMenuPadCross)) == kMenuPadStart) {
      for (Echo& e : m_Echo) e = {0, 0, 0, 0, 1.0f, 0};
      m_StartFlag = 1;
      m_Sound = 1;
    }
    return;
  }
  if (step != 0) {
    const int highest = kTitleHighest[m_MenuMode];
    m_ChoiceNum = m_ChoiceNum + step < 0 ? highest : m_ChoiceNum + step > highest ? 0 : m_ChoiceNum + step;
    ++m_SoundCount;
    m_Sound = 3;
  }
  if (pressed & kMenuPadCircle) {
    m_Sound = 1;
    m_Select = kTitleChoiceCode[m_MenuMode][m_ChoiceNum];
    if (m_MenuLevel == 0 && m_Select != 3 && m_Select != 11) {
      m_MenuMode = m_Select;
      m_ChoiceNum = 0;
    }
    ++m_MenuLevel;
    if (m_MenuLevel >= 2 || m_Select == 3 || m_Select == 11) m_Phase = 2, m_Decided = 1;
  } else if (pressed & kMenuPadCross) {
    m_Sound = 2;
    if (m_MenuLevel == 1) m_ChoiceNum = m_MenuMode - 1;
    m_MenuLevel = 0;
    m_MenuMode = 0;
  }
}

void kra_menuTitle::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  gSeedCounter = gSeedCounter >= 1000 ? 0 : gSeedCounter + 1;
  vlibRandSeed(std::uint32_t(gSeedCounter));
  if (m_Phase == 0) {
    if (UpdateIntro(elapsed)) m_Phase = 1;
  } else if (m_Phase == 1) {
    Choose(pressed, repeat_.Step(held));
  } else {
    m_LeaveTimer += kLeaveRate * float(elapsed);
    if (m_LeaveTimer >= kLeaveEnd) m_LeaveTimer = kLeaveEnd, m_Done = 1;
  }
}

int kra_menuTitle::Update() {
  vlibPadPublished pad{};
  if (vlibPadRead(&pad) <= 0) pad = {};
  m_NowVcount = vlibGetVcount();
  m_Sound = 0;
  Update(pad.held, pad.pressed, m_NowVcount - m_LastVcount);
  if (m_Sound != 0) MenuSePlay(m_Sound);
  m_LastVcount = vlibGetVcount();
  return 0;
}

int kra_menuTitle::Draw() {
  Render();
  return 1;
}

// A picture of a title texture at (x, y) in its source's size; a texture that failed draws nothing.
void kra_menuTitle::Picture(int texture, const float source[4], float x, float y, float alpha, int layerValue) {
  const int id = owner_ ? owner_[texture - 1] : -1;
  if (id < 0 || layer_ == nullptr) return;
  const float destination[4] = {x, y, source[2] - source[0], source[3] - source[1]};
  const float colour[4] = {1, 1, 1, alpha};
  drawPictureRect(layer_, destination, source, id, colour, layerValue);
}

void kra_menuTitle::Render() {
  if (layer_ == nullptr) return;
  layer_->ClearSprites();
  constexpr float kTile[4] = {0, 0, 108, 108};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 5; ++i) Picture(kBackground, kTile, 108.0f * float(i), 108.0f * float(j), 1, kScenery);
  for (int p = 0; p < 5; ++p) Picture(kChar, kPieces[p].source, kPieces[p].x, kPieces[p].y - m_CharDrop[p], 1, kScenery);
  constexpr float kLogoSource[4] = {0, 0, 280, 112};
  Picture(kLogo, kLogoSource, 8, 16, 1, kScenery);
  const int bars = owner_ ? owner_[kBackground - 1] : -1;
  if (bars >= 0) {
    constexpr float kBar[4] = {119, 0, 127, 8}, kWhite[4] = {1, 1, 1, 1};
    constexpr float kTop[4] = {0, 0, 480, 16}, kBottom[4] = {0, 256, 480, 16};
    drawPictureRect(layer_, kTop, kBar, bars, kWhite, kScenery);
    drawPictureRect(layer_, kBottom, kBar, bars, kWhite, kScenery);
  }
  constexpr float kStripLeft[4] = {272, 370, 512, 386}, kStripRight[4] = {272, 388, 512, 404};
  Picture(kChar, kStripLeft, 0, 256, 1, kFront);
  Picture(kChar, kStripRight, 240, 256, 1, kFront);
  if (!m_StartFlag) {
    const int id = owner_ ? owner_[kChar - 1] : -1;
    constexpr float kPrompt[4] = {272, 406, 504, 430};
    for (const Echo& e : m_Echo) {
      const float destination[4] = {16 + e.dx, 176 + e.dy, 232 + e.dw, 24 + e.dh}, colour[4] = {1, 1, 1, e.alpha};
      if (id >= 0) drawPictureRect(layer_, destination, kPrompt, id, colour, kFront);
    }
    return;
  }
  constexpr float kBar[4] = {0, 230, 178, 252};
  Picture(kParts, kBar, kCaptionX, kCaptionY + kCaptionStep * float(m_ChoiceNum), 1, kFront);
  for (int k = 0; k <= kTitleHighest[m_MenuMode]; ++k) {
    const float top = kCaptionTop[m_MenuMode][k];
    const float source[4] = {0, top, kCaptionW, top + kCaptionH};
    const float slide = m_MenuMode == 0 ? m_ItemSlide[k] : 0;
    Picture(kParts, source, kCaptionX - slide, kCaptionY + kCaptionStep * float(k), 1, kFront);
  }
}
