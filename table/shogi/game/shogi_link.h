// The shogi module's side of the ad-hoc link: the table engine's manager started with this
// module's parameters, the room record it announces, the rooms and members the set-up's network
// pages list, the pages' requests carried out on the manager, and the 48-byte records both
// consoles write into the game mode during the start hand-shake and the match.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "table/engine/net/adhoc_peer.h"
#include "table/shogi/game/setup_flow.h"
#include "table/shogi/game/shogi_net.h"

class AdhocManager;

namespace shogi {

class ShogiLink {
 public:
  // A room of the guest's list or a member of the room, with the record it announced.
  struct Entry {
    AdhocPeer peer;
    RoomRecord room;
  };

  ShogiLink();
  ~ShogiLink();
  ShogiLink(const ShogiLink&) = delete;
  ShogiLink& operator=(const ShogiLink&) = delete;

  // One step of the manager, once a frame.
  void Update();
  int State() const;
  bool IsHost() const;

  // One frame of the set-up's network pages: their request carried out, the join wait counted,
  // the manager's state followed and the start hand-shake answered.
  void StepSetup(SetupFlow& flow);
  // The guest's room list, and the members of the room (the host first); records that cannot be
  // read are left out.
  std::vector<Entry> Rooms();
  std::vector<Entry> Members();
  // The rooms' member entry the details page shows, while there is one.
  const Entry* ChosenRoom() const { return chosen_ ? &*chosen_ : nullptr; }
  // The other player's nickname as its room record announced it: the host's room the guest
  // chose, or the guest the host started the game with.
  const Nickname& OtherNickname() const { return otherName_; }

  // The game mode: the own record written and published, a member's record read (none while the
  // member has no fresh buffer or has left), every replica brought in.
  void Publish(const NetMoveRecord& own);
  std::optional<NetMoveRecord> MemberRecord(int index);
  bool IsMemberLost(int index);
  int LocalIndex() const;
  void Sync();
  void Leave();

 private:
  void Connect(int role);
  void StartRoom(const SetupFlow& flow);
  void Act(SetupFlow::NetCommand command, SetupFlow& flow);
  void Choose(SetupFlow& flow);
  void Handshake(SetupFlow& flow);
  std::vector<Entry> Entries(const PeerList& peers) const;

  std::unique_ptr<AdhocManager> manager_;
  std::optional<Entry> chosen_;
  Nickname otherName_{};
  // What the log last said was sent: a record that only brings the running clock up to date is
  // published every frame and not logged again.
  std::optional<NetMoveRecord> logged_;
};

// The nickname as a room announces it: at most 6 UTF-16 units, the 6th an ellipsis when the
// name is longer than 5 characters.
Nickname AnnouncedNickname(const char* utf8);
// This console's nickname, as its room announces it.
Nickname OwnNickname();

}  // namespace shogi
