// The field: the cards lying face up between the players, as display slots. A captured slot turns
// into a hole so the other cards keep their places; a dealt month of three lies as one stack.
#pragma once

#include <cstdint>
#include <vector>

#include "table/koikoi/rules/cards.h"

class TBa {
 public:
  static constexpr int kMaxSlots = 16;  // what the four rows of the layout hold

  TBa() = default;
  ~TBa();
  TBa(const TBa&) = delete;
  TBa& operator=(const TBa&) = delete;

  // The dealt cards face up in a 4 x 2 grid, with the month counts and lists rebuilt.
  void Deal(const FudaList& dealt);
  // Every month dealt three times becomes one stack slot; slots := single cards, then stacks.
  void MergeTriples();
  void LayOut();
  int CountOccupied();
  // Where the next card placed will lie, in pixels (the first hole, else a new slot; the rows spread out
  // first when a new slot opens a row of the next layout).
  void NextFreePosition(int& outX, int& outY);
  void Add(TFuda* card);
  // The first (last) slot of that month, replaced by a hole; null when there is none.
  TFuda* Take(int month, bool fromBack);
  void Compact();
  int FindMonth(int month, bool fromBack) const;
  bool HasMonth(int month) const { return FindMonth(month, false) >= 0; }
  bool HasTwoOfMonth(int month) const { return CountMonth(month) == 2; }
  bool BothChaff(int month) const;
  // The first two slots of that month (positions in pixels); false when there are not two.
  bool MatchPositions(int month, int out[4]) const;
  bool MatchCards(int month, TFuda* out[2]) const;
  // Slots of that month: a stack counts once.
  int CountMonth(int month) const;
  void Clear();
  void DrawAll() const;
  void DrawMarkingMonth(int month) const;

  // Position of slot i in the layout for `slotCount` slots (pixels).
  static void SlotPosition(int slotCount, int i, int& outX, int& outY);

  std::vector<TBa3Fuda*> stacks;  // owned
  int32_t monthCounts[kMonthCount] = {};
  FudaList byMonth[kMonthCount];
  FudaList cards;  // single dealt cards
  FudaList slots;  // display order; null = hole
  uint8_t fourOfMonth = 0;
  int32_t occupied = 0;

 private:
  void LayOutFor(int slotCount);
  int FirstHole() const;
};
