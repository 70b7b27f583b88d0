// The area-clear scene's states, its drawing and its fade to the save.
#include "games/krakel/cutscene/clear_direction.h"

#include <algorithm>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dworld.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibtext.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_text.h"

namespace {

constexpr int kPicturePriority = -8, kWhitePriority = 1, kBlackPriority = 8;
constexpr int kTextTop = 72, kTextStep = 30, kTextCell = 16;  // pixels
const char* const kStory[kra_clearDirection::kTextLines] = {
    "ついに悪の組織を倒したぞ。", "ありがとうクラケル。", "そして、これからも街の平和を守るため", "戦え、僕らのクラケル"};

}  // namespace

int kra_clearDirection::HeroTexture(int hero) {
  constexpr int kTexture[5] = {19, 22, 18, 21, 20};  // endR, endB, endY, endG, endP
  return kTexture[std::clamp(hero, 0, 4)];
}

void kra_clearDirection::Init(vlib::graphics::v3dWorld* world, int hero, int final, void (*frame)(void*), void* frameArg) {
  m_World = world;
  m_Hero = hero;
  m_Final = final;
  m_Frame = frame;
  m_FrameArg = frameArg;
  m_Layer = MenuScreenLayer(world);
  MenuTextCreate();
  for (int i = 0; i < kTextLines; ++i) vlibUtf8ToSjis(kStory[i], m_Lines[i], sizeof m_Lines[i]);
  m_Shade = 1.0f;
  m_TextAlpha = 0.0f;
  m_State = kStart;
  m_Timer = m_Done = 0;
  if (world) world->SetClearColor(0, 0, 0, 0);
}

void kra_clearDirection::Update(std::uint32_t, std::uint32_t, int elapsed) {
  switch (m_State) {
    case kStart: m_State = kScene, m_Timer = kSceneFrames; return;
    case kScene:
      if (--m_Timer > 0) return;
      if (m_Final) m_State = kWhiten, m_Timer = kWhitenFrames;
      else m_State = kFadeSave;
      return;
    case kWhiten: {
      const float d = float(elapsed) * kWhitenPerTick;
      m_Shade = std::max(0.0f, m_Shade - d);
      m_TextAlpha = std::min(1.0f, m_TextAlpha + d);
      if (--m_Timer <= 0) m_State = kText, m_Timer = kTextFrames;
      return;
    }
    case kText:
      if (--m_Timer <= 0) m_State = kEnd;
      return;
    case kFadeSave: FadeAndSave(); m_State = kSaved; return;
    case kSaved: m_State = kEnd; return;
    case kEnd: m_Done = 1; return;
  }
}

// The scene goes to black over 11 frames of its own, then the save dialog runs over the black.
void kra_clearDirection::FadeAndSave() {
  for (int i = 0; i < kFadeFrames; ++i) {
    MenuTextReset();
    Render();
    CutscenePlate(m_Layer, 0, 0, 0, 0.1f * float(i), kBlackPriority);
    if (m_Frame) m_Frame(m_FrameArg);
  }
  gCutsceneServices.save(m_World);
}

void kra_clearDirection::Render() {
  if (m_Layer == nullptr) return;
  m_Layer->ClearSprites();
  // The 512 x 256 picture centred on the screen.
  static const float kScreen[4] = {-16, 8, 512, 256}, kRegion[4] = {0, 0, 512, 256};
  CutscenePicture(m_Layer, m_TextureIds, HeroTexture(m_Hero), kScreen, kRegion, kPicturePriority);
  if (!m_Done && m_State >= kWhiten) {
    const float colour[4] = {0.1f, 0.1f, 0.1f, m_TextAlpha};
    for (int i = 0; i < kTextLines; ++i) {
      const kitLabel label = {240.0f, float(kTextTop + kTextStep * i), float(kTextCell), kTextCell};
      kitDrawLabel(&label, colour, m_Lines[i], 0.0f);
    }
  }
  CutscenePlate(m_Layer, 1, 1, 1, 1.0f - m_Shade, kWhitePriority);
  if (m_State >= kSaved) CutscenePlate(m_Layer, 0, 0, 0, 1.0f, kBlackPriority);
}

void kra_clearDirection::Term() { MenuScreenLayerRelease(m_World, m_Layer); }
