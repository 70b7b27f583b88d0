#include "table/koikoi/net/koikoi_net_game.h"

#include <algorithm>

#include "platform/kernel/log.h"
#include "table/engine/app/koikoi_app.h"
#include "table/engine/text/text_encoding.h"

namespace {

namespace ex = exchange;

constexpr const char* kErrorText = "通信中にエラーが発生しました。";

// The packed rules byte and the seats the lobby left in the application, as the rule options the
// game scene reads: bits 0-1 the round count, bits 2-6 the five switches (each the option's value).
App* TakeLobbyRules(App* app) {
  RuleOptions options = RuleOptions::Load(*app);
  const int packed = app->netRuleWord & 0xFF;
  options.gameCount = packed & 3;
  for (int row = 1; row < RuleOptions::kRules; ++row) options.Rule(row) = packed >> (row + 1) & 1;
  options.playerChara = app->netSeat[0] % 8;
  options.enemyChara = app->netSeat[1] % 8;
  options.quickGame = 0;
  options.Store(*app);
  return app;
}

// The answer to each turn end: koi-koi, stop, the dealer's privilege, the turn passes.
int AnswerTo(int turnEnd) {
  switch (turnEnd) {
    case SingleGame::kTurnKoikoi: return ex::kKoikoiHeard;
    case SingleGame::kTurnStops: return ex::kStopHeard;
    case SingleGame::kTurnPrivilege: return ex::kPrivilegeHeard;
    default: return ex::kPassHeard;
  }
}

}  // namespace

AdhocGame::AdhocGame(App* app, std::unique_ptr<KoikoiLink> link)
    : SingleGame(TakeLobbyRules(app)), link_(std::move(link)), remote_(*this), host_(app->netOwnIndex == 0) {
  platform::logf("koikoi: network game %s rules %d characters %d %d", host_ ? "host" : "client",
                 app->netRuleWord & 0xFF, options_.playerChara, options_.enemyChara);
  // The other's portrait carries its nickname (seven UTF-16 units at most, as the lobby kept it).
  uint16_t units[8] = {};
  std::copy_n(reinterpret_cast<const uint8_t*>(app->netName[1]), 14, reinterpret_cast<uint8_t*>(units));
  Utf16ToSjis(nicknameText_, sizeof nicknameText_, units);
  nickname_.SetText(font_, nicknameText_, 24);
  nickname_.SetBox({385, 85, 60, 20});
  nickname_.SetPercent(90);
  opponentLabel_ = &nickname_;
  // The host says hello; the client's record stays empty until its first step.
  if (host_) Write(ex::kHello);
  else link_->Send(own_.data());
  // A round count of 3 names no match length: such rules can only come from a broken room.
  if (options_.gameCount == 3) Fail("rules " + std::to_string(app->netRuleWord & 0xFF));
}

AdhocGame::~AdhocGame() = default;

void AdhocGame::Write(int code, std::initializer_list<std::pair<int, int>> payload) {
  own_[ex::kCode] = uint8_t(code);
  for (const auto& [offset, value] : payload) own_[size_t(offset)] = uint8_t(value);
  link_->Send(own_.data());
}

// ---- The dealer draw: the host's three cards, the host's pick, then the client's -----------------

void AdhocGame::ChooseDealer() {
  if (!host_) return TakeDrawCards();
  if (!dealerDraw_) {
    SingleGame::ChooseDealer();
    pickFixed_ = false;
    Write(ex::kDrawCardsSent, {{ex::kPick, ex::kNoPick},
                               {ex::kDrawCards, dealerDraw_->Card(0)->card},
                               {ex::kDrawCards + 1, dealerDraw_->Card(1)->card},
                               {ex::kDrawCards + 2, dealerDraw_->Card(2)->card}});
  }
  flow_ = kStart;
  if (OtherCode() != ex::kDrawCardsTaken) return;
  Write(ex::kDrawCardsTaken);
  flow_ = kDealerDraw;
}

void AdhocGame::TakeDrawCards() {
  if (!dealerDraw_ && OtherCode() == ex::kDrawCardsSent) {
    TFuda* cards[3] = {};
    for (int i = 0; i < 3; ++i) {
      const int number = OtherByte(ex::kDrawCards + i);
      cards[i] = CardByNumber(number);
      for (int j = 0; j < i && cards[i]; ++j)
        if (cards[j]->month == cards[i]->month) cards[i] = nullptr;
      if (!cards[i]) return Fail("dealer-draw card " + std::to_string(number));
    }
    dealerDraw_ = std::make_unique<SelectParentDialog>(app_, font_);
    dealerDraw_->Reset(cards);
    pickFixed_ = false;
    Write(ex::kDrawCardsTaken);
  }
  if (dealerDraw_ && OtherCode() >= ex::kDrawCardsTaken) flow_ = kDealerDraw;
}

void AdhocGame::WaitForDealer() {
  dealerDraw_->UpdateNet(host_);
  if (!dealerDraw_->PicksOpen()) return;
  pick_ = 0;
  if (host_) dealerDraw_->SetPick(true, pick_);
  flow_ = kHostPicking;
}

void AdhocGame::HostPicks() {
  if (host_) {
    if (!pickFixed_) {
      if (PressedOrRepeat(Pad::kLeft) || PressedOrRepeat(Pad::kRight)) {
        pick_ = (pick_ + (PressedOrRepeat(Pad::kLeft) ? 2 : 1)) % 3;
        dealerDraw_->SetPick(true, pick_);
        app_->PlaySe(SelectParentDialog::kEffectCursor);
      } else if (Pressed(Pad::kCircle)) {
        app_->PlaySe(SelectParentDialog::kEffectDecide);
        dealerDraw_->Reveal(pick_);
        pickFixed_ = true;
        Write(ex::kHostPick, {{ex::kPick, pick_}});
      }
    }
    if (!pickFixed_ || OtherCode() != ex::kHostPick) return;
    Write(ex::kClientPick);
  } else {
    if (OtherCode() != ex::kHostPick) return;
    const int hostPick = OtherByte(ex::kPick);
    if (hostPick > 2) return Fail("host's pick " + std::to_string(hostPick));
    dealerDraw_->SetPick(true, hostPick);
    dealerDraw_->Reveal(hostPick);
    pick_ = (hostPick + 1) % 3;
    dealerDraw_->SetPick(false, pick_);
    Write(ex::kHostPick);
  }
  pickFixed_ = false;
  dealerDraw_->SetNetStep(SelectParentDialog::kGuestPicks);
  flow_ = kClientPicking;
}

void AdhocGame::ClientPicks() {
  const int hostPick = dealerDraw_->Pick(true);
  if (host_) {
    if (OtherCode() != ex::kClientPick) return;
    const int clientPick = OtherByte(ex::kPick);
    if (clientPick > 2 || clientPick == hostPick) return Fail("client's pick " + std::to_string(clientPick));
    dealerDraw_->SetPick(false, clientPick);
    dealerDraw_->Reveal(clientPick);
    Write(ex::kClientPick);
  } else {
    if (OtherCode() != ex::kClientPick) return;
    if (PressedOrRepeat(Pad::kLeft) || PressedOrRepeat(Pad::kRight)) {
      const int step = PressedOrRepeat(Pad::kLeft) ? 2 : 1;
      pick_ = (pick_ + step) % 3;
      if (pick_ == hostPick) pick_ = (pick_ + step) % 3;
      dealerDraw_->SetPick(false, pick_);
      app_->PlaySe(SelectParentDialog::kEffectCursor);
      return;
    }
    if (!Pressed(Pad::kCircle)) return;
    app_->PlaySe(SelectParentDialog::kEffectDecide);
    dealerDraw_->Reveal(pick_);
    Write(ex::kClientPick, {{ex::kPick, pick_}});
  }
  dealerDraw_->SetNetStep(SelectParentDialog::kNetReveal);
  flow_ = kDrawRevealed;
}

// Both consoles show the result before the deal: the host asks, the client answers.
void AdhocGame::DrawRevealed() {
  dealerDraw_->UpdateNet(host_);
  if (!dealerDraw_->Done()) return;
  if (host_) {
    Write(ex::kDrawShown);
    if (OtherCode() != ex::kDrawShown) return;
  } else {
    if (OtherCode() == ex::kDrawShown) Write(ex::kDrawShown);
    if (OtherCode() < ex::kDeal) return;
  }
  humanSeat_ = dealerDraw_->PlayerIsDealer() ? 0 : 1;
  platform::logf("koikoi: dealer draw host %d client %d: %s deals", dealerDraw_->Pick(true), dealerDraw_->Pick(false),
                 humanSeat_ == 0 ? "human" : "computer");
  dealerDraw_.reset();
  flow_ = kDeal;
}

// ---- The deal: the host's, rebuilt by the client ------------------------------------------------

bool AdhocGame::DealRound() {
  if (!host_) {
    flow_ = kDealAwaited;
    return false;
  }
  SingleGame::DealRound();
  ExchangeRecord deal = own_;
  for (int i = 0; i < 2 * kHandCards; ++i) deal[size_t(ex::kHand0 + i)] = uint8_t(dealOrder_[size_t(i)]->card);
  for (int i = 0; i < kFieldCards; ++i)
    deal[size_t(ex::kFieldCards + i)] = uint8_t(dealOrder_[size_t(2 * kHandCards + i)]->card);
  deal[ex::kCode] = ex::kDeal;
  own_ = deal;
  link_->Send(own_.data());
  LayOutDeal();
  flow_ = kDealRebuilt;
  return false;
}

void AdhocGame::RebuildDeal() {
  if (host_) {
    if (OtherCode() != ex::kDealRebuilt) return;
    Write(ex::kDealRebuilt);
    flow_ = kDealShow;
    return;
  }
  if (own_[ex::kCode] != ex::kDealRebuilt && OtherCode() == ex::kDeal) {
    uint8_t numbers[2 * kHandCards + kFieldCards];
    std::copy_n(other_.begin() + ex::kHand0, 2 * kHandCards, numbers);
    std::copy_n(other_.begin() + ex::kFieldCards, kFieldCards, numbers + 2 * kHandCards);
    if (!DealFrom(numbers, &dealOrder_)) return Fail("a deal of cards not in the deck");
    LayOutDeal();
    Write(ex::kDealRebuilt);
    flow_ = kDealRebuilt;
  }
  if (own_[ex::kCode] == ex::kDealRebuilt && OtherCode() > ex::kDeal) flow_ = kDealShow;
}

// Only the host can be dealt three of a month (it deals the client's hand again): both consoles
// show the notice, the host's cards face up on the host alone.
void AdhocGame::HandThree() {
  if (HasThreeOfMonth(hands[humanSeat_])) return SingleGame::HandThree();
  if (HasThreeOfMonth(hands[1 - humanSeat_])) {
    ShowPanel(kHandThreePanel);
    flow_ = kHandThreeNotice;
    return;
  }
  redealRequested_ = false;
  StartPlay();
}

void AdhocGame::RedealConfirmed() {
  if (host_) Write(ex::kRedeal);
  flow_ = kRedealAgreed;
}

// ---- The turns ------------------------------------------------------------------------------------

void AdhocGame::RemoteSeat::Select(Pad&, App&) {
  done = 0;
  cancel = 0;
  if (mode != kPlayCard) {
    // The field choice came with the card.
    if (game_.playedChoice_ > 1) return game_.Fail("field choice " + std::to_string(game_.playedChoice_));
    result = game_.playedChoice_;
    done = 1;
    return;
  }
  if (game_.OtherCode() != ex::kPlayed) return;
  const int index = game_.OtherByte(ex::kPlayIndex);
  if (index >= count) return game_.Fail("hand index " + std::to_string(index));
  result = index;
  game_.playedChoice_ = game_.OtherByte(ex::kPlayChoice);
  game_.Write(game_.host_ ? ex::kPlayedTaken : ex::kReadyToDraw);
  done = 1;
}

void AdhocGame::PlayedChosen(int index, int choice) {
  if (HumansTurn()) Write(ex::kPlayed, {{ex::kPlayIndex, index}, {ex::kPlayChoice, choice}});
}

void AdhocGame::DrawnChosen(int choice) {
  if (HumansTurn()) Write(ex::kDrawnPlaced, {{ex::kPlayChoice, choice}});
}

// The host draws once the client has the played card; the client takes the host's card.
bool AdhocGame::NextDrawn(TFuda*& card) {
  if (host_) {
    if (OtherCode() != ex::kReadyToDraw) return false;
    SingleGame::NextDrawn(card);
    Write(ex::kDrawn, {{ex::kDrawnCard, card ? card->card : ex::kNoChoice}});
    return true;
  }
  if (OtherCode() == ex::kPlayed || OtherCode() == ex::kPlayedTaken) Write(ex::kReadyToDraw);
  if (OtherCode() != ex::kDrawn) return false;
  const int number = OtherByte(ex::kDrawnCard);
  card = Deck::TakeCard(deck, number);
  if (!card && !deck.empty()) {
    Fail("drawn card " + std::to_string(number) + " not in the deck");
    return false;
  }
  Write(ex::kDrawn);
  return true;
}

// The waits in front of the flow's states: the other console's answer holds each.
bool AdhocGame::Handshake() {
  switch (flow_) {
    case kDrawShow:  // the host shows its drawn card once the client has it
      return !host_ || OtherCode() == ex::kDrawn || OtherCode() == ex::kDrawnPlaced;
    case kDrawn:  // the other player's drawn card lands where it chose
      if (HumansTurn()) return true;
      if (OtherCode() != ex::kDrawnPlaced) return false;
      playedChoice_ = OtherByte(ex::kPlayChoice);
      Write(ex::kDrawnPlaced);
      return true;
    case kDetect:
      if (HumansTurn()) return OtherCode() == ex::kDrawnPlaced;
      if (OtherCode() != ex::kTurnOver) return false;
      turnEnd_ = OtherByte(ex::kTurnEnd);
      if (turnEnd_ < kTurnKoikoi || turnEnd_ > kTurnPasses) {
        Fail("turn end " + std::to_string(turnEnd_));
        return false;
      }
      Write(AnswerTo(turnEnd_));
      return true;
    case kNextPlayer:
      if (!HumansTurn()) return OtherCode() == ex::kNextPlayer;
      Write(ex::kNextPlayer);
      return true;
    case kRoundOver:  // both show the result before either confirms it
      if (host_) {
        if (own_[ex::kCode] != ex::kRoundShown) Write(ex::kRoundShown);
        return OtherCode() == ex::kRoundShown || OtherCode() == ex::kRoundConfirmed;
      }
      if (OtherCode() != ex::kRoundShown && OtherCode() != ex::kRoundConfirmed) return false;
      if (own_[ex::kCode] != ex::kRoundShown) Write(ex::kRoundShown);
      return true;
    case kNextRoundA: return OtherCode() == ex::kNextRound || OtherCode() == ex::kDeal;
    case kMatchOver:
      if (OtherCode() == ex::kMatchOver) LeaveLink();
      return true;
    default: return true;
  }
}

void AdhocGame::TurnEnded(int end) {
  turnEnd_ = end;
  if (end == kTurnKoikoi) panel_ = kNoPanel;
  if (end == kTurnStops) Expressions(1, 2);
  Write(ex::kTurnOver, {{ex::kTurnEnd, end}});
  flow_ = kTurnEndAwaited;
}

int AdhocGame::OpponentAnswer() {
  if (turnEnd_ == kTurnKoikoi || turnEnd_ == kTurnStops) return turnEnd_ == kTurnKoikoi ? 1 : 0;
  Fail("turn end " + std::to_string(turnEnd_) + " after a yaku");
  return -1;
}

void AdhocGame::RoundConfirmed() {
  Write(ex::kRoundConfirmed);
  flow_ = kRoundAgreed;
}

void AdhocGame::NetworkFlow() {
  switch (flow_) {
    case kHostPicking: HostPicks(); break;
    case kClientPicking: ClientPicks(); break;
    case kDrawRevealed: DrawRevealed(); break;
    case kDealAwaited:
      if (OtherCode() == ex::kDeal) flow_ = kDealRebuilt;
      break;
    case kDealRebuilt: RebuildDeal(); break;
    case kRedealAgreed:
      if (OtherCode() != ex::kRedeal) break;
      if (!host_) Write(ex::kRedeal);
      flow_ = kDeal;
      break;
    case kReadyToPlay:
      if (own_[ex::kCode] != ex::kReady) Write(ex::kReady);
      if (OtherCode() == ex::kReady || OtherCode() == ex::kPlayed) BeginTurn();
      break;
    case kTurnEndAwaited:
      // The host answers a round ended by the dealer's privilege and shows the result in one
      // frame: its round-shown code stands for the answer then.
      if (OtherCode() == AnswerTo(turnEnd_) || (turnEnd_ == kTurnPrivilege && OtherCode() == ex::kRoundShown))
        EndTurn(turnEnd_);
      break;
    case kRoundAgreed: {
      const int code = OtherCode();
      if (code != ex::kRoundConfirmed && code != ex::kMatchOver && code != ex::kNextRound) break;
      RoundOver();
      if (flow_ != kMatchOver) {
        Write(ex::kNextRound);
        break;
      }
      matchDone_ = true;
      if (step_ == 3) SingleGame::SetStep(2);
      link_->SetControlFlag(0);
      Write(ex::kMatchOver);
      break;
    }
    case kQuitting: {
      if (own_[ex::kCode] != ex::kLeaving) Write(ex::kLeaving);
      link_->SetControlFlag(0);
      if (!LinkGone() && OtherCode() != ex::kLeaveHeard && !link_->IsMemberLost(1 - link_->GetLocalIndex())) break;
      LeaveLink();
      flow_ = kLeaveAwaited;
      break;
    }
    case kOtherQuit:
      if (BehindDialog()) break;
      matchEnd_.Update();
      if (!matchEnd_.Done()) break;
      flow_ = kLeaveAwaited;
      break;
    default: break;
  }
}

// Both consoles know the result: the network is left, then the scene fades out.
void AdhocGame::MatchOver() {
  link_->SetControlFlag(0);
  LeaveLink();
  flow_ = kLeaveAwaited;
}

bool AdhocGame::LinkGone() const {
  const int state = link_->GetState();
  return state == KoikoiLink::kLost || state == KoikoiLink::kLeaving || state == KoikoiLink::kLeft;
}

// A failed link stays failed until it is left: only a leave already under way is not repeated.
void AdhocGame::LeaveLink() {
  const int state = link_->GetState();
  if (state != KoikoiLink::kLeaving && state != KoikoiLink::kLeft) link_->Leave();
}

void AdhocGame::SetStep(int step) {
  if (step != 4 || matchDone_) return SingleGame::SetStep(step);
  // The game goes on behind the closing dialog until the other console has the message.
  SingleGame::SetStep(2);
  matchDone_ = true;
  flow_ = kQuitting;
}

void AdhocGame::OtherQuit() {
  platform::logf("koikoi: the other player quit");
  matchDone_ = true;
  Write(ex::kLeaveHeard);
  link_->SetControlFlag(0);
  link_->Leave();
  SingleGame::SetStep(2);
  matchEnd_.Open(totals_[0] - totals_[1], totals_[0], app_->GetTotalScore());
  matchEnd_.SetPage(GameEndDialog::kOpponentEnded);
  flow_ = kOtherQuit;
}

// ---- The end of a frame: the exchange and what can go wrong -----------------------------------

void AdhocGame::Fail(const std::string& why) {
  platform::logf("koikoi: network error: %s", why.c_str());
  errorShown_ = true;
  flow_ = kNetError;
  step_ = 2;
  link_->SetControlFlag(0);
  link_->Leave();
  message_.ShowText(kErrorText, MsgDialog::kText, 0);
}

void AdhocGame::EndOfFrame() {
  app_->EndFrame();
  app_->SetListOpen(0);
  link_->Update();
  if (flow_ == kLeaving) return;
  if (flow_ == kLeaveAwaited) {
    if (link_->GetState() != KoikoiLink::kLeft) return;
    StartFadeOut();
    flow_ = kLeaving;
    return;
  }
  if (errorShown_) {
    message_.Update(1);
    if (message_.GetStatus() != 0) return;
    errorShown_ = false;
    StartFadeOut();
    flow_ = kLeaving;
    return;
  }
  // No exchange while the scene fades in or out.
  if (step_ < 2 || step_ == 4) return;
  const int state = link_->GetState();
  if (state == KoikoiLink::kLeaving || state == KoikoiLink::kLeft) return;
  if (state == KoikoiLink::kLost) {
    if (matchDone_) return;
    // The client has no message of its own for a lost host: it leaves for the title.
    platform::logf("koikoi: network lost");
    link_->Leave();
    flow_ = kLeaveAwaited;
    return;
  }
  if (link_->IsBusy()) return;
  Exchange();
}

void AdhocGame::Exchange() {
  link_->Sync();
  // The own record goes out again each frame: the other console reads whichever copy reaches it.
  link_->Send(own_.data());
  const uint8_t* other = link_->GetMember(1 - link_->GetLocalIndex());
  if (other) std::copy_n(other, ex::kBytes, other_.begin());
  if (matchDone_) return;
  if (OtherCode() == ex::kLeaving) return OtherQuit();
  if (OtherCode() > ex::kLastCode) return Fail("code " + std::to_string(OtherCode()));
  if (host_ && link_->IsMemberLost(1)) Fail("the other console is gone");
}
