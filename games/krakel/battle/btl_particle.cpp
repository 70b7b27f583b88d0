// The bosses' particle emitters, placed every frame on the named points of the slot-1 model;
// boss 30's glows are in the world from the first frame, boss 31's come and go with its entrance.
#include "games/krakel/battle/btl_particle.h"

#include <cstdio>

#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dparticle.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibpicture.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/spr_obj.h"

using vlib::graphics::v3dModel;
using vlib::graphics::v3dparticle;

// Creates, places and removes the particle emitters of the boss in slot 1. BtlBossParticlesFollow
// runs the cycle: it builds the set when the boss differs from the one in gChara, then moves each
// emitter to its model node. Boss 30's emitters enter the world as they are built, while boss 31's
// wait for BtlBloomShow and leave in groups through BloomRemove. All of them share gEmitters,
// where boss 31's jets come first and its sparkles after them.
const char kBtlBossParticlePicture[] = "ef01_02";

namespace {

constexpr int kBossSlot = 1;
constexpr int kGlowLife = 1000;          // frames
constexpr float kGlowSize = 150.0f;      // world units
constexpr int kJetParticles = 40;
constexpr float kJetSize = 50.0f, kSparkleSize = 8.0f;  // world units
constexpr int kJetFade = 20;             // frames
constexpr float kJetReach = 1.0f;        // the jets leave the way the boss faces

v3dparticle* gEmitters[kBtlBossEmitters] = {};
int gChara = -1;  // whose emitters exist
std::int32_t gPicture = -1;
const std::int32_t kAge0 = 0;

int Boss() {
  const int chara = BtlSetupGetChara(kBossSlot);
  return chara == kBtlBoss30 || chara == kBtlBoss31 ? chara : -1;
}

v3dparticle* Make(int count, float size, int fade, int life) {
  auto* p = new v3dparticle(count);
  p->sizeX_ = p->sizeY_ = size;
  // Zero for fade or life means the emitter keeps its own default for that setting.
  if (fade > 0) p->SetFadeFrames(0, fade);
  if (life > 0) p->SetLifetime(life);
  p->SetAnimTimes(&kAge0, 1, 1);
  p->SetAnimTextures(&gPicture, 1);
  p->SetEmitPosition(0, kBtlParkedHeight, 0);
  return p;
}

// Overwrites the pointers without releasing them, so BtlBossParticlesRemove has to run first, as
// both callers make sure.
void MakeAll(int chara) {
  gPicture = vlibPictureManager::Find(kBtlBossParticlePicture);
  vlib::graphics::v3dWorld* world = BtlStageGetWorld();
  const int n = chara == kBtlBoss30 ? kBtlBossEmitters : kBtlBoss31Emitters;
  for (int i = 0; i < n; ++i) {
    gEmitters[i] = chara == kBtlBoss30         ? Make(1, kGlowSize, 0, kGlowLife)
                   : i < kBtlBoss31Jets ? Make(kJetParticles, kJetSize, kJetFade, 0)
                                        : Make(kJetParticles, kSparkleSize, 0, 0);
    // Boss 31's wait for its entrance to show them.
    if (world && chara == kBtlBoss30) world->AddFrame(gEmitters[i]);
  }
  gChara = chara;
}

// Emitters from `emitter` on, each on the point of its node from "null_ef<first>" on; parked far
// below the field without it.
void Place(v3dModel* model, int emitter, int first, int count, bool follow) {
  for (int i = 0; i < count; ++i) {
    v3dparticle* p = gEmitters[emitter + i];
    if (!p) continue;
    char node[16];
    std::snprintf(node, sizeof node, "null_ef%02d", first + i);
    // A missing model, a missing node or follow being false all give -1 and park the emitter.
    // Numbering starts at `first`: with emitter 0 and first 5, the first jet looks for
    // "null_ef05".
    const int n = follow && model ? model->FindNode(node) : -1;
    if (n < 0) {
      p->SetEmitPosition(0, kBtlParkedHeight, 0);
      continue;
    }
    qmxVector at;
    model->GetBonePosition(n, &at);
    p->SetEmitPosition(at.x, at.y, at.z);
  }
}

void Aim(const SprObj* obj) {
  static constexpr float kX[4] = {0, -1, 0, 1}, kZ[4] = {-1, 0, 1, 0};  // directions 0 down .. 3 right
  // The mask keeps the index inside the four-entry tables. Direction 1 gives x -1 and z 0,
  // direction 2 gives x 0 and z 1.
  const int d = SprObjGetDir(obj) & 3;
  for (int i = 0; i < kBtlBoss31Jets; ++i)
    if (gEmitters[i]) gEmitters[i]->SetDirection(20, kX[d] * kJetReach, 0, kZ[d] * kJetReach);
}

}  // namespace

void BtlBossParticlesFollow() {
  const int chara = Boss();
  // Without a boss in slot 1 nothing is removed here; clearing an earlier boss's emitters is left
  // to BtlBossParticlesRemove.
  if (chara < 0) return;
  if (gChara != chara) {
    BtlBossParticlesRemove();
    MakeAll(chara);
  }
  const SprObj* obj = BtlCharaGet(kBossSlot);
  v3dModel* model = obj ? BtlCharaModelOf(obj) : nullptr;
  if (chara == kBtlBoss30) {
    Place(model, 0, 1, kBtlBossEmitters, true);
    return;
  }
  const bool flying = obj && obj->act == kBtlBoss31Motion;
  // Outside the entrance motion the jets are parked, not released, so they can return to their
  // nodes when the motion starts.
  Place(model, 0, 5, kBtlBoss31Jets, flying);
  Place(model, kBtlBoss31Jets, 1, kBtlBoss31Emitters - kBtlBoss31Jets, true);
  if (flying) Aim(obj);
}

const v3dparticle* BtlBossParticle(int n) { return n >= 0 && n < kBtlBossEmitters ? gEmitters[n] : nullptr; }

namespace {

void Drop(int first, int count) {
  vlib::graphics::v3dWorld* world = BtlStageGetWorld();
  for (int i = first; i < first + count; ++i) {
    v3dparticle*& p = gEmitters[i];
    if (!p) continue;
    if (world) world->RemoveFrame(p);
    vlibObjectRelease(p);
    // The reference clears the table entry itself, so later placing, aiming or dropping skips this
    // emitter.
    p = nullptr;
  }
}

}  // namespace

void BtlBossParticlesRemove() {
  Drop(0, kBtlBossEmitters);
  gChara = -1;
}

void BtlBloomShow(int first, int count) {
  // A range reaching past boss 31's emitters is refused whole, not shortened.
  if (Boss() != kBtlBoss31 || first < 0 || first + count > kBtlBoss31Emitters) return;
  // The entrance may ask for emitters before the first follow call has built them. New ones stay
  // parked until the next follow call places them.
  if (gChara != kBtlBoss31) {
    BtlBossParticlesRemove();
    MakeAll(kBtlBoss31);
  }
  vlib::graphics::v3dWorld* world = BtlStageGetWorld();
  for (int i = first; world && i < first + count; ++i)
    if (gEmitters[i]) world->AddFrame(gEmitters[i]);
}

// Set 5 drops the sparkles, 2 or 3 the jets, and other values nothing. gChara stays at boss 31, so
// BtlBossParticlesFollow doesn't rebuild the dropped group on the next frame.
void BloomRemove(int set) {
  if (gChara != kBtlBoss31) return;
  if (set == 5) Drop(kBtlBoss31Jets, kBtlBoss31Emitters - kBtlBoss31Jets);
  else if (set == 2 || set == 3) Drop(0, kBtlBoss31Jets);
}
