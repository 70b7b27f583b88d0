// The engine host of the party tools: models by handle (loaded, copied, placed by a matrix built
// from their scale and position), 2D layers, the camera and light of the one world, the sound
// board's list text, and the pad, files and sounds of the engine.
#include "games/fiesta/world/fiesta_world.h"

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dtext.h"
#include "engine/graphics/v3dworld.h"
#include "engine/graphics/vlibobject.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibmath.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "platform/kernel/log.h"
#include "sound/engine/vxsoundpsp.h"
#include "sound/kit/kitsound.h"

using vlib::graphics::v2dBase;
using vlib::graphics::v3dModel;
using vlib::graphics::v3dWorld;

namespace fiesta {

namespace {

// Carries out the FiHost calls on one engine world, which the host creates and releases last.
// Callers see only integer handles: a model handle is its place in models_ plus one, and a layer
// handle is a key in layers_. Each call turns the handle back into a pointer and does nothing when
// there is none, so a tool can go on after a file failed to load. What the calls set up is shown
// when the caller runs Step, once a frame.
constexpr float kViewAngle = 0.948587f;  // radians

// Scale and position are kept apart because the engine takes only a whole matrix, which has to be
// rebuilt when either changes. The shown flag tells whether the model is in the world, so that
// adding or removing it twice has no effect.
struct ModelSlot {
  v3dModel* model = nullptr;
  float scale = 1;
  float position[3] = {0, 0, 0};
  bool shown = false;
};

class WorldHost : public FiHost {
 public:
  WorldHost() : world_(new v3dWorld()) {}
  ~WorldHost() override;
  int Rand(int n) override { return n > 0 ? int(vlibRand(n)) : 0; }
  bool ReadPad(FiPad* pad) override;
  void SetWaveDir(const char* dir) override { vlibSoundSetWaveDir(dir); }
  int LoadBank(const char* name) override { return vlibSoundLoadBank(name, 0); }
  void ReleaseBank(int bank) override { vlibSoundReleaseBank(bank); }
  void Se(int entry) override { playSe(entry); }
  void PlayBank(int bank, bool music) override { vlibSoundPlay(bank, -1, music ? 1 : 0, 0); }
  void StopMusic() override { vlibSoundBgmStop(); }
  void StopAllSe() override { vlibSoundSeStopAll(); }
  void Volumes(int music, int effects) override {
    vlibSoundSetBgmVolume(music);
    vlibSoundSetSeVolume(effects);
  }
  void SetDataDir(const char* dir) override { vlibSetDataDir(dir); }
  // The engine's data handle passes through FiHost as an int; ArchiveStatus and UnloadArchive turn
  // it back with vlibDataHandle. The mode is not used here.
  int LoadArchive(const char* name, int) override { return int(vlibDataLoad(name, 0)); }
  int ArchiveStatus(int handle) override { return vlibDataGetStatus(vlibDataHandle(handle)); }
  void UnloadArchive(int handle) override {
    if (handle != 0) vlibDataUnload(vlibDataHandle(handle));
  }
  int LoadTexture(const char* name, const char* file) override;
  void ReleaseTexture(int texture) override {
    if (texture > 0) vlibTextureRegistryGet()->Release(texture);
  }
  int NewLayer() override;
  void ReleaseLayer(int layer) override;
  void ClearLayer(int layer) override {
    if (v2dBase* l = Layer(layer)) l->ClearSprites();
  }
  void Sprite(int layer, FiRect screen, FiRect picture, int texture, FiColour colour, int order) override;
  int NewModel(const char* file) override;
  int CopyModel(int model) override;
  void ReleaseModel(int model) override;
  void AddModel(int model) override;
  void RemoveModel(int model) override;
  void LoadMotion(int model, const char* file, int index) override {
    if (v3dModel* m = Model(model)) m->LoadMotion(file, index);
  }
  void PlayMotion(int model, int motion, bool loop, float start, float end, float speed) override;
  float MotionTime(int model) override {
    // A model without a motion control answers time 0, the same as a missing model.
    v3dModel* m = Model(model);
    return m != nullptr && m->Control() != nullptr ? m->Control()->GetTime() : 0.0f;
  }
  void Scale(int model, float s) override;
  void Position(int model, float x, float y, float z) override;
  void Alpha(int model, float alpha) override;
  bool PlaceOnNode(int copy, int model, const char* node) override;
  void MaterialTexture(int model, const char* material, int texture) override {
    if (v3dModel* m = Model(model)) m->SetMaterialTexture(material, texture, 0);
  }
  void Light(float ambient, float dx, float dy, float dz, float level) override;
  void Camera(float eyeZ, bool titleClip) override;
  void CameraMotion(const char* file, float start, float end) override;
  void ClearColour(float r, float g, float b) override { world_->SetClearColor(r, g, b, 0); }
  void ListText(const char* const* rows, int count) override;
  void Step() override {
    world_->IsSkipped();
    world_->Step();
  }
  // The vertical blank of the line lets a scripted run find its moments.
  void Trace(const char* line) override { platform::logf("party vcount=%d %s\n", vlibGetVcount(), line); }

 private:
  v2dBase* Layer(int handle) const {
    const auto it = layers_.find(handle);
    return it != layers_.end() ? it->second : nullptr;
  }
  // Handle 1 is slot 0. Zero, negative, too large and released handles all give null, and the
  // callers rely on that as their only check.
  v3dModel* Model(int handle) const {
    return handle > 0 && handle <= int(models_.size()) ? models_[std::size_t(handle - 1)].model : nullptr;
  }
  int Keep(v3dModel* model);
  void Place(int handle);

  v3dWorld* world_;
  std::map<int, v2dBase*> layers_;
  // Counts up and is never set back, so 0 is never handed out and a released layer's handle is not
  // given to a new one.
  int nextLayer_ = 1;
  std::vector<ModelSlot> models_;
  // Not owned by this pointer: the world holds the text frame, and the pointer is null whenever no
  // frame is in the world.
  vlib::graphics::v3dText* text_ = nullptr;
};

// The world goes last because every step before it still calls into it. Layers are removed
// directly, since ReleaseLayer would erase from the map while the loop walks through it.
WorldHost::~WorldHost() {
  for (std::size_t i = 0; i < models_.size(); ++i) ReleaseModel(int(i + 1));
  for (auto& [handle, layer] : layers_) world_->RemoveFrame(layer);
  layers_.clear();
  ListText(nullptr, -1);
  vlibObjectRelease(world_);
}

// The engine fills a local record first, so a failed read leaves the caller's pad as it was.
bool WorldHost::ReadPad(FiPad* pad) {
  vlibPadPublished record{};
  if (vlibPadRead(&record) == 0) return false;
  pad->held = record.held;
  pad->pressed = record.pressed;
  return true;
}

// A negative index is logged and passed on; Sprite would then draw a flat rectangle in place of
// the picture.
int WorldHost::LoadTexture(const char* name, const char* file) {
  const int index = vlibTextureRegistryGet()->Load(name, file);
  if (index < 0) platform::logf("party: no picture %s\n", file);
  return index;
}

int WorldHost::NewLayer() {
  auto* layer = new v2dBase();
  world_->AddFrame(layer);
  vlibObjectRelease(layer);  // the world holds it
  layers_[nextLayer_] = layer;
  return nextLayer_++;
}

void WorldHost::ReleaseLayer(int handle) {
  // Once the frame is removed the stored pointer must not be used again, so its entry goes too and
  // later calls on the handle find nothing.
  if (v2dBase* layer = Layer(handle)) {
    world_->RemoveFrame(layer);
    layers_.erase(handle);
  }
}

// The picture rectangle goes to the engine as its two corners.
void WorldHost::Sprite(int layer, FiRect screen, FiRect picture, int texture, FiColour colour, int order) {
  v2dBase* l = Layer(layer);
  if (l == nullptr) return;
  const float rect[4] = {screen.x, screen.y, screen.w, screen.h};
  // A picture at (0, 184) of 144 by 40 becomes the corners (0, 184) and (144, 224); the screen
  // rectangle keeps its width and height.
  const float source[4] = {picture.x, picture.y, picture.x + picture.w, picture.y + picture.h};
  const float c[4] = {colour.r, colour.g, colour.b, colour.a};
  if (texture < 0)
    l->FillRect(c, order, screen.x, screen.y, screen.w, screen.h);
  else
    l->DrawSpriteAt(rect, source, texture, c, order);
}

// The handle is the size after the push, so the first model gets 1. Slots are only ever added,
// which keeps earlier handles valid.
int WorldHost::Keep(v3dModel* model) {
  models_.push_back({});
  models_.back().model = model;
  return int(models_.size());
}

int WorldHost::NewModel(const char* file) {
  auto* model = new v3dModel(file);
  // The constructor returns no status, so the content check decides whether the file loaded. The
  // empty model is given up and 0 is returned, which Model answers with null.
  if (model->HasContent() == 0) {
    platform::logf("party: no model %s\n", file);
    vlibObjectRelease(model);
    return 0;
  }
  return Keep(model);
}

// The copy gets a fresh slot: scale 1, position zero and not shown, whatever the source has. If
// the source was scaled by 2, the first Position call on the copy still places it at scale 1.
int WorldHost::CopyModel(int handle) {
  v3dModel* source = Model(handle);
  return source != nullptr ? Keep(source->Clone()) : 0;
}

void WorldHost::ReleaseModel(int handle) {
  v3dModel* model = Model(handle);
  if (model == nullptr) return;
  // Must come before the slot is cleared, because it needs the slot's model and shown flag.
  RemoveModel(handle);
  vlibObjectRelease(model);
  // The slot is emptied but not erased: after handle 2 of 3 is released, handle 3 still finds its
  // model at index 2. A second release of the same handle does nothing.
  models_[std::size_t(handle - 1)] = {};
}

void WorldHost::AddModel(int handle) {
  v3dModel* model = Model(handle);
  if (model == nullptr || models_[std::size_t(handle - 1)].shown) return;
  world_->AddFrame(model);
  models_[std::size_t(handle - 1)].shown = true;
}

void WorldHost::RemoveModel(int handle) {
  v3dModel* model = Model(handle);
  if (model == nullptr || !models_[std::size_t(handle - 1)].shown) return;
  vlibObjectRetain(model);  // the world's release must not end the model
  world_->RemoveFrame(model);
  models_[std::size_t(handle - 1)].shown = false;
}

// A motion index outside the loaded ones is dropped without a trace line, so the model keeps what
// it was playing. The index is checked before the length is asked for, and an end equal to the
// start is passed on unchanged.
void WorldHost::PlayMotion(int handle, int motion, bool loop, float start, float end, float speed) {
  v3dModel* model = Model(handle);
  vlib::graphics::v3dMotionControl* control = model != nullptr ? model->Control() : nullptr;
  if (control == nullptr || motion < 0 || motion >= control->GetMotionCount()) return;
  if (end < 0) end = control->GetMotionLength(motion);
  control->PlaySection(motion, loop ? 1 : 0, start, end, speed);
}

// A model's frame matrix: uniform scale, then its position.
void WorldHost::Place(int handle) {
  // The caller must have checked the handle, as the model is used here without a test for null.
  const ModelSlot& slot = models_[std::size_t(handle - 1)];
  const float s = slot.scale;
  // The position fills elements 12 to 14 and is not scaled: with scale 2 and position (10, 0, 5),
  // the model's point (1, 0, 0) lands on (12, 0, 5).
  const vlibMatrix m{{s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, slot.position[0], slot.position[1], slot.position[2], 1}};
  slot.model->SetMatrix(m);
}

// Rebuilds the matrix with the stored position, so Scale and Position can be called in either
// order. Either one also replaces a matrix that PlaceOnNode gave the model.
void WorldHost::Scale(int handle, float s) {
  if (Model(handle) == nullptr) return;
  models_[std::size_t(handle - 1)].scale = s;
  Place(handle);
}

void WorldHost::Position(int handle, float x, float y, float z) {
  if (Model(handle) == nullptr) return;
  ModelSlot& slot = models_[std::size_t(handle - 1)];
  slot.position[0] = x, slot.position[1] = y, slot.position[2] = z;
  Place(handle);
}

void WorldHost::Alpha(int handle, float alpha) {
  v3dModel* model = Model(handle);
  if (model == nullptr) return;
  // Nothing here sets the draw type back, so a model given alpha 1 stays in draw type 2.
  model->SetDrawType(2);
  model->SetAlpha(alpha);
}

// The digit sits on the node: the node's matrix within the watch, then the watch's own placement,
// turned a quarter about y and back a quarter about z so that the digit faces the camera.
bool WorldHost::PlaceOnNode(int copy, int handle, const char* node) {
  v3dModel* watch = Model(handle);
  v3dModel* digit = Model(copy);
  // A missing watch counts as a missing node, and both answer false.
  const int n = watch != nullptr ? watch->FindNode(node) : -1;
  if (n < 0) return false;
  // The result tells only about the node: a digit that did not load still answers true.
  if (digit == nullptr) return true;
  qmxMatrix bone;
  watch->GetBoneMatrix(n, &bone);
  const ModelSlot& slot = models_[std::size_t(handle - 1)];
  vlibMatrix m;
  // Scales the node's three axis rows and leaves the last row alone, so that its final 1 is kept.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r * 4 + c] = bone.m[r][c] * (r < 3 ? slot.scale : 1.0f);
  // The node's offset grows with the watch and the watch's position is added afterwards: offset 3,
  // scale 2 and position 10 give 16.
  for (int i = 0; i < 3; ++i) m.m[12 + i] = bone.m[3][i] * slot.scale + slot.position[i];
  const vlibVec3 turn{0, 1.5708f, -1.5708f};
  vlibMatRotateXYZ(&m, &turn);
  // Set on the digit directly and not stored in its slot, so the digit does not follow when the
  // watch moves or animates; it has to be placed again.
  digit->SetMatrix(m);
  return true;
}

void WorldHost::Light(float ambient, float dx, float dy, float dz, float level) {
  vlib::graphics::v3dLight* light = world_->GetLight();
  light->Init();
  const float preset[4] = {ambient, ambient, ambient, 1.0f};
  light->SetPreset(preset);
  const float direction[4] = {dx, dy, dz, 0}, colour[4] = {level, level, level, 0};
  light->AddDirectionalLight(direction, colour);
}

void WorldHost::Camera(float eyeZ, bool titleClip) {
  vlib::graphics::v3dCamera* camera = world_->GetCamera();
  const qmxVector eye{0, 0, eyeZ, 1}, direction{0, 0, 1, 0}, up{0, 1, 0, 0};
  camera->SetEyeDirection(&eye, &direction, &up);
  // Without titleClip the clip range is left as it is, so the range from an earlier title call
  // stays in force.
  if (titleClip) camera->SetClipRange(20, 10000);
  // The angle is in radians, about 54.35 degrees.
  camera->SetFieldOfView(kViewAngle);
  world_->SetViewport(0, 0, 480, 272);
}

void WorldHost::CameraMotion(const char* file, float start, float end) {
  vlib::graphics::v3dCamera* camera = world_->GetCamera();
  if (file == nullptr) {
    camera->SetMotion(nullptr);
    return;
  }
  camera->LoadMotion(file);
  // LoadMotion gives no result here, so a length above 0 is the sign that the file loaded. Unlike
  // the model's PlayMotion, a negative end is passed on as it is.
  if (camera->GetMotionLength() > 0) {
    camera->PlayMotion(0, start, end);
    return;
  }
  // A camera motion that did not load would move the eye to its empty pose: keep the fixed eye.
  platform::logf("party: no camera motion %s\n", file);
  camera->SetMotion(nullptr);
}

// The list text: line 0 at (160, 80), 20 columns by 5 rows of 8 by 16 glyphs; a count below 0
// releases it.
void WorldHost::ListText(const char* const* rows, int count) {
  if (count < 0) {
    if (text_ != nullptr) world_->RemoveFrame(text_), text_ = nullptr;
    return;
  }
  // The frame is made on the first call that needs it and set up once; later calls only rewrite
  // its rows.
  if (text_ == nullptr) {
    text_ = new vlib::graphics::v3dText();
    world_->AddFrame(text_);
    vlibObjectRelease(text_);
    const float white[4] = {1, 1, 1, 1};
    text_->SetColor(0, white);
    text_->SetLine(0, 160, 80, 20, 5);
    text_->SetCellSize(0, 8, 16, 2, 4);
  }
  // Cleared before printing, so a shorter list leaves no old rows. With a count of 0 this is all
  // that happens, and rows may be null.
  text_->ClearLine(0);
  for (int r = 0; r < count; ++r) {
    char sjis[64];
    // The names come in as UTF-8, but the text frame is given Shift-JIS, converted one row at a
    // time.
    vlibUtf8ToSjis(rows[r], sjis, int(sizeof sjis));
    text_->SetCursor(0, 0, r);
    text_->Print(0, sjis);
  }
}

}  // namespace

FiHost* NewWorldHost() { return new WorldHost(); }
// The virtual destructor of FiHost makes this run the host's own clean-up; deleting null does
// nothing.
void DeleteWorldHost(FiHost* host) { delete host; }

}  // namespace fiesta
