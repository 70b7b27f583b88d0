// The boss entrance: the driver's own frame loop, the swaying camera and the bosses' routines.
#include "games/krakel/npc/npc_entry.h"

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dworld.h"
#include "engine/qmx/qmxmath.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "platform/kernel/log.h"

namespace {

constexpr int kBossSlot = 1;
constexpr int kFirstBoss = 27;
constexpr int kBossType = 14, kIntroBossType = 38;
constexpr int kSeEntry = 50;
constexpr int kShake = 3;
constexpr int kFallHeight = 51200;     // 1/4096 cell above the floor
constexpr int kFallStep = 10240;       // 1/4096 cell a frame
constexpr int kRiseStep = 64;          // 1/4096 cell a frame (boss 30)
constexpr float kSwayStep = 20.0f;

void CountDown(NpcEntry& e) { e.count -= 2; }

// The landing: the boss on the floor and the screen shaking for 15 frames.
void Land(NpcEntry& e) {
  e.chara->z = 0;
  BtlStageSetSignal(kShake);
  e.step = 6;
  e.count = 30;
}

// Steps 6 and 8 end every boss: the shake stops, then 30 frames of rest.
void Settle(NpcEntry& e) {
  CountDown(e);
  if (e.count > 0) return;
  if (e.step == 6) {
    BtlStageClearSignal();
    e.step = 8;
    e.count = 60;
  } else {
    e.step = kNpcEntryDone;
  }
}

// Boss 27 drops from high above the arena.
void Faller(NpcEntry& e) {
  SprObj* c = e.chara;
  switch (e.step) {
    case 0:
      c->z = -kFallHeight;
      e.step = 7;
      e.count = 120;
      return;
    case 7:
      CountDown(e);
      if (e.count <= 0) e.step = 3;
      return;
    case 3:
      if (c->z < 0) {
        c->z += kFallStep;
        if (c->z >= 1) c->z = 0;
      }
      if (c->z >= 0) Land(e);
      return;
    default: return Settle(e);
  }
}

// Frames (as a half-frame count) to walk `units` at the boss's speed; a boss without a speed
// cannot walk, and the leg ends at once.
int LegCount(const SprObj* c, int units) {
  const int speed = SprObjGetSpeed(c);
  if (speed <= 0) {
    platform::logf("krakel: boss %d enters with speed %d", c->type, speed);
    return 0;
  }
  return 2 * (units / (2 * speed));
}

void Forward(SprObj* c, int n) {
  switch (SprObjGetDir(c) & 3) {
    case 0: c->y += n; break;
    case 1: c->x -= n; break;
    case 2: c->y -= n; break;
    default: c->x += n; break;
  }
}

// Boss 30 walks in from above the field round a rectangle, then rises onto the floor.
void Walker(NpcEntry& e) {
  static constexpr int kLegs[4][2] = {{3, 32768}, {2, 16384}, {1, 16384}, {0, 8192}};  // face, units
  SprObj* c = e.chara;
  switch (e.step) {
    case 0:
      SprObjSetCellPos(c, 3, -4);
      c->z = -3840;
      e.step = 1;
      e.count = LegCount(c, 45056);
      e.leg = 0;
      return;
    case 1:
      if (e.count > 0) {
        CountDown(e);
        Forward(c, 2 * SprObjGetSpeed(c));
        return;
      }
      if (e.leg < 4) {
        SprObjSetDir(c, kLegs[e.leg][0]);
        e.count = LegCount(c, kLegs[e.leg][1]);
        ++e.leg;
        return;
      }
      e.count = 60;
      e.step = 4;
      return;
    case 4:
      CountDown(e);
      c->z += kRiseStep;
      if (e.count <= 0) {
        e.count = 60;
        e.step = 8;
      }
      return;
    default:
      e.step = kNpcEntryDone;
      return;
  }
}

void Camera(NpcEntry& e) {
  const int strength = BtlStageGetSignal();
  if (strength > 0) NpcSwayStep(e.sway, strength);
  vlib::graphics::v3dWorld* world = BtlStageGetWorld();
  vlib::graphics::v3dCamera* camera = world ? world->GetCamera() : nullptr;
  if (!camera) return;
  const qmxVector eye{0, -2800 + e.sway.sway, -2000, 1}, dir{0, 1.5f, 1.0f, 0}, up{0, 1.0f, 0, 0};
  camera->SetEyeDirection(&eye, &dir, &up);
}

}  // namespace

void NpcSwayStep(NpcSway& s, int strength) {
  const float reach = kSwayStep * float(strength);
  if (s.flag == 0) {
    s.sway += reach;
    if (s.sway >= reach) {
      s.sway = kSwayStep;
      s.flag = 1;
    }
  } else {
    s.sway -= reach;
    if (s.sway <= -reach) {
      s.sway = -kSwayStep;
      s.flag = 0;
    }
  }
}

bool NpcEntryApplies() {
  const int mode = BtlSetupGetMode(), type = BtlSetupGetGameType();
  if (mode != kBtlModeStory && mode != kBtlModeChallenge) return false;
  if (type != kBossType && type != kIntroBossType) return false;
  const SprObj* boss = BtlPsGetObj(kBossSlot);
  return boss && boss->type >= kFirstBoss;
}

void NpcEntryStart(NpcEntry& e) {
  e = NpcEntry{};
  e.chara = BtlPsGetObj(kBossSlot);
  e.startX = e.chara->x >> kCellShift;
  e.startY = e.chara->y >> kCellShift;
}

void NpcEntryStep(NpcEntry& e) {
  switch (e.chara->type) {
    case 27: Faller(e); break;
    case 30: Walker(e); break;
    default: e.step = kNpcEntryDone; break;
  }
  Camera(e);
}

void BtlEntryProc() {
  if (!NpcEntryApplies()) return;
  NpcEntry e;
  NpcEntryStart(e);
  BtlPlaySe(kSeEntry);
  int frames = 0;
  for (; e.step != kNpcEntryDone && frames < kNpcEntryMostFrames; ++frames) {
    NpcEntryStep(e);
    if (const auto parts = BtlGetLoopHooks().customPartsUpdate) parts();
    BtlWorldFrame();
  }
  if (e.step != kNpcEntryDone) platform::logf("krakel: boss %d entrance cut off after %d frames", e.chara->type, frames);
  BtlStageClearSignal();
  platform::logf("krakel: entry %d ended after %d frames", e.chara->type, frames);
}
