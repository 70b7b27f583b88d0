// The koi-koi table drawn for each flow state: the table picture with the rule switches, round
// texts, portraits and totals, then the deal, the hands, piles and field, the cards in flight and
// the round panel.
#include <algorithm>
#include <cstdio>

#include "table/engine/app/koikoi_app.h"
#include "table/koikoi/game/koikoi_game.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF, kGreyCup = 0xFFA0A0A0;

// A rule switch's picture in game.gim, lit and unlit, and where it stands (pixels).
struct SwitchPicture {
  int x, y, w, h, onU, onV, offU, offV;
};
constexpr SwitchPicture kSwitchPictures[4] = {{385, 6, 38, 31, 213, 272, 302, 272},
                                              {426, 6, 48, 31, 254, 272, 343, 272},
                                              {385, 40, 43, 21, 213, 306, 302, 306},
                                              {431, 40, 43, 21, 259, 306, 348, 306}};

bool Between(int state, int first, int last) { return state >= first && state <= last; }

}  // namespace

void SingleGame::Draw() {
  // The rule dialog covers the whole screen while it is open.
  if (RulesOpen()) {
    rules_.Draw();
    return;
  }
  table_.BindTexture();
  table_.DrawSprite(0, 0, 480, 272, 0, 0);
  table_.DrawSprite(340, 184, 40, 12, 135, 272);
  table_.DrawSprite(345, 118, 30, 12, 135, 284);
  const bool lit[4] = {switches.rainFourBrights != 0, switches.viewing != 0, switches.rainWashes != 0,
                       switches.cupAsChaff != 0};
  for (int i = 0; i < 4; ++i) {
    const SwitchPicture& s = kSwitchPictures[i];
    table_.DrawSprite(s.x, s.y, s.w, s.h, lit[i] ? s.onU : s.offU, lit[i] ? s.onV : s.offV);
  }
  // The turn panel stands behind the current player's portrait.
  if (flow_ >= kTurn) table_.DrawSprite(337, HumansTurn() ? 139 : 73, 135, 60, 0, 272);
  matchLength_.Draw(kWhite);
  roundNames_[std::min(round_, roundCount_) - 1].Draw(kWhite);
  for (TCharactor& p : portraits_) p.Animate();
  portraits_[0].Draw(340, 142);
  portraits_[1].Draw(340, 76);
  you_.Draw(kWhite);
  opponentLabel_->Draw(kWhite);
  DrawTotal(totals_[0], true);
  DrawTotal(totals_[1], false);

  const int s = flow_;
  // The dealer draw (its picks between consoles included), then nothing until the deal is known.
  if (s < kDeal) {
    if (dealerDraw_) dealerDraw_->Draw();
    return;
  }
  if (s < kDealShow) return;
  if (s == kDealShow) {
    DrawDeal();
    return;
  }
  DrawCommon();
  if (s == kTurn && HumansTurn() && selected_ < static_cast<int>(hands[current].size()))
    field.DrawMarkingMonth(hands[current][selected_]->month);
  else if ((s == kChoosePlayed && played_) || (s == kChooseDrawn && drawn_))
    field.DrawMarkingMonth((s == kChoosePlayed ? played_ : drawn_)->month);
  else
    field.DrawAll();
  if (s == kChoosePlayed && HumansTurn() && played_) DrawCursor(played_->month);
  if (Between(s, kPlayedSlap, kPlayedToField)) DrawHalfTurn(played_, playedMatch_, kPlayedSlap);
  if (Between(s, kDraw, kDrawnToField)) {
    DrawHalfTurn(played_, playedMatch_, kCapture);
    if (Between(s, kDrawnSlap, kDrawnToField)) DrawHalfTurn(drawn_, drawnMatch_, kDrawnSlap);
    else DrawHalfTurn(drawn_, drawnMatch_, kCapture);
  }
  if (s == kChooseDrawn && HumansTurn() && drawn_) DrawCursor(drawn_->month);
  DrawPanel();
}

void SingleGame::DrawCommon() {
  cardSheet_.BindTexture();
  cardSheet_.DrawSprite(141, humanSeat_ == 0 ? 164 : 70, 20, 20, 396, 220);
  CardList::DrawAll(deck);
  DrawHands();
  DrawPiles();
}

void SingleGame::DrawHands() {
  const bool raising = HumansTurn() && Between(flow_, kTurn, kChoosePlayed);
  for (int seat = 0; seat < kSeats; ++seat) {
    const bool human = seat == humanSeat_;
    const int n = static_cast<int>(hands[seat].size());
    for (int j = 0; j < n; ++j) {
      TFuda* c = hands[seat][j];
      c->x = 364 - 23 * (n - j);
      c->y = !human ? kComputerHandY : raising && j == selected_ ? kRaisedHandY : kHumanHandY;
      if (human && flow_ == kTurn && HumansTurn() && field.HasMonth(c->month)) c->DrawHighlighted();
      else c->DrawAt(c->x, c->y, false);
    }
  }
}

void SingleGame::DrawPiles() {
  for (int seat = 0; seat < kSeats; ++seat) {
    const bool human = seat == humanSeat_;
    const int browsed = browse_[human ? 0 : 1];
    for (int kind = 0; kind < kKindCount; ++kind) {
      const FudaList& pile = piles[seat][kind];
      const bool large = kind == browsed;
      for (int n = 0; n < static_cast<int>(pile.size()); ++n) {
        const bool grey = kind == kChaff && pile[n]->card == cards::kSakeCup;
        if (grey) cardSheet_.SetColor(kGreyCup);
        if (!large) {
          int x, y;
          PilePosition(kind, n, human, x, y);
          pile[n]->DrawAt(x, y, true);
        } else if (kind != kChaff) {
          const int rowY[3] = {human ? 145 : 6, human ? 167 : 28, human ? 197 : 58};
          pile[n]->DrawAt(5 + 32 * n, rowY[kind], false);
        } else {
          const int y = pile.size() < 13 ? (human ? 219 : 80) : (human ? 203 : 64) + 24 * (n / 12);
          pile[n]->DrawAt(5 + 24 * (n % 12) + 16 * (n / 12), y, false);
        }
        if (grey) cardSheet_.SetColor(kWhite);
      }
    }
    const FudaList& chaff = piles[seat][kChaff];
    if (chaff.empty() || browsed == kChaff) continue;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(chaff.size()));
    numbers_.BindTexture();
    const int y = human ? 259 : 120;
    int x = 9;
    for (int i = 0; digits[i]; ++i, x += 8) numbers_.DrawSprite(x, y, 8, 9, 8 * (digits[i] - '0'), 0);
    // The count says what it counts: the cards of the chaff pile above it.
    cardUnit_.SetBox({x + 1, y - 1, 12, 11});
    cardUnit_.Draw(kWhite);
    cardSheet_.BindTexture();
  }
}

// The unit label in the box, the value's characters cut from the digit strip, right-aligned.
void SingleGame::DrawTotal(int value, bool human) {
  const IRect box = {385, human ? 175 : 110, 38, 20};
  unit_.SetBox(box);
  unit_.Draw(kWhite);
  DrawStripNumber(digits_, value, box.x + box.width, box.y, 13, 16);
}

void SingleGame::DrawDeal() {
  cardSheet_.BindTexture();
  cardSheet_.DrawSprite(141, humanSeat_ == 0 ? 164 : 70, 20, 20, 396, 220);
  const int shownHand = std::min(shown_, kHandCards), shownField = std::min(shown_, kFieldCards);
  deckCard_.SetPicture(&cardSheet_);
  for (int i = 0; i < kCardCount - 2 * shownHand - shownField; ++i) deckCard_.DrawAt(138 - i / 4, 110 - i / 4, false);
  if (dealOrder_.size() < 2 * kHandCards + kFieldCards) return;
  const TFuda* const* human = &dealOrder_[kHandCards * humanSeat_];
  const TFuda* const* computer = &dealOrder_[kHandCards * (1 - humanSeat_)];
  for (int i = 0; i < shownHand; ++i) {
    const_cast<TFuda*>(human[i])->DrawAt(134 + 23 * i, kHumanHandY, false);
    const_cast<TFuda*>(computer[i])->DrawAt(134 + 23 * i, kComputerHandY, false);
  }
  for (int i = 0; i < shownField; ++i)
    dealOrder_[2 * kHandCards + i]->DrawAt(38 * (i % 4) + 178, 54 * (i / 4) + 85, false);
}

// What a half turn shows: the slap scaled in, then the card on its match, then both flying.
// `slapState` beyond the half turn's states draws the card and match where they lie.
void SingleGame::DrawHalfTurn(TFuda* card, TFuda* match, int slapState) {
  const int phase = flow_ - slapState;
  auto drawMatch = [&] {
    if (!match) return;
    if (auto* stack = dynamic_cast<TBa3Fuda*>(match); stack && phase == 2) {
      for (TFuda* m : stack->members) m->DrawAt(m->x, m->y, false);
    } else {
      match->DrawAt(match->x, match->y, false);
    }
  };
  if (phase != 3) drawMatch();
  if (!card) return;
  cardSheet_.BindTexture();
  if (phase == 0) card->DrawScaled(slapRect_, slapAlpha_);
  else card->DrawAt(card->x, card->y, false);
}

void SingleGame::DrawCursor(int month) {
  TFuda* matches[2] = {};
  if (!field.MatchCards(month, matches)) return;
  const TFuda* chosen = matches[human_.result ? 1 : 0];
  table_.BindTexture();
  table_.DrawSprite(chosen->x - 3, chosen->y - 3, 38, 54, 175, 272);
}

// The round panel while one is shown; the match's end.
void SingleGame::DrawPanel() {
  if (panel_ != kNoPanel) roundPanel_.Draw();
  if (flow_ == kMatchOver || flow_ == kOtherQuit) matchEnd_.Draw();
}
