// The computer players: which cards a seat that no person plays puts on the table, which cards it
// gives away in the exchange and which line it says. Plain functions over the game record; only
// the remark draws a random number, so the same position always gets the same choice.
#pragma once

#include <cstdint>

#include "table/daifugo/rules/daifugo_game.h"

namespace DaifugoCpu {

constexpr int kMaxPlays = 30;

// Splits a hand into sequences (ascending) then one group per value; the number of plays.
int ListPlays(DaifugoPlay* plays, const DaifugoCard* hand, int count, const DaifugoTable& table,
              const DaifugoRules& rules, int level);
// How many plays the unseen cards could still make over `play`; 0 means nobody can beat it.
int CountBeaters(const DaifugoPlay& play, const DaifugoTable& table, const DaifugoRules& rules,
                 const DaifugoCard* hand, int count);
// Mean card value of the plays but one (and but the jokers); 0 when no cards.
int AverageValue(const DaifugoPlay* plays, int n, int skipped);
// Fits a play to the trick by the CanBeat result k.
void FitCount(DaifugoPlay& play, const DaifugoTable& table, const DaifugoRules& rules, int k, int trickCount);
void DropCards(DaifugoPlay& play, const DaifugoTable& table, const DaifugoRules& rules, int m);
// Marks the play's cards among the hand's.
void MarkCards(const DaifugoPlay& play, const DaifugoCard* hand, uint8_t* marks, int count);

// The active seat's decision: 0 play (the chosen slots raised), 1 pass.
int ChoosePlay(DaifugoGame& game, uint8_t* raised);
void ChooseGiveCards(DaifugoGame& game, uint8_t* flags, int seat);
void PickGiveCards(DaifugoGame& game, uint8_t* flags, int seat, int n);
// The speech line of the active computer seat after a play that kept cards.
int PlayRemark(DaifugoGame& game);

}  // namespace DaifugoCpu
