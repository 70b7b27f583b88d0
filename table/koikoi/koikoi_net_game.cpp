#include "table/koikoi/koikoi_net_game.h"

#include "platform/kernel/log.h"
#include "table/engine/koikoi_app.h"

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

}  // namespace

AdhocGame::AdhocGame(App* app, std::unique_ptr<KoikoiLink> link)
    : SingleGame(TakeLobbyRules(app)), link_(std::move(link)), remote_(channel_), host_(app->netOwnIndex == 0) {
  platform::logf("koikoi: network game %s rules %d characters %d %d", host_ ? "host" : "client",
                 app->netRuleWord & 0xFF, options_.playerChara, options_.enemyChara);
  // A round count of 3 names no match length: such rules can only come from a broken room.
  if (options_.gameCount == 3) channel_.Break("rules " + std::to_string(app->netRuleWord & 0xFF));
}

AdhocGame::~AdhocGame() = default;

void AdhocGame::Post(int code, std::initializer_list<std::pair<int, int>> payload) {
  MessageChannel::Record message{};
  message[ex::kCode] = uint8_t(code);
  for (const auto& [offset, value] : payload) message[size_t(offset)] = uint8_t(value);
  channel_.Post(message);
}

// ---- The host's draws and the other console's choices -----------------------------------------

void AdhocGame::ChooseDealer() {
  if (host_) {
    SingleGame::ChooseDealer();
    return;
  }
  redealRequested_ = false;
  flow_ = kDealerDraw;
}

void AdhocGame::WaitForDealer() {
  if (host_) {
    SingleGame::WaitForDealer();
    if (flow_ == kDeal) Post(ex::kDealer, {{ex::kPick, humanSeat_}});
    return;
  }
  const uint8_t* message = channel_.Peek(ex::kDealer);
  if (!message) return;
  if (message[ex::kPick] > 1) return channel_.Break("dealer " + std::to_string(message[ex::kPick]));
  // The byte names the seat the host plays: the client has the other.
  humanSeat_ = 1 - message[ex::kPick];
  channel_.Pop();
  flow_ = kDeal;
}

bool AdhocGame::DealRound() {
  if (host_) {
    SingleGame::DealRound();
    MessageChannel::Record message{};
    message[ex::kCode] = ex::kDeal;
    for (int i = 0; i < 2 * kHandCards; ++i) message[size_t(ex::kHand0 + i)] = uint8_t(dealOrder_[size_t(i)]->card);
    for (int i = 0; i < kFieldCards; ++i)
      message[size_t(ex::kFieldCards + i)] = uint8_t(dealOrder_[size_t(2 * kHandCards + i)]->card);
    channel_.Post(message);
    return true;
  }
  const uint8_t* message = channel_.Peek(ex::kDeal);
  if (!message) return false;
  uint8_t numbers[2 * kHandCards + kFieldCards];
  std::copy(message + ex::kHand0, message + ex::kHand0 + 2 * kHandCards, numbers);
  std::copy(message + ex::kFieldCards, message + ex::kFieldCards + kFieldCards, numbers + 2 * kHandCards);
  channel_.Pop();
  if (DealFrom(numbers, &dealOrder_)) return true;
  channel_.Break("a deal of cards not in the deck");
  return false;
}

void AdhocGame::HandThree() {
  if (host_) {
    SingleGame::HandThree();
    if (flow_ != kHandThreeNotice) Post(ex::kReady);
    return;
  }
  // Only the host is ever shown three of a month: it deals again silently when the client has them.
  const uint8_t* message = channel_.PeekAny();
  if (!message) return;
  const int code = message[ex::kCode];
  if (code != ex::kRedeal && code != ex::kReady) return channel_.Break("code " + std::to_string(code) + " after a deal");
  channel_.Pop();
  if (code == ex::kRedeal) {
    flow_ = kDeal;
    return;
  }
  redealRequested_ = false;
  BeginTurn();
}

void AdhocGame::RedealConfirmed() { Post(ex::kRedeal); }

bool AdhocGame::NextDrawn(TFuda*& card) {
  if (host_) {
    SingleGame::NextDrawn(card);
    Post(ex::kDrawn, {{ex::kDrawnCard, card ? card->card : ex::kNoChoice}});
    return true;
  }
  const uint8_t* message = channel_.Peek(ex::kDrawn);
  if (!message) return false;
  const int number = message[ex::kDrawnCard];
  channel_.Pop();
  card = number == ex::kNoChoice && deck.empty() ? nullptr : Deck::TakeCard(deck, number);
  if (card || deck.empty()) return true;
  channel_.Break("drawn card " + std::to_string(number) + " not in the deck");
  return false;
}

// The local player's choices go out; the other's, read by its seat, are done with.
void AdhocGame::PlayedChosen(int index, int choice) {
  if (current == humanSeat_) Post(ex::kPlayed, {{ex::kPlayIndex, index}, {ex::kPlayChoice, choice}});
  else channel_.Pop();
}

void AdhocGame::DrawnChosen(int choice) {
  if (current == humanSeat_) Post(ex::kDrawnPlaced, {{ex::kPlayChoice, choice}});
  else channel_.Pop();
}

void AdhocGame::KoikoiAnswered(bool goesOn) { Post(ex::kTurnOver, {{ex::kTurnEnd, goesOn ? ex::kKoikoi : ex::kStop}}); }

int AdhocGame::OpponentAnswer() {
  const uint8_t* message = channel_.Peek(ex::kTurnOver);
  if (!message) return -1;
  const int answer = message[ex::kTurnEnd];
  if (answer != ex::kKoikoi && answer != ex::kStop) {
    channel_.Break("turn end " + std::to_string(answer));
    return -1;
  }
  channel_.Pop();
  return answer == ex::kKoikoi ? 1 : 0;
}

void AdhocGame::RemoteSeat::Select(Pad&, App&) {
  done = 0;
  cancel = 0;
  const uint8_t* message = channel_.Peek(mode == kChooseDrawnMatch ? ex::kDrawnPlaced : ex::kPlayed);
  if (!message) return;
  const int value = mode == kPlayCard ? message[ex::kPlayIndex] : message[ex::kPlayChoice];
  if (value >= count) return channel_.Break((mode == kPlayCard ? "hand index " : "choice ") + std::to_string(value));
  result = value;
  done = 1;
}

// Both consoles know the result before either leaves: the other's end of the match must have
// arrived and ours been taken, unless the link is already gone.
void AdhocGame::MatchOver() {
  const bool gone = LinkGone();
  if (!gone && (!channel_.Peek(ex::kMatchOver) || !channel_.Idle())) return;
  link_->SetControlFlag(0);
  if (!gone) link_->Leave();
  StartFadeOut();
  flow_ = kLeaving;
}

bool AdhocGame::LinkGone() const {
  const int state = link_->GetState();
  return state == KoikoiLink::kLost || state == KoikoiLink::kLeaving || state == KoikoiLink::kLeft;
}

void AdhocGame::SetStep(int step) {
  if (step != 4 || matchDone_) return SingleGame::SetStep(step);
  // The game goes on behind the closing dialog until the other console has taken the message.
  SingleGame::SetStep(2);
  Post(ex::kLeaving);
  matchDone_ = true;
  flow_ = kQuitting;
}

void AdhocGame::NetworkFlow() {
  switch (flow_) {
    case kQuitting:
      if (!LinkGone() && !channel_.Idle() && !link_->IsMemberLost(1 - link_->GetLocalIndex())) return;
      link_->SetControlFlag(0);
      if (!LinkGone()) link_->Leave();
      StartFadeOut();
      flow_ = kLeaving;
      break;
    case kOtherQuit:
      matchEnd_.Update();
      if (!matchEnd_.Done()) return;
      StartFadeOut();
      flow_ = kLeaving;
      break;
    default: break;
  }
}

void AdhocGame::OtherQuit() {
  platform::logf("koikoi: the other player quit");
  matchDone_ = true;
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
  if (errorShown_) {
    message_.Update(1);
    if (message_.GetStatus() != 0) return;
    errorShown_ = false;
    StartFadeOut();
    return;
  }
  if (flow_ == kLeaving || step_ >= 4) return;
  const int state = link_->GetState();
  if (state == KoikoiLink::kLeaving || state == KoikoiLink::kLeft) return;
  if (state == KoikoiLink::kLost) {
    if (matchDone_) return;
    // The client has no message of its own for a lost host: it leaves for the title.
    platform::logf("koikoi: network lost");
    link_->Leave();
    StartFadeOut();
    return;
  }
  if (link_->IsBusy()) return;
  Exchange();
}

void AdhocGame::Exchange() {
  link_->Sync();
  MessageChannel::Record own;
  channel_.Exchange(link_->GetMember(1 - link_->GetLocalIndex()), own);
  link_->Send(own.data());
  if (flow_ == kMatchOver && !matchDone_) {
    matchDone_ = true;
    Post(ex::kMatchOver);
  }
  if (!matchDone_ && channel_.Holds(ex::kLeaving)) return OtherQuit();
  if (channel_.Broken()) return Fail("broken record: " + channel_.Fault());
  if (host_ && !matchDone_ && link_->IsMemberLost(1)) Fail("the other console is gone");
}
