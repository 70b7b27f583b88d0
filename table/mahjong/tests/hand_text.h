// Hands written as text for the tests: digits then a suit letter, "123m 456p 789s 1122z";
// m characters, p circles, s bamboo, z honours 1-7 (east, south, west, north, white, green,
// red); 0 is the red five of its suit.
#pragma once

#include <string>
#include <vector>

#include "table/mahjong/hand_analyzer.h"

inline std::vector<int> ParseTiles(const std::string& text) {
  std::vector<int> codes, digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits.push_back(c - '0');
      continue;
    }
    const int base = c == 'm' ? 0 : c == 'p' ? 9 : c == 's' ? 18 : c == 'z' ? 27 : -1;
    if (base < 0) continue;
    for (int d : digits) codes.push_back(d == 0 ? (base + 4) | 0x40 : base + d - 1);
    digits.clear();
  }
  return codes;
}

inline int Tile(const std::string& text) { return ParseTiles(text).at(0); }

// Fills the analyzer with the tiles and decomposes them.
inline void LoadHand(HandAnalyzer& a, const std::string& text) {
  for (int code : ParseTiles(text)) a.AddTile(code);
  a.Decompose();
}

// Adds one meld: "pon 5z", "chi 234m", "kan 1z" (open), "ankan 1z".
inline void LoadMeld(HandAnalyzer& a, const std::string& kind, const std::string& tiles) {
  std::vector<int> codes = ParseTiles(tiles);
  const int first = codes[0] & 0x3f;
  const MeldGroup group = kind == "pon" ? kGroupPon : kind == "chi" ? kGroupChi
                          : kind == "kan" ? kGroupOpenKan : kGroupConcealedKan;
  const int count = group == kGroupPon || group == kGroupChi ? 3 : 4;
  while (static_cast<int>(codes.size()) < count) codes.push_back(codes[0]);
  uint8_t bytes[4] = {};
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(codes[i]);
  a.AddMeld(group, first, bytes, count);
  a.meldTotal = a.MeldSetCount();
}
