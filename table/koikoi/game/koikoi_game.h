// The koi-koi game scene against the computer: the table (its pictures, portraits, labels and
// totals), the card flights and the drawing by flow state, and the flow of a match from the
// dealer draw through the rounds to the saved best rating, on the rules library's turn rules.
#pragma once

#include <cstdint>
#include <memory>

#include "table/engine/app/table_scene.h"
#include "table/engine/draw/charactor.h"
#include "table/engine/draw/drawable.h"
#include "table/engine/draw/fade.h"
#include "table/engine/draw/rect_sprite.h"
#include "table/engine/text/labels.h"
#include "table/engine/text/text_sprite.h"
#include "table/koikoi/game/koikoi_dialogs.h"
#include "table/koikoi/game/koikoi_options.h"
#include "table/koikoi/rules/play_table.h"

class App;
class Pad;

// A card flying in a straight line: pixels.
struct CardFlight {
  int startX = 0, startY = 0, endX = 0, endY = 0, x = 0, y = 0;
  // Where the card is with `left` of `total` frames to go (truncating toward zero).
  void Position(int left, int total);
};

class SingleGame : public TableScene, public PlayTable, public DialogOwner {
 public:
  // Flow states.
  enum Flow {
    kStart = 1, kDealerDraw = 2, kDeal = 6, kDealShow = 9, kHandThree = 10, kHandThreeNotice = 11, kTurn = 14,
    kPlayed = 15, kChoosePlayed = 16, kPlayedSlap = 17, kPlayedTargets = 18, kPlayedFlight = 19, kPlayedToField = 20,
    kDraw = 21, kDrawShow = 23, kDrawn = 25, kChooseDrawn = 26, kDrawnSlap = 27, kDrawnTargets = 28,
    kDrawnFlight = 29, kDrawnToField = 30, kCapture = 31, kRain = 32, kRainNotice = 33, kDetect = 34,
    kAskKoikoi = 38, kComputerKoikoi = 39, kOpponentAnswer = 40, kNextPlayer = 41, kRoundOver = 42, kNextRoundA = 44, kNextRoundB = 45,
    kMatchOver = 46, kQuitting = 47, kOtherQuit = 48, kSaving = 49, kLeaving = 52
  };
  static constexpr int kDealFrames = 180, kDealStep = 12, kDealShownUntil = 120, kDealTurnDown = 150;
  static constexpr int kFlightFrames = 15, kDrawShowFrames = 30, kNoticeFrames = 180, kFadeFrames = 60;
  static constexpr int kHumanHandY = 218, kRaisedHandY = 211, kComputerHandY = 6;  // pixels
  // Effects.
  enum Effect {
    kSeDecide = 3, kSeCancel = 4, kSeDialog = 6, kSeDeal = 7, kSeCard = 8, kSeQuestion = 10, kSeHumanWins = 11,
    kSeComputerKoikoi = 12, kSeComputerWins = 13, kSeSlap = 14, kSeLaid = 15
  };
  // How a turn ends.
  enum TurnEnd { kTurnKoikoi = 1, kTurnStops = 2, kTurnPrivilege = 3, kTurnPasses = 4 };
  // Round panels.
  enum Panel { kNoPanel = 0, kAsk = 1, kComputerCalls = 2, kHumanWon = 3, kComputerWon = 4, kHandThreePanel = 5, kRainPanel = 6 };

  SingleGame(App* app);
  ~SingleGame() override;
  void Load() override;
  // One frame: the step machine (fade in, play, fade out, leave).
  void Update() override;

  // One pass of input and flow, and one step of the flow.
  void HandleInput();
  void Flow();

  // DialogOwner.
  void SetAnswer(int answer) override { answer_ = answer; }
  void SetStep(int step) override;

  const PauseDialog& Pause() const { return pause_; }
  const KoikoiDialog& RoundPanel() const { return roundPanel_; }
  const HelpDialog& Help() const { return help_; }
  bool RulesOpen() const { return ruleDialogState_ != 1; }
  const GameEndDialog& MatchEnd() const { return matchEnd_; }
  const SelectParentDialog* DealerDraw() const { return dealerDraw_.get(); }
  int FlowState() const { return flow_; }
  int Step() const { return step_; }
  int Timer() const { return timer_; }
  int Round() const { return round_; }
  int RoundCount() const { return roundCount_; }
  int Total(bool human) const { return totals_[human ? 0 : 1]; }
  const fontTexture& OpponentLabel() const { return *opponentLabel_; }
  // The portrait's expression: 0 neutral, 1 winner, 2 loser, 3 to play.
  int Expression(bool human) const { return portraits_[human ? 0 : 1].GetDirection(); }
  int HumanSeat() const { return humanSeat_; }
  int ShownCards() const { return shown_; }
  int PanelShown() const { return panel_; }
  int Answer() const { return answer_; }
  TFuda* Played() const { return played_; }
  TFuda* Drawn() const { return drawn_; }
  const CardRect& SlapRect() const { return slapRect_; }
  int SlapAlpha() const { return slapAlpha_; }
  TPlayer& Human() { return human_; }
  const FudaList& DealOrder() const { return dealOrder_; }

 protected:
  // Where the network game differs: the dealer, the deal and the drawn card come from the host,
  // the opponent's choices from the other console, and the local player's go to it.
  virtual void ChooseDealer();
  virtual void WaitForDealer();
  // One deal into the hands and the field; false while it is not known yet.
  virtual bool DealRound();
  // The hands, field and players set for the round's first turn, once the deal is known.
  void LayOutDeal();
  virtual void HandThree();
  virtual void RedealConfirmed() {}
  // The deal is shown (and no hand of three stops it): the first turn.
  virtual void StartPlay() { BeginTurn(); }
  // Before each pass of the flow: false holds the flow in its state (the other console has not
  // answered yet).
  virtual bool Handshake() { return true; }
  // The card the current player draws (null: the deck is empty); false while it is not known yet.
  virtual bool NextDrawn(TFuda*& card);
  // The hand index and field choice of the played card (0 first slot, 1 last, 255 to the field),
  // and the field choice of the drawn card, made by the current player.
  virtual void PlayedChosen(int, int) {}
  virtual void DrawnChosen(int) {}
  // The local player's turn ended so (a TurnEnd); the opponent's koi-koi answer: 1 koi-koi, 0 stop,
  // -1 not yet.
  virtual void TurnEnded(int end) { EndTurn(end); }
  virtual int OpponentAnswer() { return npc_.WantsKoikoi() ? 1 : 0; }
  // The rain's notice after a turn's captures.
  virtual bool RainNotices() const { return true; }
  // The round panel was confirmed.
  virtual void RoundConfirmed() { RoundOver(); }
  // The score the match-end dialog shows: the quick game's rating.
  virtual int32_t MatchScore() const { return MatchRating(totals_[0]); }
  virtual void MatchOver();
  // After the frame's drawing.
  virtual void EndOfFrame() {}
  // A flow state only the network game enters.
  virtual void NetworkFlow() {}
  // Whether START opens the pause menu now.
  virtual bool PauseAllowed() const { return flow_ != kSaving; }
  // Whether the flow goes on behind the pause and help dialogs (its choices wait).
  virtual bool FlowsBehindDialogs() const { return false; }
  bool BehindDialog() const { return behindDialog_; }
  virtual TPlayerBase& Opponent() { return npc_; }
  bool Pressed(int button) const;
  bool PressedOrRepeat(int button) const;
  void BeginTurn();
  void EndTurn(int end);
  void RoundOver();
  bool HumansTurn() const { return current == humanSeat_; }
  void StartFadeOut();
  void ShowPanel(int mode);
  void Expressions(int human, int computer);

  App* app_;
  RuleOptions options_;
  FontFace font_;
  GameEndDialog matchEnd_;
  PauseDialog pause_;
  FudaList dealOrder_;
  int humanSeat_ = 0;  // 0 when the human deals
  int flow_ = kStart;
  int step_ = 0;
  int panel_ = kNoPanel;
  bool redealRequested_ = false;
  std::unique_ptr<SelectParentDialog> dealerDraw_;  // until the dealer is known
  int totals_[2] = {};  // mon: human, computer
  // The opponent's name label: its character's, or between consoles the other person's nickname.
  fontTexture* opponentLabel_ = nullptr;

 private:
  void Deal();
  void DealShow();
  void PointCurrent();
  void TurnInput();
  void PlayedLanding();
  void LandCard(TFuda* card, TFuda*& match, Landing how, int choice, int slapState, int fieldState);
  void Slap(TFuda* card, int next);
  void Targets(TFuda* card, TFuda* match, int next);
  void Flight(TFuda* card, TFuda* match, int next);
  void ToField(TFuda* card, int next);
  void DrawnLanding();
  void Capture();
  void Detect();
  void Win(bool human);
  void Privilege();
  void NextRound();
  bool TimerRunsOut() { return --timer_ < 0; }
  void SetTimer(int frames) { timer_ = timerStart_ = frames; }
  TPlayerBase& Seat(int seat) { return seat == humanSeat_ ? static_cast<TPlayerBase&>(human_) : Opponent(); }

  void Choose(TPlayerBase& player);
  void FlowBehindDialog();

  void Draw();
  void DrawCommon();
  void DrawHands();
  void DrawPiles();
  void DrawTotal(int value, bool human);
  void DrawDeal();
  void DrawHalfTurn(TFuda* card, TFuda* match, int slapState);
  void DrawCursor(int month);
  void DrawPanel();

  Pad& pad_;
  TextureSprite table_, numbers_, cardSheet_;
  TFuda deckCard_{0};  // a back, drawn as the deck during the deal
  Fade fade_;
  TCharactor portraits_[2];  // human, computer
  fontTexture names_[8], you_, matchLength_, roundNames_[12], digits_, unit_, cardUnit_;
  KoikoiDialog roundPanel_;
  HelpDialog help_;
  GameRuleDialog rules_;
  int ruleDialogState_ = 1;  // 1 while no rule dialog is open, else the flow state it opened in
  TPlayer human_;
  TNPCPlayer npc_;
  int timer_ = 0, timerStart_ = 0;  // frames (calls of the flow)
  int shown_ = 0, dealPhase_ = 0;   // cards shown per area during the deal
  TFuda* played_ = nullptr;
  TFuda* playedMatch_ = nullptr;
  TFuda* drawn_ = nullptr;
  TFuda* drawnMatch_ = nullptr;
  CardFlight flights_[4];
  int flightCount_ = 0;
  CardRect slapRect_;
  int slapAlpha_ = 0;
  int pileCursor_[kKindCount] = {};
  int selected_ = 0;
  int browse_[2] = {-1, -1};  // browsed pile kind: the human's, the computer's
  bool choosing_ = false;
  bool behindDialog_ = false;
  int answer_ = -1;
  bool privilegeRound_ = false;
  int round_ = 1, roundCount_ = 12;
  int32_t rating_ = 0;
};
