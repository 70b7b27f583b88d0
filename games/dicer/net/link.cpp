// The link's control: start and end, the status checks of the versus flows and their messages, the
// way back to the menus and the waiting frames. During every message and wait the world keeps being
// drawn, so the screen never freezes while the link settles.
#include "games/dicer/net/link.h"

#include <cstdio>

#include "engine/graphics/v3dworld.h"
#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "games/dicer/app/game.h"
#include "games/dicer/app/modes.h"
#include "games/dicer/app/pspdicer.h"
#include "games/dicer/app/se.h"
#include "games/dicer/app/services.h"
#include "games/dicer/field/field.h"
#include "games/dicer/modes/trial_mode.h"
#include "games/dicer/net/mtpad.h"
#include "games/dicer/screens/lines.h"
#include "games/dicer/screens/standins.h"
#include "platform/kernel/log.h"

const char kMsgConnecting[] = "\x92\xca\x90\x4d\x82\xcc\x90\xda\x91\xb1\x92\x86\x82\xc5\x82\xb7\x81\x42";  // 通信の接続中です。
const char kMsgWaiting[] = "\x90\xda\x91\xb1\x92\x86\x82\xc5\x82\xb7\x81\x42";  // 接続中です。
const char kMsgConnectFailed[] = "\x92\xca\x90\x4d\x90\xda\x91\xb1\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";  // 通信接続に失敗しました。
const char kMsgLinkError[] = "\x92\xca\x90\x4d\x83\x47\x83\x89\x81\x5b\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";  // 通信エラーが発生しました。
const char kMsgRoomFull[] = "\x92\xe8\x88\xf5\x83\x49\x81\x5b\x83\x6f\x81\x5b\x82\xc5\x82\xb7\x81\x42\x8e\x51\x89\xc1\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42";  // 定員オーバーです。参加できませんでした。
const char kMsgJoinFailed[] = "\x8e\x51\x89\xc1\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42";  // 参加できませんでした。
const char kMsgKicked[] = "\x82\x67\x82\x6e\x82\x72\x82\x73\x82\xc9\x83\x4c\x83\x62\x83\x4e\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd\x81\x42";  // ＨＯＳＴにキックされました。
const char kMsgHostCancelled[] = "\x82\x67\x82\x6e\x82\x72\x82\x73\x82\xaa\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";  // ＨＯＳＴがキャンセルしました。
const char kMsgClientCancelled[] = "\x82\x62\x82\x6b\x82\x68\x82\x64\x82\x6d\x82\x73\x82\xaa\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";  // ＣＬＩＥＮＴがキャンセルしました。
const char kMsgRefused[] = "\x83\x51\x81\x5b\x83\x80\x8e\x51\x89\xc1\x82\xf0\x8b\x91\x94\xdb\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd\x81\x42";  // ゲーム参加を拒否されました。
const char kMsgInterrupted[] = "\x83\x51\x81\x5b\x83\x80\x82\xaa\x92\x86\x92\x66\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd\x81\x42";  // ゲームが中断されました。
const char kMsgPlayerCancelled[] = "%s\x82\xaa\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";  // %sがキャンセルしました。

const char kMsgWaitJoin[] = "\x91\xbc\x82\xa9\x82\xe7\x82\xcc\x8eQ\x89\xc1\x82\xf0\x91\xd2\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B";  // 他からの参加を待っています。
const char kMsgCanRefuse[] = "\x8eQ\x89\xc1\x8e\xd2\x82\xf0\x8b\x91\x94\xdb\x82\xb7\x82\xe9\x82\xb1\x82\xc6\x82\xaa\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B";  // 参加者を拒否することができます。
const char kMsgGoOn[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x8e\x9f\x82\xc9\x90i\x82\xdd\x82\xdc\x82\xb7\x81" "B";  // <I0>ボタンで次に進みます。
const char kMsgWaitPermit[] = "\x83Q\x81[\x83\x80\x8eQ\x89\xc1\x8b\x96\x89\xc2\x82\xf0\x91\xd2\x82\xc1\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81" "B";  // ゲーム参加許可を待っています。
const char kMsgClientExit[] = "<I0>\x83{\x83^\x83\x93\x82\xc5\x8fI\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x81" "B";  // <I0>ボタンで終了します。

std::int32_t& linkActive = dicerNet.link.linkUp;
std::uint8_t& lockStepFlag = dicerNet.link.inPlay;
std::uint8_t& frameDataArrived = dicerNet.frameDataReady;
int& linkFailed = dicerNet.linkFailed;
int trialLinkCancel = 0;

namespace {

const char* const kPlayerLabels[kNetPlayers] = {"\x82\x50\x82\x6f", "\x82\x51\x82\x6f", "\x82\x52\x82\x6f",
                                                "\x82\x53\x82\x6f", "\x82\x54\x82\x6f"};  // １Ｐ to ５Ｐ
constexpr float kColourPhaseWrap = 100.0f;
constexpr int kClientIndexMisses = 30;  // checks a client may go without a member index
constexpr int kHostStartWait = 12, kClientStartWait = 24;  // frames between the settings end and the start
constexpr int kGameModeLogEvery = 20;  // frames
constexpr int kRefusedNoticeFrames = 90;  // frames a refused client's menu says so before the link ends

DicerNet& N() { return dicerNet; }

void WorldFrame() {
  if (dicerWorld != nullptr) {
    dicerWorld->IsSkipped();
    dicerWorld->Step();
  } else {
    vlibWaitFrame();
  }
}

// One frame of a wait: a black screen, the message lines when asked, the world stepped.
void WaitingFrame(bool messages) {
  static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  kitClear2dLayers();
  v3dTextAreaReset();
  kitDrawRect(kBlack, 0, 0.0f, 0.0f, kKitScreenWidth, kKitScreenHeight);
  if (messages) {
    MessageUpdate();
    MessageDraw();
  }
  WorldFrame();
}

bool LinkServiced() { return netRole != kNetAlone && linkActive == 1 && linkFailed == 0; }

void ClearPlayers() {
  for (NetPlayer& p : N().players) p.present = p.leaveMark = p.kickAnswer = 0;
}

void ClearClientNotices() { N().gameInterrupted = N().refusedFrames = 0; }

// A kick before the host let the client in is a refused join: the client's menu first says so
// for a while, then the link ends with the kick's own message.
const char* KickFault() {
  if (N().partnerConfirmed) return kMsgKicked;
  if (N().refusedFrames == 0) {
    N().refusedFrames = kRefusedNoticeFrames;
    vlibLog(1, __FILE__, __LINE__, __func__, "CLIENT receive kick\n");
    platform::logf("dicer: link join refused by the host");
  }
  return --N().refusedFrames > 0 ? nullptr : kMsgKicked;
}

// Every error path: the message, the link ended, the way back.
int LinkError(const char* text) {
  NetErrorMessage(text);
  endTuusin();
  NetErrorReturn();
  return 0;
}

// The text of a leave mark that ends the link, null when none does.
const char* LeaveMessage(char* buffer, int size) {
  if (modeKind != kModeWars) {
    if (N().players[0].leaveMark) return kMsgHostCancelled;
    return N().players[1].leaveMark ? kMsgClientCancelled : nullptr;
  }
  for (int j = 0; j < N().memberMaximum && j < kNetPlayers; ++j) {
    if (!N().players[j].leaveMark) continue;
    if (netRole == kNetClient && !N().partnerConfirmed && j != 0 && !N().warsRoomClosed) continue;
    std::snprintf(buffer, size, kMsgPlayerCancelled, kPlayerLabels[j]);
    return buffer;
  }
  return nullptr;
}

// A client refused, kicked, without its member index or without its host; null while all is well.
const char* ClientFault() {
  if (vnet_IsMemberOver(N().link)) return kMsgRoomFull;
  if (vnet_IsJoinFailed()) return kMsgJoinFailed;
  if (vnet_IsKicked(N().link)) return KickFault();
  if (vnet_GetClientIndex() < 1) {
    if (++N().statusCount > kClientIndexMisses) return kMsgLinkError;
  } else {
    N().statusCount = 0;
  }
  return vnet_CheckAlive(N().link) == 0 ? kMsgLinkError : nullptr;
}

// Counts checks with the wrong player count; true at the one that ends the link.
bool PlayerCountFault() {
  bool wrong = false;
  if (modeKind != kModeWars) {
    wrong = vnet_GetPlayerCount() != 2;
  } else if (netRole == kNetHost && (N().partnerConfirmed || N().warsRoomClosed)) {
    const int count = vnet_GetPlayerCount();
    wrong = count != N().memberMaximum || count < 2;
  }
  N().statusCount = wrong ? N().statusCount + 1 : 0;
  return N().statusCount >= kStatusErrorCount;
}

bool LinkLost() { return linkActive == 0 || linkFailed != 0 || vnet_GetGameModeFlag(N().link) != 0; }

bool StartFailed() {
  NetErrorMessage(kMsgLinkError);
  endTuusin();
  NetErrorReturn();
  return false;
}

// Frames of the fixed wait before the start; false when the link was lost during it. The host and
// the client wait differently long, so that their game-mode requests never cross.
bool StartWait() {
  for (int frame = 0; frame < (netRole == kNetHost ? kHostStartWait : kClientStartWait); ++frame) {
    NetWaitFrame();
    if (LinkLost()) return false;
  }
  return true;
}

// Both consoles asked the lock-step layer for its game mode; false when it did not come in time.
bool GameModeWait() {
  for (int frame = 0; vnet_isgamemode(N().link) == 0; ++frame) {
    if (LinkLost()) return false;
    if (frame > kGameModeWaitFrames) {
      vlibLog(1, __FILE__, __LINE__, __func__, "gamestart -- time over\n");
      return false;
    }
    if (frame % kGameModeLogEvery == 0) vlibLog(1, __FILE__, __LINE__, __func__, "WaitStart no game mode(1/20Vsync)\n");
    NetWaitFrame();
  }
  return true;
}

}  // namespace

bool NetSettingsEnded(int& sent, int players) {
  if (!sent) sent = vnet_setsetteiend();
  return vnet_checksetteiend(players) != 0;
}

bool NetLockStepStart(int seed) {
  if (!StartWait()) return StartFailed();
  lockStepFlag = 1;
  frameDataArrived = 1;
  platform::logf("dicer: link round seed %d", seed);
  RandomSeed(std::uint32_t(seed));
  vnet_gamestart(N().link);
  if (!GameModeWait()) return StartFailed();
  vnet_SetGameReady(N().link, 0);
  return true;
}

void NetRoundEnd() {
  vnet_GameEnd();
  lockStepFlag = 0;
}

void NetRoundBrokenOff() {
  NetRoundEnd();
  if (netRole != kNetClient) return;
  N().gameInterrupted = 1;
  platform::logf("dicer: link round broken off");
}

const char* NetClientNotice(const char* otherwise, std::uint32_t pressed) {
  static const char* logged = nullptr;
  if (netRole != kNetClient) return otherwise;
  // The player's first press after a broken-off round has read the notice.
  if (pressed != 0) N().gameInterrupted = 0;
  const char* notice = N().refusedFrames > 0 ? kMsgRefused : N().gameInterrupted ? kMsgInterrupted : nullptr;
  if (notice != nullptr && notice != logged) {
    char utf8[128];
    vlibSjisToUtf8(notice, utf8, sizeof utf8);
    platform::logf("dicer: link notice %s", utf8);
  }
  logged = notice;
  return notice != nullptr ? notice : otherwise;
}

void NetConnectFrame() {
  kitClear2dLayers();
  v3dTextAreaReset();
  WorldFrame();
  if (lockStepFlag && vnet_GetGameModeFlag(N().link) != 0) linkFailed = 1;
}

void NetStartWaitFrame() {
  colourPhase += 1.0f;
  if (colourPhase >= kColourPhaseWrap) colourPhase = 0.0f;
  ++frameCounter;
  MessageSet("", kMsgWaiting);
  WaitingFrame(true);
  if (vnet_GetGameModeFlag(N().link) != 0) linkFailed = 1;
}

void NetDialogFrame() {
  ++frameCounter;
  WaitingFrame(false);
  if (vnet_GetGameModeFlag(N().link) != 0) linkFailed = 1;
}

void NetErrorMessage(const char* sjis) {
  char utf8[256];
  vlibSjisToUtf8(sjis, utf8, sizeof utf8);
  platform::logf("dicer: link message %s", utf8);
  const float kept = fadeAlpha;
  for (int frame = 0; frame < kNetMessageFrames; ++frame) {
    fadeAlpha = 1.0f;
    if (frame >= kNetMessageBlankFrames) MessageSet("", sjis);
    WaitingFrame(frame >= kNetMessageBlankFrames);
    if (LinkServiced()) {
      vnet_Update();
      vnet_UpdateData();
    }
  }
  fadeAlpha = kept;
}

int NetWaitFrame() {
  const float kept = fadeAlpha;
  fadeAlpha = 1.0f;
  MessageSet("", kMsgWaiting);
  WaitingFrame(true);
  fadeAlpha = kept;
  vnet_Update();
  return vnet_UpdateData();
}

void NetSetLeaveMark() { N().ownLeaveMark = 1; }

int initTuusin(int host) {
  ClearPlayers();
  ClearClientNotices();
  N().partnerConfirmed = N().ownLeaveMark = 0;
  trialLinkCancel = 0;
  const float kept = fadeAlpha;
  fadeAlpha = 1.0f;
  linkSetup = 1;
  const int made = vnet_Initialize(host);
  // A failed start still leaves the link active: endTuusin tears down what was made.
  linkActive = 1;
  if (made == 0) NetErrorMessage(kMsgConnectFailed);
  fadeAlpha = kept;
  linkSetup = 0;
  return made;
}

void NetSlideToward(int& frames, int target) {
  if (frames < target) ++frames;
  else if (frames > target) --frames;
}

void NetMemberGone() {
  NetPlayer& joined = N().players[1];
  joined.present = joined.kickAnswer = joined.leaveMark = 0;
  vnet_SlotClear(N().link, 1);
  N().memberLeft = 0;
  N().kickDialogState = 0;
}

bool NetKickDialogStep(std::uint32_t pressed, bool member) {
  NetPlayer& joined = N().players[1];
  bool kicked = false;
  if (pressed & kPadCircle) {
    if (joined.kickAnswer == 1 && member) {
      sePlay(0);
      vnet_KickMember(1);
      vlibLog(1, __FILE__, __LINE__, __func__, "HOST send kick\n");
      joined.present = joined.kickAnswer = joined.leaveMark = 0;
      vnet_SlotClear(N().link, 1);
      kicked = true;
    }
    N().kickDialogState = 0;
  } else if (pressed & kPadCross) {
    sePlay(1);
    joined.kickAnswer = 0;
    N().kickDialogState = 0;
  } else if (pressed & (kPadLeft | kPadRight)) {
    sePlay(3);
    joined.kickAnswer ^= 1;
  }
  return kicked;
}

void endTuusin() {
  if (linkActive == 0) return;
  N().link.role = netRole;
  while (vnet_Terminate(N().link) == 0) {
    ++frameCounter;
    WorldFrame();
  }
  N().settingsEndKept = N().kickDialogState = N().ownLeaveMark = N().partnerConfirmed = 0;
  ClearClientNotices();
  ClearPlayers();
  for (int i = 0; i < kNetPlayers; ++i) vnet_SlotClear(N().link, i);
  // The panel positions came from the partner's words: the next menu starts from rest.
  PanelSlidesClear();
  linkActive = 0;
}

// The exit request of a launcher start wins: once it has started the change, the menu request below
// stays pending and nothing starts it before the game ends.
void NetErrorReturn() {
  N().settingsEndKept = N().kickDialogState = N().partnerConfirmed = 0;
  ClearClientNotices();
  lockStepFlag = 0;
  for (NetPlayer& p : N().players) p.kickAnswer = p.present = 0;
  if (launchMode == 2) {
    requestedModeKind = kModeExit;
    ModeRequestApply();
  }
  if (netRole == kNetHost) {
    requestedModeKind = kModeMenu;
  } else {
    requestedModeKind = kModeTitle;
    titleStepWord = 0;
  }
  ModeRequestApply();
}

int NetCheckStatus() {
  if (linkActive == 0 || vlibIsSuspended()) return 1;
  char buffer[64];
  if (const char* text = LeaveMessage(buffer, sizeof buffer)) {
    if (vnet_IsAdhocInGame() == 1) {
      vnet_ExitGameMode();
      endTuusin();
    }
    return LinkError(text);
  }
  if (netRole == kNetClient) {
    if (const char* text = ClientFault()) return LinkError(text);
    // While the refusal shows, the room the client has left must not count as a wrong one.
    if (N().refusedFrames > 0) return 1;
  }
  if (PlayerCountFault() || vnet_GetGameModeFlag(N().link) != 0) return LinkError(kMsgLinkError);
  return 1;
}

bool NetLinkUp() {
  if (NetCheckStatus() == 0) return false;
  if (linkActive && vnet_GetGameModeFlag(N().link) != 0) {
    NetErrorReturn();
    return false;
  }
  return true;
}

void TRnetCancelCheck() {
  if (linkActive == 0 || vlibIsSuspended()) return;
  const char* text = N().players[0].leaveMark ? kMsgHostCancelled
                     : N().players[1].leaveMark ? kMsgClientCancelled
                                                : nullptr;
  if (text == nullptr) {
    N().statusCount = vnet_GetPlayerCount() == 2 ? 0 : N().statusCount + 1;
    if (N().statusCount < kStatusErrorCount && vnet_GetGameModeFlag(N().link) == 0) return;
    text = kMsgLinkError;
  } else if (vnet_IsAdhocInGame() == 1) {
    vnet_ExitGameMode();
    endTuusin();
  }
  NetErrorMessage(text);
  endTuusin();
  trialLinkCancel = 1;
}
