// The battle scene on the engine's scene graph.
#include "games/veilrunner/world/veil_world.h"

#include <cstring>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "engine/qmx/qmxmath.h"
#include "engine/system/vlibmath.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "games/framework/app/fwlog.h"
#include "games/veilrunner/sound/veil_sound.h"
#include "platform/kernel/scheduler.h"
#include "sound/kit/kitsound.h"

using vlib::graphics::v3dModel;

namespace {

// Builds the battle scene once, then moves, shows and plays its models as the battle rules ask.
// Build loads the textures, the 2D layer, the cameras and the models, running a world frame
// between loads. Models sit in a table by kind and hole, reached through Slot, while shown_ and
// sparkShown_ record what the world holds so that nothing is added or removed twice. AttachModels
// hangs the models on each other's nodes from the battle state, and so depends on its own order.
// Term takes the frames out of the world before it releases the objects.
constexpr int kKinds = 8;
constexpr float kPi = 3.14159265f;
// 20 degrees, the heroine's turn to either side in AttachModels.
constexpr float kFacingTurn = 0.349066f;  // radians
// About 64.4 and 54.4 degrees. The start and play cameras set the first; SetCameraLens replaces it
// with the second until SetPlayCamera sets the first again.
constexpr float kViewAngle = 1.12452f, kLensAngle = 0.949983f;  // radians
// The position is the hole's index. Each name gives both the model file and its motion file.
constexpr const char* kCoverFiles[kVeilHoles] = {"cap_maru", "cap_batu", "cap_sikaku", "cap_sankaku",
                                                 "cap_migi", "cap_sita", "cap_hidari", "cap_ue"};
constexpr const char* kEnemyMotions[3] = {"c02_01.qms.qmm", "c02_02.qms.qmm", "c02_03.qms.qmm"};
// The position in this list, as in kEnemyMotions, is the motion number that a VeilClip and Length
// use.
constexpr const char* kHeroMotions[7] = {"c00_00.qms.qmm",  "c00_01a.qms.qmm", "c00_02.qms.qmm", "c00_03.qms.qmm",
                                         "c00_04.qms.qmm",  "c00_05.qms.qmm",  "c00_06.qms.qmm"};
struct PlayCamera {
  float eye[3], pitch, yaw;  // world units, radians
};
// Indexed by the difficulty, which must be 0 to 2; SetPlayCamera does not check it.
constexpr PlayCamera kPlayCameras[3] = {
    {{640, -1200, -2640}, -0.5f, -0.2f}, {{180, -1400, -2540}, -0.6f, -0.05f}, {{-800, -1100, -2500}, -0.5f, 0.25f}};
constexpr float kBlack[4] = {0, 0, 0, 1};

// These kinds have one model instead of one for each hole, so Slot and Shown send any index to
// entry 0.
bool Single(VeilModel model) { return model == VeilModel::Heroine || model == VeilModel::Penalty; }

vlibMatrix FromQmx(const qmxMatrix& q) {
  vlibMatrix m;
  // Element [r][c] goes to r * 4 + c, so [3][1] lands in m[13]; the position ends up in m[12] to
  // m[14], where AttachModels reads it.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r * 4 + c] = q.m[r][c];
  return m;
}

// A node of `model` in world space (its bone, then the model's own placement), turned by `turnX`
// radians about x.
vlibMatrix NodeMatrix(const v3dModel* model, const char* node, float turnX) {
  qmxMatrix q;
  model->GetBoneWorldMatrix(model->FindNode(node), &q);
  vlibMatrix m = FromQmx(q);
  if (turnX != 0.0f) vlibMatRotateX(&m, turnX);
  return m;
}

}  // namespace

// Returns a reference so that the loaders can store a new model in the table through it. The entry
// is null until CreateModels fills it and again after Term.
vlib::graphics::v3dModel*& VeilWorldHost::Slot(VeilModel model, int index) {
  return models_[int(model)][Single(model) ? 0 : index];
}
bool& VeilWorldHost::Shown(VeilModel model, int index) { return shown_[int(model)][Single(model) ? 0 : index]; }

void VeilWorldHost::StepFrame() {
  // The result is not used: the world is stepped either way.
  world_->IsSkipped();
  world_->Step();
}

// Paints the whole 480 x 272 screen black before the step, so the half-built scene stays hidden
// while models load. Before the layer exists it only steps.
void VeilWorldHost::LoadCoverFrame() {
  if (layer_ != nullptr) layer_->FillRect(kBlack, 8, 0, 0, 480, 272);
  StepFrame();
}

void VeilWorldHost::Build() {
  // The file names below are relative to this folder, so it has to be set before the first load.
  vlibSetDataDir(kVeilBattleDir);
  vlibTextureRegistry* textures = vlibTextureRegistryGet();
  char name[32], file[40];
  for (int i = 0; i < kVeilSparkFrames; ++i) {
    std::snprintf(name, sizeof name, "mg02_hitspk_%02d", i);
    std::snprintf(file, sizeof file, "%s.gim", name);
    sparkTextures_[i] = textures->Load(name, file);
    StepFrame();
  }
  displaySheet_ = textures->Load("mg02_menu01", "mg02_menu01.gim");
  StepFrame();
  pauseSheet_ = textures->Load("mg02_pause", "mg02_pause.gim");
  StepFrame();
  layer_ = new vlib::graphics::v2dBase();
  world_->AddFrame(layer_);
  layer_->ClearSprites();
  LoadCoverFrame();
  LoadCoverFrame();
  SetStartCamera();
  // Must follow SetStartCamera, which sets the wider field of view that this call replaces.
  SetCameraLens();
  CreateModels();
}

// Needs light_, so CreateModels makes the light before the first model. The new model is not yet
// in the world: the caller adds it or leaves it to Show.
v3dModel* VeilWorldHost::Create(const char* file) {
  auto* model = new v3dModel(file);
  if (model->HasContent() == 0 || model->GetLoadStatus() != 0) {
    fwLog("veil: cannot load the model %s%s\n", kVeilBattleDir, file);
    platform::kernel::exitProcess(1);
  }
  model->SetLight(light_);
  LoadCoverFrame();
  return model;
}

// The copy is an object of its own: it is lit here and released separately in Term.
v3dModel* VeilWorldHost::Copy(v3dModel* first) {
  v3dModel* copy = first->Clone();
  copy->SetLight(light_);
  LoadCoverFrame();
  return copy;
}

void VeilWorldHost::CreateModels() {
  light_ = new vlib::graphics::v3dLight(0);
  light_->Init();
  const float preset[4] = {0.25f, 0.25f, 0.25f, 1.0f};
  light_->SetPreset(preset);
  const float direction[4] = {68, -60, -35, 1.5f}, colour[4] = {1, 1, 1, 0};
  light_->AddDirectionalLight(direction, colour);
  stage_ = Create("mog_bg01.qms.psp.qmr");
  world_->AddFrame(stage_);
  char file[48];
  for (int i = 0; i < kVeilHoles; ++i) {
    std::snprintf(file, sizeof file, "%s.qms.psp.qmr", kCoverFiles[i]);
    // Slot returns a reference, so this stores the model in the table and keeps a short name for
    // it.
    v3dModel* cover = Slot(VeilModel::Cover, i) = Create(file);
    std::snprintf(file, sizeof file, "%s.qms.qmm", kCoverFiles[i]);
    cover->LoadMotion(file, 0);
  }
  // Loads the file once for hole 0 and clones it for the other holes.
  auto eight = [this](VeilModel kind, const char* file, const char* const* motions, int motionCount) {
    v3dModel* first = Slot(kind, 0) = Create(file);
    // The motions go in before the cloning, because the copies get no LoadMotion call of their
    // own.
    for (int m = 0; m < motionCount; ++m) first->LoadMotion(motions[m], m);
    for (int i = 1; i < kVeilHoles; ++i) Slot(kind, i) = Copy(first);
  };
  const char* const liftMotion[1] = {"updown.qms.qmm"};
  eight(VeilModel::Lift, "updown.qms.psp.qmr", liftMotion, 1);
  eight(VeilModel::Enemy, "c02.qms.psp.qmr", kEnemyMotions, 3);
  v3dModel* hero = Slot(VeilModel::Heroine, 0) = Create("c00.qms.psp.qmr");
  for (int m = 0; m < 7; ++m) hero->LoadMotion(kHeroMotions[m], m);
  // effectNames points into these buffers, so they must live until the call that loads the effects
  // returns. Motion numbers start at 0 and file numbers at 1: motion 0 is mg02_hitefct1.
  char effectMotions[kVeilEffects][32];
  const char* effectNames[kVeilEffects];
  for (int k = 0; k < kVeilEffects; ++k) {
    std::snprintf(effectMotions[k], sizeof effectMotions[k], "mg02_hitefct%d.qms.qmm", k + 1);
    effectNames[k] = effectMotions[k];
  }
  eight(VeilModel::Effect, "mg02_hitefct.qms.psp.qmr", effectNames, kVeilEffects);
  eight(VeilModel::Helmet, "c_met.qms.psp.qmr", nullptr, 0);
  v3dModel* penalty = Slot(VeilModel::Penalty, 0) = Create("mg02_Pnlty.qms.psp.qmr");
  penalty->LoadMotion("mg02_Pnlty.qms.qmm", 0);
  eight(VeilModel::Decoy, "c02b.qms.psp.qmr", kEnemyMotions, 3);
  // Covers and lifts are in the scene from the start. Enemies and effects only get a starting clip
  // and stay hidden until Show is called for them.
  for (int i = 0; i < kVeilHoles; ++i) {
    for (VeilModel kind : {VeilModel::Cover, VeilModel::Lift}) {
      Show(kind, i, true);
      Play(kind, i, {0, 0.0f, 0.0f, 1.0f, false, 0.0f});
    }
    Play(VeilModel::Enemy, i, {kEnemyStand, 0.0f, 0.0f, 1.0f, false, 0.0f});
    // The hole's index doubles as the motion number, so each copy starts on a different motion.
    Play(VeilModel::Effect, i, {i, 0.0f, 0.0f, 1.0f, false, 0.0f});
  }
  Show(VeilModel::Heroine, 0, true);
  Play(VeilModel::Heroine, 0, {kHeroEntrance, 0.0f, 0.0f, 1.0f, false, 0.0f});
}

// Changes only the light taken from the world; the models keep light_, which Create and Copy gave
// them.
void VeilWorldHost::ResetWorldLight() {
  vlib::graphics::v3dLight* light = world_->GetLight();
  light->Init();
  const float preset[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  light->SetPreset(preset);
  world_->SetLight(light);
}

void VeilWorldHost::SetStartCamera() {
  vlib::graphics::v3dCamera* camera = world_->GetCamera();
  camera->SetFieldOfView(kViewAngle);
  world_->SetViewport(0, 0, 480, 272);
  const qmxVector eye{0, 0, -100, 1}, direction{0, 0, 1, 0}, up{0, 1, 0, 0};
  camera->SetEyeDirection(&eye, &direction, &up);
  camera->LoadMotion("mg02_startcam.qms.qmm");
  // A length of zero counts as a motion that did not load.
  if (camera->GetMotionLength() > 0) {
    camera->PlayMotion(0, 0.0f, 4.0f);
    return;
  }
  // Without its motion the start camera would jump to an empty pose: the play camera instead.
  fwLog("veil: no start camera motion\n");
  SetPlayCamera(0);
}

void VeilWorldHost::SetCameraLens() {
  vlib::graphics::v3dCamera* camera = world_->GetCamera();
  // SetPlayCamera leaves this range alone, so it holds for the play cameras too.
  camera->SetClipRange(300, 6000);
  camera->SetFieldOfView(kLensAngle);
  world_->SetViewport(0, 0, 480, 272);
}

void VeilWorldHost::SetPlayCamera(int difficulty) {
  const PlayCamera& c = kPlayCameras[difficulty];
  vlib::graphics::v3dCamera* camera = world_->GetCamera();
  // Drops the start camera's motion first, so that it does not go on driving the pose set below.
  camera->SetMotion(nullptr);
  camera->SetFieldOfView(kViewAngle);
  world_->SetViewport(0, 0, 480, 272);
  vlibMatrix turn{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  const vlibVec3 angles{c.pitch, c.yaw, 0};
  vlibMatRotateXYZ(&turn, &angles);
  // The third column is the turned (0, 0, 1, 0).
  const qmxVector eye{c.eye[0], c.eye[1], c.eye[2], 1}, direction{turn.m[8], turn.m[9], turn.m[10], 0},
      up{0, 1, 0, 0};
  camera->SetEyeDirection(&eye, &direction, &up);
}

int VeilWorldHost::Vcount() { return vlibGetFrameVcount(); }

// On false, *pressed is left as it was, so the caller must test the result before using it.
bool VeilWorldHost::ReadPad(std::uint32_t* pressed) {
  vlibPadPublished record{};
  if (vlibPadRead(&record) == 0) return false;
  *pressed = record.pressed;
  return true;
}

void VeilWorldHost::Se(int entry) { playSe(entry); }
void VeilWorldHost::BgmStop() { VeilMenuBgmStop(); }

void VeilWorldHost::Play(VeilModel model, int index, const VeilClip& clip) {
  v3dModel* m = Slot(model, index);
  vlib::graphics::v3dMotionControl* control = m != nullptr ? m->Control() : nullptr;
  if (control == nullptr) return;
  // A negative end means the motion's own length: with a motion 40 long, -1 plays up to 40, while
  // 0 is passed on as 0.
  const float end = clip.end < 0 ? control->GetMotionLength(clip.motion) : clip.end;
  control->PlayEx(clip.motion, clip.loop ? 1 : 0, clip.start, end, clip.blend, clip.speed);
}

float VeilWorldHost::Time(VeilModel model, int index) {
  v3dModel* m = Slot(model, index);
  return m != nullptr && m->Control() != nullptr ? m->Control()->GetTime() : 0.0f;
}

// A missing model also gives 0, which is a valid motion number as well.
int VeilWorldHost::Current(VeilModel model, int index) {
  v3dModel* m = Slot(model, index);
  return m != nullptr && m->Control() != nullptr ? m->Control()->GetCurrent() : 0;
}

// Asks entry 0 only, which serves cloned kinds since their copies share motions. Covers come from
// separate files, so for them the answer is that of the first cover.
float VeilWorldHost::Length(VeilModel model, int motion) {
  v3dModel* m = Slot(model, 0);
  return m != nullptr && m->Control() != nullptr ? m->Control()->GetMotionLength(motion) : 0.0f;
}

void VeilWorldHost::Show(VeilModel model, int index, bool shown) {
  v3dModel* m = Slot(model, index);
  bool& in = Shown(model, index);
  // Repeating a call with the same state does nothing, so callers need not track what is visible.
  if (m == nullptr || in == shown) return;
  if (shown) {
    world_->AddFrame(m);
  } else {
    world_->RemoveFrame(m);
  }
  in = shown;
}

// Parents are placed before children: the stage's nodes place covers and lifts, a lift's node
// places its enemy or decoy, and a decoy's joint places its helmet. Changing the order would read
// positions from before the parent moved.
void VeilWorldHost::AttachModels(const veil_btlMain& b) {
  char node[8];
  for (int i = 0; i < kVeilHoles; ++i) {
    // Node names count from 1: hole 0 uses "cap1".
    std::snprintf(node, sizeof node, "cap%d", i + 1);
    const vlibMatrix hole = NodeMatrix(stage_, node, kPi);
    Slot(VeilModel::Cover, i)->SetMatrix(hole);
    Slot(VeilModel::Lift, i)->SetMatrix(hole);
  }
  // The lift's node is taken in world space: the lift already carries the turn of its hole.
  for (int i = 0; i < kVeilHoles; ++i)
    Slot(b.holeDecoy[i] ? VeilModel::Decoy : VeilModel::Enemy, i)
        ->SetMatrix(NodeMatrix(Slot(VeilModel::Lift, i), "updown", 0.0f));
  vlibMatrix hero = NodeMatrix(stage_, "c01", kPi);
  // Facing 1 turns her by plus 20 degrees, any other value but 0 by minus 20.
  if (b.facing != 0) vlibMatRotateY(&hero, b.facing == 1 ? kFacingTurn : -kFacingTurn);
  Slot(VeilModel::Heroine, 0)->SetMatrix(hero);
  for (int i = 0; i < kVeilHoles; ++i) {
    // A spark follows the joint while its life is below 25: at 24 it still moves, at 25 it stays
    // at its last position.
    if (sparks_[i] == nullptr || b.sparkLife[i] >= 25) continue;
    const vlibMatrix joint = NodeMatrix(Slot(VeilModel::Enemy, i), "joint51", 0.0f);
    sparks_[i]->SetEmitPosition(joint.m[12], joint.m[13], joint.m[14]);
  }
  for (int i = 0; i < kVeilHoles; ++i) {
    if (!b.holeDecoy[i]) continue;
    vlibMatrix helmet = NodeMatrix(Slot(VeilModel::Decoy, i), "joint31", 0.0f);
    // A placement matrix needs 1 in its last element, so a zero there is replaced.
    if (helmet.m[15] == 0.0f) helmet.m[15] = 1.0f;
    Slot(VeilModel::Helmet, i)->SetMatrix(helmet);
  }
  // The same node as the heroine's, but without her facing turn.
  Slot(VeilModel::Penalty, 0)->SetMatrix(NodeMatrix(stage_, "c01", kPi));
}

// Keeps a spark that already exists. The new one is invisible until SparkShow adds it to the
// world.
void VeilWorldHost::SparkCreate(int hole) {
  if (sparks_[hole] != nullptr) return;
  // One time for each texture. If kVeilSparkFrames grows, add entries here, or the last times are
  // zero.
  static constexpr std::int32_t kAges[kVeilSparkFrames] = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26};
  auto* spark = new vlib::graphics::v3dparticle(1);
  spark->sizeX_ = spark->sizeY_ = 500;
  spark->SetDirection(0, 0, 0, 0);
  spark->SetColor(0, 0, 1);
  spark->SetAlphaRange(1, 1);
  spark->SetAnimTimes(kAges, kVeilSparkFrames, 0);
  spark->SetAnimTextures(sparkTextures_, kVeilSparkFrames);
  spark->SetLifetime(kVeilSparkIdle);
  spark->SetEmitPosition(0, 0, 0);
  sparks_[hole] = spark;
  sparkShown_[hole] = false;
}

void VeilWorldHost::SparkShow(int hole) {
  if (sparks_[hole] == nullptr || sparkShown_[hole]) return;
  world_->AddFrame(sparks_[hole]);
  sparkShown_[hole] = true;
}

void VeilWorldHost::SparkRemove(int hole) {
  if (sparks_[hole] == nullptr) return;
  // The spark leaves the world before its release. The cleared pointer lets SparkCreate make a new
  // one and turns a second removal into a no-op.
  if (sparkShown_[hole]) world_->RemoveFrame(sparks_[hole]);
  vlibObjectRelease(sparks_[hole]);
  sparks_[hole] = nullptr;
  sparkShown_[hole] = false;
}

// The vertical blank of the line lets a scripted run find its moments.
void VeilWorldHost::Trace(const char* line) { fwLog("vcount=%d %s", vlibGetVcount(), line); }

void VeilWorldHost::Clear() {
  if (layer_ != nullptr) layer_->ClearSprites();
}

// Source rectangles go to the engine as their two corners.
void VeilWorldHost::Sprite(VeilSheet sheet, const float* d, const float* s, const float* colour, int layer) {
  if (layer_ == nullptr) return;
  // From x, y, width and height: {10, 20, 30, 40} becomes {10, 20, 40, 60}. The destination is
  // passed on unchanged.
  const float source[4] = {s[0], s[1], s[0] + s[2], s[1] + s[3]};
  layer_->DrawSpriteAt(d, source, sheet == VeilSheet::Display ? displaySheet_ : pauseSheet_, colour, layer);
}

void VeilWorldHost::Fill(const float* d, const float* colour, int layer) {
  if (layer_ != nullptr) layer_->FillRect(colour, layer, d[0], d[1], d[2], d[3]);
}

void VeilWorldHost::Term() {
  if (layer_ != nullptr) world_->RemoveFrame(layer_);
  for (int i = 0; i < kVeilHoles; ++i)
    if (sparks_[i] != nullptr && sparkShown_[i]) world_->RemoveFrame(sparks_[i]), sparkShown_[i] = false;
  if (stage_ != nullptr) world_->RemoveFrame(stage_);
  // The single kinds are visited once for each hole too; the first call hides the model and the
  // rest find it hidden.
  for (int kind = 0; kind < kKinds; ++kind)
    for (int i = 0; i < kVeilHoles; ++i) Show(VeilModel(kind), i, false);
  // The world runs four frames without these objects before any of them is released.
  for (int i = 0; i < 4; ++i) StepFrame();
  vlibObjectRelease(stage_);
  stage_ = nullptr;
  for (auto& row : models_)
    for (v3dModel*& m : row) {
      // Clones are released one by one like the originals; the unused entries of the single kinds
      // are null.
      if (m != nullptr) vlibObjectRelease(m);
      m = nullptr;
    }
  vlibObjectRelease(light_);
  light_ = nullptr;
  // The shown sparks left the world above and their flags were cleared, so this only releases
  // them.
  for (int i = 0; i < kVeilHoles; ++i) SparkRemove(i);
  vlibObjectRelease(layer_);
  layer_ = nullptr;
  vlibTextureRegistry* textures = vlibTextureRegistryGet();
  // Textures go last, after the sparks and the layer that draw with them.
  for (int t : sparkTextures_) textures->Release(t);
  textures->Release(displaySheet_);
  textures->Release(pauseSheet_);
  // The camera is the world's and outlives this scene, so it only loses its motion.
  world_->GetCamera()->SetMotion(nullptr);
}
