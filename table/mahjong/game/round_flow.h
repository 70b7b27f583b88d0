// The game on the mahjong table: one state machine, stepped once per frame, from the seat draw to
// the final ranking. The settlement rules (payments, tenpai payments, the end of a hand and the
// ranking) are separate functions so that the hand handlers and the result states share them.
#pragma once

#include <cstdint>

#include "table/mahjong/game/table.h"

namespace RoundFlow {

// Round states that other parts of the program look at.
enum State : int32_t {
  kNewGame = 0, kSeatDraw = 2, kDealerDecision = 3, kNewHand = 4, kDeal = 6, kAwaitHandStart = 8, kTurnStart = 9,
  kOwnTurnMenu = 10, kSelectDiscard = 11, kSelectRiichiDiscard = 12, kSelectKan = 13, kAwaitTurn = 14, kShareTurn = 15,
  kApplyTurn = 16, kCallMenu = 17, kChoosePon = 18, kChooseChi = 19, kGatherAnswers = 20, kConfirmAnswers = 21,
  kAnswers = 22, kOpenKan = 23, kAfterPon = 24, kAfterChi = 25, kGatherConcealedKan = 26, kConfirmConcealedKan = 27,
  kConcealedKanAnswers = 28, kRobConcealedKanMenu = 29, kGatherAddedKan = 31, kConfirmAddedKan = 32,
  kAddedKanAnswers = 33, kRobAddedKanMenu = 34, kAwaitReplacement = 36, kReplacementDraw = 37, kNextTurn = 38,
  kDraw = 39, kTsumo = 40, kWinPanel = 41, kScoreMove = 42, kNagashiPanel = 43, kNagashiScores = 44,
  kDeclaredDraw = 45, kExhaustiveDraw = 46, kDrawBanner = 47, kDrawScores = 48, kThreeRons = 51,
  kAbortiveWait = 53, kWinSeen = 54, kNagashiSeen = 55, kDrawSeen = 56, kEndOfHand = 58, kRanking = 59, kResult = 60,
  kSavingBest = 61, kContinueMenu = 62, kLeaving = 64, kFinished = 65
};

// The sound effects the game's own menus play through the table's playEffect.
enum Effect : int { kEffectCursor = 3, kEffectConfirm = 4, kEffectBack = 5, kEffectTile = 9, kEffectDiceLanded = 10 };
enum SecondSound : int { kSoundDiceRolling = 2, kSoundStop = 14 };
// Portrait moods: neutral, pleased (a seat that gains), dismayed (a seat that pays), on turn.
enum PortraitDirection : int { kPortraitNeutral = 0, kPortraitPleased = 1, kPortraitDismayed = 2, kPortraitOnTurn = 3 };

// One frame of the game; `dialogOpen` is 1 while the scene shows a dialog over the table.
void Update(tg_jyantaku& table, uint8_t dialogOpen);

// Ad-hoc play, once a frame after Update and the drawing: one frame of the link, every member's
// block into its mirror, the seats of consoles that dropped out to their computer players. A lost
// connection, or a block no console could write, leaves the game (state 64, then 65).
void SyncNetwork(tg_jyantaku& table);

// 1 or 2, by the two-han-minimum option and the round.
int MinimumHan(const tg_jyantaku& table);

// A countdown set to n expires on its (n + 1)-th call and stays expired.
bool CountdownExpired(int32_t& countdown);

// Payment rules: a record's changes for a win on a discard (the payer alone) and for a self-drawn
// win (the three others); `base` is the evaluation's payment in points. Both hand the deposits
// to the winner and clear them.
void PayOnDiscard(tg_jyantaku& table, WinRecord& record, int payer, int base);
void PayOnSelfDraw(tg_jyantaku& table, WinRecord& record, int base);
// The exhaustive draw's record: tenpai flags per seat in, payments out.
WinRecord TenpaiPayments(const tg_jyantaku& table, const bool tenpai[4]);
// State 58: next hand (4) or the end of the game (59); moves honba, dealer and round index.
int32_t EndOfHand(tg_jyantaku& table);
// State 59: the ranking with bonuses and penalties; every seat's points become its final score.
void RankFinal(tg_jyantaku& table);

}  // namespace RoundFlow
