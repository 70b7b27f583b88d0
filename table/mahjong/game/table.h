// What the seats and the table service read of the mahjong table: its seats, wall, dealer and
// the rule context of a win. The table's construction and loading fill this record.
#pragma once

#include <cstdint>

#include "table/mahjong/game/hai_sprite.h"
#include "table/mahjong/game/player_list.h"
#include "table/mahjong/hand_result.h"

class Player;

struct tg_jyantaku {
  Player* seat[4] = {};
  PlayerList players;
  YamaHai* wall = nullptr;  // not owned here
  int32_t roundIndex = 0;   // 0-15: round wind x 4 + hand number
  int32_t honba = 0;
  int32_t dealer = 0;
  int32_t turnSeat = 0;
  int32_t callCount = 0;       // calls and kans in the hand so far (the round flow's counter)
  int32_t localMember = 0;     // this console's member index in an ad-hoc game; 0 on the host
  int32_t twoHanMinimum = 0;   // the "二翻縛り" option
  uint8_t lastHand = 0;
  EvalRules rules{};           // per-yaku han and the rule flags of a win
  RoundInfo winContext{};      // refreshed by every win evaluation of the service
};
