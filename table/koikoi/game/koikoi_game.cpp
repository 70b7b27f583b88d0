/*
 * Runs a match of koi-koi on two nested state machines. Update switches on step_ (fade in, play,
 * pause, fade out, help, leave) and, while playing, calls HandleInput, which hands each pass to a
 * dialog or to Flow; Flow switches on flow_ from the dealer draw through each turn to the final
 * score. Hands, piles and yaku records are indexed by seat, where seat 0 is the dealer, but
 * portraits_ and totals_ by person, where 0 is the human; humanSeat_ links the two. Cards taken in
 * a turn wait in played_, playedMatch_, drawn_ and drawnMatch_ until Capture moves them to the
 * piles.
 */
#include "table/koikoi/game/koikoi_game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kernel/display.h"
#include "platform/kernel/log.h"
#include "platform/system/rtc.h"
#include "table/engine/app/koikoi_app.h"
#include "table/engine/system/random_below.h"
#include "table/koikoi/game/koikoi_texts.h"

namespace {

// "n n n ..." of a list's card numbers, for the log.
std::string CardNumbers(const FudaList& list) {
  std::string text;
  for (const TFuda* c : list) text += (text.empty() ? "" : " ") + std::to_string(c->card);
  return text;
}

// Gives -1 for null, which is how a card laid on the field or a missing match appears in the
// turn's log line.
int CardNumber(const TFuda* c) { return c ? c->card : -1; }

constexpr uint32_t kHumanColour = 0xFFA95797, kComputerColour = 0xFFDC9134, kWhite = 0xFFFFFFFF;
constexpr int kPileMaxCards = 24;

}  // namespace

// Linear interpolation in whole pixels: `left` equal to `total` gives the start, 0 gives the end.
// From 100 to 130 with total 10 and left 4, x is 100 + 6 * 30 / 10 = 118. Multiplying before
// dividing keeps short distances from rounding to nothing.
void CardFlight::Position(int left, int total) {
  x = startX + (total - left) * (endX - startX) / total;
  y = startY + (total - left) * (endY - startY) / total;
}

SingleGame::SingleGame(App* app)
    : PlayTable(&cardSheet_), app_(app), options_(RuleOptions::Load(*app)), font_(0),
      matchEnd_(app, font_, options_.quickGame != 0), pause_(app, this, font_), pad_(app->GetPad()),
      roundPanel_(app, this, font_), help_(app, this), rules_(app, font_) {
  fade_.SetColor(0xFF000000);
  portraits_[0].Setup(app->GetPackage(), options_.playerChara, kHumanColour);
  portraits_[1].Setup(app->GetPackage(), options_.enemyChara, kComputerColour);
  npc_.weights.Setup(options_.enemyChara);
  // The character names share one box, since only the one opponentLabel_ points to is the
  // opponent's. The label points into names_, so that array must stay in place.
  for (int i = 0; i < koikoi_texts::kCharacters; ++i) {
    names_[i].SetText(font_, koikoi_texts::kNames[i], 24);
    names_[i].SetBox({385, 85, 60, 20});
    names_[i].SetPercent(90);
  }
  opponentLabel_ = &names_[portraits_[1].GetCharacter()];
  you_.SetText(font_, koikoi_texts::kYou, 24);
  you_.SetBox({385, 152, 60, 20});
  you_.SetPercent(90);
}

SingleGame::~SingleGame() = default;

void SingleGame::Load() {
  Package& package = app_->GetPackage();
  table_.Load(package, "private/image/game.gim");
  numbers_.Load(package, "private/image/NumTexture.gim");
  cardSheet_.Load(package, "private/image/Cards.gim");
  pause_.Load();
  matchEnd_.Load();
  roundPanel_.Load();
  help_.Load();
  rules_.Load();
  // The sound manager can be null, so each use in this code tests it first.
  if (SoundManager* sound = app_->GetSoundManager())
    sound->GetPlayer(0)->LoadBank(package, "private/sound/bgm03.tnd");
  pad_.Clear();
  for (int b : {Pad::kUp, Pad::kDown, Pad::kLeft, Pad::kRight}) {
    pad_[b].SetRepeatDelay(30);
    pad_[b].SetRepeatInterval(6);
  }
  switches = options_.Switches();
  roundCount_ = options_.Rounds();
  // gameCount comes from the loaded options; the clamp keeps the index within 0 to 2 whatever was
  // stored.
  const int length = std::clamp(options_.gameCount, 0, 2);
  matchLength_.SetText(font_, koikoi_texts::kMatchLengths[length], 24);
  matchLength_.SetBox({388, 248, 83, 14});
  matchLength_.SetAlign(1);
  matchLength_.SetPercent(65);
  for (int r = 0; r < roundCount_; ++r) {
    roundNames_[r].SetText(font_, koikoi_texts::kRounds[r], 24);
    roundNames_[r].SetBox({388, 226, 83, 16});
    roundNames_[r].SetAlign(1);
    roundNames_[r].SetPercent(77);
  }
  digits_.SetText(font_, OptionTextSet::kDigits, 24);
  unit_.SetText(font_, koikoi_texts::kMonUnit, 24);
  unit_.SetPercent(70);
  cardUnit_.SetText(font_, koikoi_texts::kCardUnit, 24);
  cardUnit_.SetPercent(45);
}

// ---- The step machine ------------------------------------------------------------------------

void SingleGame::Update() {
  switch (step_) {
    case 0:
      // Falls through so that the first frame is already drawn and steps the fade, with no blank
      // frame between.
      fade_.Start(kFadeFrames);
      step_ = 1;
      [[fallthrough]];
    case 1:
      Draw();
      // Step returns false once the fade has finished; only then do play and the music begin.
      if (!fade_.Step(1)) {
        step_ = 2;
        if (SoundManager* sound = app_->GetSoundManager()) sound->GetPlayer(0)->Play(0, 0);
      }
      break;
    case 2: {
      int before;
      // Repeats until a pass leaves flow_ unchanged, so states that need no waiting run in one
      // frame, such as kCapture, kRain and kDetect. The step_ test ends the loop when a pass opens
      // a dialog or starts the fade out.
      do {
        before = flow_;
        HandleInput();
      } while (flow_ != before && step_ == 2);
      Draw();
      // The save is advanced after the drawn frame has been ended and the list marked closed, so
      // keep these three calls in this order.
      if (flow_ == kSaving) {
        app_->EndFrame();
        app_->SetListOpen(0);
        app_->GetSaveHiScore()->Update();
      }
      break;
    }
    case 3:
      if (FlowsBehindDialogs()) FlowBehindDialog();
      pause_.Update();
      Draw();
      pause_.Draw();
      break;
    case 4:
      Draw();
      // The fade's end only sets step 6; the next Update takes the default branch, which stops the
      // sound, changes the app's state and returns without EndOfFrame.
      if (!fade_.Step(0)) step_ = 6;
      break;
    case 5:
      if (FlowsBehindDialogs()) FlowBehindDialog();
      help_.Update();
      help_.Draw();
      break;
    default:
      if (SoundManager* sound = app_->GetSoundManager()) sound->StopAll();
      platform::logf("koikoi %d: back to the title", sceDisplayGetVcount());
      app_->SetState(App::kMatchEnded);
      return;
  }
  EndOfFrame();
}

void SingleGame::HandleInput() {
  pad_.Read();
  const bool rulesOpen = RulesOpen();
  // The pause menu cannot open over the rules, but SELECT below is not held back by them. Both
  // return at once, so the flow does not advance in the pass that opens a dialog.
  if (!rulesOpen && PauseAllowed() && Pressed(Pad::kStart)) {
    app_->PlaySe(kSeDialog);
    step_ = 3;
    pause_.Reset();
    return;
  }
  if (flow_ != kSaving && Pressed(Pad::kSelect)) {
    app_->PlaySe(kSeDialog);
    step_ = 5;
    help_.Reset();
    return;
  }
  if (!rulesOpen) {
    // While the rules are closed the flow runs, unless SQUARE opens them. At kStart and kSaving
    // SQUARE is ignored, so neither state can be held up by the dialog.
    if (flow_ == kStart || flow_ == kSaving || !Pressed(Pad::kSquare)) {
      Flow();
      return;
    }
    app_->PlaySe(kSeDialog);
    int32_t values[RuleOptions::kRules];
    for (int row = 0; row < RuleOptions::kRules; ++row) values[row] = options_.Rule(row);
    rules_.Open(values);
    // From here the passes go to rules_.Update instead of Flow, starting with this one, until the
    // dialog is done and the state is set back to 1.
    ruleDialogState_ = flow_;
  }
  rules_.Update();
  if (rules_.Done()) ruleDialogState_ = 1;
}

void SingleGame::SetStep(int step) {
  // Leaving has to go through StartFadeOut, which starts the fade that step 4 waits for; the other
  // steps need no preparation.
  if (step == 4) StartFadeOut();
  else step_ = step;
  pad_.Read();
}

// Behind a dialog the pad is the dialog's.
bool SingleGame::Pressed(int button) const { return !behindDialog_ && pad_[button].IsPressed(); }
bool SingleGame::PressedOrRepeat(int button) const { return Pressed(button) || (!behindDialog_ && pad_[button].IsRepeat()); }

void SingleGame::Choose(TPlayerBase& player) {
  if (behindDialog_ && &player == &human_) {
    // Clearing both flags keeps an earlier choice from being taken again by the states that test
    // them after this call. The computer's seat still selects.
    player.done = player.cancel = 0;
    return;
  }
  player.Select(pad_, *app_);
}

// The flow's passes while a dialog is open, its own choices waiting: the other console is still
// answered.
void SingleGame::FlowBehindDialog() {
  behindDialog_ = true;
  const int step = step_;
  int before;
  do {
    // The same chaining as in Update, without HandleInput, so no dialog can open over the open
    // one. It stops if the flow itself changes step_, as StartFadeOut does.
    before = flow_;
    Flow();
  } while (flow_ != before && step_ == step);
  behindDialog_ = false;
}

// Takes the human's expression first whatever the seats are. The callers use 0 between turns, 1
// for the winner and 2 for the loser; 3 is set directly on the side about to choose.
void SingleGame::Expressions(int human, int computer) {
  portraits_[0].SetDirection(human);
  portraits_[1].SetDirection(computer);
}

// ---- The flow --------------------------------------------------------------------------------

void SingleGame::Flow() {
  // A call runs at most one state, and none while Handshake returns false; the callers' loops do
  // the chaining.
  if (!Handshake()) return;
  switch (flow_) {
    case kStart: ChooseDealer(); break;
    case kDealerDraw: WaitForDealer(); break;
    case kDeal: Deal(); break;
    case kDealShow: DealShow(); break;
    case kHandThree: HandThree(); break;
    case kHandThreeNotice:
      if (Pressed(Pad::kCircle)) {
        app_->PlaySe(kSeDecide);
        panel_ = kNoPanel;
        // Must be set before the flow reaches kDeal, where DealRound passes it to NeedsRedeal.
        redealRequested_ = true;
        flow_ = kDeal;
        RedealConfirmed();
      }
      break;
    case kTurn: TurnInput(); break;
    case kPlayed: PlayedLanding(); break;
    case kChoosePlayed: {
      TPlayerBase& player = Seat(current);
      Choose(player);
      // Cancelling costs nothing because the card leaves the hand only in LandCard. The turn
      // restarts with selected_, so the same card is offered again.
      if (player.cancel) {
        app_->PlaySe(kSeCancel);
        choosing_ = false;
        played_ = nullptr;
        player.SetTurn(TPlayerBase::kPlayCard, static_cast<int>(hands[current].size()), selected_);
        flow_ = kTurn;
      } else if (player.done) {
        app_->PlaySe(kSeCard);
        choosing_ = false;
        PlayedChosen(selected_, player.result);
        LandCard(played_, playedMatch_, Landing::kFirst, player.result, kPlayedSlap, kPlayedToField);
      }
      break;
    }
    case kPlayedSlap: Slap(played_, kPlayedTargets); break;
    case kPlayedTargets: Targets(played_, playedMatch_, kPlayedFlight); break;
    case kPlayedFlight: Flight(played_, playedMatch_, kDraw); break;
    case kPlayedToField: ToField(played_, kDraw); break;
    case kDraw:
      // False means the card is not known yet and the state is tried again; true with a null card
      // means there is nothing to draw, and the turn goes straight to kCapture.
      if (!NextDrawn(drawn_)) break;
      app_->PlaySe(kSeCard);
      if (drawn_) drawn_->SetFaceDown(false);
      SetTimer(kDrawShowFrames);
      flow_ = drawn_ ? kDrawShow : kCapture;
      break;
    case kDrawShow:
      if (TimerRunsOut()) flow_ = kDrawn;
      break;
    case kDrawn: DrawnLanding(); break;
    case kChooseDrawn: {
      TPlayerBase& player = Seat(current);
      Choose(player);
      // There is no cancel here, unlike the played card's choice: a drawn card must land.
      if (player.done) {
        choosing_ = false;
        DrawnChosen(player.result);
        LandCard(drawn_, drawnMatch_, Landing::kFirst, player.result, kDrawnSlap, kDrawnToField);
      }
      break;
    }
    case kDrawnSlap: Slap(drawn_, kDrawnTargets); break;
    case kDrawnTargets: Targets(drawn_, drawnMatch_, kDrawnFlight); break;
    case kDrawnFlight: Flight(drawn_, drawnMatch_, kCapture); break;
    case kDrawnToField: ToField(drawn_, kCapture); break;
    case kCapture: Capture(); break;
    case kRain: {
      // The record is still as it was before this turn's detection, which runs in kDetect. The
      // notice therefore appears for a viewing yaku already held when the rain man joins the
      // brights, and not again once rain is recorded.
      const KoikoiYaku& record = yaku[current];
      if (RainNotices() && switches.rainWashes && (record.moonViewing || record.flowerViewing) && !record.rain &&
          CardList::Holds(piles[current][kBright], cards::kRainMan)) {
        ShowPanel(kRainPanel);
        SetTimer(kNoticeFrames);
        flow_ = kRainNotice;
      } else {
        flow_ = kDetect;
      }
      break;
    }
    case kRainNotice:
      if (TimerRunsOut() || Pressed(Pad::kCircle)) {
        panel_ = kNoPanel;
        flow_ = kDetect;
      }
      break;
    case kDetect: Detect(); break;
    case kAskKoikoi:
      if (!behindDialog_) roundPanel_.Update();
      // answer_ stays at -1 while the question is open; 0 goes on and any larger value stops.
      if (answer_ >= 0) TurnEnded(answer_ == 0 ? kTurnKoikoi : kTurnStops);
      break;
    case kOpponentAnswer: {
      // 1 goes on and 0 ends the round; any other value leaves the state unchanged, so the answer
      // is asked for again later.
      const int goesOn = OpponentAnswer();
      if (goesOn == 1) {
        app_->PlaySe(kSeComputerKoikoi);
        MarkHeldYaku(yaku[current]);
        ShowPanel(kComputerCalls);
        flow_ = kComputerKoikoi;
      } else if (goesOn == 0) {
        Win(false);
      }
      break;
    }
    case kComputerKoikoi:
      if (Pressed(Pad::kCircle)) {
        panel_ = kNoPanel;
        flow_ = kNextPlayer;
      }
      break;
    case kNextPlayer:
      Expressions(0, 0);
      current = 1 - current;
      // The markers belong to the player who has just finished and must not show up in the next
      // one's panel.
      markers = YakuMarkers{};
      Seat(current).SetTurn(TPlayerBase::kPlayCard, static_cast<int>(hands[current].size()), 0);
      BeginTurn();
      break;
    case kRoundOver:
      if (Pressed(Pad::kCircle)) RoundConfirmed();
      break;
    case kNextRoundA: flow_ = kNextRoundB; break;
    case kNextRoundB: NextRound(); break;
    case kMatchOver:
      if (behindDialog_) break;
      matchEnd_.Update();
      if (matchEnd_.Done()) MatchOver();
      break;
    case kSaving:
      if (app_->GetSaveHiScore()->IsDone()) {
        StartFadeOut();
        flow_ = kLeaving;
      }
      break;
    // States not listed above belong to the network game.
    default: NetworkFlow(); break;
  }
}

void SingleGame::ChooseDealer() {
  redealRequested_ = false;
  uint64_t tick = 0;
  sceRtcGetCurrentTick(&tick);
  std::srand(static_cast<unsigned>(tick));
  int months[kMonthCount];
  for (int m = 0; m < kMonthCount; ++m) months[m] = m;
  // Shuffles by swapping each place with itself or a later one, so no month is repeated. The three
  // cards drawn thus have different months and the draw cannot be a tie. Month index 5 gives
  // all[20], the first of its four cards.
  for (int i = 0; i < kMonthCount - 1; ++i) std::swap(months[i], months[i + RandomBelow(kMonthCount - i)]);
  TFuda* const drawn[3] = {all[4 * months[0]], all[4 * months[1]], all[4 * months[2]]};
  dealerDraw_ = std::make_unique<SelectParentDialog>(app_, font_);
  dealerDraw_->Reset(drawn);
  flow_ = kDealerDraw;
}

void SingleGame::WaitForDealer() {
  dealerDraw_->Update();
  if (!dealerDraw_->Done()) return;
  // Seat 0 deals, so the human sits there only after winning the draw.
  humanSeat_ = dealerDraw_->PlayerIsDealer() ? 0 : 1;
  dealerDraw_.reset();
  flow_ = kDeal;
}

bool SingleGame::DealRound() {
  // Deals at least once and repeats until neither the hands nor a requested redeal call for
  // another deal.
  do DealCards(&dealOrder_);
  while (NeedsRedeal(1 - humanSeat_, humanSeat_, redealRequested_));
  return true;
}

void SingleGame::HandThree() {
  if (HasThreeOfMonth(hands[humanSeat_])) {
    for (TFuda* c : hands[humanSeat_]) c->SetFaceDown(false);
    ShowPanel(kHandThreePanel);
    flow_ = kHandThreeNotice;
  } else {
    // Clears the request after a redeal; left set, it would reach the next round's DealRound.
    redealRequested_ = false;
    StartPlay();
  }
}

bool SingleGame::NextDrawn(TFuda*& card) {
  card = CardList::PopBack(deck);
  return true;
}

void SingleGame::Deal() {
  if (DealRound()) LayOutDeal();
}

void SingleGame::LayOutDeal() {
  for (int seat = 0; seat < kSeats; ++seat) {
    for (size_t i = 0; i < hands[seat].size(); ++i) {
      TFuda* c = hands[seat][i];
      c->SetFaceDown(seat != humanSeat_);
      HandPosition(static_cast<int>(i), seat == humanSeat_, c->x, c->y);
    }
  }
  // The field's cards are read from the end of the deal order, so dealOrder_ must hold at least
  // kFieldCards cards.
  platform::logf("koikoi: deal round %d dealer %s human [%s] computer [%s] field [%s]", round_,
                 humanSeat_ == 0 ? "human" : "computer", CardNumbers(hands[humanSeat_]).c_str(),
                 CardNumbers(hands[1 - humanSeat_]).c_str(),
                 CardNumbers(FudaList(dealOrder_.end() - kFieldCards, dealOrder_.end())).c_str());
  BeginRound(Seat(0));
  Seat(1).SetRules(switches);
  for (KoikoiYaku& record : yaku) record = KoikoiYaku{};
  Seat(0).SetTurn(TPlayerBase::kPlayCard, static_cast<int>(hands[0].size()), 0);
  PointPlayer(Seat(0), 0);
  selected_ = 0;
  shown_ = 0;
  dealPhase_ = 0;
  played_ = playedMatch_ = drawn_ = drawnMatch_ = nullptr;
  SetTimer(kDealFrames);
  flow_ = kDealShow;
}

void SingleGame::DealShow() {
  // Frames since the deal began. Phase 0 shows one more card every kDealStep frames, the first at
  // elapsed 0; phase 1 waits for kDealTurnDown; phase 2 keeps the hand face down until the timer
  // ends and turns it up again.
  const int elapsed = timerStart_ - timer_;
  if (dealPhase_ == 0 && elapsed >= kDealShownUntil) dealPhase_ = 1;
  if (dealPhase_ == 0 && elapsed % kDealStep == 0) {
    app_->PlaySe(kSeDeal);
    shown_ = std::min(shown_ + 1, kHandCards);
  } else if (dealPhase_ == 1 && elapsed == kDealTurnDown) {
    app_->PlaySe(kSeDeal);
    for (TFuda* c : hands[humanSeat_]) c->SetFaceDown(true);
    dealPhase_ = 2;
  }
  if (!TimerRunsOut()) return;
  for (TFuda* c : hands[humanSeat_]) c->SetFaceDown(false);
  if (switches.handThree) flow_ = kHandThree;
  else StartPlay();
}

void SingleGame::BeginTurn() {
  PointCurrent();
  (current == humanSeat_ ? portraits_[0] : portraits_[1]).SetDirection(3);
  flow_ = kTurn;
}

void SingleGame::PointCurrent() {
  TPlayerBase& player = Seat(current);
  player.SetRules(switches);
  PointPlayer(player, current);
}

void SingleGame::TurnInput() {
  TPlayerBase& player = Seat(current);
  Choose(player);
  selected_ = player.result;
  // L and R page through the non-empty piles of the human and of the computer.
  for (int side = 0; side < 2; ++side) {
    if (!Pressed(side ? Pad::kR : Pad::kL)) continue;
    const int seat = side ? 1 - humanSeat_ : humanSeat_;
    // Starts after the kind on show and skips empty piles; running past the last kind gives -1,
    // which closes the view. From -1 the search begins at kind 0.
    int kind = browse_[side] + 1;
    while (kind < kKindCount && piles[seat][kind].empty()) ++kind;
    browse_[side] = kind < kKindCount ? kind : -1;
  }
  if (!player.done) return;
  browse_[0] = browse_[1] = -1;
  // Remembers the pile sizes before any capture. Targets counts on from here, because the piles
  // themselves do not grow until Capture.
  for (int kind = 0; kind < kKindCount; ++kind) pileCursor_[kind] = static_cast<int>(piles[current][kind].size());
  if (selected_ < 0 || selected_ >= static_cast<int>(hands[current].size())) selected_ = 0;
  played_ = hands[current][selected_];
  flow_ = kPlayed;
}

void SingleGame::PlayedLanding() {
  const Landing how = LandingFor(played_->month);
  if (how == Landing::kChoose) {
    choosing_ = true;
    Seat(current).SetTurn(TPlayerBase::kChoosePlayedMatch, 2, 0);
    flow_ = kChoosePlayed;
    return;
  }
  app_->PlaySe(how == Landing::kFirst && field.HasTwoOfMonth(played_->month) ? kSeDeal : kSeCard);
  // 255 says that the card goes to the field; 0 and 1 name the match taken.
  PlayedChosen(selected_, how == Landing::kField ? 255 : 0);
  LandCard(played_, playedMatch_, how, 0, kPlayedSlap, kPlayedToField);
}

// Takes the played or drawn card off the hand and starts its slap onto the chosen slot, or its
// flight to the field's next free place.
void SingleGame::LandCard(TFuda* card, TFuda*& match, Landing how, int choice, int slapState, int fieldState) {
  // Only a played card is in the hand. selected_ must still be its index, so nothing may change
  // the hand between the choice and this call.
  if (card == played_) TakeFromHand(current, selected_);
  card->SetFaceDown(false);
  SetTimer(kFlightFrames);
  flights_[0] = CardFlight{};
  flights_[0].startX = card->x;
  flights_[0].startY = card->y;
  if (how == Landing::kField) {
    field.NextFreePosition(flights_[0].endX, flights_[0].endY);
    flightCount_ = 1;
    flow_ = fieldState;
    return;
  }
  match = TakeMatch(card->month, choice != 0);
  // The slap starts 14 left of and 22 above the match and ends 2 right of and 2 below it, the 16
  // and 24 pixels that Slap moves the corner.
  flights_[0].startX = match->x - 14;
  flights_[0].startY = match->y - 22;
  flights_[0].endX = match->x + 2;
  flights_[0].endY = match->y + 2;
  flow_ = slapState;
}

void SingleGame::Slap(TFuda* card, int next) {
  // The card's image shrinks by twice what its corner moves, so its centre stays put. Halfway the
  // corner has moved 8 and 12, the size is down by 16 and 24, and alpha is 127.
  const int k = timerStart_ - timer_;
  const CardFlight& f = flights_[0];
  slapRect_.Set(f.startX + 16 * k / kFlightFrames, f.startY + 24 * k / kFlightFrames,
                2 * (TFuda::kWidth - 16 * k / kFlightFrames), 2 * (TFuda::kHeight - 24 * k / kFlightFrames));
  slapAlpha_ = 255 * k / kFlightFrames;
  if (!TimerRunsOut()) return;
  card->x = f.endX;
  card->y = f.endY;
  app_->PlaySe(kSeSlap);
  // This timer is for Flight; Targets runs in between and sets none.
  SetTimer(kFlightFrames);
  flow_ = next;
}

void SingleGame::Targets(TFuda* card, TFuda* match, int next) {
  flightCount_ = 0;
  const bool human = HumansTurn();
  auto aim = [&](TFuda* c, int x, int y) {
    CardFlight& f = flights_[flightCount_++];
    f.startX = f.x = x;
    f.startY = f.y = y;
    // Each card takes the next place in its kind's pile. With 5 cards there at the start of the
    // turn, two captures of that kind go to places 5 and 6, and a later drawn capture to 7. The
    // cap limits the place, not the count.
    PilePosition(c->kind, std::min(pileCursor_[c->kind]++, kPileMaxCards), human, f.endX, f.endY);
  };
  // A stack of three sends its members separately, each from its own offset, so a capture makes
  // four flights instead of two. The capturing card comes last, an order Flight depends on.
  if (auto* stack = dynamic_cast<TBa3Fuda*>(match)) {
    for (int i = 0; i < 3; ++i)
      aim(stack->members[i], stack->x + TBa3Fuda::kOffset * i, stack->y + TBa3Fuda::kOffset * i);
  } else {
    aim(match, match->x, match->y);
  }
  aim(card, card->x, card->y);
  flow_ = next;
}

void SingleGame::Flight(TFuda* card, TFuda* match, int next) {
  // Rebuilds the order used by Targets: the match or the stack's three members, then the capturing
  // card in the last slot. A mismatch would send cards to each other's piles.
  TFuda* flying[4] = {};
  if (auto* stack = dynamic_cast<TBa3Fuda*>(match)) std::copy(stack->members, stack->members + 3, flying);
  else flying[0] = match;
  flying[flightCount_ - 1] = card;
  // The timer is advanced first but tested only after the cards have moved, so the last frame is
  // positioned too.
  const bool ends = TimerRunsOut();
  for (int i = 0; i < flightCount_; ++i) {
    CardFlight& f = flights_[i];
    f.Position(timer_ + 1, kFlightFrames);
    flying[i]->x = f.x;
    flying[i]->y = f.y;
  }
  if (!ends) return;
  Expressions(0, 0);
  flow_ = next;
}

void SingleGame::ToField(TFuda* card, int next) {
  CardFlight& f = flights_[0];
  const bool ends = TimerRunsOut();
  f.Position(timer_ + 1, kFlightFrames);
  card->x = f.x;
  card->y = f.y;
  if (!ends) return;
  // The card joins the field only on arrival; until then the place from NextFreePosition is merely
  // its target.
  field.Add(card);
  app_->PlaySe(kSeLaid);
  // Laid on the field, the card is the field's: it joins no pile this turn.
  (card == played_ ? played_ : drawn_) = nullptr;
  flow_ = next;
}

void SingleGame::DrawnLanding() {
  const Landing how = LandingFor(drawn_->month);
  if (how == Landing::kChoose) {
    choosing_ = true;
    TPlayerBase& player = Seat(current);
    TFuda* matches[2] = {};
    field.MatchCards(drawn_->month, matches);
    // The player gets the drawn card and both candidates before SetTurn opens the choice, so that
    // Select has them to decide on.
    player.drawnCard = drawn_;
    player.drawMatchA = matches[0];
    player.drawMatchB = matches[1];
    PointCurrent();
    player.SetTurn(TPlayerBase::kChooseDrawnMatch, 2, 0);
    (HumansTurn() ? portraits_[0] : portraits_[1]).SetDirection(3);
    flow_ = kChooseDrawn;
    return;
  }
  app_->PlaySe(kSeCard);
  DrawnChosen(how == Landing::kField ? 255 : 0);
  LandCard(drawn_, drawnMatch_, how, 0, kDrawnSlap, kDrawnToField);
}

void SingleGame::Capture() {
  platform::logf("koikoi: turn %s played %d took %d drew %d took %d", HumansTurn() ? "human" : "computer",
                 CardNumber(played_), CardNumber(playedMatch_), CardNumber(drawn_), CardNumber(drawnMatch_));
  // Entries are null for cards laid on the field and for matches that were not made. All four are
  // cleared afterwards, or the next turn would capture them again.
  for (TFuda* c : {played_, playedMatch_, drawn_, drawnMatch_}) AddCaptures(c);
  played_ = playedMatch_ = drawn_ = drawnMatch_ = nullptr;
  CompactAfterTurn();
  flow_ = kRain;
}

void SingleGame::Detect() {
  const bool human = HumansTurn();
  const bool newYaku = DetectYaku();
  // A new yaku made with the last hand card brings no question, as there is nothing left to play
  // on with; it ends the round as a stop.
  if (newYaku && !hands[current].empty()) {
    if (human) {
      app_->PlaySe(kSeQuestion);
      MarkHeldYaku(yaku[current]);
      ShowPanel(kAsk);
      // Reset before the state changes; otherwise kAskKoikoi would act on the previous question's
      // answer.
      answer_ = -1;
      flow_ = kAskKoikoi;
    } else {
      flow_ = kOpponentAnswer;
    }
    return;
  }
  // Without a new yaku, play passes on while either hand has cards; once both are empty the
  // dealer's privilege decides.
  const int end = newYaku ? kTurnStops : !hands[0].empty() || !hands[1].empty() ? kTurnPasses : kTurnPrivilege;
  if (human) TurnEnded(end);
  else EndTurn(end);
}

void SingleGame::EndTurn(int end) {
  switch (end) {
    case kTurnStops: Win(HumansTurn()); break;
    case kTurnPrivilege: Privilege(); break;
    default:
      panel_ = kNoPanel;
      flow_ = kNextPlayer;
      break;
  }
}

// Nobody made a yaku: the dealer takes the round by privilege.
void SingleGame::Privilege() {
  yaku[0].dealersPrivilege = 1;
  markers = YakuMarkers{};
  markers.held[YakuMarkers::kPrivilege] = 1;
  // RoundOver scores the current seat and NextRound makes it the dealer, so the privilege has to
  // make seat 0 current.
  current = 0;
  const bool humanDeals = humanSeat_ == 0;
  app_->PlaySe(humanDeals ? kSeHumanWins : kSeComputerWins);
  ShowPanel(humanDeals ? kHumanWon : kComputerWon);
  Expressions(humanDeals ? 1 : 2, humanDeals ? 2 : 1);
  flow_ = kRoundOver;
}

void SingleGame::Win(bool human) {
  app_->PlaySe(human ? kSeHumanWins : kSeComputerWins);
  // Uses the current seat's record, so `human` must agree with whose turn it is.
  MarkHeldYaku(yaku[current]);
  ShowPanel(human ? kHumanWon : kComputerWon);
  Expressions(human ? 1 : 2, human ? 2 : 1);
  flow_ = kRoundOver;
}

void SingleGame::RoundOver() {
  const int points = yaku[current].RoundPoints();
  totals_[HumansTurn() ? 0 : 1] += points;
  std::string held;
  for (int m = 0; m < YakuMarkers::kCount; ++m)
    if (markers.held[m]) held += (held.empty() ? "" : " ") + std::to_string(m);
  platform::logf("koikoi: round %d won by %s yaku [%s] points %d totals %d %d", round_,
                 HumansTurn() ? "human" : "computer", held.c_str(), points, totals_[0], totals_[1]);
  panel_ = kNoPanel;
  // With 3 rounds, going from 2 to 3 plays on and going from 3 to 4 ends the match.
  if (++round_ <= roundCount_) {
    flow_ = kNextRoundA;
    return;
  }
  rating_ = MatchScore();
  platform::logf("koikoi %d: match over totals %d %d rating %d", sceDisplayGetVcount(), totals_[0], totals_[1],
                 rating_);
  const int lead = totals_[0] - totals_[1];
  // Passes the best rating as it was before this match; MatchOver replaces it only after the
  // dialog closes.
  matchEnd_.Open(lead, rating_, app_->GetTotalScore());
  // On a draw both sides get 2, the loser's expression.
  Expressions(lead > 0 ? 1 : 2, lead < 0 ? 1 : 2);
  flow_ = kMatchOver;
}

void SingleGame::NextRound() {
  // The round's winner deals the next.
  if (current != 0) humanSeat_ = 1 - humanSeat_;
  current = 0;
  Expressions(0, 0);
  selected_ = 0;
  for (KoikoiYaku& record : yaku) record = KoikoiYaku{};
  flow_ = kDeal;
}

void SingleGame::MatchOver() {
  // Only a quick game's rating that beats the stored one is saved; an equal one goes straight to
  // the fade out.
  if (options_.quickGame && rating_ > app_->GetTotalScore()) {
    app_->SetTotalScore(rating_);
    app_->GetSaveHiScore()->StartSave();
    flow_ = kSaving;
    return;
  }
  StartFadeOut();
  flow_ = kLeaving;
}

// Hands over the markers as they stand, so they must be filled in before this call, as Win and
// Privilege do.
void SingleGame::ShowPanel(int mode) {
  panel_ = mode;
  roundPanel_.Open(mode, markers);
}

void SingleGame::StartFadeOut() {
  fade_.Start(kFadeFrames);
  if (SoundManager* sound = app_->GetSoundManager()) sound->GetPlayer(0)->Fade(0, 0.96f);
  // Changing step_ also ends the pass loops in Update and FlowBehindDialog.
  step_ = 4;
}
