// Stand-ins for the platform calls the layer's matching and lock-step make (stopping and deleting
// a matching context answer 0), linked over the real ones (--wrap), so that one console in process can be fed crafted members, names and datagrams.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/net/vnet.h"

namespace vnettest {

using Mac = std::vector<std::uint8_t>;

Mac MacOf(int console);

struct Datagram {
  Mac from;
  std::uint16_t port;
  std::vector<std::uint8_t> bytes;
};

struct Fakes {
  std::vector<Mac> matchingMembers;   // what sceNetAdhocMatchingGetMembers answers (host first)
  std::vector<Mac> present;           // stations whose nickname can be read
  std::deque<Datagram> listDatagrams; // answered by sceNetAdhocPdpRecv, one per call
  std::vector<Datagram> sent;         // PDP sends (to, port, bytes)
  std::vector<Mac> selected;          // SelectTarget calls
  std::vector<Mac> cancelled;         // CancelTarget calls
  std::vector<std::vector<std::uint8_t>> cancelOptions;  // CancelTargetWithOpt options
  std::vector<std::string> debugLines;  // vlibDebugPrintAt
  std::vector<SceUtilityMsgDialogParam> dialogs;  // message dialogs started
  bool dialogsRefused = false;                    // the message dialog does not start
};

Fakes& fakes();
void ResetFakes();

}  // namespace vnettest
