// The ten match options the set-up hands to the match (and a suspended game keeps in its save
// record), with their ranges, and how they set up the engine record for a game against the
// computer.
#pragma once

#include <array>

#include "table/shogi/engine/shogi_engine.h"

namespace shogi {

enum MatchOption : int {
  kOptSide,              // the player's turn: 0 first, 1 second, 2 random (resolved before play)
  kOptMoveHelp,          // 0 on, 1 off
  kOptAutoPromote,       // 0 automatic, 1 ask
  kOptOwnHandicap,       // 0..9
  kOptOpponentHandicap,  // 0..9
  kOptUndoCount,         // take-backs left: 0..5
  kOptOwnCharacter,      // 0..7
  kOptOpponentCharacter, // 0..7; against the computer also its level - 1
  kOptMode,              // 0 custom, 1 quick, 2 network host, 3 network guest
  kOptSuspended,         // 1 while a suspended game is being saved or resumed
  kMatchOptionCount
};

// Highest value of each option (all start at 0).
constexpr std::array<int, kMatchOptionCount> kOptionMax = {2, 1, 1, 9, 9, 5, 7, 7, 3, 1};

using MatchOptions = std::array<int, kMatchOptionCount>;

inline bool OptionsInRange(const MatchOptions& o) {
  for (int i = 0; i < kMatchOptionCount; ++i)
    if (o[i] < 0 || o[i] > kOptionMax[i]) return false;
  return true;
}

// The player's side (a random choice not yet resolved counts as first).
inline int PlayerSide(const MatchOptions& o) { return o[kOptSide] == 1 ? 1 : 0; }

// Players, the computer's level and the starting position of a game against the computer.
inline void ConfigureEngine(ShogiEngine& e, const MatchOptions& o) {
  const int player = PlayerSide(o);
  e.playerKind[player] = 0;
  e.playerKind[1 - player] = 1;
  e.level[1 - player] = o[kOptOpponentCharacter] + 1;
  const int own = o[kOptOwnHandicap], other = o[kOptOpponentHandicap];
  e.SetupHandicap(player == 0 ? own : other, player == 0 ? other : own);
}

}  // namespace shogi
