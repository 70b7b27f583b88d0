// The two-console lobby's state machines.
#include "games/framework/net/netlobby.h"

#include <cstring>

#include "games/framework/app/fwlog.h"
#include "games/framework/net/netplay.h"

// Runs the lobby one step a frame as three state machines: the host-or-client choice, the host's
// room and the client's search and wait. The choice step sets the role and puts the chosen machine
// in state 0; that machine's first step then opens the connection. Steps read the pad and the
// link's flags in mtpad, change netLobby and act on the screen through the registered hooks. Call
// netLobbySelect before any step, since it clears the state and sets the page numbers. Errors,
// kicks and cancels lead to message states that time out and end the link.
NetLobby netLobby;

namespace {

constexpr std::uint32_t kCircle = 0x2000, kCross = 0x4000, kLeft = 0x80, kRight = 0x20;

// Empty until netLobbySelect fills it. The wrappers below test for null, so a game may leave out
// an operation it does not need.
NetLobbyHooks gHooks;

// Both roles read record 0 here, the client too, although its myIndex is 1.
std::uint32_t Pressed() { return mtpad.padRecords[0].pressed; }
bool Circle() { return (Pressed() & kCircle) != 0; }
bool Cross() { return (Pressed() & kCross) != 0; }
bool LeftRight() { return (Pressed() & (kLeft | kRight)) != 0; }
// Without a repeat hook the step is 0, which moves no cursor.
int Repeat() { return gHooks.repeat ? gHooks.repeat() : 0; }
void Cue(int kind) {
  if (gHooks.cue) gHooks.cue(kind);
}
void GoTo(int page) {
  if (gHooks.goToPage) gHooks.goToPage(page);
}
void Help(int page) {
  // The index is worked out from the current lobby state, so callers must set the new state before
  // asking for help.
  if (gHooks.help) gHooks.help(netLobbyHelpIndex(page));
}

void ToChoicePage() { GoTo(netLobby.choicePage); }

// A message state: counts down, then ends the link and returns to the host-or-client page.
bool MessageRunsOut() {
  // Started at 180, this gives true on the 180th call. The lobby state itself stays as it is; the
  // choice page sets it back to 0 on the next entry.
  if (--netLobby.messageTimer > 0) return false;
  netPlayTerminate();
  ToChoicePage();
  return true;
}

void HostChecks() {
  NetLobby& l = netLobby;
  // Only the open room and its two questions react to the link. In the message states the same
  // flags would restart the timer.
  if (l.hostState != 3 && l.hostState != 5 && l.hostState != 7) return;
  // These tests are not exclusive: a later one that still holds replaces the state chosen before
  // it.
  if (mtpad.netError == 1) {
    l.messageTimer = kLobbyMessageFrames;
    netPlayReset(0);
    l.hostState = 8;
  }
  if (mtpad.recvCancel[1]) {
    l.messageTimer = kLobbyMessageFrames;
    netPlayReset(0);
    l.hostState = 10;
  }
  // A client that leaves does not close the room. Its slot and flags are emptied for the next one,
  // and state 9 leads back to 3, while 8 and 10 end the link.
  if (mtpad.clientLeft == 1) {
    mtpad.recvCancel[1] = 0;
    mtpad.present[1] = 0;
    l.messageTimer = kLobbyMessageFrames;
    vnet_SlotClear(mtpad.link, 1);
    l.hostState = 9;
  }
}

void HostRoomOpen() {
  NetLobby& l = netLobby;
  const bool client = mtpad.present[1] == 1;
  // With nobody in the room the cursor is held on BREAK, so the confirm button below cannot start
  // or kick.
  if (!client) l.hostCursor = 2;
  if (Circle()) {
    Cue(kCueConfirm);
    if (l.hostCursor == 0) {
      // Set before leaving, because the client follows into play when it sees this flag in its
      // wait state.
      mtpad.hostStart = 1;
      fwLog("lobby: host start\n");
      if (gHooks.leaveToPlay) gHooks.leaveToPlay();
      return;
    }
    // Both questions open on answer 1, no, so a second press of the confirm button changes
    // nothing.
    if (l.hostCursor == 1) l.kickAnswer = 1, l.hostState = 5;
    else l.breakAnswer = 1, l.hostState = 7;
  } else if (const int step = Repeat(); client && (step == 1 || step == 3)) {
    Cue(kCueCursor);
    // Adding 2 modulo 3 is one step back: up from START (0) gives 2, BREAK; down from BREAK gives
    // (2 + 1) % 3 = 0.
    l.hostCursor = (l.hostCursor + (step == 1 ? 2 : 1)) % 3;
  } else if (Cross()) {
    Cue(kCueCancel);
    l.breakAnswer = 1;
    l.hostState = 7;
  }
}

void HostKickQuestion() {
  NetLobby& l = netLobby;
  // The question opens with the cursor on KICK (1), so a 2 here means the client has gone, and the
  // next test drops the question.
  if (mtpad.present[1] != 1) l.hostCursor = 2;
  if (l.hostCursor == 2) {
    l.hostState = 3;
  } else if (Circle()) {
    Cue(kCueConfirm);
    if (l.kickAnswer == 1) {
      l.hostState = 3;
    } else {
      // The notice goes out before the slot is cleared.
      vnet_WriteInfo(mtpad.link, 1);
      fwLog("HOST send kick\n");
      mtpad.present[1] = 0;
      mtpad.recvCancel[1] = 0;
      vnet_SlotClear(mtpad.link, 1);
      // Going through states 1 and 2 puts the cursor back on BREAK and clears clientLeft while
      // HostChecks is idle, so a departure flagged by then does not bring up the client-left
      // message.
      l.hostState = 1;
    }
  } else if (LeftRight()) {
    Cue(kCueCursor);
    l.kickAnswer ^= 1;
  } else if (Cross()) {
    Cue(kCueCancel);
    l.hostState = 3;
  }
}

void HostBreakQuestion() {
  NetLobby& l = netLobby;
  if (Circle()) {
    Cue(kCueConfirm);
    if (l.breakAnswer == 1) {
      l.hostState = 3;
    } else {
      l.messageTimer = kLobbyMessageFrames;
      // Cancel first, then reset the flags; the link itself ends when message state 6 runs out.
      netPlayCancel();
      netPlayReset(0);
      l.hostState = 6;
    }
  } else if (LeftRight()) {
    Cue(kCueCursor);
    l.breakAnswer ^= 1;
  } else if (Cross()) {
    Cue(kCueCancel);
    l.hostState = 3;
  }
}

// The states of a client leaving a room with a message: the link flags reset, 180 frames.
void ClientLeaves(int state) {
  netPlayReset(0);
  netLobby.messageTimer = kLobbyMessageFrames;
  netLobby.clientState = state;
}

void ClientSearch() {
  NetLobby& l = netLobby;
  // The list is rebuilt before the cursor moves, so the cursor is tested against this frame's room
  // count.
  netLobbyRefreshRooms();
  ++l.listFrames;
  const int step = Repeat();
  // The room cursor stops at both ends instead of wrapping as the host's buttons do.
  if (step == 1 && l.roomCursor > 0) --l.roomCursor;
  if (step == 3 && l.roomCursor < l.roomCount - 1) ++l.roomCursor;
  // The cursor is -1 while no room is found, which keeps the rooms array from being read at a
  // negative index.
  if (!Circle() || l.roomCursor < 0) return;
  Cue(kCueConfirm);
  if (mtpad.link.port == nullptr || mtpad.link.port->SelectHost(l.rooms[l.roomCursor].mac) < 0) {
    ClientLeaves(9);
    return;
  }
  fwLog("ConnectToHost\n");
  l.clientWaitFrames = 0;
  l.clientState = 3;
}

void ClientWait() {
  NetLobby& l = netLobby;
  // The host's cancel and kick are tested before the general loss of the link, so the player gets
  // the specific message when both hold.
  if (mtpad.recvCancel[0]) {
    fwLog("Host cancel\n");
    return ClientLeaves(6);
  }
  if (vnet_IsKicked(mtpad.link)) {
    fwLog("Host kick\n");
    return ClientLeaves(4);
  }
  if (vnet_IsMemberOver(mtpad.link)) return ClientLeaves(8);
  if (!vnet_CheckAlive(mtpad.link)) return ClientLeaves(9);
  ++l.clientWaitFrames;
  // The limit applies only until the client has an index above 0. Without one, frame 240 still
  // waits and frame 241 gives up; with one, the wait has no end of its own.
  if (l.clientWaitFrames <= kClientWaitLimit || vnet_GetClientIndex() > 0) {
    if (mtpad.hostStart && gHooks.leaveToPlay) {
      fwLog("lobby: client sees the host start\n");
      gHooks.leaveToPlay();
    }
    return;
  }
  fwLog("Client out\n");
  ClientLeaves(5);
}

}  // namespace

void netLobbySelect(int choicePage, const NetLobbyHooks& hooks) {
  netLobby = {};
  netLobby.choicePage = choicePage;
  // The condition is choicePage - 5: page 5 gives offset 0, page 6 gives 3.
  netLobby.helpOffset = choicePage - 5 ? 3 : 0;
  // Zero would mean the first room, so the cleared state needs this correction.
  netLobby.roomCursor = -1;
  gHooks = hooks;
}

int netLobbyHostPage() { return netLobby.choicePage + 1; }
int netLobbyClientPage() { return netLobby.choicePage + 2; }

void netLobbyChoiceStep() {
  NetLobby& l = netLobby;
  // The count stops at 60, so the link is terminated once per visit, on the 30th frame. Leaving
  // with either button restarts the count.
  if (l.choiceFrames < kChoiceFrames && ++l.choiceFrames == kChoiceTerminateFrame) netPlayTerminate();
  // Buttons are ignored until the old link is down.
  if (mtpad.link.linkUp) return;
  if (Circle()) {
    Cue(kCueConfirm);
    netPlayTerminate();
    // The new lobby state first, so that the page change shows its help line.
    mtpad.hostStart = 0;
    l.choiceFrames = 0;
    if (l.choiceCursor == 1) {
      l.hostCursor = 2;
      mtpad.link.role = kRoleHost;
      l.hostState = 0;
      GoTo(netLobbyHostPage());
    } else {
      l.clientState = 0;
      mtpad.link.role = kRoleClient;
      // Zeroing first removes the tail of a longer name left by an earlier client.
      std::memset(mtpad.clientName, 0, sizeof mtpad.clientName);
      std::memcpy(mtpad.clientName, fwNickname, sizeof fwNickname);
      GoTo(netLobbyClientPage());
    }
    return;
  }
  if (Cross()) {
    Cue(kCueCancel);
    l.choiceFrames = 0;
    if (gHooks.slideToPage) gHooks.slideToPage(0);
    return;
  }
  if (LeftRight()) {
    Cue(kCueCursor);
    l.choiceCursor ^= 1;
    Help(l.choicePage);
  }
}

void netLobbyHostStep() {
  NetLobby& l = netLobby;
  // Packs what the help line depends on into one number. The cursor is at most 2 and the answers 0
  // or 1, so the parts do not overlap: state 5, cursor 1, kick answer 1, break answer 0 gives 80 +
  // 4 + 2 = 86.
  const int before = l.hostState * 16 + l.hostCursor * 4 + l.kickAnswer * 2 + l.breakAnswer;
  HostChecks();
  switch (l.hostState) {
    case 0:
      l.hostCursor = 2;
      if (netPlayConnect(1)) {
        l.hostState = 1;
        mtpad.link.inPlay = 0;
        mtpad.myIndex = 0;
      } else {
        netPlayReset(1);
        ToChoicePage();
      }
      return Help(netLobbyHostPage());
    case 1: l.hostCursor = 2, l.hostState = 2; return;
    case 2: mtpad.clientLeft = 0, l.hostState = 3; return;
    case 3: HostRoomOpen(); break;
    case 5: HostKickQuestion(); break;
    case 7: HostBreakQuestion(); break;
    case 9:
      // Both assignments belong to the if. Without clearing clientLeft, HostChecks would bring the
      // message back on the next frame.
      if (--l.messageTimer <= 0) mtpad.clientLeft = 0, l.hostState = 3;
      break;
    case 6:
    case 8:
    case 10:
      if (MessageRunsOut()) return;
      break;
    default: break;
  }
  if (l.hostState * 16 + l.hostCursor * 4 + l.kickAnswer * 2 + l.breakAnswer != before) {
    fwLog("lobby: host state %d cursor %d\n", l.hostState, l.hostCursor);
    Help(netLobbyHostPage());
  }
}

void netLobbyClientStep() {
  NetLobby& l = netLobby;
  // The low bit records whether the list has rooms: the first room found in state 2 turns 8 into 9
  // and refreshes the help line.
  const int before = l.clientState * 4 + (l.roomCount > 0 ? 1 : 0);
  if ((l.clientState == 2 || l.clientState == 3) && mtpad.netError == 1) ClientLeaves(7);
  switch (l.clientState) {
    case 0:
      std::memset(l.rooms, 0, sizeof l.rooms);
      // Connecting is not enough: the role must still be client afterwards, or the step goes back
      // to the choice page.
      if (netPlayConnect(0) && mtpad.link.role == kRoleClient) {
        l.clientState = 1;
        mtpad.myIndex = 1;
        l.roomCursor = -1;
        l.listFrames = 0;
        l.roomCount = 0;
      } else {
        if (mtpad.link.linkUp) netPlayReset(1);
        ToChoicePage();
      }
      return Help(netLobbyClientPage());
    case 1: l.clientState = 2; return;
    case 2: ClientSearch(); break;
    case 3: ClientWait(); break;
    // States 4 to 9 are the messages, and they ignore the cancel button.
    default:
      if (MessageRunsOut()) return;
      return;
  }
  if (l.clientState >= 1 && l.clientState <= 3 && Cross()) {
    Cue(kCueCancel);
    netPlayCancel();
    netPlayReset(0);
    fwLog("lobby: client cancel\n");
    ToChoicePage();
    return;
  }
  if (l.clientState * 4 + (l.roomCount > 0 ? 1 : 0) != before) {
    fwLog("lobby: client state %d rooms %d\n", l.clientState, l.roomCount);
    Help(netLobbyClientPage());
  }
}

int netLobbyHelpIndex(int page) {
  const NetLobby& l = netLobby;
  int index = 0;
  if (page == l.choicePage) {
    // Gives 11 for entering a room and 12 for setting one up, before the offset.
    index = l.choiceCursor + 11;
  } else if (page == netLobbyHostPage()) {
    switch (l.hostState) {
      case 5: index = l.kickAnswer == 1 ? 24 : 23; break;
      case 6: index = 27; break;
      case 7: index = l.breakAnswer == 1 ? 26 : 25; break;
      case 8: index = 28; break;
      case 9: index = 29; break;
      case 10: index = 30; break;
      // States up to 3 describe the button under the cursor: 20 START, 21 KICK, 22 BREAK.
      default: index = l.hostCursor + 20; break;
    }
  } else if (page == netLobbyClientPage()) {
    switch (l.clientState) {
      case 3: index = 15; break;
      case 4: index = 16; break;
      case 5: index = 17; break;
      case 6: index = 18; break;
      case 7: index = 19; break;
      case 8: index = 31; break;
      case 9: index = 32; break;
      default: index = l.roomCount > 0 ? 14 : 13; break;
    }
  } else {
    return 0;
  }
  // Table tennis asking about a kick with the answer on no gets 24 + 3 = 27. Pages outside the
  // lobby have returned 0 without the offset.
  return index + l.helpOffset;
}

const char* netLobbyHelpText(int shootingIndex) {
  static const char* const kTexts[] = {
      "ホストが作ったルームに参加します。",
      "自分がホストになって、ルームを作ります。",
      "ルームを探しています…。",
      "ゲームに参加するルームを選択します。",
      "ゲーム開始を待っています。 ×ボタンでルーム選択画面に戻ります。",
      "ホストにキックされました！  ルーム選択画面に戻ります。",
      "ルームに入れませんでした！  ルーム選択画面に戻ります。",
      "ルームが解散されました！  ルーム選択画面に戻ります。",
      "ルーム選択画面に戻ります。",
      "ゲームを開始します。",
      "クライアントをルームからキックします。",
      "ルームを解散し、ルーム選択画面に戻ります。",
      "選択したプレイヤーをキックします。",
      "待機画面に戻ります。",
      "ルーム選択画面に戻ります。",
      "待機画面に戻ります。",
      "ルームを解散しました！  ルーム選択画面に戻ります。",
      "ルーム選択画面に戻ります。",
      "通信エラーが発生しました。",
      "クライアントがキャンセルしました。  ルーム選択画面に戻ります。",
      "定員オーバーです。参加できませんでした。",
      "通信エラーが発生しました。",
  };
  constexpr int kFirst = 11, kCount = int(sizeof kTexts / sizeof kTexts[0]);
  // The table follows the numbers of netLobbyHelpIndex without its offset, so a table tennis index
  // needs 3 taken off first. Index 23 reads entry 12; an index outside 11 to 32 gives an empty
  // text.
  const int at = shootingIndex - kFirst;
  return at >= 0 && at < kCount ? kTexts[at] : "";
}

void netLobbyRefreshRooms() {
  NetLobby& l = netLobby;
  int found = 0;
  const vnetHostEntry* hosts = mtpad.link.port ? mtpad.link.port->Rooms(&found) : nullptr;
  l.roomCount = 0;
  // Unused entries can lie between used ones, so the whole table is scanned until two rooms are
  // taken. Without a port the list is empty.
  for (int i = 0; hosts && i < kVnetMaxMembers && l.roomCount < kLobbyRooms; ++i) {
    if (!hosts[i].used) continue;
    NetLobbyRoom& room = l.rooms[l.roomCount++];
    mtpadReadRoom(hosts[i].room, &room.room);
    std::memcpy(room.mac, hosts[i].mac, 6);
  }
  // The cursor follows the position, not the room: from 1 it falls to 0 when one room is left and
  // to -1 when none is. The next line selects the first room once one appears again.
  if (l.roomCursor > l.roomCount - 1) l.roomCursor = l.roomCount - 1;
  if (l.roomCount > 0 && l.roomCursor == -1) l.roomCursor = 0;
}
