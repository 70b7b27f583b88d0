// A seat whose table service the test scripts: the own hand, visible counts, waits, win values,
// score and wall, so that each rule of an opponent can be shown alone.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "table/mahjong/game/opponents.h"
#include "table/mahjong/game/player.h"
#include "table/mahjong/game/table_service.h"
#include "table/mahjong/tests/hand_text.h"

class StubSeat : public Player {
 public:
  StubSeat() : Player(nullptr, 0) {}
  int Service(int command, int argument, const SeatTiles*, void* out) override {
    switch (command) {
      case 1: {
        auto* r = static_cast<SeatTiles*>(out);
        *r = SeatTiles{};
        for (size_t i = 0; i < hand.size() && i < 14; ++i) r->w[i] = hand[i];
        r->w[SeatTiles::kHandCount] = static_cast<int>(std::min<size_t>(hand.size(), 14));
        return 1;
      }
      case 3: return 0;
      case 4: return score;
      case 9: {
        auto* table = static_cast<int32_t*>(out);
        for (int k = 0; k < 34; ++k) table[k] = waits.count(k) != 0;
        return !waits.empty();
      }
      case 10: return winValue;
      case 11: return tilesLeft;
      case 12: return visible.count(argument & 0x3f) ? visible[argument & 0x3f] : 0;
      case 13:
        said.push_back(out ? static_cast<const char*>(out) : "");
        return 0;
      default: return 0;
    }
  }
  std::vector<int> hand;
  std::set<int> waits;
  std::map<int, int> visible;
  int winValue = 0;
  int score = 25000;
  int tilesLeft = 60;
  std::vector<std::string> said;  // the lines passed to command 13 (Shift-JIS)
};

// An opponent of type T bound to a stub seat, started for a hand with the given seat wind.
template <class T>
struct Bench {
  StubSeat seat;
  T ai;
  explicit Bench(const std::string& hand, int wind = 1, int score = 25000) {
    ai.seat = &seat;
    seat.hand = ParseTiles(hand);
    seat.score = score;
    ai.Handle(4, 0, 0);
    ai.Handle(5, 0, wind);
  }
  void Hand(const std::string& text) { seat.hand = ParseTiles(text); }
  // The hand index an own-turn answer names, and whether it is a plain discard.
  int Turn(const std::string& drawn) { return ai.Handle(2, drawn.empty() ? -1 : Tile(drawn), 0); }
  // A discard by relative seat s.
  int Discard(int s, const std::string& tile, bool riichi = false) {
    return ai.Handle(3, s, (riichi ? 0x200 : 0x100) + Tile(tile));
  }
  int IndexOf(const std::string& tile) const {
    const auto it = std::find(seat.hand.begin(), seat.hand.end(), Tile(tile));
    return it == seat.hand.end() ? -1 : static_cast<int>(it - seat.hand.begin());
  }
};
