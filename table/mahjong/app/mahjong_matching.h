// The ad-hoc table's lobby: the last step of the ad-hoc courses' settings. The host (course 2)
// opens a room with its own record (character, nickname, packed rules) for up to three guests and
// starts it once one has joined; a guest (course 3) picks one of at most two readable rooms, looks at
// its host and rules, asks to join, takes over the host's rules and waits in the room. On the way into game mode the host hands out the
// seats in a start record, which every guest acknowledges before the host sits down too. Then each
// console clears its block before the round's first block can meet a start record, which the round
// would take for a forged block: the host once every guest has acknowledged, a guest once the host's
// block is cleared, and the host waits for the guests' cleared blocks. It runs on
// the manager's lobby interface, so that a test can script the manager.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "table/engine/net/adhoc_manager.h"
#include "table/mahjong/app/mahjong_room.h"

class Pad;
class tg_App;

class MahjongMatching {
 public:
  // The manager's set-up (stacks and buffers in bytes, intervals and time-outs in µs); the
  // manager's own handler and matching callback.
  static constexpr const char* kProductCode = "QRTZ40029";
  static constexpr AdhocNetInitParams kNetParams = {0x80000, 28, 2048, 28, 2048};
  static constexpr AdhocCtlInitParams kCtlParams = {8192, 29};
  static constexpr MatchingParams kMatchingParams = {0x80000, 1, 2048, 2000000, 2000000, 8, 500000};
  static constexpr MatchingThreadParams kMatchingThreads = {16, 8192, 17, 8192, 18, 8192, 1024, 2};
  static constexpr AdhocTimeouts kTimeouts = {30000000, 10000000};

  enum State {
    kConnect = 0, kConnecting = 1, kRoomList = 2, kWaitHost = 3, kInRoom = 4, kStarting = 5, kSeating = 6,
    kReleasing = 7, kSeated = 8, kDisconnecting = 9, kLeft = 10, kRoomDetails = 11
  };
  static constexpr int kMaxRooms = 2, kHostPeers = 4, kClientPeers = 2;
  static constexpr char kGroupName[] = "tgmajyan";
  static constexpr int kEffectCursor = 3, kEffectDecide = 4, kEffectBack = 5, kEffectRefused = 8;
  // The room's rules are shown nine rows at a time from a top row of 0-13.
  static constexpr int kRuleRows = 9, kLastRuleTop = 13;
  // The box over the page: a message with its one button, or a question answered by circle or
  // cross. The keys answer the box before the page.
  enum Box {
    kNoBox, kRoomGoneBox, kJoinFailedBox, kAnswerWaitBox, kWithdrawnBox, kQuitQuestion, kLeaveQuestion
  };
  // Frames of asking to join, or of leaving, before the box says so.
  static constexpr int kQuietFrames = 60;
  // The starting box's spinner: four pictures, the next once the count passes 254.
  static constexpr int kSpinFrames = 4, kSpinStep = 8, kSpinTurn = 254;

  MahjongMatching(tg_App& app, AdhocLobbyManager& manager) : app_(app), manager_(manager) {}

  // Starts afresh: the manager initialised, the own record written from the application's rules.
  void Setup(bool host, int character, const std::string& nicknameUtf8);
  // One frame: the manager's step and the pad's keys.
  void Update(const Pad& pad);

  int GetState() const { return state_; }
  bool IsHost() const { return host_; }
  // The room the cursor is on (−1: none, also after the chosen room vanished).
  int GetRoomCursor() const { return roomCursor_; }
  // The rooms shown: found rooms whose own record reads, at most two.
  const PeerList& GetRooms() const { return rooms_; }
  // The room's members as the manager lists them.
  PeerList GetMembers() { return manager_.GetPeers(); }
  // The room this guest is joining or in.
  const std::optional<mahjong_room::OwnRecord>& GetChosenRoom() const { return chosen_; }
  Box GetBox() const;
  // The starting box's spinner picture, 0-3.
  int GetSpinPicture() const { return (spinFrame_ + 3) % kSpinFrames; }
  // Frames spent in the state that counts them (asking to join, leaving).
  int GetFrameCount() const { return frameCount_; }
  // The first row of the room's rules shown.
  int GetRuleTop() const { return ruleTop_; }
  // The rules of the room: the chosen room's on a guest, the own on the host; null before a guest
  // has chosen one.
  const uint8_t* GetRoomRules() const;

 private:
  void Connecting();
  void RoomList(const Pad& pad);
  void RoomDetails(const Pad& pad);
  // Up and Down, pressed or repeating, scroll the room's rules.
  void ScrollRules(const Pad& pad);
  void WaitHost(const Pad& pad);
  void InRoom(const Pad& pad);
  void Starting();
  void Seating();
  void SeatHost();
  void SeatClient();
  void Release();
  // The own block cleared: an idle round block of the game-mode size.
  void PostCleared();
  void RefreshRooms();
  void MoveRoomCursor(const Pad& pad);
  // Leaves the network; the lobby ends once the manager is ready again.
  void Disconnect();
  // A box's keys; true when the box took the frame.
  void QuestionKeys(const Pad& pad, int backState);
  bool LeaveQuestionKeys(const Pad& pad);
  void StartSpinner();
  void Spin();

  tg_App& app_;
  AdhocLobbyManager& manager_;
  bool host_ = false;
  int state_ = kConnect;
  int roomCursor_ = -1;
  int ruleTop_ = 0;
  Box box_ = kNoBox;
  int frameCount_ = 0;
  int spinFrame_ = 1, spinCount_ = 0;
  mahjong_room::OwnBytes own_{};
  PeerList rooms_;
  PeerList startMembers_;
  AdhocMac chosenMac_{};
  std::optional<mahjong_room::OwnRecord> chosen_;
  mahjong_room::StartRecord start_;
};
