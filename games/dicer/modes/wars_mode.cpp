// The WARS mode: on one console one human against computer players in slots 1 .. count-1; between
// consoles (net/wars_link.*) one human per linked console and computer players in the free slots up
// to the count, every round in lock-step. The mode record and its slots, the menu (the player
// count, then START, SPEED, EXIT), the round start with its intro and ready countdown, play with
// the attacks, lives and knock-downs, the round's end through the shared end sequence, the score
// screen, and the match winner's screen that returns to the WARS menu. Attacks, crushes, heals,
// knock-downs, round ends and each play frame's digest are logged for the host.
#include "games/dicer/modes/wars_mode.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "engine/kit/kitsheet.h"
#include "engine/system/vlibdebug.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/battle/com.h"
#include "games/dicer/field/field.h"
#include "games/dicer/net/link.h"
#include "games/dicer/net/mtpad.h"
#include "games/dicer/net/wars_link.h"
#include "games/dicer/play/effects.h"
#include "games/dicer/play/end_effects.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/play/scene.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/wars/shots.h"
#include "platform/kernel/log.h"

WarsFlow warsFlow;

namespace {

WarsFlow& flow = warsFlow;
WarsRound& wr = warsRound;

const char kMsgCount[] = "\x95\xfb\x8c\xfc\x83L\x81[\x8d\xb6\x89" "E\x82\xc5\x90l\x90\x94\x82\xf0\x91I\x82\xd1\x81" "A<I0>\x83{\x83^\x83\x93\x82\xc5\x8c\x88\x92\xe8\x82\xb5\x82\xdc\x82\xb7\x81" "B";
const char kMsgStart[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x83X\x83^\x81[\x83g\x82\xb5\x82\xdc\x82\xb7\x81" "B";
const char kMsgSpeed[] = "\x95\xfb\x8c\xfc\x83L\x81[\x8d\xb6\x89" "E\x82\xc5\x83X\x83s\x81[\x83h\x82\xf0\x95\xcf\x8dX\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B";
const char kMsgExit[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x83\x81\x83" "C\x83\x93\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B";
const char kMsgNext[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x8e\x9f\x82\xd6\x90i\x82\xdd\x82\xdc\x82\xb7\x81" "B";
const char kMsgMenu[] = "\x83" "E\x83H\x81[\x83Y\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B";

constexpr int kSpeedTable[] = {92, 108, 124, 140, 164, 198, 240};  // world units per frame
constexpr int kMenuInputFrame = 14;        // frames: the menu has slid in
constexpr int kCountdownCueAt = 30;        // frames left
constexpr int kTuneSub = 2, kTuneRound = 8, kTuneCelebrate = 12, kTuneMatch = 13;
constexpr int kCelebrateFrame = 30, kResultInputFrame = 31, kScoreRiseFrame = 15, kScoreInputFrame = 45;  // phase frames
constexpr float kIntroHeight = -1000.0f, kIntroDrop = 160.0f;  // world units, per countdown frame
constexpr int kIntroFallUntil = 135;       // countdown frames
constexpr int kComFallFrom = 134;          // countdown frames
constexpr int kBurstPieces = 50;
constexpr float kOutOfSight = -11080.0f;   // world units
constexpr float kPi = 3.14159265f;
constexpr float kWinnerTilt = 0.261799f;   // radians
constexpr int kMotionMatchWinner = 18, kMotionMatchOthers = 19, kMatchCameraMove = 22;
// The match screen: fireworks (end effect 2), or stardust (4) when the runner-up came within a win;
// frames of its fanfare, burst and cheers (the cheer at 120 in every other 1,800).
constexpr int kMatchEffectClear = 2, kMatchEffectClose = 4;
constexpr int kMatchFanfareFrame = 10, kMatchBurstFrame = 60, kMatchCheerFrame = 120, kMatchCheerHalf = 1800;
// The round winner's dance by 90-frame steps; 7 stands for the slot's own pose.
constexpr int kDance[10] = {13, 7, 13, 7, 13, 13, 13, 13, 12, 12};
constexpr int kDanceStep = 90;             // frames

const char* const kMenuMessages[3] = {kMsgStart, kMsgSpeed, kMsgExit};

void LeaveForMainMenu() {
  sePlay(1);
  nextModeKind = kModeMenu;
  MODEchange();
}

void ReleaseEffects() {
  CellEffectReleaseAll();
  SmokeEffectReleaseAll();
  HappyOneEffectReleaseAll();
}

// ---- Field hooks and the host log ---------------------------------------------------------------

}  // namespace

void WarsAttackHooksConnect() {
  fieldHooks.attackSend = [](int die, int value, int p, int spared) { WRattackSend(die, value, p, spared); };
  fieldHooks.attackFromDie = WRattackFromDie;
  fieldHooks.groupKeep = WRgroupKeep;
  fieldHooks.heal = WRheal;
  fieldHooks.pendingLife = [](int p) { return p >= 0 && p < kWarsSlots ? wr.pending[p] : 0; };
  // The die that crushed a walker stands in the walker's cell.
  fieldHooks.crushWars = [](int walker, int mover) {
    ComCrushNoteWars(mover, walker);
    WRcrushDamage(CellAt(walkers[walker].cellX, walkers[walker].cellY).die, walker);
  };
  warsHooks.shotStart = AttackFlyStart;
  shotHooks.project = kitProjectToScreen;
  shotHooks.cue = [](int cue) { sePlay(cue); };
  shotHooks.land = WRshotLands;
  hudMode.attackFlyDraw = WRshotsDraw;
}

void WarsAttackHooksDisconnect() {
  fieldHooks.attackSend = nullptr;
  fieldHooks.attackFromDie = nullptr;
  fieldHooks.groupKeep = nullptr;
  fieldHooks.heal = nullptr;
  fieldHooks.pendingLife = nullptr;
  fieldHooks.crushWars = nullptr;
  warsHooks.shotStart = nullptr;
  shotHooks = ShotHooks{};
  hudMode.attackFlyDraw = nullptr;
}

namespace {

void ConnectHooks() {
  WarsAttackHooksConnect();
  // The life step and the shots run with the walkers, once a play frame, so that they never run
  // while paused.
  fieldHooks.lifeStep = [] {
    WRlifeStep(flow.frames);
    AttackFlyUpdate();
    WRknockDownFlight(false);
  };
  fieldHooks.placeStartDice = WRplaceStartDice;
  fieldHooks.placeWalker = WRplaceWalker;
  ComConnectHooks();
  warsHooks.attack = [](int attacker, int target, int damage) {
    platform::logf("dicer: wars attack %d receiver %d damage %d", attacker, target, damage);
  };
  warsHooks.crush = [](int victim, int damage) { platform::logf("dicer: wars crush %d damage %d", victim, damage); };
  warsHooks.heal = [](int p) { platform::logf("dicer: wars heal %d", p); };
  warsHooks.knockDown = [](int p) {
    sePlayAt(21, p);
    platform::logf("dicer: wars knock-down %d frame %d", p, flow.frames);
  };
  warsHooks.popup = [](int p, int life) { PlayerPopupStart(p, life, 0); };
  endHooks.winner = [] { return WRroundWinner() == kNoWalker ? kNoWinner : WRroundWinner(); };
  hudMode.warsTimeLimit = kWarsTimeLimit;
  hudMode.warsStatusDraw = [] { DrawLifeGauges(WRroundWinner(), 400, 200); };
}

void DisconnectHooks() {
  WarsAttackHooksDisconnect();
  fieldHooks.lifeStep = nullptr;
  fieldHooks.placeStartDice = nullptr;
  fieldHooks.placeWalker = nullptr;
  warsHooks = WarsHooks{};
  endHooks.winner = nullptr;
  hudMode.warsStatusDraw = nullptr;
}

// ---- Menu -------------------------------------------------------------------------------------

void SubMenuInit() {
  modeRecords[kModeWars].overlay = WRaddPrintMenu;
  sceneMask = 0;
  SetPlayState(kPlayMenus);
  flow.cursor = kWarsCursorStart;
  flow.menuFrames = flow.countdown = flow.rounds = flow.exitFade = 0;
  flow.introShown = false;
  std::fill(std::begin(wr.wins), std::end(wr.wins), 0);
  for (int& kind : wr.kinds)
    if (kind == kWarsCom) kind = kWarsNobody;
  for (WalkerRecord& w : walkers) w.position[1] = kOutOfSight;
  HudHide();
  bgmPlay(kTuneSub);
  platform::logf("dicer: wars sub-menu rounds %d", flow.rounds);
  if (WarsLinked() && !WarsLinkMenuInit()) return;
  MessageSet("", flow.countScreen ? kMsgCount : kMsgStart);
}

int PadDirection(std::uint32_t pressed) { return (pressed & kPadRight) ? 1 : (pressed & kPadLeft) ? -1 : 0; }

void CountScreenStep(std::uint32_t pressed) {
  const int count = std::clamp(wr.playerCount + PadDirection(pressed), kWarsMinPlayers, kWarsSlots);
  if (count != wr.playerCount) sePlay(74);
  wr.playerCount = count;
  if (pressed & kPadCircle) {
    sePlay(0);
    flow.countScreen = false;
    MessageSet("", kMenuMessages[flow.cursor]);
  } else if (pressed & kPadCross) {
    LeaveForMainMenu();
  }
}

void ItemStep(std::uint32_t pressed) {
  if (flow.cursor == kWarsCursorSpeed) {
    const int level = std::clamp(wr.speedLevel + PadDirection(pressed), 0, kWarsSpeedLevels - 1);
    if (level != wr.speedLevel) sePlay(4);
    wr.speedLevel = level;
  }
  if (!(pressed & kPadCircle)) return;
  if (flow.cursor == kWarsCursorStart) {
    sePlay(0);
    gameState = kStateRoundStart;
  } else if (flow.cursor == kWarsCursorExit) {
    LeaveForMainMenu();
  }
}

void SubMenuStep() {
  ++flow.menuFrames;
  if (flow.menuFrames < kMenuInputFrame) return;
  const std::uint32_t pressed = playerPads[0].pressed;
  if (WarsLinked()) return WarsLinkMenuStep(pressed);
  if (flow.countScreen) return CountScreenStep(pressed);
  const int before = flow.cursor;
  ItemStep(pressed);
  if (gameState != kStateSubMenu || modeKind != kModeWars) return;
  if (pressed & kPadCross) return LeaveForMainMenu();
  if (pressed & kPadUp) flow.cursor = (flow.cursor + 2) % 3;
  if (pressed & kPadDown) flow.cursor = (flow.cursor + 1) % 3;
  if (flow.cursor == before) return;
  sePlay(3);
  MessageSet("", kMenuMessages[flow.cursor]);
}

// ---- Round ------------------------------------------------------------------------------------

void KindsForOneConsole() {
  for (int i = 1; i < kWarsSlots; ++i)
    if (wr.kinds[i] == kWarsNobody && i < WarsPlayerCount()) wr.kinds[i] = kWarsCom;
}

void RoundStart() {
  if (WarsLinked() && !WarsLinkRoundStart(playerPads[0].pressed, flow.rounds)) return;
  bgmStop();
  if (WarsLinked()) WarsLinkKinds(wr.kinds, WarsPlayerCount());
  else KindsForOneConsole();
  ReleaseEffects();
  modeRecords[kModeWars].walkerSpeed = kSpeedTable[std::clamp(wr.speedLevel, 0, kWarsSpeedLevels - 1) + 1];
  WRroundReset();
  AttackFlyReset();
  SetPlayState(kPlayRecording);
  // Between consoles the hand-shake seeded the generator from the host's seed and the round.
  if (!WarsLinked()) RandomSeed(std::uint32_t(vlibRand(1000000000) & 0xFFFF));
  for (int p = 0; p < kWarsSlots; ++p) playerColour[p] = p, playerCharacter[p] = p;
  PlayerSlotsReset();
  GameInit();
  FieldSceneBuild(0);
  std::copy(std::begin(wr.wins), std::end(wr.wins), comContext.warsWins);
  ComInit();
  WRslotsSetup();
  modeRecords[kModeWars].overlay = WRaddPrintGame;
  roundPhase = kWarsPhaseReady;
  flow.countdown = flow.introShown ? kWarsNextCountdown : kWarsFirstCountdown;
  flow.frames = flow.phaseFrames = 0;
  flow.winner = kNoWalker;
  fieldContext.frame = 0;
  ChainPopupReset();
  endState.kind = 0;
  platform::logf("dicer: wars round %d players %d speed %d", flow.rounds + 1, WarsPlayerCount(), wr.speedLevel);
  if (WarsLinked()) {
    if (!WarsLinkPlayStart(flow.rounds)) return;
    sceneMask = kSceneMaskPlay;
  }
  bgmPlay(kTuneRound);
}

// Humans show their own pose; computer walkers drop in; in the last 90 frames all stand.
void IntroStep() {
  flow.introShown = true;
  for (int n = 0; n < WarsPlayerCount(); ++n) {
    WalkerRecord& w = walkers[n];
    if (w.state == kWalkerOut) continue;
    w.facing = w.targetFacing = WRfacing(n);
    if (flow.countdown <= kWarsReadyLabelFrom) {
      w.position[1] = kIntroHeight, w.animation = 0;
    } else if (wr.kinds[n] == kWarsHuman) {
      w.position[1] = kIntroHeight, w.animation = 7 + n;
    } else if (flow.countdown > kComFallFrom) {
      w.position[1] = kIntroHeight - float(flow.countdown - kIntroFallUntil) * kIntroDrop, w.animation = 3;
    } else {
      w.position[1] = kIntroHeight, w.animation = 0;
    }
  }
}

void ReadyStep() {
  if (flow.countdown > 0) --flow.countdown;
  if (flow.countdown == kCountdownCueAt) sePlay(22);
  if (flow.countdown > 0) return;
  sceneMask = kSceneMaskPlay;
  roundPhase = kWarsPhasePlay;
  sePlay(24);
}

void EndRound(int kind) {
  if (WarsLinked()) NetRoundEnd();
  AttackFlyReset();
  GameEndStart(kind);
  flow.winner = kind == kWarsEndDraw ? kNoWalker : WRroundWinner();
  MessageSet("", kMsgNext);
  ReleaseEffects();
  platform::logf("dicer: wars end kind %d winner %d frames %d", kind, flow.winner, flow.frames);
  for (int n = 0; n < WarsPlayerCount(); ++n)
    platform::logf("dicer: wars life %d: %d pending %d", n, walkers[n].life, wr.pending[n]);
}

void ResultStep() {
  ++flow.phaseFrames;
  if (endState.step == 2 && flow.phaseFrames == kCelebrateFrame) bgmPlay(kTuneCelebrate);
  if (flow.phaseFrames < kResultInputFrame || !(playerPads[0].pressed & kPadCircle)) return;
  sePlay(0);
  if (flow.winner != kNoWalker) ++wr.wins[flow.winner];
  platform::logf("dicer: wars round %d winner %d wins %d %d %d %d %d", flow.rounds + 1, flow.winner, wr.wins[0],
                 wr.wins[1], wr.wins[2], wr.wins[3], wr.wins[4]);
  roundPhase = kWarsPhaseScore;
  flow.phaseFrames = 0;
  MessageSet("", "");
}

// The winner stands raised in the middle, the others round it facing it.
void MatchPlaces() {
  static const float kOthers[4][3] = {{4000, 5000, 0}, {4000, 3000, kPi}, {5000, 4000, kPi / 2}, {3000, 4000, -kPi / 2}};
  FieldReset();
  for (int n = 0; n < kDiceTable; ++n) DiceClear(n);
  int other = 0;
  for (int n = 0; n < kWarsSlots; ++n) {
    WalkerRecord& w = walkers[n];
    w.life = kWarsMaxLife;
    w.state = n < WarsPlayerCount() ? kWalkerNormal : kWalkerOut;
    if (n == flow.matchWinner) {
      w.position[0] = 4000, w.position[1] = -3600, w.position[2] = 4000;
      w.facing = w.targetFacing = kWinnerTilt;
      w.animation = kMotionMatchWinner;
    } else if (other < 4) {
      const float* at = kOthers[other++];
      w.position[0] = at[0], w.position[1] = -1600, w.position[2] = at[1];
      w.facing = w.targetFacing = at[2];
      w.animation = kMotionMatchOthers;
    }
  }
}

// Another player ended the match a win short of it.
bool RunnerUpWithinAWin() {
  for (int n = 0; n < WarsPlayerCount(); ++n)
    if (n != flow.matchWinner && wr.wins[n] == kWarsMatchWins - 1) return true;
  return false;
}

// The match screen's beats by its frame: the fanfare's cue, the winner's paper burst, and the
// cheer at 120 frames and again every 3,600 frames.
void MatchBeats(int frame) {
  if (frame == kMatchFanfareFrame) sePlay(38);
  if (frame == kMatchBurstFrame) {
    const WalkerRecord& w = walkers[flow.matchWinner];
    const float area[4] = {w.position[0] - 1500.0f, w.position[2] - 1500.0f, 3000.0f, 3000.0f};
    PieceBurstStart(area, kBurstPieces, -6000.0f, 0.0f);
  }
  if ((frame / kMatchCheerHalf) % 2 == 0 && frame % kMatchCheerHalf == kMatchCheerFrame) sePlay(68);
}

void MatchEndStart() {
  flow.matchWinner = WRfindWinner();
  flow.screenLeft = false;
  flow.phaseFrames = 0;
  roundPhase = kWarsPhaseMatch;
  sceneMask = 16;
  MatchPlaces();
  if (endHooks.cameraMove != nullptr) endHooks.cameraMove(kMatchCameraMove, flow.matchWinner);
  bgmPlay(kTuneMatch);
  EndEffectStart(RunnerUpWithinAWin() ? kMatchEffectClose : kMatchEffectClear);
  MessageSet("", kMsgNext);
  platform::logf("dicer: wars match winner %d", flow.matchWinner);
}

// The winner's icon rises with cue 67 and lands with cue 68; a second win brings its reach voice.
void ScoreCues() {
  if (flow.phaseFrames == kScoreRiseFrame) sePlay(67);
  if (flow.phaseFrames != kScoreInputFrame) return;
  sePlay(68);
  if (flow.winner != kNoWalker && wr.wins[flow.winner] == kWarsMatchWins - 1) sePlayAt(42, flow.winner);
}

void ScoreStep() {
  ++flow.phaseFrames;
  ScoreCues();
  if (flow.phaseFrames < kScoreInputFrame || !(playerPads[0].pressed & kPadCircle)) return;
  sePlay(0);
  ++flow.rounds;
  if (WRfindWinner() != kNoWalker) return MatchEndStart();
  SetPlayState(kPlayMenus);
  PieceBurstReset();
  gameState = kStateRoundStart;
}

void MatchStep() {
  if (!flow.screenLeft) MatchBeats(flow.phaseFrames);
  ++flow.phaseFrames;
  if (flow.exitFade > 0) {
    if (--flow.exitFade == 0) gameState = kStateSubMenuEntry;
    return;
  }
  if (flow.screenLeft || !(playerPads[0].pressed & kPadCircle)) return;
  sePlay(0);
  PieceBurstReset();
  for (WalkerRecord& w : walkers) w.state = kWalkerOut;
  bgmStop();
  MessageSet("", kMsgMenu);
  flow.screenLeft = true;
  flow.exitFade = kWarsExitFadeFrames;
  sceneMask = 0;
}

void PlayStep() {
  if (roundPhase == kWarsPhaseReady) return ReadyStep();
  common_EndPro();
  if (WarsLinked() && !WarsLinkCheck()) return;
  switch (roundPhase) {
    case kWarsPhasePlay: {
      const int end = WRendCheck(flow.frames);
      if (end != kWarsGoOn) EndRound(end);
      return;
    }
    case kWarsPhaseResult: return ResultStep();
    case kWarsPhaseScore: return ScoreStep();
    case kWarsPhaseMatch: return MatchStep();
    default: return;
  }
}

void PauseStep() {
  if (roundPhase == kWarsPhasePlay) GamePause(0);
}

void WalkerStep() {
  if (roundPhase == kWarsPhaseReady) IntroStep();
  if (roundPhase != kWarsPhasePlay || flow.frames <= 1) return;
  fieldContext.padHeld[0] = playerPads[0].held;
  // In lock-step every linked console's pad is its player's.
  if (WarsLinked())
    for (int n = 1; n < WarsLinkedConsoles(); ++n) fieldContext.padHeld[n] = playerPads[n].held;
  WalkerUpdateAll();
}

void DiceStep() {
  if (roundPhase != kWarsPhasePlay) return;
  fieldContext.frame = flow.frames;
  WRdiceSpawn();
  DiceUpdateAll();
  SeDelayUpdate();
  ChainPopupUpdate();
  platform::logf("dicer: frame %d digest %016llx", flow.frames, static_cast<unsigned long long>(FieldDigest()));
  ++flow.frames;
}

void WinnerDance() {
  if (flow.winner == kNoWalker || (roundPhase != kWarsPhaseResult && roundPhase != kWarsPhaseScore)) return;
  const int motion = kDance[(flow.phaseFrames / kDanceStep) % 10];
  walkers[flow.winner].animation = motion == 7 ? 7 + flow.winner : motion;
}

// The winner's paper pieces fly in the result and on the match screen; the score screen clears them.
void PostStep() {
  WinnerDance();
  const bool flying = (roundPhase == kWarsPhaseResult && flow.winner != kNoWalker) || roundPhase == kWarsPhaseMatch;
  if (flying && !flow.screenLeft) PieceBurstUpdate();
  else PieceBurstReset();
}

// The match screen's celebration behind the field, until CIRCLE leaves it.
void MatchEffectsDraw(vlib::graphics::v2dBase*) {
  if (roundPhase == kWarsPhaseMatch && !flow.screenLeft) EndEffectUpdate(kModeWars);
}

void Exit() {
  if (WarsLinked()) endTuusin();
  bgmStop();
  ReleaseEffects();
  EffectsReleaseAll();
  VersusExitScene();
  DisconnectHooks();
}

}  // namespace

const char* WarsMenuMessage(int cursor) { return kMenuMessages[std::clamp(cursor, 0, 2)]; }

void WRreset() {
  wr = WarsRound{};
  flow = WarsFlow{};
}

void WRinitMode() {
  ModeRecord& r = modeRecords[kModeWars];
  ModeRecordFill(&r, 10, 10, 5, 100, 50);
  r.cameraPreset = 2;
  r.subMenuInit = SubMenuInit;
  r.subMenu = SubMenuStep;
  r.roundStart = RoundStart;
  r.play1 = PlayStep;
  r.play2 = PauseStep;
  r.late1 = WalkerStep;
  r.late2 = DiceStep;
  r.postFrame = PostStep;
  r.screenDraw = MatchEffectsDraw;
  r.overlay = WRaddPrintMenu;
  r.exit = Exit;
  ConnectHooks();
  flow.countScreen = true;
  flow.cursor = kWarsCursorStart;
  flow.menuFrames = flow.countdown = flow.exitFade = 0;
  wr.speedLevel = 2;
  std::fill(std::begin(wr.kinds), std::end(wr.kinds), kWarsNobody);
  wr.kinds[0] = kWarsHuman;
  dicerNet.lan_seed = RandomInt(1000000000) & 0xFFFF;
  MessageInit("", kMsgCount);
  if (WarsLinked()) WarsLinkModeStart();
  platform::logf("dicer: wars menu players %d netRole %d", WarsPlayerCount(), netRole);
}
