// The stand-ins: each records its call and answers from the fakes' state.
#include "table/engine/net/tests/fakes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/kernel/kernel.h"
#include "platform/kernel/scheduler.h"
#include "platform/system/rtc.h"
#include "platform/system/utility.h"

namespace adhoctest {

// The object is built on the first call and lives until the program ends. The wrappers and the
// tests share this one instance, so a value a test writes is what the next platform call answers.
Fakes& fakes() {
  static Fakes f;
  return f;
}

// Assigning a fresh Fakes brings back the defaults of the struct (tick 1000000, handlerId 7,
// localConsole 1) and empties its lists and queues. The object itself stays in place, so a
// reference from fakes() is still good afterwards.
void ResetFakes() { fakes() = Fakes{}; }

// The swap hands the list over and leaves an empty one behind, so two calls in a row return the
// new entries and then nothing.
std::vector<std::string> TakeCalls() {
  std::vector<std::string> calls;
  calls.swap(fakes().calls);
  return calls;
}

// The body returns void because a gtest ASSERT leaves its function with a plain return; the lambda
// around it supplies the 0.
void InConsole(const std::function<void()>& body) {
  platform::kernel::runConsole([&] {
    body();
    return 0;
  });
}

namespace {

void Call(const std::string& what) { fakes().calls.push_back(what); }
// The last address byte is the console number the tests work with; a null address prints as "-1".
std::string Console(const uint8_t* mac) { return std::to_string(mac ? mac[5] : -1); }
// The bytes are copied because the tests look at them after the call has returned. A null pointer
// or a length of 0 or less gives an empty value.
Bytes Copy(const void* p, int length) {
  const auto* b = static_cast<const uint8_t*>(p);
  return p && length > 0 ? Bytes(b, b + length) : Bytes{};
}

}  // namespace
}  // namespace adhoctest

using namespace adhoctest;

// With --wrap the linker sends references to a symbol to __wrap_ plus that symbol. The names here
// are already mangled C++ names, so extern "C" keeps them from being mangled again. The compiler
// does not compare a parameter list with the types inside the name: both must be kept in step by
// hand.
#define WRAP(ret, name, ...) extern "C" ret __wrap_##name(__VA_ARGS__)

WRAP(int, _Z10sceNetInitiiiii, int, int, int, int, int) { return Call("netInit"), 0; }
WRAP(int, _Z10sceNetTermv) { return Call("netTerm"), 0; }
WRAP(int, _Z15sceNetAdhocInitv) { return Call("adhocInit"), 0; }
WRAP(int, _Z15sceNetAdhocTermv) { return Call("adhocTerm"), 0; }
WRAP(int, _Z18sceNetAdhocctlInitiiPK21SceNetAdhocctlAdhocId, int, int, const SceNetAdhocctlAdhocId* id) {
  // Exactly 9 characters are taken, with no need for a terminator: "QRTZ40029" fills them.
  Call("ctlInit " + std::string(id->productId, 9));
  return fakes().ctlInitResult;
}
WRAP(int, _Z18sceNetAdhocctlTermv) { return Call("ctlTerm"), 0; }
WRAP(int, _Z24sceNetAdhocctlAddHandlerPFviiPvES_, SceNetAdhocctlHandler, void*) {
  // The handler is not kept. Control events reach the code when a test calls HandleEvent itself.
  return Call("addHandler"), fakes().handlerId;
}
WRAP(int, _Z24sceNetAdhocctlDelHandleri, int id) { return Call("delHandler " + std::to_string(id)), 0; }
WRAP(int, _Z21sceNetAdhocctlConnectPKc, const char* group) {
  // A group name may fill all 8 bytes without a terminator, so the length is bounded: "REVERSI"
  // gives 7 characters, a full name 8.
  Call("connect " + std::string(group, strnlen(group, 8)));
  return fakes().connectResult;
}
// Polling the state is not recorded, so tests can compare whole call lists without counting polls.
WRAP(int, _Z22sceNetAdhocctlGetStatePi, int* state) { return *state = fakes().platformCtlState, 0; }
WRAP(int, _Z24sceNetAdhocctlDisconnectv) { return Call("disconnect"), 0; }
WRAP(int, _Z26sceNetAdhocctlExitGameModev) { return Call("exitGameMode"), 0; }
WRAP(int, _Z33sceNetAdhocctlCreateEnterGameModePKciiPKhji, const char* group, int, int num, const uint8_t* macs,
     unsigned timeout, int) {
  std::string c = "createGameMode " + std::string(group, strnlen(group, 8)) + " " + std::to_string(timeout);
  // The addresses lie packed, 6 bytes each, so number i starts at 6 * i. Consoles 1 and 2 add " 1
  // 2".
  for (int i = 0; i < num; ++i) c += " " + Console(macs + 6 * i);
  return Call(c), 0;
}
WRAP(int, _Z31sceNetAdhocctlJoinEnterGameModePKcPKhji, const char* group, const uint8_t* creator, unsigned timeout,
     int) {
  Call("joinGameMode " + std::string(group, strnlen(group, 8)) + " " + Console(creator) + " " + std::to_string(timeout));
  return 0;
}
WRAP(int, _Z29sceNetAdhocctlGetGameModeInfoP26SceNetAdhocctlGameModeInfo, SceNetAdhocctlGameModeInfo* info) {
  if (fakes().gameInfoFails) return sce::net::kErrorCtlNotConnected;
  info->num = int(fakes().gameMembers.size());
  // The test's order is kept, and member indices follow from it: with consoles 1, 2, 3 listed,
  // console 2 finds itself at index 1.
  for (size_t i = 0; i < fakes().gameMembers.size() && i < 16; ++i) std::memcpy(info->members[i], fakes().gameMembers[i].data(), 6);
  return 0;
}
WRAP(int, _Z23sceNetGetLocalEtherAddrPh, uint8_t* mac) {
  // The address is worked out on each call, so localConsole has to be set before the code under
  // test asks for it.
  const AdhocMac m = MacOf(fakes().localConsole);
  std::memcpy(mac, m.data(), 6);
  return 0;
}

WRAP(int, _Z23sceNetAdhocMatchingIniti, int) { return Call("matchingInit"), 0; }
WRAP(int, _Z23sceNetAdhocMatchingTermv) { return Call("matchingTerm"), 0; }
WRAP(int, _Z25sceNetAdhocMatchingCreateiitijjijPFviiPhiPvE, int mode, int maxnum, uint16_t port, int, unsigned hello,
     unsigned keepAlive, int, unsigned, SceNetAdhocMatchingHandler) {
  Call("create " + std::to_string(mode) + " " + std::to_string(maxnum) + " " + std::to_string(port) + " " +
       std::to_string(hello) + " " + std::to_string(keepAlive));
  // This is the context id that the tests pass back when they inject matching events.
  return 3;
}
WRAP(int, _Z24sceNetAdhocMatchingStartiiiiiiPKv, int id, int, int, int, int, int length, const void* opt) {
  // The start's option and later hello options share one list, so its last entry is what the
  // console advertises now.
  fakes().helloOptions.push_back(Copy(opt, length));
  return Call("start " + std::to_string(id)), 0;
}
WRAP(int, _Z23sceNetAdhocMatchingStopi, int id) { return Call("stop " + std::to_string(id)), 0; }
WRAP(int, _Z25sceNetAdhocMatchingDeletei, int id) { return Call("delete " + std::to_string(id)), 0; }
WRAP(int, _Z31sceNetAdhocMatchingSelectTargetiPKhiPKv, int, const uint8_t* mac, int length, const void* opt) {
  // A host's accept and a client's join request both pass through here, so both kinds of option
  // land in selectOptions.
  fakes().selectOptions.push_back(Copy(opt, length));
  return Call("select " + Console(mac)), 0;
}
WRAP(int, _Z31sceNetAdhocMatchingCancelTargetiPKh, int, const uint8_t* mac) { return Call("cancel " + Console(mac)), 0; }
WRAP(int, _Z30sceNetAdhocMatchingSetHelloOptiiPKv, int, int length, const void* opt) {
  fakes().helloOptions.push_back(Copy(opt, length));
  return Call("hello"), 0;
}

WRAP(int, _Z20sceNetAdhocPdpCreatePKhtji, const uint8_t*, uint16_t port, unsigned, int) {
  return Call("pdpCreate " + std::to_string(port)), 5;
}
WRAP(int, _Z20sceNetAdhocPdpDeleteii, int, int) { return Call("pdpDelete"), 0; }
WRAP(int, _Z18sceNetAdhocPdpSendiPKhtPKvjji, int, const uint8_t* mac, uint16_t port, const void* data, unsigned len,
     unsigned, int) {
  // Datagrams go to their own list and not to calls, so a room loop that sends between two
  // TakeCalls does not disturb the expected calls.
  fakes().sent.push_back({MacFrom(mac), port, Copy(data, int(len))});
  return 0;
}
WRAP(int, _Z18sceNetAdhocPdpRecviPhPtPvPiji, int, uint8_t* mac, uint16_t* port, void* data, int* len, unsigned, int) {
  // An empty inbox answers at once instead of waiting, whatever time-out the caller gave.
  if (fakes().inbox.empty()) return sce::net::kErrorWouldBlock;
  // A copy is needed, because pop_front destroys the element that front() refers to.
  const Datagram d = fakes().inbox.front();
  fakes().inbox.pop_front();
  std::memcpy(mac, d.peer.data(), 6);
  *port = d.port;
  *len = std::min(*len, int(d.bytes.size()));
  // On entry *len is the room in the buffer and on return the bytes delivered. A longer datagram
  // is cut to fit and its rest is lost.
  std::memcpy(data, d.bytes.data(), size_t(*len));
  return 0;
}

WRAP(int, _Z31sceNetAdhocGameModeCreateMasterPvj, void*, unsigned size) {
  return Call("master " + std::to_string(size)), 0;
}
WRAP(int, _Z31sceNetAdhocGameModeDeleteMasterv) { return Call("deleteMaster"), 0; }
WRAP(int, _Z31sceNetAdhocGameModeUpdateMasterv) { return Call("updateMaster"), 0; }
WRAP(int, _Z32sceNetAdhocGameModeCreateReplicaPKhPvj, const uint8_t* mac, void*, unsigned size) {
  Call("replica " + Console(mac) + " " + std::to_string(size));
  // The id is 100 plus the console number, so console 3 gets 103. The default failReplicaOf of -1
  // matches no address byte. The attempt is recorded even when it fails.
  return mac[5] == fakes().failReplicaOf ? sce::net::kErrorInvalidArg : 100 + mac[5];
}
WRAP(int, _Z32sceNetAdhocGameModeDeleteReplicai, int id) { return Call("deleteReplica " + std::to_string(id)), 0; }
WRAP(int, _Z32sceNetAdhocGameModeUpdateReplicaiP29SceNetAdhocGameModeBufferStat, int id,
     SceNetAdhocGameModeBufferStat* stat) {
  ++fakes().replicaUpdates;
  const auto& flags = fakes().updatedFlags;
  // An id outside updatedFlags, negative ones included, reports no news.
  stat->updated = id >= 0 && size_t(id) < flags.size() ? flags[size_t(id)] : 0;
  return 0;
}

// The clock stands still until a test changes tick, which makes time limits exact to the
// microsecond.
WRAP(SceInt64, _Z26sceKernelGetSystemTimeWidev) { return SceInt64(fakes().tick); }
WRAP(int, _Z30sceRtcGetCurrentClockLocalTimeP14ScePspDateTime, ScePspDateTime* time) {
  std::memset(time, 0, sizeof *time);
  // The comma joins both steps under the one if: each call uses up one queued value, and with an
  // empty queue the field stays 0.
  if (!fakes().microseconds.empty()) time->microsecond = fakes().microseconds.front(), fakes().microseconds.pop_front();
  return 0;
}

WRAP(int, _Z26sceUtilityNetconfInitStartP22SceUtilityNetconfParam, SceUtilityNetconfParam* p) {
  // Only the pointer is kept, so it is good for as long as the caller's parameter block exists.
  fakes().netconfParams = p;
  fakes().netconfStatus = SCE_UTILITY_STATUS_RUNNING;
  return Call("netconfStart " + std::string(p->adhocParam.get()->groupName, strnlen(p->adhocParam.get()->groupName, 8))), 0;
}
WRAP(int, _Z26sceUtilityNetconfGetStatusv) { return fakes().netconfStatus; }
WRAP(int, _Z23sceUtilityNetconfUpdatei, int) { return Call("netconfUpdate"), 0; }
WRAP(int, _Z30sceUtilityNetconfShutdownStartv) { return Call("netconfShutdown"), 0; }

WRAP(int, _Z28sceUtilityMsgDialogInitStartP24SceUtilityMsgDialogParam, SceUtilityMsgDialogParam* p) {
  fakes().msgStatus = SCE_UTILITY_STATUS_RUNNING;
  char code[16];
  // Eight hex digits and the terminator fit in the 16 bytes; 0x1234 is recorded as "error
  // 00001234".
  std::snprintf(code, sizeof code, "%08x", p->errorValue);
  fakes().messages.push_back(p->mode == SCE_UTILITY_MSGDIALOG_MODE_ERROR ? std::string("error ") + code
                                                                          : std::string("text ") + p->message);
  return Call("message"), 0;
}
WRAP(int, _Z28sceUtilityMsgDialogGetStatusv) { return fakes().msgStatus; }
WRAP(int, _Z25sceUtilityMsgDialogUpdatei, int) { return 0; }
// Shutting down leaves msgStatus alone, so the test decides when the dialog counts as closed.
WRAP(int, _Z32sceUtilityMsgDialogShutdownStartv) { return 0; }
