// The transformation sequence's two state machines, its drawing and its run loop.
#include "games/krakel/cutscene/transform_direction.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vlibmath.h"
#include "engine/graphics/v3dworld.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_text.h"
#include "platform/kernel/log.h"

namespace {

constexpr int kFrontPriority = 8, kBehindPriority = -8, kFlashPriority = 1;
constexpr int kTextCell = 16, kPrologueTop = 72, kPrologueStep = 24, kReturnTop = 72, kReturnStep = 30;  // pixels
constexpr float kFadeStep = 0.05f, kTextPerTick = 0.01f, kAngleStep = 5.0f, kLightPerTick = 50.0f;
const char* const kPrologueStory[kra_transformDirection::kPrologueLines] = {
    "大変だ。姿を変えられて、", "異世界に閉じ込められた。", "失われた力を取り戻すため", "行け　クラケル"};
// The second line is stored with a full-width space where its third character belongs; Init
// writes that character into the sequence's own copy.
const char* const kReturnStory[kra_transformDirection::kReturnLines] = {
    "ついに元の姿に戻れたぞ。", "特殊　力とスーパーボムを駆使して", "悪に立ち向かえ　クラケル"};
constexpr unsigned char kPatch[2] = {0x94, 0x5C};  // Shift-JIS of the missing character
constexpr int kPatchAt = 4;                          // bytes into the line
const char* const kShapeModels[5] = {"man_rd_m.qms.psp.qmr", "man_bl_m.qms.psp.qmr", "man_yw_m.qms.psp.qmr",
                                     "man_gr_m.qms.psp.qmr", "man_pk_m.qms.psp.qmr"};
constexpr float kShapeX[5] = {-360, -180, 0, 180, 360};  // world units

void PlayFromStart(vlib::graphics::v3dModel* model) {
  if (vlib::graphics::v3dMotionControl* control = model->Control())
    control->PlaySection(0, 1, 0, control->GetMotionLength(0), 1.0f);
}

// Raises a fading alpha by one step; a sum of steps that falls short of 1 by rounding counts as 1.
float Rise(float alpha, float step) {
  const float raised = alpha + step;
  return raised >= 1.0f - 1e-4f ? 1.0f : raised;
}

}  // namespace

void kra_transformDirection::Init(vlib::graphics::v3dWorld* world, int hero, int kind, void (*frame)(void*),
                                  void* frameArg) {
  m_World = world;
  m_HeroIndex = std::clamp(hero, 0, 4);
  m_Frame = frame;
  m_FrameArg = frameArg;
  m_Kind = kind;
  m_Layer = MenuScreenLayer(world);
  const bool prologue = kind == kPrologue;
  const char* const* story = prologue ? kPrologueStory : kReturnStory;
  for (int i = 0; i < (prologue ? kPrologueLines : kReturnLines); ++i)
    vlibUtf8ToSjis(story[i], m_Lines[i], sizeof m_Lines[i]);
  if (!prologue) std::memcpy(m_Lines[1] + kPatchAt, kPatch, sizeof kPatch);
  m_Timer = 1;
  m_ModelAlpha = prologue ? 0.0f : 1.0f;
  m_ViewAngle = kStartAngle;
  m_LightDistance = 1000;
  m_Shade = 1;
  m_TextAlpha = m_FlashAlpha = 0;
  m_State = m_Next = kBegin;
  m_Entered = m_TextBehind = false;
  m_Phase = m_Step = m_Total = m_Done = 0;
  MenuTextCreate();
  if (world == nullptr) return;
  world->SetClearColor(0, 0, 0, 0);
  if (prologue) LoadPrologue(frame, frameArg);
  vlib::graphics::v3dCamera* camera = world->GetCamera();
  qmxVector eye{0, -190, -973, 1}, direction{0, 0, 1, 0}, up{0, 1, 0, 0};
  camera->SetEyeDirection(&eye, &direction, &up);
  if (prologue) camera->SetClipRange(700, 30000);
  else camera->SetClipRange(500, 5000);
  ApplyViewAngle();
  world->SetViewport(0, 0, 480, 272);
  for (int f = 0; f < 2 && frame; ++f) frame(frameArg);
}

vlib::graphics::v3dModel* kra_transformDirection::Lit(vlib::graphics::v3dModel* model) {
  model->SetLight(m_Light);
  PlayFromStart(model);
  return model;
}

// The sky and the red hero stand in the world from the start, the hero faded out; the changed
// shapes wait in a row outside it until the flash.
void kra_transformDirection::LoadPrologue(void (*frame)(void*), void* frameArg) {
  m_Light = new vlib::graphics::v3dLight(0);
  m_Light->Init();
  static const float kGrey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  m_Light->SetPreset(kGrey);
  m_Sky = Lit(CutsceneModel(kCutsceneModelDir, "bg15_sky.qms.psp.qmr", "bg15_sky.qms.qmm", frame, frameArg));
  m_World->AddFrame(m_Sky);
  for (int i = 0; i < 5; ++i) {
    m_Shapes[i] = Lit(CutsceneModel(kCutsceneModelDir, kShapeModels[i], "man_white_damage.qms.qmm", frame, frameArg));
    vlibMatrix place{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, kShapeX[i], 0, 0, 1}};
    m_Shapes[i]->SetMatrix(place);
    m_Shapes[i]->SetAlpha(0);
  }
  m_Hero = Lit(CutsceneModel(kCutsceneModelDir, "men_red.qms.psp.qmr", "men_red_m01.qms.qmm", frame, frameArg));
  m_Hero->SetAlpha(m_ModelAlpha);
  m_World->AddFrame(m_Hero);
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  m_HeroTexture = registry ? registry->Load("men_red_g", "men_red_g.gim") : -1;
  if (m_HeroTexture >= 0) m_Hero->SetMaterialTexture("men_red", m_HeroTexture, 0);
  for (int f = 0; f < 30; ++f) frame(frameArg);
}

// The hero fades until the flash takes it and the sky away; the changed shapes fade in after.
void kra_transformDirection::ShowModels() {
  if (m_Hero == nullptr) return;
  if (!m_TextBehind) return m_Hero->SetAlpha(m_ModelAlpha);
  for (vlib::graphics::v3dModel* shape : m_Shapes) shape->SetAlpha(m_ModelAlpha);
}

void kra_transformDirection::ApplyViewAngle() {
  if (m_World) m_World->GetCamera()->SetFieldOfView(m_ViewAngle * 2.0f * 3.14159265f / 360.0f);
}

void kra_transformDirection::Update(std::uint32_t, std::uint32_t, int elapsed) {
  if (m_Kind != kPrologue) return UpdateReturn(elapsed);
  UpdatePrologue(elapsed);
  ShowModels();
}

void kra_transformDirection::Wait(int ticks, int next) {
  m_Timer = ticks;
  m_Next = next;
  m_State = kWait;
  m_Entered = false;
}

void kra_transformDirection::UpdatePrologue(int elapsed) {
  switch (m_State) {
    case kBegin: m_State = kFadeIn; return;
    case kFadeIn:
      if (m_Timer >= 1) {
        m_ModelAlpha = Rise(m_ModelAlpha, kFadeStep);
        if (m_ModelAlpha >= 1.0f) m_Timer = 0;
        return;
      }
      return Wait(180, kHold);
    case kWait:
      m_Timer -= elapsed;
      if (m_Timer < 1) m_State = m_Next;
      return;
    case kHold:
      m_Timer -= elapsed;
      if (m_Timer <= 0) Wait(30, kFlash);
      return;
    case kFlash:
      m_Timer -= elapsed;
      m_FlashAlpha = Rise(m_FlashAlpha, kFadeStep);
      if (m_Timer >= 1 || m_FlashAlpha < 1.0f) return;
      m_ModelAlpha = 0;  // the hero leaves; the changed shapes fade in next
      if (m_World && m_Hero) m_World->RemoveFrame(m_Hero), m_World->RemoveFrame(m_Sky);
      return Wait(60, kShapes);
    case kShapes:
      if (!m_Entered) {
        m_Entered = m_TextBehind = true, m_Timer = 120;
        for (vlib::graphics::v3dModel* shape : m_Shapes)
          if (m_World && shape) m_World->AddFrame(shape);
      }
      --m_Timer;
      m_ModelAlpha = Rise(m_ModelAlpha, kFadeStep);
      if (m_ModelAlpha >= 1.0f) m_Timer = 0;
      if (m_Timer > 0) return;
      m_ModelAlpha = 1;
      return Wait(120, kStory);
    case kStory:
      m_TextAlpha = Rise(m_TextAlpha, kTextPerTick * float(elapsed));
      if (!m_Entered) m_Entered = true, m_Timer = 240;
      --m_Timer;
      m_ViewAngle = std::min(360.0f, m_ViewAngle + kAngleStep);
      ApplyViewAngle();
      if (m_Timer < 1) m_State = kFinish;
      return;
    case kFinish: m_Done = 1; return;
  }
}

// Adds the frame's vertical blanks to the step's total; whether it has reached `total`.
bool kra_transformDirection::Counted(int elapsed, int total) {
  m_Total += elapsed;
  return m_Total >= total;
}

void kra_transformDirection::UpdateReturn(int elapsed) {
  const float ticks = float(elapsed);
  if (m_Phase == 0) {
    m_Phase = 1, m_Step = 0;
    return;
  }
  if (m_Phase == 2) {
    m_Done = 1;
    return;
  }
  switch (m_Step) {
    case 0:
      if (Counted(elapsed, 120)) m_Timer = 120, m_Step = 1;
      return;
    case 1:
      m_Shade = std::max(0.0f, m_Shade - kTextPerTick * ticks);
      if (--m_Timer < 0) m_Step = 2;
      return;
    case 2:
      if (!Counted(elapsed, 220)) return;
      m_Step = 3, m_Shade = 1;
      if (m_World) m_World->GetCamera()->SetClipRange(10, 10000);
      return;
    case 3:
      m_LightDistance = std::min(1000.0f, m_LightDistance + kLightPerTick * ticks);
      if (Counted(elapsed, 350)) m_Step = 4;
      return;
    case 4:
      if (!Counted(elapsed, 520)) return;
      if (m_Kind == kReturnAll) m_Total = 0, m_Step = 6;
      else m_Step = 5, m_Timer = 360;
      return;
    case 5:
      m_Shade = std::max(0.0f, m_Shade - kTextPerTick * ticks);
      m_TextAlpha = Rise(m_TextAlpha, kTextPerTick * ticks);
      if (--m_Timer < 0) m_Phase = 2;
      return;
    case 6:
      if (Counted(elapsed, 70)) m_Step = 7;
      return;
    case 7:
      if (Counted(elapsed, 140)) m_Step = 8;
      return;
    case 8:
      m_LightDistance = std::max(0.0f, m_LightDistance - kLightPerTick * ticks);
      if (Counted(elapsed, 200)) m_Phase = 2;
      return;
  }
}

void kra_transformDirection::Render() {
  if (m_Layer == nullptr) return;
  m_Layer->ClearSprites();
  const float grey[4] = {0.1f, 0.1f, 0.1f, m_TextAlpha};
  auto lines = [&](int count, int top, int step) {
    for (int i = 0; i < count; ++i) {
      const kitLabel label = {240.0f, float(top + step * i), float(kTextCell), kTextCell};
      kitDrawLabel(&label, grey, m_Lines[i], 0.0f);
    }
  };
  if (m_Kind == kPrologue) {
    CutscenePlate(m_Layer, 1, 1, 1, m_FlashAlpha, m_TextBehind ? kBehindPriority : kFrontPriority);
    if (m_State == kStory && !m_Done) lines(kPrologueLines, kPrologueTop, kPrologueStep);
    return;
  }
  if (m_Step > 2) CutscenePlate(m_Layer, 1, 1, 1, 1, kBehindPriority);
  if (m_Step == 5 && !m_Done) lines(kReturnLines, kReturnTop, kReturnStep);
  CutscenePlate(m_Layer, 1, 1, 1, 1.0f - m_Shade, kFlashPriority);
}

// The world is the menus' again: the models out of it and, once no frame draws them, released
// with the hero's picture.
void kra_transformDirection::Term() {
  MenuScreenLayerRelease(m_World, m_Layer);
  if (m_World == nullptr || m_Hero == nullptr) return;
  vlib::graphics::v3dModel* const models[7] = {m_Hero, m_Sky, m_Shapes[0], m_Shapes[1], m_Shapes[2], m_Shapes[3], m_Shapes[4]};
  for (vlib::graphics::v3dModel* model : models) m_World->RemoveFrame(model);
  for (int f = 0; f < 4 && m_Frame; ++f) m_Frame(m_FrameArg);
  if (vlibTextureRegistry* registry = vlibTextureRegistryGet(); registry && m_HeroTexture >= 0)
    registry->Release(m_HeroTexture);
  for (vlib::graphics::v3dModel* model : models) vlibObjectRelease(model);
  vlibObjectRelease(m_Light);
  m_Hero = m_Sky = nullptr;
  std::fill(std::begin(m_Shapes), std::end(m_Shapes), nullptr);
  m_Light = nullptr;
}

void KraTransformDirectionMain(kra_menu& menu, int hero, int kind) {
  KraMenuSeArcLoad(menu);
  MenuLoadAllWait(menu);
  kra_transformDirection sequence;
  sequence.SetOwner(menu.m_TextureId);
  sequence.Init(menu.world, hero, kind, [](void* m) { gMenuServices.frame(*static_cast<kra_menu*>(m)); }, &menu);
  int frames = 0;
  for (int last = vlibGetVcount(); !sequence.m_Done && !gMenuServices.loopExit(); ++frames) {
    MenuTextReset();
    const int now = vlibGetVcount();
    sequence.Update(0, 0, now - last);
    last = now;
    sequence.Render();
    gMenuServices.frame(menu);
  }
  const char* const names[3] = {"return", "returnall", "prologue"};
  platform::logf("krakel: cutscene %s done after %d frames", names[std::clamp(kind, 0, 2)], frames);
  sequence.Term();
}
