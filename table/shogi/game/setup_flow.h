// The pages of the set-up of a game against the computer, as a state machine over the pad's
// arrows, circle and cross: the kind of game, the player's character, the opponent, the six
// options and the confirmation, ending with the ten option values the match starts from; and the
// network game's pages, which ask the application to act on the link and follow its state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "table/shogi/game/match_options.h"
#include "table/shogi/game/shogi_net.h"

namespace shogi {

// The eight characters; against the computer character i plays at level i + 1.
constexpr int kCharacters = 8;
extern const char* const kCharacterNames[kCharacters];  // UTF-8
// "★" once per level.
std::string LevelStars(int character);

enum class SetupKey { kLeft, kRight, kUp, kDown, kCircle, kCross };

class SetupFlow {
 public:
  enum Page : int {
    kFadeIn = 0,
    kGameKind = 1,
    kLeavingToTitle = 2,
    kOwnCharacter = 9,
    kOpponent = 10,
    kOptions = 13,
    kConfirm = 23,
    kLeavingToMatch = 24,
    kFinished = 26,
    // The network game's pages.
    kNetFadeIn = 4,
    kNetKind = 5,
    kNetLeavingToTitle = 6,
    kHostCharacter = 11,
    kGuestCharacter = 12,
    kHostOptions = 14,
    kHostRoom = 15,
    kRoomList = 16,
    kRoomDetails = 17,
    kJoinWait = 18,
    kJoined = 19,
    kJoinFailed = 21,
    kRoomGone = 22,
    kHostConnecting = 27,
    kGuestConnecting = 28,
    kHostLeaving = 29,
    kGuestLeaving = 30,
    kHostConfirm = 33,
    kHostQuitAsk = 35,
    kGuestQuitAsk = 36,
    kLeaveRoomAsk = 37,
    kDropped = 38,
    kStarting = 39,
    kHandshake = 40,
  };
  // What the network pages ask the application to do with the link (one per key press or step).
  enum NetCommand : int {
    kNoCommand,
    kConnectHost,
    kConnectGuest,
    kStartRoom,
    kStopAndLeave,
    kJoinRoom,
    kCancelJoin,
    kLeaveRoom,
    kStartGame,
  };
  // The ad-hoc manager's states the pages follow.
  enum NetState : int {
    kNetConnected = 2, kNetLeft = 4, kNetSearching = 5, kNetJoined = 7, kNetEntering = 8, kNetLost = 13
  };
  // A join request unanswered this long fails; its wait prompt shows after kJoinPromptFrames.
  static constexpr int kJoinGiveUpFrames = 1200;  // frames
  static constexpr int kJoinPromptFrames = 60;    // frames
  static constexpr int kNetGameMode = 10;
  static constexpr int kOptionRows = 6;
  static constexpr int kVisibleRows = 5;
  // Values of each option row on its page (the take-back row offers none, one, three or five).
  static constexpr int kRowValues[kOptionRows] = {3, 2, 2, 10, 10, 4};
  static constexpr int kUndoCounts[4] = {0, 1, 3, 5};

  int GetPage() const { return page_; }
  int GetResult() const { return result_; }  // 2 back to the title, 3 start the match
  int RowCursor() const { return rowCursor_; }
  int RowWindow() const { return rowWindow_; }
  int ValueCursor() const { return valueCursor_; }
  const MatchOptions& Values() const { return values_; }

  // The fade-in has ended: the game kind is asked.
  void FadedIn();
  void Press(SetupKey key);
  // The fade-out to the match or the title has ended: the take-back row's page value becomes
  // its count, and the flow is finished.
  void FadedOut();

  // Network pages. The set-up starts on them when the title chose the network game.
  void StartNetwork() { page_ = kNetFadeIn; }
  NetCommand TakeCommand() { return std::exchange(command_, kNoCommand); }
  // One frame of the manager's state: `chosenRoomListed` says whether the room shown on the
  // details page is still in the room list.
  void NetworkStep(int netState, bool chosenRoomListed);
  // One frame on the pages that count frames (the join wait).
  void Tick();
  bool JoinPromptShown() const { return page_ == kJoinWait && frameCount_ >= kJoinPromptFrames; }
  void SetRoomCount(int rooms) { rooms_ = rooms; }
  void SetMemberCount(int members) { members_ = members; }
  int ChosenRoom() const { return valueCursor_; }  // 1..rooms on the room list
  // The guest took the host's room record: its rules as seen from the guest's side.
  void TakeHostRoom(const MatchOptions& host);
  // The host starts with the guest's character as the opponent's.
  void TakeGuestCharacter(int character) { values_[kOptOpponentCharacter] = character; }
  // The host may start only with the guest in the room.
  bool CanStartGame() const { return members_ == 2; }
  // The set-up's rows with their values as the room announces them (the take-back page index).
  const MatchOptions& RoomValues() const { return values_; }
  // The start hand-shake. Page 39: once the manager is in its game mode (state 10) the page
  // moves on and gives the ready byte this console writes first (the host's 1, the guest's 0).
  std::optional<uint8_t> GameModeEntered(int netState);
  // Page 40 on the host, with the ready bytes of the members whose flag is clear: the set-up ends
  // once every one has answered 2.
  void HostSeesReady(const std::vector<uint8_t>& presentMembersReady);
  // Page 40 on a guest, with the host's ready byte: true when the guest answers 2 and the set-up
  // ends.
  bool GuestSeesHost(uint8_t hostReady);

 private:
  void GameKind(SetupKey key);
  void OwnCharacter(SetupKey key);
  void Opponent(SetupKey key);
  void Options(SetupKey key);
  void Confirm(SetupKey key);
  void MoveCharacter(SetupKey key);
  void SetDefaults(int mode);
  int RowValueCount(int row) const;
  void NetKind(SetupKey key);
  void HostCharacter(SetupKey key);
  void GuestCharacter(SetupKey key);
  void HostConfirm(SetupKey key);
  void HostRoom(SetupKey key);
  void RoomList(SetupKey key);
  void RoomDetails(SetupKey key);
  void Answer(SetupKey key, Page yes, NetCommand command, Page no);
  void Go(Page page, NetCommand command = kNoCommand);
  void HandshakeDone();
  void ResetCursors() { rowCursor_ = rowWindow_ = valueCursor_ = 0; }

  int page_ = kFadeIn;
  int result_ = -1;
  int rowCursor_ = 0, rowWindow_ = 0, valueCursor_ = 0;
  MatchOptions values_{};
  NetCommand command_ = kNoCommand;
  int frameCount_ = 0;  // frames
  int rooms_ = 0, members_ = 0;
};

}  // namespace shogi
