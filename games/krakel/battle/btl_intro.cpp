// The battle's opening: the camera flies over the stage while the title plates grow and the
// title voice speaks, the screen fades to the play view, and the start effect shows in front of
// the camera while the view settles back on the player.
#include "games/krakel/battle/btl_intro.h"

#include <cstring>

#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/io/vlibfile.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_camera.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_menu.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/battle/btl_particle.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "platform/kernel/log.h"
#include "sound/engine/vxsoundpsp.h"

using vlib::graphics::v2dBase;
using vlib::graphics::v3dCamera;
using vlib::graphics::v3dModel;
using vlib::graphics::v3dWorld;

namespace {

constexpr char kMapDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/map/";
constexpr char kEffectDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/font/";
constexpr char kStartModel[] = "ef_start.qms.psp.qmr";
constexpr char kStartMotion[] = "ef_start.qms.qmm";
constexpr int kBlackFrames = 5;         // frames under the black plate before the flight shows
constexpr int kTitleFrom = 60;          // the plates grow from the frame after this
constexpr int kTitleGrowth = 30;        // growth steps to the plates' full size
constexpr int kNoSkipBefore = 91;       // frames
constexpr int kTailVersus = 60, kTailOther = 90;  // frames after the flight's length
constexpr int kFadeFrames = 20;         // frames of each fade
constexpr int kCutFrames = 4;           // frames of the play view under the black plate
constexpr int kStartEnd = 179;          // the start effect's counter, 2 a frame: 90 frames
constexpr int kStartComeBack = 60;      // the counter at which the view returns to the player
constexpr int kSeStart = 0;
constexpr std::uint32_t kCirclePlatform = 0x2000;
constexpr int kBoss = 14, kIntroType = 37, kIntroBossType = 38, kLastTitled = 14;

bool gPlayed = true;
int gVoice = -1;
const char* gVoiceName = nullptr;

v3dCamera* Camera() { return BtlCameraGet().camera; }

void Cover(float alpha) {
  const float black[4] = {0, 0, 0, alpha};
  if (v2dBase* hud = BtlStageGetLayer()) hud->FillRect(black, 0, -1, -1, 482, 274);
}

void ClearHud() {
  if (v2dBase* hud = BtlStageGetLayer()) hud->ClearSprites();
}

// One frame of the intro's world; false when the network of a versus battle has failed since,
// which ends the intro.
bool Frame() {
  BtlWorldFrame();
  return !BtlNetFailed();
}

bool Networked() { return BtlSetupGetMode() == kBtlModeVersus && NetIsActive(); }

void CustomParts() {
  if (const auto fn = BtlGetLoopHooks().customPartsUpdate) fn();
}

bool CirclePressed() {
  vlibPadPublished pad{};
  return vlibPadRead(&pad) && (pad.pressed & kCirclePlatform);
}

void LoadVoice() {
  gVoiceName = BtlTitleVoiceOf(BtlSetupGetMode(), BtlSetupGetGameType());
  if (!gVoiceName) return;
  gVoice = vlibSoundLoadBank(gVoiceName, 0);
  platform::logf("krakel: intro voice %s loaded %d", gVoiceName, gVoice);
}

void DrawTitle(int frame) {
  v2dBase* hud = BtlStageGetLayer();
  BtlTitlePlate plates[kBtlTitlePlates];
  const int n = BtlTitlePlatesAt(BtlSetupGetGameType(), BtlSetupGetMode(), frame, plates);
  static const float kWhite[4] = {1, 1, 1, 1};
  for (int i = 0; hud && i < n; ++i) {
    const int texture = BtlStageGetBanner(plates[i].banner);
    if (texture < 0) continue;
    const float rect[4] = {plates[i].x, plates[i].y, plates[i].w, plates[i].h};
    hud->DrawSpriteAt(rect, plates[i].source, texture, kWhite, plates[i].layer);
  }
}

// The flight's frames, from frame 0 until the loop's end; false on a network failure.
bool Flight() {
  const int type = BtlSetupGetGameType();
  platform::logf("krakel: intro %s vcount %d", BtlIntroMotionOf(type).file, vlibGetVcount());
  for (int i = 0;; ++i) {
    ClearHud();
    if (gVoice >= 0 && i == BtlTitleVoiceFrame(type)) {
      // A bank whose file could not be opened plays nothing: the intro stays silent.
      if (vlibSoundBanks[gVoice].resource >= 0 && vlibSoundPlay(gVoice, -1, 0, 0) >= 0)
        platform::logf("krakel: intro voice %s played at frame %d vcount %d", gVoiceName, i, vlibGetVcount());
      else platform::logf("krakel: intro voice %s not played", gVoiceName);
    }
    CustomParts();
    if (i > kTitleFrom) DrawTitle(i);
    BtlBossParticlesFollow();
    if (!Frame()) return false;
    if (BtlIntroEnds(i, type, BtlSetupGetMode(), CirclePressed())) {
      platform::logf("krakel: intro ends at frame %d vcount %d", i, vlibGetVcount());
      return true;
    }
  }
}

bool FadeOut() {
  for (int f = 1; f <= kFadeFrames; ++f) {
    ClearHud();
    Cover(f >= kFadeFrames ? 1.0f : float(f) / float(kFadeFrames));
    if (!Frame()) return false;
  }
  return true;
}

// The flight's camera motion goes and the follow view takes over at its end values.
bool CutToPlay() {
  v3dCamera* camera = Camera();
  if (camera) {
    camera->SetMotion(nullptr);
    KraSetCameraNearFar(camera, BtlSetupGetGameType(), 1);
  }
  if (BtlSetupGetEndFlag()) BtlCameraGet().Update();
  else BtlCameraOpen(camera);
  for (int f = 0; f < kCutFrames; ++f) {
    ClearHud();
    BtlHudUpdate();
    BtlHudDraw();
    Cover(1.0f);
    if (!Frame()) return false;
  }
  return true;
}

v3dModel* LoadStartEffect() {
  vlibSetDataDir(kEffectDir);
  return BtlLoadModel(kStartModel, {kStartMotion});
}

bool FadeIn() {
  for (int f = kFadeFrames - 1; f >= 0; --f) {
    ClearHud();
    BtlHudUpdate();
    BtlHudDraw();
    CustomParts();
    BtlBossParticlesFollow();
    if (f > 0) Cover(float(f) / float(kFadeFrames));
    if (!Frame()) return false;
  }
  return true;
}

// The start effect's model out of the world and released.
void DropEffect(v3dModel* model) {
  if (!model) return;
  if (v3dWorld* world = BtlStageGetWorld()) world->RemoveFrame(model);
  vlibObjectRelease(model);
}

// The intro given up on a network failure: the start effect goes; -1.
int Abandon(v3dModel* effect) {
  DropEffect(effect);
  platform::logf("krakel: intro ends on a network error vcount %d", vlibGetVcount());
  return -1;
}

// False on a network failure; the effect's model is gone either way.
bool StartEffect(v3dModel* model) {
  v3dWorld* world = BtlStageGetWorld();
  if (model) {
    if (model->Control()) model->Control()->Play(0, 0, 0.0f);
    if (world) world->AddFrame(model);
    BtlFaceCamera(model);
  }
  BtlPlaySe(kSeStart);
  const BtlCamValues& at = BtlCameraGet().now;
  platform::logf("krakel: start effect %s vcount %d camera eye %.1f %.1f", model ? "shown" : "missing", vlibGetVcount(),
                 double(at.eyeY), double(at.eyeZ));
  for (int counter = 0; counter <= kStartEnd; counter += 2) {
    ClearHud();
    if (counter == kStartComeBack) {
      BtlCameraComeBack();
    } else {
      BtlCameraUpdate(0);
      BtlFaceCamera(model);
    }
    BtlHudUpdate();
    BtlHudDraw();
    if (!Frame()) {
      DropEffect(model);
      return false;
    }
  }
  DropEffect(model);
  return true;
}

}  // namespace

BtlIntroMotion BtlIntroMotionOf(int t) {
  switch (t) {
    case 0: case 21: return {"man1_cam.qms.qmm", 530};
    case 1: case 17: case 22: return {"man2_cam.qms.qmm", 530};
    case 2: case 15: case 23: return {"man3_cam.qms.qmm", 530};
    case 3: case 16: case 24: return {"man4_cam.qms.qmm", 1130};
    case 4: case 25: return {"man5_cam.qms.qmm", 530};
    case 5: case 6: case 7: case 18: case 26: case 27: case 28: return {"men1_cam.qms.qmm", 470};
    case 8: case 9: case 10: case 19: case 29: case 30: case 31: return {"men2_cam.qms.qmm", 530};
    case 11: case 12: case 13: case 20: case 32: case 33: case 34: return {"men3_cam.qms.qmm", 530};
    case kBoss: return {"men4_cam.qms.qmm", 530};
    default: return {"ca_kr.qms.qmm", 300};
  }
}

const char* BtlTitleVoiceOf(int mode, int type) {
  static const char* const kStory[10] = {"bmse195", "bmse196", "bmse197", "bmse198", "bmse199",
                                         "bmse200", "bmse201", "bmse202", "bmse203", "bmse204"};
  if (type == kIntroType) return "bmse206";
  if (mode == kBtlModeStory && type >= 5 && type <= kBoss) return kStory[type - 5];
  return nullptr;
}

int BtlTitleVoiceFrame(int type) { return type == kIntroType ? 20 : 44; }

bool BtlIntroEnds(int frame, int type, int mode, bool circlePressed) {
  if (frame < kNoSkipBefore) return false;
  const bool versus = mode == kBtlModeVersus;
  if (frame > BtlIntroMotionOf(type).frames + (versus ? kTailVersus : kTailOther)) return true;
  return circlePressed && !versus && type != kIntroType && type != kIntroBossType;
}

int BtlTitlePlatesAt(int type, int mode, int frame, BtlTitlePlate out[kBtlTitlePlates]) {
  if (frame <= kTitleFrom || type < 0 || type > kLastTitled || (type == kBoss && mode == kBtlModeVersus)) return 0;
  const int a = frame - kTitleFrom;
  struct Row {
    int banner, x, y, w, h, k, layer;
  };
  // The single plate of stages 0..4 is one row of a shared sheet; stages 5..14 show the stage's
  // first plate, the common plate and the stage's second plate (banners 0, 2 and 1).
  const Row single{0, 124, 116, 232, 40, 7, 1};
  const Row three[3] = {{0, 100, 88, 264, 40, 8, 2}, {2, 16, 136, 448, 40, 14, 1}, {1, 56, 140, 368, 36, 12, 2}};
  const Row* rows = type <= 4 ? &single : three;
  const int n = type <= 4 ? 1 : 3;
  for (int i = 0; i < n; ++i) {
    const Row& r = rows[i];
    const int w = a < kTitleGrowth ? a * r.k : r.w, h = a < kTitleGrowth ? a : r.h;
    const int wide = w < r.w ? w : r.w, high = h < r.h ? h : r.h;
    BtlTitlePlate& p = out[i];
    p.banner = r.banner;
    p.x = float(r.x + (r.w - wide) / 2);
    p.y = float(r.y + (r.h - high) / 2);
    p.w = float(wide);
    p.h = float(high);
    p.layer = r.layer;
    const float top = type <= 4 ? float(41 * type + 1) : 1.0f;
    p.source[0] = 1;
    p.source[1] = top;
    p.source[2] = float(r.w);
    p.source[3] = top + float(r.h);
  }
  return n;
}

namespace {

// Network versus: every console has played its intro before the battle starts.
int HandShake() { return Networked() && BtlNetIntro() != 0 ? -1 : 0; }

// Without the intro: the play planes, and the view moved to its end values comes back to the
// character during the first frames of the battle.
int CutStraight() {
  if (v3dCamera* camera = Camera()) KraSetCameraNearFar(camera, BtlSetupGetGameType(), 1);
  BtlCameraOpen(Camera());
  BtlCameraComeBack();
  return HandShake();
}

}  // namespace

int btl_CameraMotion() {
  if (!gPlayed) return CutStraight();
  LoadVoice();
  const BtlIntroMotion motion = BtlIntroMotionOf(BtlSetupGetGameType());
  if (v3dCamera* camera = Camera()) {
    vlibSetDataDir(kMapDir);
    camera->LoadMotion(motion.file);
    const qmxVector origin = {0, 0, 0, 1}, ahead = {0, 0, 1, 0}, up = {0, 1, 0, 0};
    camera->SetEyeDirection(&origin, &ahead, &up);
    camera->PlayMotion(0, 0, camera->GetMotionLength());
  }
  for (int f = 0; f < kBlackFrames; ++f) {
    ClearHud();
    Cover(1.0f);
    if (!Frame()) return Abandon(nullptr);
  }
  if (v3dCamera* camera = Camera()) {
    camera->SetFieldOfView(kBtlViewAngle);
    camera->SetViewport(0, 0, 480, 272);
  }
  if (!Flight()) return Abandon(nullptr);
  const int type = BtlSetupGetGameType();
  if (type == kIntroType || (BtlSetupGetMode() == kBtlModeStory && type >= 5 && type <= kBoss)) vlibSoundSeStopAll();
  if (!FadeOut() || !CutToPlay()) return Abandon(nullptr);
  v3dModel* effect = LoadStartEffect();
  if (!FadeIn() || HandShake() != 0) return Abandon(effect);
  return StartEffect(effect) ? 0 : Abandon(nullptr);
}

void BtlFaceCamera(v3dModel* model) {
  v3dCamera* camera = Camera();
  if (!model || !camera || !camera->GetViewMatrix()) return;
  qmxMatrix inverse;
  qmxMatrixInverse(&inverse, camera->GetViewMatrix());
  vlibMatrix m{};
  std::memcpy(m.m, &inverse.m[0][0], sizeof m.m);
  model->SetMatrix(m);
}

void BtlIntroInstall() {
  BtlLoopHooks loop = BtlGetLoopHooks();
  loop.introCamera = btl_CameraMotion;
  BtlSetLoopHooks(&loop);
}

void BtlIntroSetPlayed(bool played) { gPlayed = played; }

void BtlIntroRelease() {
  if (gVoice >= 0) vlibSoundReleaseBank(gVoice);
  gVoice = -1;
  gVoiceName = nullptr;
}
