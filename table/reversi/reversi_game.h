// The reversi game object: one game against the computer (or, later, another console) run as a
// per-frame flow over the Korvex engine, with the engine's search on its own thread
// ("SearchThread"), the human's cursor and moves, move animations, both thinking clocks, hints
// and the final score. Times are milliseconds of the engine's clock source (the real-time
// clock's tick, virtual in a headless run); waits and animations count frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "table/engine/app/j_thread.h"
#include "table/engine/system/pad.h"
#include "table/reversi/reversi_network.h"

// The frame colour of each board colour (ABGR).
constexpr uint32_t kReversiFrameColours[5] = {0xFFB56117, 0xFF683DD7, 0xFF196DDF, 0xFF1D8E2F, 0xFFA84C74};

// The play settings the configuration scene hands to the play scene (through the application's
// settings block).
struct ReversiPlaySettings {
  int32_t playMode = 0;           // 0 quick, 1 custom (against the computer), 2 host, 3 client
  int32_t playerCharacter = 0;    // 0..7
  int32_t opponentCharacter = 4;  // 0..7, the computer's level index
  uint8_t order = 0;              // 0 first, 1 second, 2 random
  uint8_t pieceType = 0;          // 0..4
  uint8_t boardColour = 0;        // 0..4
  uint8_t background = 0;         // 0..4
  uint8_t hints = 1;              // 0 on, 1 off
  int32_t further = 0;            // not read by the play scene
};

// What the game needs of the scene it runs in.
class ReversiGameHost {
 public:
  virtual ~ReversiGameHost() = default;
  virtual Pad& GetPad() = 0;
  virtual const ReversiPlaySettings& GetPlaySettings() const = 0;
  virtual void PlaySound(int effect) = 0;
  virtual void SetSceneState(int state) = 0;
  virtual int GetKeptScore() const = 0;
  // Network play: the link (null against the computer); back to playing with no pause request
  // kept; the system message dialog with a text, and one frame of it (true once it has closed).
  virtual ReversiLink* GetLink() { return nullptr; }
  virtual void ReturnToPlay() { SetSceneState(3); }
  virtual void ShowMessage(const char* text) { (void)text; }
  virtual bool RunMessage() { return true; }
};

class ReversiGame : public WorkThread {
 public:
  static constexpr int kLevels = 8;
  static const int kEngineLevels[kLevels];   // "/L" of each opponent character
  static constexpr uint64_t kClockCap = 359999999;  // 99:59:59.999
  static constexpr int kNoMove = 255;
  static constexpr int kBoardBytes = 72;     // squares a1..h8, nine a row (engine squares 10..81)
  // Scene states the game sets.
  static constexpr int kScenePlaying = 3, kSceneLeaving = 4, kSceneHighScore = 11;
  // Effects.
  static constexpr int kEffectCursor = 0, kEffectPlace = 5, kEffectTurn = 6;
  static constexpr int kNoticeFrames = 120;  // a network pass notice, the own quit's wait
  static constexpr const char* kErrorText = "通信中にエラーが発生しました。";
  enum NetStatus { kClientStart, kHostStart, kHandshake, kMoveSent, kMoveReceived, kReady, kQuitting, kQuitAck, kOver };

  explicit ReversiGame(ReversiGameHost* host);
  ~ReversiGame() override;

  void NewGame();
  void Update();
  void HandleInput();
  void Pause(bool on);
  // The per-frame network exchange, after the frame's drawing (network play only).
  void SyncNetwork();
  // The menu's quit: against the computer the game ends; in network play the peer is told first
  // unless the game is showing its result or the opponent-left notice.
  void Quit();
  // Network play with the manager reporting trouble: input and dialogs wait.
  bool IsNetworkBusy() const { return link_ && link_->IsBusy(); }
  // The search thread's body.
  void ThreadMain();
  void Run(void* arg) override;

  // Pure parts of the rules, on display boards of kBoardBytes.
  // 10 x discs + 50 per corner, times the multiplier, plus 600 minus whole seconds (not below 0).
  static int ComputeScore(const uint8_t* board, int colour, int multiplier, uint64_t thinkingMs);
  // Codes of the player and the opponent: 0 win, 1 loss, 2 draw.
  static void SetResult(int playerDiscs, int opponentDiscs, int codes[2]);
  // Delays of the squares that changed (10 + 10 x ring distance from the move), 0 elsewhere and
  // on the move; the longest.
  static int StartFlips(const uint8_t* before, const uint8_t* after, int move, uint8_t* delays);
  // Discs `side` would turn on each empty square (0 where it is no move).
  static void CountHints(const uint8_t* board, int side, uint8_t* hints);
  static int Discs(const uint8_t* board, int colour);

  // State for the drawing and the tests.
  int GetFlowState() const { return flow_; }
  void SetFlowState(int state) { flow_ = state; }
  int GetScore() const { return score_; }
  bool IsNetwork() const { return network_; }
  bool IsPaused() const { return paused_; }
  bool IsBusy() const { return busy_; }
  bool IsHumanTurn() const;
  int GetPlayerColour() const { return playerColour_; }
  int GetSideToMove() const;
  int GetLevelIndex() const { return level_; }
  const uint8_t* GetDisplayBoard() const { return display_; }
  const uint8_t* GetEngineBoard() const;
  const uint8_t* GetDelays() const { return delays_; }
  const uint8_t* GetHints() const { return hints_; }
  int GetDropCounter() const { return drop_; }
  int GetCursorColumn() const { return column_; }
  int GetCursorRow() const { return row_; }
  int GetBlink() const { return blink_; }
  int GetChosenMove() const;
  int GetLastMove() const { return lastMove_; }
  uint64_t GetPlayerClock() const { return clocks_[0]; }
  uint64_t GetOpponentClock() const { return clocks_[1]; }
  int GetResultCode(int who) const { return results_[who]; }
  int GetPassSide() const { return passSide_; }
  int GetFace(int who) const { return faces_[who]; }
  const char* GetArgument(int i) const { return arguments_[i]; }
  // Network play: the nicknames of this console (0) and the peer (1) as shown.
  const std::string& GetNetworkName(int who) const { return names_[who]; }
  const ReversiMemberRecord& GetOwnRecord() const { return own_; }
  const ReversiMemberRecord& GetPeerRecord() const { return peer_; }
  int GetLeaveFrames() const { return leaveFrames_; }

 private:
  void TakeDisplayBoard();
  void StartTurn();
  void WaitForMove();
  void StartMove(int square);
  void AdvanceFlips();
  void EndGame();
  void Finish();
  void StopSearch();
  bool IsPlayable(int square);
  void SendOwn(int status);
  void TakePeerMove();
  bool PeerShows(std::initializer_list<int> statuses) const;
  void LinkFault();
  void NetworkExchange();
  void NetworkStep();
  void NoteFlow();

  ReversiGameHost* host_;
  int playMode_;
  bool network_;
  int playerColour_, opponentColour_;  // 1 black, 2 white
  int level_, multiplier_;
  char arguments_[5][5] = {};
  int flow_ = 0, savedFlow_ = 0;
  volatile bool busy_ = false;
  bool paused_ = false;
  uint8_t display_[kBoardBytes] = {};
  uint8_t delays_[kBoardBytes] = {};
  uint8_t hints_[kBoardBytes] = {};
  int longest_ = 0;
  int drop_ = 0;
  int column_ = 3, row_ = 3, blink_ = 0;
  int lastMove_ = 0;
  uint64_t clocks_[2] = {};  // player, opponent
  uint64_t timeBase_ = 0, turnElapsed_ = 0;
  int passSide_ = 0;
  int results_[2] = {2, 2};
  int faces_[2] = {0, 0};    // expressions of the player's and the opponent's faces
  int score_ = 0;
  // Network play.
  ReversiLink* link_ = nullptr;
  int ownIndex_ = 0, peerIndex_ = 1;
  ReversiMemberRecord own_, peer_;
  int lastMover_ = 0;       // colour of the last move played
  int passFrames_ = 0, quitFrames_ = 0, leaveFrames_ = 0;
  int notedFlow_ = 0;
  std::string names_[2];
};
