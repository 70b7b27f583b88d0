// The card battle's scene on the engine's scene graph.
#include "games/card/world/card_world.h"

#include <cstdio>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dlight.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dmotion.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"
#include "engine/io/vlibtexture.h"
#include "engine/kit/kitsheet.h"
#include "engine/qmx/qmxmath.h"
#include "engine/system/vlibmath.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "games/card/play/card_place.h"
#include "games/card/sound/card_sound.h"
#include "games/framework/app/fwlog.h"
#include "platform/kernel/scheduler.h"
#include "sound/kit/kitsound.h"

using vlib::graphics::v3dModel;

namespace {

// Puts the battle on the engine's world, serving as both its host and the canvas of its overlay.
// Build loads the models, lights and picture sheet, and ShowTable later adds the cards to the
// world. During play the battle asks for anchor points, pad words, sounds and cameras, and Place
// passes the computed matrices on to the card models. Term takes everything out of the world
// before releasing it. The world itself is handed in and outlives the scene.
constexpr float kPi = 3.14159265f;
constexpr float kViewAngle = 0.949983f;  // radians
constexpr int kParkedFrames = 30, kSettleFrames = 4;
const float kWhitePreset[4] = {1, 1, 1, 1};

// Rows stay rows, so the translation ends up in elements 12 to 14.
vlibMatrix FromQmx(const qmxMatrix& q) {
  vlibMatrix m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r * 4 + c] = q.m[r][c];
  return m;
}

vlibMatrix Identity() { return vlibMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

void Frames(vlib::graphics::v3dWorld* world, int count) {
  for (int i = 0; i < count; ++i) {
    world->IsSkipped();
    world->Step();
  }
}

}  // namespace

void CardWorldHost::StepFrame() { Frames(world_, 1); }

// A model that fails to load ends the process, so callers use the result without a null test.
v3dModel* CardWorldHost::Create(const char* file) {
  auto* model = new v3dModel(file);
  if (model->HasContent() == 0 || model->GetLoadStatus() != 0) {
    fwLog("card: cannot load the model %s%s\n", kCardDataSrcDir, file);
    platform::kernel::exitProcess(1);
  }
  return model;
}

void CardWorldHost::Build(int perPlayer) {
  perPlayer_ = perPlayer;
  layer_ = new vlib::graphics::v2dBase();
  world_->AddFrame(layer_);
  layer_->ClearSprites();
  // The loads below give bare file names, so the directory has to be set first.
  vlibSetDataDir(kCardDataSrcDir);
  parts_ = vlibTextureRegistryGet()->Load("m06_parts", "m06_parts.gim");
  Frames(world_, kParkedFrames);
  // The screen stays black while the models load.
  const float black[4] = {0, 0, 0, 1}, screen[4] = {0, 0, 480, 272};
  // Fill draws through the layer, which is why the layer is created at the top.
  Fill(screen, black);
  light1_ = new vlib::graphics::v3dLight(0);
  light1_->Init();
  light1_->SetPreset(kWhitePreset);
  light2_ = new vlib::graphics::v3dLight(0);
  light2_->Init();
  light2_->SetPreset(kWhitePreset);
  const float position[4] = {0, 100, 0, 1}, colour[4] = {1, 1, 1, 0};
  light2_->AddPointLight(position, colour);
  table_ = Create("m06_table01.qms.psp.qmr");
  background_ = Create("m06_bg01.qms.psp.qmr");
  anchors_ = Create("m06_card_p01.qms.psp.qmr");
  // The anchor model is left unlit: it is used for its nodes, which say where cards lie.
  for (v3dModel* m : {table_, background_}) m->SetLight(light1_);
  for (v3dModel* m : {table_, background_, anchors_}) world_->AddFrame(m);
  char file[40];
  for (int p = 0; p < kCardPlayers; ++p)
    for (int i = 0; i < perPlayer; ++i) {
      // Files are numbered four to a kind: for player 1, kind 2 with stars 1 gives 2 * 4 + 1 + 1 =
      // 10, so the name starts with "m06_card110".
      const int kind = i % kCardKinds, stars = i / kCardKinds;
      std::snprintf(file, sizeof file, "m06_card%d%02d.qms.psp.qmr", p + 1, kind * 4 + stars + 1);
      // The stride is the full kCardPerPlayer even when fewer cards are in play, so card numbers
      // keep their meaning. The slots left over stay null, and loops over the cards must test for
      // that. Cards are not added to the world yet.
      v3dModel* card = cards_[p * kCardPerPlayer + i] = Create(file);
      card->SetLight(light1_);
    }
  opening_ = Create("m06_card_m01.qms.psp.qmr");
  opening_->SetLight(light1_);
  opening_->LoadMotion("m06_card_m01.qms.qmm", 0);
  if (opening_->Control() != nullptr) opening_->Control()->Play(0, 0, 0.0f);
  world_->AddFrame(opening_);
}

void CardWorldHost::CameraMotion(const char* file, int loop, float start, float end) {
  vlib::graphics::v3dCamera* camera = world_->GetCamera();
  vlibSetDataDir(kCardDataSrcDir);
  camera->LoadMotion(file);
  camera->PlayMotion(std::uint8_t(loop), start, end);
}

void CardWorldHost::SetOpeningCamera() {
  vlib::graphics::v3dCamera* camera = world_->GetCamera();
  camera->SetFieldOfView(kViewAngle);
  world_->SetViewport(0, 0, 480, 272);
  vlibMatrix turn = Identity();
  // Just short of a right angle: at exactly 90 degrees the view direction would be parallel to the
  // up vector, and the camera's sideways axis could not be derived.
  vlibMatRotateX(&turn, -89.9f * kPi / 180.0f);
  // Elements 8 to 10 are the turned z axis, which serves as the view direction.
  const qmxVector eye{0, -130, 0, 1}, direction{turn.m[8], turn.m[9], turn.m[10], 0}, up{0, 1, 0, 0};
  camera->SetEyeDirection(&eye, &direction, &up);
  camera->SetClipRange(30, 2000);
  CameraMotion("m06_ca01.qms.qmm", 0, 0.0f, 6.66667f);
}

void CardWorldHost::SetPlayCamera() { CameraMotion("m06_ca03.qms.qmm", 0, 0.0f, 0.0f); }
void CardWorldHost::SetPauseCamera() { CameraMotion("m06_ca02.qms.qmm", 1, 0.0f, 10.0f); }

void CardWorldHost::SetWorldLight() {
  vlib::graphics::v3dLight* light = world_->GetLight();
  light->Init();
  const float preset[4] = {0.3f, 0.3f, 0.3f, 1.0f};
  light->SetPreset(preset);
  world_->SetLight(light);
}

int CardWorldHost::FindNode(const char* name) { return anchors_ != nullptr ? anchors_->FindNode(name) : -1; }

// The node's matrix turned by pi about x, applied to the point (1, 1, 1, 1).
CardVec CardWorldHost::AnchorPoint(int node) {
  // Takes the -1 that FindNode gives for an unknown name, or for a host without anchors.
  if (anchors_ == nullptr || node < 0) return {};
  qmxMatrix q;
  anchors_->GetBoneWorldMatrix(node, &q);
  vlibMatrix m = FromQmx(q);
  vlibMatRotateX(&m, kPi);
  CardVec v;
  float* out[4] = {&v.x, &v.y, &v.z, &v.w};
  // Summing the four rows transforms (1, 1, 1, 1). An unrotated node at (5, 0, 0) has y and z
  // flipped by the turn and gives (6, -1, -1, 1). Anchors with the same rotation share this
  // offset, so it cancels out in the distance between two of them.
  for (int c = 0; c < 4; ++c) *out[c] = m.m[c] + m.m[4 + c] + m.m[8 + c] + m.m[12 + c];
  return v;
}

bool CardWorldHost::ReadPad(std::uint32_t* pressed, std::uint32_t* held) {
  vlibPadPublished record{};
  // On failure the caller's words are left untouched.
  if (vlibPadRead(&record) == 0) return false;
  *pressed = record.pressed;
  *held = record.held;
  return true;
}

void CardWorldHost::Se(int entry) { playSe(entry); }
void CardWorldHost::BgmStop() { CardMenuBgmStop(); }

void CardWorldHost::ShowTable(const card_btlMain&) {
  if (opening_ != nullptr) opening_->SetDrawType(0);
  for (v3dModel* card : cards_)
    if (card != nullptr) world_->AddFrame(card);
  // Tells Term that the cards are in the world and have to be removed from it.
  cardsShown_ = true;
}

void CardWorldHost::Highlight(int card, bool on) {
  if (cards_[card] == nullptr) return;
  // All highlighted cards share this one light, so setting it up again affects each of them.
  if (on) {
    light2_->Init();
    light2_->SetPreset(kWhitePreset);
  }
  cards_[card]->SetLight(on ? light2_ : light1_);
}

void CardWorldHost::Place(const card_btlMain& b) {
  if (anchors_ == nullptr) return;
  // The node matrices go in without the half turn that AnchorPoint applies; the turning of the
  // cards is left to cardPlaceCards.
  cardPlaceCards(
      b,
      [this](int node) {
        qmxMatrix q;
        anchors_->GetBoneWorldMatrix(node, &q);
        return FromQmx(q);
      },
      [this](int card, const vlibMatrix& m) {
        if (cards_[card] != nullptr) cards_[card]->SetMatrix(m);
      });
}

void CardWorldHost::Trace(const char* line) { fwLog("vcount=%d %s", vlibGetVcount(), line); }

void CardWorldHost::Clear() {
  // The layer is null before Build and after Term, and clearing is then a no-op.
  if (layer_ != nullptr) layer_->ClearSprites();
}

void CardWorldHost::Picture(const float destination[4], const float source[4], const float colour[4]) {
  drawPictureRect(layer_, destination, source, parts_, colour, kCardHudLayer);
}

void CardWorldHost::Fill(const float rect[4], const float colour[4]) {
  if (layer_ != nullptr) layer_->FillRect(colour, kCardFadeLayer, rect[0], rect[1], rect[2], rect[3]);
}

// The order matters: frames are removed from the world, the world is stepped, and only then are
// the objects released. Releasing first would leave the world stepping over freed models.
void CardWorldHost::Term() {
  if (layer_ != nullptr) world_->RemoveFrame(layer_);
  for (v3dModel* m : {table_, background_, anchors_, opening_})
    if (m != nullptr) world_->RemoveFrame(m);
  // Before ShowTable the cards exist but were never added, so there is nothing to remove.
  if (cardsShown_)
    for (v3dModel* card : cards_)
      if (card != nullptr) world_->RemoveFrame(card);
  Frames(world_, kSettleFrames);
  // Taken by reference so that each slot is nulled, which makes later calls that test for null
  // skip it.
  for (v3dModel*& m : cards_) {
    if (m != nullptr) vlibObjectRelease(m);
    m = nullptr;
  }
  for (v3dModel** m : {&opening_, &table_, &background_, &anchors_}) {
    if (*m != nullptr) vlibObjectRelease(*m);
    *m = nullptr;
  }
  for (vlib::graphics::v3dLight** l : {&light1_, &light2_}) {
    if (*l != nullptr) vlibObjectRelease(*l);
    *l = nullptr;
  }
  vlibObjectRelease(layer_);
  layer_ = nullptr;
  // Zero counts as a valid handle here; -1 marks that no sheet is held.
  if (parts_ >= 0) vlibTextureRegistryGet()->Release(parts_);
  parts_ = -1;
  CardMenuBgmUnLoad();
  // The camera belongs to the world and stays, so the battle's motion is detached from it.
  world_->GetCamera()->SetMotion(nullptr);
  Frames(world_, kParkedFrames);
}
