/*
 * Turns a game record into text in two steps: MoveListRowOf reduces it to numbers, which
 * MoveListText uses as indexes into the carriage-return separated glyph lists, so reordering a
 * list changes what the rows read.
 */
#include "table/shogi/game/move_list.h"

#include <cstdio>

namespace shogi {

const char* const kListMarks = "▲\r△\r投了";
const char* const kListNumerals = "一\r二\r三\r四\r五\r六\r七\r八\r九";
const char* const kListPieceNames =
    "王\r飛\r角\r金\r銀\r桂\r香\r歩\r王\r龍\r馬\r金\r全\r圭\r杏\rと\r成";
const char* const kListDigits = "０\r１\r２\r３\r４\r５\r６\r７\r８\r９";

namespace {

// Line `n` of a carriage-return separated list.
std::string Line(const char* lines, int n) {
  std::string text(lines);
  size_t start = 0;
  // n must name an existing entry: past the last one find gives npos, npos + 1 is 0, and the count
  // starts over.
  for (int i = 0; i < n; ++i) start = text.find('\r', start) + 1;
  return text.substr(start, text.find('\r', start) - start);
}

}  // namespace

// The mark goes by the record's place: records alternate between the players from the first.
MoveListRow MoveListRowOf(const ShogiMove& record, int index) {
  MoveListRow row;
  row.number = index + 1;
  row.mark = index % 2;
  row.end = record.special >= 2;
  if (row.end) return row;
  row.file = FileOf(record.to);
  row.row = RankOf(record.to);
  row.pieceName = record.kind + (record.wasPromoted ? 8 : 0);
  row.promotes = record.promote != 0 && !record.wasPromoted;
  return row;
}

std::string MoveListText(const MoveListRow& row) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", row.number % 1000);
  std::string text = number + Line(kListMarks, row.mark);
  if (row.end) return text + Line(kListMarks, kListEndMark);
  // The digits begin at ０, so the file is its own index; the numerals begin at 一, so row 6 reads
  // entry 5.
  text += Line(kListDigits, row.file) + Line(kListNumerals, row.row - 1) + Line(kListPieceNames, row.pieceName);
  if (row.promotes) text += Line(kListPieceNames, kListPromotes);
  return text;
}

}  // namespace shogi
