// The koi-koi game between two consoles: the table, drawing and turn flow of the game against the
// computer, with the opponent's seat played from the other console. The host makes every random
// choice (the dealer-draw cards, each deal, each card drawn) and sends it; each console sends its
// own player's choices (its dealer-draw card among them); both apply them in the same order, so the
// two tables stay equal card for card. Every step waits for the other console's answering code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "table/engine/screens/msg_dialog.h"
#include "table/koikoi/game/koikoi_game.h"
#include "table/koikoi/net/koikoi_link.h"

class AdhocGame : public SingleGame {
 public:
  // Flow states of the network game alone.
  enum NetFlow {
    kHostPicking = 3, kClientPicking = 4, kDrawRevealed = 5, kDealRebuilt = 7, kDealAwaited = 8,
    kRedealAgreed = 12, kReadyToPlay = 13, kTurnEndAwaited = 35, kRoundAgreed = 43, kLeaveAwaited = 50,
    kNetError = 51
  };

  // The rules, characters, seat and names come from what the lobby left in the application.
  AdhocGame(App* app, std::unique_ptr<KoikoiLink> link);
  ~AdhocGame() override;

  bool IsHost() const { return host_; }
  bool ErrorShown() const { return errorShown_; }

  // The pause dialog's quit (4) tells the other console before leaving.
  void SetStep(int step) override;

 protected:
  void ChooseDealer() override;
  void WaitForDealer() override;
  bool DealRound() override;
  void HandThree() override;
  void RedealConfirmed() override;
  void StartPlay() override { flow_ = kReadyToPlay; }
  bool Handshake() override;
  bool NextDrawn(TFuda*& card) override;
  void PlayedChosen(int index, int choice) override;
  void DrawnChosen(int choice) override;
  void TurnEnded(int end) override;
  int OpponentAnswer() override;
  bool RainNotices() const override { return false; }
  void RoundConfirmed() override;
  int32_t MatchScore() const override { return totals_[0]; }
  void MatchOver() override;
  void EndOfFrame() override;
  TPlayerBase& Opponent() override { return remote_; }
  void NetworkFlow() override;
  bool FlowsBehindDialogs() const override { return true; }
  // Once the match is over or being left, there is nothing to pause.
  bool PauseAllowed() const override { return flow_ != kMatchOver && flow_ != kQuitting && flow_ != kOtherQuit; }

 private:
  // The other console's seat: its choices are the codes it wrote.
  class RemoteSeat : public TAdhocPlayer {
   public:
    explicit RemoteSeat(AdhocGame& game) : game_(game) {}
    void Select(Pad&, App&) override;

   private:
    AdhocGame& game_;
  };

  // Sets the code and payload (offset, value) in the own record and publishes it.
  void Write(int code, std::initializer_list<std::pair<int, int>> payload = {});
  int OtherCode() const { return other_[exchange::kCode]; }
  int OtherByte(int offset) const { return other_[size_t(offset)]; }
  void Exchange();
  void TakeDrawCards();
  void HostPicks();
  void ClientPicks();
  void DrawRevealed();
  void RebuildDeal();
  // The other player quit through its pause dialog: the notice, then back to the title.
  void OtherQuit();
  bool LinkGone() const;
  void LeaveLink();
  // Ends the match on a lost or broken link: the message, then back to the title.
  void Fail(const std::string& why);

  std::unique_ptr<KoikoiLink> link_;
  ExchangeRecord own_{}, other_{};
  RemoteSeat remote_;
  MsgDialog message_;
  fontTexture nickname_;
  char nicknameText_[32] = {};  // Shift-JIS
  bool host_;
  bool errorShown_ = false;
  bool matchDone_ = false;  // the result is known: a lost link no longer matters
  bool pickFixed_ = false;
  int pick_ = 0;            // this console's dealer-draw card while it picks
  int playedChoice_ = 0;    // the other player's field choice for its played, then its drawn card
  int turnEnd_ = 0;         // how the other player's turn ended, or how ours did while it answers
};
