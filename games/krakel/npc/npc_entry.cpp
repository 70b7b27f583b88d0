// The boss entrance: the driver's own frame loop, the swaying camera and the bosses' routines.
#include "games/krakel/npc/npc_entry.h"

#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dworld.h"
#include "engine/qmx/qmxmath.h"
#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_ctrl.h"
#include "games/krakel/battle/btl_dir.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_motion.h"
#include "games/krakel/battle/btl_particle.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/field_map.h"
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
constexpr int kRunnerRise = 128;       // 1/4096 cell a frame (boss 28)
constexpr int kFlyStep = 576;          // 1/4096 cell a frame (boss 31)
constexpr int kFlyDescent = 1024;      // 1/4096 cell a frame (boss 31)
constexpr int kHopMotion = 1;
constexpr float kHopFrom = 0.5f, kHopTo = 1.0f;  // seconds of the hop motion
constexpr float kFramesPerSecond = 30.0f;
constexpr float kSwayStep = 20.0f;
constexpr float kHalfTurn = 3.14159265f;  // radians
constexpr int kModelLift = kCellUnits;    // 1/4096 cell: 200 world units

void CountDown(NpcEntry& e) { e.count -= 2; }

void SetScale(NpcEntry& e, float scale) {
  e.scale = scale > 1.0f ? 1.0f : scale;
  BtlCharaSetScaleTurn(e.chara, e.scale, e.turn);
}

// The hopper's model turns to show its facing (the battle draws the others facing the camera).
void TurnModel(NpcEntry& e) {
  e.turn = NpcEntryTurnOf(SprObjGetDir(e.chara));
  BtlCharaSetScaleTurn(e.chara, e.scale, e.turn);
}

// The boss's model where the boss is, drawn `lift` above it.
void PlaceModel(const NpcEntry& e) {
  e.chara->z -= e.lift;
  BtlCharaPlaceModel(e.chara);
  e.chara->z += e.lift;
}

// The landing: the boss on the floor at full size and the screen shaking for 15 frames.
void Land(NpcEntry& e) {
  e.chara->z = 0;
  SetScale(e, 1.0f);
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

// Boss 27 drops from high above the arena, growing as it falls.
void Faller(NpcEntry& e) {
  SprObj* c = e.chara;
  switch (e.step) {
    case 0:
      c->z = -kFallHeight;
      e.step = 7;
      e.count = 120;
      SetScale(e, 0.0f);
      return;
    case 7:
      CountDown(e);
      if (e.count <= 0) e.step = 3;
      return;
    case 3:
      if (c->z < 0) {
        c->z += kFallStep;
        if (c->z >= 1) c->z = 0;
        else SetScale(e, e.scale + 0.14f);
      }
      if (c->z >= 0) Land(e);
      return;
    default: return Settle(e);
  }
}

// The count (half frames, falling by 2 a frame) in which `units` are walked at 2 x speed a frame;
// a boss without a speed cannot walk, and the leg ends at once.
int PerSpeed(const SprObj* c, int units) {
  const int speed = SprObjGetSpeed(c);
  if (speed <= 0) {
    platform::logf("krakel: boss %d enters with speed %d", c->type, speed);
    return 0;
  }
  return units / speed;
}

int LegCount(const SprObj* c, int units) { return 2 * PerSpeed(c, units / 2); }

void Forward(SprObj* c, int n) {
  switch (SprObjGetDir(c) & 3) {
    case 0: c->y += n; break;
    case 1: c->x -= n; break;
    case 2: c->y -= n; break;
    default: c->x += n; break;
  }
}

// A walking leg: true while the count lasts (this frame walked), false once it has run out.
bool Walk(NpcEntry& e, int perFrame) {
  if (e.count <= 0) return false;
  CountDown(e);
  Forward(e.chara, perFrame);
  return true;
}

// The first step of a boss that walks in: facing `face` from a cell at height z.
void Appear(SprObj* c, int face, int col, int row, int z) {
  SprObjSetDir(c, face);
  SprObjSetCellPos(c, col, row);
  c->z = z;
}

// Boss 28 runs across below the field one way and back, comes in from above and rises.
void Runner(NpcEntry& e) {
  SprObj* c = e.chara;
  switch (e.step) {
    case 0:
      Appear(c, 1, 20, 5, 5760);
      UpdateAct(c, 3);
      SetScale(e, 0.0f);
      e.step = 1;
      e.count = PerSpeed(c, 98304);
      e.leg = 0;
      return;
    case 1: {
      if (Walk(e, 2 * SprObjGetSpeed(c))) return;
      const int col = c->x >> kCellShift;
      switch (e.leg++) {
        case 0: SprObjSetDir(c, 3); e.count = PerSpeed(c, (BtlGetMapWidth() - col + 3) * kCellUnits); return;
        case 1: SprObjSetDir(c, 1); e.count = PerSpeed(c, (col + 4) * kCellUnits); return;
        case 2: SprObjSetDir(c, 0); SprObjSetCellPos(c, e.startX, -4); e.count = 0; return;
        case 3: c->z = -3840; e.count = PerSpeed(c, (e.startY + 4) * kCellUnits); return;
        default: UpdateAct(c, 5); e.count = 190; e.step = 4; return;
      }
    }
    case 4:
      CountDown(e);
      if (c->z < 0) {
        c->z += kRunnerRise;
        SetScale(e, e.scale + 0.2f);
        if (c->z > 0) {
          c->z = 0;
          SetScale(e, 1.0f);
        }
      }
      if (e.count <= 0) {
        UpdateAct(c, 0);
        e.count = 60;
        e.step = 8;
      }
      return;
    default: return Settle(e);
  }
}

// The hopper's hops move while its hop motion's time lies between 0.5 s and 1.0 s. A motion too
// short to reach 0.5 s, or one that stays out of that window longer than it lasts, ends the hop.
bool HopReaches() { return BtlMotionFrames(29, kHopMotion) / kBtlMotionFps >= kHopFrom; }
int HopWaitMost() { return int(BtlMotionFrames(29, kHopMotion) / kBtlMotionFps * kFramesPerSecond) + 2; }

void HopStart(NpcEntry& e, int face, int units) {
  SprObjSetDir(e.chara, face);
  TurnModel(e);
  e.count = PerSpeed(e.chara, units);
  UpdateAct(e.chara, kHopMotion);
  e.step = 1;
  e.frames = 0;
  if (!HopReaches()) {
    platform::logf("krakel: boss 29's hop motion is too short to hop");
    e.count = 0;
  }
}

void Hop(NpcEntry& e) {
  SprObj* c = e.chara;
  if (e.count > 0) {
    const float t = BtlCharaMotionTime(c);
    if (t >= kHopFrom && t <= kHopTo) {
      Walk(e, 2 * SprObjGetSpeed(c));
      TurnModel(e);
      e.frames = 0;
    } else if (++e.frames > HopWaitMost()) {
      platform::logf("krakel: boss 29's hop motion stays at %.2f s; the hop ends", double(t));
      e.count = 0;
    }
    return;
  }
  ++e.leg;
  UpdateAct(c, 0);
  e.step = 7;
  e.count = 60;
}

// Boss 29 hops round a small square, leaps out of sight and falls back onto its start cell.
void entry_hopper(NpcEntry& e) {
  SprObj* c = e.chara;
  switch (e.step) {
    case 0:
      Appear(c, 2, 7, 6, 0);
      e.turn = kHalfTurn;
      e.lift = kModelLift;
      e.step = 7;
      e.count = 60;
      e.leg = 0;
      SetScale(e, 0.0f);
      return;
    case 7:
      CountDown(e);
      if (e.count > 0) return;
      switch (e.leg) {
        case 0: return HopStart(e, 3, 8192);
        case 1: return HopStart(e, 2, 12288);
        case 2: return HopStart(e, 1, 8192);
        case 3: UpdateAct(c, 4); e.step = 2; e.count = 30; return;
        default: e.step = 3; e.count = 25; UpdateAct(c, 5); return;
      }
    case 1: return Hop(e);
    case 2:
      if (e.count > 20) {
        CountDown(e);
      } else if (e.count > 0) {
        CountDown(e);
        c->z += kFallStep;
      } else {
        ++e.leg;
        Appear(c, 0, e.startX, e.startY, -kFallHeight);
        e.lift = 0;
        UpdateAct(c, 0);
        e.step = 7;
        e.count = 120;
      }
      return;
    case 3:
      if (e.count > 0) return CountDown(e);
      if (c->z < 0) {
        c->z += kFallStep;
        SetScale(e, e.scale + 0.2f);
      }
      if (c->z >= 0) {
        UpdateAct(c, 0);
        Land(e);
      }
      return;
    default: return Settle(e);
  }
}

// Boss 31's effect frames while it flies in and poses are the battle's own emitters of the boss
// (its two jets, then its four sparkles), which follow the named points of its model.
constexpr int kBloomJets = 0, kBloomSparkles = kNpcEntryBlooms;
constexpr int kJetsSet = 2, kSparklesSet = 5;  // BloomRemove's sets

void ShowEffects(NpcEntry& e, int first, int count) {
  for (int i = first; i < first + count; ++i) e.shown = std::uint8_t(e.shown | 1u << i);
  BtlBloomShow(first, count);
}

void DropEffects(NpcEntry& e, int first, int count) {
  for (int i = first; i < first + count; ++i) e.shown = std::uint8_t(e.shown & ~(1u << i));
  BloomRemove(first == kBloomJets ? kJetsSet : kSparklesSet);
}

// Boss 31 flies in from the right round a rectangle, settles on the floor and poses.
void Flyer(NpcEntry& e) {
  static constexpr int kLegs[4][2] = {{0, 16384}, {3, 16384}, {2, 12288}, {1, 8192}};  // face, units
  SprObj* c = e.chara;
  switch (e.step) {
    case 0:
      Appear(c, 1, 18, 3, -5120);
      UpdateAct(c, 3);
      e.step = 1;
      e.count = 184;
      e.leg = 0;
      e.frames = 0;
      return;
    case 1:
      if (++e.frames == 2) ShowEffects(e, kBloomJets, kNpcEntryBlooms);
      if (Walk(e, kFlyStep)) return;
      if (e.leg < 4) {
        SprObjSetDir(c, kLegs[e.leg][0]);
        e.count = 2 * (kLegs[e.leg][1] / kFlyStep);
        ++e.leg;
        return;
      }
      SprObjSetDir(c, 0);
      e.count = 50;
      e.step = 4;
      return;
    case 4:
      if (e.count > 40) {
        CountDown(e);
        c->z += kFlyDescent;
      } else if (e.count == 40) {
        e.count = 38;
        UpdateAct(c, 4);
        DropEffects(e, kBloomJets, kNpcEntryBlooms);
      } else if (e.count > 0) {
        CountDown(e);
      } else {
        SprObjSetDir(c, 0);
        UpdateAct(c, 0);
        e.count = 30;
        e.step = 7;
      }
      return;
    case 7:
      CountDown(e);
      if (e.count > 0) return;
      UpdateAct(c, 5);
      e.count = 120;
      e.step = 5;
      e.frames = 0;
      return;
    case 5:
      if (++e.frames == 12) ShowEffects(e, kBloomSparkles, kNpcEntryEffects - kNpcEntryBlooms);
      CountDown(e);
      if (e.count > 0) return;
      UpdateAct(c, 0);
      e.count = 60;
      e.step = 8;
      return;
    default:
      DropEffects(e, kBloomSparkles, kNpcEntryEffects - kNpcEntryBlooms);
      e.step = kNpcEntryDone;
      return;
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
      UpdateAct(c, 2);
      e.step = 1;
      e.count = LegCount(c, 45056);
      e.leg = 0;
      return;
    case 1:
      if (Walk(e, 2 * SprObjGetSpeed(c))) return;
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
        UpdateAct(c, 0);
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
    case 28: Runner(e); break;
    case 29: entry_hopper(e); break;
    case 30: Walker(e); break;
    case 31: Flyer(e); break;
    default: e.step = kNpcEntryDone; break;
  }
  PlaceModel(e);
  Camera(e);
}

float NpcEntryTurnOf(int facing) {
  switch (facing & 3) {
    case 1: return kHalfTurn / 2;
    case 2: return kHalfTurn;
    case 3: return -kHalfTurn / 2;
    default: return 0.0f;
  }
}

void NpcEntryFinish(NpcEntry& e) {
  const SprObj* c = e.chara;
  // The battle draws its characters at full size facing the camera.
  BtlCharaSetScaleTurn(c, 1.0f, 0.0f);
  // An entrance cut short leaves none of boss 31's effect frames in the world.
  if (e.shown & ((1u << kNpcEntryBlooms) - 1)) DropEffects(e, kBloomJets, kNpcEntryBlooms);
  if (e.shown >> kNpcEntryBlooms) DropEffects(e, kBloomSparkles, kNpcEntryEffects - kNpcEntryBlooms);
  if (!(FieldMapGetAttr(unsigned(e.startX), unsigned(e.startY)) & c->cellBit)) return;
  FieldMapClearAttr(unsigned(e.startX), unsigned(e.startY), c->cellBit);
  FieldMapSetAttr(unsigned(c->x >> kCellShift), unsigned(c->y >> kCellShift), c->cellBit);
}

bool NpcEntryGoesOn(const NpcEntry& e, int frames) {
  return e.step != kNpcEntryDone && frames < kNpcEntryMostFrames && !vlibGetLoopExit();
}

int NpcEntryRun() {
  if (!NpcEntryApplies()) return 0;
  NpcEntry e;
  NpcEntryStart(e);
  BtlPlaySe(kSeEntry);
  int frames = 0;
  for (; NpcEntryGoesOn(e, frames); ++frames) {
    NpcEntryStep(e);
    if (const auto parts = BtlGetLoopHooks().customPartsUpdate) parts();
    BtlBossParticlesFollow();
    BtlWorldFrame();
  }
  if (e.step != kNpcEntryDone) platform::logf("krakel: boss %d entrance cut off after %d frames", e.chara->type, frames);
  NpcEntryFinish(e);
  BtlStageClearSignal();
  platform::logf("krakel: entry %d ended after %d frames", e.chara->type, frames);
  return frames;
}

void BtlEntryProc() { NpcEntryRun(); }
