// One battle from its set-up to its end, and the series around it: btl_main, the per-battle
// initialisation, the frame loop with the judge and the pause menu, the end direction with the
// result menu, and the end-of-battle clean-up.
#include "engine/graphics/v2dbase.h"
#include "engine/graphics/v3dcamera.h"
#include "engine/graphics/v3dmodel.h"
#include "engine/graphics/v3dworld.h"
#include "engine/gu/vlibgu.h"
#include "engine/io/vlibfile.h"
#include "engine/system/vlibsystem.h"
#include "games/krakel/battle/btl_action.h"
#include "games/krakel/battle/btl_ante.h"
#include "games/krakel/battle/btl_arc.h"
#include "games/krakel/battle/btl_chara.h"
#include "games/krakel/battle/btl_flow.h"
#include "games/krakel/battle/btl_font.h"
#include "games/krakel/battle/btl_bomb.h"
#include "games/krakel/battle/btl_camera.h"
#include "games/krakel/battle/btl_hooks.h"
#include "games/krakel/battle/btl_intro.h"
#include "games/krakel/battle/btl_item.h"
#include "games/krakel/battle/btl_menu.h"
#include "games/krakel/battle/btl_net.h"
#include "games/krakel/battle/btl_pad.h"
#include "games/krakel/battle/btl_particle.h"
#include "games/krakel/battle/btl_pb.h"
#include "games/krakel/battle/btl_revenant.h"
#include "games/krakel/battle/btl_setup.h"
#include "games/krakel/battle/btl_stage.h"
#include "games/krakel/battle/gamedata.h"
#include "games/krakel/battle/player_status.h"
#include "games/krakel/battle/spr_obj.h"
#include "platform/kernel/log.h"
#include "sound/engine/vxsoundpsp.h"

using vlib::graphics::v2dBase;
using vlib::graphics::v3dCamera;
using vlib::graphics::v3dModel;
using vlib::graphics::v3dWorld;

namespace {

constexpr char kFontDir[] = "disc0:/PSP_GAME/USRDIR/krakel/datasrc/font/";
constexpr int kStartFrames = 30;       // loop counter (2 a frame) at which the start phase ends
constexpr std::uint32_t kObjectsFrom = 17;  // sixtieths of a second on the clock
constexpr int kDirectFrames = 120;     // frames of the end direction
constexpr int kCoverFrames = 120;      // frames of the black plate at the battle's end
constexpr int kLastCoverFrames = 10;
constexpr int kDrawFrames = 60;        // a network draw's banner
constexpr int kFadeFrames = 20;        // the introductory boss battle's fade-out
constexpr int kRetryFrames = 10;       // a retried challenge's pause before it restarts
constexpr int kIntroBossType = 38, kIntroType = 37;
constexpr int kAnteType = 36;
constexpr int kSeDefeat = 1, kSeClear = 2, kSePause = 15, kSeResult = 19;
constexpr int kIntroBossFlagSlot = 1;  // the boss of the introductory battle cannot be hurt

// The end direction's signs, made once the intro has played: stage clear, game over.
struct EndSign {
  const char* model;
  const char* motion;
};
constexpr EndSign kEndSigns[2] = {{"ef_stage.qms.psp.qmr", "ef_stage.qms.qmm"}, {"ef_game.qms.psp.qmr", "ef_game.qms.qmm"}};
v3dModel* gSigns[2] = {};

BtlLoopHooks gHooks{};
btl_menu* gMenu = nullptr;
v3dCamera* gCamera = nullptr;
int gSeriesChara = -1;  // player 0's character in the previous single-player series
int gResultSe = -1;     // the play of the challenge result's sound, to stop it

template <typename... A>
void Call(void (*fn)(A...), A... args) {
  if (fn) fn(args...);
}
int Ask(int (*fn)()) { return fn ? fn() : 0; }

int Mode() { return BtlSetupGetMode(); }
// Network versus with a network object: the consoles run this battle in lock-step.
bool Networked() { return Mode() == kBtlModeVersus && NetIsActive(); }
int Type() { return BtlSetupGetGameType(); }
// The console's own player: its member index in network versus, else slot 0.
int OwnSlot() { return Networked() && NetOwnIndex() > 0 && NetOwnIndex() < kNetMembersMax ? NetOwnIndex() : 0; }

void WorldFrame() {
  if (v3dWorld* world = BtlStageGetWorld()) world->Step();
  else vlibWaitFrame();
}

void ClearHud() {
  if (v2dBase* hud = BtlStageGetLayer()) hud->ClearSprites();
}

void Cover(v2dBase* layer, float alpha) {
  const float black[4] = {0, 0, 0, alpha};
  if (layer) layer->FillRect(black, 0, -1, -1, 482, 274);
}

// A frame drawn while the battle is being set up: black until the battle shows.
void SetupFrame() {
  if (BtlGetPhase() != kPhaseSetup) {
    vlibWaitFrame();
    return;
  }
  ClearHud();
  Cover(BtlStageGetLayer(), 1.0f);
  WorldFrame();
}

// The battle's camera with the set-up's planes; the intro flies it and sets the play planes.
void HoldCamera() {
  v3dWorld* world = BtlStageGetWorld();
  if (!world) return;
  gCamera = new v3dCamera();
  if (!gCamera) return;
  KraSetCameraNearFar(gCamera, Type(), 0);
  world->SetCamera(gCamera);
  BtlCameraGet().Initialize(gCamera);
}

void ReleaseCamera() {
  BtlIntroRelease();
  BtlDebugCameraOff();
  BtlBossParticlesRemove();
  if (!gCamera) return;
  if (v3dWorld* world = BtlStageGetWorld()) world->SetCamera(nullptr);
  vlibObjectRelease(gCamera);
  gCamera = nullptr;
  BtlCameraGet().camera = nullptr;
}

void StopBattle() {
  BtlSetEntryLock(1);
  Call(gHooks.pbStop);
  Call(gHooks.bombStopAll);
  Call(gHooks.itemStopAll);
}

void ClearBattleEffects() {
  BtlPsClearSkills(0);
  Call(gHooks.messageRemoveAll);
  Call(gHooks.bombRemoveAll);
  Call(gHooks.fireRemoveAll);
}

// Neither in play, out nor a revenant leaving: a death or an exit still running.
bool BetweenStates(int slot) {
  const int s = BtlPsGetState(slot);
  return s != kPsInPlay && s != kPsOut && s != 5;
}
bool Gone(int slot) { return BtlSetupGetKind(slot) == 0 || BtlPsGetState(slot) == kPsOut; }

// 1 when player 0 is out, 2 when no opponent is left, 0 otherwise.
int Sides() {
  if (Gone(0)) return 1;
  const int opponents = Ask(gHooks.enemyCount);
  for (int slot = 1; slot <= opponents; ++slot)
    if (!Gone(slot)) return 0;
  return 2;
}

void OpenGoal() {
  if (BtlGetFreeze() == 0) BtlSetFreeze(1);
}

void JudgeRunning() {
  const int mode = Mode(), type = Type();
  if (BtlGetFreeze() == 4) {
    if (mode == kBtlModeStory && type == 5) {
      BtlPsSetItem(0, kItemSpeedUp, BtlGetSavedSpeed());
      BtlPsSetItem(0, kItemSpeedDown, 0);
    }
    BtlPsKeepItems();
    StopBattle();
    BtlSetPhase(kPhaseJudgeWait, kResultCleared);
    return;
  }
  if (BtlGetTimeLimit() && BtlGetElapsed() >= BtlGetTimeLimit()) {
    StopBattle();
    BtlSetPhase(kPhaseJudgeWait, kResultLost);
    vlibSetFrameFeedback(0, -4, -4, 8, 8);  // a boss's screen shake ends with the time
    ClearBattleEffects();
    return;
  }
  if (BetweenStates(0)) return;
  const int sides = Sides();
  if (sides == 1) {
    StopBattle();
    BtlSetPhase(kPhaseJudgeWait, kResultLost);
    ClearBattleEffects();
  } else if (sides == 2) {
    if (mode == kBtlModeStory || type == 14) OpenGoal();
  } else if ((mode == kBtlModeChallenge && type != 14) || (mode == kBtlModeStory && type == kIntroType)) {
    OpenGoal();  // the exit is open from the start: the player has to reach it
  }
}

bool FieldBusy() { return Ask(gHooks.fireCount) || Ask(gHooks.softBreaking) || Ask(gHooks.pbCountActive); }

void JudgeSettling() {
  if (BetweenStates(0) || FieldBusy()) return;
  BtlStageClearSignal();
  BtlSetPhaseOnly(kPhaseEnded);
}

// Network versus: the players of slots 0..4 that take part.
constexpr int kVersusSlots = 5;
bool Present(int slot) { return BtlSetupGetKind(slot) != 0; }

bool AnyBetweenStates() {
  for (int slot = 0; slot < kVersusSlots; ++slot)
    if (Present(slot) && BetweenStates(slot)) return true;
  return false;
}

// Sides still in the battle: teams with a player neither out nor leaving, or such players.
int VersusSides() {
  const bool teams = BtlSetupGetTeamBattle() != 0;
  bool team[2] = {false, false};
  int players = 0;
  for (int slot = 0; slot < kVersusSlots; ++slot) {
    if (!Present(slot)) continue;
    const int s = BtlPsGetState(slot);
    if (teams && s != kPsOut && s != 5) team[BtlSetupGetTeam(slot)] = true;
    if (!teams && s != kPsOut) ++players;
  }
  return teams ? int(team[0]) + int(team[1]) : players;
}

// Every present player still in play wins; the last of them is the last winner.
void StoreWinners() {
  int w[kVersusSlots] = {};
  for (int slot = 0; slot < kVersusSlots; ++slot) {
    if (!Present(slot) || BtlPsGetState(slot) != kPsInPlay) continue;
    w[slot] = 1;
    BtlSetLastWinner(slot);
  }
  BtlSetupSetWinners(w[0], w[1], w[2], w[3], w[4]);
}

void JudgeVersusRunning() {
  if (BtlGetTimeLimit() && BtlGetElapsed() >= BtlGetTimeLimit()) {
    BtlSetPhase(kPhaseTimeUp, kResultDraw);
    StopBattle();
    return;
  }
  if (BtlGetFreeze() == 4) {
    BtlSetPhaseOnly(kPhaseJudgeWait);
    return;
  }
  if (BtlGetFreeze() > 0 || AnyBetweenStates() || VersusSides() > 1) return;
  Call(gHooks.revenantKillAll);
  StopBattle();
  BtlSetPhaseOnly(kPhaseJudgeWait);
}

void EndVersus(int phase, int result) {
  BtlSetPhase(phase, result);
  BtlSetPhaseOnly(kPhaseEnded);
}

void JudgeVersusSettling() {
  if (AnyBetweenStates() || FieldBusy()) return;
  const bool sideLeft = VersusSides() > 0;
  switch (BtlGetFreeze()) {
    case 0:
      if (!sideLeft) {
        BtlSetupSetWinners(0, 0, 0, 0, 0);
        EndVersus(kPhaseDraw, kResultDraw);
        return;
      }
      StoreWinners();
      BtlSetFreeze(1);  // the winners' clear pose follows
      BtlPsMarkEnd();
      return;
    case 1:
      BtlSetFreeze(2);
      return;
    case 4:
      if (sideLeft) {
        EndVersus(kPhaseDecided, kResultLost);
      } else {
        StoreWinners();
        EndVersus(kPhaseDraw, kResultDraw);
      }
      return;
    default:
      return;
  }
}

constexpr int kBannerStep = 12;          // pixels a frame
constexpr int kHurryStartX = 490, kHurryEndX = -190;
constexpr int kTimeUpStartY = 281, kTimeUpY = 121;
constexpr int kTimeUpSettleFrames = 15;

void StartPressureBlocks(int margin) {
  int pattern = 0, alternate = 0;
  switch (BtlSetupGetPbRule()) {
    case 1: alternate = 1; break;
    case 2:
      pattern = RandRange(0, 3);
      alternate = pattern != 3;
      break;
    default: break;
  }
  Call(gHooks.pbStart, margin, pattern, alternate);
}

void TimeUpBanner() {
  BtlBanners& banners = BtlGetBanners();
  if (BtlGetPhase() == kPhaseTimeUp) {
    banners.timeUp = true;
    banners.timeUpY = kTimeUpStartY;
    banners.settle = 0;
    BtlSetPhaseOnly(kPhaseTimeUpWait);
    return;
  }
  if (BtlGetPhase() != kPhaseTimeUpWait) return;
  if (banners.timeUpY - kBannerStep >= kTimeUpY) {
    banners.timeUpY -= kBannerStep;
    return;
  }
  banners.timeUpY = kTimeUpY;
  if (++banners.settle < kTimeUpSettleFrames) return;
  platform::logf("krakel: time-up banner at y %d, the characters crushed", banners.timeUpY);
  BtlSetPhaseOnly(kPhaseJudgeWait);
  // Crushed, nobody is left in play unless a winner remains: the judge then calls a draw.
  for (int slot = 0; slot < kVersusSlots; ++slot) Call(gHooks.charaCrush, slot);
}

// Runs an opened menu until it has finished; `onFinished` answers whether it stays open (the
// save of the result menu). The decided item, -1 when cancelled or when the engine ends the loop.
template <typename OnFinished>
int RunMenu(int kind, bool drawHud, OnFinished onFinished) {
  gMenu->Open(kind);
  int item = -1;
  while (!vlibGetLoopExit()) {
    if (drawHud) ClearHud();
    Call(gHooks.customPartsUpdate);
    if (!gMenu->Update()) {
      item = gMenu->GetDecidedItem();
      if (!onFinished(item)) break;
      gMenu->phase = 1;  // back to input at once, without fading in
    }
    if (drawHud) BtlHudDraw();
    gMenu->Draw();
    WorldFrame();
  }
  gMenu->Close();
  return item;
}

int BtlPauseMenu() {
  const int item = RunMenu(kBtlMenuPause, false, [](int) { return false; });
  BtlPsCountHoldA(0);
  return item;
}

void CheckPause() {
  if (BtlGetFreeze() >= 2 || Mode() == kBtlModeVersus || BtlGetPhase() == kPhaseJudgeWait) return;
  if (!(BtlPadGetLocal() & BPAD_START)) return;
  BtlPlaySe(kSePause);
  const int answer = BtlPauseMenu();
  if (answer != kPauseGiveUp && answer != kPauseRetry) return;
  StopBattle();
  ClearBattleEffects();
  if (answer == kPauseGiveUp) {
    BtlSetPhase(kPhaseJudgeWait, kResultLost);
    BtlSetGiveUp(1);
    return;
  }
  BtlSetRetry(1);
  BtlSetPhaseOnly(kPhaseJudgeWait);
  if (Mode() == kBtlModeChallenge) vlibSoundBgmStop();
}

void RunObjects(int frame) {
  BtlGatherPads(Networked() ? NetGetMemberCount() : 0);
  if (Networked()) BtlNetTraceFrame(std::uint32_t(frame));
  const int phase = BtlGetPhase();
  if ((phase == kPhaseRun || phase == kPhaseJudgeWait || phase == kPhaseTimeUp) && gHooks.sprObjStep)
    SprObjForEach(gHooks.sprObjStep);
  Call(gHooks.fireUpdate);
  Call(gHooks.softUpdate);
  Call(gHooks.itemUpdate);
  Call(gHooks.messageUpdate);
  Call(gHooks.pbDrive);
  Call(gHooks.npcDrive);
  if (Mode() == kBtlModeVersus) BtlTimeEffects();
  BtlStageUpdateGimmicks();
}

bool AllFirstCleared(int chara) {
  for (int stage = 0; stage <= 4; ++stage)
    if (!GameDataIsStageClear(stage, chara)) return false;
  return true;
}

// A challenge sequence completed: the time bonus counts for the record but not for the score
// the next battle would carry. Menu kind 3.
void RecordChallenge() {
  gResultSe = BtlPlaySe(kSeResult);
  const std::int32_t bonus = BtlTimeBonus(BtlGetTimeLimit(), BtlGetElapsed());
  const std::int32_t score = BtlSetupGetScore();
  BtlSetupSetTimeBonus(bonus);
  BtlSetupAddScore(bonus);
  BtlSetupSetRank(BtlSetupGetScore());
  GameDataRecordResult(kBtlModeChallenge, Type(), BtlSetupGetScore(), std::int32_t(BtlGetTimeLeft()),
                       BtlSetupGetChara(0), BtlSetupGetRank());
  BtlSetupSetScore(score);
}

// A cleared single battle: parts, clear bit and record. -1 when the result menu is shown, else
// the result without a menu.
int RewardClear() {
  const int type = Type(), chara = BtlSetupGetChara(0), mode = Mode();
  for (int i = 0; i < BtlGetWonPartCount() && BtlGetWonPart(i) != 0; ++i) GameDataAddCustomParts(BtlGetWonPart(i) - 1);
  const bool bossFirst = type == 14 && !GameDataIsStageClear(type, chara);
  if (bossFirst) GameDataAddCustomParts(5);
  const bool allBefore = type <= 4 && AllFirstCleared(chara);
  GameDataSetStageClear(type, chara);
  if (mode == kBtlModeStory || mode == kBtlModeChallenge) {
    GameDataRecordResult(mode, type, BtlSetupGetScore(), std::int32_t(BtlGetTimeLeft()), chara, BtlSetupGetRank());
    BtlSetupSetScore(0);
  }
  const bool allNow = type <= 4 && !allBefore && AllFirstCleared(chara);
  return allNow || bossFirst ? 0 : -1;
}

void FadeOut() {
  auto* layer = new v2dBase();
  v3dWorld* world = BtlStageGetWorld();
  if (layer && world) world->AddFrame(layer);
  for (int f = 1; f <= kFadeFrames; ++f) {
    if (layer) layer->ClearSprites();
    Cover(layer, f * 0.1f > 1.0f ? 1.0f : f * 0.1f);
    WorldFrame();
  }
  if (layer && world) world->RemoveFrame(layer);
  if (layer) vlibObjectRelease(layer);
}

int ResultMenu(int kind, bool cleared) {
  const int mode = Mode();
  const int item = RunMenu(kind, true, [&](int decided) {
    const bool save = cleared ? decided == 3 : mode == kBtlModeStory && decided == 1;
    if (save) {
      Call(gHooks.saveBattle);
      return true;
    }
    if (!cleared && mode == kBtlModeChallenge) {
      BtlPsClearGlobals();
      if (gResultSe >= 0) vlibSoundStopSlot(gResultSe);
    }
    return false;
  });
  return BtlResultOfMenu(cleared, mode, item);
}

// The signs load while the battle runs, so that no frame of the battle waits for them.
void MakeSigns() {
  vlibSetDataDir(kFontDir);
  for (int i = 0; i < 2; ++i) {
    gSigns[i] = new v3dModel(kEndSigns[i].model);
    if (gSigns[i]) gSigns[i]->LoadMotion(kEndSigns[i].motion, 0);
  }
}

// A sign that is still loading is waited for; one the disc lacks is logged and dropped, and the
// direction then runs over the bare field.
v3dModel* LoadedSign(int i) {
  v3dModel*& sign = gSigns[i];
  while (sign && sign->GetLoadStatus() == 2) WorldFrame();
  if (sign && (sign->GetLoadStatus() == 1 || !sign->HasContent())) {
    platform::logf("krakel: no model %s", kEndSigns[i].model);
    BtlDropModel(sign);
  }
  return sign;
}

void ReleaseSigns() {
  for (v3dModel*& sign : gSigns) BtlDropModel(sign);
}

// The stage-clear or game-over sign in front of the camera with its sound, for the direction's
// frames; then out of the world again.
void ShowSign(bool cleared) {
  v3dModel* sign = LoadedSign(cleared ? 0 : 1);
  v3dWorld* world = BtlStageGetWorld();
  if (sign) {
    if (sign->Control()) sign->Control()->Play(0, 0, 0.0f);
    if (world) world->AddFrame(sign);
    BtlFaceCamera(sign);
  }
  BtlPlaySe(cleared ? kSeClear : kSeDefeat);
  platform::logf("krakel: end sign %s %s vcount %d", cleared ? "stage clear" : "game over", sign ? "shown" : "missing",
                 vlibGetVcount());
  for (int f = 0; f < kDirectFrames; ++f) {
    Call(gHooks.customPartsUpdate);
    WorldFrame();
  }
  if (sign && world) world->RemoveFrame(sign);
  platform::logf("krakel: end sign removed vcount %d", vlibGetVcount());
}

int EndDirect() {
  const int type = Type(), mode = Mode();
  const bool cleared = BtlGetResult() == kResultCleared;
  if (!BtlGetGiveUp() && type == kIntroBossType) {
    FadeOut();
    return 0;
  }
  vlibSoundBgmStop();
  vlibSetDataDir(kFontDir);
  ShowSign(cleared);
  if (BtlGetGiveUp() && mode != kBtlModeChallenge) return type == kIntroType ? 1 : 0;
  gResultSe = -1;
  if (cleared && mode == kBtlModeChallenge) {
    if (type != 17 && type != 20 && !(type == 14 && BtlSetupGetChara(0) == 9)) return 0;
    RecordChallenge();
    return ResultMenu(kBtlMenuChallenge, true);
  }
  if (cleared) {
    if (type == kIntroType) return 0;
    const int noMenu = RewardClear();
    return noMenu >= 0 ? noMenu : ResultMenu(kBtlMenuCleared, true);
  }
  if (type == kIntroType) return 1;
  if (mode != kBtlModeChallenge) return ResultMenu(kBtlMenuLost, false);
  gResultSe = BtlPlaySe(kSeResult);
  BtlSetupSetRank(BtlSetupGetScore());
  BtlSetupSetTimeBonus(0);
  return ResultMenu(kBtlMenuChallenge, false);
}

// The end of a network battle: the draw's frames, then every console agrees the battle is over.
int EndNetBattle() {
  if (BtlGetResult() == kResultDraw)
    for (int f = 0; f < kDrawFrames; ++f) WorldFrame();
  BtlNetSendOn();
  return BattleNetSetflag() == 0 ? 1 : -1;
}

void BtlLoopEnd() {
  vlibSoundBgmStop();
  vlibSoundSeStopAll();
  BtlHudRelease();
  for (int f = 0; f < kCoverFrames; ++f) {
    ClearHud();
    Cover(BtlStageGetLayer(), 1.0f);
    WorldFrame();
  }
  BtlReleaseMusic();
  BtlReleaseSe();
  if (Networked()) BtlNetGameEnd();
  auto* layer = new v2dBase();
  v3dWorld* world = BtlStageGetWorld();
  if (layer && world) world->AddFrame(layer);
  for (int f = 0; f < kLastCoverFrames; ++f) {
    if (layer) layer->ClearSprites();
    Cover(layer, 1.0f);
    WorldFrame();
  }
  if (layer && world) world->RemoveFrame(layer);
  if (layer) vlibObjectRelease(layer);
  ReleaseSigns();
}

}  // namespace

void BtlWorldFrame() { WorldFrame(); }

void BtlLoopFrame(int& counter) {
  ClearHud();
  if (BtlGetElapsed() >= kObjectsFrom) RunObjects(counter / 2);
  if (BtlGetFreeze() <= 1 && BtlGetPhase() == kPhaseRun) BtlAdvanceClock();
  counter += 2;
  if (BtlGetPhase() == kPhaseStart && counter == kStartFrames) BtlSetPhaseOnly(kPhaseRun);
  judge();
  Call(gHooks.cameraUpdate, 0);
  if (Type() == kAnteType) BtlDebugCameraFrame();
  CheckPause();
  BtlBossParticlesFollow();
  Call(gHooks.customPartsUpdate);
  BtlHudUpdate();
  BtlHudDraw();
  if (Mode() == kBtlModeVersus && Type() != kAnteType) BtlRvDrawFrame();
  BtlHudDrawBanners(BtlStageGetLayer(), BtlGetBanners());
  WorldFrame();
  if (Networked()) NetUpdate();
}

namespace {

int btlloop() {
  Call(gHooks.entryProc);
  if (Type() == kAnteType) {
    const int ante = btl_AntiLoop();
    BtlLoopEnd();
    return ante == -1 ? -1 : 1;
  }
  if ((gHooks.introCamera && gHooks.introCamera() == -1) || (Networked() && ChangeGameMode())) {
    BtlLoopEnd();
    return -1;
  }
  // After the intro, whose start effect would otherwise wait behind them; network battles end
  // without the direction.
  if (!Networked()) MakeSigns();
  BtlSetPhaseOnly(kPhaseStart);
  BtlSetLastWinner(-1);
  int counter = 0;  // 2 a frame
  bool netFailed = false;
  while (BtlGetPhase() != kPhaseEnded) {
    if (Networked() && !netFailed && Battle_NetLoop() != 0) {
      StopBattle();
      if (BtlGetElapsed() < kObjectsFrom) {
        BtlLoopEnd();
        return -1;
      }
      // The battle winds down through the judge without waiting for the peers any more.
      netFailed = true;
      BtlSetPhase(kPhaseJudgeWait, kResultLost);
      BtlSetGiveUp(1);
    }
    BtlLoopFrame(counter);
  }
  int result = kBtlRetry;
  if (Networked()) {
    result = netFailed ? -1 : EndNetBattle();
  } else if (BtlGetRetry()) {
    if (Mode() == kBtlModeChallenge)
      for (int f = 0; f < kRetryFrames; ++f) WorldFrame();
  } else {
    result = EndDirect();
    ClearHud();
  }
  BtlLoopEnd();
  return result;
}

void BattleInit() {
  ClearHud();
  BtlSetOwnSlot(OwnSlot());
  BtlClearWonParts();
  SetBattleTime();
  if (Type() == kIntroBossType) {
    BtlSetTimeLimit(3600);
    BtlPsSetInvulnerable(kIntroBossFlagSlot, 1);
  }
  if (Mode() == kBtlModeStory && (Type() == 5 || Type() == kIntroType)) BtlSetSavedSpeed(BtlPsGetItem(0, kItemSpeedUp));
  BtlHudInit();
  HoldCamera();
}

// Before anything is loaded the consoles agree on the seed and the custom parts (the ante battle
// keeps the parts of the battle before it).
int NetExchange(int gameType) {
  if (!NetIsActive()) return 0;
  if (BattleNetSetRand() != 0) return -1;
  return gameType == kAnteType ? 0 : BattleNetSetCustom();
}

void InstallStageSteps() {
  BtlCharaInstall();
  BtlBombInstall();
  BtlItemInstall();
  BtlActionInstall();
  BtlCameraInstall();
  BtlIntroInstall();
  BtlFontInstall();
  BtlPbInstall();
  BtlRevenantInstall();
  BtlStageSteps steps = BtlStageGetSteps();
  steps.setupFrame = SetupFrame;
  steps.netExchange = NetExchange;
  steps.isRetry = BtlGetRetry;
  BtlStageSetSteps(&steps);
}

// Step of a battle: set-up, loop, release. The loop's result; `setup` the set-up's answer.
int RunBattle(int& setup) {
  BtlSetPhase(kPhaseSetup, kResultNone);
  BtlSetOwnSlot(OwnSlot());
  setup = BtlStageInit(Type());
  if (setup != 0) return Mode() == kBtlModeVersus ? -1 : 0;
  BtlSetPhaseOnly(kPhaseInit);
  gMenu = new btl_menu(BtlStageGetWorld());
  SetupFrame();
  BtlHudCreate(gMenu);
  BtlSetRetry(0);
  BattleInit();
  const int result = btlloop();
  if (result == kBtlRetry) BtlSetRetry(1);
  BtlHudRelease();
  delete gMenu;
  gMenu = nullptr;
  ReleaseCamera();
  return result;
}

void StartSeries() {
  BtlSetRetry(0);
  BtlSetGiveUp(0);
  BtlSetFreeze(0);
  BtlSetupSetEndFlag(0);
  const int chara = BtlSetupGetChara(0);
  if (Mode() == kBtlModeChallenge || (Mode() == kBtlModeStory && chara != gSeriesChara)) BtlPsClearGlobals();
  if (Mode() == kBtlModeStory) gSeriesChara = chara;
  BtlSetupSetScore(0);
  BtlClearPlayerCustom();
}

}  // namespace

void judge() {
  const bool versus = Mode() == kBtlModeVersus;
  if (BtlGetPhase() == kPhaseRun) versus ? JudgeVersusRunning() : JudgeRunning();
  else if (BtlGetPhase() == kPhaseJudgeWait) versus ? JudgeVersusSettling() : JudgeSettling();
}

void BtlTimeEffects() {
  BtlBanners& banners = BtlGetBanners();
  const std::uint32_t limit = BtlGetTimeLimit(), elapsed = BtlGetElapsed();
  if (limit) {
    const std::uint32_t hurry = limit <= 3600 ? 2460 : 3660, blocks = limit <= 3600 ? 2360 : 3560;
    if (elapsed + hurry == limit) {
      banners.hurry = true;
      banners.hurryX = kHurryStartX;
      Call(gHooks.revenantOnTimeUp);
      BtlSetPressureTime();
      platform::logf("krakel: hurry-up at %u state %08x", unsigned(elapsed), unsigned(BtlGetStateWord()));
    } else if (elapsed + hurry > limit && banners.hurry) {
      banners.hurryX = banners.hurryX - kBannerStep > kHurryEndX ? banners.hurryX - kBannerStep : kHurryEndX;
    }
    if (elapsed + blocks == limit) StartPressureBlocks(int(blocks));
  }
  TimeUpBanner();
}



void BtlSetLoopHooks(const BtlLoopHooks* hooks) { gHooks = hooks ? *hooks : BtlLoopHooks{}; }
const BtlLoopHooks& BtlGetLoopHooks() { return gHooks; }

int btl_main() {
  InstallStageSteps();
  StartSeries();
  int result = 0;
  for (;;) {
    int setup = 0;
    result = RunBattle(setup);
    BtlSeriesBattle battle{Mode(), Type(), BtlSetupGetChara(0), result, BtlGetResult() == kResultCleared,
                           BtlGetRetry() != 0, BtlGetTimeLimit(), BtlGetElapsed(), BtlSetupGetScore()};
    BtlStageTerm();
    if (setup != 0) {
      // A battle that could not be set up is not tried again.
      BtlArcUnloadAll();
      break;
    }
    const BtlSeriesStep next = BtlSeriesNext(battle);
    if (next.clearKeptItems || next.clearCounters) BtlPsClearGlobals();
    if (next.unloadArchives) BtlArcUnloadAll();
    if (!next.next) break;
    BtlSetupSetGameType(next.gameType);
    BtlSetupSetChara(0, next.chara);
    BtlInitGlobals();
    BtlSetRetry(1);
    BtlSetupSetScore(0);
    if (Mode() == kBtlModeChallenge) {
      BtlSetTimeLimit(next.carriedClock);
      BtlSetupSetScore(next.carriedScore);
    }
  }
  if (Type() == kIntroBossType) SetFirstDirectDone();
  ChallengeItemRecord[0] = 0;  // the item select's choice was for this series
  BtlClearPlayerCustom();
  platform::logf("krakel: btl_main %d", result);
  return result;
}
