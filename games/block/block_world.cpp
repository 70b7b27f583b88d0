// The block game in the module: the engine host (models loaded once per game and copied per
// object, the paddles' lights, camera, sprites of the menu picture, texts, pad and sounds), the
// framework's play scene around the game object, and the ranking's save data.
#include "games/block/block_world.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "engine/kit/kitlight.h"
#include "engine/kit/kitpad.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibmath.h"
#include "engine/system/vlibsavedata.h"
#include "engine/system/vlibsystem.h"
#include "games/block/block_game.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/menu/cells.h"
#include "games/framework/menu/savedialog.h"
#include "games/framework/scene/game.h"
#include "games/framework/scene/scenelight.h"
#include "games/framework/setup/settings.h"
#include "games/framework/sound/se.h"
#include "games/framework/text/numtext.h"
#include "tools/pictures/png_writer.h"

using vlib::graphics::v3dFrame;
using vlib::graphics::v3dLight;
using vlib::graphics::v3dModel;

namespace {

// Connects the block game's host interface to the engine and runs one game from the framework's
// scene slots. The step hook fades to black, builds a WorldHost and then the game on top of it,
// steps the game until it reports its end, deletes both and fades back to the set-up scene. The
// game refers to models by integer handles, which the host resolves through a slot list. The
// ranking passes between the settings and the save dialog in a packed buffer, and the save
// functions redraw the 2D screen after covering it.
constexpr const char* kRoot = "disc0:/PSP_GAME/USRDIR/block/datasrc/";
constexpr float kFieldOfView = 0.77737f;    // radians
constexpr float kNear = 1, kFar = 1000;     // world units
constexpr float kDegree = 0.0174533f;

struct ModelFile {
  const char* dir;
  const char* name;  // without ".qms.psp.qmr"
  int motions;       // motion files: name, then the listed others
  // The position in this list is the motion index given to LoadMotion and later to Motion, so
  // kd_bar104 is motion 2 of the first paddle. Entries beyond the motions count stay null and are
  // not read.
  const char* motion[3];
};

// Every model of the game by KdModelId; the field is chosen by mode.
const ModelFile kFiles[kMdCount] = {
    {"map/", "kd_field01", 0, {}},
    {"bar/", "kd_bar101", 3, {"kd_bar101", "kd_bar102", "kd_bar104"}},
    {"bar/", "kd_bar201", 3, {"kd_bar201", "kd_bar202", "kd_bar204"}},
    {"bar/", "kd_e_smash01", 1, {"kd_e_smash01"}},
    {"ball/", "kd_ball01", 0, {}},
    {"ball/", "kd_e_ball01", 1, {"kd_e_ball01"}},
    {"block/", "kd_block01", 0, {}}, {"block/", "kd_block02", 0, {}}, {"block/", "kd_block03", 0, {}},
    {"block/", "kd_block04", 0, {}}, {"block/", "kd_block05", 0, {}}, {"block/", "kd_block06", 0, {}},
    {"block/", "kd_block07", 0, {}}, {"block/", "kd_block08", 0, {}}, {"block/", "kd_block09", 0, {}},
    {"block/", "kd_e_blo01", 1, {"kd_e_blo01"}}, {"block/", "kd_e_blo02", 1, {"kd_e_blo02"}},
    {"block/", "kd_e_blo03", 1, {"kd_e_blo03"}},
    {"item/", "kd_item01", 1, {"kd_item01"}}, {"item/", "kd_item02", 1, {"kd_item02"}},
    {"item/", "kd_item03", 1, {"kd_item03"}}, {"item/", "kd_item04", 1, {"kd_item04"}},
    {"item/", "kd_item08", 1, {"kd_item08"}}, {"item/", "kd_item09", 1, {"kd_item09"}},
    {"count/", "kd_count01", 1, {"kd_count01"}}, {"count/", "kd_count02", 1, {"kd_count02"}},
    {"count/", "kd_count03", 1, {"kd_count03"}},
};
// After these loads a world frame keeps the display running.
bool FrameAfter(int id) {
  // The offsets 8, 2 and 5 match the last of the table's nine kd_block, three kd_e_blo and six
  // kd_item rows, so adding rows to a group means moving its offset here.
  return id == kMdBallFx || id == kMdBlock0 + 8 || id == kMdBreak0 + 2 || id == kMdItem0 + 5;
}
// Paddles are used as loaded, without a copy, and have a light of their own; AddModel relies on
// this test for both.
bool IsPaddle(int id) { return id == kMdBar0 || id == kMdBar0 + 1; }

class WorldHost : public KdHost {
 public:
  explicit WorldHost(int mode);
  ~WorldHost() override;
  // An empty or negative range gives 0 without asking the generator.
  int Rand(int n) override { return n > 0 ? int(vlibRand(n)) : 0; }
  std::uint32_t Held() override { return kitPadRecords[0].held; }
  std::uint32_t Pressed() override { return kitPadRecords[0].pressed; }
  void Se(int index) override { playSeOnce(index); }
  void Bgm(int index) override;
  void StopAllSe() override { stopAllSe(); }
  int AddModel(int id) override;
  void RemoveModel(int model) override;
  void Place(int model, float x, float y, float z, float yaw) override;
  void Alpha(int model, float alpha) override;
  void Motion(int model, int motion, int how) override;
  void Pause(int model, bool paused) override;
  void PaddleLight(int player, float ambient) override;
  void Camera(const float eye[3], float rx, float ry) override;
  void WorldFrame() override { stepWorldFrame(); }
  // The rectangle runs from -1 to 481 and from -1 to 273, one unit past each edge of the 480 x 272
  // screen.
  void Fade(float alpha) override { kitDrawFadeRect(kLayerPanels + 1, -1, -1, 482, 274, alpha); }
  void Sprite(int layer, float x, float y, float w, float h, float u, float v, float uw, float vh, float a) override;
  void Text(const char* utf8, float x, float y, float grey, float alpha) override;
  void Button(const char* utf8, float x, float y, float w, float h, bool selected, float alpha) override;
  int SaveRanking() override { return KdStartAutoSave(); }
  // The vertical blank of the line lets a scripted run find its moments.
  void Trace(const char* line) override { fwLog("block vcount=%d %s\n", vlibGetVcount(), line); }

 private:
  // Handles are slot index plus one, so 0 can mean "no model". Null comes back for 0, for a number
  // out of range and for a freed slot; callers must test for it.
  v3dModel* Model(int handle) const {
    return handle > 0 && handle <= int(slots_.size()) ? slots_[std::size_t(handle - 1)].model : nullptr;
  }
  // A null model marks the slot as free for AddModel to fill again.
  struct Slot {
    v3dModel* model;
    bool owned;  // a copy, released with its handle
  };
  // Indexed by model id; null where the load failed, in which case AddModel returns 0 for that id.
  v3dModel* loaded_[kMdCount] = {};
  v3dLight* paddleLights_[2] = {};
  // The list does not shrink while the host lives, so removing one model leaves the other handles
  // valid.
  std::vector<Slot> slots_;
  int menuTexture_ = -1;
};

// The name comes separately from the table row so that the constructor can load another field from
// the same directory.
v3dModel* LoadModel(const ModelFile& f, const char* name) {
  std::string dir = std::string(kRoot) + f.dir;
  // The model and its motions are named without a path, so the directory has to be set before
  // either is loaded. It stays set after the return, which is why the constructor sets it again
  // for the menu picture.
  vlibSetDataDir(dir.c_str());
  auto* model = new v3dModel((std::string(name) + ".qms.psp.qmr").c_str());
  if (model->HasContent() == 0) {
    fwLog("block: no model %s%s\n", f.dir, name);
    vlibObjectRelease(model);
    return nullptr;
  }
  for (int m = 0; m < f.motions; ++m) model->LoadMotion((std::string(f.motion[m]) + ".qms.qmm").c_str(), m);
  return model;
}

WorldHost::WorldHost(int mode) {
  setupModuleCamera(fwWorld, kNear, kFar, kFieldOfView);
  for (int id = 0; id < kMdCount; ++id) {
    // Mode 2 replaces just the field's file name; its directory still comes from the table.
    loaded_[id] = LoadModel(kFiles[id], id == kMdField && mode == 2 ? "kd_field04" : kFiles[id].name);
    if (FrameAfter(id)) stepWorldFrame();
  }
  // The scene light has to exist before the field, and later the copies from AddModel, are given
  // it.
  createSceneLight();
  if (v3dModel* field = loaded_[kMdField]) {
    field->SetLight(fwSceneLight);
    fwWorld->AddFrame(field);
  }
  // The lights get their levels later, in PaddleLight.
  for (v3dLight*& light : paddleLights_) light = new v3dLight(0);
  vlibSetDataDir((std::string(kRoot) + "menu/").c_str());
  menuTexture_ = vlibTextureRegistryGet()->Load("MG03_GL01", "MG03_GL01.gim");
  stepWorldFrame();
}

WorldHost::~WorldHost() {
  // Copies leave the world and are released before their sources. Paddles are merely taken out of
  // the world here, since their slots do not own them, and are released with the loaded models
  // below. Free slots are skipped by RemoveModel.
  for (std::size_t k = 0; k < slots_.size(); ++k) RemoveModel(int(k + 1));
  // The field has no slot, so the loop above does not take it out of the world.
  if (loaded_[kMdField] != nullptr) fwWorld->RemoveFrame(loaded_[kMdField]);
  for (v3dModel*& m : loaded_)
    if (m != nullptr) vlibObjectRelease(m), m = nullptr;
  for (v3dLight*& light : paddleLights_) vlibObjectRelease(light), light = nullptr;
  if (menuTexture_ >= 0) vlibTextureRegistryGet()->Release(menuTexture_);
  releaseSceneLight();
}

void WorldHost::Bgm(int index) {
  // The old music is unloaded first in either case; a negative index therefore means silence.
  unloadBgm();
  if (index >= 0) playBgmBank(index);
}

int WorldHost::AddModel(int id) {
  if (id == kMdField) return 0;  // the field is the world's own, added at the load
  v3dModel* source = id >= 0 && id < kMdCount ? loaded_[id] : nullptr;
  if (source == nullptr) return 0;
  const bool paddle = IsPaddle(id);
  v3dModel* model = paddle ? source : source->Clone();
  // The offset from the first paddle id is 0 or 1 and picks that paddle's light.
  model->SetLight(paddle ? paddleLights_[id - kMdBar0] : fwSceneLight);
  fwWorld->AddFrame(model);
  // The first free slot is reused: with handles 1, 2 and 3 given out and 2 removed, the next model
  // gets 2 again. A caller must therefore forget a handle once it has removed it.
  for (std::size_t k = 0; k < slots_.size(); ++k)
    if (slots_[k].model == nullptr) {
      slots_[k] = {model, !paddle};
      return int(k + 1);
    }
  slots_.push_back({model, !paddle});
  return int(slots_.size());
}

// Unknown or already freed handles are ignored, which lets the destructor walk over every slot.
void WorldHost::RemoveModel(int handle) {
  v3dModel* model = Model(handle);
  if (model == nullptr) return;
  Slot& slot = slots_[std::size_t(handle - 1)];
  // The world must let go of the frame before a copy is released.
  fwWorld->RemoveFrame(model);
  if (slot.owned) vlibObjectRelease(model);
  slot = {nullptr, false};
}

void WorldHost::Place(int handle, float x, float y, float z, float yaw) {
  v3dModel* model = Model(handle);
  if (model == nullptr) return;
  // Starting from the identity on every call keeps earlier turns from adding up; the yaw is in
  // degrees.
  vlibMatrix m{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  const vlibVec3 angles{0, yaw * kDegree, 0};
  vlibMatRotateXYZRaw(&m, &angles);
  // The position is written after the rotation, so the yaw turns the model in place and does not
  // swing its position around the origin.
  m.m[12] = x, m.m[13] = y, m.m[14] = z;
  model->SetMatrix(m);
}

void WorldHost::Alpha(int handle, float alpha) {
  if (v3dModel* model = Model(handle)) setFrameAlpha(model, alpha);
}

// Does nothing without a model, without a motion control or for an index past the loaded motions.
// With three motions the usable indexes are 0 to 2; a negative one is not tested for, so callers
// must not pass it.
void WorldHost::Motion(int handle, int motion, int how) {
  v3dModel* model = Model(handle);
  vlib::graphics::v3dMotionControl* control = model != nullptr ? model->Control() : nullptr;
  if (control == nullptr || motion >= control->GetMotionCount()) return;
  const float length = control->GetMotionLength(motion);
  switch (how) {
    case kMoOnce: control->Play(motion, 0, 0); break;
    case kMoLoop: control->Play(motion, 1, 0); break;
    case kMoBack: control->PlayEx(motion, 0, length, 0, 0, 1); break;
    case kMoHoldStart: control->PlaySection(motion, 0, 0, 0, 1); break;
    // Every remaining value of how lands here. The section starts and ends at the motion's length,
    // where kMoHoldStart uses 0 for both.
    default: control->PlaySection(motion, 0, length, length, 1); break;
  }
}

void WorldHost::Pause(int handle, bool paused) {
  v3dModel* model = Model(handle);
  // Models loaded without motions may have no control, so a pause on them is ignored.
  if (model != nullptr && model->Control() != nullptr) model->Control()->blend_.current->SetPaused(paused ? 1 : 0);
}

// The paddle's own light: an ambient level and one white light from above.
void WorldHost::PaddleLight(int player, float ambient) {
  // The mask keeps the index at 0 or 1.
  v3dLight* light = paddleLights_[player & 1];
  // Starting afresh lets the game call this repeatedly to change the ambient level.
  light->Init();
  const float preset[4] = {ambient, ambient, ambient, 1};
  light->SetPreset(preset);
  const float direction[4] = {-12, -26, -3.6f, 1}, colour[4] = {0.9f, 0.9f, 0.9f, 1};
  light->AddDirectionalLight(direction, colour);
}

// The view direction is (0, 0, 1) turned about X by rx, then about Y by ry.
void WorldHost::Camera(const float eye[3], float rx, float ry) {
  // With rx 30 and ry 0 the direction is (0, -0.5, 0.87), so a positive rx points towards negative
  // y. Keep rx away from 90 and -90, where the direction becomes parallel to the up vector.
  const float a = rx * kDegree, b = ry * kDegree;
  const qmxVector from{eye[0], eye[1], eye[2], 1};
  const qmxVector direction{std::cos(a) * std::sin(b), -std::sin(a), std::cos(a) * std::cos(b), 0};
  const qmxVector up{0, 1, 0, 0};
  vlib::graphics::v3dCamera* camera = fwWorld->GetCamera();
  camera->SetFieldOfView(kFieldOfView);
  camera->SetEyeDirection(&from, &direction, &up);
}

// A negative picture width or height mirrors the piece.
void WorldHost::Sprite(int layer, float x, float y, float w, float h, float u, float v, float uw, float vh, float a) {
  if (kitLayerFront == nullptr || menuTexture_ < 0) return;
  float dest[4] = {x, y, w, h};
  // The source rectangle is put back in rising order and the mirroring moves to the destination.
  // For x 10, w 32, u 64 and uw -16 the source spans 48 to 64 and the destination starts at 42
  // with width -32. u has to be shifted before uw changes sign.
  if (uw < 0) u += uw, uw = -uw, dest[0] = x + w, dest[2] = -w;
  if (vh < 0) v += vh, vh = -vh, dest[1] = y + h, dest[3] = -h;
  const float source[4] = {u, v, u + uw, v + vh};
  const float colour[4] = {1, 1, 1, a};
  kitLayerFront->DrawSpriteScaled(dest, source, menuTexture_, colour, layer, 1.0f, 0.0f);
}

void WorldHost::Text(const char* utf8, float x, float y, float grey, float alpha) {
  const float colour[4] = {grey, grey, grey, alpha};
  kitWriteTextColored(colour, fwSjis(utf8), x, y, 16, 16, 0);
}

void WorldHost::Button(const char* utf8, float x, float y, float w, float h, bool selected, float alpha) {
  const kitRect box{x, y, w, h};
  kitDrawFrameA(&box, selected ? 1 : 0, kLayerPanels);
  const float g = selected ? 1.0f : 0.7f;
  const float colour[4] = {g, g, g, alpha};
  const kitLabel label{x + w / 2, y + (h - 16) / 2, 16, 16};
  kitDrawLabel(&label, colour, fwSjis(utf8), 0);
}

// ---- Play scene ----------------------------------------------------------------------------------

constexpr int kSceneFadeFrames = 15;
constexpr int kBehind = -8;  // the 2D priority drawn before the 3D scene
// Rises to 15 on the way in, keeps that value during play and falls back to 0 on the way out.
int gFade = 0;  // frames
// 0 is the fade in and the set-up, 1 the running game, 2 the fade back.
int gStep = 0;
// Set only while gStep is 1.
WorldHost* gHost = nullptr;

KdSettings Settings() {
  // The values are matched by position, so their order must follow the fields of KdSettings.
  const BlockSettings& s = gameSettings.block;
  return {s.mode, s.freeStage, s.vsStage, s.lives, s.items, s.ballSpeed, s.smash};
}

void Black(float alpha) { kitDrawFadeRect(kLayerPanels + 1, -1, -1, 482, 274, alpha); }

void PLenterKdScene() { gFade = 0, gStep = 0; }

// Each call does one piece of work and returns. Calls 1 to 15 darken the screen from 1/15 to full
// black, and the sixteenth does the loading.
void PLrunKdScene() {
  if (gStep == 0) {
    if (gFade < kSceneFadeFrames) {
      ++gFade;
      Black(float(gFade) / kSceneFadeFrames);
      return;
    }
    const KdSettings settings = Settings();
    // The host must come first because the game is built on a reference to it. The game is reached
    // afterwards through kdGame.
    gHost = new WorldHost(settings.mode);
    (new TKdGame(*gHost, settings))->SetupStage(1);
    gStep = 1;
    return;
  }
  if (gStep == 1) {
    if (kdGame->Step()) return;
    // The game goes before the host it refers to.
    delete kdGame;
    delete gHost;
    gHost = nullptr;
    gStep = 2;
    // Holds full black for this frame; the next call continues the fade at 14/15.
    Black(1);
    return;
  }
  if (gFade > 0) {
    --gFade;
    Black(float(gFade) / kSceneFadeFrames);
    return;
  }
  // Both fields are set together once the fade has reached 0, and the set-up scene's music
  // replaces the game's.
  gameLoop.nextScene = kSceneSetup;
  gameLoop.state = kStateInit;
  playBgmBank(0);
}

// Behind the 3D scene: the full-screen cell and the strip of 15 cells along the bottom.
void PLdrawKdBackground() {
  vlibPictureSheet::DrawCellBack(kitSheet, 16, kBehind, 0, 0);
  // Fifteen cells at steps of 32 cover the width of 480, at x 0 to 448.
  for (int i = 0; i < 15; ++i) vlibPictureSheet::DrawCellBack(kitSheet, 17 + i, kBehind, 32.0f * float(i), 256);
}

// ---- Save data -----------------------------------------------------------------------------------

constexpr const char* kGameName = "QRTZ40029";
constexpr const char* kSaveName = "-02";
constexpr const char* kTitle = "ツインパドル ブロック";
constexpr const char* kDetail =
    "２つのパドルを同時に操作する\n新感覚ブロック崩し。\nスマッシュを使いこなせたとき\nこのゲームの真髄が味わえる。";
// Set by ShowWindow and cleared by Redraw, so a repeated attempt does not draw the window again
// and the callers know whether the screen needs restoring.
bool gWindowShown = false;

// The save's icon (144 x 80) and background (480 x 272): a blue and a red paddle either side of a
// row of green blocks on a dark field, drawn once.
std::vector<std::uint8_t> Picture(int width, int height) {
  // Pixels hold alpha, blue, green and red from the highest byte down, so 0xFF302010 is opaque
  // with blue 0x30 and red 0x10.
  std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height), 0xFF302010);
  // There is no clipping; a rectangle must lie wholly inside the picture.
  auto fill = [&](int x, int y, int w, int h, std::uint32_t abgr) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) pixels[std::size_t(j) * std::size_t(width) + std::size_t(i)] = abgr;
  };
  // The unit is 10 for the icon and 34 for the background, so both show the same layout.
  const int unit = height / 8;
  fill(unit, 3 * unit, unit / 2, 2 * unit, 0xFFF06030);
  fill(width - unit - unit / 2, 3 * unit, unit / 2, 2 * unit, 0xFF3030F0);
  // In the icon the blocks start at x 52, 62, 72, 82 and 92, with y alternating between 20 and 30;
  // the size of unit - 1 leaves a gap of one pixel.
  for (int k = 0; k < 5; ++k) fill(width / 2 - 2 * unit + k * unit, 2 * unit + (k % 2) * unit, unit - 1, unit - 1, 0xFF40C040);
  return tools::pictures::writePng(width, height, pixels);
}
const std::vector<std::uint8_t>& Icon() {
  // Being static, the bytes outlive the save request, which holds just a pointer to them.
  static const std::vector<std::uint8_t> png = Picture(144, 80);
  return png;
}
const std::vector<std::uint8_t>& Background() {
  static const std::vector<std::uint8_t> png = Picture(480, 272);
  return png;
}

// The request points at the caller's buffer, which must hold kKdSaveBytes and live until the
// dialog has ended. Mode 7, the deletion list, needs no names or data, so its buffer may be null.
vlibSaveRequest Request(int mode, std::uint8_t* buffer) {
  vlibSaveRequest r;
  std::memset(&r, 0, sizeof r);
  r.mode = mode;
  if (mode == 7) return r;
  r.gameName = kGameName, r.saveName = kSaveName;
  r.data = buffer, r.dataSize = kKdSaveBytes;
  return r;
}

void ShowWindow(int message) {
  if (vlibMemoryStickInserted() == 0 || gWindowShown) return;
  drawMemoryStickWindow(message);
  gWindowShown = true;
}

void Redraw() {
  kitClear2dLayers();
  // Clears what the window covered, then draws the scene again: the game's HUD over the background
  // while a game exists, otherwise the scene's second draw step.
  v3dTextAreaReset();
  gWindowShown = false;
  fwDrawFirst();
  if (kdGame != nullptr) kdGame->DrawHud();
  else fwDrawSecond();
}

}  // namespace

void installPlayScene() {
  GameSceneRecord* r = gameLoop.record;
  // Clearing must come before the slots are filled, or it would wipe them.
  fwClearRecord(r);
  r->slot[kSlotEnter6] = PLenterKdScene;
  r->slot[kSlotStep6] = PLrunKdScene;
  r->slot[kSlotDrawFirst6] = PLdrawKdBackground;
}

void initKdModule() { initKdRanking(&gameSettings.block.ranking); }

// A read block is taken only when the dialog read it (result 1) and every line is in range.
int KdStartLoad() {
  std::uint8_t buffer[kKdSaveBytes];
  // The buffer starts out holding the current ranking in packed form.
  kdPackRanking(gameSettings.block.ranking, buffer);
  vlibSaveRequest request = Request(0, buffer);
  int answer, result = 0;
  do {
    ShowWindow(0);
    vlibSaveDataStart(&request);
    // Answer 2 asks for another attempt with the same request; any other answer ends the loop.
    answer = saveResultDialog(fwWorld, 1, 1, &result);
  } while (answer == 2);
  // The unpacking runs only when both earlier tests hold, so the branch below is reached with
  // result 1 only after it has succeeded.
  if (answer == 0 && result == 1 && !kdUnpackRanking(buffer, &gameSettings.block.ranking))
    fwLog("block: save data out of range, the default ranking kept\n");
  else if (answer == 0 && result == 1)
    fwLog("block: ranking loaded\n");
  if (gWindowShown) Redraw();
  return 1;
}

int KdStartAutoSave() {
  std::uint8_t buffer[kKdSaveBytes];
  kdPackRanking(gameSettings.block.ranking, buffer);
  vlibSaveRequest request = Request(1, buffer);
  request.title = request.saveDataTitle = kTitle;
  request.detail = kDetail;
  request.icon0Data = Icon().data(), request.icon0Size = std::uint32_t(Icon().size());
  request.pic1Data = Background().data(), request.pic1Size = std::uint32_t(Background().size());
  int answer, result = 0;
  for (;;) {
    ShowWindow(1);
    vlibSaveDataStart(&request);
    answer = saveResultDialog(fwWorld, 1, 0, &result);
    // Answer 3 opens the deletion list and then tries the save again. The list's Redraw clears
    // gWindowShown, so ShowWindow can draw the window anew.
    if (answer == 3) {
      KdStartDelete();
      continue;
    }
    if (answer != 2) break;
  }
  fwLog("block: ranking saved: answer %d result %d\n", answer, result);
  if (gWindowShown) Redraw();
  return 1;
}

int KdStartDelete() {
  vlibSaveRequest request = Request(7, nullptr);
  // The 2D layers are emptied first so that the list appears over plain black.
  kitClear2dLayers();
  v3dTextAreaReset();
  Black(1);
  vlibSaveDataStart(&request);
  int result = 0;
  saveResultDialog(fwWorld, 0, 0, &result);
  // Unconditional, unlike in loading and saving, because the layers were cleared above whether or
  // not a window had been shown.
  Redraw();
  return 1;
}
