// What the round flow's handlers share across its files: the rule bits, the pad and the tests of
// what a seat may do, and the local player's menu handlers.
#pragma once

#include <algorithm>

#include "table/mahjong/game/player.h"
#include "table/mahjong/game/round_flow.h"
#include "table/mahjong/game/round_link.h"
#include "table/mahjong/game/table.h"

class HumanPlayer;

namespace RoundFlow {

inline bool RuleBit(const tg_jyantaku& t, int byte, int bit) { return t.ruleBytes[byte] >> bit & 1; }
inline Player& Seat(tg_jyantaku& t, int seat) { return *t.players.GetPlayer(seat); }
// Pressed in this frame while no dialog of the scene is open.
bool Pressed(const tg_jyantaku& t, int button);
// Pressed, or held long enough to repeat.
bool PressedOrRepeat(const tg_jyantaku& t, int button);
void SetCountdown(tg_jyantaku& t, int frames);

// The seat may declare riichi now with some discard (concealed, ready, tiles and points enough).
bool RiichiOffered(tg_jyantaku& t, Player& p);
// The seat may call off the hand: its first turn, no call made yet, nine kinds or more of
// terminals and honours among its tiles.
bool AbortiveDrawOffered(const tg_jyantaku& t, const Player& p);
// A kan the seat may make on its own turn of the kind.
bool OwnKanAllowed(const tg_jyantaku& t, const Player& p, int kind);
// The seat on turn may win on its drawn tile: a completing tile or the thirteen unconnected tiles.
bool SelfDrawPossible(tg_jyantaku& t, const Player& p);
// The seat after the discarder may chi the discard.
bool ChiPossible(const tg_jyantaku& t, const Player& c);
bool Furiten(const tg_jyantaku& t, const Player& p);
// The seat wins on the discard being answered: not furiten, a winning hand of the minimum han.
bool RonWins(tg_jyantaku& t, Player& p, HandResult& result);

void FaceAll(tg_jyantaku& t, int direction);
// Each seat's portrait by its change in the record: pleased, dismayed or neutral.
void FaceChanges(tg_jyantaku& t, const WinRecord& record);

void PlayEffect(const tg_jyantaku& t, int effect);
// The dice start rolling for `frames`, with their sound; they land with the landing effect.
void StartDice(tg_jyantaku& t, int frames);
void LandDice(tg_jyantaku& t);

// Appends the action to the hand's log and shows its word in the seat's bubble.
void Log(tg_jyantaku& t, int tile, int seat, int32_t kind, bool announce = true);
// The dealer's win counts into its run before the hand is valued, so that the eighth scores.
void CountDealerWin(tg_jyantaku& t, Player& p, int tile);
WinRecord NewRecord(tg_jyantaku& t, int winner, const HandResult& r, bool selfDrawn);
// Wins on a tile that `payer` gave (a discard or a kan), `winners` in turn order from the payer:
// each (only the first without the double-ron option) is logged with `logKind` and gets its
// record, paid by the payer; every other seat's dealer run ends; the first record is shown.
void SettleRons(tg_jyantaku& t, int payer, int tile, int32_t logKind, const int winners[], const HandResult results[],
                int count);
// The replacement tile of a kan for the seat on turn, and with "カンドラ" the next indicator.
void DrawReplacementTile(tg_jyantaku& t);

// Robbing an own kan. After the kan of the seat on turn: the local player's rob menu (states 29,
// 34) or straight to the answers; the answers resolved (states 28, 33): a win on the kan tile, or
// the kan completes with its replacement tile.
void OfferRobConcealedKan(tg_jyantaku& t);
void OfferRobAddedKan(tg_jyantaku& t);
void RobMenuConcealedKan(tg_jyantaku& t);
void RobMenuAddedKan(tg_jyantaku& t);
void ResolveConcealedKan(tg_jyantaku& t);
void ResolveAddedKan(tg_jyantaku& t);
// The seat wins on the kan tile: a thirteen-orphans hand on a concealed kan (no furiten test), any
// hand not furiten on an added kan (with the robbing yaku), of the minimum han.
bool RobWins(tg_jyantaku& t, Player& p, bool concealed, HandResult& result);
// Where a kan's answers go: shared first in ad-hoc play.
inline int32_t KanAnswersState(const tg_jyantaku& t, bool concealed) {
  if (concealed) return t.link ? kGatherConcealedKan : kConcealedKanAnswers;
  return t.link ? kGatherAddedKan : kAddedKanAnswers;
}

// The local player's own turn (states 10-13) and its answer to a discard (states 17-19).
void OpenOwnTurnMenu(tg_jyantaku& t, HumanPlayer& h);
void OwnTurnMenu(tg_jyantaku& t);
void SelectDiscard(tg_jyantaku& t);
void SelectRiichiDiscard(tg_jyantaku& t);
void SelectKan(tg_jyantaku& t);
// After a discard of another seat: the call menu (state 17) or an immediate pass (state 22).
void OfferCallMenu(tg_jyantaku& t);
void AnswerCallMenu(tg_jyantaku& t);
void ChoosePonTiles(tg_jyantaku& t);
void ChooseChiTiles(tg_jyantaku& t);

// Ad-hoc play (the table has a link): posting the own block, the hand-shakes of the states.
void Post(tg_jyantaku& t);
inline RoundSyncBlock& OwnBlock(tg_jyantaku& t) { return t.mirrors[t.localMember]; }
// Every other member still received passes the test (block, member index); at once when this
// console plays alone.
template <typename Test>
bool AllOthers(tg_jyantaku& t, Test test) {
  const int members = std::min(t.link->GetMemberCount(), 4);
  for (int m = 0; m < members; ++m) {
    if (m != t.localMember && !t.link->IsMemberLost(m) && !test(t.mirrors[m], m)) return false;
  }
  return true;
}
// This console leaves the game as after a lost connection.
void LoseConnection(tg_jyantaku& t);
// State 0: every mirror cleared, the own one posted.
void ResetMirrors(tg_jyantaku& t);
// Entering a step whose values the host hands out (dealer rolls, wall break, deal): the host
// posts `block` (its kind, step and payload) unacknowledged; a client forgets its last answer.
void OpenExchange(tg_jyantaku& t, RoundSyncBlock block);
// Every console holds the values: a client takes them over with `apply` from the host's block
// (false: values no console could send, the game ends) and answers; the host releases them once
// every present client has answered.
using ApplyValues = bool (*)(tg_jyantaku&, const RoundSyncBlock&);
bool ExchangeAgreed(tg_jyantaku& t, uint8_t kind, uint8_t step, ApplyValues apply);
// State 14, once the seat on turn has decided: the console that decides the seat's turn (the host
// for a computer seat, a human's own console) posts the decision, the others take it over; false
// while it has not reached this console.
bool TurnDecisionTaken(tg_jyantaku& t);
// State 15: the decider waits until every console holds the decision; state 16 applies it.
void ExchangeOwnTurn(tg_jyantaku& t);
// States 20 and 21 (26 and 27 after a concealed kan, 31 and 32 after an added kan): the host
// gathers every seat's answer, hands all four out and releases the consoles into the resolving
// state (22, 28, 33) once each holds them, so that all resolve the same call or win.
void GatherAnswers(tg_jyantaku& t);
void ConfirmAnswers(tg_jyantaku& t);
// State 36: the consoles meet after the replacement tile of a kan nobody robbed.
void SyncReplacementDraw(tg_jyantaku& t);
// Where a discard's answers go once given: shared first in ad-hoc play.
inline int32_t AnswersState(const tg_jyantaku& t) { return t.link ? kGatherAnswers : kAnswers; }
// State 1: every console has started the game.
bool GameStartAgreed(tg_jyantaku& t);
// State 9: every console has reached the turn: a client shows step 9 and goes on once the host
// has reached it; the host waits for every present client's step 9 and then shows its own.
bool TurnStartAgreed(tg_jyantaku& t);
// State 7: the host posts the hand values; a client clears its acknowledgements.
void PostHandValues(tg_jyantaku& t);
// State 8: every console holds the host's hand values.
bool HandValuesAgreed(tg_jyantaku& t);
// States 49-52 once their changes are made: the host announces the wait, every console enters 53.
void AdhocAbortiveDraw(tg_jyantaku& t);
// State 53: the consoles meet after an abortive draw.
void AwaitAbortiveClose(tg_jyantaku& t);
// States 54-56: the consoles meet after each has stepped through the hand's results.
void AwaitResultsSeen(tg_jyantaku& t);
// State 64: leave the session.
void LeaveSession(tg_jyantaku& t);

}  // namespace RoundFlow
