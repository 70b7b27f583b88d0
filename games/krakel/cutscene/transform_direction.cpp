// The transformation sequence's two state machines, its drawing and its run loop.
#include "games/krakel/cutscene/transform_direction.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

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
#include "sound/engine/vxsoundpsp.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/cutscene/story_scenes.h"
#include "games/krakel/menu/kra_menu.h"
#include "games/krakel/menu/menu_run.h"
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
const char kCharDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/char/";
const char* const kHeroWords[5] = {"red", "blu", "yel", "gre", "pin"};
const char* const kHeroCameras[5] = {"cam_red", "cam_blu", "cam_yel", "cam_gle", "cam_pin"};
constexpr float kFiveAt[5][2] = {{0, 0}, {-160, 125}, {170, 60}, {0, 103}, {-100, 0.6f}};  // (x, z), world units
constexpr float kGrey[4] = {0.8f, 0.8f, 0.8f, 1.0f}, kWorldGrey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
constexpr float kFogFar = 2000;  // world units
constexpr float kHeroCameraSpeed = 5.0f, kFormSpeed = 0.8333f, kFiveSpeed = 1.25f;
constexpr float kMenuViewAngle = 0.949983f;     // radians
constexpr int kMusicVolume = 70, kEffectVolume = 127;
// Menu effects: the flash, the changed shapes in full, each hero's return (red, blue, yellow,
// green, pink), the story, the five gathering, and their pose.
constexpr int kFlashEffect = 12, kShapesEffect = 13, kStoryEffect = 14, kGatherEffect = 16;
constexpr int kHeroEffects[5] = {18, 21, 22, 20, 19};
constexpr int kPoseEffects[2] = {17, 11};

// A model's placing at (x, 0, z).
vlibMatrix Placed(float x, float z) { return vlibMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, z, 1}}; }

// Motion `slot` of the model once from its start at `speed`.
void PlaySlot(vlib::graphics::v3dModel* model, int slot, float speed) {
  if (vlib::graphics::v3dMotionControl* control = model ? model->Control() : nullptr)
    control->PlaySection(slot, 0, 0, control->GetMotionLength(slot), speed);
}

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
  m_Phase = m_Step = m_Total = m_Done = m_EffectCount = 0;
  MenuTextCreate();
  if (world == nullptr) return;
  world->SetClearColor(0, 0, 0, 0);
  m_Light = new vlib::graphics::v3dLight(0);
  m_Light->Init();
  m_Light->SetPreset(kGrey);
  if (prologue) LoadPrologue();
  else LoadReturn();
  vlib::graphics::v3dCamera* camera = world->GetCamera();
  // The prologue looks on from far back (its view then widens); the return from in front of the
  // hero, where the hero's camera motion ends.
  qmxVector eye = prologue ? qmxVector{0, -190, -973, 1} : qmxVector{0, -110, -620, 1};
  qmxVector direction{0, 0, 1, 0}, up{0, 1, 0, 0};
  camera->SetEyeDirection(&eye, &direction, &up);
  if (prologue) SetClip(700, 30000);
  else SetClip(500, 5000);
  ApplyViewAngle();
  world->SetViewport(0, 0, 480, 272);
  WaitFrames(2);
  vlibSoundSetBgmVolume(kMusicVolume);
  vlibSoundSetSeVolume(kEffectVolume);
}

void kra_transformDirection::WaitFrames(int frames) {
  for (int f = 0; f < frames && m_Frame; ++f) m_Frame(m_FrameArg);
}

vlib::graphics::v3dModel* kra_transformDirection::Load(const char* dir, const char* file, const char* motion) {
  vlib::graphics::v3dModel* model = CutsceneModel(dir, file, motion, m_Frame, m_FrameArg);
  model->SetLight(m_Light);
  PlayFromStart(model);
  if (m_ModelCount < int(std::size(m_Models))) m_Models[m_ModelCount++] = model;
  WaitFrames(1);
  return model;
}

// The sky and the red hero stand in the world from the start, the hero faded out; the changed
// shapes wait in a row outside it until the flash.
void kra_transformDirection::LoadPrologue() {
  CutscenePlate(m_Layer, 0, 0, 0, 1, kFrontPriority);
  WaitFrames(3);
  m_Sky = Load(kCutsceneModelDir, "bg15_sky.qms.psp.qmr", "bg15_sky.qms.qmm");
  m_World->AddFrame(m_Sky);
  for (int i = 0; i < 5; ++i) {
    m_Shapes[i] = Load(kCutsceneModelDir, kShapeModels[i], "man_white_damage.qms.qmm");
    m_Shapes[i]->SetMatrix(Placed(kShapeX[i], 0));
    m_Shapes[i]->SetAlpha(0);
  }
  m_Hero = Load(kCutsceneModelDir, "men_red.qms.psp.qmr", "men_red_m01.qms.qmm");
  m_Hero->LoadMotion("men_red_m10.qms.qmm", 1);
  m_Hero->SetAlpha(m_ModelAlpha);
  m_World->AddFrame(m_Hero);
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  m_HeroTexture = registry ? registry->Load("men_red_g", "men_red_g.gim") : -1;
  if (m_HeroTexture >= 0) m_Hero->SetMaterialTexture("men_red", m_HeroTexture, 0);
  WaitFrames(30);
}

// The speed lines and the hero's changed shape in the world, fog-free up to the light distance;
// the real form, its burst, the five and the stage wait outside it.
void kra_transformDirection::LoadReturn() {
  CutscenePlate(m_Layer, 0, 0, 0, 1, kFrontPriority);
  WaitFrames(4);
  vlib::graphics::v3dLight* light = m_World->GetLight();
  light->Init();
  light->SetPreset(kWorldGrey);
  ApplyLightDistance();
  const int h = m_HeroIndex;
  m_Stage = Load(kCutsceneModelDir, "cha_up.qms.psp.qmr", "cha_up.qms.qmm");
  m_Lines3d = Load(kCutsceneModelDir, "line_efe.qms.psp.qmr", "line_efe.qms.qmm");
  m_Burst = Load(kCutsceneModelDir, "kime_bg.qms.psp.qmr", "kime_bg.qms.qmm");
  m_Marker = Load(kCutsceneModelDir, "cam_red.qms.psp.qmr", "cam_red.qms.qmm");
  for (vlib::graphics::v3dModel* behind : {m_Lines3d, m_Burst}) behind->SetPriority(behind->priority_ - 1);
  m_World->AddFrame(m_Lines3d);
  m_World->AddFrame(m_Marker);
  const std::string changed = std::string(kShapeModels[h]), hero = kHeroWords[h];
  m_Changed = Load(kCharDir, changed.c_str(), "man_hen.qms.qmm");
  m_World->AddFrame(m_Changed);
  const std::string form = "men_" + hero + ".qms.psp.qmr", m14 = "men_" + hero + "_m14.qms.qmm";
  m_Form = Load(kCharDir, form.c_str(), ("kime_" + hero + ".qms.qmm").c_str());
  m_Form->LoadMotion(m14.c_str(), 1);
  for (int i = 0; i < 5; ++i) {
    const std::string word = kHeroWords[i];
    m_Five[i] = Load(kCharDir, ("men_" + word + ".qms.psp.qmr").c_str(), ("kime_" + word + ".qms.qmm").c_str());
    m_Five[i]->LoadMotion(("men_" + word + "_m14.qms.qmm").c_str(), 1);
    m_Five[i]->SetMatrix(Placed(kFiveAt[i][0], kFiveAt[i][1]));
  }
  m_HeroCamera = LoadCamera((std::string(kHeroCameras[h]) + ".qms.qmm").c_str());
  if (m_Kind == kReturnAll) m_GroupCamera = LoadCamera("kime_cam.qms.qmm");
}

vlib::graphics::v3dCameraMotion* kra_transformDirection::LoadCamera(const char* file) {
  vlibSetDataDir(kCutsceneModelDir);
  auto* motion = new vlib::graphics::v3dCameraMotion();
  motion->Load(file);
  return motion;
}

void kra_transformDirection::PlayCamera(vlib::graphics::v3dCameraMotion* motion, float speed) {
  if (m_World == nullptr || motion == nullptr) return;
  m_World->GetCamera()->SetMotion(motion);
  motion->SetSpeed(speed);
  motion->Play(0, 0, motion->GetLength());
}

// The view's width follows the near plane: the view angle is applied again.
void kra_transformDirection::SetClip(float nearZ, float farZ) {
  if (m_World == nullptr) return;
  m_World->GetCamera()->SetClipRange(nearZ, farZ);
  m_World->GetCamera()->SetFieldOfView(0);
}

// The world light's fog starts at the light distance: at 0 the scene goes white.
void kra_transformDirection::ApplyLightDistance() {
  static const float kFog[4] = {1, 1, 1, 0};
  if (m_World) m_World->GetLight()->SetFog(kFog, m_LightDistance, kFogFar);
}

// The hero's real form and its burst take the changed shape's and the lines' place, and the
// camera swings in on it.
void kra_transformDirection::Change() {
  m_Shade = 1;
  if (m_World == nullptr || m_Form == nullptr) return;
  m_World->RemoveFrame(m_Changed);
  m_World->RemoveFrame(m_Lines3d);
  m_World->AddFrame(m_Form);
  m_World->AddFrame(m_Burst);
  PlayCamera(m_HeroCamera, kHeroCameraSpeed);
  SetClip(10, 10000);
}

// All five stand together on the stage under the group's camera.
void kra_transformDirection::GroupPose() {
  m_Total = 0;
  if (m_World == nullptr || m_Form == nullptr) return;
  PlayFromStart(m_Stage);
  m_World->AddFrame(m_Stage);
  m_World->RemoveFrame(m_Form);
  for (vlib::graphics::v3dModel* five : m_Five)
    if (vlib::graphics::v3dMotionControl* control = five->Control()) control->Play(1, 1, 0);
  vlib::graphics::v3dCamera* camera = m_World->GetCamera();
  qmxVector eye{0, -190, -755, 1}, direction{0, 0, 1, 0}, up{0, 1, 0, 0};
  camera->SetEyeDirection(&eye, &direction, &up);
  camera->SetFieldOfView(kMenuViewAngle);
  PlayCamera(m_GroupCamera, 1.0f);
  SetClip(10, 10000);
  m_LightDistance = 1000;
  ApplyLightDistance();
  for (vlib::graphics::v3dModel* five : m_Five) m_World->AddFrame(five);
}

void kra_transformDirection::Effect(int effect) {
  MenuSePlay(effect);
  if (m_EffectCount < int(std::size(m_Effects))) m_Effects[m_EffectCount++] = effect;
}

void kra_transformDirection::PlayFive(float speed) {
  for (vlib::graphics::v3dModel* five : m_Five)
    if (vlib::graphics::v3dMotionControl* control = five ? five->Control() : nullptr)
      control->PlaySection(0, 0, 0, control->GetMotionLength(0), speed);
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
      if (m_Hero) PlaySlot(m_Hero, 1, 1.0f);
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
      Effect(kFlashEffect);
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
      Effect(kShapesEffect);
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
      if (--m_Timer < 0) m_Step = 2, Effect(kFlashEffect);
      return;
    case 2:
      if (!Counted(elapsed, 220)) return;
      m_Step = 3;
      return Change();
    case 3:
      m_LightDistance = std::min(1000.0f, m_LightDistance + kLightPerTick * ticks);
      ApplyLightDistance();
      if (!Counted(elapsed, 350)) return;
      if (m_Kind == kReturn) Effect(kHeroEffects[m_HeroIndex]);
      PlaySlot(m_Form, 0, kFormSpeed);
      m_Step = 4;
      return;
    case 4:
      if (!Counted(elapsed, 520)) return;
      if (m_Kind == kReturn) {
        m_Step = 5, m_Timer = 360;
        return Effect(kStoryEffect);
      }
      m_Step = 6;
      GroupPose();
      return Effect(kGatherEffect);
    case 5:
      m_Shade = std::max(0.0f, m_Shade - kTextPerTick * ticks);
      m_TextAlpha = Rise(m_TextAlpha, kTextPerTick * ticks);
      if (--m_Timer < 0) m_Phase = 2;
      return;
    case 6:
      if (!Counted(elapsed, 70)) return;
      PlayFive(kFiveSpeed);
      SetClip(10, 20000);
      m_Step = 7;
      return;
    case 7:
      if (!Counted(elapsed, 140)) return;
      for (int effect : kPoseEffects) Effect(effect);
      m_Step = 8;
      return;
    case 8:
      m_LightDistance = std::max(0.0f, m_LightDistance - kLightPerTick * ticks);
      ApplyLightDistance();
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

// The world is the menus' again: the models out of it, its camera free of the motions and its
// light without fog; once no frame draws them the models are released with the hero's picture.
void kra_transformDirection::Term() {
  MenuScreenLayerRelease(m_World, m_Layer);
  if (m_World == nullptr) return;
  for (int i = 0; i < m_ModelCount; ++i) m_World->RemoveFrame(m_Models[i]);
  m_World->GetCamera()->SetMotion(nullptr);
  if (m_Kind != kPrologue) {
    m_World->GetLight()->Init();
    m_World->GetLight()->ClearFog();
  }
  WaitFrames(m_Kind == kPrologue ? 4 : 2);
  if (vlibTextureRegistry* registry = vlibTextureRegistryGet(); registry && m_HeroTexture >= 0)
    registry->Release(m_HeroTexture);
  m_HeroTexture = -1;
  for (int i = 0; i < m_ModelCount; ++i) vlibObjectRelease(m_Models[i]);
  m_ModelCount = 0;
  vlibObjectRelease(m_HeroCamera);
  vlibObjectRelease(m_GroupCamera);
  vlibObjectRelease(m_Light);
  m_HeroCamera = m_GroupCamera = nullptr;
  m_Light = nullptr;
  m_Hero = m_Sky = m_Lines3d = m_Burst = m_Stage = m_Marker = m_Changed = m_Form = nullptr;
  std::fill(std::begin(m_Shapes), std::end(m_Shapes), nullptr);
  std::fill(std::begin(m_Five), std::end(m_Five), nullptr);
}

namespace {

// The archives around the sequence: the heroes' (1..6) and its own (26), and for the prologue the
// sky's map and the start archive; the music archive of its music.
constexpr int kHeroArchives[] = {1, 2, 3, 4, 5, 6};
constexpr int kTransformArchive = 26, kMapArchive = 30, kInitArchive = 31;
constexpr int kPrologueMusic = 11, kReturnMusic = 0;

// Runs the sequence until it is done or the loop-exit flag is raised; the frames it ran.
int RunSequence(kra_menu& menu, int hero, int kind) {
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
  sequence.Term();
  return frames;
}

}  // namespace

void KraTransformDirectionMain(kra_menu& menu, int hero, int kind) {
  const bool prologue = kind == kra_transformDirection::kPrologue;
  const int music = prologue ? kPrologueMusic : kReturnMusic;
  for (int id : kHeroArchives) KraMenuDataLoad(menu, id);
  KraMenuDataLoad(menu, kTransformArchive);
  if (prologue) KraMenuDataLoad(menu, kMapArchive), KraMenuDataLoad(menu, kInitArchive);
  KraMenuBgmArcLoad(menu, music);
  KraMenuSeArcLoad(menu);
  MenuLoadAllWait(menu);
  CreateTexture(menu, kTransformArchive);
  // The prologue plays its music; the return's archive is loaded but its music is not played.
  MenuSoundStart(menu, prologue ? music : kMenuNoMusic);
  const int frames = RunSequence(menu, hero, kind);
  MenuSoundEnd(menu);
  const char* const names[3] = {"return", "returnall", "prologue"};
  platform::logf("krakel: cutscene %s done after %d frames", names[std::clamp(kind, 0, 2)], frames);
  RemoveTexture(menu, kTransformArchive);
  KraMenuBgmArcUnLoad(menu, music);
  if (prologue) KraMenuDataUnLoad(menu, kMapArchive), KraMenuDataUnLoad(menu, kInitArchive);
  KraMenuDataUnLoad(menu, kTransformArchive);
  for (int id : kHeroArchives) KraMenuDataUnLoad(menu, id);
}

StoryScenes gStoryScenes = {
    [](kra_menu& menu) { KraTransformDirectionMain(menu, 0, kra_transformDirection::kPrologue); },
    [](kra_menu& menu, int hero, int all) {
      KraTransformDirectionMain(menu, hero, all ? kra_transformDirection::kReturnAll : kra_transformDirection::kReturn);
    },
    kra_clearDirectionMain};
