/*
 * Builds the ordered list of labelled rectangles on the parts sheet and gives each position in
 * that list its fill colour. The order matters as much as the rectangles: the index helpers in the
 * header and the colour function both compute with it, so new parts belong after the digits.
 */
#include "games/shooting/hud/stg_parts.h"

#include "tools/fwsheet/fwsheet.h"

std::vector<StgPart> stgParts() {
  std::vector<StgPart> parts = {{0, 0, 80, 32, "1P"}, {80, 0, 80, 32, "2P"}};
  // Four parts per digit after the two score boxes: digit 3 takes indices 14 to 17, its time cell
  // first and its result cell last.
  for (int d = 0; d < 10; ++d) {
    parts.push_back({32 * d, 34, 32, 32, std::to_string(d)});
    parts.push_back({161 + 16 * d, 0, 16, 16, std::to_string(d)});
    parts.push_back({161 + 16 * d, 17, 16, 16, std::to_string(d)});
    parts.push_back({20 * d, 196, 20, 24, std::to_string(d)});
  }
  const char* const telops[3] = {"よーい", "スタート！", "タイムアップ！"};
  for (int k = 0; k < 3; ++k) parts.push_back({0, 68 + 34 * k, 272, 32, telops[k]});
  parts.insert(parts.end(), {{274, 68, 80, 24, "ポーズ"}, {274, 146, 80, 24, "つづける"}, {274, 94, 80, 24, "リトライ"},
                             {274, 120, 80, 24, "やめる"}, {356, 0, 80, 24, "スコア"}, {356, 26, 80, 24, "撃墜数"},
                             {356, 52, 80, 24, "命中率"}, {356, 78, 80, 24, "ランク"}, {356, 104, 80, 24, "ボーナス"},
                             {360, 136, 120, 24, "引き分け"}, {0, 170, 272, 24, "新記録！"}, {320, 196, 20, 24, "."},
                             {340, 196, 20, 24, "%"}, {0, 222, 120, 24, "勝ち"}, {122, 222, 120, 24, "負け"},
                             {244, 222, 60, 24, "1P"}, {306, 222, 60, 24, "2P"}, {kStgTimeLabel.x, kStgTimeLabel.y, kStgTimeLabel.w, kStgTimeLabel.h, "タイム"}});
  const char* const grades[6] = {"S", "A", "B", "C", "D", "E"};
  // The grades continue the row of result digits, which ends at x 200.
  for (int g = 1; g <= 6; ++g) parts.push_back({180 + 20 * g, 196, 20, 24, grades[g - 1]});
  return parts;
}

// For a digit part, (index - 2) / 4 recovers the digit: index 17 gives 3 and adds 9 to the blue.
std::uint32_t stgPartColour(int index) {
  // Every digit on one navy ground, its blue a shade deeper per digit (too little for the eye,
  // enough for a test to read the digit off a screen).
  if (index >= stgTimeDigitPart(0) && index <= stgResultDigitPart(9)) return kStgDigitGround + 3 * std::uint32_t((index - 2) / 4);
  // Each channel is halved on its own so that no bit slips into its neighbour: 0xFF8041 becomes
  // 0x7F4020.
  const std::uint32_t rgb = tools::fwsheet::cellColour(index);
  return ((rgb >> 16 & 0xFF) / 2) << 16 | ((rgb >> 8 & 0xFF) / 2) << 8 | (rgb & 0xFF) / 2;
}
