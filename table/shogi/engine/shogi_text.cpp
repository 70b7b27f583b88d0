/*
 * Turns Shift-JIS diagrams into positions, and moves, players and pieces into text. ReadDiagram
 * splits its input into lines, fills the board through ReadRow as rows arrive and reads the two
 * hands last through ReadHand; both add pieces through AddPiece, which holds them to the limits of
 * a real set. HandicapDiagram writes the same row layout that ReadRow expects. Names come from two
 * parallel tables indexed by promoted x 8 + kind, one for the diagram names and one for CSA.
 * Nothing is kept between calls: results go into the caller's position or string.
 */
#include "table/shogi/engine/shogi_text.h"

#include <cstdio>
#include <cstring>

#include "table/shogi/engine/shogi_engine.h"
#include "table/shogi/engine/sjis_text.h"

namespace shogi::ShogiText {
namespace {

using namespace sjis;

// Slot 8 holds the second king name, since a king has no promoted form, and slot 11 repeats gold,
// so a lookup by index meets no gap.
const char* const kNames[16] = {kNameKing,  kNameRook,   kNameBishop,  kNameGold,     kNameSilver, kNameKnight,
                                kNameLance, kNamePawn,   kNameGyoku,   kNameDragon,   kNameHorse,  kNameGold,
                                kNamePSilver, kNamePKnight, kNamePLance, kNameTokin};
// Parallel to kNames. Slots 8 and 11 are fillers because king and gold do not promote.
const char* const kCsa[16] = {"OU", "HI", "KA", "KI", "GI", "KE", "KY", "FU",
                              "--", "RY", "UM", "--", "NG", "NK", "NY", "TO"};
// Most pieces of each kind a real set holds.
const int kSetCount[8] = {2, 2, 2, 4, 4, 4, 4, 18};

// substr clamps its length, so text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The first match wins: gold stands at 3 and 11 and is found as 3, hence as unpromoted. -1 means
// the bytes are no piece name.
int NameIndex(std::string_view two) {
  for (int i = 0; i < 16; ++i)
    if (two == kNames[i]) return i;
  return -1;
}

// Gives 1 to 9, which leaves 0 free to mean that the bytes are no numeral.
int NumeralValue(std::string_view two) {
  for (int i = 0; i < 9; ++i)
    if (two == kNumerals[i]) return i + 1;
  return 0;
}

// Appends a piece, refusing more pieces than a set holds.
bool AddPiece(ShogiPosition& p, int kind, int side, int square, int promoted) {
  if (p.pieceCount >= kMaxPieces) return false;
  int same = 0;
  for (int i = 0; i < p.pieceCount; ++i) {
    if (p.pieces[i].kind != kind) continue;
    ++same;
    // A second king of the same side must be refused here; the count check below would only stop a
    // third king overall.
    if (kind == kKing && p.pieces[i].side == side) return false;
  }
  if (same >= kSetCount[kind]) return false;
  p.pieces[p.pieceCount++] = {static_cast<uint8_t>(kind), static_cast<uint8_t>(side),
                              static_cast<uint8_t>(square), static_cast<uint8_t>(promoted)};
  return true;
}

// Each cell is three bytes, a sign and a two-byte name, after the leading bar. Column 8 starts at
// byte 25, so a full row needs 28 bytes; a shorter one adds no pieces for its remaining columns.
bool ReadRow(ShogiPosition& p, std::string_view line, int row) {
  for (int col = 0; col < 9; ++col) {
    size_t at = 1 + 3 * static_cast<size_t>(col);
    if (at + 3 > line.size()) return true;  // the row ends early
    std::string_view name = line.substr(at + 1, 2);
    if (name == kEmptyCell) continue;
    int index = NameIndex(name);
    if (index < 0) return false;
    int side = line[at] == 'v' ? 1 : 0;
    int kind = index == 8 ? kKing : index & 7;
    // Index 8 is the other king name and must stay unpromoted, so promotion starts above it: index
    // 9 is kind 1, promoted.
    int promoted = index > 8 ? 1 : 0;
    // Rows are 17 squares apart: row 0, column 0 is square 38 and row 8, column 8 is 38 + 136 + 8
    // = 182.
    if (!AddPiece(p, kind, side, 38 + 17 * row + col, promoted)) return false;
  }
  return true;
}

// Reads piece names with optional counts, separated by wide spaces. A missing count is 1, ten
// alone is 10, and ten followed by eight is 18. The word for none ends the text with success, as
// does empty text. A failure may leave some pieces already added.
bool ReadHand(ShogiPosition& p, std::string_view text, int side) {
  size_t at = 0;
  while (at < text.size()) {
    std::string_view rest = text.substr(at);
    if (StartsWith(rest, kWideSpace)) {
      at += 2;
      continue;
    }
    if (StartsWith(rest, kNone)) return true;
    if (rest.size() < 2) return false;
    int index = NameIndex(rest.substr(0, 2));
    if (index < 0 || index > 7) return false;
    at += 2;
    rest = text.substr(at);
    int count = 0;
    if (rest.empty() || StartsWith(rest, kWideSpace)) {
      count = 1;
    } else {
      if (StartsWith(rest, kTen)) {
        count = 10;
        at += 2;
        rest = text.substr(at);
      }
      int n = rest.size() >= 2 ? NumeralValue(rest.substr(0, 2)) : 0;
      if (n > 0) {
        count += n;
        at += 2;
      }
      if (count == 0) return false;
    }
    for (int i = 0; i < count; ++i)
      if (!AddPiece(p, index, side, kOff, 0)) return false;
  }
  return true;
}

// printf ignores arguments that the format does not use, so the unused zeros do no harm. Text
// beyond 63 characters is cut.
void AppendF(std::string& out, const char* fmt, int a, int b = 0, int c = 0, int d = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
  out += buf;
}

const char* ResultWord(int special) {
  static const char* const words[7] = {kResign, kSuspend, kImpasse, kRepetition, kMate, kTimeLoss, kFoulWin};
  return special >= 2 && special <= 8 ? words[special - 2] : "";
}

}  // namespace

const char* PieceName(int index) { return kNames[index & 15]; }

// Lines with no known prefix, such as borders, are skipped. Hand lines are kept as views into the
// text and parsed after the board, so board pieces come first in the piece list. Both hands and
// exactly nine rows are required, while a turn line is optional.
int ReadDiagram(ShogiPosition& p, std::string_view text) {
  ResetForDiagram(p);
  std::string_view hand[2];
  bool seenHand[2] = {false, false};
  int rows = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    std::string_view line = text.substr(at, end - at);
    if (line.size() >= 1024) return 0;
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    // CR, LF and CR LF each end one line. An LF is swallowed only right at the line's end or after
    // its CR, so blank lines stay separate.
    if (at < text.size() && text[at] == '\n' && (at == end || text[end] == '\r')) ++at;

    if (StartsWith(line, kGoteHand) || StartsWith(line, kUwateHand)) {
      hand[1] = line.substr(12);
      seenHand[1] = true;
    } else if (StartsWith(line, kSenteHand) || StartsWith(line, kShitateHand)) {
      hand[0] = line.substr(12);
      seenHand[0] = true;
    } else if (StartsWith(line, "|")) {
      if (rows >= 9 || !ReadRow(p, line, rows)) return 0;
      ++rows;
    } else if (StartsWith(line, kGoteTurn) || StartsWith(line, kUwateTurn)) {
      p.sideToMove = 1;
    } else if (StartsWith(line, kSenteTurn) || StartsWith(line, kShitateTurn)) {
      p.sideToMove = 0;
    } else if (StartsWith(line, kPlyCount)) {
      int ply = 0;
      // At most six digits are read, so the count stays at or below 999999 and cannot overflow.
      for (size_t i = 6; i < line.size() && i < 6 + 6 && line[i] >= '0' && line[i] <= '9'; ++i)
        ply = ply * 10 + (line[i] - '0');
      p.ply = ply;
    }
  }
  if (!seenHand[0] || !seenHand[1] || rows != 9) return 0;
  if (!ReadHand(p, hand[0], 0) || !ReadHand(p, hand[1], 1)) return 0;
  FinishSetup(p);
  p.standardStart = 0;
  return 1;
}

// The removals build up by number: 1 takes the file 1 lance, 2 the bishop, 3 the rook, 4 the rook
// and that lance, 5 rook and bishop. From 6 on both lances go too, then the knights at 7, silvers
// at 8 and golds at 9. Number 0 removes nothing.
std::string HandicapDiagram(int number) {
  // Side 1's pieces on rank 1 from file 9 to 1, then the rook and bishop on rank 2.
  const char* back[9] = {kNameLance, kNameKnight, kNameSilver, kNameGold, kNameKing,
                         kNameGold,  kNameSilver, kNameKnight, kNameLance};
  bool drop[9] = {};
  bool rook = number != 3 && number != 4 && number < 5;
  bool bishop = number != 2 && number < 5;
  if (number == 1 || number == 4 || number >= 6) drop[8] = true;
  if (number >= 6) drop[0] = true;
  if (number >= 7) drop[1] = drop[7] = true;
  if (number >= 8) drop[2] = drop[6] = true;
  if (number >= 9) drop[3] = drop[5] = true;
  std::string d;
  const std::string crlf = "\r\n", border = "+---------------------------+";
  d += std::string(kGoteHand) + kNone + crlf;
  d += std::string(kFileHeader) + crlf + border + crlf;
  auto cell = [](const char* sign, const char* name) { return std::string(sign) + name; };
  auto empty = [&] { return cell(" ", kEmptyCell); };
  for (int row = 0; row < 9; ++row) {
    std::string line = "|";
    for (int col = 0; col < 9; ++col) {
      std::string c = empty();
      if (row == 0 && !drop[col]) c = cell("v", back[col]);
      if (row == 1 && col == 1 && rook) c = cell("v", kNameRook);
      if (row == 1 && col == 7 && bishop) c = cell("v", kNameBishop);
      if (row == 2) c = cell("v", kNamePawn);
      if (row == 6) c = cell(" ", kNamePawn);
      if (row == 7 && col == 1) c = cell(" ", kNameBishop);
      if (row == 7 && col == 7) c = cell(" ", kNameRook);
      if (row == 8) c = cell(" ", back[col]);
      line += c;
    }
    d += line + "|" + kNumerals[row] + crlf;
  }
  d += border + crlf + kSenteHand + kNone + crlf;
  return d;
}

std::string StandardDiagram() { return HandicapDiagram(0); }

void ResultAndMove(std::string& out, const ShogiMove& m, int withScore, int withCost, int withStage) {
  out.clear();
  if (m.side == kOff) {
    out = kInvalid;
    return;
  }
  if (m.special >= 2) {
    out = ResultWord(m.special);
    return;
  }
  if (m.special == 1) {
    out = kPass;
  } else {
    // The piece is named as it was before the move, and the destination precedes the origin: a
    // pawn going from 77 to 76 reads 76-77.
    out = kNames[m.wasPromoted * 8 + m.kind];
    if (m.from == kOff) {
      AppendF(out, "%d%d-", FileOf(m.to), RankOf(m.to));
      out += kDropMark;
    } else {
      AppendF(out, "%d%d-%d%d", FileOf(m.to), RankOf(m.to), FileOf(m.from), RankOf(m.from));
    }
    out += m.promote ? kPromoteMark : "  ";
  }
  if (withScore) {
    if (m.score == 32767) out += " ,--";
    else AppendF(out, " ,%2d", m.score);
  }
  if (withCost) AppendF(out, " ,%d", m.cost);
  if (withStage) AppendF(out, " ,%d", m.stage);
}

// Result codes are handled before the side is checked, so a result without a valid side still gets
// its line. Codes 2 and 7 share %TORYO; an invalid move or a code above 8 leaves the text empty.
void CsaRecord(std::string& out, const ShogiMove& m) {
  out.clear();
  if (m.special >= 2) {
    static const char* const words[7] = {"%TORYO", "%CHUDAN", "%JISHOGI", "%SENNICHITE",
                                         "%TSUMI", "%TORYO",  "%ERROR"};
    if (m.special <= 8) out = words[m.special - 2];
    return;
  }
  if (m.side == kOff) return;
  out = m.side == 0 ? "+" : "-";
  auto square = [&](int sq) {
    if (sq == kOff || sq == kEmpty) out += "00";
    else AppendF(out, "%d%d", FileOf(sq), RankOf(sq));
  };
  square(m.from);
  square(m.to);
  // CSA names the piece as it stands after the move, so a promoting pawn uses 8 + 7 = 15, TO.
  // Origin comes first here: +7776FU.
  out += kCsa[((m.wasPromoted || m.promote) ? 8 : 0) + m.kind];
}

void RecordHeader(std::string& out, const ShogiEngine& engine, int side) {
  if (!engine.playerName[side].empty()) {
    out = engine.playerName[side];
    return;
  }
  char buf[64];
  switch (engine.playerKind[side]) {
    case 0: out = kYou; return;
    case 1:
      std::snprintf(buf, sizeof buf, "Ostrell_LV%d_Ver%s", engine.level[side], "1.7.04");
      out = buf;
      return;
    case 2:
      std::snprintf(buf, sizeof buf, "COM%d", engine.playerNumber[side]);
      out = buf;
      return;
    case 3: out = "TCP SERVER"; return;
    case 4: out = "TCP CLIENT"; return;
    default: out = "---"; return;
  }
}

// The king's name depends on the side instead of the promoted flag. A label for a piece on the
// board ends with a newline.
void PieceLabel(std::string& out, const PieceEntry& e) {
  out = e.side == 1 ? "v" : " ";
  if (e.kind == kKing) out += e.side == 0 ? kNameKing : kNameGyoku;
  else out += kNames[e.promoted * 8 + e.kind];
  if (e.square == kOff) out += kInHand;
  else AppendF(out, "(%d,%d)\n", FileOf(e.square), RankOf(e.square));
}

}  // namespace shogi::ShogiText
