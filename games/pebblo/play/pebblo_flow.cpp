// The dice round flow.
#include "games/pebblo/play/pebblo_flow.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/kit/kitrandom.h"

// The state shared by the functions below: the table holds points, stakes and faces, the flow
// holds the round state with its counters. T and F are short names for these same objects.
DiceTable diceTable;
DiceFlow diceFlow;
DiceRules diceRules;
DiceThrow diceThrow;

namespace {

// Every key, sound, view and trace goes through this pointer without a null test, so diceSetHost
// must come first.
DiceHost* gHost = nullptr;
DiceFlow& F = diceFlow;
DiceTable& T = diceTable;

// Loaded dice: the preset's faces as face values; preset 17 also leaves the bowl.
constexpr int kLoadedPresets = 18, kLoadedOut = 17;
// Indexed by loadedDice in the same order as kLoadedFaces; entry 0 means that the dice are not
// loaded.
const char* const kLoadedNames[kLoadedPresets] = {
    "無し nasi", "メナシ menasi", "インケツ 1", "ニタコ 2", "サンタ 3", "シニメ 4", "ゴケ 5", "ロッポウ 6", "ヒフミ 123",
    "シゴロ 456", "ピンゾロ 111", "２ゾロ 222", "３ゾロ 333", "４ゾロ 444", "５ゾロ 555", "６ゾロ 666", "アラシ XXX",
    "ションベン out"};
// Face values 1..6; Throw subtracts 1 to get face indices. Entry 0 is not applied, so its zeros
// never become -1.
constexpr std::int32_t kLoadedFaces[kLoadedPresets][kDice] = {
    {0, 0, 0}, {1, 3, 6}, {5, 5, 1}, {6, 6, 2}, {2, 2, 3}, {1, 1, 4}, {2, 2, 5}, {4, 4, 6}, {1, 2, 3},
    {4, 5, 6}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}, {4, 4, 4}, {1, 4, 6}};

// The roulette's frames per step as it slows down, by steps left plus the offset.
constexpr std::int32_t kRouletteDelay[27] = {30, 30, 12, 10, 9, 8, 7, 6, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1};

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Lines longer than 255 characters are cut.
void Trace(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  gHost->Trace(line);
}

bool Pressed(std::uint32_t bits) { return (gHost->Pressed() & bits) != 0; }
bool Held(std::uint32_t bits) { return (gHost->Held() & bits) != 0; }
void Cue(int cue) { gHost->Se(cue); }

int Players() { return diceRules.playerCount; }
// Only player 1 can be the computer.
bool ComputerPlays(int player) { return diceRules.cpuMatch == 1 && player == 1; }
// The state does not change yet: Head counts the delay down, holds back the current state's step
// meanwhile, and then applies pendingState. A second call before that replaces the first.
void Defer(int state) { F.pendingState = state, F.transitionDelay = kDelayFrames; }
void RequestView(int view) { F.viewRequest = view, F.viewChanged = 1; }
// Side views come in pairs, the left seat's number followed by the right seat's: 1 and 2, 3 and 4,
// and so on.
int SideView(int player, int leftView) { return seatOnLeft(Players(), player) ? leftView : leftView + 1; }
void Fall(std::int32_t* counter) { if (*counter > 0) --*counter; }
void Rise(std::int32_t* counter, int top) { if (*counter < top) ++*counter; }
// An immediate change to a result caption, with its windows fading in.
void ShowResult(int state, int outcome) {
  // No deferred wait here: the caption's step runs on the next frame. The outcome codes are 1
  // banker wins all, 2 banker loses all, 3 child wins, 4 child loses and 5 draw; ComputeAmounts
  // and EndSettlement depend on them.
  F.state = state, F.outcome = outcome, F.settleWait = kDelayFrames, F.stepCounter = kStateFrames;
}

// A counter of a waiting state: CIRCLE shortens it to `to` while it is above `above`; true at 0.
bool CountDown(int above, int to) {
  // The test against `above` stops repeated presses from setting the counter back up.
  if (F.stepCounter > above && Pressed(kDicePadCircle)) F.stepCounter = to;
  --F.stepCounter;
  return F.stepCounter <= 0;
}

// Applies a deferred change during the round and asks for the new state's camera. The last test
// needs the states from SERIES_END to PAUSE to be consecutive.
void Enter(int state) {
  F.state = state, F.settleWait = kDelayFrames;
  if (state == ROUND_START) RequestView(0);
  if (state == BANKER_THROW) RequestView(SideView(T.banker, 1));
  if (state == CHILD_THROW) RequestView(SideView(T.currentChild, 1));
  if (state >= SERIES_END && state <= PAUSE) RequestView(kViewPause);
}

// The head shared by both steps; false when the frame ends in the deferred change's wait.
bool Head(bool subMenu) {
  // The fade and the slide move in opposite directions; Leave waits for both to reach their ends.
  if (F.state == LEAVE_FROM_PAUSE || F.state == LEAVE) {
    Rise(&F.leaveFade, 6), Fall(&F.slideIn);
  } else if (subMenu) {
    Fall(&F.leaveFade), Rise(&F.slideIn, kPanelFrames);
  }
  if (subMenu) gHost->Show3d(true);
  // From PAUSE upwards the round's waits stand still, so a paused round resumes where it was.
  if (F.state >= PAUSE) return true;
  Fall(&F.settleWait);
  if (F.transitionDelay > 0) {
    // On the frame the delay reaches zero the change is applied and the function returns true, so
    // the new state's first step runs in that same frame.
    if (--F.transitionDelay > 0) return false;
    if (subMenu) F.state = F.pendingState, F.settleWait = kDelayFrames;
    else Enter(F.pendingState);
  }
  return true;
}

void Tail() {
  // Pausing is refused while a window settles or a change is pending, so the saved state is never
  // one about to be replaced.
  if (F.state >= PAUSE || F.settleWait != 0 || F.transitionDelay != 0 || !Pressed(kDicePadStart)) return;
  Cue(kCuePause);
  F.savedState = F.state, F.savedView = F.viewRequest;
  F.state = PAUSE;
  gHost->StopCamera();
  RequestView(kViewPause);
}

void Opening() {
  if (!CountDown(3, 2)) return;
  // The banker is drawn before the roulette starts; Roulette only spends the steps and their time.
  // There are 20 to 39 steps, and the offset is 1 in six cases of ten.
  T.banker = std::int32_t(kitMtRand(Players()));
  F.rouletteSteps = std::int32_t(kitMtRand(20)) + 20;
  F.rouletteTimer = 1;
  F.rouletteOffset = kitMtRand(10) >= 4 ? 1 : 0;
  Defer(BANKER_ROULETTE);
}

void Roulette() {
  // Reached only when the last step's delay has run out, as every earlier step sets the timer
  // again.
  if (F.rouletteTimer <= 0) {
    Defer(ROUND_START);
    return;
  }
  if (--F.rouletteTimer != 0 || F.rouletteSteps <= 0) return;
  --F.rouletteSteps;
  // While 20 or more steps are left, one passes each frame without a sound. This also keeps the
  // table index at 19 + 1 = 20 or less.
  if (F.rouletteSteps >= 20) {
    F.rouletteTimer = 1;
    return;
  }
  // The delay grows as the steps run out: with 2 left it is 12 frames at offset 0 and 10 at offset
  // 1.
  F.rouletteTimer = kRouletteDelay[F.rouletteSteps + F.rouletteOffset];
  Cue(kCueRoulette);
}

void RoundStart() {
  Fall(&F.bankerPanel), Fall(&F.childPanel);
  F.highlightPlayer = -1, F.childrenBet = 0;
  // CIRCLE can shorten the wait only to a little more than the panels need to close: with 5 frames
  // of panel left it sets the counter to 7.
  const int panels = std::max(F.bankerPanel, F.childPanel);
  if (!CountDown(panels + 3, panels + 2)) return;
  F.menuChoice = 0;
  // The banker is tested before the children, and the first player found short is the one
  // reported. After a top-up the round starts again here, so another short player is found then.
  if (!bankerCanCover(diceRules, T.points[T.banker])) {
    Defer(SHORT_OF_POINTS), F.shortPlayer = T.banker;
    return;
  }
  for (int p = 0; p < Players(); ++p) {
    if (p != T.banker && !childCanStake(diceRules, T.points[p])) {
      Defer(SHORT_OF_POINTS), F.shortPlayer = p;
      return;
    }
  }
  Defer(BETTING);
  // bankerChangeDue is cleared once per round here, so that it can gather the results of all
  // children until the round ends.
  F.stepCounter = kStateFrames, F.bankerChangeDue = 0, F.confirmed = 0, F.childrenBet = 0;
  T.currentChild = F.highlightPlayer = childInOrder(0);
}

// Depends on the points of both the banker and the child, so it has to be asked again after each
// settlement.
int StakeLimit(int child) { return maxBet(diceRules, T.points[T.banker], T.points[child]); }

void EditStake(int child) {
  // kBelow keeps the stake at three digits: with the hundreds selected 899 may become 999, but 900
  // may not become 1000.
  constexpr int kStep[3] = {1, 10, 100}, kBelow[3] = {999, 990, 900};
  std::int32_t& bet = T.bet[child];
  const int step = kStep[F.digitCursor];
  const int repeat = gHost->RepeatUpDown();
  if (repeat == 1 && bet + step <= StakeLimit(child) && bet < kBelow[F.digitCursor]) bet += step, Cue(kCueStakeUp);
  // This can bring the stake down to 0; Betting does not accept a confirmation until it is above 0
  // again.
  if (repeat == 3 && bet >= step) bet -= step, Cue(kCueStakeDown);
  // LEFT moves to the larger digit, as cursor 0 is the units and 2 the hundreds.
  if (Pressed(kDicePadLeft) && F.digitCursor < 2) ++F.digitCursor, Cue(kCueCursor);
  if (Pressed(kDicePadRight) && F.digitCursor > 0) --F.digitCursor, Cue(kCueCursor);
  T.shown[child] = bet;
}

void Betting() {
  const int child = T.currentChild;
  Rise(&F.stakePanel, kPanelFrames);
  // The stake is carried over from the last round, and points may have changed since, so it is cut
  // to the present limit first.
  T.bet[child] = std::min(T.bet[child], StakeLimit(child));
  T.shown[child] = T.bet[child];
  const bool computer = ComputerPlays(child);
  if (computer && --F.stepCounter <= 0) {
    F.confirmed = 1;
    // Adding 1 makes the draw run from 1 to the limit, so a computer's stake is never 0.
    T.bet[child] = std::int32_t(kitMtRand(StakeLimit(child))) + 1;
    T.shown[child] = T.bet[child];
    Cue(kCueStakeUp), Cue(kCueStakeDown);
  }
  const bool confirm = F.confirmed == 1 || (!computer && Pressed(kDicePadTriangle));
  if (confirm && T.bet[child] > 0) {
    ++F.childrenBet;
    F.confirmed = 0, F.stepCounter = kStateFrames;
    // There is one stake fewer than players, as the banker places none. After the last one the
    // banker gets a full allowance of throws.
    if (F.childrenBet < Players() - 1) {
      T.currentChild = F.highlightPlayer = childInOrder(F.childrenBet);
      F.digitCursor = 0;
    } else {
      F.throwsLeft = throwAllowance(diceRules);
      F.highlightPlayer = T.banker;
      Defer(BANKER_THROW);
    }
    // Leaves before EditStake, so the frame that confirms a stake cannot also change it, and the
    // next child's stake is not touched by this key press.
    return;
  }
  if (!computer) EditStake(child);
}

void DiceCueOut(int cue) { gHost->Se(cue); }

// The throw: the dice start, then the result is drawn. Faces are face indices.
int Throw(DiceRole role, int player, std::int32_t faces[kDice]) {
  F.stakePanel = 0;
  // Must come before the copy into diceThrow.target below, because it resets the targets.
  startDiceThrow(&diceThrow, DiceCueOut);
  F.throwing = 1, F.throwFrames = 0, F.outOfBowlThrow = 0;
  if (diceRules.outOfBowl != 0) {
    const int r = int(kitMtRand(100));
    // Out of 100 draws, 6 leave the bowl under setting 1 and 11 under setting 2.
    F.outOfBowlThrow = (diceRules.outOfBowl == 1 && r < 6) || (diceRules.outOfBowl == 2 && r < 11);
  }
  for (int i = 0; i < kDice; ++i) faces[i] = std::int32_t(kitMtRand(6));
  // Loaded dice replace the faces only for a child's throw; the banker's stay random.
  if (role == kRoleChild && F.loadedDice != 0) {
    for (int i = 0; i < kDice; ++i) faces[i] = kLoadedFaces[F.loadedDice][i] - 1;
    if (F.loadedDice == kLoadedOut) F.outOfBowlThrow = 1;
  }
  int hand = HAND_OUT;
  // One die chosen at random gets the out face, and the hand is then HAND_OUT without being
  // evaluated, so sortedFaces keeps its earlier content.
  if (F.outOfBowlThrow) faces[kitMtRand(kDice)] = kFaceOut;
  else hand = evaluateHand(faces, role, diceRules, T.sortedFaces);
  std::copy(faces, faces + kDice, T.targetFaces);
  std::copy(faces, faces + kDice, diceThrow.target);
  Trace("pebblo throw player=%d role=%d faces=%d,%d,%d hand=%d out=%d\n", player, int(role), faces[0], faces[1],
        faces[2], hand, F.outOfBowlThrow);
  return hand;
}

// Whether the player now throwing throws this frame: the computer after its wait, a person with
// TRIANGLE.
bool ThrowNow(int player) {
  if (ComputerPlays(player)) {
    if (--F.stepCounter <= 0) F.confirmed = 1;
    return F.confirmed == 1;
  }
  return F.confirmed == 1 || Pressed(kDicePadTriangle);
}

void BankerThrow() {
  Fall(&F.stakePanel), Fall(&F.bankerPanel);
  if (!ThrowNow(T.banker)) return;
  F.confirmed = 0;
  Defer(BANKER_ROLLING);
  // The hand is known from here on, while the dice have yet to move. Later states only show it,
  // and BankerResult acts on it.
  F.bankerHand = Throw(kRoleBanker, T.banker, T.bankerFaces);
  const int v = classifyBankerHand(F.bankerHand);
  F.outcome = v == kBankerWinsAll || v == kBankerLosesAll ? v : 0;
}

void LoadedDiceKeys() {
  // SQUARE counts only with L or R held. The choice wraps at both ends, from 0 to 17 and back, and
  // L goes first if both are held.
  if (!Pressed(kDicePadSquare)) return;
  if (Held(kDicePadL)) F.loadedDice = F.loadedDice == 0 ? kLoadedPresets - 1 : F.loadedDice - 1;
  else if (Held(kDicePadR)) F.loadedDice = F.loadedDice == kLoadedPresets - 1 ? 0 : F.loadedDice + 1;
  else return;
  Trace("いかさま%s\n", kLoadedNames[F.loadedDice]);
}

void ChildThrow() {
  Fall(&F.stakePanel), Fall(&F.childPanel);
  LoadedDiceKeys();
  if (!ThrowNow(T.currentChild)) return;
  F.confirmed = 0;
  Defer(CHILD_ROLLING);
  F.childHand = Throw(kRoleChild, T.currentChild, T.childFaces);
}

void StartChildren() {
  Defer(CHILD_THROW);
  // childrenSettled counts the children already paid, and EndSettlement uses it to pick the next
  // one. The throw allowance given here is the first child's; the later ones get theirs in
  // EndSettlement.
  F.childrenSettled = 0, F.confirmed = 0, F.throwsLeft = throwAllowance(diceRules);
  T.currentChild = F.highlightPlayer = childInOrder(0);
  F.stepCounter = kStateFrames;
}

void BankerResult() {
  Fall(&F.captionPanel);
  Rise(&F.bankerPanel, kPanelFrames);
  if (F.bankerPanel == 13) F.settleWait = kDelayFrames;
  if (F.settleWait == 1) F.captionPanel = 10;
  // The limits fall as the panel opens, so CIRCLE cannot cut its opening short: with the panel at
  // 12, a counter above 20 becomes 19.
  if (!CountDown(32 - F.bankerPanel, 31 - F.bankerPanel)) return;
  switch (classifyBankerHand(F.bankerHand)) {
    case kBankerWinsAll: ShowResult(BANKER_WINS_ALL, 1); return;
    case kBankerLosesAll: ShowResult(BANKER_LOSES_ALL, 2); return;
    case kChildrenThrow: StartChildren(); return;
    // Set directly, without the deferred wait: BankerNoHand runs on the next frame and decides
    // between another throw and a loss.
    default: F.state = BANKER_NO_HAND; return;
  }
}

void BankerNoHand() {
  // With an allowance of 3, the first two throws without a hand lead to another throw and the
  // third loses to every child.
  if (--F.throwsLeft > 0) {
    Defer(BANKER_THROW);
    F.stepCounter = kStateFrames, F.confirmed = 0;
    return;
  }
  ShowResult(BANKER_LOSES_ALL, 2);
}

void ChildResult() {
  Rise(&F.childPanel, kPanelFrames);
  if (F.childPanel == 13) F.settleWait = kDelayFrames;
  if (!CountDown(22 - F.childPanel, 21 - F.childPanel)) return;
  // throwsLeft is passed by address, so the comparison may change how many throws ChildNoHand
  // finds left.
  switch (compareWithBanker(F.childHand, F.bankerHand, diceRules, &F.throwsLeft)) {
    case kChildWins: ShowResult(CHILD_WINS, 3); return;
    case kChildLoses: ShowResult(CHILD_LOSES, 4); return;
    case kDraw: ShowResult(CHILD_DRAW, 5); return;
    default: F.state = CHILD_NO_HAND; return;
  }
}

void ChildNoHand() {
  // Counts like the banker's case, but running out costs only this child's stake.
  if (--F.throwsLeft > 0) {
    Defer(CHILD_THROW);
    F.stepCounter = kStateFrames, F.confirmed = 0;
    return;
  }
  ShowResult(CHILD_LOSES, 4);
}

// The players' values as a comma-separated list for the trace.
void Join(const std::int32_t* values, char* out, std::size_t size) {
  out[0] = '\0';
  for (int p = 0; p < Players(); ++p) {
    const std::size_t used = std::strlen(out);
    std::snprintf(out + used, size - used, p == 0 ? "%d" : ",%d", values[p]);
  }
}

// An amount is signed from the child's side: negative means the child pays the banker, positive
// the reverse. A stake of 30 at a multiplier of 2 gives -60 when the banker wins all.
void ComputeAmounts() {
  std::fill(T.amount, T.amount + kDiceMaxPlayers, 0);
  const int child = T.currentChild;
  for (int p = 0; p < Players(); ++p) {
    if (p == T.banker) continue;
    if (F.outcome == 1) T.amount[p] = -T.bet[p] * bankerPayoutMultiplier(diceRules, F.bankerHand);
    if (F.outcome == 2) T.amount[p] = T.bet[p] * bankerLossMultiplier(F.bankerHand);
  }
  if (F.outcome == 3) T.amount[child] = T.bet[child] * childPayoutMultiplier(diceRules, F.childHand);
  // Stored as returned, so it has to carry the minus sign itself for TransferFrame to charge the
  // child.
  if (F.outcome == 4) T.amount[child] = childLossAmount(F.childHand, T.bet[child]);
  // Once set, this stays for the rest of the round, so one win or draw by any child is enough for
  // EndSettlement to move the banker on.
  if (F.outcome == 2 || F.outcome == 3 || F.outcome == 5) F.bankerChangeDue = 1;
  char amounts[96], bets[96];
  Join(T.amount, amounts, sizeof amounts);
  Join(T.bet, bets, sizeof bets);
  Trace("pebblo result outcome=%d banker=%d child=%d amounts=%s bets=%s\n", F.outcome, T.banker,
        F.outcome >= 3 ? child : -1, amounts, bets);
}

void ResultCaption() {
  if (!CountDown(3, 2)) return;
  Defer(SETTLEMENT);
  // settleActive and settleDone together tell PLframeStep to close the settlement; settleDone is
  // cleared here because the last settlement left it at 1.
  F.settleActive = 1, F.settleStep = 0, F.settleDone = 0;
  ComputeAmounts();
}

bool AllChildren() { return F.outcome == 1 || F.outcome == 2; }
// The next child of a settlement against every child, in index order; -1 after the last.
int NextSettledChild(int after) {
  for (int p = after + 1; p < Players(); ++p)
    if (p != T.banker) return p;
  return -1;
}

// One transfer phase frame: the loser's points fall (lowering) or the winner's rise.
void TransferFrame(bool lowering) {
  const int child = F.settleIndex, owed = T.amount[child] < 0 ? -T.amount[child] : T.amount[child];
  const bool childPays = T.amount[child] < 0;
  // settleT runs from 0 to 15. With 100 owed, 5 gives 33 and 15 gives exactly 100, so the rounding
  // is gone at the end.
  const int moved = owed * F.settleT / 15;
  if (lowering) {
    const int loser = childPays ? child : T.banker;
    // Worked out from the snapshot each frame and not from the last value, so rounding does not
    // add up.
    T.points[loser] = T.snapshot[loser] - moved;
    T.shown[child] = moved;
  } else {
    const int winner = childPays ? T.banker : child;
    // Here settleT runs from 15 down to 0, so `moved` is what is still to come and the winner ends
    // with the whole amount.
    T.points[winner] = T.snapshot[winner] + owed - moved;
    T.shown[child] = moved;
  }
  // The tick sounds only when the whole number changes: a transfer of 3 ticks at settleT 5, 10 and
  // 15 on its way out.
  if (T.shown[child] != F.lastShownAmount) Cue(kCueTransferTick);
  F.lastShownAmount = T.shown[child];
}

void Settlement() {
  // Read before step 0 picks the child, so the steps that can be reached by falling through use
  // F.settleIndex instead.
  const int child = F.settleIndex;
  switch (F.settleStep) {
    case 0:
      // A draw moves no points: the stake's display is switched off and the settlement ends at
      // once.
      if (F.outcome == 5) {
        T.shown[T.currentChild] = -1;
        F.settleDone = 1;
        return;
      }
      std::copy(T.points, T.points + kDiceMaxPlayers, T.snapshot);
      F.settleIndex = AllChildren() ? NextSettledChild(-1) : T.currentChild;
      F.settleStep = 1;
      [[fallthrough]];
    case 1:
      // Taken again for each child, because the banker's points have changed with the child
      // before.
      T.snapshot[T.banker] = T.points[T.banker];
      T.snapshot[F.settleIndex] = T.points[F.settleIndex];
      F.settleT = 0, F.lastShownAmount = 0;
      // Step 3 runs this from 0 to 15 when the child pays and from 15 to 0 when the banker does,
      // so either direction takes 15 frames between the loser's fall and the winner's rise.
      F.settleTimer = T.amount[F.settleIndex] < 0 ? 0 : 15;
      F.settleStep = 2;
      [[fallthrough]];
    case 2:
      TransferFrame(true);
      if (F.settleT == 15) Cue(kCueTransferEnd), F.settleStep = 3;
      else ++F.settleT;
      return;
    case 3:
      F.settleTimer += T.amount[child] < 0 ? 1 : -1;
      if (F.settleTimer == 0 || F.settleTimer == 15) F.settleStep = 4;
      return;
    case 4:
      F.settleT = 15, F.settleStep = 5;
      return;
    case 5:
      TransferFrame(false);
      if (F.settleT == 0) F.settleStep = 6;
      else --F.settleT;
      return;
    default:
      T.shown[child] = -1;
      // After the last child the index is -1, so PLframeStep has to act on settleDone before this
      // function runs again.
      F.settleIndex = AllChildren() ? NextSettledChild(child) : -1;
      if (F.settleIndex < 0) F.settleDone = 1;
      else F.settleStep = 1;
      return;
  }
}

void ChangeBanker() {
  // The banker's role moves up through the seats, opposite to the children's order in
  // childInOrder.
  T.banker = (T.banker + 1) % Players();
  F.highlightPlayer = T.banker;
  // Overwrites the pending state, so it must be called after Defer(ROUND_START); called before it,
  // the end of the series would be lost. The count starts at the number of players and falls with
  // each change.
  if (--T.bankerTurnsLeft <= 0) F.pendingState = SERIES_END, F.menuChoice = 0;
}

void EndSettlement() {
  F.settleActive = 0;
  char points[96];
  Join(T.points, points, sizeof points);
  Trace("pebblo points %s\n", points);
  // A result against all children ends the round, so no child throws. The banker changes after
  // losing, or after every round under bankerChange 1.
  if (AllChildren()) {
    Defer(ROUND_START);
    // The third kind of round end, where a change depends on the children's results, is in the
    // last branch.
    if (F.outcome == 2 || diceRules.bankerChange == 1) ChangeBanker();
  } else if (++F.childrenSettled < Players() - 1) {
    T.currentChild = F.highlightPlayer = childInOrder(F.childrenSettled);
    Defer(CHILD_THROW);
    F.digitCursor = 0, F.confirmed = 0;
  } else {
    Defer(ROUND_START);
    if (diceRules.bankerChange == 1 || F.bankerChangeDue == 1) ChangeBanker();
  }
  // Applies to whoever throws next, so throws used up by one player do not count against the
  // following one.
  F.throwsLeft = throwAllowance(diceRules);
  F.stepCounter = kStateFrames;
}

void SeriesMenu() {
  Fall(&F.bankerPanel), Fall(&F.childPanel);
  // Two lines only, so up and down do the same: the choice flips between 0, go on, and 1, leave.
  if (Pressed(kDicePadUp | kDicePadDown)) Cue(kCueCursor), F.menuChoice = 1 - F.menuChoice;
  if (!Pressed(kDicePadCircle)) return;
  Cue(kCueConfirm);
  if (F.menuChoice == 1) {
    F.state = LEAVE;
    return;
  }
  if (F.state == SERIES_END) {
    // The next series keeps the points as they are; only the count of banker changes starts again.
    ++T.seriesCount;
    T.bankerTurnsLeft = Players();
  } else {
    // Every player gets the start amount, not just the one who was short.
    for (int p = 0; p < Players(); ++p) T.points[p] += startPointsValue(diceRules);
    Trace("pebblo topup %d\n", startPointsValue(diceRules));
  }
  Defer(ROUND_START);
  F.stepCounter = kStateFrames;
}

void ReturnFromPause() {
  // Restored without Enter, so the state's counters go on from where they stopped and no new
  // settling wait begins.
  F.state = F.savedState;
  RequestView(F.savedView);
}

void Pause() {
  if (Pressed(kDicePadUp | kDicePadDown)) Cue(kCueCursor), F.menuChoice = 1 - F.menuChoice;
  if (Pressed(kDicePadCircle)) {
    Cue(kCueConfirm);
    // The leave states are entered directly, because Head does not count down a deferred change
    // from PAUSE upwards.
    if (F.menuChoice == 1) F.state = LEAVE_FROM_PAUSE;
    else ReturnFromPause();
  } else if (Pressed(kDicePadCross)) {
    Cue(kCueCancel);
    ReturnFromPause();
  }
}

void Leave() {
  // Head moves both counters on each frame, so this waits until the picture has faded and the
  // panel is gone.
  if (F.leaveFade == 6 && F.slideIn == 0) gHost->LeaveToTitle();
}

// The state steps shared by both slots; true when the common tail may run.
bool SharedStep() {
  switch (F.state) {
    case PAUSE: Pause(); return false;
    case LEAVE_FROM_PAUSE:
    case LEAVE: Leave(); return false;
    default: return true;
  }
}

}  // namespace

void diceSetHost(DiceHost* host) { gHost = host; }

// Goes down from the seat before the banker: with banker 0 of 4 players, k = 0, 1, 2 gives 3, 2,
// 1. Adding Players() is needed because % keeps the sign of a negative number.
int childInOrder(int k) { return ((T.banker - 1 - k) % Players() + Players()) % Players(); }

void diceResetTable(const DiceRules& rules) {
  diceRules = rules;
  T.seriesCount = 0;
  T.bankerTurnsLeft = rules.playerCount;
  for (int p = 0; p < kDiceMaxPlayers; ++p) {
    // Seats beyond the player count get 0 points, as the arrays always cover kDiceMaxPlayers.
    T.points[p] = p < rules.playerCount ? startPointsValue(rules) : 0;
    T.bet[p] = 1, T.shown[p] = 1, T.amount[p] = 0;
  }
  // The choice of loaded dice is the one part of the flow that survives a reset.
  const std::int32_t loaded = F.loadedDice;
  F = DiceFlow{};
  F.loadedDice = loaded;
  // State -1 keeps PLframeStep idle until PLenterPlay sets OPENING. The fade starts full and is
  // lowered by the sub menu's step.
  F.state = -1, F.leaveFade = 6, F.slideIn = 0, F.highlightPlayer = -1;
  diceThrow.running = false;
  Trace("pebblo rules players=%d cpu=%d start=%d change=%d limit=%d out=%d draw=%d p123=%d p456=%d triples=%d\n",
        rules.playerCount, rules.cpuMatch, rules.startPoints, rules.bankerChange, rules.throwLimit, rules.outOfBowl,
        rules.drawRule, rules.payout123, rules.payout456, rules.payoutTriples);
}

void PLenterPlay() {
  gHost->Bgm(-1);
  F.highlightPlayer = -1, F.settleWait = kDelayFrames, F.state = OPENING;
  F.childrenBet = 0, F.childrenSettled = 0, F.stepCounter = kStateFrames;
  RequestView(0);
  gHost->Show3d(true);
  gHost->Bgm(1);
}

// Steps the opening and the roulette. ROUND_START is not played here: reaching it hands over
// through StartRun, and PLrunRound takes the round from there.
void PLsubMenuStep() {
  kitMtRand(1);
  if (!Head(true)) return;
  if (!SharedStep()) return;
  switch (F.state) {
    case OPENING: Opening(); break;
    case BANKER_ROULETTE: Roulette(); break;
    case ROUND_START: gHost->StartRun(); return;
    default: break;
  }
  if (F.transitionDelay == 0) Tail();
}

// Opening has counted stepCounter down to zero; without a fresh value RoundStart would end its
// wait on its first frame.
void PLstartRunCounter() { F.stepCounter = kStateFrames; }

void PLrunRound() {
  if (!Head(false)) return;
  if (!SharedStep()) return;
  const int before = F.state;
  switch (F.state) {
    case ROUND_START: RoundStart(); break;
    case BETTING: Betting(); break;
    case BANKER_THROW: BankerThrow(); break;
    // The shown faces are filled only once the dice are rolling, although the result was drawn a
    // state earlier.
    case BANKER_ROLLING: std::copy(T.bankerFaces, T.bankerFaces + kDice, T.bankerShownFaces); break;
    case CHILD_ROLLING: std::copy(T.childFaces, T.childFaces + kDice, T.childShownFaces); break;
    case BANKER_RESULT: BankerResult(); break;
    case CHILD_THROW: ChildThrow(); break;
    case CHILD_RESULT: ChildResult(); break;
    case BANKER_NO_HAND: BankerNoHand(); break;
    case CHILD_NO_HAND: ChildNoHand(); break;
    case BANKER_WINS_ALL:
    case BANKER_LOSES_ALL:
    case CHILD_WINS:
    case CHILD_LOSES:
    case CHILD_DRAW: ResultCaption(); break;
    case SETTLEMENT: Settlement(); break;
    case SERIES_END:
    case SHORT_OF_POINTS: SeriesMenu(); break;
    // The stopped states have no step here; PLframeStep moves them on with its result timer.
    default: break;
  }
  // A frame that changed the state cannot also open the pause menu.
  if (F.state == before && F.transitionDelay == 0) Tail();
}

// Watches the throw and the settlement beside the state steps: it ends the rolling when the dice
// rest, starts the result after a pause, and closes a finished settlement. It stands still before
// play and from PAUSE upwards.
void PLframeStep() {
  kitMtRand(1);
  if (F.state < 0 || F.state >= PAUSE) return;
  if (F.throwing == 1) {
    // Limits a throw's length, so dice that never settle cannot hold up the round. The count
    // begins with Throw, so it includes the wait before the rolling state.
    if (++F.throwFrames >= kThrowForceFrames) forceDiceRest(&diceThrow);
    if (diceAtRest(diceThrow)) {
      F.throwing = 0;
      diceThrow.running = false;
      if (F.state == BANKER_ROLLING) {
        const int v = classifyBankerHand(F.bankerHand);
        // Banker's views differ by result: 7 for losing to all, 5 for beating all and 3 when the
        // children still throw; SideView adds 1 for a seat on the right.
        const int view = v == kBankerLosesAll ? 7 : v == kBankerWinsAll ? 5 : 3;
        F.state = BANKER_STOPPED;
        RequestView(SideView(T.banker, view));
      } else {
        F.state = CHILD_STOPPED;
        RequestView(SideView(T.currentChild, 3));
      }
      F.resultTimer = kResultFrames;
    }
  }
  if (F.resultTimer > 0 && --F.resultTimer == 0) {
    // The panel starts closed, since the result states open it frame by frame and time their wait
    // by it.
    if (F.state == BANKER_STOPPED) Defer(BANKER_RESULT), F.bankerPanel = 0;
    else Defer(CHILD_RESULT), F.childPanel = 0;
    F.stepCounter = kStateFrames;
  }
  if (F.settleActive == 1 && F.settleDone == 1) EndSettlement();
}

void PLexitPlay() {
  gHost->Bgm(-1);
  gHost->Bgm(0);
}

// Moves the dice only while they roll, but returns true until the result state ends, so a caller
// can tell that the thrown dice still count.
bool diceStepThrow() {
  if (F.state == BANKER_ROLLING || F.state == CHILD_ROLLING) {
    stepDicePhysics(&diceThrow, DiceCueOut);
    return true;
  }
  return F.state == BANKER_STOPPED || F.state == BANKER_RESULT || F.state == CHILD_STOPPED || F.state == CHILD_RESULT;
}
