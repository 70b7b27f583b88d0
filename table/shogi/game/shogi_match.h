// One game of shogi between the player on this console and the computer: turns board clicks
// into moves with the promotion rules, commits every player's moves into the engine record and
// its history, hands the computer's turns to the think thread and takes their results over on
// the main thread, keeps both clocks and ends the game with an end record.
//
// The engine record's turn fields are used under these names: `turnState` is the match state
// (10 no game, 0 computer to move, 3 player to move, 4 piece selected, 5 stopped, 6-9 network),
// `engineFirst` is the flipped view (side 1 at the bottom), `engineClock` the seconds each side
// used, `savedClock` the copy shown (and sent), `moveNumber` the history position shown.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/shogi_engine.h"
#include "table/shogi/engine/shogi_search.h"

namespace shogi {

// Runs the computer's thinks away from the main thread.
class ThinkRunner {
 public:
  virtual ~ThinkRunner() = default;
  // Starts one think on the prepared search record; negative when it cannot start.
  virtual int Start() = 0;
  // Returns once no think runs.
  virtual void Wait() = 0;
  // Think thread, before a result is reported: lets the time the think charged pass (headless,
  // where virtual time stands still while the search computes); returns early once `cancel` is
  // set. Nothing by default.
  virtual void WaitOut(float seconds, const std::atomic<bool>& cancel) {
    (void)seconds;
    (void)cancel;
  }
};

// Match states (the engine record's `turnState`).
enum MatchState : int {
  kComputerToMove = 0,
  kPlayerToMove = 3,
  kPieceSelected = 4,
  kStopped = 5,
  kNoGame = 10,
};

// Move kinds of the end records the match writes.
enum EndKind : uint8_t { kResigned = 2, kImpasse = 4, kWinByFoul = 8 };

// A promotion the player is asked about: the move found and where it goes.
struct PromotionQuestion {
  bool open = false;
  ShogiMove move;
  int piece = 0;
  int target = 0;  // board square index
};

class ShogiMatch : public ThinkResultSink {
 public:
  // Screen geometry in pixels: the 9 x 9 board, one square 25 pixels, and the hand columns.
  static constexpr int kBoardX = 54, kBoardY = 12, kBoardSpan = 225, kSquarePixels = 25;
  static constexpr int kHandX = 5, kHandY = 58, kHandWidth = 22, kHandHeight = 172;
  static constexpr int kOpponentHandX = 295, kOpponentHandY = 42;
  // The computer resigns from this ply on; a click beyond kImpassePly ends the game.
  static constexpr int kResignPly = 598, kImpassePly = 600;
  static constexpr int kMateScore = 30000;

  // thinker: the think context, which the runner runs; turnClock: the time the clocks count in.
  ShogiMatch(ShogiSearch& thinker, ThinkRunner& runner, ClockSource& turnClock);
  ~ShogiMatch() override;
  ShogiMatch(const ShogiMatch&) = delete;
  ShogiMatch& operator=(const ShogiMatch&) = delete;

  ShogiEngine& Engine() { return *engine_; }
  const ShogiEngine& Engine() const { return *engine_; }
  int State() const { return engine_->turnState; }
  int SideToMove() const { return engine_->position.sideToMove; }
  int Ply() const { return engine_->position.ply; }
  bool Flipped() const { return engine_->engineFirst != 0; }
  int BottomSide() const { return Flipped() ? 1 : 0; }

  void StartGame(int handicap0, int handicap1);
  void Begin();
  void Tick();
  void Finish() { engine_->turnState = kNoGame; }

  // A click at a screen point; -1 when the player chose a piece that cannot move, else 0.
  // askPromotion 1 opens the promotion question for optional promotions.
  int HitTest(int px, int py, int askPromotion);
  // A test move of the selected piece to board column x, row y: 1 legal, -2 leaves the own king
  // attacked, 0 no such move.
  int ProbeTarget(int x, int y);
  int TryMoveAt(const MoveList& list, int piece, int target, int promote, bool testOnly);
  // Answers the open promotion question (promote 1 or 0); the result of TryMoveAt.
  int AnswerPromotion(int promote);
  const PromotionQuestion& Question() const { return question_; }
  int CancelSelection();
  void ClearSelection() { pickedHandSide_ = -1; }
  int NextHandPiece(int kind, int forward);
  int SelectedHandKind() const { return selectedHandKind_; }
  int SelX() const { return selX_; }
  int SelY() const { return selY_; }

  // The take-back is offered on the player's turn with take-backs left once the player has moved
  // (at least 2 records when playing first, 3 when second).
  bool CanTakeBack(int undoCount) const;
  // Takes back the opponent's reply and the player's last move, using one of undoCount; false
  // when it is not offered.
  bool TakeBack(int& undoCount);

  int CommitMove(const ShogiMove& move);
  void PushEndRecord(int kind);

  void StartThink();
  int OnThinkResult(int code) override;
  // Main thread, once a frame: takes a finished think over; true when one ended.
  bool PollThink();
  void ApplyThinkResult();

  void EndMatch(int code);
  void Abort() { EndMatch(0); }
  void Resign();
  // The other console's move (committed) or resignation (its end record), taken as the next
  // record once the exchange has checked it.
  void ApplyRemote(const ShogiMove& legal, int message);

  void StampClock() { turnClock_.Stamp(clockSource_); }
  int ReadClock();
  void AddElapsed();
  int HandValue() const;

 private:
  int MoveSelectedTo(int x, int y, int askPromotion, bool testOnly);
  int MovingPiece() const;
  int PromotionChoice(const ShogiMove& m) const;
  void HitBoard(int x, int y, int askPromotion, int& result);
  void HitHand(int py);
  void PutBackHandPiece();

  ShogiSearch& thinker_;
  ThinkRunner& runner_;
  ClockSource& clockSource_;
  std::unique_ptr<ShogiEngine> engine_;
  ShogiClock turnClock_;
  int selectedHandKind_ = -1;
  int selX_ = -1, selY_ = -1;
  int pickedHandSide_ = -1;
  PromotionQuestion question_;
  std::unique_ptr<MoveList> questionList_;
  bool thinkStarted_ = false;
  std::atomic<bool> resultReady_{false};
  std::atomic<bool> stopWaiting_{false};  // ends the think thread's wait when the game stops
};

// The move of a piece to a square in a list (promote -1 for either), or null.
const ShogiMove* FindMove(const MoveList& list, int piece, int to, int promote);

}  // namespace shogi
