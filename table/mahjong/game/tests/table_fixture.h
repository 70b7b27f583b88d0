// A table record with four seats whose tiles the tests write as text ("123m 44p 7z").
#pragma once

#include <memory>
#include <string>

#include "table/mahjong/game/player.h"
#include "table/mahjong/game/table.h"
#include "table/mahjong/tests/hand_text.h"

struct TableFixture {
  tg_jyantaku table;
  YamaHai wall;
  std::unique_ptr<Player> seats[4];

  // Plain seats (they decide nothing) unless the test puts others in.
  TableFixture() {
    table.wall = &wall;
    wall.next = 0;
    wall.last = YamaHai::kLiveEnd;
  }

  void Seat(int i, std::unique_ptr<Player> seat) { seats[i] = std::move(seat); }
  void SeatAll() {
    for (int i = 0; i < 4; ++i) {
      if (!seats[i]) seats[i] = std::make_unique<Player>(&table, i);
      table.seat[i] = seats[i].get();
      table.players.Add(seats[i].get());
    }
  }

  static HaiEntry Entry(int code, int owner = 0) {
    HaiEntry e;
    e.code = static_cast<HaiCode>(code);
    e.SetOwner(owner);
    return e;
  }
  // The hand in the given order; the drawn tile, when given, goes last and is marked.
  void Hand(int i, const std::string& tiles, const std::string& drawn = "") {
    Player& p = *seats[i];
    p.hand.Clear();
    for (int code : ParseTiles(tiles)) p.hand.Add(Entry(code));
    p.hand.SetCursor(13);
    if (!drawn.empty()) {
      p.hand.Add(Entry(::Tile(drawn)));
      p.hand.SetCursor(p.hand.GetCount() - 1);
    }
  }
  void Discard(int i, const std::string& tiles) {
    for (int code : ParseTiles(tiles)) seats[i]->discards.Discard(Entry(code), false);
  }
  void Pon(int i, const std::string& tile, int from = 1) {
    const int code = ::Tile(tile);
    HaiEntry a = Entry(code), b = Entry(code), c = Entry(code, from);
    seats[i]->melds.AddPon(a, b, c);
  }
  void Chi(int i, const std::string& called, const std::string& own) {
    const std::vector<int> two = ParseTiles(own);
    HaiEntry a = Entry(two[0]), b = Entry(two[1]), c = Entry(::Tile(called), 3);
    seats[i]->melds.AddChi(a, b, c);
  }
  void Dora(const std::string& indicators) {
    wall.doraCount = 0;
    for (int code : ParseTiles(indicators)) wall.doraIndicators[wall.doraCount++] = Entry(code);
  }
};
