// Robbing an own kan (states 28 and 33): once every seat has answered the kan, a seat that wins
// on the kan tile takes it and the hand ends; otherwise the kan seat takes its replacement tile.
// A concealed kan gives only a thirteen-orphans hand the chance, an added kan any hand.
#include <algorithm>

#include "table/mahjong/game/player.h"
#include "table/mahjong/game/round_flow.h"
#include "table/mahjong/game/round_internal.h"
#include "table/mahjong/game/table_service.h"

namespace RoundFlow {

bool RobWins(tg_jyantaku& t, Player& p, bool concealed, HandResult& result) {
  p.RefreshWaits();
  if (concealed ? !p.IsSpecialHand() : Furiten(t, p)) return false;
  result.chankan = concealed ? 0 : 1;
  if (!EvaluateSeatWin(t, p, t.kanTile, result)) return false;
  return result.han - 2 >= MinimumHan(t);
}

namespace {

// The seat of a robbed kan holds the tiles it declared it with again: the kan is not made, no
// replacement tile is drawn and no kan indicator turns.
void UndoKan(tg_jyantaku& t) {
  Player& k = Seat(t, t.turnSeat);
  k.hand = t.kanBefore.hand;
  k.melds = t.kanBefore.melds;
  --t.kanCount[t.turnSeat];
  --t.kanTotal;
}

// The kan stands: its seat draws from the dead wall and plays on (in ad-hoc play once every
// console has drawn it).
void CompleteKan(tg_jyantaku& t) {
  DrawReplacementTile(t);
  t.roundState = t.link ? kAwaitReplacement : kTurnStart;
}

// The seats after the kan seat, in turn order, that answered ron.
int RonAnswers(tg_jyantaku& t, int seats[3]) {
  int n = 0;
  for (int k = 1; k < 4; ++k) {
    const int s = (t.turnSeat + k) & 3;
    if (Seat(t, s).ChoseRon()) seats[n++] = s;
  }
  return n;
}

void SettleRobs(tg_jyantaku& t, int32_t logKind, const int winners[], const HandResult results[], int count) {
  SettleRons(t, t.turnSeat, t.kanTile, logKind, winners, results, count);
  UndoKan(t);
}

}  // namespace

void ResolveConcealedKan(tg_jyantaku& t) {
  if (!t.players.AllFinished(kRequestNotice)) return;
  int asked[3];
  const int answers = RonAnswers(t, asked);
  // Only a thirteen-orphans hand may rob a concealed kan; a ron answer of any other hand is a pass.
  int marked[3];
  int count = 0;
  for (int i = 0; i < answers; ++i) {
    if (Seat(t, asked[i]).IsSpecialHand()) marked[count++] = asked[i];
  }
  if (count == 3) {
    t.roundState = kThreeRons;
    return;
  }
  int winners[3];
  HandResult results[3];
  int wins = 0;
  for (int i = 0; i < count; ++i) {
    if (RobWins(t, Seat(t, marked[i]), true, results[wins])) winners[wins++] = marked[i];
  }
  if (wins > 0) return SettleRobs(t, ActionLogEntry::kRon, winners, results, wins);
  CompleteKan(t);
}

void ResolveAddedKan(tg_jyantaku& t) {
  if (!t.players.AllFinished(kRequestNotice)) return;
  int asked[3];
  const int answers = RonAnswers(t, asked);
  int winners[3];
  HandResult results[3];
  int wins = 0;
  const bool several = RuleBit(t, 3, 4);
  for (int i = 0; i < answers && (several || wins == 0); ++i) {
    Player& p = Seat(t, asked[i]);
    p.RefreshWaits();
    if (!Furiten(t, p)) CountDealerWin(t, p, t.kanTile);
    if (RobWins(t, p, false, results[wins])) winners[wins++] = asked[i];
  }
  if (wins > 0) return SettleRobs(t, ActionLogEntry::kRobAddedKan, winners, results, wins);
  CompleteKan(t);
}

}  // namespace RoundFlow
