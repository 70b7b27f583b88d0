/*
 * Keeps one cursor over either a list of positions or a list of groups, with mode deciding which
 * list counts.
 */
#include "table/mahjong/game/hand_choice.h"

void HandChoice::SetPositions(const std::vector<int32_t>& list, int at) {
  mode = kPositions;
  positions = list;
  cursor = at;
}

void HandChoice::SetGroups(const std::vector<std::vector<int32_t>>& list) {
  mode = kGroups;
  groups = list;
  cursor = 0;
}

void HandChoice::Step(int by) {
  const int n = Count();
  // Adding n keeps a backward step from going negative: cursor 0, by -1, n 5 gives 4.
  cursor = n > 0 ? (cursor + by % n + n) % n : 0;
}

int HandChoice::Chosen() const {
  if (mode == kGroups) return cursor;
  return cursor >= 0 && cursor < Count() ? positions[cursor] : -1;
}

std::vector<int32_t> HandChoice::SelectedPair() const {
  if (mode != kGroups || cursor < 0 || cursor >= Count()) return {};
  return groups[cursor];
}
