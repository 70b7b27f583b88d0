// The shooting game's play scene on the engine: the world the rules see (models cloned from the
// templates loaded at the scene's start, formation paths, explosions, the parts sheet on the
// front 2D layer, sounds), the camera, the scene record's callbacks that create, step and delete
// the game object, and the best-score block on the Memory Stick.
#include "games/shooting/scene/stg_scene.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "engine/kit/kitlight.h"
#include "engine/kit/kitpad.h"
#include "engine/kit/kitsaveloop.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/qmx/qmxmath.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibmath.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/menu/cells.h"
#include "games/framework/menu/savedialog.h"
#include "games/framework/net/mgmenuguty.h"
#include "games/framework/net/mtpad.h"
#include "games/framework/net/netplay.h"
#include "games/framework/scene/game.h"
#include "games/framework/scene/scenelight.h"
#include "games/framework/setup/settings.h"
#include "games/framework/sound/se.h"
#include "games/shooting/play/stg_game.h"

using vlib::graphics::v3dFrame;
using vlib::graphics::v3dModel;

namespace {

// Drives a run through a step counter: entering the scene sets it to 0, and the step callback then
// creates the game, starts it alone or in step with a partner, runs it and leaves. The rules act
// on the screen through one global world object, which turns their integer handles into engine
// models and particles. That world must be loaded before the game object is made and freed after
// it is deleted. The save functions block until their dialog is answered, and share a flag telling
// whether the Memory Stick window is on the screen.
constexpr const char* kGameDir = "disc0:/PSP_GAME/USRDIR/shooting/datasrc/game/";
constexpr const char* kMenuDir = "disc0:/PSP_GAME/USRDIR/shooting/datasrc/menu/";
constexpr int kBackdropCell = 133;
constexpr int kEffectPictures = 16;
constexpr int kSpritePriority = 0;
constexpr int kBlackPriority = 1;  // the fades cover the HUD
constexpr int kBackdropPriority = -1;  // behind the 3D field
// About 40.2 degrees. From 30 units away it shows 30 * tan(0.3507), about 11 units, above and
// below the centre.
constexpr float kFieldOfView = 0.701448f;  // radians, vertical

// Pads to the two digits used in the file names: 7 gives "07", 12 gives "12".
std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Alpha 0 hides a frame, as the framework does for the models of every small game.
v3dModel* LoadModel(const std::string& file, const std::string& motion) {
  auto* model = new v3dModel(file.c_str());
  // Without a usable model the result is null, which addModel later turns into handle -1. A motion
  // that fails to load is only logged, and the model is still returned.
  if (model->HasContent() == 0 || model->GetLoadStatus() != 0) {
    fwLog("shooting: cannot load %s\n", file.c_str());
    vlibObjectRelease(model);
    return nullptr;
  }
  if (!motion.empty() && model->LoadMotion(motion.c_str(), 0) != 0) fwLog("shooting: cannot load %s\n", motion.c_str());
  return model;
}

// Owns the templates, the clones in use, the particles and the textures. Handles are indexes into
// frames_ or particles_, so a model handle and an explosion handle with the same number are
// unrelated.
class SceneWorld : public StgWorld {
 public:
  void Load();
  void Free();

  int addModel(StgTemplate kind, int index) override {
    v3dModel* source = Template(kind, index);
    if (source == nullptr) return -1;
    // A ship is the template itself, not a clone, so adding the same ship twice would put one
    // model in two slots. The shared flag given to Keep records this for the release.
    v3dModel* model = kind == StgTemplate::Ship ? source : source->Clone();
    // Enemies hang on a light of their own, so that setEnemyStrength can recolour them without
    // touching ships, shells or the rest of the scene.
    model->SetLight(kind == StgTemplate::Enemy ? enemyLight_ : fwSceneLight);
    fwWorld->AddFrame(model);
    return Keep(model, kind == StgTemplate::Ship);
  }
  void releaseModel(int model) override {
    if (model < 0 || frames_[model].model == nullptr) return;
    fwWorld->RemoveFrame(frames_[model].model);
    // A shared ship leaves the world here but stays alive in ships_; Free releases it with the
    // other templates.
    if (!frames_[model].shared) vlibObjectRelease(frames_[model].model);
    frames_[model] = {};
  }
  void setPose(int model, const float position[3], const float rotation[3]) override {
    if (v3dModel* m = At(model)) {
      // The matrix starts from identity on each call, so poses replace one another and do not add
      // up. The position goes into elements 12 to 14, the translation row.
      vlibMatrix matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
      const vlibVec3 angles{rotation[0], rotation[1], rotation[2]};
      vlibMatRotateXYZRaw(&matrix, &angles);
      matrix.m[12] = position[0], matrix.m[13] = position[1], matrix.m[14] = position[2];
      m->SetMatrix(matrix);
    }
  }
  void setAlpha(int model, float alpha) override {
    if (v3dModel* m = At(model)) setFrameAlpha(m, alpha);
  }
  void playMotion(int model, float from, float to, float speed, bool loop) override {
    v3dModel* m = At(model);
    if (m == nullptr || m->Control() == nullptr) return;
    // The rules count in frames and the control takes seconds at 60 frames each: a section from 30
    // to 90 is played from 0.5 to 1.5.
    m->Control()->PlaySection(0, loop ? 1 : 0, from / 60.0f, to / 60.0f, speed);
    // A new section forgets the step kept by a pause; otherwise a later resume would write the old
    // section's step over the new one.
    frames_[model].pausedStep = -1;
  }
  float motionLength(int model) override {
    v3dModel* m = At(model);
    // Converts back to frames, the inverse of playMotion: a length of 2.0 gives 120.
    return m == nullptr || m->Control() == nullptr ? 0 : m->Control()->GetMotionLength(0) * 60.0f;
  }
  // The motion's ramp stops while its step is 0; the step is given back on resume.
  void pauseMotion(int model, bool paused) override {
    v3dModel* m = At(model);
    if (m == nullptr || m->Control() == nullptr) return;
    vlibTween* ramp = m->Control()->blend_.current;
    float& kept = frames_[model].pausedStep;
    // The sign of the kept step tells whether the motion is paused. A second pause is ignored,
    // since it would store the 0 just written and lose the real step; a resume without a pause
    // does nothing.
    if (paused && kept < 0) {
      kept = ramp->step;
      ramp->step = 0;
    } else if (!paused && kept >= 0) {
      ramp->step = kept;
      kept = -1;
    }
  }
  bool placeOnNode(int enemy, int group, int node, bool mirrored, float position[3]) override {
    v3dModel* path = At(group);
    // On failure neither the enemy nor position is touched, so the caller must test the result
    // before using the point.
    if (path == nullptr || node >= path->GetNodeCount()) return false;
    qmxMatrix world;
    path->GetBoneWorldMatrix(node, &world);
    vlibMatrix m;
    std::memcpy(m.m, &world.m[0][0], sizeof m.m);
    // Only the node's place is used, not its rotation: the enemy gets a fixed half turn about x,
    // and another about z when mirrored.
    const vlibVec3 turn{static_cast<float>(M_PI), 0, mirrored ? static_cast<float>(M_PI) : 0.0f};
    vlibMatrix r{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    vlibMatRotateXYZRaw(&r, &turn);
    r.m[12] = m.m[12], r.m[13] = m.m[13], r.m[14] = m.m[14];
    // The position is still given when the enemy handle is -1, so a path can be followed even if
    // the enemy's model did not load.
    if (v3dModel* body = At(enemy)) body->SetMatrix(r);
    position[0] = m.m[12], position[1] = m.m[13], position[2] = m.m[14];
    return true;
  }
  void setEnemyStrength(int strength) override {
    static const float kColours[3][3] = {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    // Out-of-range strengths are clamped: 0 shows the green of 1, and 5 shows the red of 3.
    const float* c = kColours[strength < 1 ? 0 : strength > 3 ? 2 : strength - 1];
    const float preset[4] = {c[0], c[1], c[2], 1};
    enemyLight_->Init();
    enemyLight_->SetPreset(preset);
    const float direction[4] = {50, -70, -30, 1}, white[4] = {1, 1, 1, 1};
    enemyLight_->AddDirectionalLight(direction, white);
  }
  int addExplosion(const float position[3]) override {
    auto* particle = new vlib::graphics::v3dparticle(1);
    // One age for each of the 16 pictures. They change a frame apart up to 15, and the last entry
    // meets the lifetime of 20 set below.
    static const std::int32_t kAges[kEffectPictures] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20};
    particle->sizeX_ = particle->sizeY_ = 5;
    particle->SetLifetime(20);
    particle->SetAlphaRange(1, 0);
    particle->SetFadeFrames(15, 20);
    particle->SetColor(0, 0, 1);
    particle->SetAnimTimes(kAges, kEffectPictures, 0);
    particle->SetAnimTextures(effectTextures_, kEffectPictures);
    particle->SetDrawMode(0);  // textured: the numbered frames
    fwWorld->AddFrame(particle);
    particle->SetEmitPosition(position[0], position[1], position[2]);
    // Particle slots are not reused, unlike model slots: a released explosion leaves a null entry,
    // and the list grows until Free clears it. An old explosion handle therefore cannot reach a
    // newer explosion.
    particles_.push_back(particle);
    return static_cast<int>(particles_.size()) - 1;
  }
  // A paused explosion is hidden, which stops its animation as well.
  void pauseExplosion(int particle, bool paused) override {
    if (particle >= 0 && particles_[particle] != nullptr) particles_[particle]->SetHidden(paused ? 1 : 0);
  }
  void releaseExplosion(int particle) override {
    if (particle < 0 || particles_[particle] == nullptr) return;
    fwWorld->RemoveFrame(particles_[particle]);
    vlibObjectRelease(particles_[particle]);
    particles_[particle] = nullptr;
  }
  void project(const float position[3], float screen[2]) override {
    qmxVector point{position[0], position[1], position[2], 1}, out{};
    kitLayerFront->ProjectPoint(&out, &point);
    screen[0] = out.x, screen[1] = out.y;
  }
  void sprite(const StgRect& d, const StgRect& s, float alpha) override {
    const float destination[4] = {d.x, d.y, d.w, d.h};
    // The destination keeps width and height, but the source is passed as two corners: a cell at
    // 10, 20 sized 30 by 40 becomes 10, 20, 40, 60.
    const float source[4] = {s.x, s.y, s.x + s.w, s.y + s.h};
    const float colour[4] = {1, 1, 1, alpha};
    if (kitLayerFront != nullptr && partsTexture_ >= 0)
      kitLayerFront->DrawSpriteAt(destination, source, partsTexture_, colour, kSpritePriority);
  }
  void fillBlack(float alpha) override {
    const float black[4] = {0, 0, 0, alpha};
    // One pixel larger than the 480 by 272 screen on each side, so no edge shows through.
    if (kitLayerFront != nullptr) kitLayerFront->FillRect(black, kBlackPriority, -1, -1, 482, 274);
  }
  void playSe(int index) override { playSeOnce(index); }
  void playBgm() override { playBgmBank(0); }
  void stopBgm() override { unloadBgm(); }
  std::uint32_t random(int n) override { return vlibRand(n); }
  // Returns only when the save dialog has been answered, so the step that calls it is held up
  // meanwhile.
  void saveRecords() override { StgStartAutoSave(); }

 private:
  // A slot of frames_; a null model marks it free for Keep to use again.
  struct Held {
    v3dModel* model = nullptr;
    bool shared = false;
    float pausedStep = -1;  // the ramp's step while paused, else -1
  };
  // An index outside the kind's range gives null, just like a template that failed to load, so
  // addModel needs one test for both.
  v3dModel* Template(StgTemplate kind, int index) const {
    switch (kind) {
      case StgTemplate::Ship: return index >= 0 && index < 2 ? ships_[index] : nullptr;
      case StgTemplate::Shell: return index >= 0 && index < 3 ? shells_[index] : nullptr;
      case StgTemplate::Enemy: return index >= 0 && index < kFormations ? enemies_[index] : nullptr;
      case StgTemplate::Formation: return index >= 0 && index < kFormations ? formations_[index] : nullptr;
    }
    return nullptr;
  }
  // Takes the first free slot before growing the list. A handle may thus be given out again after
  // its release, and callers must drop it when they release the model.
  int Keep(v3dModel* model, bool shared) {
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      if (frames_[i].model == nullptr) {
        frames_[i] = {model, shared, -1};
        return static_cast<int>(i);
      }
    }
    frames_.push_back({model, shared, -1});
    return static_cast<int>(frames_.size()) - 1;
  }
  // Gives null for -1, for handles past the end and for released slots, which is how the
  // operations that go through it come to do nothing.
  v3dModel* At(int model) const {
    return model >= 0 && model < static_cast<int>(frames_.size()) ? frames_[model].model : nullptr;
  }

  v3dModel* ships_[2] = {};
  v3dModel* shells_[3] = {};
  v3dModel* enemies_[kFormations] = {};
  v3dModel* formations_[kFormations] = {};
  vlib::graphics::v3dLight* enemyLight_ = nullptr;
  std::int32_t partsTexture_ = -1;
  std::int32_t effectTextures_[kEffectPictures] = {};
  std::vector<Held> frames_;
  std::vector<vlib::graphics::v3dparticle*> particles_;
};

void SceneWorld::Load() {
  vlibSetDataDir(kGameDir);
  static const char* const kShips[2] = {"m09_p201", "m09_p101"};
  for (int i = 0; i < 2; ++i) ships_[i] = LoadModel(std::string(kShips[i]) + ".qms.psp.qmr", std::string(kShips[i]) + ".qms.qmm");
  static const char* const kShells[3] = {"m09_shell201", "m09_shell101", "m09_shell301"};
  for (int i = 0; i < 3; ++i) shells_[i] = LoadModel(std::string(kShells[i]) + ".qms.psp.qmr", "");
  stepWorldFrame();
  for (int f = 0; f < kFormations; ++f) {
    enemies_[f] = LoadModel("m09_ene" + Two(f + 1) + ".qms.psp.qmr", "");
    if (f == 7 || f == kFormations - 1) stepWorldFrame();
  }
  for (int f = 0; f < kFormations; ++f) {
    const std::string stem = "m09_ene" + Two(f + 1) + "m01";
    formations_[f] = LoadModel(stem + ".qms.psp.qmr", stem + ".qms.qmm");
    if (f == 7 || f == kFormations - 1) stepWorldFrame();
  }
  // The parts sheet lies in the menu directory, so the data directory is switched for this one
  // load and then set back for the explosion pictures.
  vlibSetDataDir(kMenuDir);
  partsTexture_ = vlibTextureRegistryGet()->Load("m09_parts", "m09_parts.gim");
  vlibSetDataDir(kGameDir);
  for (int i = 0; i < kEffectPictures; ++i) {
    const std::string name = "m09_e01_" + Two(i + 1);
    effectTextures_[i] = vlibTextureRegistryGet()->Load(name.c_str(), (name + ".gim").c_str());
    if (i == 8) stepWorldFrame();
  }
  enemyLight_ = new vlib::graphics::v3dLight(0);
  // Gives the new light a colour and direction before the first wave sets its strength.
  // enemyLight_ must exist by now, as the call uses it unchecked.
  setEnemyStrength(1);
  createSceneLight();
}

void SceneWorld::Free() {
  // Models and explosions still in use leave the world first; the templates are released after
  // that, so a ship is no longer in the world when its template goes.
  for (std::size_t i = 0; i < frames_.size(); ++i) releaseModel(static_cast<int>(i));
  for (std::size_t i = 0; i < particles_.size(); ++i) releaseExplosion(static_cast<int>(i));
  frames_.clear();
  particles_.clear();
  stepWorldFrame();
  for (v3dModel** group : {ships_, shells_, enemies_, formations_}) {
    // The loop sees bare pointers without array sizes, so the count is found by comparing
    // addresses.
    const int count = group == ships_ ? 2 : group == shells_ ? 3 : kFormations;
    for (int i = 0; i < count; ++i) {
      if (group[i] != nullptr) vlibObjectRelease(group[i]);
      group[i] = nullptr;
    }
  }
  if (partsTexture_ >= 0) vlibTextureRegistryGet()->Release(partsTexture_);
  partsTexture_ = -1;
  for (std::int32_t& t : effectTextures_) {
    if (t >= 0) vlibTextureRegistryGet()->Release(t);
    t = -1;
  }
  // Released after the enemy models that were given this light.
  vlibObjectRelease(enemyLight_);
  enemyLight_ = nullptr;
  releaseSceneLight();
}

// One world serves all runs: Load fills it when a game is created and Free empties it again, so
// nothing carries over between runs.
SceneWorld gWorld;
int gStepCounter = 0;  // the play scene's: 0 create, 1 start, 2 running, 3 leaving

// The camera looks along +y at the x-z field from y = -30, screen up toward -z.
void SetupStgCamera() {
  vlib::graphics::v3dCamera* camera = fwWorld->GetCamera();
  camera->SetFieldOfView(kFieldOfView);
  fwWorld->SetViewport(0, 0, 480, 272);
  // At the plane y = 0 the view reaches about 11 units in z and, with the 480 to 272 screen shape,
  // about 19 in x to either side of the centre.
  const qmxVector eye{0, -30, 0, 1}, direction{0, 1, 0, 0}, up{0, 0, -1, 0};
  camera->SetEyeDirection(&eye, &direction, &up);
}

void FillBlack() { gWorld.fillBlack(1); }

// In both kinds of play the net layer's records carry the pads: this console's alone, or both
// consoles' in lock-step.
StgPad PadOf(int record) { return {mtpad.padRecords[record].held, mtpad.padRecords[record].pressed}; }

void CreateGame() {
  const int two = vnet_IsNetPlay() ? 1 : 0;
  FillBlack();
  SetupStgCamera();
  SetupStgCamera();
  gWorld.Load();
  // The pointer is not kept here because the rest of the file reaches the object through stgGame.
  // Load comes first, so the templates are ready when the game starts asking for models.
  new TStgGame(&gWorld, two, gameSettings.shooting.timeLimit, psdate());
}

void DeleteGame() {
  // The game goes first, while the world it was given still holds its models; Free then clears
  // whatever handles are left.
  delete stgGame;
  gWorld.Free();
}

// The run's milestones in the log, with the vertical blank they came at.
int gLoggedState = -1;
bool gLoggedResult = false;

// Entering only rewinds the counter; the loading happens in the first call of the step callback.
void EnterPlay() { gStepCounter = 0; }

// Compares with the previous frame, so each milestone is logged on the frame it begins and not on
// those after. Needs a live stgGame, so it is called only after a step that did not end the run.
void LogMilestones() {
  if (stgGame->state == STG_PLAY && gLoggedState != STG_PLAY) fwLog("stg play vcount=%d\n", vlibGetVcount());
  gLoggedState = stgGame->state;
  if (stgGame->result != nullptr && !gLoggedResult) {
    fwLog("stg result vcount=%d ships=%d score=%d,%d hits=%d,%d appeared=%d\n", vlibGetVcount(),
          stgGame->twoPlayers + 1, stgGame->score[0], stgGame->score[1], stgGame->hits[0], stgGame->hits[1],
          stgGame->enemiesAppeared);
  }
  gLoggedResult = stgGame->result != nullptr;
}

// Control comes back to the caller after this, so callers return at once and do no more of the
// run's work.
void Leave(int scene) {
  gameLoop.nextScene = scene;
  enterExitMode();
}

void CommunicationError() {
  showNetMessage(netTextError());
  netPlayReset(1);
  Leave(kSceneTitle);
}

// Both consoles seed the engine's generator with the host's seed and take the host's keys.
void SeedRun() {
  vlibRandSeed(mtpad.seed);
  SetTableKey(stgGame->enemies);
}

// The two-console start: the setup hand-shake (tried again each frame; cross on this console
// cancels it and tells the partner through the cancel bit, which the exchange keeps sending while
// the scene fades out), a wait of 12 frames on the
// host and 24 on the client, then the game mode within 121 frames. False while it goes on or when
// it gave up (the scene is then leaving).
bool StartTogether() {
  if (!netPlayErrorCheck()) return Leave(kSceneTitle), false;
  vlibPadPublished pad{};
  vlibPadRead(&pad);
  if (pad.pressed & kStgCross) {
    playSeOnce(kSeCancel);
    netPlayCancel();
    netPlayReset(0);
    return Leave(kSceneTitle), false;
  }
  // The three stages are tried in order, and the first that is not ready ends the attempt. The
  // step counter then stays at 1, so the next frame starts again from the first stage.
  if (!vnet_checksetteistart(2) || !vnet_setsetteiend() || !vnet_checksetteiend(2)) return false;
  SeedRun();
  stgGame->runFrames = 0;
  const int wait = mtpad.link.role == kRoleHost ? 12 : 24;  // frames
  // From here on the function blocks: it steps the frames itself and does not return until the
  // start succeeds or fails.
  for (int frame = 0; frame < wait; ++frame) {
    netSubMenuStep();
    if (!netPlayCancelCheck()) return Leave(kSceneTitle), false;
    if (mtpad.netError) return CommunicationError(), false;
  }
  // Seeded again because host and client waited a different number of frames; whatever was drawn
  // from the generator meanwhile, both enter the run from the same state.
  SeedRun();
  vnet_gamestart(mtpad.link);
  for (int frame = 0;; ++frame) {
    if (!netPlayCancelCheck()) return Leave(kSceneTitle), false;
    if (mtpad.netError) return CommunicationError(), false;
    // The limit is tested before the mode, so the mode is looked at on frames 0 to 120, and frame
    // 121 gives up.
    if (frame >= 121) {
      fwLog("gamestart -- time over\n");
      return CommunicationError(), false;
    }
    if (vnet_isgamemode(mtpad.link) == 1) break;
    netSubMenuStep();
  }
  vnet_SetGameReady(mtpad.link, 0);
  // Stays set for the whole run; the last step of PLrunSubMenu clears it before ending the net
  // game.
  mtpad.link.inPlay = 1;
  return true;
}

// Does one step of the scene per call. Steps 0 and 1 take a frame each when playing alone, while
// with a partner step 1 repeats until StartTogether succeeds or the scene leaves.
void PLrunSubMenu() {
  switch (gStepCounter) {
    case 0:
      CreateGame();
      stgGame->Reset();
      gStepCounter = 1;
      return;
    case 1:
      FillBlack();
      if (!stgGame->twoPlayers) {
        stgGame->runFrames = 0;
        gStepCounter = 2;
      } else if (StartTogether()) {
        gStepCounter = 2;
      }
      return;
    case 2: {
      // Published before the step, since the net layer reads the count through the pointer it was
      // handed in the module's hooks.
      stgRunFrames = stgGame->runFrames;
      // Alone, the second pad is forced to zero, so whatever record 1 holds has no effect.
      const StgPad pads[2] = {PadOf(0), stgGame->twoPlayers ? PadOf(1) : StgPad{0, 0}};
      // 0 means the run is over. The game is deleted at once, so this path must return before the
      // logging below, which reads stgGame; the scene is left on the next call.
      if (stgGame->Step(pads) == 0) {
        DeleteGame();
        gStepCounter = 3;
        return;
      }
      LogMilestones();
      // Two consoles in lock-step must stay equal frame by frame: the log carries the proof.
      if (stgGame->twoPlayers) fwLog("stg digest %08x\n", stgGame->Digest());
      return;
    }
    default:
      if (vnet_IsNetPlay()) {
        // Reached on the call after the game was deleted. A net game is closed down before the
        // scene changes to the setup pages.
        mtpad.link.inPlay = 0;
        vnet_GameEnd();
        netPlayReset(1);
      }
      Leave(kSceneSetup);
  }
}

void PLdrawBackground() {
  // The module's table maps this cell to a 480 by 272 picture of its own. The negative priority
  // puts it behind the models.
  if (kitSheet != nullptr) vlibPictureSheet::DrawCellSizedBack(kitSheet, kBackdropCell, kitWhite, kBackdropPriority, 0, 0, 480, 272);
}

void PLexitScene() {
  unloadBgm();
  // Covers a run left midway. A run that ended by itself was deleted in step 2, so this relies on
  // stgGame being null by then.
  if (stgGame != nullptr) DeleteGame();
  playBgmBank(0);
  netPlayTerminate();
}

bool GameExists() { return stgGame != nullptr; }

// ---- Best scores --------------------------------------------------------------------------------
constexpr const char* kGameName = "QRTZ40029";
constexpr const char* kSaveName = "-09";
constexpr const char* kTitle = "シューティング";
constexpr const char* kDetail =
    "１分または３分間のスコアを競う\nスコアアタックシューティングゲーム。\n敵の出現パターンは週毎に変化。\nＡＤＨＯＣで２人対戦可能。";

// Keeps the window from being drawn again on each retry. Redraw clears it along with the layers.
bool gWindowShown = false;

// Rebuilds the 2D picture after a dialog: the HUD when a game is running, otherwise the second
// layer of the current menu scene.
void Redraw() {
  kitClear2dLayers();
  v3dTextAreaReset();
  gWindowShown = false;
  fwDrawFirst();
  if (stgGame != nullptr) {
    stgGame->DrawHud();
  } else {
    fwDrawSecond();
  }
}

void ShowWindow(int message) {
  if (vlibMemoryStickInserted() != 0 && !gWindowShown) {
    drawMemoryStickWindow(message);
    gWindowShown = true;
  }
}

// Zeroed first, so fields not named here are 0. The request keeps a pointer to the caller's block,
// which must live until the dialog has ended. Mode 0 is used for loading and 1 for saving.
vlibSaveRequest Request(int mode, std::uint8_t* block) {
  vlibSaveRequest r;
  std::memset(&r, 0, sizeof r);
  r.mode = mode;
  r.gameName = kGameName;
  r.saveName = kSaveName;
  r.data = block;
  r.dataSize = kStgRecordBytes;
  return r;
}

}  // namespace

std::int32_t stgRunFrames = 0;

void installPlayScene() {
  GameSceneRecord* record = &sceneTable[kScenePlay];
  record->slot[kSlotEnter6] = EnterPlay;
  record->slot[kSlotStep6] = PLrunSubMenu;
  record->slot[kSlotDrawSecond6] = emptySceneCallback;
  record->slot[kSlotDrawFirst6] = PLdrawBackground;
  record->slot[kSlotLeave6] = PLexitScene;
}

// Does nothing when no game exists, so it may be called at any time.
void stgHoldFrame(int paused) {
  if (stgGame != nullptr) stgGame->PauseObjects(true, paused != 0);
}

// Lets the framework ask whether a game object exists without knowing its type.
void stgInitScene() { fwSetPlayObjectQuery(GameExists); }

int StgStartLoad() {
  std::uint8_t block[kStgRecordBytes];
  // Filled with the current records before the read, so the block never holds uninitialised bytes.
  stgPackRecords(stgBestRecords, block);
  vlibSaveRequest request = Request(0, block);
  int answer = 0, result = 0;
  // Repeats the whole read while the player answers retry; any other answer ends the loop, and
  // result tells whether the read finished.
  do {
    ShowWindow(0);
    vlibSaveDataStart(&request);
    answer = saveResultDialog(fwWorld, 1, 1, &result);
  } while (answer == kSaveAnswerRetry);
  // The block read is outside input: only a finished read is looked at, and only a sound one taken.
  if (result == 1) {
    if (stgUnpackRecords(block, &stgBestRecords)) {
      fwLog("stg records %d,%u %d,%u\n", stgBestRecords.score[0], stgBestRecords.date[0], stgBestRecords.score[1],
            stgBestRecords.date[1]);
    } else {
      fwLog("shooting: save data refused\n");
    }
  }
  // Redrawn only if the window was put up; without it the screen is left as it was. The function
  // returns 1 whether or not records were loaded.
  if (gWindowShown) Redraw();
  return 1;
}

int StgStartAutoSave() {
  std::uint8_t block[kStgRecordBytes];
  stgPackRecords(stgBestRecords, block);
  // The request holds pointers into this string, so it must outlive the loop.
  const std::string title = kTitle;
  vlibSaveRequest request = Request(1, block);
  request.title = request.saveDataTitle = title.c_str();
  request.detail = kDetail;
  for (;;) {
    ShowWindow(1);
    vlibSaveDataStart(&request);
    int result = 0;
    const int answer = saveResultDialog(fwWorld, 1, 0, &result);
    // After the delete list the save is tried again. That list ends in Redraw, which clears the
    // window flag, so ShowWindow can draw the window once more.
    if (answer == kSaveAnswerDelete) {
      StgStartDelete();
      continue;
    }
    // Any answer other than retry or delete ends the loop, whether or not the block was written,
    // and the result is 1 in both cases.
    if (answer != kSaveAnswerRetry) break;
  }
  if (gWindowShown) Redraw();
  return 1;
}

int StgStartDelete() {
  vlibSaveRequest request;
  std::memset(&request, 0, sizeof request);
  // The system's list of save data needs no name or block, so the request carries only this mode.
  request.mode = 7;
  kitClear2dLayers();
  v3dTextAreaReset();
  gWindowShown = false;
  // During a run the screen is blacked out behind the list, and Redraw brings the HUD back
  // afterwards.
  if (stgGame != nullptr) FillBlack();
  vlibSaveDataStart(&request);
  saveResultDialog(fwWorld, 0, 0, nullptr);
  Redraw();
  return 1;
}

int stgShootingRecord(int mode, std::int32_t* score, std::uint32_t* date) {
  // Any non-zero mode counts as 1, which keeps the index within the two records.
  const int m = mode ? 1 : 0;
  *score = stgBestRecords.score[m];
  *date = stgBestRecords.date[m];
  // A score of 0 stands for no record; score and date are written even then.
  return stgBestRecords.score[m] != 0 ? 1 : 0;
}
