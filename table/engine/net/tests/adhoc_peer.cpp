// One console of the table games' multi-console tests, started as its own process with
// --console N --headless --input SCRIPT and a scenario as launch argument:
//   pair       console 1 hosts "REVERSI", console 2 joins; in game mode both exchange a frame
//              counter for 300 frames; then the client stops updating, the host waits until it has
//              marked the client lost, and both leave.
//   withdraw   as pair, but the client withdraws its first request and joins again.
//   hostleaves the host leaves while the client is in its room, then opens the room again; the
//              client lists it again and joins; then the host leaves again.
//   cancel     the configuration dialog is cancelled: the manager ends in 13.
//   daifugo N  console 1 hosts "DAIFUGOU" for at most 4, N consoles meet in game mode.
// Lines beginning "adhoc_peer:" on stdout tell the test what happened; "states ..." lists every
// manager state seen, in order.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/display.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/module.h"
#include "table/engine/net/adhoc_manager.h"

namespace {

constexpr int kGiveUp = 3600;          // vertical blanks (60 s) before a phase fails
constexpr int kExchangeFrames = 300;   // vertical blanks of counter exchange
constexpr int kSilentFrames = 240;     // vertical blanks the client stays silent (4 s)
constexpr int kSettleFrames = 60;      // vertical blanks a host keeps a joined member before leaving
constexpr uint32_t kReplicaTimeout = 2000000;  // µs
constexpr char kProfile[23] = "profile of 22 bytes!!";  // 22 bytes without the terminator

void Say(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::printf("adhoc_peer: ");
  std::vprintf(format, ap);
  va_end(ap);
  std::printf("\n");
  std::fflush(stdout);
}

int Console() { return platform::hostOptions().console; }

class Peer {
 public:
  bool Host() const { return Console() == 1; }

  void Start(const char* group) {
    const AdhocNetInitParams net = {524288, 28, 2048, 28, 2048};
    const AdhocCtlInitParams ctl = {8192, 29};
    m_.Init("QRTZ40029", net, ctl, AdhocCtlHandler{}, MatchingParams{}, MatchingThreadParams{}, MatchingCallback{},
            AdhocTimeouts{20000000, kReplicaTimeout}, sizeof(uint32_t));
    Note();
    m_.SetControlFlag(1);
    group_ = group;
  }

  // Connects and starts matching: false when the state 2 never comes.
  bool Open(int maxPeers) {
    m_.Connect(Host() ? AdhocManager::kRoleHost : AdhocManager::kRoleClient, group_, 1);
    Note();
    if (!Until([&] { return m_.GetState() == AdhocManager::kConnected; }, "connected")) return false;
    m_.StartMatching(maxPeers, kProfile, 22);
    Note();
    return true;
  }

  // Host: waits for `count` members and closes the room. Client: joins the first room listed.
  bool Meet(int count) {
    if (Host()) {
      if (!Until([&] { return m_.GetPeerCount() >= count; }, "members")) return false;
      Say("members %d", m_.GetPeerCount());
      m_.CloseRoom();
      Note();
      return true;
    }
    return Join();
  }

  bool Join() {
    if (!Until([&] { return m_.GetFoundRoomCount() > 0; }, "a room")) return false;
    const AdhocPeer room = *m_.GetFoundRoom(0);
    Say("room of console %d data \"%.*s\" found %p", room.mac[5], int(room.GetDataLength()),
        reinterpret_cast<const char*>(room.GetData()), static_cast<const void*>(m_.FindRoom(room.GetMac())));
    mac_ = room.mac;
    const int sent = m_.SelectRoom(mac_.data());
    Note();
    Say("select %d", sent);
    return sent == 1;
  }

  bool Joined() {
    if (!Until([&] { return m_.GetState() == AdhocManager::kInRoom; }, "joined")) return false;
    const PeerList peers = m_.GetPeers();
    Say("joined with %zu peers, first console %d", peers.size(), peers.empty() ? 0 : peers[0].mac[5]);
    return true;
  }

  bool EnterGame() {
    if (!Until([&] { return m_.GetState() == AdhocManager::kInGame; }, "game mode")) return false;
    Say("game mode members %d local %d host console %d peers %zu", m_.GetMemberCount(), m_.GetLocalIndex(),
        m_.GetMemberRecord(0) ? m_.GetMemberRecord(0)->mac[5] : 0, m_.GetGamePeers().size());
    return true;
  }

  // Writes a frame counter every frame and reads the others': the least last value seen and the
  // count of values that went down.
  void Exchange(int frames) {
    std::vector<uint32_t> last(16, 0);
    int decreases = 0;
    for (uint32_t f = 1; f <= uint32_t(frames); ++f) {
      m_.SetLocalData(&f, sizeof f);
      m_.SyncGameMode();
      for (int j = 0; j < m_.GetMemberCount(); ++j) {
        if (j == m_.GetLocalIndex()) continue;
        uint32_t v;
        std::memcpy(&v, m_.GetMemberData(j), sizeof v);
        if (v < last[size_t(j)]) ++decreases;
        last[size_t(j)] = v;
      }
      WatchMember1();
      Frame();
    }
    uint32_t least = ~0u;
    for (int j = 0; j < m_.GetMemberCount(); ++j)
      if (j != m_.GetLocalIndex()) least = std::min(least, last[size_t(j)]);
    Say("exchange least %u decreases %d", least, decreases);
  }

  // Counts the frames since member 1's counter last changed, so a client that fell silent while
  // the host was still exchanging (one console running behind the other) is timed from its silence.
  void WatchMember1() {
    if (m_.GetMemberCount() < 2 || m_.GetLocalIndex() == 1) return;
    uint32_t v;
    std::memcpy(&v, m_.GetMemberData(1), sizeof v);
    sinceFresh_ = v == seen_ ? sinceFresh_ + 1 : 0;
    seen_ = v;
  }

  // Host: syncs until member 1 is marked lost, then a little longer. Client: stays silent.
  void LoseClient() {
    if (!Host()) {
      for (int i = 0; i < kSilentFrames; ++i) Frame();
      return;
    }
    for (int frames = 0; frames < kGiveUp && !m_.IsMemberFlagSet(1); ++frames) {
      m_.SyncGameMode();
      WatchMember1();
      Frame();
    }
    Say("lost 1 after %d frames flag %d", sinceFresh_, m_.IsMemberFlagSet(1));
    for (int i = 0; i < 30; ++i) m_.SyncGameMode(), Frame();
    Say("still lost %d mask %u", m_.IsMemberFlagSet(1), unsigned(m_.GetMemberRecord(0)->LostMask()));
  }

  bool Leave() {
    m_.SetControlFlag(0);
    m_.Leave();
    Note();
    return Until([&] { return m_.GetState() == AdhocManager::kReady; }, "leaving");
  }

  template <class Done>
  bool Until(Done done, const char* what) {
    for (int i = 0; i < kGiveUp; ++i) {
      if (done()) return true;
      Frame();
    }
    Say("gave up waiting for %s in state %d", what, m_.GetState());
    return false;
  }

  void Frame() {
    sceDisplayWaitVblankStart();
    m_.Update(1);
    Note();
  }

  void Note() {
    if (states_.empty() || states_.back() != m_.GetState()) states_.push_back(m_.GetState());
  }

  void SayStates() {
    std::string line;
    for (int s : states_) line += " " + std::to_string(s);
    Say("states%s", line.c_str());
  }

  AdhocManager& Manager() { return m_; }
  const AdhocMac& HostMac() const { return mac_; }

 private:
  AdhocManager m_;
  uint32_t seen_ = 0;    // member 1's last counter and the frames since it changed
  int sinceFresh_ = 0;
  const char* group_ = "";
  AdhocMac mac_{};
  std::vector<int> states_;
};

bool Pair(Peer& p, bool withdraw) {
  p.Start("REVERSI");
  if (!p.Open(2)) return false;
  if (!p.Host() && withdraw) {
    if (!p.Join()) return false;
    p.Manager().CancelJoinRequest();
    p.Note();
    Say("withdrawn rooms %d", p.Manager().GetFoundRoomCount());
  }
  if (!p.Meet(2) || (!p.Host() && !p.Joined()) || !p.EnterGame()) return false;
  p.Exchange(withdraw ? 30 : kExchangeFrames);
  if (!withdraw) p.LoseClient();
  return p.Leave();
}

bool HostLeaves(Peer& p) {
  p.Start("REVERSI");
  if (!p.Open(2)) return false;
  if (p.Host()) {
    for (int round = 0; round < 2; ++round) {
      if (!p.Until([&] { return p.Manager().GetPeerCount() >= 2; }, "a member")) return false;
      Say("member joined round %d", round);
      for (int i = 0; i < kSettleFrames; ++i) p.Frame();  // the client sees itself joined first
      if (!p.Leave() || (round == 0 && !p.Open(2))) return false;
    }
    return true;
  }
  if (!p.Join() || !p.Joined()) return false;
  // The host's room datagrams bring the member list with this console in it.
  if (p.Until([&] { return p.Manager().GetPeerCount() == 2; }, "the room datagram")) Say("room datagram peers 2");
  if (!p.Until([&] { return p.Manager().GetState() == AdhocManager::kSearching; }, "the host's leave")) return false;
  Say("host gone peers %d rooms %d", p.Manager().GetPeerCount(), p.Manager().GetFoundRoomCount());
  if (!p.Join() || !p.Joined()) return false;
  if (!p.Until([&] { return p.Manager().GetState() == AdhocManager::kSearching; }, "the host's leave")) return false;
  return p.Leave();
}

bool Cancelled(Peer& p) {
  p.Start("REVERSI");
  p.Manager().Connect(AdhocManager::kRoleHost, "REVERSI", 1);
  p.Note();
  return p.Until([&] { return p.Manager().GetState() == AdhocManager::kFailed; }, "failure");
}

bool Daifugo(Peer& p, int count) {
  p.Start("DAIFUGOU");
  if (!p.Open(4) || !p.Meet(count) || (!p.Host() && !p.Joined()) || !p.EnterGame()) return false;
  p.Exchange(60);
  return p.Leave();
}

int PeerMain(int argc, char** argv) {
  const std::string scenario = argc > 0 ? argv[0] : "";
  Peer peer;  // destroyed on this thread, before the process ends
  bool ok = scenario == "pair" ? Pair(peer, false)
            : scenario == "withdraw" ? Pair(peer, true)
            : scenario == "hostleaves" ? HostLeaves(peer)
            : scenario == "cancel" ? Cancelled(peer)
            : scenario == "daifugo" ? Daifugo(peer, argc > 1 ? std::atoi(argv[1]) : 3)
            : false;
  peer.SayStates();
  Say("exit %d", ok ? 0 : 1);
  return ok ? 0 : 1;
}

}  // namespace

const platform::ModuleRecord platformModule = {"adhoc_peer", 32, 0, 256 * 1024, PeerMain};
