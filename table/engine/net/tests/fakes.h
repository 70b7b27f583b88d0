// Stand-ins for the platform's network, dialog and clock calls, linked over the real ones
// (--wrap, see fakes_wrap.cmake), so that one console in process can drive the ad-hoc layer with
// synthetic events, datagrams and ticks and see every call it makes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/net.h"
#include "table/engine/net/tests/records.h"

namespace adhoctest {

struct Datagram {
  AdhocMac peer;
  uint16_t port;
  Bytes bytes;
};

struct Fakes {
  std::vector<std::string> calls;   // every call made, in order ("ctlTerm", "cancel 3", ...)
  std::vector<Bytes> selectOptions; // options of SelectTarget calls
  std::vector<Bytes> helloOptions;  // SetHelloOpt and the start's hello option
  std::vector<Datagram> sent;       // PDP sends
  std::deque<Datagram> inbox;       // answered by PDP receive, one a call
  int platformCtlState = SCE_NET_ADHOCCTL_STATE_DISCONNECTED;
  int connectResult = 0;
  int ctlInitResult = 0;
  int handlerId = 7;                // what AddHandler answers
  uint64_t tick = 1000000;          // µs, the console's clock
  std::deque<unsigned> microseconds;  // local time's microsecond field, one a call
  int localConsole = 1;             // this console's MAC is MacOf(localConsole)
  // Game mode: the members listed (-1: the list is not available), replicas that fail, and the
  // updated flag each replica update reports (by replica id; missing: 0).
  std::vector<AdhocMac> gameMembers;
  bool gameInfoFails = false;
  int failReplicaOf = -1;          // console whose replica cannot be created
  std::vector<int> updatedFlags;   // by replica id
  int replicaUpdates = 0;
  // Dialogs: the netconf status and result it ends with; message dialogs started (mode, error, text).
  int netconfStatus = 0;
  int netconfResult = 0;
  void* netconfParams = nullptr;
  int msgStatus = 0;
  std::vector<std::string> messages;
};

Fakes& fakes();
void ResetFakes();
// The calls recorded since the last Take, then forgotten.
std::vector<std::string> TakeCalls();

// Runs the body on a console thread of a booted kernel (it may use ASSERT).
void InConsole(const std::function<void()>& body);

}  // namespace adhoctest
