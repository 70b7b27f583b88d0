// The koi-koi game between two consoles: the table, drawing and turn flow of the game against the
// computer, with the opponent's seat played from the other console. The host makes every random
// choice (the dealer, each deal, each card drawn) and sends it; each console sends its own
// player's choices; both apply them in the same order, so the two tables stay equal card for card.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <memory>
#include <string>

#include "table/engine/msg_dialog.h"
#include "table/koikoi/koikoi_game.h"
#include "table/koikoi/koikoi_link.h"

class AdhocGame : public SingleGame {
 public:
  static constexpr int kNetError = 51;  // flow state while the network-error message is up

  // The rules, characters and seat come from what the lobby left in the application.
  AdhocGame(App* app, std::unique_ptr<KoikoiLink> link);
  ~AdhocGame() override;

  bool IsHost() const { return host_; }
  bool ErrorShown() const { return errorShown_; }
  const MessageChannel& Channel() const { return channel_; }

  // The pause dialog's quit (4) tells the other console before leaving.
  void SetStep(int step) override;

 protected:
  void ChooseDealer() override;
  void WaitForDealer() override;
  bool DealRound() override;
  void HandThree() override;
  void RedealConfirmed() override;
  bool NextDrawn(TFuda*& card) override;
  void PlayedChosen(int index, int choice) override;
  void DrawnChosen(int choice) override;
  void KoikoiAnswered(bool goesOn) override;
  int OpponentAnswer() override;
  int32_t MatchScore() const override { return totals_[0]; }
  void MatchOver() override;
  void EndOfFrame() override;
  TPlayerBase& Opponent() override { return remote_; }
  void NetworkFlow() override;

 private:
  // The other console's seat: its choices are the messages it sent.
  class RemoteSeat : public TAdhocPlayer {
   public:
    explicit RemoteSeat(MessageChannel& channel) : channel_(channel) {}
    void Select(Pad&, App&) override;

   private:
    MessageChannel& channel_;
  };

  // A message: its code and up to two payload bytes (offset, value).
  void Post(int code, std::initializer_list<std::pair<int, int>> payload = {});
  void Exchange();
  // The other player quit through its pause dialog: the notice, then back to the title.
  void OtherQuit();
  bool LinkGone() const;
  // Ends the match on a lost or broken link: the message, then back to the title.
  void Fail(const std::string& why);

  std::unique_ptr<KoikoiLink> link_;
  MessageChannel channel_;
  RemoteSeat remote_;
  MsgDialog message_;
  bool host_;
  bool errorShown_ = false;
  bool matchDone_ = false;  // the result is known: a lost link no longer matters
};
