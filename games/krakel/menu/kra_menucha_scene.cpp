// The character select's scene: the set's five characters on the places of the turntable model,
// the turntable held at the turn's frame each frame, the heroes' profiles, the lamps and the
// backdrop, under ten lights of which light 7 (black, with nothing added) makes a locked hero a
// silhouette; the lit characters stand in a light of their own into which the three lamps shine,
// each with a glow about it. Without a world (the screen's tests) nothing of it is made. The models are asked
// for together and read without world frames between them: the scripted runs through the story
// road count on the select taking input as soon as it is up.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "engine/qmx/qmxmath.h"
#include "games/krakel/menu/kra_menucha.h"
#include "games/krakel/menu/menu_draw.h"
#include "platform/kernel/log.h"

using vlib::graphics::v3dModel;

namespace {

constexpr char kStageDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/menuStage/";
// By position: green, pink, red, blue, yellow.
const char* const kPlainModel[kChaPositions] = {"man_gr_m.qms.psp.qmr", "man_pk_m.qms.psp.qmr", "man_rd_m.qms.psp.qmr",
                                                "man_bl_m.qms.psp.qmr", "man_yw_m.qms.psp.qmr"};
const char* const kHeroStem[kChaPositions] = {"men_gre", "men_pin", "men_red", "men_blu", "men_yel"};
const char kProfileLetter[kChaPositions + 1] = "GPRBY";
constexpr int kProfileLight = 5, kSilhouetteLight = 7, kBackdropLight = 3, kLampLight = 9;
constexpr float kBlend = 0.2f;  // seconds
constexpr float kFieldOfView = 0.949983f;         // radians
constexpr float kNear = 200.0f, kFar = 40000.0f;  // world units
constexpr float kMotionFps = 60.0f;  // turntable frames a second of motion time

// The ten light sets: ambient grey levels; the lit ones (0..4, 8) get the stage's key light.
constexpr float kAmbient[10] = {0.45f, 0.45f, 0.45f, 0.45f, 0.45f, 1.0f, 0.6f, 0.0f, 0.45f, 1.0f};
constexpr bool kKeyLight[10] = {true, true, true, true, true, false, false, false, true, false};

constexpr float kKeyDirection[4] = {75, -127, -10, 0}, kKeyColour[4] = {0.8f, 0.8f, 0.8f, 0};
constexpr float kGlowColour[3] = {1.0f, 0.55f, 0.35f}, kGlowAlpha = 0.9f;

// A light set's ambient grey and, for the lit ones, the stage's key light.
void Preset(vlib::graphics::v3dLight& light, float ambient, bool key) {
  light.Init();
  const float preset[4] = {ambient, ambient, ambient, 1.0f};
  light.SetPreset(preset);
  if (key) light.AddDirectionalLight(kKeyDirection, kKeyColour);
}

void Hold(v3dModel* model, float seconds) {
  if (vlib::graphics::v3dMotionControl* control = model != nullptr ? model->Control() : nullptr)
    control->PlaySection(0, 0, seconds, seconds, 0.0f);
}

vlibMatrix Identity(float scale) {
  vlibMatrix m{};
  m.m[0] = m.m[5] = m.m[10] = scale;
  m.m[15] = 1.0f;
  return m;
}

}  // namespace

// Every model is asked for at once and waited for together, so that the loads cost the world
// frames of the slowest one only.
void kra_menuCha::MakeScene() {
  static const qmxVector kEye = {0.0f, -127.5f, -1200.0f, 1.0f};
  MenuCameraSet(world_->GetCamera(), world_, &kEye, nullptr, nullptr, kFieldOfView);
  world_->SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  if (vlib::graphics::v3dCamera* camera = world_->GetCamera()) {
    camera->SetClipRange(kNear, kFar);
    camera->SetFieldOfView(kFieldOfView);  // measured on the near plane just set
  }
  MakeLights();
  vlibSetDataDir(kStageDir);
  std::vector<std::pair<v3dModel*, std::string>> asked;
  const auto ask = [&asked](const std::string& file, const std::string& motion0, const std::string& motion1) {
    auto* model = new v3dModel(file.c_str());
    model->LoadMotion(motion0.c_str(), 0);
    if (!motion1.empty()) model->LoadMotion(motion1.c_str(), 1);
    asked.push_back({model, file});
    return model;
  };
  for (int p = 0; p < kChaPositions && m_Mode == 1; ++p)
    m_Profile[p] = ask(std::string("profile_") + kProfileLetter[p] + ".qms.psp.qmr", "profiles1.qms.qmm", "profiles2.qms.qmm");
  for (int p = 0; p < kChaPositions; ++p) {
    const std::string stem = kHeroStem[p];
    m_Chara[p] = m_Mode == 1 ? ask(stem + ".qms.psp.qmr", stem + "_m01.qms.qmm", stem + "_m02.qms.qmm")
                             : ask(kPlainModel[p], "man_white_wait.qms.qmm", "man_white_pause.qms.qmm");
  }
  for (int n = 0; n < 3; ++n) {
    const std::string stem = "b_menu_l" + std::to_string(n + 1);
    m_LightModel[n] = ask(stem + ".qms.psp.qmr", stem + ".qms.qmm", "");
  }
  m_Turntable = ask("turntable.qms.psp.qmr", "turntable.qms.qmm", "");
  m_Backdrop = ask("b_menu_bg1.qms.psp.qmr", "b_menu_bg1.qms.qmm", "");
  for (auto& [model, file] : asked) {
    while (model->GetLoadStatus() == 2) Frames(1);
    // A missing or damaged model is only logged: it shows nothing and the select still works.
    if (model->GetLoadStatus() == 1 || !model->HasContent()) platform::logf("krakel: no model %s%s", kStageDir, file.c_str());
  }
  PlaceScene();
}

void ChaLightLamps(vlib::graphics::v3dLight& light, const float lamps[3][3]) {
  Preset(light, kAmbient[0], kKeyLight[0]);
  const float g2 = kChaLampGlow * kChaLampGlow;
  const float colour[4] = {g2, 0.1f * g2, 0.1f * g2, 0.0f};
  for (int i = 0; i < 3; ++i) {
    const float at[4] = {lamps[i][0], lamps[i][1], lamps[i][2], 1.0f};
    light.AddPointLight(at, colour);
  }
}

void ChaLightSetsCreate(vlib::graphics::v3dLight* (&lights)[kChaLightSets]) {
  for (int i = 0; i < kChaLightSets; ++i) {
    lights[i] = new vlib::graphics::v3dLight(0);
    Preset(*lights[i], kAmbient[i], kKeyLight[i]);
  }
}

void kra_menuCha::MakeLights() {
  ChaLightSetsCreate(m_Light);
  m_StageLight = new vlib::graphics::v3dLight(0);
  Preset(*m_StageLight, kAmbient[0], kKeyLight[0]);
}

// One still glow at each lamp: a single particle that lives as long as the screen, in the soft
// round picture of the stage's directory (a plain square where it did not load).
void kra_menuCha::MakeGlows() {
  static const std::int32_t kGlowTimes[1] = {0};  // frames of the picture's one cell
  vlibTextureRegistry* registry = vlibTextureRegistryGet();
  m_GlowTexture = registry != nullptr ? registry->Load("cha_glow", "cha_glow.gim") : -1;
  for (vlib::graphics::v3dparticle*& glow : m_Glow) {
    glow = new vlib::graphics::v3dparticle(1);
    if (m_GlowTexture >= 0) {
      glow->SetDrawMode(0);
      glow->SetAnimTimes(kGlowTimes, 1, 0);
      glow->SetAnimTextures(&m_GlowTexture, 1);
    }
    glow->sizeX_ = glow->sizeY_ = kChaGlowSize;
    glow->SetSpeed(0.0f);
    glow->SetLifetime(INT32_MAX);
    glow->SetColor(kGlowColour[0], kGlowColour[1], kGlowColour[2]);
    glow->SetAlphaRange(kGlowAlpha, kGlowAlpha);
    world_->AddFrame(glow);
  }
}

// The lamps' nodes where their motions have them now: the glows stand there, and the lamps
// shine from there into the lit characters' light.
void kra_menuCha::StepLamps() {
  float at[3][3];
  char node[16];
  for (int n = 0; n < 3; ++n) {
    std::snprintf(node, sizeof node, "light_null%d", n + 1);
    qmxMatrix m;
    m_LightModel[n]->GetBoneWorldMatrix(m_LightModel[n]->FindNode(node), &m);
    for (int k = 0; k < 3; ++k) at[n][k] = m.m[3][k];
    if (m_Glow[n] != nullptr) m_Glow[n]->SetEmitPosition(at[n][0], at[n][1], at[n][2]);
  }
  ChaLightLamps(*m_StageLight, at);
}

// The loaded models lit, posed and in the world: the profiles wait outside it for their hero.
void kra_menuCha::PlaceScene() {
  for (int p = 0; p < kChaPositions && m_Mode == 1; ++p) {
    m_Profile[p]->SetLight(m_Light[kProfileLight]);
    m_Profile[p]->SetPriority(10);
    vlibMatrix m = Identity(0.3f);
    m.m[12] = -40.0f, m.m[13] = -51.0f, m.m[14] = -938.0f;
    m_Profile[p]->SetMatrix(m);
    Hold(m_Profile[p], p == kChaFrontStart ? 0.0f : 0.5f);
  }
  for (int p = 0; p < kChaPositions; ++p) {
    world_->AddFrame(m_Chara[p]);
    const bool dark = m_Mode == 1 && !m_Unlocked[p];
    m_Chara[p]->SetLight(dark ? m_Light[kSilhouetteLight] : m_StageLight);
    Pose(p, p == kChaFrontStart ? 1 : 0);
  }
  for (v3dModel* lamp : m_LightModel) {
    lamp->SetMatrix(Identity(1.0f));
    world_->AddFrame(lamp);
    lamp->SetLight(m_Light[kLampLight]);
    if (vlib::graphics::v3dMotionControl* control = lamp->Control()) control->Play(0, 1, 0.0f);
  }
  m_Turntable->SetMatrix(Identity(1.0f));
  world_->AddFrame(m_Turntable);
  m_Turntable->SetLight(m_Light[8]);
  world_->AddFrame(m_Backdrop);
  m_Backdrop->SetLight(m_Light[kBackdropLight]);
  if (vlib::graphics::v3dMotionControl* control = m_Backdrop->Control()) control->Play(0, 1, 0.0f);
  if (m_Mode == 1) ShowProfile(kChaFrontStart, true);
  MakeGlows();
  StepScene();
}

// The turntable stands at the turn's frame, and each character on its place.
void kra_menuCha::StepScene() {
  if (m_Turntable == nullptr) return;
  Hold(m_Turntable, m_TurnTime / kMotionFps);
  char node[8];
  for (int p = 0; p < kChaPositions; ++p) {
    std::snprintf(node, sizeof node, "null%d", p + 1);
    qmxMatrix at;
    m_Turntable->GetBoneWorldMatrix(m_Turntable->FindNode(node), &at);
    if (at.m[3][3] == 0.0f) at.m[3][3] = 1.0f;
    vlibMatrix m;
    std::memcpy(m.m, at.m, sizeof m.m);
    m_Chara[p]->SetMatrix(m);
  }
  StepLamps();
}

// Motion 0 (waiting) or 1 (the pose in front), looped.
void kra_menuCha::Pose(int position, int motion) {
  if (vlib::graphics::v3dMotionControl* control = m_Chara[position] != nullptr ? m_Chara[position]->Control() : nullptr)
    control->Play(motion, 1, kBlend);
}

// An unlocked hero's profile is in the world while the hero is in front; it plays its first
// motion once as it comes.
void kra_menuCha::ShowProfile(int position, bool shown) {
  v3dModel* profile = m_Profile[position];
  if (profile == nullptr || !m_Unlocked[position] || m_ProfileShown[position] == int(shown)) return;
  m_ProfileShown[position] = shown ? 1 : 0;
  if (!shown) {
    world_->RemoveFrame(profile);
    return;
  }
  world_->AddFrame(profile);
  if (vlib::graphics::v3dMotionControl* control = profile->Control()) control->Play(0, 0, 0.0f);
}

void kra_menuCha::PlayProfile(int motion) {
  v3dModel* profile = m_Profile[m_Select];
  if (profile == nullptr || !m_ProfileShown[m_Select]) return;
  if (vlib::graphics::v3dMotionControl* control = profile->Control()) control->Play(motion, 0, 0.0f);
}

bool kra_menuCha::ProfileReached(int position, float seconds) const {
  const v3dModel* profile = m_Profile[position];
  if (profile == nullptr || !m_ProfileShown[position] || profile->Control() == nullptr) return true;
  return profile->Control()->GetTime() >= seconds;
}

void kra_menuCha::TermScene() {
  if (world_ == nullptr || m_Turntable == nullptr) return;
  for (int p = 0; p < kChaPositions; ++p) {
    world_->RemoveFrame(m_Chara[p]);
    ShowProfile(p, false);
  }
  for (v3dModel* lamp : m_LightModel) world_->RemoveFrame(lamp);
  for (vlib::graphics::v3dparticle*& glow : m_Glow) {
    world_->RemoveFrame(glow);
    vlibObjectRelease(glow);
    glow = nullptr;
  }
  if (vlibTextureRegistry* registry = vlibTextureRegistryGet(); registry != nullptr && m_GlowTexture >= 0)
    registry->Release(m_GlowTexture);
  m_GlowTexture = -1;
  world_->RemoveFrame(m_Turntable);
  world_->RemoveFrame(m_Backdrop);
  for (v3dModel** models : {m_Chara, m_Profile, m_LightModel})
    for (int i = 0; i < (models == m_LightModel ? 3 : kChaPositions); ++i) {
      if (models[i] != nullptr) vlibObjectRelease(models[i]);
      models[i] = nullptr;
    }
  vlibObjectRelease(m_Turntable);
  vlibObjectRelease(m_Backdrop);
  m_Turntable = m_Backdrop = nullptr;
  for (vlib::graphics::v3dLight*& light : m_Light) {
    if (light != nullptr) vlibObjectRelease(light);
    light = nullptr;
  }
  vlibObjectRelease(m_StageLight);
  m_StageLight = nullptr;
}
