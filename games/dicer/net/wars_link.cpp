// WARS between consoles. The host alone sets the player count, the speed and the start; its state
// words carry the count, the consoles linked, the room-closed and start-requested flags and its
// speed to the others, which only follow. Every step that needs all consoles waits for their marks:
// the settings start of the first round, every round's settings end and the lock-step game mode.
#include "games/dicer/net/wars_link.h"

#include <algorithm>
#include <cstring>

#include "engine/kit/kitsheet.h"
#include "engine/system/vlibdebug.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/se.h"
#include "games/dicer/modes/wars_mode.h"
#include "games/dicer/net/link.h"
#include "games/dicer/net/mtpad.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/standins.h"
#include "games/dicer/screens/windows.h"
#include "platform/kernel/log.h"

// Runs the console link of a WARS match from the player count to the start of lock-step play.
// WarsLinkMenuStep picks the step for the frame: the host goes from the count screen to the member
// window with its kick and confirm dialogs, a client waits, and once partnerConfirmed is set both
// run SettingsStep. That step moves gameState to the round start, where WarsLinkRoundStart returns
// false until the marks it waits for have come. WarsLinkPlayStart then hands the same seed to the
// lock-step layer. The steps share the words in dicerNet, which link the consoles, and the local
// warsLink and warsFlow.
WarsLinkWords warsLink;

namespace {

const char kMsgConnectWait[] = "\x90\xda\x91\xb1\x82\xf0\x91\xd2\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42";  // 接続を待っています。
const char kMsgWaitStart[] = "\x83\x51\x81\x5b\x83\x80\x8a\x4a\x8e\x6e\x82\xf0\x91\xd2\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42";  // ゲーム開始を待っています。

constexpr float kKickDialogY = 100.0f;  // pixels

WarsRound& wr = warsRound;
DicerNet& N() { return dicerNet; }
NetPlayer& P(int i) { return dicerNet.players[i]; }
bool Host() { return netRole == kNetHost; }

// The lower line changes only when its text does, so a message set every frame keeps its slide.
void Show(const char* sjis) {
  if (std::strcmp(messageLower.text, sjis) != 0) MessageSet("", sjis);
}

// Leaving by the player's own choice sets the leave mark first; a failed link goes straight to
// NetErrorReturn without it.
void Leave() {
  sePlay(1);
  NetSetLeaveMark();
  NetErrorReturn();
}

// Each argument is the frame its window slides toward. Callers give at most one of them
// kWarsWindowFrames and the rest 0, so opening one window also moves the other two out.
void Slides(int member, int kick, int confirm) {
  NetSlideToward(warsLink.memberSlide, member);
  NetSlideToward(warsLink.kickSlide, kick);
  NetSlideToward(warsLink.confirmSlide, confirm);
}

int PadDirection(std::uint32_t pressed) { return (pressed & kPadRight) ? 1 : (pressed & kPadLeft) ? -1 : 0; }

// The last row of the member window is its start line; the rows above are players 1 to count-1.
int StartLine() { return WarsPlayerCount() - 1; }
// Row r stands for player r + 1. With a count of 4, rows 0 to 2 are players 1 to 3 and row 3 is
// the start line, for which this is false.
bool RowPresent(int row) { return row >= 0 && row < StartLine() && P(row + 1).present != 0; }

void BackToWindow() {
  N().kickDialogState = kWarsMemberWindow;
  N().hostCursor = 0;
  Show(kMsgWaitJoin);
}

// The room takes joiners up to the player count while the window is open.
void RoomOpen() {
  // MemberWindowStep calls this every frame, which also undoes RoomClose: when the confirm step
  // falls back to the window, the refusal, the maximum and the closed flag are all reset on the
  // next frame.
  vnet_SetAutoRefuse(0);
  vnet_SetRoomMaximum(WarsPlayerCount());
  N().memberMaximum = WarsPlayerCount();
  N().warsRoomClosed = 0;
}

// ---- The host's player count --------------------------------------------------------------------

void HostCountStep(std::uint32_t pressed) {
  const int count = std::clamp(wr.playerCount + PadDirection(pressed), kWarsMinPlayers, kWarsSlots);
  if (count != wr.playerCount) sePlay(74);
  wr.playerCount = N().warsPlayerCount = count;
  if (pressed & kPadCross) return Leave();
  if (!(pressed & kPadCircle)) return;
  sePlay(0);
  N().linkModeCode = kModeWars;
  N().memberMaximum = count;
  warsFlow.countScreen = false;
  N().warsRoomClosed = 0;
  if (initTuusin(1) == 0) return NetErrorReturn();
  platform::logf("dicer: wars room open players %d seed %d", count, N().lan_seed);
  // A zero result is not an error here: SettingsStep sends the settings start again each frame
  // until the call returns non-zero.
  warsLink.settingsStartSent = vnet_setsetteistart();
  N().hostCursor = N().kickDialogState = 0;
  MessageSet("", kMsgWaitJoin);
}

// ---- The host's member window ---------------------------------------------------------------------

void CursorMove(std::uint32_t pressed) {
  int& cursor = N().hostCursor;
  const int before = cursor;
  if (pressed & kPadUp) {
    // The cursor takes the nearest present player above and stays put, without a sound, if there
    // is none.
    for (int row = cursor - 1; row >= 0; --row)
      if (RowPresent(row)) {
        cursor = row;
        break;
      }
  } else if (pressed & kPadDown) {
    int row = cursor + 1;
    while (row < StartLine() && !RowPresent(row)) ++row;
    // Absent rows are skipped, but the start line can be reached even with no player below the
    // cursor. From the start line itself the search begins one past it, and the minimum brings it
    // back.
    cursor = std::min(row, StartLine());
  }
  if (cursor != before) sePlay(3);
}

void RoomClose() {
  // The room shrinks to the consoles linked now while the player count stays as chosen. With 2
  // linked and a count of 4 the maximum becomes 2, and WarsLinkKinds later gives the other two
  // slots to kWarsCom.
  const int linked = WarsLinkedConsoles();
  vnet_SetAutoRefuse(1);
  vnet_SetRoomMaximum(linked);
  N().memberMaximum = linked;
  N().warsRoomClosed = 1;
  N().kickDialogState = kWarsStartConfirm;
  sePlay(0);
  platform::logf("dicer: wars room closed linked %d players %d", linked, WarsPlayerCount());
}

void MemberWindowStep(std::uint32_t pressed) {
  RoomOpen();
  Slides(kWarsWindowFrames, 0, 0);
  if (pressed & kPadCross) return Leave();
  if (WarsLinkedConsoles() < 2) return BackToWindow();
  if (pressed & kPadCircle) {
    // This test must come before RowPresent, which is false for the start line and would swallow
    // the press.
    if (N().hostCursor == StartLine()) return RoomClose();
    if (!RowPresent(N().hostCursor)) return;
    // vnet_KickHeld takes no player, so the one to be kicked is fixed here, as the dialog opens.
    // The answer starts at 0, so pressing circle at once keeps the player.
    vnet_HoldMemberMac(N().hostCursor + 1);
    KickDialogSetIndex(N().hostCursor + 1);
    P(N().hostCursor + 1).kickAnswer = 0;
    N().kickDialogState = kWarsKickDialog;
    sePlay(0);
    return;
  }
  CursorMove(pressed);
}

void KickStep(std::uint32_t pressed) {
  vnet_SetAutoRefuse(0);
  vnet_SetRoomMaximum(WarsPlayerCount());
  Slides(0, kWarsWindowFrames, 0);
  const int player = N().hostCursor + 1;
  if (pressed & kPadCross) {
    sePlay(1);
    P(player).kickAnswer = 0;
    N().kickDialogState = kWarsMemberWindow;
    return;
  }
  if (WarsLinkedConsoles() < 2) return BackToWindow();
  if (pressed & kPadCircle) {
    if (P(player).kickAnswer == 1) {
      sePlay(0);
      vnet_KickHeld();
      platform::logf("dicer: wars host kicked player %d", player);
      // The row is emptied in the same frame, so RowPresent no longer offers the kicked player.
      // The cursor then goes to row 0 even if nobody is there; circle on an empty row does
      // nothing.
      P(player).present = P(player).leaveMark = P(player).kickAnswer = 0;
      vnet_SlotClear(N().link, player);
      N().hostCursor = 0;
    }
    N().kickDialogState = kWarsMemberWindow;
  } else if (pressed & (kPadLeft | kPadRight)) {
    sePlay(3);
    P(player).kickAnswer ^= 1;
  }
}

void ConfirmStep(std::uint32_t pressed) {
  Slides(0, 0, kWarsWindowFrames);
  if (NetCheckStatus() == 0) return;
  if (pressed & kPadCross) return Leave();
  if (WarsLinkedConsoles() < 2) return BackToWindow();
  if (!(pressed & kPadCircle)) return;
  sePlay(0);
  // From the next frame WarsLinkMenuStep runs SettingsStep instead of the window steps, so the
  // room stays closed with the members it has.
  N().partnerConfirmed = 1;
  vlibLog(1, __FILE__, __LINE__, __func__, "HOST loginkick end send\n");
  platform::logf("dicer: wars members confirmed linked %d players %d", WarsLinkedConsoles(), WarsPlayerCount());
}

void HostWindowStep(std::uint32_t pressed) {
  if (linkFailed == 1) {
    N().kickDialogState = 0;
    return NetErrorReturn();
  }
  if (N().memberLeft == 1) {
    N().memberLeft = 0;
    N().hostCursor = 0;
  }
  // Refreshed before the step is chosen, because each of the steps compares the linked count with
  // 2. The lower bound of 1 keeps the host counted when it is alone.
  N().warsLinked = std::clamp(vnet_GetPlayerCount(), 1, kMaxWarsLinked);
  if (N().kickDialogState == kWarsKickDialog) return KickStep(pressed);
  if (N().kickDialogState == kWarsStartConfirm) return ConfirmStep(pressed);
  MemberWindowStep(pressed);
  // The state is read again because MemberWindowStep may just have opened a dialog. With fewer
  // than 2 linked, the waiting message set by BackToWindow stays.
  if (WarsLinkedConsoles() >= 2 && N().kickDialogState == kWarsMemberWindow)
    Show(N().hostCursor == StartLine() ? kMsgGoOn : kMsgCanRefuse);
}

// ---- The clients' waits ---------------------------------------------------------------------------

void ClientWindowStep(std::uint32_t pressed) {
  Show(NetClientNotice(N().warsRoomClosed ? kMsgWaitStart : kMsgWaitPermit, pressed));
  if (!(pressed & kPadCross)) return;
  sePlay(1);
  // Once the room is closed a client leaves with the mark; before that it withdraws its join.
  if (N().warsRoomClosed) NetSetLeaveMark();
  else vnet_CancelJoin(N().link);
  NetErrorReturn();
}

// ---- The settings phase -----------------------------------------------------------------------------

void HostSettingsStep(std::uint32_t pressed) {
  const int before = warsFlow.cursor;
  if (warsFlow.cursor == kWarsCursorStart) {
    Show(WarsMenuMessage(kWarsCursorStart));
    if (pressed & kPadCircle) {
      sePlay(0);
      N().warsStartRequested = 1;
      platform::logf("dicer: wars start requested");
      return;
    }
  } else if (warsFlow.cursor == kWarsCursorSpeed) {
    const int level = std::clamp(wr.speedLevel + PadDirection(pressed), 0, kWarsSpeedLevels - 1);
    if (level != wr.speedLevel) sePlay(4);
    // The copy must be written together with the level: SettingsStep reloads wr.speedLevel from it
    // every frame on the host too, and would otherwise undo the change.
    wr.speedLevel = P(0).speedCopy = level;
  } else if (pressed & kPadCircle) {
    return Leave();
  }
  if (pressed & kPadCross) return Leave();
  // Adding 2 steps back by one without going negative: from 0, (0 + 2) % 3 is 2. Up and down
  // together add 3, which leaves the cursor where it was.
  if (pressed & kPadUp) warsFlow.cursor = (warsFlow.cursor + 2) % 3;
  if (pressed & kPadDown) warsFlow.cursor = (warsFlow.cursor + 1) % 3;
  if (warsFlow.cursor == before) return;
  sePlay(3);
  MessageSet("", WarsMenuMessage(warsFlow.cursor));
}

void SettingsStep(std::uint32_t pressed) {
  if (Host()) {
    Slides(0, 0, 0);
    if (NetCheckStatus() == 0) {
      vlibLog(1, __FILE__, __LINE__, __func__, "Client out\n");
      return;
    }
  }
  // The speed is the host's: a client takes it every frame.
  wr.speedLevel = std::clamp(P(0).speedCopy, 0, kWarsSpeedLevels - 1);
  if (!warsLink.settingsStartSent) warsLink.settingsStartSent = vnet_setsetteistart();
  if (N().warsStartRequested) {
    // The host goes on at once. Only a client advances the counter, and it follows on the frame
    // the count reaches kWarsClientStartDelay.
    if (Host() || ++warsLink.clientStartDelay >= kWarsClientStartDelay) gameState = kStateRoundStart;
    return;
  }
  if (Host()) return HostSettingsStep(pressed);
  Show(NetClientNotice(kMsgWaitStart, pressed));
  if (pressed & kPadCross) Leave();
}

}  // namespace

bool WarsLinked() { return netRole != kNetAlone; }
int WarsOwnSlot() { return Host() ? 0 : std::clamp(N().lan_my, 0, kWarsSlots - 1); }
int WarsLinkedConsoles() { return std::clamp(N().warsLinked, 1, kMaxWarsLinked); }

void WarsLinkModeStart() {
  warsLink = WarsLinkWords{};
  warsStartWait = 0;
  // The count is the host's to choose: a client keeps what the host's words said.
  if (Host()) {
    N().warsPlayerCount = wr.playerCount;
    return;
  }
  warsFlow.countScreen = false;
}

// Clears what belongs to one pass through the menu. settingsStartSent is left alone, so a start
// already sent still counts when the menu is entered again; WarsLinkModeStart is what clears it.
bool WarsLinkMenuInit() {
  lockStepFlag = 0;
  N().lan_my = Host() ? 0 : std::max(vnet_GetClientIndex(), 0);
  vlibLog(1, __FILE__, __LINE__, __func__, "lan_my=%d\n", N().lan_my);
  N().hostCursor = N().kickDialogState = 0;
  warsLink.memberSlide = warsLink.kickSlide = warsLink.confirmSlide = 0;
  warsLink.settingsEndSent = warsLink.clientStartDelay = 0;
  N().warsStartRequested = warsStartWait = 0;
  if (Host()) {
    // Gives SettingsStep the host's current speed to read back, before the host has changed
    // anything.
    P(0).speedCopy = wr.speedLevel;
    return true;
  }
  MessageSet("", kMsgConnectWait);
  return false;
}

void WarsLinkMenuStep(std::uint32_t pressed) {
  if (!Host()) {
    if (!NetLinkUp()) {
      vlibLog(1, __FILE__, __LINE__, __func__, "Host out\n");
      return;
    }
    wr.playerCount = std::clamp(N().warsPlayerCount, kWarsMinPlayers, kWarsSlots);
  }
  // The count screen comes first, as no room is open yet. partnerConfirmed is tested before the
  // role because SettingsStep serves both host and clients.
  if (Host() && warsFlow.countScreen) return HostCountStep(pressed);
  if (N().partnerConfirmed) return SettingsStep(pressed);
  if (Host()) return HostWindowStep(pressed);
  ClientWindowStep(pressed);
}

// False means either still waiting or leaving. warsStartWait is set on every try and drops to 0
// only when the round may start.
bool WarsLinkRoundStart(std::uint32_t pressed, int round) {
  warsStartWait = 1;
  sceneMask = 0;
  if (!NetLinkUp()) return false;
  Show(kMsgWaitStart);
  if (pressed & kPadCross) {
    Leave();
    return false;
  }
  const int linked = WarsLinkedConsoles();
  // Only round 0 waits for the settings start; later rounds rely on the settings end alone.
  if (round == 0 && vnet_checksetteistart(linked) == 0) return false;
  if (!NetSettingsEnded(warsLink.settingsEndSent, linked)) return false;
  warsStartWait = 0;
  // Cleared so that the next round sends and awaits a settings end of its own.
  warsLink.settingsEndSent = 0;
  platform::logf("dicer: wars round start lan_seed %d round %d linked %d", N().lan_seed, round, linked);
  // The round is added so that rounds differ while the consoles agree: with lan_seed 500, round 2
  // seeds 502 on each of them. WarsLinkPlayStart passes the same sum on.
  RandomSeed(std::uint32_t(N().lan_seed + round));
  return true;
}

void WarsLinkKinds(int* kinds, int playerCount) {
  const int linked = WarsLinkedConsoles();
  // Linked consoles take the lowest slots. With 2 linked and playerCount 3, slots 0 and 1 are
  // human, slot 2 is kWarsCom and any further slot is kWarsNobody.
  for (int i = 0; i < kWarsSlots; ++i) kinds[i] = i < linked ? kWarsHuman : i < playerCount ? kWarsCom : kWarsNobody;
}

bool WarsLinkPlayStart(int round) {
  platform::logf("lan_seed+WRround=%d PlayerCount=%d", N().lan_seed + round, WarsLinkedConsoles());
  return NetLockStepStart(N().lan_seed + round);
}

bool WarsLinkCheck() { return NetLinkUp(); }

void WarsLinkMenuDraw() {
  if (!Host()) return;
  versusRoom.count = WarsPlayerCount();
  // Slot 0 is the host itself, which is neither listed nor kicked, so the copy starts at 1.
  for (int i = 1; i < kWarsSlots; ++i) {
    versusRoom.present[i] = P(i).present;
    std::memcpy(versusRoom.names[i], P(i).playerName, sizeof versusRoom.names[i]);
    versusRoom.kickChoice[i] = P(i).kickAnswer;
  }
  // A window is drawn for as long as its slide is above 0, so one sliding out can still show
  // beside the one coming in.
  if (warsLink.memberSlide > 0) MemberListShow(N().hostCursor, kitLayoutValueA(warsLink.memberSlide));
  if (warsLink.kickSlide > 0) KickDialogShow(kKickDialogY, kitLayoutValueA(warsLink.kickSlide));
  if (warsLink.confirmSlide > 0) MemberNamesShow(kitLayoutValueA(warsLink.confirmSlide));
}
