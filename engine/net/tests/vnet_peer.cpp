// One console of the ad-hoc layer's multi-console tests, an engine module started as its own
// process with --console N --headless --input SCRIPT and its scenario as launch argument words:
//   lockstep COUNT FRAMES [GAMES [SESSIONS]]
//       console 1 hosts a room for COUNT, the others join the first room they hear; with COUNT
//       members listed the host sets the start byte of its data block and all call GameStart; each
//       plays FRAMES advanced frames on its scripted pad, then GameEnd (GAMES times, waiting between
//       games until every member has ended), Disconnect until 1, Term, and prints
//       "vnet_peer: advanced FRAMES digest XXXXXXXX pressed P": FNV-1a 32 over every member's held
//       and pressed words of every advanced frame, P the records with a non-zero held word.
//       With FRAMES 0 the console plays until the lock-step ends in a lost member. SESSIONS times
//       (default 1) in one run, each with a new layer object, as players who leave a room and
//       open another.
//   nolist
//       console 1 hosts and never starts; console 2 joins and starts, and waits for a member list
//       that never comes.
// Lines beginning "vnet_peer:" on stdout tell the test what happened.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "engine/net/vnet.h"
#include "engine/system/vlibpad.h"
#include "engine/system/vlibsystem.h"
#include "platform/kernel/host_options.h"
#include "platform/kernel/module.h"

namespace {

constexpr int kBlockSize = 8;     // bytes of each data block that travel in datagrams
constexpr int kStartByte = 1;     // the host's start byte in its data block
constexpr int kEndedByte = 2;     // the games this member has ended
constexpr int kGiveUpFrames = 2400;  // frames (80 s at 30 a second) before a stuck phase fails
constexpr int kLingerFrames = 15;    // frames the lock-step goes on after the last game

void Say(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::printf("vnet_peer: ");
  std::vprintf(format, ap);
  va_end(ap);
  std::printf("\n");
  std::fflush(stdout);
}

int gWaitFrames = 0;  // frame-wait callbacks during the current Update
int gHeld = 0;        // consecutive held frames
int gFirstDebugHeld = 0;

void Frame() { vlibFrameSync(2); }
void FrameWait() {
  ++gWaitFrames;
  Frame();
}

struct Digest {
  std::uint32_t hash = 2166136261u;
  int advanced = 0, pressed = 0;
  void Word(std::uint32_t w) {
    for (int i = 0; i < 4; ++i) hash = (hash ^ ((w >> (8 * i)) & 0xFF)) * 16777619u;
  }
};

class Peer {
 public:
  explicit Peer(int count) : count_(count) {}

  bool Start() {
    net_.frameWait = FrameWait;
    net_.connectWait = Frame;
    net_.dialogFrame = Frame;
    if (net_.Init("VNETPEER", "QRTZ40029", 0) < 0) return Say("init failed"), false;
    net_.helloIntervalUs = 300000;
    net_.SetMemberRecords(records_, kVnetGameModeMembers);
    net_.AllocBuffers(kBlockSize);
    int r;
    if (Host()) {
      vnetRoomSettings room{};
      vnetPutLe32(room.bytes + 44, count_);
      r = net_.MakeHost(&room);
    } else {
      char name[16];
      std::snprintf(name, sizeof name, "console%d", platform::hostOptions().console);
      r = net_.MakeClient(name);
    }
    if (r < 0) return Say("connect failed error %d", net_.error), false;
    return true;
  }

  // Matching until the game starts: the client joins the first room it hears and starts with the
  // host's start byte (or, when the host never starts, as soon as it has joined).
  bool Match(bool hostStarts) {
    bool selected = false;
    int selectedAt = 0;
    for (int frame = 0; frame < kGiveUpFrames; ++frame) {
      Step();
      if (Host()) {
        std::uint8_t* own = net_.GetMemberSlot(0);
        int named = 0;
        for (const vnetMemberName& n : net_.names) named += n.used;
        if (hostStarts && own && net_.state == 2 && net_.GetMemberCount() == count_ && named == count_ - 1) {
          own[kStartByte] = 1;
          net_.GameStart();
        }
        if (net_.state >= 4) return true;
      } else {
        // A request that was refused, or not answered within two seconds, is made again.
        if (net_.refused || net_.kicked || net_.decided || (selected && !net_.joined && frame - selectedAt > 60))
          selected = false;
        if (!selected && net_.hostCount > 0) {
          selected = net_.SelectHost(net_.hosts[0].mac) == 0;
          selectedAt = frame;
        }
        std::uint8_t* host = net_.GetMemberSlot(0);
        if (net_.joined && host && (!hostStarts || host[kStartByte])) {
          net_.GameStart();
          return true;
        }
      }
      Frame();
    }
    return Say("matching failed in state %d with %d members", net_.state, net_.GetMemberCount()), false;
  }

  // One game of `frames` advanced frames (0: until the lock-step fails).
  bool Play(int frames, int game) {
    for (int frame = 0; frame < kGiveUpFrames * 10; ++frame) {
      int before = net_.state;
      Step();
      if (before == 5 && (!vnetIsAdhocGameMode() || net_.memberList.count != count_)) secondGameKept_ = false;
      if (before == 5) sawState5_ = true;
      if (net_.state == 8) {
        Say("lost a member: debug line from held frame %d, state 8 error %d at held frame %d", gFirstDebugHeld,
            net_.error, gHeld);
        return false;
      }
      if (net_.state == 6) Advance();
      if (frames > 0 && digest_.advanced == frames * game) {
        net_.GameEnd();
        net_.GetMemberSlot(net_.GetMyIndex())[kEndedByte] = static_cast<std::uint8_t>(game);
        return true;
      }
      if (digest_.advanced == 30 * game && net_.state == 6 && !announced_) {
        announced_ = true;
        Say("playing");
      }
      Frame();
    }
    return Say("stuck in game %d", game), false;
  }

  // After a game: the lock-step goes on until every member has ended `game`, then the next starts.
  bool NextGame(int game) {
    for (int frame = 0; frame < kGiveUpFrames; ++frame) {
      Step();
      bool all = true;
      for (int i = 0; i < count_; ++i) {
        const std::uint8_t* block = net_.GetMemberSlot(i);
        all &= block && block[kEndedByte] >= game;
      }
      if (all) return net_.GameStart() == 0;
      Frame();
    }
    return Say("members never ended game %d", game), false;
  }

  void Finish() {
    for (int i = 0; i < kLingerFrames; ++i) Step(), Frame();
    while (net_.Disconnect() != 1) Frame();
    net_.Term();
  }

  // The client's wait for a list that never comes.
  int NoList() {
    if (!Start()) return 1;
    if (Host()) {
      for (int frame = 0; frame < 30 * 15; ++frame) Step(), Frame();
      net_.Term();
      return 0;
    }
    if (!Match(false)) return 1;
    gWaitFrames = 0;
    int r = net_.Update();
    Say("no member list: update %d error %d after %d passes state %d", r, net_.error, gWaitFrames, net_.state);
    net_.Term();
    return 0;
  }

  const Digest& digest() const { return digest_; }
  int mismatches() const { return mismatches_; }
  int checked() const { return checked_; }
  bool secondGameKept() const { return secondGameKept_ && sawState5_; }

 private:
  bool Host() const { return platform::hostOptions().console == 1; }

  void Step() {
    net_.Update();
    if ((net_.state == 6 || net_.state == 8) && !net_.HasFrameData()) ++gHeld;
    else gHeld = 0;
  }

  // A frame the lock-step let through: the records go into the digest, and this console's own
  // record is its pad of three exchanges earlier.
  void Advance() {
    if (!net_.HasFrameData()) return;
    ++digest_.advanced;
    for (int i = 0; i < count_; ++i) {
      digest_.Word(records_[i].held);
      digest_.Word(records_[i].pressed);
      digest_.pressed += records_[i].held != 0;
    }
    int exchange = net_.exchangeCount - 1;
    int own = net_.GetMyIndex();
    if (exchange < 19 || own < 0) return;
    vlibPadPublished pad{};
    vlibPadRead(&pad);
    std::uint8_t bytes[4];
    vnetPackButtons(pad.held, bytes);
    vnetPackButtons(pad.pressed, bytes + 2);
    mine_[exchange] = {vnetUnpackHeld(bytes), vnetUnpackPressed(bytes + 2), 0, 0, 0};
    auto it = mine_.find(exchange - 3);
    if (exchange < 22 || it == mine_.end()) return;
    ++checked_;
    mismatches_ += records_[own].held != it->second.held || records_[own].pressed != it->second.pressed;
  }

  int count_;
  vlib::vnet net_;
  vnetMemberRecord records_[kVnetGameModeMembers]{};
  Digest digest_;
  std::map<int, vnetMemberRecord> mine_;
  int mismatches_ = 0, checked_ = 0;
  bool announced_ = false, secondGameKept_ = true, sawState5_ = false;
};

int Session(int count, int frames, int games) {
  Peer peer(count);
  if (!peer.Start() || !peer.Match(true)) return 1;
  for (int game = 1; game <= games; ++game) {
    if (game > 1 && !peer.NextGame(game - 1)) return 1;
    if (!peer.Play(frames, game)) {
      vnetShutdown();
      return frames == 0 ? 0 : 1;
    }
  }
  peer.Finish();
  const Digest& d = peer.digest();
  Say("delay checked %d mismatches %d", peer.checked(), peer.mismatches());
  if (games > 1) Say("further games %s", peer.secondGameKept() ? "kept the list and the game mode" : "changed");
  Say("advanced %d digest %08x pressed %d", d.advanced, d.hash, d.pressed);
  return 0;
}

int Lockstep(int count, int frames, int games, int sessions) {
  for (int session = 1; session <= sessions; ++session)
    if (int r = Session(count, frames, games)) return r;
  return 0;
}

}  // namespace

// The layer's debug text (whose engine body is empty) is noted: the first held frame it came at.
extern "C" void __wrap__Z16vlibDebugPrintAtiijPKcz(int, int, std::uint32_t, const char*, ...) {
  if (gFirstDebugHeld == 0) gFirstDebugHeld = gHeld + 1;
}

int AppMain(int argc, char** argv) {
  vlibInitialize();
  std::string scenario = argc > 0 && argv[0] ? argv[0] : "";
  int r = 2;
  if (scenario == "lockstep" && argc >= 3)
    r = Lockstep(std::atoi(argv[1]), std::atoi(argv[2]), argc > 3 ? std::atoi(argv[3]) : 1,
                 argc > 4 ? std::atoi(argv[4]) : 1);
  else if (scenario == "nolist")
    r = Peer(2).NoList();
  Say("exit %d", r);
  return r;
}

const platform::ModuleRecord platformModule = {"vnet_peer", 64, 0x4000, 64 * 1024, vlibMain};
