// The area-clear scene's states, its drawing and its fade to the save.
#include "games/krakel/cutscene/clear_direction.h"

#include <algorithm>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibtext.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_text.h"

namespace {

// Indexed by hero number like the table in HeroTexture, so both must keep the same order.
const char* const kHeroModels[5] = {"end_r.qms.psp.qmr", "end_b.qms.psp.qmr", "end_y.qms.psp.qmr", "end_g.qms.psp.qmr",
                                    "end_p.qms.psp.qmr"};
const char kHeroMotion[] = "end_r.qms.qmm";  // every hero's
// Black stays above white, so that the closing black also covers a scene already turned white.
constexpr int kPicturePriority = -8, kWhitePriority = 1, kBlackPriority = 8;
constexpr int kTextEffect = 15;  // the menu effect as the story's text stands
constexpr int kTextTop = 72, kTextStep = 30, kTextCell = 16;  // pixels
const char* const kStory[kra_clearDirection::kTextLines] = {
    "ついに悪の組織を倒したぞ。", "ありがとうクラケル。", "そして、これからも街の平和を守るため", "戦え、僕らのクラケル"};

}  // namespace

// Numbers outside 0 to 4 use the nearest entry: hero 7 gives hero 4's texture, 20.
int kra_clearDirection::HeroTexture(int hero) {
  constexpr int kTexture[5] = {19, 22, 18, 21, 20};  // endR, endB, endY, endG, endP
  return kTexture[std::clamp(hero, 0, 4)];
}

// The arguments are stored first because SetUpModels and LoadModel read them from the members.
// With a world, `frame` must not be null: it is called after each model and twice at the end.
// Without a world, no model, light or camera is touched.
void kra_clearDirection::Init(vlib::graphics::v3dWorld* world, int hero, int final, void (*frame)(void*), void* frameArg) {
  m_World = world;
  m_Hero = hero;
  m_Final = final;
  m_Frame = frame;
  m_FrameArg = frameArg;
  m_Layer = MenuScreenLayer(world);
  if (world) SetUpModels();
  MenuTextCreate();
  // The longest line has 18 characters of two bytes in Shift-JIS, so its 37 bytes with the
  // terminator fit the 64 of a row.
  for (int i = 0; i < kTextLines; ++i) vlibUtf8ToSjis(kStory[i], m_Lines[i], sizeof m_Lines[i]);
  m_Shade = 1.0f;
  m_TextAlpha = 0.0f;
  m_State = kStart;
  m_Timer = m_Done = m_Effect = 0;
  if (world == nullptr) return;
  world->SetClearColor(0, 0, 0, 0);
  vlib::graphics::v3dCamera* camera = world->GetCamera();
  qmxVector eye{0, 0, -1047.7f, 1}, direction{0, 0, 1, 0}, up{0, 1, 0, 0};
  camera->SetEyeDirection(&eye, &direction, &up);
  camera->SetClipRange(500, 40000);
  camera->SetFieldOfView(0.949983f);
  world->SetViewport(0, 0, 480, 272);
  for (int f = 0; f < 2; ++f) m_Frame(m_FrameArg);
}

// A grey world light fogged to white far away, and a white light of the scene's own on both models.
void kra_clearDirection::SetUpModels() {
  vlib::graphics::v3dLight* worldLight = m_World->GetLight();
  worldLight->Init();
  worldLight->ClearFog();
  static const float kGrey[4] = {0.8f, 0.8f, 0.8f, 1.0f}, kFog[4] = {1, 1, 1, 0};
  worldLight->SetPreset(kGrey);
  worldLight->SetFog(kFog, 1000, 2000);
  // Made before the models, because LoadModel attaches it to each of them.
  m_Light = new vlib::graphics::v3dLight(0);
  m_Light->Init();
  static const float kWhite[4] = {1, 1, 1, 1};
  m_Light->SetPreset(kWhite);
  m_Models[0] = LoadModel(kHeroModels[std::clamp(m_Hero, 0, 4)], kHeroMotion);
  m_Models[1] = m_Final ? LoadModel("end_job.qms.psp.qmr", "end_job.qms.qmm")
                        : LoadModel("end_next.qms.psp.qmr", "end_next.qms.qmm");
}

vlib::graphics::v3dModel* kra_clearDirection::LoadModel(const char* file, const char* motion) {
  vlib::graphics::v3dModel* model = CutsceneModel(kCutsceneModelDir, file, motion, m_Frame, m_FrameArg);
  model->SetLight(m_Light);
  vlib::graphics::v3dMotionControl* control = model->Control();
  // A model without a motion control still joins the world; it just has no motion started.
  if (control) control->PlaySection(0, 1, 0, control->GetMotionLength(0), 1.0f);
  m_World->AddFrame(model);
  m_Frame(m_FrameArg);
  return model;
}

// Takes one step per call and ignores the pad words; `elapsed` counts only in kWhiten.
void kra_clearDirection::Update(std::uint32_t, std::uint32_t, int elapsed) {
  switch (m_State) {
    case kStart: m_State = kScene, m_Timer = kSceneFrames; return;
    case kScene:
      if (--m_Timer > 0) return;
      if (m_Final) m_State = kWhiten, m_Timer = kWhitenFrames;
      else m_State = kFadeSave;
      return;
    // At one vertical blank a frame full white takes 100 frames, at two it takes 50; the state
    // lasts 120 frames either way. The same d moves both values, so text and plate fade in
    // together.
    case kWhiten: {
      const float d = float(elapsed) * kWhitenPerTick;
      m_Shade = std::max(0.0f, m_Shade - d);
      m_TextAlpha = std::min(1.0f, m_TextAlpha + d);
      if (--m_Timer <= 0) {
        m_State = kText, m_Timer = kTextFrames, m_Effect = kTextEffect;
        MenuSePlay(m_Effect);
      }
      return;
    }
    case kText:
      if (--m_Timer <= 0) m_State = kEnd;
      return;
    // The whole fade and the save run inside this one call. The second call after it sets m_Done.
    case kFadeSave: FadeAndSave(); m_State = kSaved; return;
    case kSaved: m_State = kEnd; return;
    case kEnd: m_Done = 1; return;
  }
}

// The scene goes to black over 11 frames of its own, then the save dialog runs over the black.
void kra_clearDirection::FadeAndSave() {
  // The plate's alpha goes from 0 at i = 0 to 1 at i = 10. It must follow Render, which clears the
  // layer's sprites. The state is still kFadeSave, so Render adds no full black of its own.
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
  // On the 480 x 272 screen, left is (480 - 512) / 2 = -16 and top is (272 - 256) / 2 = 8.
  CutscenePicture(m_Layer, m_TextureIds, HeroTexture(m_Hero), kScreen, kRegion, kPicturePriority);
  // Relies on the order of State. After an ordinary area the later states pass this test too, but
  // their text alpha is still 0.
  if (!m_Done && m_State >= kWhiten) {
    const float colour[4] = {0.1f, 0.1f, 0.1f, m_TextAlpha};
    for (int i = 0; i < kTextLines; ++i) {
      // The lines stand at 72, 102, 132 and 162, at the middle of the screen's width.
      const kitLabel label = {240.0f, float(kTextTop + kTextStep * i), float(kTextCell), kTextCell};
      kitDrawLabel(&label, colour, m_Lines[i], 0.0f);
    }
  }
  CutscenePlate(m_Layer, 1, 1, 1, 1.0f - m_Shade, kWhitePriority);
  // kEnd is included, so the last area's scene also closes on black after its text.
  if (m_State >= kSaved) CutscenePlate(m_Layer, 0, 0, 0, 1.0f, kBlackPriority);
}

// The world is the menus' again: its light without fog, the models out of it.
void kra_clearDirection::Term() {
  // Comes before the world test because Init asks for the layer even without a world.
  MenuScreenLayerRelease(m_World, m_Layer);
  if (m_World == nullptr) return;
  for (vlib::graphics::v3dModel* model : m_Models)
    if (model) m_World->RemoveFrame(model);
  m_World->GetLight()->Init();
  m_World->GetLight()->ClearFog();
  // Two frames run between taking the models out of the world and releasing them; released
  // earlier, they could still be in use by it.
  for (int f = 0; f < 2; ++f) m_Frame(m_FrameArg);
  for (vlib::graphics::v3dModel*& model : m_Models) {
    if (model) vlibObjectRelease(model);
    model = nullptr;
  }
  // Goes after the models that were given this light.
  if (m_Light) vlibObjectRelease(m_Light);
  m_Light = nullptr;
}
