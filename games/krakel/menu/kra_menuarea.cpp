// The area select's logic and drawing; see kra_menuarea.h.
#include "games/krakel/menu/kra_menuarea.h"

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/cutscene/cutscene.h"
#include "games/krakel/menu/menu_draw.h"
#include "games/krakel/menu/menu_screen.h"
#include "games/krakel/menu/menu_text.h"

namespace {

constexpr int kIntroFrame = 34;               // the entrance motion ends here
constexpr int kChosenFrame = 36, kOtherFrame = 45;  // the poses of the chosen and the other side
constexpr float kMotionFrames = 60.0f;        // motion frames a second
constexpr int kGuideKind = 3;                 // the title header's screen kind
constexpr float kBackground[4] = {0.2f, 0.0f, 0.3f, 1.0f};
// Light sets: 0 the chosen side, 1 the other, 2 the backdrop (the backdrop brings its own).
constexpr float kLightColour[2][4] = {{0.8f, 0.8f, 0.8f, 1.0f}, {0.4f, 0.4f, 0.4f, 1.0f}};
const char* const kModelFile[kAreaModels] = {"m05_area01.qms.psp.qmr", nullptr, "m05_item01.qms.psp.qmr",
                                             "m05_item02.qms.psp.qmr"};
const char* const kMotionFile[kAreaModels] = {"m05_area01.qms.qmm", nullptr, "m05_item01.qms.qmm", "m05_item02.qms.qmm"};
constexpr char kLockedPanel[] = "m05_area02.qms.psp.qmr", kOpenPanel[] = "m05_area03.qms.psp.qmr";
constexpr char kLockedMotion[] = "m05_area02.qms.qmm", kOpenMotion[] = "m05_area03.qms.qmm";
constexpr char kCaption[] = "プレイするエリアを選択して下さい。";

// A hero of the first set with all five of its stages cleared opens the second area.
bool SecondAreaOpen() {
  for (int chara = 0; chara < 5; ++chara) {
    bool all = true;
    for (int stage = 0; stage < 5; ++stage) all = all && GameDataIsStageClear(stage, chara) != 0;
    if (all) return true;
  }
  return false;
}

// One step of `value` toward `target`.
void Toward(int& value, int target) { value += value < target ? 1 : value > target ? -1 : 0; }

}  // namespace

void kra_menuArea::Init(vlib::graphics::v3dWorld* world, void (*frame)(void*), void* frameContext) {
  world_ = world;
  m_Unlocked = SecondAreaOpen() ? 1 : 0;
  m_PanelFile = m_Unlocked ? kOpenPanel : kLockedPanel;
  layer_ = MenuScreenLayer(world);
  if (world != nullptr && frame != nullptr) BuildModels(frame, frameContext);
  Light();
  MenuCaptionStart(kCaption);
}

// The lights, the panels and items (the first side lit as chosen), the backdrop and the camera.
void kra_menuArea::BuildModels(void (*frame)(void*), void* frameContext) {
  if (layer_ != nullptr) kra_menuBrack(layer_);
  for (int set = 0; set < 2; ++set) {
    lights_[set] = new vlib::graphics::v3dLight(0);
    lights_[set]->Init();
    lights_[set]->SetPreset(kLightColour[set]);
  }
  for (int i = 0; i < kAreaModels; ++i) {
    const char* file = i == 1 ? m_PanelFile : kModelFile[i];
    const char* motion = i == 1 ? (m_Unlocked ? kOpenMotion : kLockedMotion) : kMotionFile[i];
    models_[i] = MenuModel(kCutsceneModelDir, file, motion, frame, frameContext);
    world_->AddFrame(models_[i]);
    if (i >= 2) models_[i]->SetPriority(models_[0]->priority_ + 1);
    Pose(i);
  }
  MenuBackdrop backdrop = MenuBackdropCreate(world_, frame, frameContext);
  back_ = backdrop.model;
  lights_[2] = backdrop.light;
}

void kra_menuArea::Term() {
  for (vlib::graphics::v3dModel*& model : models_) {
    if (model == nullptr) continue;
    world_->RemoveFrame(model);
    vlibObjectRelease(model);
    model = nullptr;
  }
  MenuSceneRelease(world_, back_, lights_, layer_);
}

void kra_menuArea::Pose(int model) {
  vlib::graphics::v3dModel* m = models_[model];
  vlib::graphics::v3dMotionControl* control = m != nullptr ? m->Control() : nullptr;
  const float at = float(m_PoseFrame[model]) / kMotionFrames;
  if (control != nullptr) control->PlaySection(0, 0, at, at, 1.0f);
}

// Selection 0 lights panel and item 1 as chosen, selection 1 panel and item 2.
void kra_menuArea::Light() {
  for (int i = 0; i < kAreaModels; ++i) {
    m_ModelLight[i] = (i % 2 == m_Select) ? 0 : 1;
    if (models_[i] != nullptr && lights_[m_ModelLight[i]] != nullptr) models_[i]->SetLight(lights_[m_ModelLight[i]]);
  }
}

// The chosen side's models move one frame toward their forward pose, the other side's toward the
// back.
void kra_menuArea::PoseStep() {
  for (int i = 0; i < kAreaModels; ++i) {
    Toward(m_PoseFrame[i], i % 2 == m_Select ? kChosenFrame : kOtherFrame);
    Pose(i);
  }
}

// The header slides in while the models play their entrance; true when both are done.
bool kra_menuArea::Intro(int elapsed) {
  const bool header = MenuSlide(m_GuideOfs, m_GuideVel, 0.0f, elapsed);
  bool models = true;
  for (int i = 0; i < kAreaModels; ++i) {
    m_PoseFrame[i] = m_PoseFrame[i] + elapsed >= kIntroFrame ? kIntroFrame : m_PoseFrame[i] + elapsed;
    models = models && m_PoseFrame[i] == kIntroFrame;
    Pose(i);
  }
  return header && models;
}

// Every model back to the neutral pose one frame at a time, then the header out while the
// motions play back to their start; true when all is out.
bool kra_menuArea::Outro(int elapsed) {
  bool neutral = true;
  for (int frame : m_PoseFrame) neutral = neutral && frame <= kChosenFrame;
  if (!neutral) {
    for (int i = 0; i < kAreaModels; ++i) {
      if (m_PoseFrame[i] > kChosenFrame) --m_PoseFrame[i];
      Pose(i);
    }
    return false;
  }
  const bool header = MenuSlide(m_GuideOfs, m_GuideVel, kMenuGuideOut, elapsed);
  bool models = true;
  for (int i = 0; i < kAreaModels; ++i) {
    m_PoseFrame[i] = m_PoseFrame[i] > elapsed ? m_PoseFrame[i] - elapsed : 0;
    models = models && m_PoseFrame[i] == 0;
    Pose(i);
  }
  return header && models;
}

void kra_menuArea::Update(std::uint32_t held, std::uint32_t pressed, int elapsed) {
  const int step = repeat_.Step(held, kMenuPadLeft, kMenuPadRight);
  MenuAnimStep(m_AnimAcc, m_AnimFrame, elapsed);
  if (m_Phase == 0) {
    if (Intro(elapsed)) m_Phase = 1;
  } else if (m_Phase == 1) {
    Choose(pressed, step);
    PoseStep();
  } else if (!m_Done && Outro(elapsed)) {
    m_Done = 1;
    if (layer_ != nullptr) layer_->ClearSprites();
    MenuTextReset();
  }
  if (m_Select != m_OldSelect) Light();
  m_OldSelect = m_Select;
}

// Left and right flip the areas while the box is closed and the second one is open; circle opens
// the box and takes the area, cross closes the box or leaves undecided.
void kra_menuArea::Choose(std::uint32_t pressed, int step) {
  if (!m_BoxOpen && m_Unlocked && step != 0) {
    m_Sound = 3, m_Select ^= 1;
    MenuCaptionSet(kCaption);
  }
  if (pressed & kMenuPadCircle) {
    m_Sound = 1;
    if (m_BoxOpen) m_Decide = 1, m_BoxOpen = 0, m_Phase = 2;
    else m_BoxOpen = 1;
  } else if (pressed & kMenuPadCross) {
    m_Sound = 2;
    if (m_BoxOpen) m_BoxOpen = 0;
    else m_Decide = 0, m_Phase = 2;
  }
}

void kra_menuArea::Render() {
  if (layer_ == nullptr || m_Done) return;
  layer_->ClearSprites();
  if (m_BoxOpen) MenuDrawChoiceBox(layer_, owner_);
  // The layer lies over the world: with the panels it draws no plate of its own.
  if (back_ == nullptr) layer_->FillRect(kBackground, -8, 0.0f, 0.0f, 480.0f, 272.0f);
  MenuDrawGuideItems(layer_, owner_, kGuideKind, m_AnimFrame, m_GuideOfs);
  MenuDrawGuideBar(layer_, owner_);
  MenuCaptionDrawVisible();
}
