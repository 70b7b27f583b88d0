// The TRIAL mode over its rules: the mode record and its slots, the TRIAL menu (rule, speed and
// colour, rankings), the round start with its ready countdown, play with the end tests, the
// countdown cues and the hurry music, the level-ups, and the result flow with the rankings, the
// name entry and the result menu. Round starts, links and ends are logged for the host.
#include "games/dicer/modes/trial_mode.h"

#include <algorithm>
#include <cstring>

#include "engine/system/vlibdebug.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/pspdicer.h"
#include "games/dicer/app/se.h"
#include "games/dicer/app/services.h"
#include "games/dicer/field/field.h"
#include "games/dicer/net/link.h"
#include "games/dicer/net/mtpad.h"
#include "games/dicer/net/trial_link.h"
#include "games/dicer/play/camera.h"
#include "games/dicer/play/effects.h"
#include "games/dicer/play/end_effects.h"
#include "games/dicer/play/endflow.h"
#include "games/dicer/play/scene.h"
#include "games/dicer/play/scene_names.h"
#include "games/dicer/save/dicer_mc.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/trial/demo.h"
#include "platform/kernel/log.h"

// Runs the TRIAL mode as functions that the mode record's slots call, all sharing this one record.
// gameState picks the slot family (menu, round start, play), roundPhase splits play into ready,
// playing and ended, and resultStep splits what follows the end. A menu choice or a replay sets
// playKind and the ready countdown and asks for a round start. RoundStart then turns the choice,
// or a stored replay, into settings and a seed, builds the field and enters the ready phase.
// During play, PlayStep, PauseStep, WalkerStep and DiceStep share the work of a frame, and
// flow.frames is its clock. The result steps end in a short fade back to a new round or to the
// menu.
TrialFlow trialFlow;

namespace {

TrialFlow& flow = trialFlow;

// The phases are single bits, so ResultStep and EndEffectStep can test several of them with one
// mask.
constexpr int kPhasePlay = 1, kPhaseReady = 4, kPhaseEnd = 16, kPhaseHanded = 32, kPhaseResult = 64;
constexpr int kPhaseSkipped = 2048;
constexpr int kMenuInputAfter = 33;    // frames of a sub-screen before input is read
constexpr int kPanelSlideFrame = 26;   // frames
constexpr int kPanelIn = kTrialPanelIn;
// The countdown runs down from 90: the walker falls in while it is above 59, the cue sounds at 30
// and play can begin at 0.
constexpr int kCountdownFrames = 90, kCountdownCueAt = 30, kCountdownFadeUntil = 59;  // frames
constexpr int kChainFlashFrames = 60, kLevelCaptionFrames = 60;                       // frames
constexpr int kRollFinalFrame = 389, kResultInputFrame = 80, kRankingInputFrame = 66, kMenuInputFrame = 61;
constexpr int kNameEntryFrame = 65;
// A ranking page counts as fully shown at frame 65. A page turned by CIRCLE starts at frame 21
// instead of 0, which skips the opening frames of its timeline.
constexpr int kRankingPageDone = 65, kRankingPageNext = 21;  // frames
constexpr int kExitFadeFrames = 4;
constexpr int kTuneTrialSub = 2, kTuneRound = 6, kTuneHurry = 9, kTuneCelebrate = 12;
constexpr int kSceneMaskReady = 283;
constexpr float kDropHeight = 160.0f;  // world units per countdown frame above 60
constexpr int kStandardStartLevel = 1;
constexpr int kFieldCellsTrial = 49;

// The texts are bytes written as hex escapes. A literal is broken in two wherever the next
// character is itself a hex digit, because \x takes in as many hex digits as follow: "\x81" "B" is
// two bytes, while "\x81B" would be one escape too large for a char. Keep the breaks when editing
// a text.
const char kMsgNext[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x8e\x9f\x82\xc9\x90i\x82\xdd\x82\xdc\x82\xb7\x81" "B";
const char kMsgStandard[] = "\x83\x8c\x83x\x83\x8b\x82P\x82O\x82O\x83N\x83\x8a\x83" "A\x82\xf0\x82\xdf\x82\xb4\x82\xb7\x83\x82\x81[\x83h\x82\xc5\x82\xb7\x81" "B\x82r\x82" "d\x82k\x82" "d\x82" "b\x82s\x83{\x83^\x83\x93\x82\xc5\x83[\x83|\x82\xf0\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x82\xdc\x82\xb7\x81" "B";
const char kMsgLimited[] = "\x82R\x95\xaa\x8a\xd4\x82\xc5\x83n\x83" "C\x83X\x83R\x83" "A\x82\xf0\x8b\xa3\x82\xa4\x83\x82\x81[\x83h\x82\xc5\x82\xb7\x81" "B\x82r\x82" "d\x82k\x82" "d\x82" "b\x82s\x83{\x83^\x83\x93\x82\xc5\x83[\x83|\x82\xf0\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x82\xdc\x82\xb7\x81" "B";
const char kMsgRanking[] = "\x82\xb1\x82\xcc\x83\x82\x81[\x83h\x82\xcc\x83\x89\x83\x93\x83L\x83\x93\x83O\x82\xf0\x8c\xa9\x82\xe9\x82\xb1\x82\xc6\x82\xaa\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B";
const char kMsgReplay[] = "\x95\xdb\x91\xb6\x82\xb5\x82\xbd\x83\x8a\x83v\x83\x8c\x83" "C\x82\xf0\x8c\xa9\x82\xe9\x82\xb1\x82\xc6\x82\xaa\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B";
const char kMsgExit[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x83\x81\x83" "C\x83\x93\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B";
const char kMsgConfirm[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x83X\x83^\x81[\x83g\x82\xb5\x82\xdc\x82\xb7\x81" "B\x95\xfb\x8c\xfc\x83L\x81[\x8d\xb6\x89" "E\x82\xc5\x83[\x83|\x82\xcc\x83X\x83s\x81[\x83h\x82\xf0\x95\xcf\x8dX\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B\x82r\x82" "d\x82k\x82" "d\x82" "b\x82s\x83{\x83^\x83\x93\x82\xc5\x83[\x83|\x82\xf0\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x82\xdc\x82\xb7\x81" "B";
const char kMsgNameEntry[] = "\x95\xfb\x8c\xfc\x83L\x81[\x8f\xe3\x89\xba\x82\xc5\x95\xb6\x8e\x9a\x82\xcc\x82\xab\x82\xe8\x82\xa9\x82\xa6\x81" "A<I0>\x83{\x83^\x83\x93\x82\xc5\x8c\x88\x92\xe8\x81" "A<I1>\x83{\x83^\x83\x93\x82\xc5\x83L\x83\x83\x83\x93\x83Z\x83\x8b\x81" "B";
const char kMsgRestart[] = "\x82\xe0\x82\xa4\x88\xea\x93x\x83`\x83\x83\x83\x8c\x83\x93\x83W\x82\xb5\x82\xdc\x82\xb7\x81" "B";
const char kMsgBackToTrial[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x83g\x83\x89\x83" "C\x83" "A\x83\x8b\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B";
const char kMsgMenuExit[] = "\x83g\x83\x89\x83" "C\x83" "A\x83\x8b\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B";

const char kMsgReplayPlay[] = "\x8d\xa1\x82\xcc\x83v\x83\x8c\x83" "C\x82\xf0\x82\xe0\x82\xa4\x88\xea\x93x\x8c\xa9\x82\xe9\x82\xb1\x82\xc6\x82\xaa\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B";
const char kMsgSaveReplay[] = "\x83\x8a\x83v\x83\x8c\x83" "C\x82\xf0\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb7\x81" "B";
const char kMsgNoSlot[] = "\x82\xb1\x82\xb1\x82\xc9\x82\xcd\x95\xdb\x91\xb6\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81" "B";
const char kMsgOverwrite[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x83\x8a\x83v\x83\x8c\x83" "C\x83" "f\x81[\x83^\x82\xf0\x8f\xe3\x8f\x91\x82\xab\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb7\x81" "B";
const char kMsgSaveHere[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x83\x8a\x83v\x83\x8c\x83" "C\x83" "f\x81[\x83^\x82\xf0\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb7\x81" "B";
const char kMsgEmptySlot[] = "\x82\xb1\x82\xb1\x82\xc9\x82\xcd\x83\x8a\x83v\x83\x8c\x83" "C\x83" "f\x81[\x83^\x82\xaa\x95\xdb\x91\xb6\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81" "B";
// The directory's fixed labels: the two demonstrations, then the eight saved-replay slots.
const char kLabel0[] = "\x87@ \x83X\x83S\x83" "C\x82\xcc\x8c\xa9\x82\xbd\x82\xa2\x81H";
const char kLabel1[] = "\x87" "A \x82Q\x82o\x83v\x83\x8c\x83" "C\x83" "f\x83\x82";
const char kLabel2[] = "\x87" "B \x81|\x81|\x81|\x81|";
const char kLabel3[] = "\x87" "C \x81|\x81|\x81|\x81|";
const char kLabel4[] = "\x87" "D \x81|\x81|\x81|\x81|";
const char kLabel5[] = "\x87" "E \x81|\x81|\x81|\x81|";
const char kLabel6[] = "\x87" "F \x81|\x81|\x81|\x81|";
const char kLabel7[] = "\x87G \x81|\x81|\x81|\x81|";
const char kLabel8[] = "\x87H \x81|\x81|\x81|\x81|";
const char kLabel9[] = "\x87I \x81|\x81|\x81|\x81|";
const char* const kLabels[kReplayEntries] = {kLabel0, kLabel1, kLabel2, kLabel3, kLabel4,
                                             kLabel5, kLabel6, kLabel7, kLabel8, kLabel9};

// Indexed by homeCursor, so the order has to follow the kTrialCursor values that HomeChoose
// switches on.
const char* const kHomeMessages[5] = {kMsgStandard, kMsgLimited, kMsgRanking, kMsgReplay, kMsgExit};

void ShowListMessage();
void ShowSaveMessage();
void ReplayListStep();
void StoreReplaySettings();

// True for a saved replay, a demonstration and the replay of the last play alike. Code that needs
// to tell these apart tests playKind itself.
bool Playback() { return flow.playKind != kPlayNormal; }
bool Demonstration() { return flow.playKind == kPlayDemo; }

void ShowHomeMessage() {
  MessageSet("", flow.startConfirm ? kMsgConfirm : kHomeMessages[std::clamp(flow.homeCursor, 0, 4)]);
}

// Only notes the target. PlayStep's next four calls do nothing but count the fade down, and the
// fourth sets gameState, so a caller has to finish its own changes before it returns.
void ExitFadeTo(int state) {
  flow.exitFade = kExitFadeFrames;
  flow.exitNextState = state;
}

void LeaveForMainMenu() {
  sePlay(1);
  nextModeKind = kModeMenu;
  MODEchange();
}

// ---- Field hooks ------------------------------------------------------------------------------

int PlayerSpeed(int player) {
  // A saved replay or a demonstration takes the speed stored in its header. The replay of the last
  // play goes by level like a normal round, since the settings and speedLevel still hold that
  // round's values.
  const int p = std::clamp(player, 0, 1);
  if (flow.playKind == kPlaySaved || Demonstration()) return flow.replayHeader.speedValue[p];
  return TrialSpeedOfLevel(p == 0 ? flow.settings.speedLevel : flow.speedLevel[p]);
}

// Each scored link, with the points it adds, for the host's log and the best-link record.
void LinkScored(int die, int a, int b, int player) {
  ScorePopupStart(die, a, b, player);
  const int face = kDieTop(DieRecord(die).code);
  const int points = a * b;
  if (player < kTrialPlayers && points > flow.bestLink[player]) flow.bestLink[player] = points;
  // The two numbers the hook receives mean different things by face. For face 1 the log takes b as
  // the count and the chain as 1. For the others a is divided by the face: face 4 with a 20 and b
  // 3 is logged as count 5, chain 3, points 60.
  const bool happy = face == 1;
  platform::logf("dicer: trial link player %d face %d count %d chain %d points %d score %d", player, face,
                 happy ? b : a / std::max(face, 1), happy ? 1 : b, points, walkers[player].score + points);
}

void ChainAdded(int player, int) {
  // A further chain while the flash is still running starts it again at the full 60 frames.
  if (player >= 0 && player < kTrialPlayers) flow.chainFlash[player] = kChainFlashFrames;
}

// The playing demonstration's die of this frame, in place of the random spawner.
int DemoSpawnStep() {
  // The script is looked up by the round's own frame, which DiceStep copies into fieldContext just
  // before it spawns. Returns 0 when no die is due in this frame and 1 when one was placed.
  const DemoSpawn* due = DemoSpawnDue(kTrialDemos[std::clamp(flow.demo, 0, kDemoCount - 1)], fieldContext.frame);
  if (due == nullptr) return 0;
  DemoSpawnPlace(due->x, due->y, due->row, due->column);
  return 1;
}

void ConnectHooks() {
  fieldHooks.playerSpeed = PlayerSpeed;
  fieldHooks.scorePopup = LinkScored;
  fieldHooks.chainAdded = ChainAdded;
  fieldHooks.demoSpawn = DemoSpawnStep;
  // The lambdas read flow when they are called, so a change of rule or play kind needs no new
  // connection.
  endHooks.trialStandard = [] { return flow.rule == kRuleStandard; };
  endHooks.demonstration = [] { return Demonstration(); };
  hudMode.trialDraw = TRdrawHud;
}

// ---- Menu -------------------------------------------------------------------------------------

void SubMenuInit() {
  modeRecords[kModeTrial].overlay = TRaddPrintMenu;
  flow.resultStep = kResultNone;
  sceneMask = 0;
  // Has to come before playKind is reset on the next line: the old kind tells whether the player
  // returns from a saved replay or a demonstration, and so lands in the replay list again instead
  // of on the home screen.
  flow.subScreen = flow.playKind == kPlaySaved || flow.playKind == kPlayDemo ? kTrialReplays : kTrialHome;
  flow.playKind = kPlayNormal;
  flow.startConfirm = false;
  SetPlayState(kPlayMenus);
  // RoundStart does not set the countdown itself. Whoever asks for a round leaves 90 here for the
  // full ready drop or 0 to skip it.
  flow.readyCountdown = kCountdownFrames;
  flow.subScreenFrames = 0;
  flow.colourSwitch = 0;
  PanelSlidesClear();
  bgmPlay(kTuneTrialSub);
  HudHide();
  if (flow.subScreen == kTrialReplays) ShowListMessage();
  else ShowHomeMessage();
  if (TrialLinked()) TrialLinkMenuInit();
  platform::logf("dicer: trial menu sub-screen %d", flow.subScreen);
}

void ColourSwitchStep() {
  // The colours change while the panel is out of sight. From 11 the panel takes 11 frames to reach
  // 0, where the colours switch and it turns round, and 11 more to pass 10, where the switch ends:
  // 22 frames in which HomeStep reads no input.
  if (flow.colourSwitch == 2 && flow.panelSlide[0] <= 0) {
    PanelSlideOne(0, true);
    flow.colourSwitch = 1;
    TrialColourSwitch(flow.colour[0], flow.colour[1]);
    hudMode.playerColour[0] = flow.colour[0];
  } else if (flow.colourSwitch == 1 && flow.panelSlide[0] > 10) {
    flow.colourSwitch = 0;
  }
}

void ConfirmStep(std::uint32_t pressed) {
  // The buttons are tested in a fixed order, so one frame carries out one action even when several
  // were pressed together.
  if (pressed & kPadCircle) {
    sePlay(0);
    flow.playKind = kPlayNormal;
    flow.startConfirm = false;
    gameState = kStateRoundStart;
  } else if (pressed & kPadCross) {
    sePlay(1);
    flow.startConfirm = false;
    ShowHomeMessage();
  } else if (pressed & kPadSelect) {
    // startConfirm stays set. HomeStep looks at colourSwitch first, so the panel finishes its trip
    // and the confirm step then carries on where it was.
    flow.colourSwitch = 2;
    PanelSlideOne(0, false);
  } else if (pressed & (kPadLeft | kPadRight)) {
    const int next = TrialSpeedStep(flow.speedLevel[0], flow.speedCap[0], (pressed & kPadRight) ? 1 : -1);
    // At the end of the open range the step gives back the same level, and then no cue sounds.
    if (next != flow.speedLevel[0]) sePlay(4);
    flow.speedLevel[0] = next;
  }
}

// Adding 5 before the remainder keeps the value from going negative: up from 0 gives (0 - 1 + 5) %
// 5 = 4, and down from 4 gives 10 % 5 = 0.
int CursorMove(int cursor, int direction) { return (cursor + direction + 5) % 5; }

void HomeChoose() {
  switch (flow.homeCursor) {
    case kTrialCursorStandard:
    case kTrialCursorLimited:
      sePlay(0);
      flow.startConfirm = true;
      // The first two cursor values double as the rule values, so the two sets of constants must
      // stay equal.
      flow.rule = flow.homeCursor;
      ShowHomeMessage();
      break;
    case kTrialCursorRanking:
      sePlay(0);
      flow.subScreen = kTrialRankings;
      flow.subScreenFrames = 0;
      flow.rankingPage = 0;
      flow.rankingPageFrames = 0;
      MessageSet("", kMsgNext);
      break;
    case kTrialCursorReplay:
      sePlay(0);
      // Playing a saved replay or a demonstration overwrites speed levels and colours, so the
      // player's own are put aside on entering the list. They are not taken again when a replay
      // returns to the list, so they survive several replays in a row until ListLeave puts them
      // back.
      for (int p = 0; p < kTrialPlayers; ++p) flow.keptSpeed[p] = flow.speedLevel[p], flow.keptColour[p] = flow.colour[p];
      flow.subScreenFrames = 0;
      flow.subScreen = kTrialReplays;
      flow.listCursor = 0;
      ShowListMessage();
      break;
    case kTrialCursorExit: LeaveForMainMenu(); break;
    default: platform::logf("TRfuncSubMenuHome error!"); break;
  }
}

void HomeStep() {
  // subScreenFrames restarts at 0 with each change of sub-screen, so the press that opened a
  // screen cannot also act on it: input is first read at frame 34.
  if (flow.subScreenFrames <= kMenuInputAfter) return;
  const std::uint32_t pressed = playerPads[0].pressed;
  // A running colour switch comes before all input, and an open confirm before the list, so the
  // cursor cannot move under either of them.
  if (flow.colourSwitch != 0) return ColourSwitchStep();
  if (flow.startConfirm) return ConfirmStep(pressed);
  if (pressed & kPadCircle) return HomeChoose();
  if (pressed & kPadCross) return LeaveForMainMenu();
  if (pressed & (kPadUp | kPadDown)) {
    sePlay(3);
    flow.homeCursor = CursorMove(flow.homeCursor, (pressed & kPadDown) ? 1 : -1);
    // Panels belong to the two playable rules. Moving onto another entry sends them out, and
    // moving back brings them in.
    PanelsSlideAll(flow.homeCursor <= kTrialCursorLimited, TrialPlayers());
    ShowHomeMessage();
  } else if ((pressed & kPadSelect) && flow.homeCursor <= kTrialCursorLimited) {
    flow.colourSwitch = 2;
    PanelSlideOne(0, false);
  }
}

void BackHome() {
  flow.subScreen = kTrialHome;
  // Restarts the wait for input and also the panels' entrance, which SubMenuStep triggers at frame
  // 26 of the screen if the cursor is on a playable rule.
  flow.subScreenFrames = 0;
  ShowHomeMessage();
}

void RankingStep() {
  if (flow.subScreenFrames <= kMenuInputAfter) return;
  const std::uint32_t pressed = playerPads[0].pressed;
  if (pressed & kPadCross) {
    sePlay(1);
    return BackHome();
  }
  if (!(pressed & kPadCircle)) return;
  sePlay(0);
  // The first press completes a page that is still appearing, and a later one turns it. At page
  // frame 40 CIRCLE jumps to 65; at 70 it moves to the next page, or back home after the last
  // category.
  if (flow.rankingPageFrames <= kRankingPageDone) {
    flow.rankingPageFrames = kRankingPageDone;
  } else if (++flow.rankingPage >= kRankingCategories) {
    BackHome();
  } else {
    flow.rankingPageFrames = kRankingPageNext;
  }
}

// The slide cue sounds once as a panel passes 2 on its way in or 8 on its way out, whichever
// console moved it (the partner's panel comes in the state words).
void PanelSlideCues() {
  for (int i = 0; i < kTrialPanels; ++i) {
    // Comparing with the position seen last frame catches a crossing even when the value jumps
    // past the mark: from 0 straight to 5 still sounds one cue.
    const int before = flow.panelSeen[i], now = flow.panelSlide[i];
    if ((now > before && before < 2 && now >= 2) || (now < before && before > 8 && now <= 8)) sePlay(69);
    flow.panelSeen[i] = now;
  }
}

void SubMenuStep() {
  // A demonstration chosen in the list last frame starts here, before anything else in the menu
  // moves. TRrunDemo has then already set gameState for the round, so the rest of the step is
  // skipped.
  if (!TrialLinked() && TRrunDemo()) return;
  ++flow.subScreenFrames;
  const bool linked = TrialLinked();
  // An equality test, so the panels are started once per visit to a sub-screen. It relies on the
  // counter going up by one in each call.
  if (flow.subScreenFrames == kPanelSlideFrame && flow.homeCursor <= kTrialCursorLimited) {
    if (linked) PanelsSlideStartTwo(TrialOwnPlayer() == 0);
    else PanelsSlideStartOne(TrialPlayers());
  }
  if (linked) PanelsSlideStepTwo();
  else PanelsSlideStepOne();
  switch (flow.subScreen) {
    case kTrialHome: linked ? TrialLinkMenuStep(playerPads[0].pressed) : HomeStep(); break;
    case kTrialRankings: RankingStep(); break;
    case kTrialReplays: ReplayListStep(); break;
    default: platform::logf("TRrunSubMenu error!"); break;
  }
  // Last, so that it sees the positions after this frame's step and after whatever the sub-screen
  // did to them.
  PanelSlideCues();
}

// ---- Round ------------------------------------------------------------------------------------

void ReleaseEffects() {
  CellEffectReleaseAll();
  SmokeEffectReleaseAll();
  HappyOneEffectReleaseAll();
}

// The rules read the round's settings through their context.
void ContextFromSettings() {
  FieldContext& c = fieldContext;
  const TrialGameSettings& s = flow.settings;
  FieldContextSettings(c, s);
  // Taken from playKind, which therefore has to be settled before the round starts. musicState
  // goes back to 0 here, and PlayRules raises it to 1 at the hurry frame.
  c.demonstration = Demonstration();
  c.musicState = 0;
}

void RoundStart() {
  // Between consoles this returns with nothing touched until the link reports the start ready, so
  // everything below runs once both sides agree.
  if (TrialLinked() && !TrialLinkRoundStart(playerPads[0].pressed)) return;
  bgmStop();
  ReleaseEffects();
  SetPlayState(Playback() ? kPlayPlayback : kPlayRecording);
  if (Playback()) {
    // The seed and the settings come from the stored round, so the field and the dice come out as
    // they did then. For the replay of the last play the header and recording are still in flow
    // from that round, and nothing needs loading.
    flow.settings = flow.replayHeader.settings;
    flow.seed = flow.recording.seed;
  } else {
    TrialSettingsPreset(flow.settings, flow.rule, TrialPlayers(), flow.speedLevel[0]);
    // A preset asks for a fresh seed, which the recording keeps; between consoles it is the host's.
    flow.seed = TrialLinked() ? dicerNet.lan_seed : flow.settings.seed == 99999 ? int(vlibRand(10000)) : flow.settings.seed;
    // The old inputs are wiped before the seed is stored, as the wipe would clear the seed too.
    // StoreReplaySettings comes last because it copies both the seed and the settings.
    flow.recording = ReplayRecording{};
    flow.recording.seed = flow.seed;
    StoreReplaySettings();
  }
  ModeRecord& r = modeRecords[kModeTrial];
  r.walkerSpeed = TrialWalkerSpeed(flow.settings);
  r.startValue = TrialStartDice(flow.settings);
  // Seeded before GameInit and SpawnLevelStart, so whatever they draw from the generator is the
  // same in a playback as in the recorded round.
  RandomSeed(std::uint32_t(flow.seed));
  ContextFromSettings();
  // A player's character is its speed level: one choice picks the walker's pace and its model.
  const int players = TrialRoundPlayers();
  for (int p = 0; p < players && p < kTrialPlayers; ++p) {
    playerColour[p] = std::clamp(flow.colour[p], 0, kColourChars - 1);
    playerCharacter[p] = std::clamp(flow.speedLevel[p], 0, kTrialCharacters - 1);
    CharModelLoad(playerCharacter[p], playerColour[p]);
    hudMode.playerColour[p] = playerColour[p];
  }
  if (TrialLinked()) TrialLinkCharactersLoaded();
  // The HUD's trialRule is given the number of players in the round, 1 or 2.
  hudMode.trialRule = players;
  hudMode.trialDemo = Demonstration() ? 1 : 0;
  // A demonstration plays at the slow dice timings.
  trialPlayKind = flow.playKind;
  DiceTimingSet();
  GameInit();
  // Only the players the settings name take part; the other walkers leave the field.
  for (int i = players; i < kWalkers; ++i) walkers[i].life = walkers[i].state = 0;
  FieldSceneBuild(0);
  fieldContext.frame = 0;
  r.overlay = TRaddPrintGame;
  for (int p = 0; p < kTrialPlayers; ++p) {
    flow.shownScore[p] = flow.bestLink[p] = flow.chainFlash[p] = 0;
    walkers[p].idleCount = 0;
  }
  roundPhase = kPhaseReady;
  flow.resultStep = kResultNone;
  flow.levelCaption = 0;
  // Standard play starts at level 1. The other rule stays at 0, as LevelUp does nothing for it.
  // The context needs the level before SpawnLevelStart runs.
  flow.level = flow.rule == kRuleStandard ? kStandardStartLevel : 0;
  fieldContext.level = flow.level;
  SpawnLevelStart();
  ChainPopupReset();
  flow.resultCursor = 0;
  endState.kind = 0;
  flow.scoreDigits = flow.rule == kRuleLimited ? 7 : 8;
  flow.frames = 0;
  bgmPlay(kTuneRound);
  platform::logf("dicer: round mode 1 playKind %d seed %d", flow.playKind, flow.seed);
}

// The header of the round being recorded: seed, both walker speeds, rule and settings.
void StoreReplaySettings() {
  ReplayHeader& h = flow.replayHeader;
  h.seed = flow.recording.seed;
  for (int p = 0; p < kTrialPlayers; ++p) h.speedValue[p] = std::uint8_t(TrialSpeedOfLevel(flow.speedLevel[p]));
  h.rule = std::uint8_t(flow.rule);
  h.settings = flow.settings;
  // The preset's own seed can be 99999, the mark for a fresh one. It is replaced by the seed
  // really used: with 99999 in the preset and 4821 drawn, the header and its settings both say
  // 4821, so a playback does not draw again.
  h.settings.seed = flow.recording.seed;
  // Stays 0 until SaveStep fills it in, since the result is not known when the round starts.
  h.resultValue = 0;
}

void ReadyDrop() {
  const int k = flow.readyCountdown;
  WalkerRecord& w = walkers[0];
  // At 90 the height is -1000 - 160 * 30 = -5800, at 61 it is -1160, and at 60 it reaches -1000.
  // The last falling frame therefore meets the resting height without a jump, and from 59 down
  // only the animation differs.
  if (k > kCountdownFadeUntil) {
    w.position[1] = -1000.0f - kDropHeight * float(k - 60);
    w.animation = 3;
  } else {
    w.position[1] = -1000.0f;
    w.animation = 0;
  }
}

void ReadyStep() {
  if (TrialLinked() && !TrialLinkReadyStep(playerPads[0].pressed)) return;
  // With 0 left by a restart there is nothing to count, the cue at 30 is never met and a round on
  // one console begins in this same call.
  if (flow.readyCountdown > 0) --flow.readyCountdown;
  if (flow.readyCountdown == kCountdownCueAt) sePlay(22);
  ReadyDrop();
  // Between consoles the countdown may rest at 0 for some frames until the link lets play start.
  // The cue above does not repeat then, as the counter has passed 30.
  if (flow.readyCountdown > 0 || (TrialLinked() && !TrialLinkPlayStart())) return;
  sceneMask = kSceneMaskPlay;
  roundPhase = kPhasePlay;
  sePlay(23);
}

int StandingDice() { return DiceCountState(kDieStanding); }

void EndRound(int kind) {
  platform::logf("dicer: trial end kind %d level %d frames %d score %d", kind, flow.level, flow.frames,
                 TrialRetStatus(3, TrialValues()));
  // The mask is set and the link told before the end sequence starts. Value 3 of TrialRetStatus in
  // the log is the score, as in TrialResultEntry.
  sceneMask = kSceneMaskReady;
  if (TrialLinked()) NetRoundEnd();
  GameEndStart(kind);
}

void PlayRules() {
  TrialEndInput in;
  in.limited = flow.rule == kRuleLimited;
  in.demonstration = Demonstration();
  in.standingDice = StandingDice();
  in.level = flow.level;
  in.frames = flow.frames;
  const int kind = TrialEndKind(in);
  // The end test comes before the cues, so the frame that ends the round sounds no countdown cue
  // and starts no hurry music.
  if (kind != 0) return EndRound(kind);
  if (TrialCountdownCue(flow.frames, in.limited, in.demonstration)) sePlay(27);
  if (TrialHurryFrame(flow.frames, in.limited, in.demonstration)) fieldContext.musicState = 1;
}

void ResultBegin() {
  flow.resultStep = kResultScreen;
  flow.resultFrames = 0;
  ReleaseEffects();
  const int category = TrialCategory();
  // A replay brings no new ranking row and opens no speeds, or watching one play again would count
  // it twice.
  if (flow.playKind == kPlayNormal) {
    const RankingEntry e = TrialResultEntry();
    const bool limited = flow.rule == kRuleLimited;
    // The place shown and named is the one in the total table. The insert into today's table is
    // made alongside it, and its result is not used.
    flow.newPlace = RankingInsert(flow.rankings.total[category], e, limited);
    RankingInsert(flow.rankings.today[category], e, limited);
    TrialSpeedUnlock();
  }
  const bool cleared = flow.rule == kRuleStandard && flow.level >= 100;
  bgmPlay(cleared || flow.newPlace != 0 ? kTuneCelebrate : kTuneTrialSub);
  MessageSet("", kMsgNext);
  // Leaving the recording or playback state stops ReplayFrame from touching the pads. Without
  // this, the replay of the last play would go on blanking the presses the result menu waits for.
  SetPlayState(kPlayMenus);
  flow.rolling = false;
  flow.shownLevel = flow.shownResultScore = 0;
  platform::logf("dicer: trial result place %d category %d score %d", flow.newPlace, category,
                 TrialRetStatus(3, TrialValues()));
}

void MarksClear() {
  // The category follows flow.rule, so the marks have to be cleared before the rule changes. A
  // replay of the last play leaves them, because it returns to the same result menu.
  RankingMarksClear(flow.rankings.total[TrialCategory()]);
  RankingMarksClear(flow.rankings.today[TrialCategory()]);
}

enum : int { kItemRestart = 0, kItemReplay = 1, kItemSave = 2, kItemExit = 3 };

// The item under a cursor of the result menu (RESTART and EXIT alone when replays are not offered).
int ResultItem(int cursor) { return TrialResultItems() == 4 ? cursor : cursor == 0 ? kItemRestart : kItemExit; }

void ResultMenuMessage() {
  static const char* const kMessages[4] = {kMsgRestart, kMsgReplayPlay, kMsgSaveReplay, kMsgMenuExit};
  // The cursor counts the rows on screen, not the items. In the two-row menu cursor 1 is item 3,
  // EXIT; in the four-row menu the two numbers agree.
  MessageSet("", kMessages[ResultItem(flow.resultCursor)]);
}

void OpenResultMenu() {
  flow.resultStep = kResultMenu;
  flow.resultFrames = 0;
  flow.resultCursor = 0;
  // Linked consoles get no list of items. TrialLinkResultMenu decides when both leave.
  if (TrialLinked()) return MessageSet("", kMsgBackToTrial);
  ResultMenuMessage();
}

void ResultMenuChoose(int item) {
  switch (item) {
    case kItemRestart:
      MarksClear();
      MessageSet("", kMsgNext);
      flow.playKind = kPlayNormal;
      sePlay(0);
      // A restart skips the ready drop: ReadyStep finds the countdown at 0 and goes on to play.
      flow.readyCountdown = 0;
      return ExitFadeTo(kStateRoundStart);
    case kItemReplay:
      sePlay(0);
      flow.readyCountdown = kCountdownFrames;
      // The header and recording of the round are still in flow, and this kind makes RoundStart
      // play them back instead of making new ones.
      flow.playKind = kPlayLast;
      return ExitFadeTo(kStateRoundStart);
    case kItemSave:
      sePlay(0);
      flow.resultStep = kResultSave;
      flow.resultFrames = 0;
      // The cursor starts on entry 2, the first after the two demonstrations, where nothing can be
      // saved.
      flow.saveCursor = 2;
      return ShowSaveMessage();
    default:
      MarksClear();
      sePlay(1);
      return ExitFadeTo(kStateSubMenuEntry);
  }
}

void ResultMenuStep(std::uint32_t pressed) {
  if (flow.resultFrames < kMenuInputFrame) return;
  if (TrialLinked()) {
    if (!TrialLinkResultMenu(pressed)) return;
    MarksClear();
    return ExitFadeTo(kStateSubMenuEntry);
  }
  const int items = TrialResultItems();
  if (pressed & (kPadUp | kPadDown)) {
    // Going up adds items - 1 instead of subtracting 1, which avoids a negative remainder: up from
    // 0 is (0 + 3) % 4 = 3 with four rows and (0 + 1) % 2 = 1 with two.
    flow.resultCursor = (flow.resultCursor + ((pressed & kPadDown) ? 1 : items - 1)) % items;
    sePlay(3);
    ResultMenuMessage();
  } else if (pressed & kPadCircle) {
    ResultMenuChoose(ResultItem(flow.resultCursor));
  } else if (pressed & kPadCross) {
    ResultMenuChoose(kItemExit);
  }
}

// ---- Replays ----------------------------------------------------------------------------------

int Direction(std::uint32_t pressed) {
  // The numbers are those ReplayCursorMove takes: 1 up, 2 right, 3 down, 4 left, and 0 for no
  // direction. With two pressed at once the earlier test wins, so a move is never diagonal.
  if (pressed & kPadUp) return 1;
  if (pressed & kPadRight) return 2;
  if (pressed & kPadDown) return 3;
  return (pressed & kPadLeft) ? 4 : 0;
}

// A move of the list's or the save screen's cursor, with its cue; false when nothing moved.
bool ListCursorStep(int& cursor, std::uint32_t pressed) {
  const int d = Direction(pressed);
  if (d == 0) return false;
  sePlay(3);
  cursor = ReplayCursorMove(cursor, d);
  return true;
}

// The range test comes first, so a cursor value outside the directory simply counts as unused and
// never indexes the array.
bool SlotUsed(int slot) { return slot >= 0 && slot < kReplayEntries && replayDirectory.hasData[slot] == 1; }

void ShowSaveMessage() {
  const int c = flow.saveCursor;
  // EXIT is tested first because it is a cursor value but no slot. Then come the demonstrations,
  // and the last two texts tell an overwrite from a first save.
  MessageSet("", c == kReplayExit ? kMsgMenuExit : c < kFirstSavedSlot ? kMsgNoSlot : SlotUsed(c) ? kMsgOverwrite : kMsgSaveHere);
}

// The save screen after SAVE REPLAY: each save keeps the screen open on the slot, now used.
void SaveStep(std::uint32_t pressed) {
  if (flow.resultFrames <= kMenuInputAfter) return;
  const int c = flow.saveCursor;
  if ((pressed & kPadCross) || ((pressed & kPadCircle) && c == kReplayExit)) {
    sePlay(1);
    gameState = kStateSubMenuEntry;
    flow.subScreen = kTrialHome;
    flow.subScreenFrames = 0;
    return ShowHomeMessage();
  }
  if (pressed & kPadCircle) {
    sePlay(0);
    // On the two demonstration entries CIRCLE still sounds its cue, but nothing is written.
    if (c < kFirstSavedSlot) return;
    // The settings name which result the directory shows for this rule, and kind 0 stores 0. The
    // round's level, frames and scores are still live here because no new round has started.
    const int kind = flow.replayHeader.settings.resultKind;
    flow.replayHeader.resultValue = kind == 0 ? 0 : TrialRetStatus(kind, TrialValues());
    // The replay block and the settings record are both brought up to date before the save starts.
    ReplayBlockWrite(liveReplay, flow.replayHeader, flow.recording);
    TRsettingsSave();
    DicerStartSave(dicerWorld, c, 0);  // the manual save, with its dialog
    platform::logf("dicer: trial replay saved in slot %d", c);
    return ShowSaveMessage();
  }
  if (ListCursorStep(flow.saveCursor, pressed)) ShowSaveMessage();
}

void ShowListMessage() {
  const int c = flow.listCursor;
  MessageSet("", c == kReplayExit ? kMsgMenuExit : c < kFirstSavedSlot || SlotUsed(c) ? kMsgReplay : kMsgEmptySlot);
}

void ListLeave() {
  sePlay(1);
  // Undoes what replays and demonstrations did to the levels and colours, and gives the HUD the
  // player's colour back before home is shown.
  for (int p = 0; p < kTrialPlayers; ++p) flow.speedLevel[p] = flow.keptSpeed[p], flow.colour[p] = flow.keptColour[p];
  hudMode.playerColour[0] = flow.colour[0];
  BackHome();
}

// A saved slot plays back when the block holds what the game writes; any other is refused.
void ListPlay(int slot) {
  // The demonstrations are only requested here. The next SubMenuStep picks the request up through
  // TRrunDemo.
  if (slot == 0 || slot == 1) {
    sePlay(0);
    flow.demoRequested = true;
    flow.demo = slot;
    return;
  }
  // Read into a local first, so a slot that fails leaves the current header as it was. The block
  // is decoded only after the slot itself was read with result 0.
  ReplayHeader header;
  if (ReplaySlotRead(slot) != 0 || !ReplayBlockRead(liveReplay, header, flow.recording)) {
    platform::logf("dicer: load err");
    return;
  }
  sePlay(0);
  flow.replayHeader = header;
  flow.rule = header.rule;
  // The header keeps speeds, not levels. RoundStart picks the character model by level, so the
  // levels are worked back from the speeds, while PlayerSpeed goes on using the stored speeds
  // directly.
  for (int p = 0; p < kTrialPlayers; ++p) flow.speedLevel[p] = TrialLevelOfSpeed(header.speedValue[p]);
  flow.playKind = kPlaySaved;
  flow.readyCountdown = kCountdownFrames;
  flow.subScreenFrames = 0;
  gameState = kStateRoundStart;
}

void ReplayListStep() {
  if (flow.subScreenFrames <= kMenuInputAfter) return;
  const std::uint32_t pressed = playerPads[0].pressed;
  const int c = flow.listCursor;
  if ((pressed & kPadCross) || ((pressed & kPadCircle) && c == kReplayExit)) return ListLeave();
  if (pressed & kPadCircle) return ListPlay(c);
  if (ListCursorStep(flow.listCursor, pressed)) ShowListMessage();
}

// Recording keeps each frame's inputs; playback turns a circle press into a skip and then plays
// the recorded inputs in place of the pads.
void ReplayFrame() {
  // Inputs are filed under flow.frames, the same index in recording and playback, so both must
  // call this at the same point of the frame. The clock stands at 0 throughout the ready phase, so
  // entry 0 is rewritten until play starts. From kRecordFrames on nothing is stored or fed.
  if (gameState != kStatePlay || flow.frames >= kRecordFrames) return;
  if (playState == kPlayRecording) {
    for (int p = 0; p < kTrialPlayers; ++p)
      ReplayRecord(flow.recording, flow.frames, p, ReplayInputByte(playerPads[p].held, playerPads[p].pressed));
    return;
  }
  if (playState != kPlayPlayback) return;
  // Read before the pads are overwritten below, as this is the player's own press. The ready phase
  // cannot be skipped.
  if ((playerPads[0].pressed & kPadCircle) && roundPhase != kPhaseReady && roundPhase == kPhasePlay) {
    roundPhase = kPhaseSkipped;
    sePlay(0);
  }
  for (int p = 0; p < kTrialPlayers; ++p) {
    // The whole pad is cleared first, so the player's live buttons cannot reach the walkers. Only
    // the held word is rebuilt, which is what WalkerStep passes on.
    playerPads[p] = PlayerPad{};
    playerPads[p].held = ReplayHeldWord(ReplayInput(flow.recording, flow.frames, p));
  }
}

void ResultStep() {
  // Nothing happens while the round is in ready, playing or its end sequence. A skipped playback
  // enters here just like a finished one.
  if (!(roundPhase & (kPhaseHanded | kPhaseResult | kPhaseSkipped))) return;
  if (flow.resultStep == kResultNone) {
    // Saved replays and demonstrations have no result screens. They fade straight back to the menu
    // entry, where SubMenuInit reopens the list.
    if (flow.playKind == kPlaySaved || Demonstration()) return ExitFadeTo(kStateSubMenuEntry);
    ResultBegin();
    // The replay of the last play goes straight to the result menu.
    if (flow.playKind == kPlayLast) OpenResultMenu();
  }
  ++flow.resultFrames;
  if (TrialLinked()) TRnetCancelCheck();
  const std::uint32_t pressed = playerPads[0].pressed;
  switch (flow.resultStep) {
    case kResultScreen:
      if (flow.resultFrames < kResultInputFrame || !(pressed & kPadCircle)) return;
      MessageSet("", kMsgNext);
      sePlay(0);
      // While the numbers still roll, CIRCLE takes them to their final frame, 389. A press once
      // the roll is over moves on to the rankings.
      if (flow.rolling) flow.resultFrames = kRollFinalFrame;
      else TrialRankingStart();
      return;
    case kResultRankings:
      if (nameEntry.active) {
        if (flow.resultFrames < kNameEntryFrame || NameEntryStep() == 0) return;
        // nameTarget equals kRankingRows when no row is being named, so this keeps the copy inside
        // the table.
        if (flow.nameTarget < kRankingRows) {
          RankingEntry& e = flow.rankings.total[TrialCategory()][flow.nameTarget];
          std::memcpy(e.name, nameEntry.name, sizeof nameEntry.name);
          RankingNameTerminate(e);
          // Copied from the row after it was terminated, so the name offered next time is the
          // cleaned one.
          std::memcpy(flow.lastName, e.name, sizeof e.name);
          platform::logf("dicer: trial name %s place %d", e.name, flow.nameTarget + 1);
        }
        MessageSet("", kMsgNext);
        // Leaving here keeps the press that finished the name from also opening the result menu in
        // the same frame.
        return;
      }
      if (flow.resultFrames < kRankingInputFrame || !(pressed & kPadCircle)) return;
      sePlay(0);
      return OpenResultMenu();
    case kResultMenu: return ResultMenuStep(pressed);
    case kResultSave: return SaveStep(pressed);
    default: return;
  }
}

// The exit fade has the frame to itself; at its end the next state takes over.
bool ExitFadeStep() {
  if (flow.exitFade == 0) return false;
  if (--flow.exitFade == 0) gameState = flow.exitNextState;
  return true;
}

void PlayStep() {
  if (ExitFadeStep()) return;
  if (roundPhase == kPhaseReady) return ReadyStep();
  // The end sequence is stepped before the rules, and ResultStep comes last, so a phase that
  // changes in this call is acted on in this call.
  common_EndPro();
  if (roundPhase == kPhasePlay) PlayRules();
  ResultStep();
}

void PauseStep() {
  // Pausing comes before ReplayFrame, so during a playback it runs while the pads still hold the
  // player's real input.
  if (roundPhase == kPhasePlay && !Demonstration()) GamePause(0);
  ReplayFrame();
}

void WalkerStep() {
  if (roundPhase == kPhaseReady) ReadyDrop();
  // A demonstration moves its walkers from frame 0. Other rounds hold them still through frames 0
  // and 1, and a playback keeps the same rule, so its inputs fall on the same frames as in the
  // recording.
  if (roundPhase != kPhasePlay || (!Demonstration() && flow.frames <= 1)) return;
  fieldContext.padHeld[0] = playerPads[0].held;
  // The second pad is passed on only when a second player takes part.
  if (TrialLinked() || TrialRoundPlayers() == 2) fieldContext.padHeld[1] = playerPads[1].held;
  WalkerUpdateAll();
}

void LevelUp() {
  if (flow.rule != kRuleStandard || !TRcanLevelUp()) return;
  ++flow.level;
  // The context gets the new level before the spawner is told, so both work from the same value.
  fieldContext.level = flow.level;
  SpawnLevelUp(1);
  flow.levelCaption = kLevelCaptionFrames;
}

void DiceStep() {
  if (roundPhase != kPhasePlay) return;
  // Set before DiceSpawn, which may look for a demonstration's die by this frame.
  fieldContext.frame = flow.frames;
  DiceSpawn();
  LevelUp();
  DiceUpdateAll();
  // Chains last as long as some die is vanishing. Once none is left, both players start again from
  // 0.
  if (DiceCountState(kMaskVanishing) == 0) walkers[0].chain = walkers[1].chain = 0;
  SeDelayUpdate();
  ChainPopupUpdate();
  // Advanced last, so the whole step saw one frame number. The digest line below therefore carries
  // the number after the step, and two consoles in step should log equal digests for equal
  // numbers.
  ++flow.frames;
  if (TrialLinked()) platform::logf("dicer: frame %d digest %016llx", flow.frames, static_cast<unsigned long long>(FieldDigest()));
}

// The end fireworks behind the field, for as long as the end sequence and the results last.
void EndEffectStep(vlib::graphics::v2dBase*) {
  if (roundPhase & (kPhaseEnd | kPhaseHanded | kPhaseResult)) EndEffectUpdate(kModeTrial);
}

void Exit() {
  if (TrialLinked()) TrialLinkModeExit();
  // The record is refreshed before the autosave at the end is started, so the save carries the
  // current levels, colours and rankings.
  TRsettingsSave();
  flow.subScreen = kTrialHome;
  flow.homeCursor = 0;
  flow.rule = kRuleStandard;
  bgmStop();
  EffectsReleaseAll();
  hudMode.trialDraw = nullptr;
  hudMode.trialDemo = 0;  // the other modes' clocks run at 30 frames a second
  if (TrialLinked()) endTuusin();
  if ((optionRecord.flags & kOptionAutoSave) && launchMode != 2) DicerStartSave(dicerWorld, 0, kSaveAutoSave);
}

}  // namespace

TrialRoundValues TrialValues() {
  // Taken afresh from the walkers and flow at each call, so it describes the last round until the
  // next RoundStart resets them.
  TrialRoundValues v;
  v.players = TrialRoundPlayers();
  v.limited = flow.rule == kRuleLimited;
  v.level = flow.level;
  v.frames = flow.frames;
  for (int p = 0; p < kTrialPlayers; ++p) {
    v.score[p] = walkers[p].score;
    v.bestChain[p] = walkers[p].bestChain;
  }
  return v;
}

RankingEntry TrialResultEntry() {
  const TrialRoundValues v = TrialValues();
  RankingEntry e{};
  // TrialRetStatus is asked by number: 1 the level, 2 the play time, 3 the score, 4 the best
  // chain.
  e.level = TrialRetStatus(1, v);
  e.playTime = TrialRetStatus(2, v);
  e.score = TrialRetStatus(3, v);
  e.bestChain = std::int16_t(TrialRetStatus(4, v));
  // The low 16 bits are kept and then held to 9999, which fits the signed 16-bit field: 12000
  // becomes 9999.
  e.diceTotal = std::int16_t(std::clamp(walkers[0].vanished & 0xFFFF, 0, 9999));
  e.bestLink = v.players == 2 ? std::max(flow.bestLink[0], flow.bestLink[1]) : flow.bestLink[0];
  // A nonzero mark tells the new row from the old ones until MarksClear runs. The name is a
  // default that the name entry may replace.
  e.mark = std::uint8_t(v.players);
  std::strcpy(e.name, "ZEPO");
  return e;
}

// A good result opens faster walkers: all X speed level 5, all A or better 4, all B or better 3.
// Each player's box grades that player's own play; between consoles the client's own cap is the
// one in the player-2 slot.
void TrialSpeedUnlock() {
  for (int p = 0; p < TrialRoundPlayers(); ++p) {
    const TrialBoxValues b = TrialBoxOf(p);
    // speedCap counts the levels still closed at the top: the highest open one is kSpeedLevels - 1
    // - cap. A ValueCount of 4 thus opens levels up to 4, and taking the smaller cap means a
    // later, poorer result closes nothing again.
    flow.speedCap[p] = std::min(flow.speedCap[p], kSpeedLevels - 1 - ValueCount(b.score, b.bestChain, b.bestLink));
  }
}

TrialBoxValues TrialBoxOf(int player) {
  const TrialRoundValues v = TrialValues();
  // With one player the round's own values are the box, whichever player is asked for. With two,
  // each score is limited to the rule's maximum and each chain to the round's best chain value.
  if (v.players != 2) return {TrialRetStatus(3, v), TrialRetStatus(4, v), flow.bestLink[0]};
  const int p = std::clamp(player, 0, 1);
  const int max = TrialScoreMax(v.limited);
  return {std::clamp(v.score[p], 0, max), std::clamp(v.bestChain[p], 0, TrialRetStatus(4, v)), flow.bestLink[p]};
}

// A playback follows the player count it was recorded with, not the number playing now, so a
// two-player round can be watched by one.
int TrialRoundPlayers() { return Playback() ? std::clamp(int(flow.settings.playerCount), 1, 2) : TrialPlayers(); }

bool TRrunDemo() {
  if (!flow.demoRequested) return false;
  // Cleared at once, so one request starts one demonstration.
  flow.demoRequested = false;
  if (flow.demo < 0 || flow.demo >= kDemoCount) platform::logf("TRrunDemo error!");
  const TrialDemo& demo = kTrialDemos[std::clamp(flow.demo, 0, kDemoCount - 1)];
  if (!DemoImageRead(demo.image, flow.replayHeader, flow.recording)) platform::logf("TRrunDemo error!");
  gameState = kStateRoundStart;
  flow.playKind = kPlayDemo;
  // Read after the image has filled the header. The colours and levels set below replace the
  // player's own, which ListLeave restores later.
  flow.rule = flow.replayHeader.rule;
  flow.colour[0] = 0, flow.colour[1] = 1;
  flow.speedLevel[0] = flow.speedLevel[1] = kDemoSpeedLevel;
  flow.readyCountdown = kCountdownFrames;
  flow.subScreenFrames = 0;
  return true;
}

int TrialCategory() { return RankingCategory(flow.rule, TrialPlayers()); }

void TrialRankingStart() {
  flow.resultStep = kResultRankings;
  flow.resultFrames = 0;
  // One past the last row means that no name is to be entered. Places count from 1, so place 3
  // becomes row 2 below.
  flow.nameTarget = kRankingRows;
  const int place = RankingNewPlace(flow.rankings.total[TrialCategory()]);
  if (place == 0 || flow.playKind != kPlayNormal) return MessageSet("", kMsgNext);
  flow.nameTarget = place - 1;
  NameEntryStart(flow.lastName);
  MessageSet("", kMsgNameEntry);
}

int TrialResultItems() {
  // The replay of the last play keeps all four items, so it can be watched again or saved after
  // watching. Under the other rule the menu is RESTART and EXIT.
  return flow.rule == kRuleLimited && (flow.playKind == kPlayNormal || flow.playKind == kPlayLast) ? 4 : 2;
}

void ReplayDirReset() {
  ReplayDirectory& d = replayDirectory;
  for (int i = 0; i < kReplayEntries; ++i) {
    d.hasData[i] = 0;
    SjisCopy(d.name[i], kDirectoryTextBytes, kLabels[i]);
    std::memset(d.ruleText[i], 0, kDirectoryTextBytes);
    std::memset(d.dateText[i], 0, kDirectoryTextBytes);
  }
}

void TRreset() {
  ReplayDirReset();
  RankingsReset(flow.rankings);
  flow.homeCursor = 0;
  flow.rule = kRuleStandard;
  flow.speedLevel[0] = flow.speedLevel[1] = 2;
  flow.speedCap[0] = flow.speedCap[1] = kDefaultSpeedCap;
  flow.colour[0] = 0, flow.colour[1] = 1;
  std::strcpy(flow.lastName, "ZEPO");
  // Carries the reset into the save record in memory. No save is started here.
  TRsettingsSave();
}

void TRsettingsSave() {
  std::uint8_t* r = trialSaveRecord;
  for (int p = 0; p < kTrialPlayers; ++p) {
    // Each level goes into the record twice, at kTrialSpeedP1 and at byte 2 on.
    r[kTrialSpeedP1 + p] = std::uint8_t(flow.speedLevel[p]);
    r[2 + p] = std::uint8_t(flow.speedLevel[p]);
    r[kTrialColourP1 + p] = std::uint8_t(flow.colour[p]);
  }
  r[6] = std::uint8_t(flow.speedCap[0]);
  r[7] = 0;
  for (int c = 0; c < kRankingCategories; ++c)
    for (int i = 0; i < kRankingRows; ++i) {
      // The mark is cleared in a copy, because this also runs from the save screen while the live
      // table still shows the new row marked.
      RankingEntry e = flow.rankings.total[c][i];
      e.mark = 0;
      // Rows lie one after another, category by category: row 2 of category 1 is entry
      // kRankingRows + 2. TRsettingsLoad uses the same formula, so the two must change together.
      std::memcpy(r + kTrialRankingsOffset + (c * kRankingRows + i) * kRankingEntryBytes, &e, sizeof e);
    }
  std::memcpy(r + kTrialLastNameOffset, flow.lastName, sizeof flow.lastName);
}

void TRsettingsLoad() {
  const std::uint8_t* r = trialSaveRecord;
  // Levels, colours and the cap pass through a clamp, as they later serve as indexes and limits.
  const TrialSavedValues v = TrialSavedClamp(r);
  for (int p = 0; p < kTrialPlayers; ++p) {
    flow.speedLevel[p] = v.speed[p];
    flow.colour[p] = v.colour[p];
  }
  flow.speedCap[0] = v.speedCap;
  for (int c = 0; c < kRankingCategories; ++c)
    for (int i = 0; i < kRankingRows; ++i) {
      RankingEntry& e = flow.rankings.total[c][i];
      std::memcpy(&e, r + kTrialRankingsOffset + (c * kRankingRows + i) * kRankingEntryBytes, sizeof e);
      e.mark = 0;
      // The names come back as raw bytes, so they are terminated before anything treats them as
      // strings. The last name gets the same care below.
      RankingNameTerminate(e);
    }
  std::memcpy(flow.lastName, r + kTrialLastNameOffset, sizeof flow.lastName);
  flow.lastName[sizeof flow.lastName - 1] = '\0';
}

void TRinitMode() {
  ModeRecord& r = modeRecords[kModeTrial];
  ModeRecordFill(&r, 7, 7, 2, 52, 23);
  r.cameraPreset = 0;
  CameraReset(0);
  CameraReset(1);
  // A frame of play is spread over four slots: PlayStep for phases, rules and results, PauseStep
  // for pause and replay input, WalkerStep for the walkers, and DiceStep for the dice and the
  // frame clock.
  r.subMenuInit = SubMenuInit;
  r.subMenu = SubMenuStep;
  r.roundStart = RoundStart;
  r.play1 = PlayStep;
  r.play2 = PauseStep;
  r.late1 = WalkerStep;
  r.late2 = DiceStep;
  r.overlay = TRaddPrintMenu;
  r.screenDraw = EndEffectStep;
  r.exit = Exit;
  ConnectHooks();
  flow.subScreen = kTrialHome;
  flow.subScreenFrames = 0;
  flow.colourSwitch = 0;
  flow.startConfirm = false;
  flow.homeCursor = 0;
  for (int i = 1; i < kWalkers; ++i) walkers[i].life = walkers[i].state = 0;
  MessageInit("", kMsgNext);
  TRsettingsLoad();
  flow.rule = kRuleStandard;
  // The loaded levels are replaced by 2, while the colours, cap, rankings and last name stay as
  // loaded. Player 1's level is then lowered if the cap leaves less open: if only levels up to 1
  // are open, it becomes 1.
  flow.speedLevel[0] = flow.speedLevel[1] = 2;
  flow.speedLevel[0] = std::min(flow.speedLevel[0], kSpeedLevels - 1 - flow.speedCap[0]);
  hudMode.playerColour[0] = flow.colour[0];
  if (TrialLinked()) TrialLinkModeStart();
}

// ---- Character panels -------------------------------------------------------------------------

void PanelSlidesClear() {
  // panelSeen is cleared along with the positions. Otherwise a panel put back from 11 to 0 would
  // look like one sliding out past 8 and sound the cue.
  for (int i = 0; i < kTrialPanels; ++i) flow.panelSlide[i] = flow.panelDirection[i] = flow.panelSeen[i] = 0;
}

// One console: player 1's panel and the stand-in panel come in, player 2's only when it plays.
void PanelsSlideStartOne(int players) {
  flow.panelDirection[0] = 1;
  // A panel sent outwards when it is already out just rests at -1, the lower limit of the
  // one-console step.
  flow.panelDirection[1] = players == 2 ? 1 : -1;
  flow.panelDirection[2] = 1;
}

// Two consoles: each starts its own panel; the host's view of the client's panel follows the
// client's words.
void PanelsSlideStartTwo(bool host) {
  flow.panelDirection[0] = 1;
  flow.panelDirection[1] = host ? 0 : 1;
  flow.panelDirection[2] = 0;
}

void PanelsSlideAll(bool in, int players) {
  for (int i = 0; i < kTrialPanels; ++i) {
    // The one-console step can leave a panel resting at -1 or 12. Bringing it back to 0 or 11
    // first lets a reversed panel move visibly from the next frame and makes the trip the same
    // length each time.
    if (in && flow.panelSlide[i] < 0) flow.panelSlide[i] = 0;
    if (!in && flow.panelSlide[i] > kPanelIn) flow.panelSlide[i] = kPanelIn;
    flow.panelDirection[i] = in ? 1 : -1;
  }
  // One of the three goes the other way when the rest come in: panel 2 with two players, panel 1
  // with one.
  if (in) flow.panelDirection[players == 2 ? 2 : 1] = -1;
}

void PanelSlideOne(int panel, bool in) {
  if (panel < 0 || panel >= kTrialPanels) return;
  int& position = flow.panelSlide[panel];
  if (in && position < 0) position = 0;
  if (!in && position > kPanelIn) position = kPanelIn;
  flow.panelDirection[panel] = in ? 1 : -1;
}

// A panel left moving keeps its direction; its position is held a step past either end, so a long
// stay in the menu never runs it away.
void PanelsSlideStepOne() {
  for (int i = 0; i < kTrialPanels; ++i)
    flow.panelSlide[i] = std::clamp(flow.panelSlide[i] + flow.panelDirection[i], -1, kPanelIn + 1);
}

// Positions travel in seven bits: two consoles stop every panel at 0 (out) or 11 (in).
void PanelsSlideStepTwo() {
  for (int i = 0; i < kTrialPanels; ++i) {
    int& position = flow.panelSlide[i];
    position += flow.panelDirection[i];
    // Unlike the one-console step, this stops the direction at either end too, so a panel stays
    // put until someone starts it again.
    if (position <= 0) position = 0, flow.panelDirection[i] = 0;
    else if (position > 10) position = kPanelIn, flow.panelDirection[i] = 0;
  }
}

float PanelSlideOffset(int position) {
  // Turns a position into the distance still to go, 256 when out and 0 when in. Position 5 gives
  // 256 * 6 / 11, about 139.6. The two limits also cover the resting positions -1 and 12.
  if (position <= 0) return 256.0f;
  if (position >= kPanelIn) return 0.0f;
  return 256.0f * float(kPanelIn - position) / float(kPanelIn);
}
