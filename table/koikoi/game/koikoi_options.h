// The koi-koi rule options: what the configuration scene chooses and the game scenes read, kept
// in the application's settings block so it outlives the configuration scene.
#pragma once

#include <cstdint>

#include "table/koikoi/rules/yaku.h"

class App;

struct RuleOptions {
  static constexpr int kRules = 6;
  static constexpr int32_t kDefaults[kRules] = {2, 0, 0, 0, 0, 0};
  static constexpr int kQuickOpponent = 2;

  int32_t gameCount = 2;       // 0 three rounds, 1 six, 2 twelve
  int32_t sameMonthThree = 0;  // 0 play on, 1 deal again
  int32_t ameSikou = 0;        // this and the three below: 0 on, 1 off
  int32_t hanamiTukimi = 0;
  int32_t ameNagare = 0;
  int32_t sakazukiKasu = 0;
  uint8_t quickGame = 0;
  int32_t playerChara = -1;  // 0..7, -1 none
  int32_t enemyChara = -1;

  // Rule `row` of the configuration's table, in the order of the fields above.
  int32_t& Rule(int row);
  // Round count of the match: 3, 6 or 12 (12 for a count the table does not know).
  int Rounds() const;
  // The game's switches (1 = on).
  RuleSwitches Switches() const;

  static RuleOptions Load(const App& app);
  void Store(App& app) const;
};
