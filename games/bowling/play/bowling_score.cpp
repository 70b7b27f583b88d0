// Ten-pin scoring.
#include "games/bowling/play/bowling_score.h"

#include "games/bowling/play/bowling_rack.h"

BowlingScoreSheet bowlingSheet;

namespace {

constexpr int kTenth = kBowlingFrames - 1;

std::int32_t* Frame(int player, int frame) { return bowlingSheet.entry[player][frame]; }
std::int32_t* Current() { return Frame(bowlingPlay.player, bowlingPlay.frame); }

bool StrikeOrSpare(int mark) { return mark == kMarkStrike || mark == kMarkSpare; }

// The mark of a roll that knocked the last pins down.
int AllDownMark(int roll, const std::int32_t* marks) {
  // Before the tenth frame there is no new rack within a frame, so clearing the pins with the
  // second roll is a spare.
  if (bowlingPlay.frame < kTenth) return roll == 0 ? kMarkStrike : kMarkSpare;
  if (roll == 0) return kMarkStrike;
  if (roll == 1) return marks[0] == kMarkStrike ? kMarkStrike : kMarkSpare;
  // The third roll meets a full rack only after a strike or spare in the second. After strike, 4,
  // the last 6 pins make a spare. The earlier marks must already be stored.
  return StrikeOrSpare(marks[1]) ? kMarkStrike : kMarkSpare;
}

// Needs the result of the roll just marked. Only a strike keeps the streak, and from the second in
// a row its result is replaced by a higher one.
void CountStreak() {
  BowlingPlay& g = bowlingPlay;
  std::int32_t& streak = g.streak[g.player];
  if (g.result != kResultStrike) {
    streak = 0;
    return;
  }
  streak += 1;
  if (streak == 2) g.result = kResultDouble;
  else if (streak == 3) g.result = kResultTurkey;
  else if (streak >= 4) g.result = kResultMore;
}

// The points a frame adds once its bonus rolls exist; -1 while it cannot be valued yet.
int FrameValue(int frame, const std::int32_t* marks) {
  // A strike before the tenth frame passes this test because its second slot holds kMarkNoRoll,
  // not kMarkNone.
  if (marks[0] == kMarkNone || marks[1] == kMarkNone) return -1;
  if (marks[0] == kMarkStrike) {
    // The count starts at the strike itself as 0, so 1 and 2 are the two bonus rolls.
    const int d = findLaterMark(frame, 0, 1), e = findLaterMark(frame, 0, 2);
    if (d == kMarkNone || e == kMarkNone) return -1;
    // A spare as second bonus means both rolls together took ten pins: 10 + 10. It must be caught
    // here, as ValuationSymbol has no value for a spare.
    if (e == kMarkSpare) return 20;
    if (d == kMarkStrike) return 20 + ValuationSymbol(e);
    return 10 + ValuationSymbol(d) + ValuationSymbol(e);
  }
  if (marks[1] == kMarkSpare) {
    const int d = findLaterMark(frame, 1, 1);
    return d == kMarkNone ? -1 : 10 + ValuationSymbol(d);
  }
  return ValuationSymbol(marks[0]) + ValuationSymbol(marks[1]);
}

}  // namespace

void resetScoreSheet() {
  BowlingPlay& g = bowlingPlay;
  // The arrow stands 33 to the right of the aim, so this puts it at x 0.
  g.aim = -33.0f;
  g.frame = g.player = 0;
  g.result = kResultNone;
  for (int p = 0; p < kBowlingMaxPlayers; ++p) {
    g.streak[p] = 0;
    for (auto& frame : bowlingSheet.entry[p])
      for (std::int32_t& e : frame) e = kMarkNone;
  }
}

// Call after countKnockedPins, which empties the grid cells read here, and before g.roll advances,
// as it selects the slot.
void recordRoll(int knocked) {
  BowlingPlay& g = bowlingPlay;
  std::int32_t* marks = Current();
  g.knocked[g.roll] = knocked;
  // The ball rolls on after the roll ends and may still drop into a gutter: the trace tells
  // which flag the mark was made with.
  g.scoredGutter = g.gutter;
  // A gutter ball that still knocked pins down is marked with its pins in the branches below.
  if (g.gutter == 1 && knocked == 0) {
    marks[g.roll] = g.roll == 0 ? kMarkFirstGutter : kMarkGutter;
    g.result = kResultGutter;
  } else if (countStandingPins() > 0) {
    marks[g.roll] = knocked;
  } else {
    marks[g.roll] = AllDownMark(g.roll, marks);
    // Marks the slot as used without a roll: the frame can be valued, and findLaterMark steps over
    // it.
    if (g.frame < kTenth && g.roll == 0) marks[1] = kMarkNoRoll;
    g.result = marks[g.roll] == kMarkStrike ? kResultStrike : kResultSpare;
  }
  CountStreak();
}

int ValuationSymbol(int mark) {
  if (mark == kMarkStrike) return 10;
  if (mark >= 0 && mark <= 9) return mark;
  if (mark == kMarkSpare) bowlingTrace("スペアの評価は出来ません\n");
  return 0;
}

// Returns the n-th mark counted from the given roll, which is itself number 0. With a strike in
// frame 0, then 3 and a spare, n = 1 from the strike finds the 3 and n = 2 the spare.
int findLaterMark(int frame, int roll, int n) {
  const BowlingPlay& g = bowlingPlay;
  int met = 0;
  for (int f = frame; f <= g.frame && f < kBowlingFrames; ++f) {
    const std::int32_t* marks = Frame(g.player, f);
    const int limit = f == kTenth ? 3 : 2;
    for (int r = f == frame ? roll : 0; r < limit; ++r) {
      if (marks[r] == kMarkNone || marks[r] == kMarkNoRoll) continue;
      if (met++ == n) return marks[r];
    }
  }
  return kMarkNone;
}

void updateRunningTotals() {
  const BowlingPlay& g = bowlingPlay;
  int sum = 0;
  for (int f = 0; f <= g.frame && f < kBowlingFrames; ++f) {
    std::int32_t* marks = Frame(g.player, f);
    const int value = FrameValue(f, marks);
    // The total stays unset until the bonus rolls exist. After a strike, then 3 and 4, the totals
    // become 17 and 24 in one call.
    if (value < 0) continue;
    sum += value;
    marks[kSheetTotal] = sum;
  }
}

bool frameOver() {
  const BowlingPlay& g = bowlingPlay;
  if (g.frame < kTenth) return g.roll == 2 || countStandingPins() == 0;
  if (g.roll == 3) return true;
  const std::int32_t* marks = Current();
  // In the tenth frame a strike or spare in the first two rolls earns the third.
  return g.roll == 2 && !StrikeOrSpare(marks[0]) && !StrikeOrSpare(marks[1]);
}

int bestTotal(int player) {
  int best = -1;
  for (const auto& frame : bowlingSheet.entry[player])
    if (frame[kSheetTotal] > best) best = frame[kSheetTotal];
  return best;
}

// Players who tie for the best total all count as top.
bool isTopScore(int player) {
  int best = -1;
  for (int p = 0; p < bowlingPlay.players; ++p)
    if (bestTotal(p) > best) best = bestTotal(p);
  return bestTotal(player) == best;
}
