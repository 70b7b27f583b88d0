// A table, a seat and a winning tile for evaluating one win in the tests.
#pragma once

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "table/mahjong/hand_result.h"
#include "table/mahjong/tests/hand_text.h"

struct WinFixture {
  YakuRuleOptions options{true, true, true, true, true, true};
  EvalRules rules{};
  RoundInfo info{};
  std::unique_ptr<WinSituation> situation = std::make_unique<WinSituation>();
  HandResult result;

  // A non-dealer (seat 1, south) in the east round, no dora, in the middle of the hand.
  WinFixture() {
    rules.pinfuOnTsumo = 1;
    rules.uraDora = 1;
    rules.redDora = 1;
    info.rules = &rules;
    info.minimumHan = 1;
    info.doraCount = 1;
    info.doraKinds[0] = info.uraDoraKinds[0] = -1;
    info.wallTilesLeft = 40;
    for (int& n : info.discardCounts) n = 5;
    info.dealer = 0;
    situation->seat = 1;
    situation->seatWind = 1;
  }

  void SetSeat(int seat) {
    situation->seat = seat;
    situation->seatWind = (seat - info.dealer) & 3;
  }

  // Melds as "pon 5z; chi 234m; kan 1z; ankan 9p"; the hand holds the concealed tiles.
  void Load(const std::string& hand, const std::string& melds = "") {
    HandAnalyzer& a = situation->analyzer;
    a.Clear();
    std::stringstream list(melds);
    std::string meld;
    while (std::getline(list, meld, ';')) {
      std::stringstream words(meld);
      std::string kind, tiles;
      if (words >> kind >> tiles) LoadMeld(a, kind, tiles);
    }
    LoadHand(a, hand);
    a.FindWaits(situation->waitTable);
  }

  // The rule han from the local-rule options, as the round flow copies them.
  void ApplyOptions() {
    int32_t table[kYakuCount];
    BuildHanTable(options, table);
    for (int i = 0; i < kYakuCount; ++i) rules.han[i] = static_cast<int16_t>(table[i] & 0xff);
  }

  // Evaluates the win on `win` by tsumo or ron and returns the payment (-1: no win).
  int Evaluate(const std::string& hand, const std::string& win, bool tsumo, const std::string& melds = "") {
    ApplyOptions();
    Load(hand, melds);
    situation->tsumoMarker = tsumo ? 0 : -1;
    result.Bind(&info, situation.get(), Tile(win));
    result.EvaluateWin(nullptr);
    return result.payment;
  }

  // The han a reader takes from a winning result.
  int WinningHan() const { return result.payment >= 0 ? result.han - 2 : result.han; }

  std::map<int, int> Yaku() const {
    std::map<int, int> yaku;
    for (int i = 0; i < kYakuCount; ++i) {
      if (result.yakuHan[i] != 0) yaku[i] = result.yakuHan[i];
    }
    return yaku;
  }
};
