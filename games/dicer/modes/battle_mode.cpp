// The BATTLE mode against the computer on one console or against a second console: the mode record
// and its slots, the menu (each side's speed, square count and colour), the round start with its
// ready countdown, play with the face rights and the judge, the end menu with NEXT, REPLAY and
// EXIT, and the replay of the last round. Between consoles the link's hand-shakes
// (net/battle_link.cpp) gate the menu, the round start and the first play frame. Rights gained
// and lost, round ends and each play frame's digest are logged for the host.
#include "games/dicer/modes/battle_mode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/kit/kitsheet.h"
#include "engine/system/vlibdebug.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/battle/com.h"
#include "games/dicer/field/field.h"
#include "games/dicer/net/battle_link.h"
#include "games/dicer/net/link.h"
#include "games/dicer/net/mtpad.h"
#include "games/dicer/play/camera.h"
#include "games/dicer/play/effects.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/play/scene.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/standins.h"
#include "platform/kernel/log.h"

// The state of the whole mode: menu, round, replay and end menu steps all read and write this one
// record, so a field left over from one stage is seen by the next.
BattleFlow battleFlow;

namespace {

BattleFlow& flow = battleFlow;

// The literals are split wherever an escape is followed by a character that is also a hex digit,
// such as B; joined up, the compiler would read that character as part of the escape.
const char kMsgStart[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x83X\x83^\x81[\x83g\x82\xb5\x82\xdc\x82\xb7\x81" "B\x95\xfb\x8c\xfc\x83L\x81[\x8d\xb6\x89" "E\x82\xc5\x90\xdd\x92\xe8\x82\xb7\x82\xe9\x83[\x83|\x82\xf0\x95\xcf\x8dX\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B\x82r\x82" "d\x82k\x82" "d\x82" "b\x82s\x83{\x83^\x83\x93\x82\xc5\x83[\x83|\x82\xf0\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x82\xdc\x82\xb7\x81" "B";
const char kMsgSpeed[] = "\x95\xfb\x8c\xfc\x83L\x81[\x8d\xb6\x89" "E\x82\xc5\x83[\x83|\x82\xcc\x83X\x83s\x81[\x83h\x82\xf0\x95\xcf\x8dX\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B\x82r\x82" "d\x82k\x82" "d\x82" "b\x82s\x83{\x83^\x83\x93\x82\xc5\x83[\x83|\x82\xf0\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x82\xdc\x82\xb7\x81" "B";
const char kMsgSquares[] = "\x95\xfb\x8c\xfc\x83L\x81[\x8d\xb6\x89" "E\x82\xc5\x81" "A\x8fW\x82\xdf\x82\xe9\x96\xda\x82\xcc\x90\x94\x82\xf0\x95\xcf\x8dX\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B\x82r\x82" "d\x82k\x82" "d\x82" "b\x82s\x83{\x83^\x83\x93\x82\xc5\x83[\x83|\x82\xf0\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x82\xdc\x82\xb7\x81" "B";
const char kMsgExit[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x83\x81\x83" "C\x83\x93\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B";
const char kMsgNext[] = "\x82\xe0\x82\xa4\x88\xea\x93x\x91\xce\x90\xed\x82\xb5\x82\xdc\x82\xb7\x81" "B";
const char kMsgReplay[] = "\x8d\xa1\x82\xcc\x83v\x83\x8c\x83" "C\x82\xf0\x82\xe0\x82\xa4\x88\xea\x93x\x8c\xa9\x82\xe9\x82\xb1\x82\xc6\x82\xaa\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B";
const char kMsgBackToMenu[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x83o\x83g\x83\x8b\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B";  // <I0>ボタンでバトルメニューにもどります。
const char kMsgMenu[] = "\x83o\x83g\x83\x8b\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B";

// Each phase is a single bit. The steps here compare for equality, while BThudVisible tests the
// play bit with a mask.
constexpr int kPhasePlay = 1, kPhaseReady = 4, kPhaseHanded = 32, kPhaseSkipped = 2048;
constexpr int kPanelSlideFrame = 26, kMenuInputFrame = 27;  // frames of the menu
constexpr int kPanelIn = 11;
constexpr int kExitFadeFrames = 4;
constexpr int kCountdownCueAt = 30;        // frames left
constexpr int kTuneBattleSub = 2, kTuneRound = 7, kTuneCelebrate = 12;
constexpr int kSceneMaskReady = 283;
// Equals the height WalkerDrop gives at a drop of 63: -1000 - 160 * 63 = -11080. Smaller y is
// higher up.
constexpr float kOutOfSight = -11080.0f;   // world units
constexpr float kDropHeight = 160.0f;      // world units per countdown frame above 90
constexpr int kDropStart = 63;             // countdown frames of drop a round starts with
constexpr int kCelebrateFrame = 40, kPerfectCueFrame = 60, kWinnerMenuFrame = 61, kDrawMenuFrame = 1;  // frames
constexpr int kBurstPieces = 50;

// Indexed by the menu cursor, so the order must follow the kBattleCursor values; kEndMessages is
// tied to endCursor in the same way.
const char* const kMenuMessages[4] = {kMsgStart, kMsgSpeed, kMsgSquares, kMsgExit};
const char* const kEndMessages[3] = {kMsgNext, kMsgReplay, kMsgMenu};

void LeaveForMainMenu() {
  sePlay(1);
  nextModeKind = kModeMenu;
  MODEchange();
}

// The state does not change here: ExitFadeStep counts the frames down and sets gameState when they
// run out.
void ExitFadeTo(int state) {
  flow.exitFade = kExitFadeFrames;
  flow.exitNextState = state;
}

void ReleaseEffects() {
  CellEffectReleaseAll();
  SmokeEffectReleaseAll();
  HappyOneEffectReleaseAll();
}

// ---- Field hooks and the host log ---------------------------------------------------------------

void RightChanged(int player, int face, int square, bool gained) {
  platform::logf("dicer: battle right player %d face %d square %d %s", player, face, square, gained ? "gained" : "lost");
}

void ProjectCell(int x, int y, float* screen) {
  const float point[3] = {float(x) * kCellUnits + 500.0f, -500.0f, float(y) * kCellUnits + 500.0f};
  kitProjectToScreen(point, screen);
}

// Points the field, battle, end and HUD hooks at this mode. The lambdas read `flow` when they are
// called, so later changes of speed or result need no new connection.
void ConnectHooks() {
  // There are two speed levels, so a player number outside 0 and 1 is clamped to the nearer side.
  fieldHooks.playerSpeed = [](int p) { return BTspeedValue(flow.speedLevel[std::clamp(p, 0, 1)]); };
  fieldHooks.linkRights = BTlinkRights;
  fieldHooks.crushBattle = [](int walker, int face, int mover) {
    BTcrushTransfer(walker, face, mover, walkers[walker].cellX, walkers[walker].cellY);
  };
  ComConnectHooks();
  battleHooks.cue = [](int cue, int player) { sePlayAt(cue, player); };
  battleHooks.project = ProjectCell;
  battleHooks.rightChanged = RightChanged;
  battleHooks.crushNote = ComCrushNoteBattle;
  // A result that is not a win for either side, such as a draw, is reported as kNoWinner.
  endHooks.winner = [] { return flow.result == kBattleWin1 || flow.result == kBattleWin2 ? flow.result : kNoWinner; };
  endHooks.battleWin = [](int w) { return flow.perfect && w == flow.result; };
  hudMode.battleRightsDraw = BTdrawRights;
}

// ---- Menu -------------------------------------------------------------------------------------

void PanelSlide(int p, bool in) {
  // A panel rests at -1 when out and at 12 when in. Starting a slide first moves it off that
  // resting value, to 0 or 11, and PanelsStep then moves it by one each frame.
  if (in && flow.panelSlide[p] < 0) flow.panelSlide[p] = 0;
  if (!in && flow.panelSlide[p] > kPanelIn) flow.panelSlide[p] = kPanelIn;
  flow.panelDirection[p] = in ? 1 : -1;
}

void PanelsSlide(bool in) {
  for (int p = 0; p < kBattlePlayers; ++p) PanelSlide(p, in);
}

void PanelsStep() {
  for (int p = 0; p < kBattlePlayers; ++p)
    flow.panelSlide[p] = std::clamp(flow.panelSlide[p] + flow.panelDirection[p], -1, kPanelIn + 1);
}

void SubMenuInit() {
  modeRecords[kModeBattle].overlay = BTaddPrintMenu;
  sceneMask = 0;
  SetPlayState(kPlayMenus);
  flow.cursor = kBattleCursorStart;
  BTrightEffectsReset();
  BTrightsReset();
  bgmPlay(kTuneBattleSub);
  flow.menuFrames = flow.menuSub = flow.editedSide = 0;
  for (int p = 0; p < kBattlePlayers; ++p) flow.panelSlide[p] = -1, flow.panelDirection[p] = 0;
  walkers[0].position[1] = kOutOfSight;
  // A round started from the menu uses this longer countdown, whose part above kNextCountdown is
  // the walkers' fall. RoundStart uses kNextCountdown once a countdown has been spent.
  flow.countdown = kFirstCountdown;
  flow.replaying = false;
  HudHide();
  platform::logf("dicer: battle sub-menu versus %d", flow.versus);
  // Without a link the set-up ends here. With one, the edited side is fixed to this console's own
  // and the starting drop is published before the link's menu begins.
  if (!BattleLinked()) return MessageSet("", kMsgStart);
  flow.editedSide = BattleOwnSide();
  BattleLinkDropPublish(kDropStart, 0);
  BattleLinkMenuInit();
}

void ColourChangeStep() {
  // The colour changes while the panels are out. From rest at 12, SELECT sets 11, eleven frames
  // later the slide is 0 and the colour is swapped, and eleven more bring it to 11, where menuSub
  // returns to 0. Both panels move together here, so panel 0 stands for both.
  if (flow.menuSub == 2 && flow.panelSlide[0] <= 0) {
    PanelsSlide(true);
    const int side = flow.editedSide;
    flow.colour[side] = BattleColourNext(flow.colour[side], flow.colour[1 - side]);
    hudMode.playerColour[side] = flow.colour[side];
    flow.menuSub = 1;
  } else if (flow.menuSub == 1 && flow.panelSlide[0] > 10) {
    flow.menuSub = 0;
  }
}

// Right wins when both directions are pressed in the same frame.
int PadDirection(std::uint32_t pressed) { return (pressed & kPadRight) ? 1 : (pressed & kPadLeft) ? -1 : 0; }

void ItemStep(std::uint32_t pressed) {
  const int side = flow.editedSide, pad = PadDirection(pressed);
  switch (flow.cursor) {
    case kBattleCursorStart:
      if (pressed & kPadCircle) {
        sePlay(0);
        gameState = kStateRoundStart;
      } else if (pad != 0) {
        sePlay(75);
        // Left or right on the START row picks the side that the speed and square rows, and
        // SELECT's colour change, then act on.
        flow.editedSide = 1 - side;
      }
      return;
    case kBattleCursorSpeed: {
      const int next = BattleSettingStep(flow.speedLevel[side], 0, kBattleSpeedLevels - 1, side, pad);
      // The cue sounds only when the value really changed, so a press that leaves the setting as
      // it was is silent.
      if (next != flow.speedLevel[side]) sePlay(4);
      flow.speedLevel[side] = next;
      return;
    }
    case kBattleCursorSquares: {
      const int next = BattleSettingStep(battleRights.count[side], kMinSquares, kSquares, side, pad);
      if (next != battleRights.count[side]) sePlay(4);
      battleRights.count[side] = next;
      BTrightsReset();
      return;
    }
    default:
      if (pressed & kPadCircle) LeaveForMainMenu();
      return;
  }
}

// Over the link each console slides in only its own panel; the other follows its console.
void LinkSubMenuStep() {
  if (flow.cursor < kBattleCursorExit && flow.menuFrames == kPanelSlideFrame) PanelSlide(BattleOwnSide(), true);
  PanelsStep();
  if (flow.menuFrames < kMenuInputFrame) return;
  // All menu input goes to the link's step; ItemStep and the cursor code of SubMenuStep do not run
  // between consoles.
  BattleLinkMenuStep(playerPads[0].pressed);
}

void SubMenuStep() {
  ++flow.menuFrames;
  if (BattleLinked()) return LinkSubMenuStep();
  // The test is for equality, so the first slide-in starts once, on frame 26, one frame before
  // input is read.
  if (flow.cursor < kBattleCursorExit && flow.menuFrames == kPanelSlideFrame) PanelsSlide(true);
  PanelsStep();
  if (flow.menuFrames < kMenuInputFrame) return;
  // While a colour change runs, the pad is not read, so neither the cursor nor the edited side can
  // move under it.
  if (flow.menuSub != 0) return ColourChangeStep();
  const std::uint32_t pressed = playerPads[0].pressed;
  const int before = flow.cursor;
  ItemStep(pressed);
  // ItemStep may just have started the round or left the mode; CROSS or a cursor move from the
  // same frame must not act on top of that.
  if (gameState != kStateSubMenu || modeKind != kModeBattle) return;
  if (pressed & kPadCross) return LeaveForMainMenu();
  // Adding 3 modulo 4 steps back by one without going negative: from 0 to 3.
  if (pressed & kPadUp) flow.cursor = (flow.cursor + 3) % 4;
  if (pressed & kPadDown) flow.cursor = (flow.cursor + 1) % 4;
  if ((pressed & kPadSelect) && flow.cursor != kBattleCursorExit) {
    flow.menuSub = 2;
    PanelsSlide(false);
  }
  if (flow.cursor == before) return;
  // The EXIT row has no panels, so moving onto it slides them out and moving off it slides them
  // back in.
  PanelsSlide(flow.cursor < kBattleCursorExit);
  sePlay(3);
  MessageSet("", kMenuMessages[flow.cursor]);
}

// ---- Round ------------------------------------------------------------------------------------

void Snapshot() {
  BattleSnapshot& s = flow.snapshot;
  // Works in both directions: after a recorded round it saves the outcome, and during a replay it
  // copies the saved outcome back. EndRound counts a replayed round again, so this also undoes
  // that: with 3 rounds saved, the replay makes it 4 and the copy returns it to 3.
  if (flow.replaying) {
    flow.result = s.result;
    flow.perfect = s.perfect;
    std::memcpy(battleRights.square, s.square, sizeof s.square);
    std::copy(s.wins, s.wins + kBattlePlayers, flow.wins);
    flow.rounds = s.rounds;
    return;
  }
  s.result = flow.result;
  s.perfect = flow.perfect;
  std::memcpy(s.square, battleRights.square, sizeof s.square);
  std::copy(flow.wins, flow.wins + kBattlePlayers, s.wins);
  s.rounds = flow.rounds;
}

void RoundStart() {
  // While the hand-shake is not complete nothing below has run, so the set-up happens once, in the
  // frame the link agrees.
  if (BattleLinked() && !BattleLinkRoundStart(playerPads[0].pressed)) return;
  bgmStop();
  ReleaseEffects();
  SetPlayState(flow.replaying ? kPlayPlayback : kPlayRecording);
  // A replay skips this block and so keeps the recorded inputs together with the seed they were
  // made with. A new round wipes both.
  if (!flow.replaying) {
    // Between consoles every round starts from the host's seed of that moment.
    flow.seed = BattleLinked() ? dicerNet.lan_seed : int(vlibRand(1000000000) & 0xFFFF);
    flow.recording = ReplayRecording{};
    flow.recording.seed = flow.seed;
  }
  // Seeding has to come before GameInit, the field build and ComInit, so that whatever they draw
  // from this generator comes out the same in a replay.
  RandomSeed(std::uint32_t(flow.recording.seed));
  for (int p = 0; p < kBattlePlayers; ++p) playerColour[p] = flow.colour[p], playerCharacter[p] = 0;
  GameInit();
  FieldSceneBuild(0);
  comContext.battleWins[0] = flow.wins[0], comContext.battleWins[1] = flow.wins[1];
  comContext.playback = flow.replaying;
  ComInit();
  BTrightEffectsReset();
  BTrightsReset();
  for (int p = 0; p < kBattlePlayers; ++p) hudMode.faceRights[p] = battleRights.count[p];
  // Only with versus 1 is side 1 set up as the computer.
  if (flow.versus == 1) ComSetup(1, kComBattleCode);
  for (WalkerRecord& w : walkers) w.position[1] = kOutOfSight;
  if (BattleLinked()) BattleLinkDropPublish(kDropStart, 0);
  modeRecords[kModeBattle].overlay = BTaddPrintGame;
  flow.result = kBattleNoResult;
  flow.perfect = false;
  battleRights.reach[0] = battleRights.reach[1] = 0;
  flow.endCursor = kBattleEndNext;
  flow.frames = flow.resultFrames = 0;
  fieldContext.frame = 0;
  roundPhase = kPhaseReady;
  // The ready phase of the previous round leaves 0 here. Restarting at kNextCountdown makes the
  // drop 0, so in later rounds the walkers stand at once; after the menu the longer countdown is
  // kept and they fall.
  if (flow.countdown <= 0) flow.countdown = kNextCountdown;
  ChainPopupReset();
  endState.kind = 0;
  bgmPlay(kTuneRound);
  platform::logf("dicer: battle round %d seed %d replay %d countdown %d level %d squares %d %d", flow.rounds + 1,
                 flow.recording.seed, flow.replaying ? 1 : 0, flow.countdown, com.level, battleRights.count[0],
                 battleRights.count[1]);
}

// A walker falls while `drop` countdown frames are left above 90, then stands on its die.
void WalkerDrop(WalkerRecord& w, int drop) {
  if (drop > 0) {
    // A drop of 1 gives -1160 and a drop of 63 gives -11080, so the walker comes down 160 units
    // per frame towards -1000.
    w.position[1] = -1000.0f - kDropHeight * float(drop);
    w.animation = 3;
  } else {
    // Level 1 stands 1000 units up, on top of a die; any other level stands at 0.
    w.position[1] = w.level == 1 ? -1000.0f : 0.0f;
    w.animation = 0;
  }
}

// Each walker falls until 90 frames are left. Between consoles each console drops its own walker
// and draws the other one where the other console says it is.
void ReadyDrop() {
  const int drop = std::max(flow.countdown - kNextCountdown, 0);
  if (!BattleLinked()) {
    for (int n = 0; n < kBattlePlayers; ++n) WalkerDrop(walkers[n], drop);
    return;
  }
  const int own = BattleOwnSide(), other = 1 - own;
  WalkerDrop(walkers[own], drop);
  // The second value tells the other console the walker's state: 0 while falling, 1 when landed;
  // ReadyStep sends 2 when play starts.
  BattleLinkDropPublish(drop, drop > 0 ? 0 : 1);
  const NetPlayer& o = dicerNet.players[other];
  // Until the other console reports a landing, the drop is held to at least 1, so its walker stays
  // in the air even if the height received is already 0.
  WalkerDrop(walkers[other], o.landingState == 0 ? std::max(o.dropHeight, 1) : 0);
}

void ReadyStep() {
  if (BattleLinked() && !BattleLinkReadyStep(playerPads[0].pressed)) return;
  // Guarded at 0 because this step can run again with the countdown spent, while
  // BattleLinkPlayStart still answers false.
  if (flow.countdown > 0) --flow.countdown;
  if (flow.countdown == kCountdownCueAt) sePlay(22);
  ReadyDrop();
  if (BThudVisible()) BTrightEffectsStep(false);
  if (flow.countdown > 0) return;
  if (BattleLinked()) {
    if (!BattleLinkPlayStart()) return;
    // Play starts from the same field on both consoles: both walkers stand, whatever the other
    // console last said of its drop.
    for (int n = 0; n < kBattlePlayers; ++n) WalkerDrop(walkers[n], 0);
    BattleLinkDropPublish(0, 2);
  }
  sceneMask = kSceneMaskPlay;
  roundPhase = kPhasePlay;
  sePlay(24);
  sePlay(66);
}

// Closes the round for a filled row of rights or for time. The order matters: wins and rounds are
// updated before Snapshot, so that the saved outcome includes this round.
void EndRound(bool timeUp) {
  if (BattleLinked()) NetRoundEnd();
  const BattleRoundEnd e = BTroundEnd(timeUp);
  flow.result = e.result;
  flow.perfect = e.perfect;
  sePlay(34);
  // The two win results double as player numbers and index `wins`; a draw adds to neither side but
  // still counts as a round.
  if (e.result == kBattleWin1 || e.result == kBattleWin2) flow.wins[e.result] = BattleWinAdd(flow.wins[e.result]);
  ++flow.rounds;
  sceneMask = kSceneMaskReady;
  GameEndStart(timeUp ? 8 : 2);
  Snapshot();
  SetPlayState(kPlayMenus);
  MessageSet("", BattleLinked() ? kMsgBackToMenu : kMsgNext);
  ReleaseEffects();
  platform::logf("dicer: battle end result %d perfect %d sums %d %d wins %d %d rounds %d frames %d%s", flow.result,
                 flow.perfect ? 1 : 0, BTownedSum(0), BTownedSum(1), flow.wins[0], flow.wins[1], flow.rounds,
                 flow.frames, timeUp ? " time up" : "");
  for (int n = 0; n < kBattlePlayers; ++n)
    platform::logf("dicer: battle row %d: %d %d %d %d %d %d", n, battleRights.square[n][1], battleRights.square[n][2],
                   battleRights.square[n][3], battleRights.square[n][4], battleRights.square[n][5],
                   battleRights.square[n][6]);
}

void PlayRules() {
  // The fill is tested first and returns, so a side that fills its squares on the very frame time
  // runs out wins by the fill, and EndRound runs once.
  if (BTfillWinner() != kBattleNoResult) return EndRound(false);
  // Time is up only past the limit: the frame equal to kBattleRoundFrames still counts as play.
  if (flow.frames > kBattleRoundFrames) EndRound(true);
}

void EndMenuChoose() {
  // NEXT and REPLAY both lead to RoundStart and differ only in `replaying`, which decides there
  // whether the seed and recording are kept or made anew.
  switch (flow.endCursor) {
    case kBattleEndNext:
      flow.replaying = false;
      sePlay(0);
      return ExitFadeTo(kStateRoundStart);
    case kBattleEndReplay:
      flow.replaying = true;
      sePlay(0);
      return ExitFadeTo(kStateRoundStart);
    default:
      flow.replaying = false;
      sceneMask = 0;
      sePlay(1);
      return ExitFadeTo(kStateSubMenuEntry);
  }
}

void EndMenuStep() {
  const std::uint32_t pressed = playerPads[0].pressed;
  if (BattleLinked()) {
    // Over the link there is no end menu: circle goes back to the BATTLE menu.
    if (!(pressed & kPadCircle)) return;
    sceneMask = 0;
    sePlay(0);
    return ExitFadeTo(kStateSubMenuEntry);
  }
  // The cursor is handled before CIRCLE, so a frame with both pressed only moves it. Adding 2
  // modulo 3 steps back by one.
  if (pressed & (kPadUp | kPadDown)) {
    flow.endCursor = (flow.endCursor + ((pressed & kPadDown) ? 1 : 2)) % 3;
    sePlay(3);
    MessageSet("", kEndMessages[flow.endCursor]);
  } else if (pressed & kPadCircle) {
    EndMenuChoose();
  }
}

// Paper pieces shower over the winner's walker from the result's first frame.
void WinnerBurst() {
  const WalkerRecord& w = walkers[flow.result];
  // The area is centred on the walker: it starts 1500 units before its x and z and is 3000 wide,
  // so a walker at x 4500 gets 3000 to 6000.
  const float area[4] = {w.position[0] - 1500.0f, w.position[2] - 1500.0f, 3000.0f, 3000.0f};
  PieceBurstStart(area, kBurstPieces, -6000.0f, 0.0f);
}

void ResultStep() {
  const bool winner = endState.step == 2;
  // Must be tested before the count goes up, so that the burst starts once per round. The check
  // for a win also protects WinnerBurst, which uses the result as a walker index.
  if (flow.resultFrames == 0 && (flow.result == kBattleWin1 || flow.result == kBattleWin2)) WinnerBurst();
  ++flow.resultFrames;
  if (winner && flow.resultFrames == kCelebrateFrame) bgmPlay(kTuneCelebrate);
  if (winner && flow.perfect && flow.resultFrames == kPerfectCueFrame) sePlay(37);
  // After a win the end menu waits for frame 61, leaving time for the tune and the perfect cue;
  // otherwise it answers from the first frame.
  if (flow.resultFrames >= (winner ? kWinnerMenuFrame : kDrawMenuFrame)) EndMenuStep();
}

bool ExitFadeStep() {
  if (flow.exitFade == 0) return false;
  // Answers true on this last frame as well, so PlayStep does nothing more once the state has
  // changed.
  if (--flow.exitFade == 0) gameState = flow.exitNextState;
  return true;
}

void PlayStep() {
  // A running exit fade comes before everything else, so no further press can choose again from
  // the end menu during its four frames.
  if (ExitFadeStep()) return;
  if (roundPhase == kPhaseReady) return ReadyStep();
  common_EndPro();
  // When the link's check fails, neither the rules nor the result step runs in this frame.
  if (BattleLinked() && (roundPhase == kPhasePlay || roundPhase == kPhaseHanded) && !BattleLinkCheck()) return;
  if (roundPhase == kPhasePlay) PlayRules();
  else if (roundPhase == kPhaseHanded) ResultStep();
  else if (roundPhase == kPhaseSkipped) EndMenuStep();
}

// CIRCLE during a replay skips to the end of the recorded round: its result, rows and counts.
void ReplaySkip() {
  roundPhase = kPhaseSkipped;
  sePlay(0);
  // `replaying` is still true here, so this restores the recorded result, rows and counts instead
  // of saving the half-played ones.
  Snapshot();
  SetPlayState(kPlayMenus);
  bgmStop();
  ReleaseEffects();
  // Starts the count at the value where a winner's menu opens, past the frame 0 that would start
  // the paper burst.
  flow.resultFrames = kWinnerMenuFrame;
  MessageSet("", kMsgNext);
  platform::logf("dicer: battle replay skipped result %d wins %d %d rounds %d", flow.result, flow.wins[0],
                 flow.wins[1], flow.rounds);
}

// Recording keeps player 1's inputs of each frame; a replay plays them back in place of the pad.
void ReplayFrame() {
  // Inputs are stored by play frame, and frames at or past kRecordFrames are neither recorded nor
  // played back.
  if (gameState != kStatePlay || roundPhase != kPhasePlay || flow.frames >= kRecordFrames) return;
  if (!flow.replaying) {
    ReplayRecord(flow.recording, flow.frames, 0, ReplayInputByte(playerPads[0].held, playerPads[0].pressed));
    return;
  }
  // Read from the real pad before it is overwritten below; afterwards the player's CIRCLE would be
  // gone.
  if (playerPads[0].pressed & kPadCircle) return ReplaySkip();
  // Clearing the whole pad removes the player's own held and pressed bits, so only the recorded
  // input reaches WalkerStep through `held`.
  playerPads[0] = PlayerPad{};
  playerPads[0].held = ReplayHeldWord(ReplayInput(flow.recording, flow.frames, 0));
}

void PauseStep() {
  // Pausing is offered in live play only, not in a replay.
  if (roundPhase == kPhasePlay && !flow.replaying) GamePause(0);
  ReplayFrame();
}

void WalkerStep() {
  // ReadyStep returns early while the link holds it back, so placing the walkers here too keeps
  // them where they belong in those frames.
  if (roundPhase == kPhaseReady) ReadyDrop();
  // Walkers stay still in play frames 0 and 1; DiceStep holds back its spawning until frame 2 as
  // well.
  if (roundPhase != kPhasePlay || flow.frames <= 1) return;
  fieldContext.padHeld[0] = playerPads[0].held;
  // Side 1's pad is passed on only over the link; against the computer this step leaves that entry
  // alone.
  if (BattleLinked()) fieldContext.padHeld[1] = playerPads[1].held;
  WalkerUpdateAll();
}

void DiceStep() {
  if (roundPhase != kPhasePlay) return;
  // Set before the spawn and the dice update, so that the field code sees the same frame number as
  // the recording and the log.
  fieldContext.frame = flow.frames;
  if (flow.frames >= 2) BTdiceSpawn(flow.frames);
  DiceUpdateAll();
  BTrightEffectsStep(false);
  SeDelayUpdate();
  ChainPopupUpdate();
  // Taken after the dice and rights have moved, so equal digests for a frame number mean that two
  // consoles, or a round and its replay, agree on what the digest covers.
  platform::logf("dicer: frame %d digest %016llx", flow.frames, static_cast<unsigned long long>(FieldDigest()));
  // Goes up last, because the recording, the spawn and the digest all use this number for the same
  // frame. It does not advance outside the play phase, so the ready countdown is not counted as
  // round time.
  ++flow.frames;
}

// The winner's paper pieces while the result shows.
void PostStep() {
  // The pieces belong to a win, so a draw leaves here; a skipped replay passes, as its result has
  // been restored from the snapshot.
  if ((roundPhase != kPhaseHanded && roundPhase != kPhaseSkipped) || (flow.result != kBattleWin1 && flow.result != kBattleWin2)) return;
  if (endState.kind != 0) PieceBurstUpdate();
  else PieceBurstReset();
}

void Exit() {
  if (BattleLinked()) endTuusin();
  bgmStop();
  ReleaseEffects();
  EffectsReleaseAll();
  VersusExitScene();
  // These hooks lead into this mode's own rules and state, so they are cleared to keep another
  // mode from running battle code.
  fieldHooks.linkRights = nullptr;
  fieldHooks.crushBattle = nullptr;
  hudMode.battleRightsDraw = nullptr;
  endHooks.winner = nullptr;
  endHooks.battleWin = nullptr;
}

}  // namespace

// During the countdown the display appears only once kHudVisibleCountdown frames or fewer are
// left.
bool BThudVisible() { return (roundPhase & kPhasePlay) != 0 || (roundPhase == kPhaseReady && flow.countdown <= kHudVisibleCountdown); }

// Puts back speeds, wins and rounds but keeps the colours and square counts, which BTinitSubMenu
// sets as well.
void BTreset() {
  flow.speedLevel[0] = flow.speedLevel[1] = 2;
  flow.wins[0] = flow.wins[1] = 0;
  flow.rounds = 0;
}

// Enters the mode: fills its record with the step functions above, connects the hooks and sets
// each side's defaults. SubMenuInit later resets the menu's own fields without touching speeds,
// counts, colours or wins, so these survive a return from a round.
void BTinitSubMenu() {
  ModeRecord& r = modeRecords[kModeBattle];
  ModeRecordFill(&r, 8, 8, 2, 67, 25);
  r.cameraPreset = 1;
  CameraReset(2);
  CameraReset(3);
  r.subMenuInit = SubMenuInit;
  r.subMenu = SubMenuStep;
  r.roundStart = RoundStart;
  r.play1 = PlayStep;
  r.play2 = PauseStep;
  r.late1 = WalkerStep;
  r.late2 = DiceStep;
  r.postFrame = PostStep;
  r.overlay = BTaddPrintMenu;
  r.exit = Exit;
  ConnectHooks();
  for (int p = 0; p < kBattlePlayers; ++p) {
    flow.speedLevel[p] = 2;
    battleRights.count[p] = kDefaultSquares;
    flow.colour[p] = p;
    hudMode.playerColour[p] = p;
    flow.wins[p] = 0;
  }
  flow.rounds = 0;
  flow.versus = 1;
  flow.cursor = kBattleCursorStart;
  flow.menuSub = 0;
  flow.exitFade = 0;
  flow.replaying = false;
  // Only walkers 0 and 1 take part in a battle, so the others are switched off.
  for (int i = 2; i < kWalkers; ++i) walkers[i].life = walkers[i].state = 0;
  // Drawn before the link starts, so that a seed is in place; RoundStart uses lan_seed for linked
  // rounds.
  dicerNet.lan_seed = RandomInt(1000000000) & 0xFFFF;
  MessageInit("", kMsgStart);
  if (BattleLinked()) {
    // By this point the record, hooks and defaults are all set, so a false answer skips only the
    // log line.
    if (!BattleLinkModeStart()) return;
  }
  platform::logf("dicer: battle menu versus %d", flow.versus);
}

void BTpanelSlide(int p, bool in) { PanelSlide(p, in); }
