// The local player's selection among its tiles: one hand position out of a list (the discard
// choices) or one group of positions out of several (the kan and call pair choices). The table
// drawing highlights what it holds; the round flow moves it with the pad and reads the choice.
#pragma once

#include <cstdint>
#include <vector>

struct HandChoice {
  enum Mode : int32_t { kPositions = 0, kGroups = 2 };

  // A list of hand positions with the cursor on `at`.
  void SetPositions(const std::vector<int32_t>& list, int at);
  // A list of groups with the cursor on the first.
  void SetGroups(const std::vector<std::vector<int32_t>>& list);
  // Moves the cursor by one place either way, wrapping; an empty list keeps it at 0.
  void Step(int by);
  void ToLast() { cursor = Count() > 0 ? Count() - 1 : 0; }
  int Count() const { return static_cast<int>(mode == kGroups ? groups.size() : positions.size()); }
  // The position under the cursor (positions), or the cursor itself (groups).
  int Chosen() const;
  // The group under the cursor; empty outside the groups mode.
  std::vector<int32_t> SelectedPair() const;

  int32_t mode = kPositions;
  int32_t cursor = 0;
  std::vector<int32_t> positions;
  std::vector<std::vector<int32_t>> groups;
};
