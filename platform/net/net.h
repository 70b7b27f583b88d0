// The console's wireless ad-hoc services: network core, ad-hoc sockets (PDP), ad-hoc control with
// game mode, ad-hoc matching, the wireless switch and ether address conversion. The names and
// argument conventions are the console's; the behaviour is ours.
//
// Each console process is one station: console N (host option --console N) has the loopback
// address 127.0.0.N and the MAC address 02:00:7F:00:00:NN. Every ad-hoc packet is a UDP datagram
// between stations of one group, from and to 127.0.0.N on UDP port (port base + ad-hoc port); the
// port base comes from the environment variable COLLECTION_NET_PORT_BASE (default 20000), so that
// parallel runs keep apart. UDP port (base + 0) carries the control traffic (presence beacons of the
// group's stations and the game-mode buffers). Every datagram begins with a header naming the group
// and the sender; a datagram that is short, of another group, or whose sender does not match the
// address it came from is dropped and counted in the log.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

using SceNetEtherAddr = uint8_t[6];

// ---- Result codes ---------------------------------------------------------------------------------

namespace sce::net {
constexpr int kErrorInvalidArg = static_cast<int>(0x80410701);
constexpr int kErrorInvalidAddr = static_cast<int>(0x80410702);
constexpr int kErrorInvalidPort = static_cast<int>(0x80410703);
constexpr int kErrorInvalidDatalen = static_cast<int>(0x80410705);
constexpr int kErrorNotEnoughSpace = static_cast<int>(0x80410706);
constexpr int kErrorSocketDeleted = static_cast<int>(0x80410707);
constexpr int kErrorSocketAlert = static_cast<int>(0x80410708);
constexpr int kErrorWouldBlock = static_cast<int>(0x80410709);  // nothing waiting
constexpr int kErrorPortInUse = static_cast<int>(0x8041070A);
constexpr int kErrorNotConnected = static_cast<int>(0x8041070B);
constexpr int kErrorInvalidSocketId = static_cast<int>(0x8041070D);
constexpr int kErrorTimeout = static_cast<int>(0x80410715);
constexpr int kErrorNotInitialized = static_cast<int>(0x80410712);
constexpr int kErrorAlreadyInitialized = static_cast<int>(0x80410713);
constexpr int kErrorNoEntry = static_cast<int>(0x80410716);
constexpr int kErrorCtlWlanSwitchOff = static_cast<int>(0x80410b03);
constexpr int kErrorCtlNotInitialized = static_cast<int>(0x80410b08);
constexpr int kErrorCtlAlreadyInitialized = static_cast<int>(0x80410b07);
constexpr int kErrorCtlInvalidArg = static_cast<int>(0x80410b04);
constexpr int kErrorCtlNotConnected = static_cast<int>(0x80410b09);
constexpr int kErrorCtlNoEntry = static_cast<int>(0x80410b0a);
constexpr int kErrorCtlHandlerMax = static_cast<int>(0x80410b0b);
constexpr int kErrorMatchingInvalidMode = static_cast<int>(0x80410801);
constexpr int kErrorMatchingInvalidPort = static_cast<int>(0x80410802);
constexpr int kErrorMatchingInvalidMaxnum = static_cast<int>(0x80410803);
constexpr int kErrorMatchingRxbufTooShort = static_cast<int>(0x80410804);
constexpr int kErrorMatchingInvalidOptlen = static_cast<int>(0x80410805);
constexpr int kErrorMatchingInvalidArg = static_cast<int>(0x80410806);
constexpr int kErrorMatchingInvalidId = static_cast<int>(0x80410807);
constexpr int kErrorMatchingIdNotAvail = static_cast<int>(0x80410808);
constexpr int kErrorMatchingNoSpace = static_cast<int>(0x80410809);
constexpr int kErrorMatchingIsRunning = static_cast<int>(0x8041080A);
constexpr int kErrorMatchingNotRunning = static_cast<int>(0x8041080B);
constexpr int kErrorMatchingUnknownTarget = static_cast<int>(0x8041080C);
constexpr int kErrorMatchingTargetNotReady = static_cast<int>(0x8041080D);
constexpr int kErrorMatchingExceedMaxnum = static_cast<int>(0x8041080E);
constexpr int kErrorMatchingRequestInProgress = static_cast<int>(0x8041080F);
constexpr int kErrorMatchingAlreadyEstablished = static_cast<int>(0x80410810);
constexpr int kErrorMatchingBusy = static_cast<int>(0x80410811);
constexpr int kErrorMatchingNotInitialized = static_cast<int>(0x80410813);
constexpr int kErrorMatchingPortInUse = static_cast<int>(0x80410814);
}  // namespace sce::net

// ---- Network core -----------------------------------------------------------------------------------

struct SceNetMallocStat {
  int pool;     // pool size
  int maximum;  // most bytes in use at once
  int free;     // bytes free now
};

int sceNetInit(int poolSize, int calloutPriority, int calloutStack, int netintrPriority, int netintrStack);
int sceNetTerm();
int sceNetGetMallocStat(SceNetMallocStat* stat);
// "xx:xx:xx:xx:xx:xx" (lower-case hexadecimal) into a buffer of at least 18 bytes.
int sceNetEtherNtostr(const uint8_t* mac, char* text);
int sceNetGetLocalEtherAddr(uint8_t* mac);

// ---- Wireless switch ------------------------------------------------------------------------------

// 1 when the wireless LAN switch is on (the input script's wlan-off / wlan-on), else 0.
int sceWlanGetSwitchState();

// ---- Ad-hoc sockets (PDP) ---------------------------------------------------------------------------

int sceNetAdhocInit();
int sceNetAdhocTerm();
// A socket on (this station's MAC, port) with a receive buffer of bufSize bytes; its id, or an error.
int sceNetAdhocPdpCreate(const uint8_t* mac, uint16_t port, unsigned bufSize, int flag);
int sceNetAdhocPdpDelete(int id, int flag);
// Sends len bytes to (mac, port); the MAC FF:FF:FF:FF:FF:FF reaches every station of the group.
// flag non-zero: do not block. 0 or an error.
int sceNetAdhocPdpSend(int id, const uint8_t* mac, uint16_t port, const void* data, unsigned len,
                       unsigned timeoutUs, int flag);
// Takes the oldest datagram: its sender's MAC and port, at most *len bytes into data (*len becomes
// the bytes stored). flag non-zero: do not wait (kErrorWouldBlock when nothing is waiting);
// otherwise wait up to timeoutUs (0: no time-out). 0 or an error.
int sceNetAdhocPdpRecv(int id, uint8_t* mac, uint16_t* port, void* data, int* len, unsigned timeoutUs,
                       int flag);

// ---- Ad-hoc control ---------------------------------------------------------------------------------

// The product the ad-hoc control is started for: type and 9 characters of product code.
struct SceNetAdhocctlAdhocId {
  int type;
  char productId[9];
  char padding[3];
};
static_assert(sizeof(SceNetAdhocctlAdhocId) == 16);

// Events of the ad-hoc control handlers.
constexpr int SCE_NET_ADHOCCTL_EVENT_ERROR = 0;
constexpr int SCE_NET_ADHOCCTL_EVENT_CONNECT = 1;
constexpr int SCE_NET_ADHOCCTL_EVENT_DISCONNECT = 2;
constexpr int SCE_NET_ADHOCCTL_EVENT_SCAN = 3;
constexpr int SCE_NET_ADHOCCTL_EVENT_GAMEMODE = 4;

// States of sceNetAdhocctlGetState.
constexpr int SCE_NET_ADHOCCTL_STATE_DISCONNECTED = 0;
constexpr int SCE_NET_ADHOCCTL_STATE_CONNECTED = 1;
constexpr int SCE_NET_ADHOCCTL_STATE_SCAN = 2;
constexpr int SCE_NET_ADHOCCTL_STATE_GAMEMODE = 3;

using SceNetAdhocctlHandler = void (*)(int event, int error, void* arg);

// The connection's parameters (148 bytes).
struct SceNetAdhocctlParameter {
  int channel;
  char groupName[8];
  uint8_t bssid[6];
  char nickname[128];
  uint8_t padding[2];
};
static_assert(sizeof(SceNetAdhocctlParameter) == 148);

// The stations of a game mode, the creator first.
struct SceNetAdhocctlGameModeInfo {
  int num;
  uint8_t members[16][6];
};

// Starts the control with its thread (stack size, priority): the thread that delivers the
// handlers' events and carries every packet of the station.
int sceNetAdhocctlInit(int stackSize, int priority, const SceNetAdhocctlAdhocId* adhocId);
int sceNetAdhocctlTerm();
int sceNetAdhocctlAddHandler(SceNetAdhocctlHandler handler, void* arg);  // the handler's id
int sceNetAdhocctlDelHandler(int id);
// Joins the group (8 bytes, zero-padded): the connect event follows on the control thread.
int sceNetAdhocctlConnect(const char* groupName);
// Leaves the group (or the game mode): the disconnect event follows.
int sceNetAdhocctlDisconnect();
int sceNetAdhocctlGetState(int* state);
int sceNetAdhocctlGetParameter(SceNetAdhocctlParameter* parameter);
// The nickname (128 bytes) of a station of the group, or of this one.
int sceNetAdhocctlGetNameByAddr(const uint8_t* mac, char* nickname);
// Creates the game mode for groupName with the member stations (this one first, num MACs of 6
// bytes) and enters it when every member has joined; the game-mode event follows, or an error event
// with kErrorTimeout after timeoutUs.
int sceNetAdhocctlCreateEnterGameMode(const char* groupName, int gameType, int num, const uint8_t* members,
                                      unsigned timeoutUs, int flag);
// Joins the game mode that the station creatorMac creates for groupName.
int sceNetAdhocctlJoinEnterGameMode(const char* groupName, const uint8_t* creatorMac, unsigned timeoutUs,
                                    int flag);
int sceNetAdhocctlExitGameMode();
int sceNetAdhocctlGetGameModeInfo(SceNetAdhocctlGameModeInfo* info);

// ---- Game mode buffers --------------------------------------------------------------------------------

// What a replica update reports: size 16 on entry; updated 1 when new data arrived.
struct SceNetAdhocGameModeBufferStat {
  uint32_t size;
  int32_t updated;
  uint64_t timeStamp;  // system time of the data's arrival, microseconds
};
static_assert(sizeof(SceNetAdhocGameModeBufferStat) == 16);

int sceNetAdhocGameModeCreateMaster(void* buffer, unsigned size);
int sceNetAdhocGameModeDeleteMaster();
// Sends the master buffer's current contents to every member.
int sceNetAdhocGameModeUpdateMaster();
// A replica of the station mac's master in buffer (size bytes); its id (positive) or an error.
int sceNetAdhocGameModeCreateReplica(const uint8_t* mac, void* buffer, unsigned size);
int sceNetAdhocGameModeDeleteReplica(int id);
// Copies the newest data of the replica's station into its buffer.
int sceNetAdhocGameModeUpdateReplica(int id, SceNetAdhocGameModeBufferStat* stat);

// ---- Matching -----------------------------------------------------------------------------------------

constexpr int SCE_NET_ADHOC_MATCHING_MODE_PARENT = 1;
constexpr int SCE_NET_ADHOC_MATCHING_MODE_CHILD = 2;
constexpr int SCE_NET_ADHOC_MATCHING_MODE_P2P = 3;

constexpr int SCE_NET_ADHOC_MATCHING_EVENT_HELLO = 1;
constexpr int SCE_NET_ADHOC_MATCHING_EVENT_REQUEST = 2;
constexpr int SCE_NET_ADHOC_MATCHING_EVENT_LEAVE = 3;
constexpr int SCE_NET_ADHOC_MATCHING_EVENT_DENY = 4;
constexpr int SCE_NET_ADHOC_MATCHING_EVENT_CANCEL = 5;
constexpr int SCE_NET_ADHOC_MATCHING_EVENT_ACCEPT = 6;
constexpr int SCE_NET_ADHOC_MATCHING_EVENT_ESTABLISHED = 7;
constexpr int SCE_NET_ADHOC_MATCHING_EVENT_TIMEOUT = 8;
constexpr int SCE_NET_ADHOC_MATCHING_EVENT_ERROR = 9;
constexpr int SCE_NET_ADHOC_MATCHING_EVENT_BYE = 10;

// The matching handler: context id, event, the other station's MAC, its option (length, bytes;
// valid during the call only).
using SceNetAdhocMatchingHandler = void (*)(int id, int event, uint8_t* mac, int optLen, void* opt);

// One entry of sceNetAdhocMatchingGetMembers.
struct SceNetAdhocMatchingMember {
  uint32_t next;  // console address of the next entry in the caller's buffer, 0 for the last
  uint8_t mac[6];
  uint8_t padding[2];
};
static_assert(sizeof(SceNetAdhocMatchingMember) == 12);

int sceNetAdhocMatchingInit(int poolSize);
int sceNetAdhocMatchingTerm();
// A matching context: mode, most members (the parent included), matching port, receive buffer,
// hello, keep-alive and resend intervals (microseconds), retry count, handler. Its id or an error.
int sceNetAdhocMatchingCreate(int mode, int maxnum, uint16_t port, int rxbuflen, unsigned helloIntervalUs,
                              unsigned keepAliveIntervalUs, int retryCount, unsigned resendIntervalUs,
                              SceNetAdhocMatchingHandler handler);
// Starts the context with its event thread (priority, stack); the input priority and stack are
// taken for the control thread's. optLen bytes of opt become the hello option.
int sceNetAdhocMatchingStart(int id, int eventPriority, int eventStack, int inputPriority, int inputStack,
                             int optLen, const void* opt);
int sceNetAdhocMatchingStop(int id);
int sceNetAdhocMatchingDelete(int id);
// Child: asks the station to join; parent: accepts its request. The option goes with it.
int sceNetAdhocMatchingSelectTarget(int id, const uint8_t* mac, int optLen, const void* opt);
// Withdraws a request, refuses one, or ends an established link.
int sceNetAdhocMatchingCancelTarget(int id, const uint8_t* mac);
int sceNetAdhocMatchingCancelTargetWithOpt(int id, const uint8_t* mac, int optLen, const void* opt);
int sceNetAdhocMatchingSetHelloOpt(int id, int optLen, const void* opt);
// The members (the parent first). *bufLen in bytes; without buf, *bufLen becomes the size needed.
int sceNetAdhocMatchingGetMembers(int id, int* bufLen, SceNetAdhocMatchingMember* buf);
