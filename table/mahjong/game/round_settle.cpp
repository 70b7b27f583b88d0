// Settling a hand and the game: who pays whom, when the deal passes and how the game ranks.
#include <algorithm>

#include "table/mahjong/game/player.h"
#include "table/mahjong/game/round_flow.h"
#include "table/mahjong/game/round_internal.h"

namespace RoundFlow {

namespace {

// A discard payment adds this sum once, while a self-drawn win adds 100 to each of the three
// shares, so both collect 300 per honba before any doubling.
constexpr int kHonbaPoints = 300;
constexpr int kDepositPoints = 1000;
constexpr int kReturnPoints = 30000;  // the ranking's par: differences are counted from it

// A share of a self-drawn win, rounded up to a whole hundred, plus 100 per honba.
int Share(int base, int divisor, int honba) { return (honba + (base / divisor + 99) / 100) * 100; }

}  // namespace

// Returns false once for each frame left: a countdown of 2 gives false, false, then true as it
// falls below zero. From then on it stays at -1 and keeps answering true until it is set again.
bool CountdownExpired(int32_t& countdown) { return countdown < 0 || --countdown < 0; }

int MinimumHan(const tg_jyantaku& table) {
  return MinimumHanFor(table.twoHanMinimum, table.lastHand, table.roundIndex, table.honba);
}

// Only the record and the deposit change here, not the seats' scores. With base 3900, two honba
// and one deposit the payer loses 4500 and the winner gains 5500.
void PayOnDiscard(tg_jyantaku& table, WinRecord& record, int payer, int base) {
  int paid = base + kHonbaPoints * table.honba;
  // The wall-break seat pays and takes double.
  if (record.winner == table.brokenSeat || payer == table.brokenSeat) paid *= 2;
  record.changes[payer & 3] -= paid;
  record.changes[record.winner] += paid + kDepositPoints * table.deposit;
  // Clearing the deposit lets just the first of several wins on one tile collect it; the honba
  // stays and is paid in each.
  table.deposit = 0;
}

// With base 8000 and one honba, a winner who is not the dealer takes 4100 from the dealer and 2100
// from each other seat. A winning dealer takes thirds instead.
void PayOnSelfDraw(tg_jyantaku& table, WinRecord& record, int base) {
  // Doubling the winner's base before the split leaves the honba single, whereas a paying
  // wall-break seat doubles its finished share, honba included.
  const int b = record.winner == table.brokenSeat ? base * 2 : base;
  int total = 0;
  for (int seat = 0; seat < 4; ++seat) {
    if (seat == record.winner) continue;
    const bool fromDealer = seat == table.dealer || record.winner == table.dealer;
    int share = record.winner == table.dealer ? Share(b, 3, table.honba)
                : fromDealer                  ? Share(b, 2, table.honba)
                                              : Share(b, 4, table.honba);
    if (seat == table.brokenSeat) share *= 2;
    record.changes[seat] -= share;
    total += share;
  }
  record.changes[record.winner] += total + kDepositPoints * table.deposit;
  table.deposit = 0;
}

WinRecord TenpaiPayments(const tg_jyantaku& table, const bool tenpai[4]) {
  WinRecord record;
  record.roundIndex = table.roundIndex;
  record.honba = table.honba;
  const int n = static_cast<int>(std::count(tenpai, tenpai + 4, true));
  for (int seat = 0; seat < 4; ++seat) {
    record.points[seat] = table.seat[seat]->score;
    record.tenpai[seat] = tenpai[seat] ? 1 : 2;
    // Leaving here keeps the points and tenpai marks in the record and avoids dividing by zero
    // when all four seats are tenpai. Otherwise one tenpai seat gains 3000 and the others lose
    // 1000 each; two gain 1500 each.
    if (n == 0 || n == 4) continue;
    // 3,000 points change hands between the tenpai and the noten seats.
    record.changes[seat] = tenpai[seat] ? 3000 / n : -3000 / (4 - n);
  }
  return record;
}

// A bust ends the game before any counter moves. The dealer's win must be known before the honba
// step, which raises the count for it, clears it for another seat's win and otherwise leaves it
// alone.
int32_t EndOfHand(tg_jyantaku& table) {
  if (RuleBit(table, 3, 2) && table.bust) return kRanking;
  for (const WinRecord& record : table.winRecords) {
    if (record.winner >= 0 && record.winner == table.dealer) table.dealerWon = 1;
  }
  if (table.lastHand && table.dealerWon) {
    if (!RuleBit(table, 3, 5)) return kRanking;
    // The last hand is played again by the same dealer, so the block that advances the round must
    // not run.
    table.dealPasses = 0;
  }
  if (table.dealerWon) {
    ++table.honba;
  } else if (!table.winRecords.empty() && table.winRecords.front().winner >= 0) {
    table.honba = 0;
  }
  if (table.dealPasses) {
    ++table.roundIndex;
    table.dealer = (table.dealer + 1) & 3;
    if (table.dealer == table.firstDealer) ++table.windRounds;
    if (table.roundIndex >= (RuleBit(table, 0, 0) ? 8 : 4)) {
      table.roundIndex = 0;
      table.windRounds = 0;
      return kRanking;
    }
  }
  return kNewHand;
}

// Call it once per game, since it replaces each score with the final result. For 40000, 30000,
// 20000 and 10000 points with uma 1 and no penalties, the results are 40000, 5000, -15000 and
// -30000.
void RankFinal(tg_jyantaku& table) {
  static constexpr int32_t kBonus[4][4] = {
      {0, 0, 0, 0}, {10000, 5000, -5000, -10000}, {20000, 10000, -10000, -20000}, {30000, 10000, -10000, -30000}};
  const int32_t* bonus = kBonus[table.uma & 3];
  table.ranking.clear();
  for (int seat = 0; seat < 4; ++seat) {
    RankEntry e;
    e.seat = seat;
    // Distance in turn order from the first dealer, used to break ties: with first dealer 3, seat
    // 0 gets 1 and ranks behind seat 3 on equal keys.
    e.order = (seat - table.firstDealer) & 3;
    e.points = table.seat[seat]->score;
    e.penalty = table.neverWon[seat] ? table.yakitoriPenalty : 0;
    e.key = e.points + e.penalty;
    e.difference = e.points - kReturnPoints;
    table.ranking.push_back(e);
  }
  auto before = [](const RankEntry& a, const RankEntry& b) { return a.key != b.key ? a.key > b.key : a.order < b.order; };
  std::sort(table.ranking.begin(), table.ranking.end(), before);
  for (int rank = 0; rank < 4; ++rank) {
    table.ranking[rank].bonus = bonus[rank];
    table.ranking[rank].key += bonus[rank];
  }
  std::sort(table.ranking.begin(), table.ranking.end(), before);
  int others = 0;
  for (int rank = 1; rank < 4; ++rank) {
    RankEntry& e = table.ranking[rank];
    e.finalScore = e.bonus + e.difference + e.penalty;
    others += e.difference + e.penalty;
  }
  RankEntry& top = table.ranking[0];
  // The top seat takes the negated differences and penalties of the other three instead of its own
  // difference, so the results sum to zero when it has no penalty itself.
  top.finalScore = top.bonus + top.penalty - others;
  for (const RankEntry& e : table.ranking) {
    table.seat[e.seat]->score = e.finalScore;
    table.seat[e.seat]->FacePortrait(e.finalScore < 0 ? RoundFlow::kPortraitDismayed : RoundFlow::kPortraitPleased);
  }
  table.dealer = table.firstDealer;
}

}  // namespace RoundFlow
