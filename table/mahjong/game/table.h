// The mahjong table: its seats, wall, dealer, the rule context of a win and, once loaded, the
// parts it owns (seats, wall, tile sprites, draw queue, call menu, name labels).
#pragma once

#include <cstdint>
#include <memory>

#include "table/engine/drawable.h"
#include "table/engine/labels.h"

#include "table/mahjong/game/hai_sprite.h"
#include "table/mahjong/game/player_list.h"
#include "table/mahjong/hand_result.h"

class Player;
class HaiDrawList;
class tgActionDialog;
class FontFace;
class Package;

// What the settings give a table: the characters of single play, the packed rule bytes and, on
// an ad-hoc table, the member bytes and this console's seat.
struct TableSettings {
  int32_t seatCharacter[4] = {};
  uint8_t rules[4] = {};
  bool adhoc = false;
  uint8_t memberBytes[4] = {};
  int32_t ownSeat = 0;
};

struct tg_jyantaku {
  static constexpr int32_t kStartingPoints = 25000;

  tg_jyantaku();
  ~tg_jyantaku();
  tg_jyantaku(const tg_jyantaku&) = delete;
  tg_jyantaku& operator=(const tg_jyantaku&) = delete;

  // Loads the pictures and texts and builds the owned parts and the four seats; called once.
  // False, with no seat built, when the settings' seating would leave a seat empty.
  bool Load(const Package& package, const FontFace& face, const TableSettings& settings);
  // The order yaku are listed in on the winning-hand window: true when yaku a comes before b.
  static bool YakuBefore(int a, int b);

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
  int32_t deposit = 0;         // riichi sticks on the table
  int32_t redFives[3] = {};
  int32_t uma = 0;
  int32_t yakitoriPenalty = 0;  // points
  int32_t roundState = 0;
  Player* human = nullptr;
  int32_t humanIndex = 0;

  // Owned parts, built by Load (a table filled by hand leaves them empty). The labels outlive the
  // seats that point at them.
  TextureSprite basePicture, itemPicture, charPicture;
  fontTexture nameText[8];
  std::unique_ptr<HaiSprite> haiSprite;
  std::unique_ptr<HaiSpriteMini> haiSpriteMini;
  std::unique_ptr<YamaHai> ownedWall;
  std::unique_ptr<HaiDrawList> drawList;
  std::unique_ptr<tgActionDialog> actionDialog;
  std::unique_ptr<Player> ownedSeats[4];

 private:
  void BuildSeats(const struct SeatPlan plan[4], const FontFace& face);
};
