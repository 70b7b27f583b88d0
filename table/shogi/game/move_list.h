// One row of the record's list as the match shows it: the record's number, the mover's mark, and
// either the move in the board's words (the file digit, the row numeral, the piece's name, promoted
// when it already was, and "成" when the move promotes) or "投了" for the record that ends the game.
#pragma once

#include <string>

#include "table/shogi/engine/shogi_position.h"

namespace shogi {

struct MoveListRow {
  int number = 0;       // 1 for the first record
  int mark = 0;         // 0 "▲" (the first player's records), 1 "△"
  bool end = false;     // the record ends the game: "投了" and nothing after it
  int file = 0;         // 1 to 9, the destination's file
  int row = 0;          // 1 to 9, the destination's row ("一" to "九")
  int pieceName = 0;    // kind, + 8 when the piece was promoted before the move
  bool promotes = false;
};

MoveListRow MoveListRowOf(const ShogiMove& record, int index);
// The row as the list reads it, such as "001▲７六歩" or "031△投了" (UTF-8).
std::string MoveListText(const MoveListRow& row);

// The list's glyphs: marks "▲", "△", "投了"; the row numerals; the piece names unpromoted (0-7),
// promoted (8-15), then "成"; the full-width digits.
extern const char* const kListMarks;
extern const char* const kListNumerals;
extern const char* const kListPieceNames;
extern const char* const kListDigits;
constexpr int kListEndMark = 2, kListPromotes = 16;

}  // namespace shogi
