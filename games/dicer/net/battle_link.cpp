// BATTLE between two consoles. Each console owns one side of the menu: its speed, square count,
// colour and panel go out in its state words and the other side is taken from the partner's every
// frame, so that both consoles start the round with the same settings. Every step that depends on
// the partner waits for its mark: the settings start before the round start, the settings end and
// the lock-step layer's game mode before the first play frame.
#include "games/dicer/net/battle_link.h"

#include <algorithm>
#include <cstring>

#include "engine/kit/kitsheet.h"
#include "engine/system/vlibdebug.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/battle/battle.h"
#include "games/dicer/field/field.h"
#include "games/dicer/modes/battle_mode.h"
#include "games/dicer/net/link.h"
#include "games/dicer/net/mtpad.h"
#include "games/dicer/screens/hud.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/windows.h"
#include "platform/kernel/log.h"

// Takes two linked consoles from the open room to the first play frame. BattleLinkModeStart and
// BattleLinkMenuInit prepare the words, and BattleLinkMenuStep then runs the menu frames: until
// partnerConfirmed is set the host works the member window and the client waits, afterwards both
// run SettingsStep. Settings live per side in battleFlow and battleRights, and SidesExchange moves
// them to and from the player words in dicerNet. BattleLinkRoundStart, BattleLinkReadyStep and
// BattleLinkPlayStart follow in that order. Several steps may already have begun the way back when
// they return, so callers must stop there.
BattleLinkWords battleLink;

namespace {

// The literals are split wherever a hex digit follows an escape: a hex escape takes in every hex
// digit after it, so \x81 joined to B would become one oversized escape.
const char kMsgStartLinked[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x83X\x83^\x81[\x83g\x82\xb5\x82\xdc\x82\xb7\x81" "B\x82r\x82" "d\x82k\x82" "d\x82" "b\x82s\x83{\x83^\x83\x93\x82\xc5\x83[\x83|\x82\xf0\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x82\xdc\x82\xb7\x81" "B";  // <I0>ボタンでスタートします。ＳＥＬＥＣＴボタンでゼポを切り替えます。
const char kMsgSpeed[] = "\x95\xfb\x8c\xfc\x83L\x81[\x8d\xb6\x89" "E\x82\xc5\x83[\x83|\x82\xcc\x83X\x83s\x81[\x83h\x82\xf0\x95\xcf\x8dX\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B\x82r\x82" "d\x82k\x82" "d\x82" "b\x82s\x83{\x83^\x83\x93\x82\xc5\x83[\x83|\x82\xf0\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x82\xdc\x82\xb7\x81" "B";  // 方向キー左右でゼポのスピードを変更できます。ＳＥＬＥＣＴボタンでゼポを切り替えます。
const char kMsgSquares[] = "\x95\xfb\x8c\xfc\x83L\x81[\x8d\xb6\x89" "E\x82\xc5\x81" "A\x8fW\x82\xdf\x82\xe9\x96\xda\x82\xcc\x90\x94\x82\xf0\x95\xcf\x8dX\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B\x82r\x82" "d\x82k\x82" "d\x82" "b\x82s\x83{\x83^\x83\x93\x82\xc5\x83[\x83|\x82\xf0\x90\xd8\x82\xe8\x91\xd6\x82\xa6\x82\xdc\x82\xb7\x81" "B";  // 方向キー左右で、集める目の数を変更できます。ＳＥＬＥＣＴボタンでゼポを切り替えます。
const char kMsgHostExit[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x83\x81\x83" "C\x83\x93\x83\x81\x83j\x83\x85\x81[\x82\xc9\x82\xe0\x82\xc7\x82\xe8\x82\xdc\x82\xb7\x81" "B";  // <I0>ボタンでメインメニューにもどります。
const char kMsgConnectWait[] = "\x90\xda\x91\xb1\x82\xf0\x91\xd2\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B";  // 接続を待っています。

constexpr int kOnJoined = 0, kOnNext = 1;  // the member window's cursor
constexpr float kKickDialogY = 100.0f;      // pixels

BattleFlow& F() { return battleFlow; }
DicerNet& N() { return dicerNet; }
NetPlayer& P(int i) { return dicerNet.players[i]; }
bool Host() { return netRole == kNetHost; }
int Other() { return 1 - BattleOwnSide(); }

// The lower line changes only when its text does, so a message set every frame keeps its slide.
void Show(const char* sjis) {
  if (std::strcmp(messageLower.text, sjis) != 0) MessageSet("", sjis);
}

// The exit text depends on the role because NetErrorReturn sends the host to the menu mode and the
// client to the title mode.
const char* ItemMessage(int cursor) {
  switch (cursor) {
    case kBattleCursorStart: return kMsgStartLinked;
    case kBattleCursorSpeed: return kMsgSpeed;
    case kBattleCursorSquares: return kMsgSquares;
    default: return Host() ? kMsgHostExit : kMsgClientExit;
  }
}

// NetErrorReturn clears the confirmation and the present flags but not ownLeaveMark, so the mark
// stays set until endTuusin or the next initTuusin.
void Leave() {
  sePlay(1);
  NetSetLeaveMark();
  NetErrorReturn();
}

// The own side goes out in the words; the other side comes in, clamped again before use.
void SidesExchange() {
  const int own = BattleOwnSide(), other = Other();
  NetPlayer& mine = P(own);
  mine.speedCopy = F().speedLevel[own];
  mine.squareCount = battleRights.count[own];
  mine.playerColour = F().colour[own];
  mine.colourSwitch = F().menuSub;
  mine.panelSlide = F().panelSlide[own];
  // With no partner the other side keeps its last values; the own words above have gone out all
  // the same.
  if (!P(other).present) return;
  // The level later selects a walker speed through BTspeedValue, so a received -3 becomes 0 and a
  // value past the end becomes the last level.
  F().speedLevel[other] = std::clamp(P(other).speedCopy, 0, kBattleSpeedLevels - 1);
  battleRights.count[other] = std::clamp(P(other).squareCount, kMinSquares, kSquares);
  F().colour[other] = std::clamp(P(other).playerColour, 0, kMaxColour);
  hudMode.playerColour[other] = F().colour[other];
  hudMode.playerColour[own] = F().colour[own];
}

// The other player's panel follows the slide position its console sends.
void OtherPanelFollows() {
  const int other = Other();
  // A received 20 becomes 12, and -1 also stands for an absent partner.
  F().panelSlide[other] = P(other).present ? std::clamp(P(other).panelSlide, -1, 12) : -1;
  F().panelDirection[other] = 0;
}

// ---- The host's member window and kick dialog ----------------------------------------------------

void KickStep(std::uint32_t pressed, bool member) {
  NetSlideToward(battleLink.memberSlide, 0);
  NetSlideToward(battleLink.kickSlide, kBattleWindowFrames);
  // True comes back only for a confirmed kick. Declining or cancelling clears kickDialogState
  // instead, so the next frame returns to MemberWindowStep.
  if (!NetKickDialogStep(pressed, member)) return;
  platform::logf("dicer: battle host kicked the joined player");
  BTpanelSlide(1, false);
}

void MemberWindowStep(std::uint32_t pressed, bool member) {
  NetSlideToward(battleLink.memberSlide, kBattleWindowFrames);
  NetSlideToward(battleLink.kickSlide, 0);
  // Without a member only cross does anything, so the host can still leave an empty room.
  if ((pressed & kPadCircle) && member) {
    sePlay(0);
    if (N().hostCursor == kOnNext) {
      // From the next frame this sends BattleLinkMenuStep into SettingsStep instead of the member
      // window.
      N().partnerConfirmed = 1;
      vlibLog(1, __FILE__, __LINE__, __func__, "HOST loginkick end send\n");
      platform::logf("dicer: battle partner accepted");
    } else {
      N().kickDialogState = 1;
      // The answer starts at 0, so pressing circle twice opens and closes the dialog without a
      // kick; left or right must first flip it to 1.
      P(1).kickAnswer = 0;
    }
  } else if (pressed & kPadCross) {
    Leave();
  } else if ((pressed & (kPadUp | kPadDown)) && member) {
    sePlay(3);
    N().hostCursor = (pressed & kPadUp) ? kOnJoined : kOnNext;
  }
}

void HostMemberStep(std::uint32_t pressed) {
  if (linkFailed == 1) {
    N().kickDialogState = 0;
    return NetErrorReturn();
  }
  // A member who leaves before being accepted only frees the slot, and the room stays open for
  // another. This runs before present is read below, because NetMemberGone clears it.
  if (N().memberLeft == 1) NetMemberGone();
  const bool member = P(1).present != 0;
  if (!member) N().hostCursor = N().kickDialogState = 0;
  Show(!member ? kMsgWaitJoin : N().hostCursor == kOnJoined ? kMsgCanRefuse : kMsgGoOn);
  if (N().kickDialogState == 0) return MemberWindowStep(pressed, member);
  KickStep(pressed, member);
}

void ClientWaitStep(std::uint32_t pressed) {
  // Any press clears the broken-off notice inside this call, so the permit text is back in the
  // same frame; a refusal notice stays until its frames run out.
  Show(NetClientNotice(kMsgWaitPermit, pressed));
  if (!(pressed & kPadCross)) return;
  vnet_CancelJoin(N().link);
  Leave();
}

// ---- The settings phase ------------------------------------------------------------------------

void OwnColourChangeStep() {
  const int own = BattleOwnSide(), other = Other();
  if (F().menuSub == 2 && F().panelSlide[own] <= 0) {
    BTpanelSlide(own, true);
    F().colour[own] = BattleColourNext(F().colour[own], F().colour[other]);
    F().menuSub = 1;
  } else if (F().menuSub == 1 && F().panelSlide[own] > 10) {
    F().menuSub = 0;
    // Both may have changed at once: the client gives way.
    if (!Host() && F().colour[own] == F().colour[other]) F().colour[own] = BattleColourNext(F().colour[own], F().colour[other]);
  }
}

int PadDirection(std::uint32_t pressed) { return (pressed & kPadRight) ? 1 : (pressed & kPadLeft) ? -1 : 0; }

void OwnItemStep(std::uint32_t pressed) {
  const int own = BattleOwnSide(), pad = PadDirection(pressed);
  switch (F().cursor) {
    case kBattleCursorStart:
      Show(kMsgStartLinked);
      if (pressed & kPadCircle) {
        sePlay(0);
        // Only noted here: SettingsStep acts on it next frame, after one more SidesExchange.
        battleLink.startRequested = 1;
      }
      return;
    case kBattleCursorSpeed: {
      const int next = BattleSettingStep(F().speedLevel[own], 0, kBattleSpeedLevels - 1, own, pad);
      if (next != F().speedLevel[own]) sePlay(4);
      // SidesExchange has already run this frame, so the word is written here too and does not lag
      // a frame behind the menu.
      F().speedLevel[own] = P(own).speedCopy = next;
      return;
    }
    case kBattleCursorSquares: {
      const int next = BattleSettingStep(battleRights.count[own], kMinSquares, kSquares, own, pad);
      if (next != battleRights.count[own]) sePlay(4);
      battleRights.count[own] = P(own).squareCount = next;
      BTrightsReset();
      return;
    }
    default:
      if (pressed & kPadCircle) Leave();
      return;
  }
}

void SettingsStep(std::uint32_t pressed) {
  if (Host()) {
    NetSlideToward(battleLink.memberSlide, 0);
    // The client's check has already run in BattleLinkMenuStep. On 0 the message has been shown,
    // the link ended and the mode change requested, so nothing more may run.
    if (NetCheckStatus() == 0) {
      vlibLog(1, __FILE__, __LINE__, __func__, "Client out\n");
      return;
    }
  }
  SidesExchange();
  BTrightsReset();
  // Retried each frame until the call reports success; BattleLinkMenuInit clears the word, so each
  // menu entry sends the mark anew.
  if (!battleLink.settingsStartSent) battleLink.settingsStartSent = vnet_setsetteistart();
  if (battleLink.startRequested) {
    gameState = kStateRoundStart;
    return;
  }
  if (F().menuSub != 0) return OwnColourChangeStep();
  const int before = F().cursor;
  OwnItemStep(pressed);
  // The item may have left the menu or asked for the start; going on would let the same press act
  // a second time, for example as another Leave.
  if (gameState != kStateSubMenu || modeKind != kModeBattle || battleLink.startRequested) return;
  if (pressed & kPadCross) return Leave();
  // Adding 3 steps back without going negative: from 0 it gives 3, from 2 it gives 1.
  if (pressed & kPadUp) F().cursor = (F().cursor + 3) % 4;
  if (pressed & kPadDown) F().cursor = (F().cursor + 1) % 4;
  if ((pressed & kPadSelect) && F().cursor != kBattleCursorExit) {
    F().menuSub = 2;
    BTpanelSlide(BattleOwnSide(), false);
    platform::logf("TRselectCharacter m=%d", BattleOwnSide());
  }
  if (F().cursor == before) return;
  // The panel shows for the items before the exit and slides away on it, which relies on the exit
  // having the highest cursor value.
  BTpanelSlide(BattleOwnSide(), F().cursor < kBattleCursorExit);
  sePlay(3);
  MessageSet("", ItemMessage(F().cursor));
}


bool CrossLeaves(std::uint32_t pressed) {
  if (!(pressed & kPadCross)) return false;
  Leave();
  return true;
}

}  // namespace

bool BattleLinked() { return netRole != kNetAlone; }
// An unlinked console also reads as side 1, so BattleLinked has to be asked first.
int BattleOwnSide() { return Host() ? 0 : 1; }

bool BattleLinkModeStart() {
  if (Host()) {
    N().memberMaximum = kBattlePlayers;
    N().linkModeCode = kModeBattle;
    // On 0 initTuusin has already shown the failure message, so only the change to the menu mode
    // remains.
    if (initTuusin(1) == 0) {
      nextModeKind = kModeMenu;
      MODEchange();
      return false;
    }
    platform::logf("dicer: battle room open seed %d", N().lan_seed);
  }
  lockStepFlag = 0;
  // A client without a member index yet may get a negative value; 0 is stored instead.
  if (!Host()) N().lan_my = std::max(vnet_GetClientIndex(), 0);
  N().hostCursor = N().kickDialogState = 0;
  battleLink = BattleLinkWords{};
  battleLink.settingsStartSent = vnet_setsetteistart();
  F().versus = 2;
  // Only the own side is this console's: the other side's values are the partner's to send.
  NetPlayer& mine = P(BattleOwnSide());
  mine.speedCopy = F().speedLevel[BattleOwnSide()];
  mine.squareCount = battleRights.count[BattleOwnSide()];
  mine.playerColour = F().colour[BattleOwnSide()];
  // This is the upper end of the range BattleLinkDropPublish allows, held until the countdown
  // publishes real positions.
  mine.dropHeight = 63;
  mine.landingState = 0;
  vlibLog(1, __FILE__, __LINE__, __func__, "lan_my=%d\n", N().lan_my);
  platform::logf("dicer: battle link side %d", BattleOwnSide());
  MessageInit("", Host() ? kMsgWaitJoin : kMsgConnectWait);
  return true;
}

void BattleLinkMenuInit() {
  battleLink.settingsStartSent = battleLink.settingsEndSent = battleLink.startRequested = 0;
  battleLink.memberSlide = battleLink.kickSlide = 0;
  // NetRoundEnd leaves partnerConfirmed set, so after a round the menu goes straight back to the
  // settings without asking the host again.
  const char* text = N().partnerConfirmed ? kMsgStartLinked : Host() ? kMsgWaitJoin : kMsgConnectWait;
  MessageSet("", text);
}

void BattleLinkMenuStep(std::uint32_t pressed) {
  OtherPanelFollows();
  // The host skips this check while waiting: PlayerCountFault counts every check that does not
  // find two players, so a room without its partner would soon end as a link error.
  if (!Host() && !NetLinkUp()) {
    vlibLog(1, __FILE__, __LINE__, __func__, "Host out\n");
    return;
  }
  if (N().partnerConfirmed) return SettingsStep(pressed);
  SidesExchange();
  if (Host()) return HostMemberStep(pressed);
  ClientWaitStep(pressed);
}

bool BattleLinkRoundStart(std::uint32_t pressed) {
  if (CrossLeaves(pressed) || !NetLinkUp()) return false;
  // Zero means the marks are not all in yet, and the caller simply tries again next frame.
  if (vnet_checksetteistart(kBattlePlayers) == 0) return false;
  vnet_setinitgame();
  // Cleared for each round, so that NetSettingsEnded sends a fresh end mark at the end of this
  // countdown.
  battleLink.settingsEndSent = 0;
  platform::logf("dicer: battle round start lan_seed %d", N().lan_seed);
  // NetLockStepStart seeds again with the same value, so random draws made during the countdown
  // cannot make the consoles differ in play.
  RandomSeed(std::uint32_t(N().lan_seed));
  return true;
}

bool BattleLinkReadyStep(std::uint32_t pressed) {
  // Once the lock-step runs the settings are final and the words are no longer read here.
  if (lockStepFlag == 0) {
    SidesExchange();
    hudMode.faceRights[Other()] = battleRights.count[Other()];
  }
  return !CrossLeaves(pressed) && NetLinkUp();
}

bool BattleLinkPlayStart() {
  if (!NetSettingsEnded(battleLink.settingsEndSent, kBattlePlayers)) {
    Show(kMsgWaiting);
    return false;
  }
  // The partner's settings end travels in the same word as its settings: both are final now.
  SidesExchange();
  // Both sides are computed from the exchanged values, not just the partner's, so that each
  // console enters the lock-step with the same speeds and counts.
  for (int p = 0; p < kBattlePlayers; ++p) {
    walkers[p].speed = BTspeedValue(F().speedLevel[p]);
    hudMode.faceRights[p] = battleRights.count[p];
  }
  BTrightsReset();
  // This blocks while it draws its own waiting frames, 12 on the host and 24 on the client, and
  // then until the game mode comes. False here means the link has ended and the way back has
  // begun, unlike the plain wait above.
  return NetLockStepStart(N().lan_seed);
}

// Each call can raise statusCount, so calling it more than once a frame would shorten the time a
// wrong player count is tolerated.
bool BattleLinkCheck() { return NetLinkUp(); }

void BattleLinkDropPublish(int dropHeight, int landingState) {
  NetPlayer& mine = P(BattleOwnSide());
  // A height of 70 goes out as 63 and -5 as 0; the landing state is passed on unchanged.
  mine.dropHeight = std::clamp(dropHeight, 0, 63);
  mine.landingState = landingState;
}

void BattleLinkMenuDraw() {
  if (!Host()) return;
  versusRoom.present[1] = P(1).present;
  // The size is that of the destination, so playerName must be at least as long.
  std::memcpy(versusRoom.names[1], P(1).playerName, sizeof versusRoom.names[1]);
  versusRoom.kickChoice[1] = P(1).kickAnswer;
  // Both windows can be drawn in the same frame, since one slides out while the other slides in.
  if (battleLink.memberSlide > 0) MemberBoxShow(N().hostCursor, kitLayoutValueA(battleLink.memberSlide));
  if (battleLink.kickSlide > 0) KickDialogSetName(1, kKickDialogY, kitLayoutValueA(battleLink.kickSlide));
}
