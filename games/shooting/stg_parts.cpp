/*
 * Lays out the cells of the shooting game's sprite sheet and picks the colour for a cell. A cell's
 * place in the list is its index, and stgPartColour works from that index alone, so the order in
 * which stgParts adds the cells is a contract between the two.
 */
#include "games/shooting/stg_parts.h"

#include "tools/fwsheet/fwsheet.h"

std::vector<StgPart> stgParts() {
  std::vector<StgPart> parts = {{0, 0, 80, 32, "1P"}, {80, 0, 80, 32, "2P"}};
  // Four cells per digit follow the two labels, so digit d takes indices 2 + 4d to 5 + 4d: digit 3
  // has 14 to 17. A cell added before or among them would break the division by 4 below.
  for (int d = 0; d < 10; ++d) {
    parts.push_back({32 * d, 34, 32, 32, std::to_string(d)});
    parts.push_back({161 + 16 * d, 0, 16, 16, std::to_string(d)});
    parts.push_back({161 + 16 * d, 17, 16, 16, std::to_string(d)});
    parts.push_back({20 * d, 196, 20, 24, std::to_string(d)});
  }
  const char* const telops[3] = {"READY", "GO!", "TIME UP"};
  for (int k = 0; k < 3; ++k) parts.push_back({0, 68 + 34 * k, 272, 32, telops[k]});
  parts.insert(parts.end(), {{274, 68, 80, 24, "PAUSE"}, {274, 146, 80, 24, "つづける"}, {274, 94, 80, 24, "リトライ"},
                             {274, 120, 80, 24, "やめる"}, {356, 0, 80, 24, "SCORE"}, {356, 26, 80, 24, "HIT"},
                             {356, 52, 80, 24, "RATIO"}, {356, 78, 80, 24, "RANK"}, {356, 104, 80, 24, "BONUS"},
                             {360, 136, 120, 24, "DRAW"}, {0, 170, 272, 24, "NEW RECORD"}, {320, 196, 20, 24, "."},
                             {340, 196, 20, 24, "%"}, {0, 222, 120, 24, "WIN"}, {122, 222, 120, 24, "LOSE"},
                             {244, 222, 60, 24, "1P"}, {306, 222, 60, 24, "2P"}});
  const char* const grades[6] = {"S", "A", "B", "C", "D", "E"};
  for (int g = 1; g <= 6; ++g) parts.push_back({180 + 20 * g, 196, 20, 24, grades[g - 1]});
  return parts;
}

std::uint32_t stgPartColour(int index) {
  // Every digit on one navy ground, its blue a shade deeper per digit (too little for the eye,
  // enough for a test to read the digit off a screen).
  if (index >= stgTimeDigitPart(0) && index <= stgResultDigitPart(9)) return kStgDigitGround + 3 * std::uint32_t((index - 2) / 4);
  const std::uint32_t rgb = tools::fwsheet::cellColour(index);
  // Each channel is halved by itself so that no bit slides into its neighbour: 0xFF8040 becomes
  // 0x7F4020.
  return ((rgb >> 16 & 0xFF) / 2) << 16 | ((rgb >> 8 & 0xFF) / 2) << 8 | (rgb & 0xFF) / 2;
}
