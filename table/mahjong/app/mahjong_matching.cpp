// The ad-hoc table's lobby: connecting, the room list, joining, the room, and the seating through
// the start record in game mode.
#include "table/mahjong/app/mahjong_matching.h"

#include <algorithm>
#include <cstdlib>

#include "platform/system/rtc.h"
#include "table/engine/system/pad.h"
#include "table/mahjong/app/mahjong_app.h"

namespace mr = mahjong_room;

namespace {

using M = AdhocManager;

std::optional<mr::OwnRecord> RecordOf(const AdhocPeer& peer) {
  return mr::ReadOwnRecord(peer.GetData(), int(peer.GetDataLength()));
}

}  // namespace

MahjongMatching::Box MahjongMatching::GetBox() const {
  if (state_ == kWaitHost) return frameCount_ > kQuietFrames ? kAnswerWaitBox : kNoBox;
  return box_;
}

void MahjongMatching::Setup(bool host, int character, const std::string& nicknameUtf8) {
  host_ = host;
  own_ = mr::WriteOwnRecord(character, nicknameUtf8, app_.rules);
  manager_.Init(kProductCode, kNetParams, kCtlParams, AdhocCtlHandler{}, kMatchingParams, kMatchingThreads,
                MatchingCallback{}, kTimeouts, mr::kGameModeBytes);
  state_ = kConnect;
  roomCursor_ = -1;
  ruleTop_ = 0;
  box_ = kNoBox;
  frameCount_ = 0;
  StartSpinner();
  rooms_.clear();
  startMembers_.clear();
  chosen_.reset();
  start_ = mr::StartRecord{};
}

void MahjongMatching::Update(const Pad& pad) {
  manager_.Update(1);
  // Once seated the game owns the manager: a failure is the round's to handle.
  if (state_ != kDisconnecting && state_ != kLeft && state_ != kSeated && manager_.GetState() == M::kFailed) {
    return Disconnect();
  }
  switch (state_) {
    case kConnect:
      manager_.SetControlFlag(1);
      manager_.Connect(host_ ? M::kRoleHost : M::kRoleClient, kGroupName, 1);
      state_ = kConnecting;
      break;
    case kConnecting: Connecting(); break;
    case kRoomList: RoomList(pad); break;
    case kRoomDetails: RoomDetails(pad); break;
    case kWaitHost: WaitHost(pad); break;
    case kInRoom: InRoom(pad); break;
    case kStarting: Starting(); break;
    case kSeating: Seating(); break;
    case kReleasing: Release(); break;
    case kDisconnecting:
      ++frameCount_;
      if (manager_.GetState() == M::kReady) state_ = kLeft;
      break;
    default: break;
  }
  if (state_ >= kStarting && state_ <= kSeated) Spin();
}

void MahjongMatching::Disconnect() {
  manager_.Leave();
  box_ = kNoBox;
  frameCount_ = 0;
  state_ = kDisconnecting;
}

void MahjongMatching::StartSpinner() {
  spinFrame_ = 1;
  spinCount_ = 0;
}

void MahjongMatching::Spin() {
  spinCount_ = std::min(255, spinCount_ + kSpinStep);
  if (spinCount_ <= kSpinTurn) return;
  spinFrame_ = (spinFrame_ + 1) % kSpinFrames;
  spinCount_ = 0;
}

// The question whether to stop: circle leaves the network, cross goes back to the page.
void MahjongMatching::QuestionKeys(const Pad& pad, int backState) {
  if (pad[Pad::kCircle].IsPressed()) {
    app_.PlaySE(kEffectDecide);
    Disconnect();
  } else if (pad[Pad::kCross].IsPressed()) {
    app_.PlaySE(kEffectBack);
    box_ = kNoBox;
    state_ = backState;
  }
}

void MahjongMatching::Connecting() {
  if (manager_.GetState() != M::kConnected) return;
  manager_.StartMatching(host_ ? kHostPeers : kClientPeers, own_.data(), mr::kOwnRecordBytes);
  state_ = host_ ? kInRoom : kRoomList;
}

// A room whose record no console could write is not listed.
void MahjongMatching::RefreshRooms() {
  rooms_.clear();
  for (const AdhocPeer& room : manager_.GetFoundRooms()) {
    if (rooms_.size() < size_t(kMaxRooms) && RecordOf(room)) rooms_.push_back(room);
  }
}

// Up and down stop at the first and the last room; while rooms are listed the cursor is on one
// of them (a cursor that lost its room comes back to the first), with none it is −1.
void MahjongMatching::MoveRoomCursor(const Pad& pad) {
  const int count = int(rooms_.size());
  if (count == 0) {
    roomCursor_ = -1;
    return;
  }
  const int before = roomCursor_;
  if (pad[Pad::kUp].IsPressed()) {
    roomCursor_ = std::max(roomCursor_ - 1, 0);
  } else if (pad[Pad::kDown].IsPressed()) {
    roomCursor_ = std::min(roomCursor_ + 1, kMaxRooms - 1);
  }
  roomCursor_ = std::max(std::min(roomCursor_, count - 1), 0);
  if (roomCursor_ != before) app_.PlaySE(kEffectCursor);
}

void MahjongMatching::RoomList(const Pad& pad) {
  if (manager_.GetState() != M::kSearching) return;
  RefreshRooms();
  if (box_ == kQuitQuestion) return QuestionKeys(pad, kRoomList);
  if (pad[Pad::kCircle].IsPressed() && roomCursor_ >= 0 && roomCursor_ < int(rooms_.size())) {
    const AdhocPeer& room = rooms_[size_t(roomCursor_)];
    app_.PlaySE(kEffectDecide);
    chosenMac_ = MacFrom(room.GetMac());
    chosen_ = RecordOf(room);
    ruleTop_ = 0;
    state_ = kRoomDetails;
  } else if (pad[Pad::kCross].IsPressed()) {
    app_.PlaySE(kEffectBack);
    box_ = kQuitQuestion;
  } else {
    MoveRoomCursor(pad);
  }
}

// The chosen room's host and rules; circle asks to join, cross goes back to the list. A room
// that went away, or a join refused, is told over the details until circle.
void MahjongMatching::RoomDetails(const Pad& pad) {
  if (box_ == kJoinFailedBox || box_ == kRoomGoneBox) {
    const bool ready = box_ == kJoinFailedBox || manager_.GetState() == M::kSearching;
    if (ready && pad[Pad::kCircle].IsPressed()) {
      app_.PlaySE(kEffectDecide);
      box_ = kNoBox;
      state_ = kRoomList;
    }
    return;
  }
  if (manager_.GetState() != M::kSearching) return;
  RefreshRooms();
  if (FindPeerIndex(rooms_, chosenMac_.data()) < 0) {
    roomCursor_ = -1;
    box_ = kRoomGoneBox;
  } else if (pad[Pad::kCircle].IsPressed()) {
    const bool asked = manager_.SelectRoom(chosenMac_.data()) != 0;
    app_.PlaySE(asked ? kEffectDecide : kEffectRefused);
    frameCount_ = 0;
    if (asked) {
      state_ = kWaitHost;
    } else {
      box_ = kJoinFailedBox;
    }
  } else if (pad[Pad::kCross].IsPressed()) {
    app_.PlaySE(kEffectBack);
    state_ = kRoomList;
  } else {
    ScrollRules(pad);
  }
}

void MahjongMatching::ScrollRules(const Pad& pad) {
  auto held = [&pad](int key) { return pad[key].IsPressed() || pad[key].IsRepeat(); };
  const int step = held(Pad::kDown) - held(Pad::kUp);
  if (step == 0) return;
  ruleTop_ = std::clamp(ruleTop_ + step, 0, kLastRuleTop);
  app_.PlaySE(kEffectCursor);
}

const uint8_t* MahjongMatching::GetRoomRules() const {
  if (host_) return app_.rules;
  return chosen_ ? chosen_->rules : nullptr;
}

void MahjongMatching::WaitHost(const Pad& pad) {
  ++frameCount_;
  const int m = manager_.GetState();
  if (m == M::kInRoom) {
    // The table plays by the host's rules.
    std::copy(chosen_->rules, chosen_->rules + 4, app_.rules);
    ruleTop_ = 0;
    state_ = kInRoom;
  } else if (m == M::kSearching) {
    // Refused: told over the room's details.
    box_ = kJoinFailedBox;
    state_ = kRoomDetails;
  } else if (m == M::kRequested && pad[Pad::kCross].IsPressed()) {
    manager_.CancelJoinRequest();
    app_.PlaySE(kEffectBack);
    state_ = kRoomList;
  }
}

void MahjongMatching::InRoom(const Pad& pad) {
  const int m = manager_.GetState();
  if (box_ == kWithdrawnBox) {
    if (m == M::kSearching && pad[Pad::kCircle].IsPressed()) {
      manager_.CancelJoin();
      app_.PlaySE(kEffectDecide);
      box_ = kNoBox;
      roomCursor_ = -1;
      state_ = kRoomList;
    }
    return;
  }
  if (box_ == kLeaveQuestion && LeaveQuestionKeys(pad)) return;
  if (m == M::kClosed) {
    app_.PlaySE(kEffectDecide);
    StartSpinner();
    box_ = kNoBox;
    state_ = kStarting;
  } else if (m == M::kSearching) {
    // The host gave the room up or removed this guest.
    box_ = kWithdrawnBox;
  } else if (m == M::kInRoom) {
    if (box_ == kQuitQuestion) {
      QuestionKeys(pad, kInRoom);
    } else if (host_ && pad[Pad::kCircle].IsPressed()) {
      PeerList peers = manager_.GetPeers();
      if (peers.size() <= 1) return;
      startMembers_ = std::move(peers);
      manager_.CloseRoom();
      app_.PlaySE(kEffectDecide);
      StartSpinner();
      state_ = kStarting;
    } else if (pad[Pad::kCross].IsPressed()) {
      app_.PlaySE(kEffectRefused);
      box_ = host_ ? kQuitQuestion : kLeaveQuestion;
    } else {
      ScrollRules(pad);
    }
  }
}

// The guest's question whether to leave the room; the room starting meanwhile goes on to the
// start, and a room gone is told instead.
bool MahjongMatching::LeaveQuestionKeys(const Pad& pad) {
  const int m = manager_.GetState();
  if (m != M::kInRoom) return false;
  if (pad[Pad::kCircle].IsPressed()) {
    manager_.CancelJoin();
    app_.PlaySE(kEffectDecide);
    box_ = kNoBox;
    roomCursor_ = -1;
    state_ = kRoomList;
  } else if (pad[Pad::kCross].IsPressed()) {
    app_.PlaySE(kEffectBack);
    box_ = kNoBox;
  }
  return true;
}

void MahjongMatching::Starting() {
  if (manager_.GetState() != M::kInGame) return;
  if (host_) {
    mr::OwnRecord members[4];
    const int count = int(std::min(startMembers_.size(), size_t(4)));
    for (int j = 0; j < count; ++j) {
      std::optional<mr::OwnRecord> record = RecordOf(startMembers_[size_t(j)]);
      if (!record) return Disconnect();
      members[j] = *record;
    }
    ScePspDateTime now{};
    sceRtcGetCurrentClockLocalTime(&now);
    std::srand(now.microsecond);
    start_ = mr::SeatMembers(members, count, [] { return std::rand(); });
  }
  const mr::StartBytes bytes = mr::WriteStartRecord(start_);
  manager_.SetLocalData(bytes.data(), mr::kStartRecordBytes);
  state_ = kSeating;
}

void MahjongMatching::Seating() {
  if (manager_.GetState() != M::kInGame) return;
  manager_.SyncGameMode();
  if (host_) {
    SeatHost();
  } else {
    SeatClient();
  }
}

// The host sits down once every member still there has acknowledged the seating.
void MahjongMatching::SeatHost() {
  for (size_t j = 1; j < startMembers_.size(); ++j) {
    const auto* data = static_cast<const uint8_t*>(manager_.GetMemberData(int(j)));
    if (data && !manager_.IsMemberFlagSet(int(j)) && data[0] != mr::kAcknowledged) return;
  }
  mr::TakeSeating(start_, 0, app_);
  PostCleared();
  state_ = kReleasing;
}

// A start record no host could write ends the lobby as a lost connection would.
void MahjongMatching::SeatClient() {
  const auto* host = static_cast<const uint8_t*>(manager_.GetMemberData(0));
  if (!host || host[0] == mr::kNothing) return;
  const std::optional<mr::StartRecord> record = mr::ReadStartRecord(host, mr::kStartRecordBytes);
  if (!record || record->kind != mr::kSeating) return Disconnect();
  mr::TakeSeating(*record, manager_.GetLocalIndex(), app_);
  start_ = *record;
  start_.kind = mr::kAcknowledged;
  const mr::StartBytes bytes = mr::WriteStartRecord(start_);
  manager_.SetLocalData(bytes.data(), mr::kStartRecordBytes);
  manager_.UpdateMaster();
  state_ = kReleasing;
}

void MahjongMatching::PostCleared() {
  const uint8_t cleared[mr::kGameModeBytes] = {};
  manager_.SetLocalData(cleared, mr::kGameModeBytes);
  manager_.UpdateMaster();
}

void MahjongMatching::Release() {
  if (manager_.GetState() != M::kInGame) return;
  manager_.SyncGameMode();
  if (host_) {
    for (size_t j = 1; j < startMembers_.size(); ++j) {
      const auto* data = static_cast<const uint8_t*>(manager_.GetMemberData(int(j)));
      if (data && !manager_.IsMemberFlagSet(int(j)) && data[0] != mr::kNothing) return;
    }
  } else {
    const auto* host = static_cast<const uint8_t*>(manager_.GetMemberData(0));
    if (!host || host[0] != mr::kNothing) return;
    PostCleared();
  }
  state_ = kSeated;
}
