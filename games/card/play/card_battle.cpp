// The card battle's rules and turn flow, one frame per Update.
#include "games/card/play/card_battle.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/system/vlibdebug.h"
#include "games/card/play/card_record.h"

namespace {

constexpr int kTimeLimits[3] = {150, 90, kCardNoLimit};  // frames
// A lead of 10 points fills the gauge (10 * 8.6 = 86), and 86 is also half the bar's width in
// DrawGauge.
constexpr float kGaugePerPoint = 8.6f, kGaugeMax = 86.0f;
// Distances a card travels per StepMoves call, not per second.
constexpr float kDealSpeed = 3.0f, kAwardSpeed = 4.0f, kPlaySpeed = 1.0f;
// Marks on one running counter that Entrance keeps across its steps, not separate durations.
constexpr int kOpeningFadeIn = 30, kOpeningShow = 200, kOpeningFadeOut = 230, kOpeningEnd = 260;  // frames
// Each entry is the first of two consecutive anchors; AwardCards puts the second card of the pair
// on the next number, so the first draw uses 301 and 302.
constexpr int kDrawAnchors[kCardPairs] = {301, 305, 309, 303, 307, 311, 313, 317, 321, 315, 319, 323};

int Sign(float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

CardVec Minus(const CardVec& a, const CardVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

// Anchor names: "null_card" + a three-digit number.
int Node(CardBattleHost* host, int number) {
  char name[24];
  std::snprintf(name, sizeof name, "null_card%d", number);
  return host->FindNode(name);
}
// Player index 0, slot 2 gives 103 and player index 1, slot 0 gives 201. The played positions lie
// 50 higher.
int HandAnchor(int player, int slot) { return (player + 1) * 100 + 1 + slot; }
int PlayedAnchor(int player, int slot) { return (player + 1) * 100 + 51 + slot; }

}  // namespace

// Packs two bits per setting: mode in bits 0 and 1, time in 2 and 3, card set in 4 and 5. Mode 1,
// time 2, set 0 gives 1 | 8 = 9, which cardDecodeRules turns back into four levels, no limit and
// mode 1.
std::int32_t cardRuleWord(int mode, int time, int cardSet) {
  return std::int32_t((mode % 4) | (time % 4) << 2 | (cardSet % 4) << 4);
}

CardRules cardDecodeRules(std::int32_t word) {
  // The two-bit field can hold 3, but kTimeLimits has three entries, so 3 is read as no limit.
  const int time = std::min((word >> 2) & 3, 2);
  return {((word >> 4) & 3) == 0 ? 4 : 3, kTimeLimits[time], word & 3, 1};
}

// Returns 0 for a draw, otherwise the number of the winning player, 1 or 2. The remainder closes
// the circle: kind 2 against kind 0 gives 3 % 3 = 0, a win for player 1.
int cardJudge(int kind1, int kind2) {
  if (kind1 == kind2) return 0;
  // Rock beats scissors, scissors paper, paper rock: each kind beats the next one.
  return (kind1 + 1) % kCardKinds == kind2 ? 1 : 2;
}

int cardDrawAnchor(int pair) { return kDrawAnchors[pair]; }

void card_btlMain::Trace(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  host->Trace(line);
}

// The order matters: ResetCards needs the decoded levels, and Shuffle places the cards on the deck
// nodes looked up here.
void card_btlMain::Init(CardBattleHost* battleHost, std::int32_t ruleWord) {
  host = battleHost;
  rules = cardDecodeRules(ruleWord);
  ResetCards();
  for (int p = 0; p < kCardPlayers; ++p) {
    deckNode[p] = Node(host, (p + 1) * 100);
    for (int i = 0; i < kCardPerPlayer * 2; ++i) pileNode[p][i] = Node(host, (p + 1) * 100 + 4 + i);
  }
  Shuffle();
  fade = 0;
  Trace("card: rules levels %d limit %d mode %d\n", rules.levels, rules.timeLimit, rules.mode);
}

void card_btlMain::ResetCards() {
  for (int p = 0; p < kCardPlayers; ++p)
    for (int s = 0; s < rules.levels; ++s)
      for (int k = 0; k < kCardKinds; ++k) {
        // A card's index encodes owner, stars and kind: with p = 1, s = 2, k = 1 it is
        // kCardPerPlayer + 7. Stars start at 0.
        CardRecord& c = cards[p * kCardPerPlayer + s * kCardKinds + k];
        c = CardRecord{};
        c.kind = k;
        c.stars = s;
      }
  // In the deck, hand and pile arrays -1 marks an empty place, since 0 is a valid card index.
  std::fill_n(&deck[0][0], kCardPlayers * kCardPerPlayer, -1);
  std::fill_n(&hand[0][0], kCardPlayers * kCardHand, -1);
  std::fill_n(&winPile[0][0][0], kCardPlayers * kCardPairs * 2, -1);
  std::fill_n(&drawPile[0][0], kCardPairs * 2, -1);
  cardsLeft = turnsDrawn = turnResult = winner = 0;
  state = kCardOpening;
  flow = kCardDeal;
  sub = sub2 = counter = cursor = finished = flashTimer = dealt = turns = 0;
  for (int p = 0; p < kCardPlayers; ++p) {
    chosen[p] = played[p] = -1;
    points[p] = shownPoints[p] = turnsWon[p] = turnStars[p] = 0;
  }
  gaugeTarget = gauge = 0;
  timer = rules.timeLimit;
}

void card_btlMain::Shuffle() {
  const int n = rules.PerPlayer();
  for (int p = 0; p < kCardPlayers; ++p) {
    for (int pos = 0; pos < n; ++pos) {
      int c;
      // Draws again until the card is not yet in the filled part of this deck, so each card
      // appears once. Player 2's indices start at kCardPerPlayer even when fewer cards are in
      // play.
      do c = int(vlibRand(n)) + kCardPerPlayer * p;
      while (std::find(deck[p], deck[p] + pos, c) != deck[p] + pos);
      deck[p][pos] = c;
      // The first StartMove measures its travel from this anchor, so it has to be set before
      // dealing.
      cards[c].anchor = cards[c].targetAnchor = deckNode[p];
    }
    char row[128];
    int len = 0;
    for (int pos = 0; pos < n; ++pos) len += std::snprintf(row + len, sizeof row - len, " %d", deck[p][pos]);
    Trace("card: deck %d:%s\n", p + 1, row);
  }
  cardsLeft = n;
}

// Only prepares the travel. The card stays recorded at its source until StepMoves sees it arrive
// and writes through both pointers, so they must stay valid until then.
void card_btlMain::StartMove(int card, int targetAnchor, std::int32_t* destination, std::int32_t* source,
                             float speed) {
  CardRecord& c = cards[card];
  c.targetAnchor = targetAnchor;
  c.destination = destination;
  c.source = source;
  c.target = Minus(host->AnchorPoint(targetAnchor), host->AnchorPoint(c.anchor));
  c.offset = CardVec{};
  const float length = std::sqrt(c.target.x * c.target.x + c.target.y * c.target.y + c.target.z * c.target.z);
  // A travel of no length would never see a sign change: it arrives on its first step instead.
  const float scale = length > 0 ? speed / length : 0.0f;
  // A travel of {3, 4, 0} has length 5; at speed 1 the velocity is {0.6, 0.8, 0}.
  c.velocity = {c.target.x * scale, c.target.y * scale, c.target.z * scale, 0};
  c.moving = 1;
}

// Advances each moving card by one step and returns true once none is still under way, which
// includes the case where nothing was moving.
bool card_btlMain::StepMoves() {
  bool any = false;
  for (int i = 0; i < kCardCount; ++i) {
    CardRecord& c = cards[i];
    if (c.moving == 0) continue;
    const CardVec before = Minus(c.offset, c.target);
    c.offset = {c.offset.x + c.velocity.x, c.offset.y + c.velocity.y, c.offset.z + c.velocity.z, c.offset.w};
    const CardVec after = Minus(c.offset, c.target);
    const float b[3] = {before.x, before.y, before.z}, a[3] = {after.x, after.y, after.z};
    bool arrived = c.velocity.x == 0 && c.velocity.y == 0 && c.velocity.z == 0;
    // A card has arrived when it passes its target on some axis. Landing exactly on it does not
    // count yet: with target 3 and velocity 1 the offsets 1, 2 and 3 go on, and 4 ends the move.
    // An axis without travel keeps sign 0 and never triggers.
    for (int axis = 0; axis < 3; ++axis) arrived |= Sign(b[axis]) != Sign(a[axis]) && Sign(a[axis]) != 0;
    if (!arrived) {
      any = true;
      continue;
    }
    c.moving = 0;
    *c.destination = i;
    // PlayCards passes the same slot as source and destination; clearing it then would erase the
    // card just stored.
    if (c.source != c.destination) *c.source = -1;
    c.anchor = c.targetAnchor;
  }
  return !any;
}

// Fills the empty hand slots from both decks, then waits for the cards to land. It returns true on
// the Update in which the last one arrives.
bool card_btlMain::Deal() {
  if (sub == 0) {
    dealt = 0;
    for (int t = 0; t < kCardHand; ++t) {
      for (int p = 0; p < kCardPlayers; ++p) {
        const int slot = p == 0 ? 2 - t : t;
        if (hand[p][slot] != -1) continue;
        // Two dealt cards, one per player, use up one deck position. With 12 cards left the first
        // pair comes from position 11 and the next from 10, although cardsLeft itself does not
        // change until the landing.
        const int top = std::max(cardsLeft - dealt / 2, 0);
        const int pos = top == 0 ? 0 : top - 1;
        if (deck[p][pos] == -1) break;  // this deck is exhausted: on to the next t
        StartMove(deck[p][pos], Node(host, HandAnchor(p, slot)), &hand[p][slot], &deck[p][pos], kDealSpeed);
        host->Se(kCardSeDeal);
        ++dealt;
      }
    }
    sub = 1;
    // With nothing to deal the code falls through, and the step finishes in this same call.
    if (dealt > 0) return false;
  }
  if (!StepMoves()) return false;
  cardsLeft -= dealt / 2;
  chosen[0] = chosen[1] = -1;
  sub = 0;
  return true;
}

bool card_btlMain::ShowPrompt() {
  switch (prompt.step) {
    case 0:
      prompt.visible = 1;
      prompt.timer = kCardPromptFrames;
      prompt.step = 1;
      host->Se(kCardSePrompt);
      return false;
    case 1:
      // The timer counts down to 0 and one further call moves on, so this step takes
      // kCardPromptFrames + 1 calls.
      if (prompt.timer - 1 < 0) prompt.step = 2;
      else --prompt.timer;
      return false;
    default:
      prompt.visible = 0;
      prompt.step = 0;
      return true;
  }
}

// Counts both hands together. Each turn takes one card from either hand, so fewer than three held
// means at most one each, and the play is forced.
bool card_btlMain::NoChoiceLeft() const {
  int held = 0;
  for (int p = 0; p < kCardPlayers; ++p)
    for (int s = 0; s < kCardHand; ++s) held += hand[p][s] != -1;
  return held < 3;
}

bool card_btlMain::AllHandsEmpty() const {
  return std::all_of(&hand[0][0], &hand[0][0] + kCardPlayers * kCardHand, [](std::int32_t c) { return c == -1; });
}

// Returns true only if the timer was already 0 on entry, so the Update that reaches 0 still
// accepts input. From 150 the tick sounds at 120, 90, 60, 30 and 0.
bool card_btlMain::TickTimer() {
  if (timer == 0) return true;
  // Checked before the decrement so that the no-limit marker is never counted down.
  if (timer == kCardNoLimit) return false;
  --timer;
  if (timer % 30 == 0) host->Se(kCardSeTick);
  return false;
}

// A later press replaces an earlier choice, while no button or an empty slot leaves it as it was.
// If several buttons come together, the first one tested wins.
void card_btlMain::ReadChoices(std::uint32_t pressed) {
  const auto choose = [&](int p, int slot) {
    if (slot >= 0 && hand[p][slot] != -1) chosen[p] = slot;
  };
  choose(0, pressed & kCardPadLeft ? 0 : pressed & kCardPadUp ? 1 : pressed & kCardPadRight ? 2 : -1);
  if (rules.mode == 1)
    choose(1, pressed & kCardPadSquare ? 0 : pressed & kCardPadCross ? 1 : pressed & kCardPadCircle ? 2 : -1);
  else
    choose(1, int(vlibRand(3)));
  // Without a limit, the second choice ends the input by setting the timer to 0. With a limit, the
  // full time runs even when both have chosen.
  if (timer == kCardNoLimit && chosen[0] != -1 && chosen[1] != -1) timer = 0;
}

bool card_btlMain::TurnInput() {
  switch (sub) {
    case 0:
      chosen[0] = chosen[1] = -1;
      // A forced play starts at 0, so the next call goes straight to the fallback below and picks
      // the last cards.
      timer = NoChoiceLeft() ? 0 : rules.timeLimit;
      sub = 1;
      Trace("card: input turn %d timer %d\n", turns + 1, timer);
      return false;
    case 1:
      if (!TickTimer()) {
        if (padRead_) ReadChoices(pressed_);
        return false;
      }
      // Time is up: whoever has not chosen plays player 1's lowest or player 2's highest card.
      for (int s = 0; s < kCardHand && chosen[0] == -1; ++s)
        if (hand[0][s] != -1) chosen[0] = s;
      for (int s = kCardHand - 1; s >= 0 && chosen[1] == -1; --s)
        if (hand[1][s] != -1) chosen[1] = s;
      sub = 2;
      return false;
    default:
      sub = 0;
      return true;
  }
}

// Needs a valid choice from both players. The cards move to their played anchors but keep their
// hand slots, where the later steps look them up.
void card_btlMain::PlayCards() {
  for (int p = 0; p < kCardPlayers; ++p) {
    std::int32_t* slot = &hand[p][chosen[p]];
    StartMove(*slot, Node(host, PlayedAnchor(p, chosen[p])), slot, slot, kPlaySpeed);
  }
  turnResult = cardJudge(cards[hand[0][chosen[0]]].kind, cards[hand[1][chosen[1]]].kind);
  host->Se(kCardSePlay);
}

void card_btlMain::TraceTurn() {
  const CardRecord& c1 = cards[hand[0][played[0]]];
  const CardRecord& c2 = cards[hand[1][played[1]]];
  Trace("card: turn %d slots %d %d cards %d %d kinds %d %d stars %d %d result %d points %d %d\n", turns, played[0],
        played[1], hand[0][played[0]], hand[1][played[1]], c1.kind, c2.kind, c1.stars, c2.stars, turnResult,
        points[0], points[1]);
}

// The winner takes both cards; a draw sends them to the shared draw pile. Points are the product
// of the two star values, so 3 and 2 give 6, and a card with 0 stars gives nothing.
void card_btlMain::AwardCards() {
  std::int32_t* from[2] = {&hand[0][played[0]], &hand[1][played[1]]};
  const int c1 = *from[0], c2 = *from[1];
  turnStars[0] = cards[c1].stars;
  turnStars[1] = cards[c2].stars;
  int anchors[2];
  std::int32_t* to;
  if (turnResult != 0) {
    // turnsWon still holds the count before this turn, which makes it the next free pile row.
    // CountTurn raises it after the cards land.
    const int w = turnResult - 1, j = turnsWon[w];
    // Player 1's pile fills from 104 upward, player 2's from 226 downward.
    const int first = w == 0 ? 2 * j : 22 - 2 * j;
    anchors[0] = pileNode[w][first];
    anchors[1] = pileNode[w][first + 1];
    to = winPile[w][j];
    points[w] += turnStars[0] * turnStars[1];
    UpdateGauge();
  } else {
    anchors[0] = Node(host, cardDrawAnchor(turnsDrawn));
    anchors[1] = Node(host, cardDrawAnchor(turnsDrawn) + 1);
    to = drawPile[turnsDrawn];
  }
  ++turns;
  // Reads the cards through the hand slots, so it has to run before StepMoves empties them.
  TraceTurn();
  StartMove(c1, anchors[0], &to[0], from[0], kAwardSpeed);
  StartMove(c2, anchors[1], &to[1], from[1], kAwardSpeed);
}

// Runs on sub2 because EndTurn is using sub at the same time: play the cards, wait for them, flash
// the winning card, then start the award moves.
bool card_btlMain::ResolveTurn() {
  switch (sub2) {
    case 0:
      PlayCards();
      sub2 = 1;
      return false;
    case 1:
      if (!StepMoves()) return false;
      flashTimer = kCardFlashFrames;
      played[0] = chosen[0];
      played[1] = chosen[1];
      if (turnResult != 0) host->Se(turnResult == 1 ? kCardSeWin1 : kCardSeWin2);
      sub2 = 2;
      return false;
    case 2:
      // A draw has no winning card to flash and falls through to the award in the same Update.
      if (turnResult != 0) {
        const int card = hand[turnResult - 1][played[turnResult - 1]];
        host->Highlight(card, true);
        if (--flashTimer > 0) return false;
        host->Highlight(card, false);
      }
      [[fallthrough]];
    default:
      AwardCards();
      sub2 = 0;
      return true;
  }
}

void card_btlMain::CountTurn() {
  if (turnResult != 0) ++turnsWon[turnResult - 1];
  else ++turnsDrawn;
  played[0] = played[1] = -1;
}

void card_btlMain::UpdateGauge() {
  // Positive values favour player 1. A lead of 3 gives 25.8; a lead of 12 would give 103.2 and is
  // held at 86.
  gaugeTarget = std::clamp(float(points[0] - points[1]) * kGaugePerPoint, -kGaugeMax, kGaugeMax);
}

void card_btlMain::SnapScore() {
  gauge = gaugeTarget;
  shownPoints[0] = points[0];
  shownPoints[1] = points[1];
}

// Must not be called after a draw, as turnResult 0 would give index -1. The gauge moves by 1 per
// call and stops on its target: from 0 to 25.8 takes 26 calls.
bool card_btlMain::CountUpScore() {
  gauge = gauge < gaugeTarget ? std::min(gauge + 1.0f, gaugeTarget) : std::max(gauge - 1.0f, gaugeTarget);
  const int w = turnResult - 1;
  // Going from 4 to 6 shows 5 with a sound, then 6 without one.
  if (shownPoints[w] + 1 < points[w]) {
    ++shownPoints[w];
    host->Se(kCardSeCount);
  } else {
    shownPoints[w] = points[w];
  }
  if (gauge != gaugeTarget || shownPoints[w] != points[w]) return false;
  SnapScore();
  return true;
}

bool card_btlMain::EndTurn() {
  if (sub == 0) {
    if (!ResolveTurn()) return false;
    host->Se(kCardSeDeal);
    turnCounted = false;
    sub = 1;
    return false;
  }
  // StepMoves keeps returning true after the landing, so turnCounted ensures that the turn is
  // counted once while the score is still running up.
  if (StepMoves() && !turnCounted) {
    CountTurn();
    turnCounted = true;
  }
  // The cards' flight and the score count run side by side, and the turn ends when both are done.
  // A draw skips the count.
  const bool counted = turnResult == 0 || CountUpScore();
  if (!turnCounted || !counted) return false;
  sub = 0;
  return true;
}

// Step 1 shrinks the banner around its centre and shakes it, step 2 pauses, step 3 holds the
// outcome, and step 4 hides it and returns true.
bool card_btlMain::BannerStep(std::uint32_t held) {
  card_Direct& b = result;
  switch (b.step) {
    case 0:
      b.timer = kCardBannerEntry;
      b.visible = 1;
      b.step = 1;
      b.x = -96, b.y = 83, b.width = 672, b.height = 96;
      b.shake = 0, b.shakeSign = 1, b.settled = false;
      return false;
    case 1:
      if (--b.timer < 0) {
        b.step = 2;
        b.timer = kCardBannerPause;
      }
      if (b.settled) {
        // A shake of 10 dies out after 20 calls, switching between up and down each time.
        b.shake = std::max(b.shake - 0.5f, 0.0f);
        b.shakeSign = -b.shakeSign;
        return false;
      }
      b.x += 16.8f, b.y += 2.4f, b.width -= 33.6f, b.height -= 4.8f;
      if (b.x >= 72.0f - 0.01f) {  // ten steps of 16.8 from -96, whatever the rounding
        // Ten steps lead to these values (672 - 336 = 336, 96 - 48 = 48); setting them outright
        // removes the rounding error.
        b.x = 72, b.y = 107, b.width = 336, b.height = 48;
        b.shake = 10;
        b.shakeSign = -b.shakeSign;
        b.settled = true;
      }
      return false;
    case 2:
      if (--b.timer >= 0) return false;
      // The music is stopped for a win only; a draw leaves it alone.
      if (winner != 0) {
        host->BgmStop();
        host->Se(winner == 1 ? kCardSeMatch1 : kCardSeMatch2);
      }
      b.timer = kCardBannerShow;
      b.step = 3;
      return false;
    case 3:
      if (b.timer > 0) --b.timer;
      else if ((held & kCardPadAnyHeld) != 0) b.step = 4;
      return false;
    default:
      b.visible = 0;
      b.step = 0;
      return true;
  }
}

bool card_btlMain::ShowResult(std::uint32_t held) {
  // The guard on sub makes the match enter the records once, although this method is called on
  // each Update of the banner.
  if (sub == 0) {
    // Points decide first, then turns won: 6 to 6 with 3 turns against 2 goes to player 1. Equal
    // on both is a draw.
    winner = points[0] != points[1]       ? (points[0] > points[1] ? 1 : 2)
             : turnsWon[0] != turnsWon[1] ? (turnsWon[0] > turnsWon[1] ? 1 : 2)
                                          : 0;
    Trace("card: result winner %d points %d %d turns %d %d drawn %d\n", winner, points[0], points[1], turnsWon[0],
          turnsWon[1], turnsDrawn);
    cardRecordAdd(cardRecordOfWinner(winner));
    Trace("card: counters wins %d losses %d draws %d\n", cardRecordCount(kCardWins), cardRecordCount(kCardLosses),
          cardRecordCount(kCardDraws));
    sub = 1;
  }
  if (!BannerStep(held)) return false;
  sub = 0;
  return true;
}

// Runs one step per Update in the circle deal, prompt, input, turn end, until both hands are empty
// after a turn. The prompt is skipped when the play is forced.
void card_btlMain::MatchFlow(std::uint32_t held) {
  switch (flow) {
    case kCardDeal:
      if (Deal()) flow = NoChoiceLeft() ? kCardInput : kCardPrompt;
      break;
    case kCardPrompt:
      if (ShowPrompt()) flow = kCardInput;
      break;
    case kCardInput:
      if (TurnInput()) flow = kCardTurnEnd;
      break;
    case kCardTurnEnd:
      if (!EndTurn()) break;
      chosen[0] = chosen[1] = -1;
      flow = AllHandsEmpty() ? kCardResult : kCardDeal;
      break;
    default:
      if (!ShowResult(held)) break;
      state = kCardExit;
      sub2 = counter = 0;
      break;
  }
}

void card_btlMain::PauseInput(std::uint32_t pressed) {
  if (state == kCardPlay) {
    // Start does not open the pause while the result banner is visible.
    if ((pressed & kCardPadStart) != 0 && result.visible == 0) {
      state = kCardPauseOpening;
      cursor = 0;
    }
    return;
  }
  if ((pressed & kCardPadStart) != 0) {
    state = kCardPauseClosing;
  } else if ((pressed & (kCardPadUp | kCardPadDown)) != 0) {
    // With two items, up and down both just switch to the other one.
    cursor ^= 1;
  } else if ((pressed & kCardPadCircle) != 0) {
    state = cursor == 0 ? kCardPauseClosing : kCardExit;
    sub2 = counter = 0;
    if (state == kCardExit) Trace("card: quit from the pause\n");
  }
}

// Expects counter to be 0 on entry. The fade goes from 1 to 0 over kCardFadeFrames, and only then
// is finished set.
void card_btlMain::ExitFade() {
  fade = 1.0f - float(counter) / kCardFadeFrames;
  if (++counter <= kCardFadeFrames) return;
  fade = 0;
  finished = 1;
}

// Fades the opening in, holds it, fades out, switches to the table and fades back in. Returns true
// when play may begin.
bool card_btlMain::Entrance(std::uint32_t held) {
  switch (sub2) {
    case 0:
      fade = std::min(float(counter) / kOpeningFadeIn, 1.0f);
      if (counter >= kOpeningFadeIn) sub2 = 1;
      ++counter;
      return false;
    case 1:
      // A held button skips the rest of the show, but not the fade-in before it.
      if ((held & kCardPadAnyHeld) != 0) counter = kOpeningShow;
      else ++counter;
      if (counter >= kOpeningShow) sub2 = 2;
      return false;
    case 2:
      ++counter;
      fade = float(kOpeningFadeOut - counter) / kCardFadeFrames;
      if (counter < kOpeningFadeOut) return false;
      fade = 0;
      // The camera changes while fade is 0, so the black fill hides the jump.
      host->SetPlayCamera();
      host->ShowTable(*this);
      sub2 = 3;
      return false;
    default:
      ++counter;
      fade = 1.0f - float(kOpeningEnd - counter) / kCardFadeFrames;
      if (counter < kOpeningEnd) return false;
      fade = 1;
      // ResolveTurn uses sub2 as well and relies on finding it at 0.
      sub2 = counter = 0;
      return true;
  }
}

// Rounds up to whole steps of 30 frames: 150 gives 5, 120 gives 4, 1 gives 1, and 0 is shown only
// when the time is up.
int card_btlMain::TimerDigit() const { return timer >= 1 ? (timer - 1) / 30 + 1 : 0; }

void card_btlMain::Update() {
  std::uint32_t held = 0;
  padRead_ = host->ReadPad(&pressed_, &held);
  // A failed read counts as no buttons at all, so old presses are not used again. TurnInput also
  // tests padRead_, so the computer does not choose on such a frame either.
  if (!padRead_) pressed_ = held = 0;
  // Comes before the state step, so the host places the cards as the previous Update left them.
  host->Place(*this);
  switch (state) {
    case kCardOpening:
      if (Entrance(held)) state = kCardPlay;
      break;
    case kCardPlay:
      if (rules.mode == 0) PauseInput(pressed_);
      // PauseInput may just have left kCardPlay; the match then stands still from this same
      // Update.
      if (state == kCardPlay) MatchFlow(held);
      break;
    case kCardPauseOpening:
      host->SetPauseCamera();
      state = kCardPauseMenu;
      break;
    case kCardPauseMenu:
      PauseInput(pressed_);
      break;
    case kCardPauseClosing:
      host->SetPlayCamera();
      state = kCardPlay;
      break;
    default:
      ExitFade();
      break;
  }
}
