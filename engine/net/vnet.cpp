// The ad-hoc layer object: network modules, start and end of the ad-hoc stack, the connection as
// host or client, the per-frame state machine and the mapping of platform errors to the error word
// with the system message dialog.
#include "engine/net/vnet.h"

#include <cstring>
#include <initializer_list>

#include "engine/gu/vlibgu.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibsystem.h"
#include "engine/system/vlibtext.h"
#include "platform/io/modules.h"
#include "platform/kernel/display.h"
#include "platform/kernel/kernel.h"
#include "platform/net/net.h"

// Runs one ad-hoc session for a vnet object, from starting the network stack to taking it down.
// Init starts the stack, the event handler and two threads; MakeHost or MakeClient then blocks in
// Connect, and from there the game calls Update once a frame, which does the work of the current
// state. The platform's event handler only stores flags and codes in vnetShared, and Update turns
// the last code into the error word and a dialog. Term undoes Init and also cleans up after an
// Init that failed halfway.
vnetSharedState vnetShared;

namespace {

constexpr int kModules[2] = {1, 2};  // common, then ad-hoc
// A lower number means a higher priority. While connecting, the caller runs at 17, ahead of the
// receive thread (20) and the send thread (21); afterwards 64 lets both of them preempt it.
constexpr int kWaitPriority = 17, kIdlePriority = 64;
constexpr int kThreadStackBytes = 64 * 1024;
constexpr unsigned kDefaultWaitUs = 1000000;

// The network messages 0 to 2 (UTF-8), used where the module's configuration names none.
const char* const kMessages[3] = {
    "正常",
    "通信エラー",
    "通信エラーが発生しました。\nワイヤレスＬＡＮスイッチがＯＦＦになっています。\n"
    "ワイヤレスＬＡＮスイッチをＯＮにしてください。",
};

struct ErrorMapping {
  std::uint32_t code;
  int word;
};
// Two codes share word 5. Word 2 leads to the wireless-switch message, while the others lead to
// ShowErrorCode.
constexpr ErrorMapping kErrorTable[] = {
    {0x80410b03, 2}, {0x80410b0e, 3}, {0x80410715, 4}, {0x80410b0f, 5}, {0x80410d16, 5},
};

// An unlisted code gives -1, which still counts as an error for Connect but brings up no dialog,
// since MapLastError shows only positive words.
int ErrorWordOf(std::int32_t code) {
  for (const ErrorMapping& m : kErrorTable)
    if (static_cast<std::int32_t>(m.code) == code) return m.word;
  return -1;
}

// Everything one session of the layer leaves in the shared state goes, so that the next Init
// starts clean: the handlers' flags and queues (a room heard, a refusal, a kick, a join request)
// and the datagrams in the ring would otherwise reach the next session. Called before the threads
// start; the thread and semaphore ids are ThreadTerminate's.
void ResetShared() {
  vnetSharedState& s = vnetShared;
  s.initialised = 0;
  s.lastError = 0;
  s.connected = s.disconnected = s.disconnectRequested = s.wlanOff = 0;
  s.established = s.kicked = s.refused = s.decided = 0;
  std::memset(s.hostMac, 0, sizeof s.hostMac);
  std::memset(s.targetMac, 0, sizeof s.targetMac);
  // Clearing the marker alone frees an entry; the address and name left in it are not valid
  // without it.
  for (vnetJoinRequest& r : s.joins) r.kind = 0;
  for (vnetLeaveNotice& n : s.leaves) n.used = 0;
  for (vnetFoundHost& f : s.found) f.flag = 0;
  s.socket = -1;
  s.ownIndex = 0;
  s.memberCount = 0;
  s.ownSlot = nullptr;
  s.ownBlock = nullptr;
  s.blockSize = 0;
  s.sendEnable = 1;
  s.sequence = 0;
  {
    // Ring entries are plain memory rather than atomics, so they are changed only under the lock.
    std::lock_guard<std::mutex> lock(s.ringLock);
    for (vnetRecvEntry& e : s.ring) e.used = 0;
    s.ringWrite = 0;
  }
  std::memset(s.replica, 0, sizeof s.replica);
}

// Zeroes the whole block so that nothing of an earlier dialog remains. Callers must therefore set
// the error value or message after this call.
void DialogCommon(SceUtilityMsgDialogParam* p, int mode) {
  std::memset(p, 0, sizeof *p);
  p->base.size = sizeof *p;
  p->base.language = 0;
  p->base.buttonSwap = 0;
  p->base.graphicsThread = 17;
  p->base.accessThread = 19;
  p->base.fontThread = 18;
  p->base.soundThread = 16;
  p->mode = mode;
}

}  // namespace

// ---- Module functions ------------------------------------------------------------------------------

int vnetLoadModules() {
  for (int module : kModules)
    if (sceUtilityLoadNetModule(module) < 0) return -1;
  return 0;
}

int vnetUnloadModules() {
  for (int module : kModules)
    if (sceUtilityUnloadNetModule(module) < 0) return -1;
  return 0;
}

// Term comes first because it needs the network stack, and the modules go last because the stack
// runs on them. ThreadTerminate is repeated for the case without an object; after Term it finds
// the ids at 0 and does nothing.
void vnetShutdown() {
  if (vlib::vnet* object = vnetShared.instance.load()) object->Term();
  vlib::ThreadTerminate();
  vnetUnloadModules();
}

void vlib::ThreadTerminate() {
  // Threads go before the semaphores, so that none is left using a deleted one. The test for > 0
  // skips both an id never created and a negative error code from a failed creation, and storing 0
  // makes a second call harmless.
  for (std::atomic<int>* id : {&vnetShared.recvThread, &vnetShared.sendThread}) {
    if (*id > 0 && sceKernelTerminateDeleteThread(*id) < 0)
      vlibLog(1, "vnet", __LINE__, "ThreadTerminate", "fail to teminate/delete thread\n");
    *id = 0;
  }
  for (std::atomic<int>* id : {&vnetShared.recvSema, &vnetShared.sendSema}) {
    if (*id > 0) sceKernelDeleteSema(*id);
    *id = 0;
  }
}

int vnetIsWlanOn() { return sceWlanGetSwitchState() == 1 ? 1 : 0; }

// A failed state query also counts as not being in game mode.
int vnetIsAdhocGameMode() {
  int state = 0;
  return sceNetAdhocctlGetState(&state) >= 0 && state == SCE_NET_ADHOCCTL_STATE_GAMEMODE ? 1 : 0;
}

int vnetIsConnected() { return vnetShared.connected; }

void vnetGetAdhocParameter() {
  SceNetAdhocctlParameter parameter;
  std::memset(&parameter, 0, sizeof parameter);
  sceNetAdhocctlGetParameter(&parameter);
}

// Each output pointer may be null. The zeroed record gives defined results even if the call fails
// without filling it.
int vnetGetMallocStat(int* pool, int* maximum, int* freeSize) {
  SceNetMallocStat stat{};
  int r = sceNetGetMallocStat(&stat);
  if (pool) *pool = stat.pool;
  if (maximum) *maximum = stat.maximum;
  if (freeSize) *freeSize = stat.free;
  return r;
}

// Only stores values, leaving mapping and dialogs to the next Update. A newer error replaces one
// not yet mapped, and a disconnect also drops the connected flag that Connect and Disconnect test.
void vnetAdhocctlHandler(int event, int error, void*) {
  switch (event) {
    case SCE_NET_ADHOCCTL_EVENT_ERROR: vnetShared.lastError = error; break;
    case SCE_NET_ADHOCCTL_EVENT_CONNECT: vnetShared.connected = 1; break;
    case SCE_NET_ADHOCCTL_EVENT_DISCONNECT:
      vnetShared.disconnected = 1;
      vnetShared.connected = 0;
      break;
    default: break;
  }
}

// Takes the dialog one step per frame: update while running, start the shutdown once finished, and
// remove itself when the status is back at none.
void vnetMessageDialogUpdate() {
  switch (sceUtilityMsgDialogGetStatus()) {
    case SCE_UTILITY_STATUS_NONE: vlibSetFrameCallback(nullptr); break;
    case SCE_UTILITY_STATUS_RUNNING: sceUtilityMsgDialogUpdate(1); break;
    case SCE_UTILITY_STATUS_FINISHED: sceUtilityMsgDialogShutdownStart(); break;
    default: break;
  }
}

void vnetDefaultWait() { sceKernelDelayThread(kDefaultWaitUs); }

// ---- The object ------------------------------------------------------------------------------------

namespace vlib {

vnet::vnet() {
  for (vnetSyncEntry& e : sync) e.marker = 0xffff;
}

// Deleting the object without Term would leave the threads reading its slot and data block: they
// are stopped and the pointers unpublished before the object goes, and its data blocks freed.
vnet::~vnet() {
  // Only the object last passed to Init owns the threads. Deleting an older one after a new Init
  // must not stop the new session.
  if (vnetShared.instance.load() == this) {
    ThreadTerminate();
    vnetShared.ownSlot = nullptr;
    vnetShared.ownBlock = nullptr;
    vnetShared.instance = nullptr;
  }
  for (std::uint8_t*& block : blocks) {
    delete[] block;
    block = nullptr;
  }
}

// Leaves the wait callbacks, the intervals and the loss limit alone, so callbacks set before Init
// survive it. Record pointers are cleared, so the game registers its records after Init. Data
// block pointers are zeroed without being freed, so an earlier session must have released them
// already.
void vnet::ResetFields() {
  role = 0;
  state = 0;
  memberList = {};
  frameCount = 0;
  handlerId = -1;
  std::memset(&dialog, 0, sizeof dialog);
  std::memset(groupName, 0, sizeof groupName);
  socketFrame = socketList = socketSpare = -1;
  std::memset(records, 0, sizeof records);
  std::memset(slots, 0, sizeof slots);
  exchangeCount = 0;
  allArrived = 1;
  missCount = 0;
  matchingId = 0;
  hello = {};
  join = {};
  std::memset(hosts, 0, sizeof hosts);
  hostCount = 0;
  std::memset(names, 0, sizeof names);
  sendEnable = 1;
  memberLimit = 5;
  kicked = decided = 0;
  autoRefuse = 0;
  std::memset(blocks, 0, sizeof blocks);
  for (vnetSyncEntry& e : sync) e = {0, 0, 0xffff};
  syncCount = 0;
  joined = refused = 0;
  error = 0;
}

int vnet::Init(const char* group, const char* productCode, int builtInId) {
  SceNetAdhocctlAdhocId id{};
  id.type = 1;
  std::memcpy(id.productId, "QRTZSMP05", 9);
  // Only the low byte of builtInId counts: 0 selects the caller's product code with type 0,
  // anything else the built-in one with type 1. A code shorter than nine characters is padded with
  // zeros.
  if ((builtInId & 0xFF) == 0) {
    id.type = 0;
    std::memset(id.productId, 0, sizeof id.productId);
    if (productCode) std::memcpy(id.productId, productCode, strnlen(productCode, 9));
  }
  // A second Init without Term ends the running session and fails. Term clears the flag, so a
  // further call can start afresh.
  if (vnetShared.initialised) {
    Term();
    return -1;
  }
  ResetShared();
  ResetFields();
  vnetShared.instance = this;
  if (sceNetInit(0x80000, 30, 4096, 30, 4096) < 0 || sceNetAdhocInit() < 0 || sceNetAdhocctlInit(8192, 35, &id) < 0) {
    Term();
    return -1;
  }
  // The handler must be in place before Connect asks for a connection, because its event is what
  // ends the loop there.
  handlerId = sceNetAdhocctlAddHandler(vnetAdhocctlHandler, nullptr);
  if (handlerId < 0) {
    Term();
    return -1;
  }
  // The field is fixed at eight bytes: a name of eight characters fills it without a terminator,
  // and a shorter one keeps the zeros from ResetFields.
  if (group) std::memcpy(groupName, group, strnlen(group, sizeof groupName));
  AddSyncBlock(nullptr, nullptr, 1);
  // Created before the threads, which may run as soon as they are started. Both begin at 0 with a
  // maximum of 1, so a wait blocks until signalled and signals do not pile up.
  vnetShared.sendSema = sceKernelCreateSema("send_sema", 0, 0, 1, nullptr);
  vnetShared.recvSema = sceKernelCreateSema("recv_sema", 0, 0, 1, nullptr);
  if (vnetShared.sendSema < 0 || vnetShared.recvSema < 0) {
    Term();
    return -1;
  }
  vnetShared.recvThread = sceKernelCreateThread("vnetRecv", vnetRecvThread, 20, kThreadStackBytes, 0, nullptr);
  sceKernelStartThread(vnetShared.recvThread, 0, nullptr);
  vnetShared.sendThread = sceKernelCreateThread("vnetSend", vnetSendThread, 21, kThreadStackBytes, 0, nullptr);
  sceKernelStartThread(vnetShared.sendThread, 0, nullptr);
  vnetShared.initialised = 1;
  return 0;
}

// Has to work after a partly failed Init, so sockets and handler are released only if their id is
// valid, then set to -1 so that a second call skips them. The threads end before the sockets are
// deleted, and the stack is closed in the reverse of Init's order.
int vnet::Term() {
  FreeBlocks();
  ThreadTerminate();
  if (state == 2 || state == 4) StopMatching();
  for (std::int32_t* socket : {&socketFrame, &socketList, &socketSpare}) {
    if (*socket >= 0) sceNetAdhocPdpDelete(*socket, 0);
    *socket = -1;
  }
  vnetShared.socket = -1;
  vnetShared.ownSlot = nullptr;
  vnetShared.ownBlock = nullptr;
  if (handlerId >= 0) sceNetAdhocctlDelHandler(handlerId);
  handlerId = -1;
  sceNetAdhocctlTerm();
  sceNetAdhocTerm();
  sceNetTerm();
  vnetShared.initialised = 0;
  return 0;
}

// A null room keeps the settings already in hello. A limit of 5 goes on to connect; 6 returns -1
// before any connection is requested.
int vnet::MakeHost(const vnetRoomSettings* room) {
  role = 1;
  if (room) hello.room = *room;
  memberLimit = vnetRoomMemberLimit(hello.room);
  // Game mode carries members 0 to 4 only: a larger room could not be played.
  if (memberLimit > kVnetGameModeMembers) return -1;
  return Connect();
}

// A name is cut to 32 bytes so that the 33rd stays zero; null keeps the name already stored.
int vnet::MakeClient(const char* name) {
  role = 0;
  if (name) {
    std::memset(join.name, 0, sizeof join.name);
    std::memcpy(join.name, name, strnlen(name, sizeof join.name - 1));
  }
  return Connect();
}

// Without a callback the waits of the layer take one frame (two vertical blanks).
void vnet::WaitOneFrame(void (*callback)()) {
  if (callback) return callback();
  sceDisplayWaitVblankStart();
  sceDisplayWaitVblankStart();
}

int vnet::Connect() {
  sceKernelChangeThreadPriority(0, kWaitPriority);
  // Both flags are cleared before the request, so the loop sees only what this attempt brings.
  vnetShared.wlanOff = 0;
  vnetShared.connected = 0;
  sceNetAdhocctlConnect(groupName);
  int result = 0;
  while (!vnetShared.connected) {
    if (!vnetIsWlanOn()) {
      vlibLog(1, "vnet", __LINE__, role ? "MakeHost" : "MakeClient", "wlan switch off!!\n");
      // Posting the code as if the platform had reported it lets the Update below do the rest:
      // 0x80410b03 maps to word 2, shows the switch message and sets wlanOff, which ends the loop.
      vnetShared.lastError = kVnetErrWlanOff;
    }
    Update();
    if (vnetShared.wlanOff) {
      error = 2;
      result = -1;
      break;
    }
    if (error != 0) {
      result = -1;
      break;
    }
    // A missing connect-wait callback keeps waiting a frame at a time rather than reporting a
    // connection that never came.
    WaitOneFrame(connectWait);
  }
  // The loop leaves by break rather than return, so the priority is lowered on failure as well.
  sceKernelChangeThreadPriority(0, kIdlePriority);
  if (result < 0) return -1;
  // State 1 makes the next Update start matching.
  state = 1;
  vnetGetAdhocParameter();
  return 0;
}

// Does not block: the caller repeats it once a frame until it returns 1. The request flag makes
// later calls wait for the event instead of testing connected, which the event itself clears.
// Without a connection the answer is 1 at once.
int vnet::Disconnect() {
  if (!vnetShared.disconnectRequested) {
    if (!vnetShared.connected) return 1;
    // Cleared before the request, since the event may arrive before the call returns and would
    // otherwise be wiped.
    vnetShared.disconnected = 0;
    vnetShared.disconnectRequested = 1;
    sceNetAdhocctlDisconnect();
  }
  if (!vnetShared.disconnected) return 0;
  vnetShared.disconnectRequested = 0;
  return 1;
}

// The layer's threads take index and count from the shared copies, so these are refreshed before
// each matching, list-sharing or in-game step.
void vnet::Publish() {
  vnetShared.ownIndex = GetMyIndex();
  vnetShared.memberCount = GetMemberCount();
}

int vnet::Update() {
  GetMyIndex();
  // The error word describes this call only; a game has to read it before the next Update.
  error = 0;
  // In game mode a failed first exchange skips the state's step and the second exchange, but error
  // mapping and the frame count still follow.
  bool ok = !vnetIsAdhocGameMode() || GameModeExchangeBefore() == 0;
  if (ok) {
    int r = 0;
    switch (state) {
      case 1:
        // On failure the state stays at 1, so the next Update tries again.
        r = StartMatching();
        if (r == 0) state = 2;
        break;
      case 2: Publish(), r = Update_Matching(); break;
      case 3: r = -1; break;
      case 4:
      case 5: Publish(), r = ShareMemberList(); break;
      case 6: Publish(), r = InGameUpdate(); break;
      case 7: r = EndedUpdate(); break;
      default: break;
    }
    ok = r >= 0;
  }
  // The mode is queried again rather than remembered, so the second exchange follows the mode in
  // force after the step.
  if (ok && vnetIsAdhocGameMode()) ok = GameModeExchangeAfter() == 0;
  MapLastError();
  ++frameCount;
  return ok ? 0 : -1;
}

// Without a pending code it leaves the error word as the state's step set it. With one, it blocks
// until the dialog has closed: 0x80410b0f gives word 5 and the code dialog, an unlisted code -1
// and no dialog.
void vnet::MapLastError() {
  std::int32_t code = vnetShared.lastError;
  if (code == 0) return;
  error = ErrorWordOf(code);
  if (code == kVnetErrWlanOff) vnetShared.wlanOff = 1;
  if (error == 2) ShowError(2);
  else if (error > 0) ShowErrorCode(code);
  // Cleared only after the dialog, so a code arriving while it is open does not bring up another.
  vnetShared.lastError = 0;
}

int vnet::ShowErrorCode(int code) {
  if (code == kVnetErrGameMode && (vlibModuleConfig.netFlag & kVnetFlagGameModeMessage)) {
    ShowError(1);
    return 0;
  }
  DialogCommon(&dialog, SCE_UTILITY_MSGDIALOG_MODE_ERROR);
  dialog.errorValue = static_cast<unsigned>(code);
  if (sceUtilityMsgDialogInitStart(&dialog) != 0) return -1;
  // A frame callback the game has installed is kept, and must then drive the dialog itself,
  // because the loop below only waits for the status to return to none.
  if (!vlibHasFrameCallback()) vlibSetFrameCallback(vnetMessageDialogUpdate);
  vlibGuSync();
  while (sceUtilityMsgDialogGetStatus() != SCE_UTILITY_STATUS_NONE) WaitOneFrame(dialogFrame);
  vlibSetFrameCallback(nullptr);
  return 0;
}

int vnet::ShowError(int message) {
  if (message < 0 || message > 2) return -1;
  DialogCommon(&dialog, SCE_UTILITY_MSGDIALOG_MODE_TEXT);
  char text[200] = {};
  // A configured message is Shift-JIS and needs converting; the built-in ones are already UTF-8.
  if (const char* sjis = vlibModuleConfig.netMessages[message]) {
    vlibSjisToUtf8(sjis, text, sizeof text);
  } else {
    std::strncpy(text, kMessages[message], sizeof text - 1);
  }
  std::memcpy(dialog.message, text, sizeof text);
  if (sceUtilityMsgDialogInitStart(&dialog) != 0) return -1;
  if (!vlibHasFrameCallback()) vlibSetFrameCallback(vnetMessageDialogUpdate);
  while (sceUtilityMsgDialogGetStatus() != SCE_UTILITY_STATUS_NONE) WaitOneFrame(dialogFrame);
  vlibSetFrameCallback(nullptr);
  return 0;
}

// Needs both conditions, as the console can be in game mode while the state is not yet, or no
// longer, 6.
int vnet::IsInGame() { return vnetIsAdhocGameMode() && state == 6 ? 1 : 0; }

// The listings go through the engine's print call, whose body is empty.
void vnet::DumpMembers() {
  vlibPrintf(1, "own %d exchange %d\n", static_cast<int>(vnetShared.ownIndex), exchangeCount);
  // The six numbers of a row are the frame numbers mod 100 in the member's pad history, oldest
  // first, so a gap shows a frame that did not arrive.
  for (int i = 0; i < GetMemberCount() && i < kVnetMaxMembers; ++i) {
    char text[18] = {};
    sceNetEtherNtostr(memberList.mac[i], text);
    vlibPrintf(1, "%d %s %d %d %d %d %d %d\n", i, text, slots[i].entry[0][4], slots[i].entry[1][4],
               slots[i].entry[2][4], slots[i].entry[3][4], slots[i].entry[4][4], slots[i].entry[5][4]);
  }
}

void vnet::DumpMatchingMembers() {
  if (matchingId == 0 || vnetIsAdhocGameMode()) return DumpMembers();
  SceNetAdhocMatchingMember list[kVnetMaxMembers];
  // Goes in as the buffer's size in bytes and comes back as the bytes used, hence the division
  // below.
  int length = sizeof list;
  if (sceNetAdhocMatchingGetMembers(matchingId, &length, list) < 0) return;
  for (int i = 0; i < length / static_cast<int>(sizeof list[0]); ++i) {
    char text[18] = {};
    sceNetEtherNtostr(list[i].mac, text);
    vlibPrintf(1, "%s\n", text);
  }
}

}  // namespace vlib
