// Net-play control, watchdog and network messages.
#include "games/framework/net/netplay.h"

#include <cstdint>

#include "engine/kit/kitsheet.h"
#include "engine/kit/kittext.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "games/framework/app/fwlog.h"
#include "games/framework/app/shell.h"
#include "games/framework/net/mtpad.h"
#include "games/framework/sound/se.h"
#include "games/framework/text/numtext.h"
#include "games/framework/text/telop.h"

namespace {

// One frame the control runs itself: counter, cleared layers and text areas, one world frame.
void OwnFrame() {
  // SendCancelNotice measures its wait on this counter, so it advances even when the hook replaces
  // the rest of the frame.
  ++fwFrameCounter;
  if (mtpadHooks().ownFrame) return mtpadHooks().ownFrame();
  v3dTextAreaReset();
  kitClear2dLayers();
  if (fwWorld) stepWorldFrame();
}

std::int32_t gCancelFrame = 0;  // frame counter when this console cancelled

bool Exchanging() { return mtpad.link.role != 0 && mtpad.link.linkUp && !mtpad.netError; }

// The frames a fresh cancel still needs to reach the partner, with the records exchanged.
void SendCancelNotice() {
  // The window counts from the cancel, not from this call: cancelled at frame 100 and terminated
  // at 104, the loop runs 11 frames, until the counter reads 115. An older cancel runs none, and a
  // netError raised on the way ends it early.
  while (mtpad.ownCancel && Exchanging() && fwFrameCounter - gCancelFrame < kCancelNoticeFrames) {
    OwnFrame();
    vnet_Update();
    vnet_UpdateData();
  }
}

void ClearFlags() {
  mtpad.present[0] = mtpad.present[1] = 0;
  mtpad.recvCancel[0] = mtpad.recvCancel[1] = 0;
}

// The watchdog's count of checks without a partner; the message once it reaches the limit.
const char* CountMissing(bool missing) {
  // One good check clears the count, so only an unbroken run of misses adds up: calls 1 to 30
  // return null, the 31st returns the error text. The count then stays at the limit.
  if (!missing) {
    mtpad.watchdogCount = 0;
    return nullptr;
  }
  if (mtpad.watchdogCount < kWatchdogLimit) ++mtpad.watchdogCount;
  return mtpad.watchdogCount >= kWatchdogLimit ? netTextError() : nullptr;
}

const char* WatchdogMessage() {
  // Received cancels are tested first, so a partner who left on purpose is not reported as a
  // broken link.
  if (mtpad.recvCancel[0]) return fwSjis("ＨＯＳＴがキャンセルしました。");
  if (mtpad.recvCancel[1]) return fwSjis("ＣＬＩＥＮＴがキャンセルしました。");
  vnetLink& link = mtpad.link;
  if (link.role == kRoleClient) {
    if (vnet_IsMemberOver(link)) return fwSjis("定員オーバーです。参加できませんでした。");
    if (vnet_IsKicked(link)) return fwSjis("ＨＯＳＴにキックされました。");
    if (const char* m = CountMissing(vnet_GetClientIndex() <= 0)) return m;
    if (!vnet_CheckAlive(link)) return netTextError();
  }
  if (const char* m = CountMissing(vnet_GetPlayerCount() != 2)) return m;
  return vnet_GetGameModeFlag(link) == 0 ? nullptr : netTextError();
}

}  // namespace

const char* netTextConnectFailed() { return fwSjis("通信接続に失敗しました。"); }
const char* netTextError() { return fwSjis("通信エラーが発生しました。"); }

int netPlayConnect(unsigned char isHost) {
  ClearFlags();
  mtpad.ownCancel = 0;
  if (vnet_Initialize(isHost)) {
    mtpad.link.linkUp = 1;
    return 1;
  }
  // Set on failure too, because netPlayTerminate returns at once while linkUp is 0 and would skip
  // its clean-up.
  mtpad.link.linkUp = 1;
  showNetMessage(netTextConnectFailed());
  netPlayTerminate();
  mtpad.link.role = 0;
  return 0;
}

void netPlayTerminate() {
  if (!mtpad.link.linkUp) return;
  // Must come before vnet_Terminate and before ownCancel is cleared below, since the notice needs
  // both the running link and the flag.
  SendCancelNotice();
  // The layer may never finish disconnecting: after the bound the object is ended regardless.
  int attempts = 0;
  while (vnet_Terminate(mtpad.link) == 0) {
    // 600 own frames pass between the tries; the 601st failing call takes this branch and drops
    // the port itself.
    if (attempts++ == kTerminateAttempts) {
      fwLog("netPlayTerminate: no disconnect after %d frames, link ended\n", attempts);
      mtpad.link.port->Term();
      delete mtpad.link.port;
      mtpad.link.port = nullptr;
      break;
    }
    OwnFrame();
  }
  mtpad.ownCancel = 0;
  mtpad.endLatch = 0;
  ClearFlags();
  vnet_SlotClear(mtpad.link, 0);
  vnet_SlotClear(mtpad.link, 1);
  // Makes a repeated call return at once. The role is not touched here; netPlayConnect clears it
  // itself after a failure.
  mtpad.link.linkUp = 0;
}

void netPlayReset(int withTerminate) {
  // Without withTerminate the link stays up and the received cancel flags keep their values.
  mtpad.link.inPlay = 0;
  mtpad.endLatch = 0;
  mtpad.present[0] = mtpad.present[1] = 0;
  if (withTerminate) netPlayTerminate();
}

void netPlayCancel() {
  // Nothing is sent here: the flag and the frame stamp only tell netPlayTerminate how long to keep
  // exchanging records.
  mtpad.ownCancel = 1;
  gCancelFrame = fwFrameCounter;
}

int netPlayErrorCheck() {
  // A result of 1 means carry on. Suspended time returns here before the watchdog can count it as
  // a missing partner.
  if (!mtpad.link.linkUp || vlibIsSuspended()) return 1;
  const char* message = WatchdogMessage();
  if (message == nullptr) return 1;
  showNetMessage(message);
  netPlayReset(0);
  return 0;
}

int netPlayCancelCheck() {
  if (!mtpad.recvCancel[0] && !mtpad.recvCancel[1]) return 1;
  return netPlayErrorCheck();
}

void showNetMessage(const char* text) {
  const bool tablespin = mtpadForm().kind == MtpadKind::Tablespin;
  char readable[256];
  vlibSjisToUtf8(text, readable, sizeof readable);
  fwLog("net message: %s\n", readable);
  // Tablespin gets the text only from the loop below, once frame 30 has passed.
  if (!tablespin) telopSetText(text);
  for (int frame = 0; frame < kNetMessageFrames; ++frame) {
    ++fwFrameCounter;
    if (mtpadHooks().messageFrame) mtpadHooks().messageFrame(frame);
    else mtpadClearScreen();
    if (frame > kNetMessageTickerFrame) {
      telopSetText(text);
      telopUpdate();
      telopDrawCopies();
    }
    if (fwWorld) stepWorldFrame();
    // Keeps the records flowing during the 180 frames this call blocks; tested each frame, as the
    // link may fail meanwhile.
    if (Exchanging()) {
      vnet_Update();
      vnet_UpdateData();
    }
  }
}

int netSubMenuStep() {
  ++fwFrameCounter;
  telopSetText("");
  if (mtpadHooks().waitFrame) {
    mtpadHooks().waitFrame();
  } else {
    mtpadClearScreen();
    telopUpdate();
    telopDrawCopies();
    if (fwWorld) stepWorldFrame();
  }
  vnet_Update();
  return vnet_UpdateData();
}
