/*
 * Walks the player through the set-up of a match, one page per choice. Press hands each key to the
 * current page's method, which edits values_ and the cursors and sets the next page; pages outside
 * its switch ignore keys. Some network pages also leave a command for the application. Leaving
 * takes two steps: result_ and a leaving page are set first, then FadedOut turns that page into
 * kFinished.
 */
#include "table/shogi/game/setup_flow.h"

#include <algorithm>

namespace shogi {

const char* const kCharacterNames[kCharacters] = {"ハジメ", "アサミ", "ササキ", "レイコ",
                                                  "セイジ", "キヨエ", "ツルカメ", "グリン星人"};

// The loop includes character itself, so character 0 gets one star and character 7 gets eight.
std::string LevelStars(int character) {
  std::string stars;
  for (int i = 0; i <= character; ++i) stars += "★";
  return stars;
}

namespace {
constexpr int kQuickOpponent = 3;
}

// Rows 0-5 as page values (the take-back row holds its page index until the flow ends).
void SetupFlow::SetDefaults(int mode) {
  // The characters are carried over the reset, so it can run after one has been picked. Take-back
  // index 2 stands for kUndoCounts[2], three take-backs.
  const int own = values_[kOptOwnCharacter], opponent = values_[kOptOpponentCharacter];
  values_ = MatchOptions{};
  values_[kOptAutoPromote] = 1;
  values_[kOptUndoCount] = mode == 0 ? 2 : 0;
  values_[kOptOwnCharacter] = own;
  values_[kOptOpponentCharacter] = opponent;
  values_[kOptMode] = mode;
}

void SetupFlow::FadedIn() {
  if (page_ == kFadeIn) page_ = kGameKind;
  if (page_ == kNetFadeIn) page_ = kNetKind;
}

void SetupFlow::FadedOut() {
  if (page_ != kLeavingToMatch && page_ != kLeavingToTitle && page_ != kNetLeavingToTitle) return;
  // Turns the page index into a count exactly once: index 2 becomes 3. A second pass would read
  // that 3 as an index and make it 5; kFinished prevents this, since the guard above then returns.
  if (page_ == kLeavingToMatch) values_[kOptUndoCount] = kUndoCounts[std::clamp(values_[kOptUndoCount], 0, 3)];
  page_ = kFinished;
}

void SetupFlow::Press(SetupKey key) {
  switch (page_) {
    case kGameKind: return GameKind(key);
    case kOwnCharacter: return OwnCharacter(key);
    case kOpponent: return Opponent(key);
    case kOptions: return Options(key);
    case kConfirm: return Confirm(key);
    case kNetKind: return NetKind(key);
    case kHostCharacter: return HostCharacter(key);
    case kGuestCharacter: return GuestCharacter(key);
    case kHostOptions: return Options(key);
    case kHostConfirm: return HostConfirm(key);
    case kHostRoom: return HostRoom(key);
    case kRoomList: return RoomList(key);
    case kRoomDetails: return RoomDetails(key);
    case kJoinWait:
      if (key == SetupKey::kCross) Go(kRoomList, kCancelJoin);
      return;
    case kJoined:
      if (key == SetupKey::kCross) Go(kLeaveRoomAsk);
      return;
    case kJoinFailed:
    case kRoomGone:
    case kDropped:
      if (key == SetupKey::kCircle) Go(kRoomList);
      return;
    case kHostQuitAsk: return Answer(key, kHostLeaving, kStopAndLeave, kHostRoom);
    case kGuestQuitAsk: return Answer(key, kGuestLeaving, kStopAndLeave, kRoomList);
    case kLeaveRoomAsk: return Answer(key, kRoomList, kLeaveRoom, kJoined);
    default: return;
  }
}

void SetupFlow::GameKind(SetupKey key) {
  if (key == SetupKey::kUp) rowCursor_ = std::max(rowCursor_ - 1, 0);
  if (key == SetupKey::kDown) rowCursor_ = std::min(rowCursor_ + 1, 2);
  if (key != SetupKey::kCircle) return;
  if (rowCursor_ == 2) {
    result_ = 2;
    page_ = kLeavingToTitle;
    return;
  }
  // The first row is the quick game, mode 1; the second is mode 0, where the opponent and options
  // are chosen too.
  SetDefaults(rowCursor_ == 0 ? 1 : 0);
  valueCursor_ = 0;
  page_ = kOwnCharacter;
}

void SetupFlow::MoveCharacter(SetupKey key) {
  // Adding kCharacters first keeps the remainder from going negative: left from 0 gives 7 % 8 = 7.
  if (key == SetupKey::kLeft) valueCursor_ = (valueCursor_ + kCharacters - 1) % kCharacters;
  if (key == SetupKey::kRight) valueCursor_ = (valueCursor_ + 1) % kCharacters;
}

void SetupFlow::OwnCharacter(SetupKey key) {
  MoveCharacter(key);
  if (key == SetupKey::kCross) {
    ResetCursors();
    page_ = kGameKind;
  } else if (key == SetupKey::kCircle) {
    values_[kOptOwnCharacter] = valueCursor_;
    // The quick game goes straight to the confirmation. valueCursor_ keeps the chosen character,
    // so cross there returns to it.
    if (values_[kOptMode] == 1) {
      SetDefaults(1);
      values_[kOptOpponentCharacter] = kQuickOpponent;
      page_ = kConfirm;
    } else {
      valueCursor_ = 0;
      page_ = kOpponent;
    }
  }
}

void SetupFlow::Opponent(SetupKey key) {
  MoveCharacter(key);
  if (key == SetupKey::kCross) {
    valueCursor_ = 0;
    page_ = kOwnCharacter;
  } else if (key == SetupKey::kCircle) {
    values_[kOptOpponentCharacter] = valueCursor_;
    rowCursor_ = rowWindow_ = 0;
    valueCursor_ = values_[0];
    page_ = kOptions;
  }
}

void SetupFlow::Options(SetupKey key) {
  switch (key) {
    case SetupKey::kUp:
    case SetupKey::kDown: {
      const int step = key == SetupKey::kUp ? -1 : 1;
      const int row = std::clamp(rowCursor_ + step, 0, kOptionRows - 1);
      if (row == rowCursor_) return;
      rowCursor_ = row;
      // rowWindow_ is the cursor's line among the five visible rows, so the top row is rowCursor_
      // - rowWindow_. At row 5 it stays at 4, which makes row 1 the top. The return above keeps it
      // still when the cursor cannot move.
      rowWindow_ = std::clamp(rowWindow_ + step, 0, kVisibleRows - 1);
      valueCursor_ = values_[row];
      return;
    }
    case SetupKey::kLeft:
    case SetupKey::kRight:
      valueCursor_ = std::clamp(valueCursor_ + (key == SetupKey::kLeft ? -1 : 1), 0, RowValueCount(rowCursor_) - 1);
      values_[rowCursor_] = valueCursor_;
      return;
    case SetupKey::kCircle:
      ResetCursors();
      // Both options pages share this method, so page_ decides which confirmation follows.
      page_ = page_ == kHostOptions ? kHostConfirm : kConfirm;
      return;
    case SetupKey::kCross:
      ResetCursors();
      page_ = page_ == kHostOptions ? kHostCharacter : kOpponent;
      return;
  }
}

void SetupFlow::Confirm(SetupKey key) {
  if (key == SetupKey::kCircle) {
    result_ = 3;
    ResetCursors();
    page_ = kLeavingToMatch;
  } else if (key == SetupKey::kCross) {
    if (values_[kOptMode] == 1) {
      page_ = kOwnCharacter;
    } else {
      valueCursor_ = values_[0];
      page_ = kOptions;
    }
  }
}

}  // namespace shogi
