// The scene a game against the computer is played in: the board with the pieces and both hands,
// the cursor and the squares the selected piece can reach, the turn frames with both clocks, the
// move list, the take-back counter and the panels (promotion, notices, take-back, pause menu and
// its questions, the result). Each record of the game is logged as its CSA line with both clocks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "table/engine/draw/drawable.h"
#include "table/engine/draw/rect_sprite.h"
#include "table/engine/scenes/scene_text.h"
#include "table/shogi/game/board_cursor.h"
#include "table/shogi/game/character_icon.h"
#include "table/shogi/game/match_options.h"
#include "table/shogi/game/net_exchange.h"
#include "table/shogi/game/shogi_match.h"
#include "table/shogi/game/shogi_scenes.h"
#include "table/shogi/game/think_runner.h"
#include "table/shogi/think/think_thread.h"

namespace shogi {

class ShogiRecord;
class ShogiLink;

class MatchScene : public ShogiScene {
 public:
  // Steps of the scene; a network game first waits for the other console to reach it, a random
  // turn order is drawn by the roulette, and a network quit waits for the other's acknowledgement.
  enum MatchStep : int {
    kOpening = 0, kFading = 1, kRoulette = 2, kStart = 3, kPlaying = 4, kQuitWait = 5, kLeave = 7, kFadingOut = 8,
    kFinished = 9
  };
  // The panel over the board; one at a time.
  enum Panel : int {
    kNoPanel,
    kPromotion,
    kCheckNotice,
    kCannotMove,
    kKingExposed,
    kTakeBack,
    kMenu,
    kResignQuestion,
    kQuitQuestion,
    kResult,
    kPeerQuit,   // the other console has quit; closing it leaves
    kLinkError,  // the link to the other console was lost; closing it leaves
    kDrawn,      // the history is full: the game ends drawn
  };
  // What a panel offers under its message: the yes/no buttons, the two items of a finished game
  // (reviewing the record, leaving), or nothing (a notice closes on circle or cross).
  enum PanelChoices : int { kNoChoices, kYesNo, kGameOverItems };
  static constexpr PanelChoices ChoicesOf(Panel panel) {
    switch (panel) {
      case kPromotion:
      case kTakeBack:
      case kResignQuestion:
      case kQuitQuestion: return kYesNo;
      case kResult:
      case kDrawn: return kGameOverItems;
      default: return kNoChoices;
    }
  }
  // Menu items. Reviewing and resigning wait for the player's turn; a network game cannot be
  // suspended.
  enum MenuItem : int { kMenuReview, kMenuResign, kMenuSuspend, kMenuQuit, kMenuBack, kMenuItems };
  // The items of the result and draw panels; the cursor starts on leaving.
  enum ResultItem : int { kResultReview, kResultLeave };
  // Colours the screen probes read (ABGR).
  static constexpr uint32_t kBoardColour = 0xFF7CC9F0, kLineColour = 0xFF317090, kReachColour = 0xFFD67B18,
                            kResultColour = 0xFF4A142A, kReviewColour = 0xFF4A241A, kReviewBarColour = 0xFF0000FF;

  MatchScene(ShogiApp& app, const MatchOptions& options);
  ~MatchScene() override;

  int GetMatchStep() const { return matchStep_; }
  void SetMatchStep(int step) { matchStep_ = step; }
  bool Finished() const { return matchStep_ == kFinished; }
  int MatchState() const { return match_->State(); }
  const MatchOptions& Options() const { return options_; }
  void WriteMatch(ShogiRecord& record) const;
  // The save of the suspended game was given up: play goes on.
  void Resume();

  void Update();
  void Draw();

 private:
  bool PlayersTurn() const;
  // The player's turn by the records' count, whatever the game's state.
  bool PlayersRecordTurn() const;
  void StartGame();
  void BoardInput();
  void MoveCursor();
  void Click();
  void FillReach();
  void OpenPanel(Panel panel, int cursor = 0);
  void PanelInput();
  void Answer(int choice);
  void OpenMenu();
  void MenuInput();
  bool MenuItemOffered(int item) const;
  void MenuChosen(int item);
  void Poll();
  void LogRecords();
  void CheckEnd();
  void LeaveAfterResult();

  void DrawBoard();
  void DrawPieces();
  void DrawHands();
  void DrawCursor();
  void DrawHeldPiece();
  // The box over the board while the opponent is to move, hidden while R is held.
  void DrawThinking();
  void UpdateIcons();
  void DrawSide(int side, int y, bool bottom);
  void DrawClock(int seconds, int y);
  void DrawMoveList();
  // Row `index` of the record list at (x, y); false for the row that ends the list.
  bool DrawListRow(int index, int x, int y);
  void DrawPanel();
  void DrawQuestion();
  void DrawMenu();
  void StepLeaving();

  // Reviewing the finished game's record: the board shows the position after any record of it.
  void StartReview();
  void ReviewInput();
  void ReviewTo(int position);
  void DrawReview();
  void DrawResultItems();

  // The turn-order roulette: its faces turn until the player stops it, and the face it stopped on
  // becomes the player's side.
  void OpenRoulette();
  bool StopsRoulette() const;
  void StopRoulette(int face);
  void StepRoulette();
  void DrawRoulette();

  // The network game (match_net.cpp): the opening hand-shake, the move exchange each frame, the
  // own move or resignation announced, the quit asked, and the lost link.
  bool Networked() const { return link_ != nullptr; }
  void Opening();
  void NetFrame();
  void NetEvent(NetExchange::Event event);
  void AnnounceOwn();
  void RequestQuit();
  void WatchLink();
  void ClosedNetPanel();
  void RouletteExchange();

  MatchOptions options_;
  ThreadThinkRunner runner_;
  ConsoleClock turnClock_;
  std::unique_ptr<ShogiMatch> match_;
  TextureSprite pieces_, main_, dialog_, helpPage_;
  TextureSprite faces_[2];  // the characters' pictures: this console's player's, the opponent's
  CharacterIcon icons_[2];  // their portraits' animation
  int loggedFacings_[2] = {-1, -1};
  RectSprite box_;
  // Texts: digits and marks; the panel messages; the names; the record list's glyphs.
  std::unique_ptr<SceneText> digits_, messages_, names_;
  std::unique_ptr<SceneText> listMarks_, listNumerals_, listPieces_, listDigits_;
  int matchStep_ = kFading;
  BoardCursor cursor_;
  int thinkingDots_ = 0;  // animation units of the thinking box's dots
  bool thinkingShown_ = false;
  bool reachOpen_ = false;
  int reach_[9][9] = {};  // by board column and row: 1 the selected piece may go there
  Panel panel_ = kNoPanel;
  int panelCursor_ = 0;
  int panelFrames_ = 0;  // vertical blanks the panel has been open
  int logged_ = 0;       // history records logged so far
  int movesCheckedAt_ = -1;  // the record count at which the player's moves were last looked for
  bool playerWon_ = false;
  int score_ = 0;
  bool helpShown_ = false;
  ShogiLink* link_ = nullptr;  // the application's, in a network game
  std::unique_ptr<NetExchange> exchange_;
  NetMoveRecord own_;  // the record this console last published
  int heard_ = -1;     // the other console's message the log last said was received
  bool reviewing_ = false;
  int reviewPos_ = 0;  // the records the reviewed position follows
  int reviewRow_ = 0;  // the list's highlighted row (0 to kReviewRows - 1)
  int rouletteFace_ = 0;        // the side the roulette shows: 0 first, 1 second
  bool rouletteStopped_ = false;
  int rouletteFrames_ = 0;      // vertical blanks since the face last turned or the roulette stopped
};

}  // namespace shogi
