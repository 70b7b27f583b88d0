// Matching of the ad-hoc layer: rooms advertised with the hello option, the client's list of rooms,
// join requests with the join option, the host's member-name table, the member list and the ready
// hand-shake before the game mode.
#include <cstring>

#include "engine/net/vnet.h"
#include "engine/system/vlibdebug.h"
#include "engine/system/vlibtext.h"
#include "platform/net/net.h"
#include "platform/system/utility.h"

namespace {

// Platform callbacks leave their news in vnetShared as flagged entries, and the next
// Update_Matching turns it into the host list, the join flags or the host's name table.
// StartMatching opens the matching context and three sockets. GameStart moves state 2 to 4, where
// ShareMemberList has the host send its member order and a client wait for it. ReadyCheck then
// holds until the first byte of every existing member block is nonzero, and goes on to state 6 and
// the game mode. While matching runs, a memberList.count of 0 means that the order is not fixed
// yet.
constexpr int kMatchingPoolBytes = 0x40000;
constexpr int kMatchingRxBytes = 4096;
constexpr unsigned kResendIntervalUs = 500000;
constexpr int kMatchingThreadPriority = 38, kMatchingStackBytes = 16 * 1024;
constexpr unsigned kPdpBufferBytes = 1444;
constexpr int kClientMatchingMembers = 5;
constexpr int kNicknameBytes = 128;

void TraceMac(const char* function, const std::uint8_t* mac) {
  char text[18] = {};
  sceNetEtherNtostr(mac, text);
  vlibLog(1, "vnet", __LINE__, function, "%s\n", text);
}

bool NicknameOf(const std::uint8_t* mac, char* nickname) { return sceNetAdhocctlGetNameByAddr(mac, nickname) >= 0; }

bool LocalMac(const std::uint8_t* mac) {
  std::uint8_t own[6] = {};
  sceNetGetLocalEtherAddr(own);
  return std::memcmp(own, mac, 6) == 0;
}

// The platform's matching members (the host first); their number, at most 16.
int MatchingMembers(int id, SceNetAdhocMatchingMember* list) {
  // The length goes in as the buffer's size in bytes and comes back as the bytes filled, hence the
  // division by the record size. Without a context, or on an error, the caller sees an empty
  // group.
  int length = kVnetMaxMembers * static_cast<int>(sizeof *list);
  if (id == 0 || sceNetAdhocMatchingGetMembers(id, &length, list) < 0) return 0;
  int n = length / static_cast<int>(sizeof *list);
  return n > kVnetMaxMembers ? kVnetMaxMembers : n;
}

// An option of this layer: long enough and marked (a shorter or unmarked one is another system's).
bool OurOption(int optLen, const void* opt) {
  return opt && optLen >= kVnetHelloBytes && static_cast<const std::uint8_t*>(opt)[176] != 0;
}

}  // namespace

// ---- Matching handlers (platform threads) -------------------------------------------------------

void vnetHostHandler(int, int event, std::uint8_t* mac, int optLen, void* opt) {
  if (!mac) return;
  if (event == SCE_NET_ADHOC_MATCHING_EVENT_REQUEST) {
    // The request goes into the first free entry; when none is free it is dropped.
    for (vnetJoinRequest& r : vnetShared.joins) {
      if (r.kind != 0) continue;
      std::memcpy(r.mac, mac, 6);
      std::memset(r.name, 0, sizeof r.name);
      // An option longer than kVnetJoinBytes is cut to that size, and a missing one leaves the
      // name all zero.
      int length = opt && optLen > 0 ? (optLen < kVnetJoinBytes ? optLen : kVnetJoinBytes) : 0;
      if (length > 0) std::memcpy(r.name, opt, static_cast<std::size_t>(length));
      // Set last, because Update_Matching takes an entry as soon as kind is 1, and the address and
      // name must be complete by then.
      r.kind = 1;
      return;
    }
  } else if (event == SCE_NET_ADHOC_MATCHING_EVENT_LEAVE || event == SCE_NET_ADHOC_MATCHING_EVENT_TIMEOUT) {
    for (vnetLeaveNotice& n : vnetShared.leaves) {
      if (n.used) continue;
      std::memcpy(n.mac, mac, 6);
      n.used = 1;
      return;
    }
  }
}

void vnetClientHandler(int, int event, std::uint8_t* mac, int optLen, void* opt) {
  // An event that carries a foreign option is ignored whole, whatever its kind. One without an
  // option still passes, so a leave or timeout needs no payload.
  if (!mac || (optLen > 0 && !OurOption(optLen, opt))) return;
  const std::uint8_t* option = optLen > 0 ? static_cast<const std::uint8_t*>(opt) : nullptr;
  vnetSharedState& s = vnetShared;
  switch (event) {
    case SCE_NET_ADHOC_MATCHING_EVENT_HELLO:
      // Hellos are not compared here, so one host can fill several entries; Update_Matching merges
      // them by address. When all entries are flagged the hello is lost, and a later one has to
      // bring the room.
      for (vnetFoundHost& f : s.found) {
        if (f.flag) continue;
        std::memcpy(f.mac, mac, 6);
        std::memset(f.room.bytes, 0, kVnetRoomBytes);
        if (option) std::memcpy(f.room.bytes, option + 128, kVnetRoomBytes);
        f.flag = 1;
        TraceMac("ClientHandler", mac);
        return;
      }
      break;
    case SCE_NET_ADHOC_MATCHING_EVENT_LEAVE:
      // A leave counts as being kicked, while a timeout below only ends the connection. Both clear
      // hostMac, which is meaningful only while established is set.
      s.kicked = 1;
      s.established = 0;
      std::memset(s.hostMac, 0, 6);
      break;
    case SCE_NET_ADHOC_MATCHING_EVENT_DENY:
      // Byte 177 is the decided mark that vnetWriteRefusal sets. It separates a host that has
      // closed its group from a plain refusal, which sets refused instead.
      if (option && option[177] != 0) {
        s.decided = 1;
        vlibLog(1, "vnet", __LINE__, "ClientHandler", "ホストが確定してたから・・・\n");
      } else {
        s.refused = 1;
      }
      break;
    case SCE_NET_ADHOC_MATCHING_EVENT_ESTABLISHED:
      s.established = 1;
      s.kicked = 0;
      std::memcpy(s.hostMac, mac, 6);
      break;
    case SCE_NET_ADHOC_MATCHING_EVENT_TIMEOUT:
      s.established = 0;
      std::memset(s.hostMac, 0, 6);
      break;
    default: break;
  }
}

namespace vlib {

// ---- Starting and stopping ------------------------------------------------------------------------

int vnet::StartMatching() {
  bool host = role == 1;
  // Each failure path runs StopMatching through the comma operator and then returns -1. With
  // matchingId still 0 that call only ends the matching library.
  if (sceNetAdhocMatchingInit(kMatchingPoolBytes) < 0) return StopMatching(), -1;
  int id = sceNetAdhocMatchingCreate(host ? SCE_NET_ADHOC_MATCHING_MODE_PARENT : SCE_NET_ADHOC_MATCHING_MODE_CHILD,
                                     host ? memberLimit : kClientMatchingMembers, kVnetMatchingPort, kMatchingRxBytes,
                                     static_cast<unsigned>(helloIntervalUs), static_cast<unsigned>(keepAliveIntervalUs),
                                     retryCount, kResendIntervalUs, host ? vnetHostHandler : vnetClientHandler);
  if (id < 0) return StopMatching(), -1;
  matchingId = id;
  std::memset(hello.nickname, 0, sizeof hello.nickname);
  sceUtilityGetSystemParamString(1, hello.nickname, kNicknameBytes);
  // The platform call is given the whole buffer, so the last byte is forced to zero to keep the
  // nickname terminated.
  hello.nickname[kNicknameBytes - 1] = 0;
  // Receivers test this byte in OurOption; with a marker of 0 every client running this layer
  // would ignore the room's hello.
  hello.marker = 1;
  std::uint8_t option[kVnetHelloBytes];
  vnetWriteHello(hello, option);
  if (sceNetAdhocMatchingStart(matchingId, kMatchingThreadPriority, kMatchingStackBytes, kMatchingThreadPriority,
                               kMatchingStackBytes, kVnetHelloBytes, option) < 0)
    return StopMatching(), -1;
  std::uint8_t mac[6] = {};
  sceNetGetLocalEtherAddr(mac);
  socketFrame = sceNetAdhocPdpCreate(mac, kVnetFramePort, kPdpBufferBytes, 0);
  // A failed socket is stored as -1 instead of the error code; SendReadyBlock takes any negative
  // value as no socket.
  if (socketFrame < 0) return socketFrame = -1, StopMatching(), -1;
  vnetShared.socket = socketFrame;
  socketList = sceNetAdhocPdpCreate(mac, kVnetListPort, kPdpBufferBytes, 0);
  if (socketList < 0) return socketList = -1, StopMatching(), -1;
  socketSpare = sceNetAdhocPdpCreate(mac, kVnetSparePort, kPdpBufferBytes, 0);
  if (socketSpare < 0) return socketSpare = -1, StopMatching(), -1;
  TraceMac("StartMatching", mac);
  return 0;
}

// A context that never started has nothing to stop; only a refused stop or delete keeps it.
int vnet::StopMatching() {
  if (matchingId != 0) {
    int r = sceNetAdhocMatchingStop(matchingId);
    // A context that was created but not started reports that it is not running. That counts as
    // stopped, so it can still be deleted.
    if (r < 0 && r != sce::net::kErrorMatchingNotRunning) return -1;
    if (sceNetAdhocMatchingDelete(matchingId) < 0) return -1;
  }
  sceNetAdhocMatchingTerm();
  matchingId = 0;
  return 0;
}

namespace {
int SetHelloWord(vnet& v, int offset, std::int32_t value) {
  // The hello can be changed only in state 2. The new word is kept in hello.room even if the
  // platform refuses the option, so a later successful call sends it too.
  if (v.state != 2) return -1;
  vnetPutLe32(v.hello.room.bytes + offset, value);
  std::uint8_t option[kVnetHelloBytes];
  vnetWriteHello(v.hello, option);
  return sceNetAdhocMatchingSetHelloOpt(v.matchingId, kVnetHelloBytes, option) < 0 ? -1 : 0;
}
}  // namespace

int vnet::SetHelloValueA(std::int32_t value) { return SetHelloWord(*this, 40, value); }
// Room offset 44 is the word vnetRoomMemberLimit reads. In the option it lands at 128 + 44 = 172,
// the four bytes just before the marker at 176.
int vnet::SetHelloValueB(std::int32_t value) { return SetHelloWord(*this, 44, value); }

// ---- Client and host operations -------------------------------------------------------------------

int vnet::SelectHost(const std::uint8_t* mac) {
  vnetSharedState& s = vnetShared;
  // Results of an earlier attempt are wiped before the new request goes out; cleared afterwards, a
  // quick answer from the handler could be lost. This happens even when the address turns out to
  // be unusable.
  s.refused = s.kicked = s.decided = s.established = 0;
  kicked = 0;
  char nickname[kNicknameBytes];
  // The name itself is not used: the lookup only shows that the host can still be found on the
  // network.
  if (!mac || !NicknameOf(mac, nickname)) return -1;
  sceNetAdhocMatchingSetHelloOpt(matchingId, kVnetJoinBytes, join.name);
  if (sceNetAdhocMatchingSelectTarget(matchingId, mac, kVnetJoinBytes, join.name) < 0) return -1;
  // Remembered only after the request was accepted for sending, since CancelJoin withdraws
  // whatever address stands here.
  std::memcpy(s.targetMac, mac, 6);
  return 0;
}

int vnet::CancelJoin() {
  if (sceNetAdhocMatchingCancelTarget(matchingId, vnetShared.targetMac) < 0) return -1;
  // Update_Matching copies this flag to joined, so IsJoined follows at the next update and not at
  // once.
  vnetShared.established = 0;
  return 0;
}

int vnet::AcceptMember(const std::uint8_t* mac) {
  // For a host, selecting a console that has asked to join accepts it. Update_Matching makes the
  // same call itself when autoRefuse is off.
  return sceNetAdhocMatchingSelectTarget(matchingId, mac, 0, nullptr) < 0 ? -1 : 0;
}

void vnet::RemoveName(int index) {
  // Entries above the index move down by one, so a caller that is looping must test the same index
  // again. The last slot only loses its used mark.
  for (int i = index; i + 1 < kVnetMaxMembers; ++i) names[i] = names[i + 1];
  names[kVnetMaxMembers - 1].used = 0;
}

int vnet::Kick(const std::uint8_t* mac) {
  // The name goes only after the platform has dropped the member; on failure the table still
  // matches the group.
  if (sceNetAdhocMatchingCancelTarget(matchingId, mac) < 0) return -1;
  for (int i = 0; i < kVnetMaxMembers; ++i) {
    if (names[i].used && std::memcmp(names[i].mac, mac, 6) == 0) {
      RemoveName(i);
      break;
    }
  }
  return 0;
}

int vnet::GameStart() {
  // Leaving state 2 forgets the rooms found so far. State 7 goes back to 5, and any other state is
  // refused with -1.
  if (state == 2) {
    std::memset(hosts, 0, sizeof hosts);
    hostCount = 0;
    state = 4;
    return 0;
  }
  if (state == 7) {
    state = 5;
    return 0;
  }
  return -1;
}

int vnet::FixMembers() {
  if (state == 2) {
    if (role == 1) {
      SceNetAdhocMatchingMember list[kVnetMaxMembers];
      // The members must be read before StopMatching, which sets matchingId to 0 and so would
      // leave nothing to list. They keep the platform's order here, unlike in BuildMemberList.
      int n = MatchingMembers(matchingId, list);
      memberList = {};
      for (int i = 0; i < n; ++i) std::memcpy(memberList.mac[i], list[i].mac, 6);
      memberList.count = static_cast<std::int8_t>(n);
    }
    if (StopMatching() < 0) return -1;
  } else if (role == 0) {
    memberList = {};
  }
  state = 3;
  return 0;
}

void vnet::ClearDecided() {
  // Both copies are cleared: with the shared one left set, the next Update_Matching would bring
  // decided back.
  vnetShared.decided = 0;
  decided = 0;
}

// Ad-hoc game mode counts as joined and not refused, whatever the matching flags last said.
int vnet::IsJoined() { return vnetIsAdhocGameMode() ? 1 : joined; }
int vnet::IsRefused() { return vnetIsAdhocGameMode() ? 0 : refused; }

// ---- The member list --------------------------------------------------------------------------------

int vnet::IndexOfMac(const std::uint8_t* mac) {
  auto search = [&] {
    for (int i = 0; i < memberList.count && i < kVnetMaxMembers; ++i)
      if (std::memcmp(memberList.mac[i], mac, 6) == 0) return i;
    return -1;
  };
  if (state == 2 || state == 4) {
    // A nonzero count means the order is already fixed and is searched as it stands. Otherwise a
    // list is built for this one lookup and its count put back to 0, so that it does not pass for
    // the fixed one. The build also rearranges the member blocks.
    if (memberList.count != 0) return search();
    BuildMemberList();
    int index = search();
    memberList.count = 0;
    return index;
  }
  return state >= 5 && state <= 7 ? search() : -1;
}

int vnet::GetMyIndex() {
  std::uint8_t mac[6] = {};
  sceNetGetLocalEtherAddr(mac);
  return IndexOfMac(mac);
}

int vnet::GetMemberCount() {
  // While matching runs the platform is asked afresh; in states 5 to 7 the fixed list answers, and
  // in other states the count is 0.
  if (state == 2 || state == 4) {
    SceNetAdhocMatchingMember list[kVnetMaxMembers];
    return MatchingMembers(matchingId, list);
  }
  return state >= 5 && state <= 7 ? memberList.count : 0;
}

void vnet::BuildMemberList() {
  // Blocks are indexed by member position, which may change when someone joins or leaves. The old
  // addresses and block contents are saved first, so that each block can follow its member to the
  // new position.
  vnetMemberList old = memberList;
  std::uint8_t copies[kVnetGameModeMembers][kVnetBlockBytes] = {};
  for (int i = 0; i < kVnetGameModeMembers; ++i)
    if (blocks[i]) std::memcpy(copies[i], blocks[i], kVnetBlockBytes);
  memberList = {};
  SceNetAdhocMatchingMember list[kVnetMaxMembers];
  int n = MatchingMembers(matchingId, list);
  if (n > 0) std::memcpy(memberList.mac[0], list[0].mac, 6);
  // The host stays at 0 and the others are taken in reverse. With n = 4, positions 1, 2 and 3 come
  // from platform entries 3, 2 and 1.
  for (int i = 1; i < n; ++i) std::memcpy(memberList.mac[i], list[n - i].mac, 6);
  memberList.count = static_cast<std::int8_t>(n);
  for (std::uint8_t* block : blocks)
    if (block) std::memset(block, 0, static_cast<std::size_t>(blockSize));
  for (int i = 0; i < n && i < kVnetGameModeMembers; ++i) {
    if (!blocks[i]) continue;
    // Old positions are compared without regard to the old count, because Update_Matching resets
    // the count but leaves the addresses. A member without an old position keeps a cleared block.
    for (int j = 0; j < kVnetGameModeMembers; ++j)
      if (std::memcmp(memberList.mac[i], old.mac[j], 6) == 0) std::memcpy(blocks[i], copies[j], kVnetBlockBytes);
  }
}

// ---- State 2: matching ------------------------------------------------------------------------------

void vnet::RemoveHost(int index) {
  // Closing the gap keeps used entries in front of free ones, which the search for a host's entry
  // in Update_Matching relies on.
  for (int i = index; i + 1 < kVnetMaxMembers; ++i) hosts[i] = hosts[i + 1];
  hosts[kVnetMaxMembers - 1] = {};
  --hostCount;
}

int vnet::Update_Matching() {
  vnetSharedState& s = vnetShared;
  char nickname[kNicknameBytes];
  if (role == 0) {
    // Counted in updates, one taken off per call. The division drops fractions: an interval of
    // 2500000 gives 30 * 2 + 60 = 120, and one below a second gives 60.
    const auto lifetime = static_cast<std::uint16_t>(30 * (helloIntervalUs / 1000000) + 60);
    for (int i = 0; i < kVnetMaxMembers; ++i) {
      if (!hosts[i].used || --hosts[i].lifetime != 0) continue;
      // An expired room is renewed while this console has not joined and the host's name can still
      // be found; otherwise it is removed.
      if (!IsJoined() && NicknameOf(hosts[i].mac, nickname)) hosts[i].lifetime = lifetime;
      else RemoveHost(i);
    }
    // The index moves on only when nothing was removed, since RemoveHost puts the next entry in
    // the same place.
    for (int i = 0; i < kVnetMaxMembers;) {
      if (hosts[i].used && !NicknameOf(hosts[i].mac, nickname)) {
        vlibLog(1, "vnet", __LINE__, "Update_Matching", "ホストがＩＢＳＳから消えたかも\n");
        RemoveHost(i);
      } else {
        ++i;
      }
    }
    for (vnetFoundHost& f : s.found) {
      if (hostCount >= kVnetMaxMembers) break;
      if (!f.flag) continue;
      for (vnetHostEntry& h : hosts) {
        // Because the list has no gaps, a host already known is met before the first free entry,
        // so a repeated hello refreshes its room and lifetime instead of adding it twice.
        if (h.used && std::memcmp(h.mac, f.mac, 6) != 0) continue;
        if (!h.used) {
          std::memcpy(h.mac, f.mac, 6);
          h.used = 1;
          ++hostCount;
          TraceMac("Update_Matching", f.mac);
        }
        h.room = f.room;
        h.lifetime = lifetime;
        f.flag = 0;
        break;
      }
    }
    joined = s.established;
    refused = s.refused;
    kicked = s.kicked;
    decided = s.decided;
    if (s.established) {
      int r = sceNetAdhocctlGetNameByAddr(s.hostMac, nickname);
      if (r < 0) {
        vlibLog(1, "vnet", __LINE__, "Update_Matching", "ホストがＩＢＳＳから消えたかも(0x%x)\n", r);
        // Only the local flag drops; the shared one stays, so joined returns if the host's name
        // can be found again.
        joined = 0;
      }
    }
  } else {
    for (vnetJoinRequest& r : s.joins) {
      if (r.kind != 1) continue;
      std::uint8_t mac[6];
      // The address is copied out before kind is set to 0, because from then on the handler may
      // fill the entry with another request.
      std::memcpy(mac, r.mac, 6);
      r.kind = 0;
      bool known = false;
      // The names are those of the previous update. A console already among them needs no second
      // answer.
      for (const vnetMemberName& n : names) known |= n.used && std::memcmp(n.mac, mac, 6) == 0;
      if (known) continue;
      if (autoRefuse) {
        std::uint8_t refusal[kVnetHelloBytes];
        // The refusal carries the decided mark, so the client's handler sets decided and not
        // refused.
        vnetWriteRefusal(refusal);
        int e = sceNetAdhocMatchingCancelTargetWithOpt(matchingId, mac, kVnetHelloBytes, refusal);
        if (e < 0) vlibLog(1, "vnet", __LINE__, "Update_Matching", "auto cancel error:0x%x\n", e);
      } else {
        sceNetAdhocMatchingSelectTarget(matchingId, mac, 0, nullptr);
      }
    }
    for (vnetLeaveNotice& n : s.leaves) {
      if (!n.used) continue;
      for (int i = 0; i < kVnetMaxMembers;) {
        if (names[i].used && std::memcmp(names[i].mac, n.mac, 6) == 0) RemoveName(i);
        else ++i;
      }
      n.used = 0;
    }
    BuildMemberList();
    std::memset(names, 0, sizeof names);
    // Member 0, the host, gets no name entry, so member k uses names[k - 1].
    for (int k = 1; k < memberList.count; ++k) {
      const std::uint8_t* mac = memberList.mac[k];
      std::memset(nickname, 0, sizeof nickname);
      bool known = LocalMac(mac) ? sceUtilityGetSystemParamString(1, nickname, kNicknameBytes) >= 0
                                 : NicknameOf(mac, nickname);
      if (!known) {
        // A member whose nickname cannot be read is dropped from the group, and its name slot
        // stays unused until the next rebuild.
        Kick(mac);
        continue;
      }
      nickname[kNicknameBytes - 1] = 0;
      vlibUtf8ToSjis(nickname, names[k - 1].name, kVnetJoinBytes);
      std::memcpy(names[k - 1].mac, mac, 6);
      names[k - 1].used = 1;
    }
    // Only the count is reset. The addresses stay for the next BuildMemberList, which uses them to
    // carry the blocks over.
    memberList.count = 0;
  }
  StampFrame();
  ReceivePackets();
  return 0;
}

// ---- States 4 and 5: the member list and the ready hand-shake ---------------------------------------

// A member list this client can play with: 97 bytes, 1 to 5 members, this console among them.
static bool ListFits(const std::uint8_t* data, int length) {
  if (length != kVnetListBytes) return false;
  // The count is read as a signed byte, so 0x80 and above turn negative and fail the lower bound.
  int count = static_cast<std::int8_t>(data[96]);
  if (count < 1 || count > kVnetGameModeMembers) return false;
  for (int i = 0; i < count; ++i)
    if (LocalMac(data + 6 * i)) return true;
  return false;
}

int vnet::ReceiveMemberList() {
  for (int pass = 0; pass < kVnetListWaitPasses; ++pass) {
    std::int32_t code = vnetShared.lastError;
    if (code == kVnetErrWlanOff) return ShowErrorCode(code), -1;
    if (code != 0) return error = 1, ShowError(1), -1;
    // One spare byte lets a datagram of 98 bytes arrive with its real length, which ListFits then
    // refuses.
    std::uint8_t data[kVnetListBytes + 1];
    int length = sizeof data;
    std::uint8_t mac[6];
    std::uint16_t port = 0;
    if (sceNetAdhocPdpRecv(socketList, mac, &port, data, &length, 0, 1) >= 0 && ListFits(data, length)) {
      vnetReadMemberList(data, &memberList);
      std::lock_guard<std::mutex> lock(vnetShared.ringLock);
      // Frames received before the order was known are discarded, under the lock that guards the
      // ring.
      for (vnetRecvEntry& e : vnetShared.ring) e.used = 0;
      return 0;
    }
    WaitOneFrame(frameWait);
  }
  error = 1;
  ShowError(1);
  return -1;
}

int vnet::ShareMemberList() {
  if (role == 1) {
    // Built once and then kept, so every later call sends the same order. Building clears the
    // blocks, so the own ready byte is set after it.
    if (memberList.count == 0) {
      BuildMemberList();
      int own = GetMyIndex();
      if (own >= 0 && own < kVnetMaxMembers && blocks[own]) blocks[own][0] = 1;
    }
    if (state == 4) {
      std::uint8_t data[kVnetListBytes];
      vnetWriteMemberList(memberList, data);
      // The list goes out again on each call in state 4, so a member missed after a failed send
      // gets another chance.
      for (int i = 0; i < memberList.count && i < kVnetMaxMembers; ++i)
        if (sceNetAdhocPdpSend(socketList, memberList.mac[i], kVnetListPort, data, kVnetListBytes, 0, 1) < 0) break;
      DumpMatchingMembers();
    }
  } else if (memberList.count == 0 && ReceiveMemberList() < 0) {
    return -1;
  }
  int own = GetMyIndex();
  if (own >= 0 && own < kVnetMaxMembers && blocks[own]) blocks[own][0] = 1;
  if (ReadyCheck() < 0) return -1;
  StampFrame();
  ReceivePackets();
  return 0;
}

// A member that has seen every ready byte leaves the group at once; its own ready byte might not
// have gone out yet (it goes out as the answer to member 0's next poll), and the others would then
// wait for it until the matching times out. So its block is sent once more before it leaves.
void vnet::SendReadyBlock() {
  int own = GetMyIndex();
  if (socketFrame < 0 || own < 0 || own >= kVnetMaxMembers || !blocks[own]) return;
  static const std::uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::uint8_t packet[kVnetPacketBytes];
  vnetWriteBlockPacket(own, blocks[own], blockSize, packet);
  sceNetAdhocPdpSend(socketFrame, kBroadcast, kVnetFramePort, packet, kVnetPacketBytes, 0, 1);
}

int vnet::ReadyCheck() {
  int count = GetMemberCount();
  // Byte 0 of a block is the member's ready mark. Members without a block are not waited for, and
  // 0 is returned while one is still missing.
  for (int i = 0; i < count && i < kVnetMaxMembers; ++i)
    if (blocks[i] && blocks[i][0] == 0) return 0;
  if (state == 4 && StopMatching() < 0) return -1;
  state = 6;
  if (!vnetIsAdhocGameMode()) {
    // Must come before Disconnect, as the block travels over the ad-hoc connection that is about
    // to end.
    SendReadyBlock();
    while (Disconnect() != 1) WaitOneFrame(frameWait);
    if (EnterGameMode() < 0) {
      vnetShared.lastError = kVnetErrGameMode;
      return -1;
    }
  }
  ClearMemberData();
  return 0;
}

}  // namespace vlib
