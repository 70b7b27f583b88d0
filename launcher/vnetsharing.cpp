// Game sharing: the sharing record and its state machine over the platform's network, ad-hoc
// control, matching and game-sharing dialog, and the tear-down that leaves nothing running.
#include "launcher/vnetsharing.h"

#include <cstring>

#include "engine/gu/vlibgu.h"
#include "engine/system/vlibmsgdialog.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vxheap.h"
#include "launcher/launcher.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/log.h"
#include "platform/net/net.h"

std::int32_t gSharingInitialised = 0;
vnetSharingRecord* gSharing = nullptr;
void (*gSharingFrame)() = UpdateFuncDummy;

namespace {

constexpr int kNetPoolBytes = 0x20000;
constexpr int kCalloutPriority = 31, kNetintrPriority = 30;
constexpr int kNetThreadStackBytes = 4096;
constexpr int kCtlStackBytes = 8192, kCtlPriority = 32;
constexpr int kMatchingPoolBytes = 0x20000;
constexpr char kGroupName[] = "GameShar";  // 8 characters, the dialog's name as well
constexpr int kDialogFrames = 2;           // the argument of each dialog update
constexpr int kResultDisconnected = 3;     // the dialog's result when the link was lost
constexpr SceUInt kDummyDelayUs = 1000000;
constexpr int kMessagePlain = 0, kMessageText = 1;

const char kConnectFailed[] = "接続に失敗しました。";
const char kDisconnected[] = "ネットワークから切断されました。";

// Consecutive failures of the current step, for kSharingRetryFrames.
int gFailedSteps = 0;
// Set while UpdateGameSharing runs: the frames it runs during a suspend end in it again.
bool gInGameSharingUpdate = false;
// The dialog status last logged: the dialog stays in one status for hundreds of frames while it
// looks for a partner, so only a change is worth a line.
int gLoggedStatus = -1;

void NoFrameWork() {}

void ShowMessage(const char* utf8, int type) {
  if (gSharingFrame == nullptr) return;  // nothing would end a frame for the dialog
  int button = 0;
  vlibMessageBox(gSharingFrame, launcherSjis(utf8), type, &button);
}

// Ends the sharing: the loop of SharingSend stops and tears down.
int GiveUp(const char* why) {
  platform::logf("game sharing: %s; giving up\n", why);
  ShowMessage(kConnectFailed, kMessagePlain);
  gSharing->state = kSharingDone;
  return -1;
}

void FillParams(SceUtilityGameSharingParam* p) {
  std::memset(p, 0, sizeof *p);
  p->base.size = sizeof *p;
  p->base.language = 0;
  p->base.buttonSwap = 0;
  p->base.graphicsThread = 71;
  p->base.accessThread = 73;
  p->base.fontThread = 72;
  p->base.soundThread = 70;
  std::memcpy(p->name, kGroupName, sizeof p->name);
  p->filePath = gSharing->path;
  p->mode = 2;
  p->dataType = 1;
  p->data = nullptr;
  p->dataSize = 0;
}

int StartDialog() {
  FillParams(&gSharing->params);
  const int r = sceUtilityGameSharingInitStart(&gSharing->params);
  if (r >= 0) gSharing->state = kSharingDialog;
  else platform::logf("game sharing start error\n");
  vlibSetFrameCallback(UpdateGameSharing);
  return r >= 0 ? 0 : -1;
}

int PollDialog() {
  if (sceUtilityGameSharingGetStatus() != SCE_UTILITY_STATUS_NONE) return 0;
  platform::logf("result:%d\n", gSharing->params.base.result);
  if (gSharing->params.base.result == kResultDisconnected) ShowMessage(kDisconnected, kMessageText);
  gSharing->state = kSharingDone;
  return 0;
}

// Runs frames until the handler reports the disconnect, for at most kSharingRetryFrames.
void WaitForDisconnect() {
  for (int frame = 0; !gSharing->disconnected; ++frame) {
    if (frame == kSharingRetryFrames || gSharingFrame == nullptr) {
      platform::logf("game sharing: no disconnect event; tearing down all the same\n");
      return;
    }
    gSharingFrame();
  }
}

// Logs the failure of a start-up call and stops the libraries the step had started (`started` of
// them: network, ad-hoc, ad-hoc control), so that the step's next try starts them afresh instead
// of failing on the first one, already running.
int InitFailed(const char* format, int code, int started) {
  platform::logf(format, unsigned(code));
  if (started >= 3) sceNetAdhocctlTerm();
  if (started >= 2) sceNetAdhocTerm();
  if (started >= 1) sceNetTerm();
  return -1;
}

// Logs a failed tear-down call and goes on.
void Checked(int result, const char* format) {
  if (result < 0) platform::logf(format, unsigned(result));
}

}  // namespace

int vnetSharingInitialize(const char* path, int mode) {
  if (gSharingInitialised) return -1;
  gSharing = static_cast<vnetSharingRecord*>(vlibAlloc(sizeof(vnetSharingRecord)));
  std::memset(gSharing, 0, sizeof *gSharing);
  gSharing->state = kSharingStart;
  gSharingFrame = UpdateFuncDummy;
  gSharing->mode = mode;
  std::strncpy(gSharing->path, path, sizeof gSharing->path - 1);
  gFailedSteps = 0;
  gLoggedStatus = -1;
  gSharingInitialised = 1;
  platform::logf("filepath:%s\n", gSharing->path);
  return 0;
}

int vnetSharingUpdate() {
  if (!gSharingInitialised) return -1;
  int r = 0;
  switch (gSharing->state) {
    case kSharingStart:
      vlibSetFrameCallback(NoFrameWork);
      r = update_initialize();
      break;
    case kSharingJoining: r = update_connect(); break;
    case kSharingDialogStart: r = StartDialog(); break;
    case kSharingDialog: r = PollDialog(); break;
    default: break;
  }
  if (r == 0 || gSharing->state == kSharingDone) {
    gFailedSteps = 0;
    return r;
  }
  if (++gFailedSteps == kSharingRetryFrames) GiveUp("a step kept failing");
  return r;
}

int update_initialize() {
  int r = sceNetInit(kNetPoolBytes, kCalloutPriority, kNetThreadStackBytes, kNetintrPriority, kNetThreadStackBytes);
  if (r < 0) return InitFailed("sceNetInit() failed. ret = 0x%x\n", r, 0);
  if ((r = sceNetAdhocInit()) < 0) return InitFailed("sceNetAdhocInit() failed. ret = 0x%x\n", r, 1);
  SceNetAdhocctlAdhocId product = {};
  product.type = 2;
  std::memcpy(product.productId, "000000001", sizeof product.productId);
  if ((r = sceNetAdhocctlInit(kCtlStackBytes, kCtlPriority, &product)) < 0)
    return InitFailed("sceNetAdhocctlInit() failed. ret = 0x%x\n", r, 2);
  if ((r = sceNetAdhocctlAddHandler(adhocctl_handler, nullptr)) < 0)
    return InitFailed("sceNetAdhocctlAddHandler() failed. ret = 0x%x\n", r, 3);
  gSharing->handlerId = r;
  gSharing->state = kSharingJoining;
  return 0;
}

int update_connect() {
  gSharing->connected = 0;
  sceNetAdhocctlConnect(kGroupName);
  platform::logf("接続開始\n");
  for (int frame = 0; gSharingFrame != nullptr && !gSharing->connected && vnetSharingSwitchOn(); ++frame) {
    if (frame == kSharingRetryFrames) return GiveUp("no connect event");
    gSharingFrame();
    if (vlibIsSuspended()) {
      while (vlibIsSuspended() && gSharingFrame != nullptr) gSharingFrame();
      ShowMessage(kConnectFailed, kMessagePlain);
      gSharing->state = kSharingDone;
      return -1;
    }
  }
  platform::logf("接続終了\n");
  if (sceNetAdhocMatchingInit(kMatchingPoolBytes) < 0) {
    platform::logf("game sharing matching init error\n");
    return -1;
  }
  gSharing->state = kSharingDialogStart;
  return 0;
}

void UpdateGameSharing() {
  if (gInGameSharingUpdate) return;
  gInGameSharingUpdate = true;
  const int status = sceUtilityGameSharingGetStatus();
  if (status != gLoggedStatus) platform::logf("game sharing dialog status %d\n", status);
  gLoggedStatus = status;
  int r;
  switch (status) {
    case SCE_UTILITY_STATUS_RUNNING:
      if ((r = sceUtilityGameSharingUpdate(kDialogFrames)) < 0)
        platform::logf("sceUtilityGameSharingUpdate failed - %x\n", unsigned(r));
      break;
    case SCE_UTILITY_STATUS_FINISHED:
      if ((r = sceUtilityGameSharingShutdownStart()) < 0)
        platform::logf("sceUtilityGameSharingShutdownStart failed - %x\n", unsigned(r));
      break;
    case SCE_UTILITY_STATUS_NONE:
      while (vlibIsSuspended() && gSharingFrame != nullptr) gSharingFrame();
      if (gSharing != nullptr) platform::logf("gamesharing_param.result = 0x%x\n", unsigned(gSharing->params.base.result));
      break;
    default: break;
  }
  gInGameSharingUpdate = false;
}

void adhocctl_handler(int event, int error, void*) {
  platform::logf("event:%x\n", unsigned(event));
  if (gSharing == nullptr) return;
  switch (event) {
    case SCE_NET_ADHOCCTL_EVENT_ERROR: platform::logf("adhocctl error:%x\n", unsigned(error)); break;
    case SCE_NET_ADHOCCTL_EVENT_CONNECT:
      gSharing->connected = 1;
      platform::logf("adhocctl connect\n");
      break;
    case SCE_NET_ADHOCCTL_EVENT_DISCONNECT:
      gSharing->connected = 0;
      gSharing->disconnected = 1;
      platform::logf("adhocctl disconnect\n");
      break;
    default: break;
  }
}

int vnetSharingTerminate() {
  if (!gSharingInitialised) return -1;
  vlibSetFrameCallback(nullptr);
  gSharing->disconnected = 0;
  Checked(sceNetAdhocMatchingTerm(), "sceNetAdhocMatchingTerm() failed. ret = 0x%x\n");
  // A failed disconnect sends no event to wait for; the rest is torn down all the same, so that
  // the next sharing can start.
  const int disconnect = sceNetAdhocctlDisconnect();
  if (disconnect < 0) platform::logf("sceNetAdhocctlDisconnect() failed. ret = 0x%x\n", unsigned(disconnect));
  else WaitForDisconnect();
  if (gSharing->handlerId > 0)
    Checked(sceNetAdhocctlDelHandler(gSharing->handlerId), "sceNetAdhocctlDelHandler() failed. ret = 0x%x\n");
  Checked(sceNetAdhocctlTerm(), "sceNetAdhocctlTerm() failed. ret = 0x%x\n");
  Checked(sceNetAdhocTerm(), "sceNetAdhocTerm() failed. ret = 0x%x\n");
  Checked(sceNetTerm(), "sceNetTerm() failed. ret = 0x%x\n");
  vlibFree(gSharing);
  gSharing = nullptr;
  gSharingInitialised = 0;
  return disconnect < 0 ? disconnect : 0;
}

int vnetSharingIsDone() { return gSharingInitialised && gSharing->state == kSharingDone ? 1 : 0; }

void vnetSharingSetCallback(void (*fn)()) { gSharingFrame = fn; }

int vnetSharingSwitchOn() { return sceWlanGetSwitchState() == 1 ? 1 : 0; }

void UpdateFuncDummy() {
  platform::logf("*** UpdateFuncDummy ***\n");
  sceKernelDelayThread(kDummyDelayUs);
}
