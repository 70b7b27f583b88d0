// TRIAL between two consoles. Both consoles must build the same field from the same seed and the
// same speeds, so every step that reads the partner waits for its mark in the state words before
// going on: the settings phase before the round start, the settings end before play, and the game
// mode of the lock-step layer before the first play frame.
#include "games/dicer/net/trial_link.h"

#include <algorithm>
#include <cstring>

#include "engine/kit/kitsheet.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/field/field.h"
#include "games/dicer/modes/trial_mode.h"
#include "games/dicer/net/link.h"
#include "games/dicer/net/mtpad.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/windows.h"
#include "platform/kernel/log.h"

TrialLinkWords trialLink;

namespace {

const char kMsgChooseRule[] = "\x95\xfb\x8c\xfc\x83L\x81[\x8f\xe3\x89\xba\x82\xc5\x82r\x82s\x82`\x82m\x82" "c\x82`\x82q\x82" "c\x82\xa9\x82k\x82h\x82l\x82h\x82s\x82" "d\x82" "c\x82\xf0\x91I\x91\xf0\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B";  // 方向キー上下でＳＴＡＮＤＡＲＤかＬＩＭＩＴＥＤを選択してください。
const char kMsgStandardLinked[] = "\x83\x8c\x83x\x83\x8b\x82P\x82O\x82O\x83N\x83\x8a\x83" "A\x82\xf0\x82\xdf\x82\xb4\x82\xb7\x83\x82\x81[\x83h\x82\xc5\x82\xb7\x81" "B<I0>\x83{\x83^\x83\x93\x82\xc5\x83X\x83^\x81[\x83g\x82\xb5\x82\xdc\x82\xb7\x81" "B\x82r\x82" "d\x82k\x82" "d\x82" "b\x82s\x83{\x83^\x83\x93\x82\xc5\x83[\x83|\x82\xf0\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x82\xdc\x82\xb7\x81" "B";  // レベル１００クリアをめざすモードです。<I0>ボタンでスタートします。ＳＥＬＥＣＴボタンでゼポを切り替えます。
const char kMsgLimitedLinked[] = "\x82R\x95\xaa\x8a\xd4\x82\xc5\x83n\x83" "C\x83X\x83R\x83" "A\x82\xf0\x8b\xa3\x82\xa4\x83\x82\x81[\x83h\x82\xc5\x82\xb7\x81" "B<I0>\x83{\x83^\x83\x93\x82\xc5\x83X\x83^\x81[\x83g\x82\xb5\x82\xdc\x82\xb7\x81" "B\x82r\x82" "d\x82k\x82" "d\x82" "b\x82s\x83{\x83^\x83\x93\x82\xc5\x83[\x83|\x82\xf0\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x82\xdc\x82\xb7\x81" "B";  // ３分間でハイスコアを競うモードです。<I0>ボタンでスタートします。ＳＥＬＥＣＴボタンでゼポを切り替えます。
const char kMsgHostExit[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x83\x81\x83" "C\x83\x93\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B";  // <I0>ボタンでメインメニューにもどります。

constexpr int kRuleChoiceInputAfter = 26;  // frames of the menu before the host's rule choice reads input
constexpr int kMenuInputAfter = 33;        // frames of the menu before the other steps read input
constexpr int kCursorExit = kTrialCursorExit;
constexpr int kRefuse = 0, kContinue = 1;  // the host's choice cursor
constexpr float kKickDialogY = 100.0f;    // pixels

TrialFlow& F() { return trialFlow; }
DicerNet& N() { return dicerNet; }
bool Host() { return netRole == kNetHost; }

// The lower line changes only when its text does, so a message set every frame keeps its slide.
void Show(const char* sjis) {
  if (std::strcmp(messageLower.text, sjis) != 0) MessageSet("", sjis);
}

const char* RuleMessage() {
  if (F().homeCursor == kCursorExit) return Host() ? kMsgHostExit : kMsgClientExit;
  return N().netRule == kRuleLimited ? kMsgLimitedLinked : kMsgStandardLinked;
}

void Leave() {
  sePlay(1);
  NetSetLeaveMark();
  NetErrorReturn();
}

bool CrossLeaves(std::uint32_t pressed) {
  if (!(pressed & kPadCross)) return false;
  Leave();
  return true;
}

// Each console owns its player's speed and speed cap: its own go out in the words, the partner's
// come in; neither player's speed passes what its own cap allows.
void SpeedCopies() {
  const int own = TrialOwnPlayer(), other = 1 - own;
  N().players[own].speedCopy = F().speedLevel[own];
  N().trialSpeedCap[own] = F().speedCap[own];
  if (N().players[other].present) {
    F().speedLevel[other] = N().players[other].speedCopy;
    F().speedCap[other] = std::clamp(N().trialSpeedCap[other], 0, kDefaultSpeedCap);
  }
  for (int p = 0; p < kTrialPlayers; ++p) F().speedLevel[p] = std::min(F().speedLevel[p], kSpeedLevels - 1 - F().speedCap[p]);
}

// Each console slides and colours its own player's panel: its position and colour go out in the
// words, the partner's come in. A partner that is not there has its panel slide away here.
void PanelWords() {
  const int own = TrialOwnPlayer(), other = 1 - own;
  NetPlayer& mine = N().players[own];
  mine.panelSlide = F().panelSlide[own];
  mine.playerColour = F().colour[own];
  mine.colourSwitch = F().colourSwitch;
  if (!N().players[other].present) return PanelSlideOne(other, false);
  F().panelSlide[other] = std::clamp(N().players[other].panelSlide, 0, kTrialPanelIn);
  F().panelDirection[other] = 0;
  F().colour[other] = std::clamp(N().players[other].playerColour, 0, kMaxColour);
  hudMode.playerColour[other] = F().colour[other];
}

// The own colour switch: the panel slides out, the colour moves on past the partner's, the panel
// slides back in. Only the own colour changes: the partner's belongs to the other console.
void ColourSwitchStep() {
  const int own = TrialOwnPlayer(), other = 1 - own;
  if (F().colourSwitch == 2 && F().panelSlide[own] <= 0) {
    PanelSlideOne(own, true);
    F().colourSwitch = 1;
    int partner = F().colour[other];
    TrialColourSwitch(F().colour[own], partner);
    hudMode.playerColour[own] = F().colour[own];
  } else if (F().colourSwitch == 1 && F().panelSlide[own] > 10) {
    F().colourSwitch = 0;
  }
}

// The host's rule: up cycles STANDARD, EXIT, LIMITED; down the other way round.
void RuleChoiceStep(std::uint32_t pressed) {
  if (F().subScreenFrames <= kRuleChoiceInputAfter) return;
  int& cursor = F().homeCursor;
  if (pressed & (kPadUp | kPadDown)) {
    static const int kUp[5] = {kCursorExit, kTrialCursorStandard, 0, 0, kTrialCursorLimited};
    static const int kDown[5] = {kTrialCursorLimited, kCursorExit, 0, 0, kTrialCursorStandard};
    sePlay(3);
    cursor = ((pressed & kPadUp) ? kUp : kDown)[cursor == kCursorExit ? 4 : cursor];
    if (cursor != kCursorExit) N().netRule = cursor;
    PanelSlideOne(0, cursor != kCursorExit);
    Show(cursor == kCursorExit ? kMsgHostExit : kMsgChooseRule);
    return;
  }
  if ((pressed & kPadCross) || ((pressed & kPadCircle) && cursor == kCursorExit)) return Leave();
  if (!(pressed & kPadCircle)) return;
  sePlay(0);
  trialLink.hostPhase = 0;
  N().linkModeCode = kModeTrial;
  N().memberMaximum = kTrialPlayers;
  N().lan_seed = int(vlibRand(0x10000));
  F().rule = N().netRule;
  if (initTuusin(1) == 0) return NetErrorReturn();
  platform::logf("dicer: trial room open rule %d (frame %d)", N().netRule, frameCounter);
  vnet_setsetteistart();
  Show(kMsgWaitJoin);
}

// The kick dialog names the joined player: yes kicks it, circle on no or cross keeps it.
void KickStep(std::uint32_t pressed, bool member) {
  NetSlideToward(trialLink.choiceSlide, 0);
  NetSlideToward(trialLink.kickSlide, kTrialWindowFrames);
  if (!NetKickDialogStep(pressed, member)) return;
  PanelSlideOne(1, false);
  platform::logf("dicer: trial host kicked the joined player");
}

// The host's choice for the player who joined: continue with it, or refuse it through the kick
// dialog.
void ChoiceStep(std::uint32_t pressed, bool member) {
  NetSlideToward(trialLink.choiceSlide, kTrialWindowFrames);
  NetSlideToward(trialLink.kickSlide, 0);
  if (pressed & kPadCross) return Leave();
  if (!member) return;
  if (pressed & (kPadUp | kPadDown)) {
    sePlay(3);
    N().hostCursor = (pressed & kPadUp) ? kRefuse : kContinue;
  } else if (pressed & kPadCircle) {
    sePlay(0);
    if (N().hostCursor == kRefuse) {
      N().kickDialogState = 1;
      N().players[1].kickAnswer = 0;
      return;
    }
    N().partnerConfirmed = 1;
    vlibLog(1, __FILE__, __LINE__, __func__, "HOST loginkick end send\n");
    platform::logf("dicer: trial partner accepted");
  }
}

void HostWaitStep(std::uint32_t pressed) {
  if (linkFailed || vnet_GetGameModeFlag(N().link) != 0) return NetErrorReturn();
  if (N().memberLeft == 1) NetMemberGone();
  const bool member = N().players[1].present != 0;
  if (!member) {
    N().hostCursor = kRefuse;
    N().kickDialogState = 0;
  }
  Show(!member ? kMsgWaitJoin : N().hostCursor == kRefuse ? kMsgCanRefuse : kMsgGoOn);
  if (F().subScreenFrames <= kMenuInputAfter) return;
  if (N().kickDialogState == 0) return ChoiceStep(pressed, member);
  KickStep(pressed, member);
}

void ClientWaitStep(std::uint32_t pressed) {
  Show(NetClientNotice(kMsgWaitPermit, pressed));
  if (F().subScreenFrames <= kMenuInputAfter || !(pressed & kPadCross)) return;
  vnet_CancelJoin(N().link);
  Leave();
}

// The client's panel is the right-hand one: its left key raises its speed.
void SpeedStep(std::uint32_t pressed) {
  const int own = TrialOwnPlayer();
  const bool right = (pressed & kPadRight) != 0;
  const int direction = (own == 0) == right ? 1 : -1;
  const int next = TrialSpeedStep(F().speedLevel[own], F().speedCap[own], direction);
  if (next != F().speedLevel[own]) sePlay(4);
  F().speedLevel[own] = N().players[own].speedCopy = next;
}

// Both players chose to play: each sets its speed, and circle on the rule asks for the round.
void ConfirmedStep(std::uint32_t pressed) {
  if (!F().startConfirm) {
    F().startConfirm = true;
    F().rule = N().netRule;
    if (F().homeCursor != kCursorExit) F().homeCursor = N().netRule;
  }
  SpeedCopies();
  if (F().colourSwitch != 0) return ColourSwitchStep();
  Show(NetClientNotice(RuleMessage(), F().subScreenFrames > kMenuInputAfter ? pressed : 0));
  if (F().subScreenFrames <= kMenuInputAfter) return;
  if (pressed & kPadCross) return Leave();
  if (pressed & (kPadUp | kPadDown)) {
    sePlay(3);
    F().homeCursor = F().homeCursor == kCursorExit ? N().netRule : kCursorExit;
    PanelSlideOne(TrialOwnPlayer(), F().homeCursor != kCursorExit);
  } else if ((pressed & kPadSelect) && F().homeCursor != kCursorExit) {
    vlibLog(1, __FILE__, __LINE__, __func__, "TRfuncSubMenuHome TrgSelect my=%d\n", TrialOwnPlayer());
    vlibLog(1, __FILE__, __LINE__, __func__, "TRselectCharacter m=%d\n", TrialOwnPlayer());
    F().colourSwitch = 2;
    PanelSlideOne(TrialOwnPlayer(), false);
  } else if (pressed & kPadCircle) {
    if (F().homeCursor == kCursorExit) return Leave();
    sePlay(0);
    F().startConfirm = false;
    trialLink.startRequested = 1;
    F().playKind = kPlayNormal;
    gameState = kStateRoundStart;
  } else if ((pressed & (kPadLeft | kPadRight)) && F().homeCursor != kCursorExit) {
    SpeedStep(pressed);
  }
}

}  // namespace

bool TrialLinked() { return netRole != kNetAlone; }
int TrialPlayers() { return TrialLinked() ? kTrialPlayers : 1; }

int TrialOwnPlayer() { return Host() ? 0 : 1; }

bool TrialPartnerConfirmed() { return N().partnerConfirmed != 0; }

// The client plays as player 2: its own speed cap waits in the player-2 slot while it plays.
void TrialLinkModeStart() {
  if (!Host()) F().speedCap[1] = F().speedCap[0];
}

void TrialLinkModeExit() {
  if (!Host()) F().speedCap[0] = F().speedCap[1];
}

void TrialLinkMenuInit() {
  trialLink = TrialLinkWords{};
  N().hostCursor = N().kickDialogState = 0;
  lockStepFlag = 0;
  F().startConfirm = false;
  if (Host() && linkActive == 0) {
    trialLink.hostPhase = 1;
    F().homeCursor = N().netRule;
    MessageSet("", kMsgChooseRule);
    return;
  }
  if (!Host()) {
    F().rule = F().homeCursor = N().netRule;
    vnet_setsetteistart();
  }
  MessageSet("", N().partnerConfirmed ? RuleMessage() : Host() ? kMsgWaitJoin : kMsgWaitPermit);
}

void TrialLinkMenuStep(std::uint32_t pressed) {
  PanelWords();
  if (trialLink.hostPhase) return RuleChoiceStep(pressed);
  if ((!Host() || N().partnerConfirmed) && NetCheckStatus() == 0) {
    vlibLog(1, __FILE__, __LINE__, __func__, Host() ? "Client out\n" : "Host out\n");
    return;
  }
  if (N().partnerConfirmed) return ConfirmedStep(pressed);
  if (Host()) return HostWaitStep(pressed);
  ClientWaitStep(pressed);
}

bool TrialLinkRoundStart(std::uint32_t pressed) {
  if (CrossLeaves(pressed) || !NetLinkUp()) return false;
  // The round start is tried again every frame until the partner is in its settings phase too.
  if (vnet_checksetteistart(kTrialPlayers) == 0) return false;
  // The host publishes the round's settings; the client loads the host's player once they came.
  if (Host()) vnet_trialsettei();
  trialLink.settingsEndSent = trialLink.startRequested = 0;
  vnet_setinitgame();
  F().rule = N().netRule;
  return true;
}

void TrialLinkCharactersLoaded() {
  vnet_loadtrialarc();
  platform::logf("dicer: trial link characters loaded");
}

bool TrialLinkReadyStep(std::uint32_t pressed) {
  if (lockStepFlag == 0) SpeedCopies();
  return !CrossLeaves(pressed) && NetLinkUp();
}

bool TrialLinkPlayStart() {
  SpeedCopies();
  if (NetCheckStatus() == 0) return false;
  // Both consoles' characters loaded and the host's settings arrived, before the settings end.
  if (vnet_checkloadtrialarc() == 0 || vnet_checktrialsettei() == 0) return false;
  if (!NetSettingsEnded(trialLink.settingsEndSent, kTrialPlayers)) return false;
  // The partner's settings end travels in the same word as its speed: both are final now.
  SpeedCopies();
  for (int p = 0; p < kTrialPlayers; ++p) walkers[p].speed = TrialSpeedOfLevel(F().speedLevel[p]);
  return NetLockStepStart(N().lan_seed);
}

bool TrialLinkResultMenu(std::uint32_t pressed) {
  if (trialLinkCancel) {
    NetErrorReturn();
    return false;
  }
  if (NetCheckStatus() == 0 || !(pressed & kPadCircle)) return false;
  sePlay(1);
  return true;
}

void TrialLinkMenuDraw() {
  if (!Host() || trialLink.hostPhase || N().partnerConfirmed) return;
  versusRoom.present[1] = N().players[1].present;
  std::memcpy(versusRoom.names[1], N().players[1].playerName, sizeof versusRoom.names[1]);
  versusRoom.kickChoice[1] = N().players[1].kickAnswer;
  if (trialLink.choiceSlide > 0) MemberBoxShow(N().hostCursor, kitLayoutValueA(trialLink.choiceSlide));
  if (trialLink.kickSlide > 0) KickDialogSetName(1, kKickDialogY, kitLayoutValueA(trialLink.kickSlide));
}
