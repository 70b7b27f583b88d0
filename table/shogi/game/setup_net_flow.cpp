// The set-up's network pages: the network kind, the host's character, options and confirmation,
// the guest's character, the host's room, the guest's room list and details, the join and the
// questions, and the pages the ad-hoc manager's state moves the set-up to.
#include <algorithm>

#include "table/shogi/game/setup_flow.h"

namespace shogi {

namespace {
// Values of kOptMode for the two network roles; the games against the computer use 0 and 1.
constexpr int kHostMode = 2, kGuestMode = 3;
}

// A host offers no take-backs: the two players could not agree on one taken back.
int SetupFlow::RowValueCount(int row) const {
  // With one value, the clamp in Options holds this row at index 0, which SetDefaults has set and
  // which stands for no take-backs.
  return values_[kOptMode] == kHostMode && row == kOptUndoCount ? 1 : kRowValues[row];
}

// Holds one command at most: each call replaces the last, even with kNoCommand, so a command has
// to be taken before the next page change.
void SetupFlow::Go(Page page, NetCommand command) {
  page_ = page;
  command_ = command;
}

void SetupFlow::NetKind(SetupKey key) {
  if (key == SetupKey::kUp) rowCursor_ = std::max(rowCursor_ - 1, 0);
  if (key == SetupKey::kDown) rowCursor_ = std::min(rowCursor_ + 1, 2);
  if (key != SetupKey::kCircle) return;
  if (rowCursor_ == 2) {
    result_ = 2;
    return Go(kNetLeavingToTitle);
  }
  SetDefaults(rowCursor_ == 0 ? kHostMode : kGuestMode);
  valueCursor_ = 0;
  Go(rowCursor_ == 0 ? kHostCharacter : kGuestCharacter);
}

void SetupFlow::HostCharacter(SetupKey key) {
  MoveCharacter(key);
  if (key == SetupKey::kCross) {
    ResetCursors();
    Go(kNetKind);
  } else if (key == SetupKey::kCircle) {
    values_[kOptOwnCharacter] = valueCursor_;
    rowCursor_ = rowWindow_ = 0;
    valueCursor_ = values_[kOptSide];
    Go(kHostOptions);
  }
}

void SetupFlow::GuestCharacter(SetupKey key) {
  MoveCharacter(key);
  if (key == SetupKey::kCross) {
    ResetCursors();
    Go(kNetKind);
  } else if (key == SetupKey::kCircle) {
    values_[kOptOwnCharacter] = valueCursor_;
    Go(kGuestConnecting, kConnectGuest);
  }
}

void SetupFlow::HostConfirm(SetupKey key) {
  if (key == SetupKey::kCircle) {
    Go(kHostConnecting, kConnectHost);
  } else if (key == SetupKey::kCross) {
    valueCursor_ = values_[kOptSide];
    Go(kHostOptions);
  }
}

void SetupFlow::HostRoom(SetupKey key) {
  if (key == SetupKey::kCircle && CanStartGame()) Go(kStarting, kStartGame);
  if (key == SetupKey::kCross) Go(kHostQuitAsk);
}

void SetupFlow::RoomList(SetupKey key) {
  // Rooms count from 1, and 0 means none. The list may have shrunk since the last key, so the
  // cursor is brought into range first: 4 with two rooms left becomes 2.
  valueCursor_ = rooms_ == 0 ? 0 : std::clamp(valueCursor_, 1, rooms_);
  if (key == SetupKey::kUp && rooms_ > 0) valueCursor_ = std::max(valueCursor_ - 1, 1);
  if (key == SetupKey::kDown && rooms_ > 0) valueCursor_ = std::min(valueCursor_ + 1, rooms_);
  if (key == SetupKey::kCircle && valueCursor_ > 0) {
    frameCount_ = 0;
    Go(kRoomDetails);
  }
  if (key == SetupKey::kCross) Go(kGuestQuitAsk);
}

// The guest keeps the character already picked, and the host's own becomes the opponent. Side 0
// turns into 1 and 1 into 0, while 2 is left as it is.
void SetupFlow::TakeHostRoom(const MatchOptions& host) {
  const int own = values_[kOptOwnCharacter];
  std::copy(host.begin(), host.begin() + kOptOwnCharacter, values_.begin());
  values_[kOptOwnCharacter] = own;
  values_[kOptOpponentCharacter] = host[kOptOwnCharacter];
  // The guest plays the other side with the handicaps the other way round.
  if (values_[kOptSide] != 2) values_[kOptSide] = 1 - values_[kOptSide];
  std::swap(values_[kOptOwnHandicap], values_[kOptOpponentHandicap]);
}

void SetupFlow::RoomDetails(SetupKey key) {
  if (key == SetupKey::kCircle) Go(kJoinWait, kJoinRoom);
  if (key == SetupKey::kCross) {
    ResetCursors();
    Go(kRoomList);
  }
}

void SetupFlow::Answer(SetupKey key, Page yes, NetCommand command, Page no) {
  if (key == SetupKey::kCircle) Go(yes, command);
  if (key == SetupKey::kCross) Go(no);
}

void SetupFlow::Tick() {
  ++frameCount_;
  if (page_ == kJoinWait && frameCount_ >= kJoinGiveUpFrames) Go(kJoinFailed);
}

// The first matching test decides, so a lost link wins over whatever the page waits for. Joined
// and searching count only on certain pages: searching means a failed request in the join wait,
// but a dropped guest on the joined page. The question about leaving the room therefore stays up
// while the state is still joined.
void SetupFlow::NetworkStep(int netState, bool chosenRoomListed) {
  if (netState == kNetLost) return Go(kHostLeaving, kStopAndLeave);
  if (netState == kNetConnected) return Go(values_[kOptMode] == kHostMode ? kHostRoom : kRoomList, kStartRoom);
  if (page_ == kJoinWait && netState == kNetJoined) return Go(kJoined);
  if (page_ == kJoinWait && netState == kNetSearching) return Go(kJoinFailed);
  if (netState == kNetLeft) {
    ResetCursors();
    return Go(kNetKind);
  }
  if (netState == kNetSearching && page_ == kJoined) return Go(kDropped);
  if (netState == kNetEntering) return Go(kStarting);
  if (page_ == kRoomDetails && !chosenRoomListed) Go(kRoomGone);
}

std::optional<uint8_t> SetupFlow::GameModeEntered(int netState) {
  if (page_ != kStarting || netState != kNetGameMode) return std::nullopt;
  // Moving the page on makes later calls return nothing, so the first ready byte is given once.
  page_ = kHandshake;
  return values_[kOptMode] == kHostMode ? kReadyHost : 0;
}

void SetupFlow::HostSeesReady(const std::vector<uint8_t>& presentMembersReady) {
  if (page_ != kHandshake) return;
  // all_of is true for an empty list, so with no members present the set-up ends too.
  if (std::all_of(presentMembersReady.begin(), presentMembersReady.end(), [](uint8_t r) { return r >= kReadyGuest; }))
    HandshakeDone();
}

bool SetupFlow::GuestSeesHost(uint8_t hostReady) {
  // Any byte but 0 will do. HandshakeDone changes the page, so true comes back only once per
  // hand-shake.
  if (page_ != kHandshake || hostReady == 0) return false;
  HandshakeDone();
  return true;
}

// Ends as circle does on the computer game's confirmation: result 3 and the leaving page, which
// FadedOut later finishes.
void SetupFlow::HandshakeDone() {
  result_ = 3;
  ResetCursors();
  page_ = kLeavingToMatch;
}

}  // namespace shogi
