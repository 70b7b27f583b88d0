// Small tables for the rules' tests: cards by number, capture piles built from card numbers, and
// sprites read back from a call list with their 16-pixel strips joined again.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "table/engine/tests/display_list.h"
#include "table/koikoi/rules/cards.h"
#include "table/koikoi/rules/play_table.h"

namespace koikoi_test {

// Owns the cards a test lays out.
class CardBox {
 public:
  TFuda* Card(int number) {
    owned_.push_back(std::make_unique<TFuda>(number));
    return owned_.back().get();
  }
  FudaList List(std::initializer_list<int> numbers) {
    FudaList list;
    for (int n : numbers) list.push_back(Card(n));
    return list;
  }
  // Piles by kind; the cup also in the chaff pile when `cupAsChaff`.
  void Capture(FudaList piles[kKindCount], std::initializer_list<int> numbers, bool cupAsChaff = false) {
    for (int n : numbers) {
      TFuda* c = Card(n);
      piles[c->kind].push_back(c);
      if (n == cards::kSakeCup && cupAsChaff) piles[kChaff].push_back(c);
    }
  }

 private:
  std::vector<std::unique_ptr<TFuda>> owned_;
};

// A table whose hands and field the test deals by card number.
class TableTest : public ::testing::Test {
 protected:
  void Hand(int seat, std::initializer_list<int> numbers) {
    table_.hands[seat].clear();
    for (int n : numbers) table_.hands[seat].push_back(table_.all[n]);
  }
  void Field(std::initializer_list<int> numbers) {
    FudaList dealt;
    for (int n : numbers) dealt.push_back(table_.all[n]);
    table_.field.Deal(dealt);
    table_.field.MergeTriples();
  }
  PlayTable table_;
};

// The recorded sprites with each run of strips drawn side by side joined into one.
inline std::vector<RecordedSprite> Joined(const RecordedList& list) {
  std::vector<RecordedSprite> out;
  for (const RecordedSprite& s : list.sprites) {
    if (!out.empty()) {
      RecordedSprite& last = out.back();
      if (last.dest.y == s.dest.y && last.dest.height == s.dest.height && last.dest.x + last.dest.width == s.dest.x &&
          last.src.x + last.src.width == s.src.x && last.src.y == s.src.y && last.colour == s.colour &&
          last.dest.width == last.src.width) {
        last.dest.width += s.dest.width;
        last.src.width += s.src.width;
        continue;
      }
    }
    out.push_back(s);
  }
  return out;
}

inline RecordedSprite Piece(int x, int y, int w, int h, int u, int v, uint32_t colour = 0xFFFFFFFF) {
  return {{x, y, w, h}, {u, v, w, h}, colour};
}

}  // namespace koikoi_test
