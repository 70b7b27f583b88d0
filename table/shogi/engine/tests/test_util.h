// Helpers of the engine tests: diagrams written in ASCII and converted to the engine's
// Shift-JIS format, and whole-position comparison.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "table/shogi/engine/shogi_position.h"
#include "table/shogi/engine/sjis_text.h"

namespace shogi::test {

// One board row as nine two-character cells: a sign ('v' for side 1, anything else side 0)
// and a letter: K 王, k 玉, R 飛, B 角, G 金, S 銀, N 桂, L 香, P 歩, D 龍, H 馬, s 全, n 圭,
// l 杏, T と, '.' empty.
inline std::string Cell(char sign, char letter) {
  const char* name = nullptr;
  switch (letter) {
    case 'K': name = sjis::kNameKing; break;
    case 'k': name = sjis::kNameGyoku; break;
    case 'R': name = sjis::kNameRook; break;
    case 'B': name = sjis::kNameBishop; break;
    case 'G': name = sjis::kNameGold; break;
    case 'S': name = sjis::kNameSilver; break;
    case 'N': name = sjis::kNameKnight; break;
    case 'L': name = sjis::kNameLance; break;
    case 'P': name = sjis::kNamePawn; break;
    case 'D': name = sjis::kNameDragon; break;
    case 'H': name = sjis::kNameHorse; break;
    case 's': name = sjis::kNamePSilver; break;
    case 'n': name = sjis::kNamePKnight; break;
    case 'l': name = sjis::kNamePLance; break;
    case 'T': name = sjis::kNameTokin; break;
    default: name = sjis::kEmptyCell; break;
  }
  return std::string(1, sign == 'v' ? 'v' : ' ') + name;
}

// Rows top (rank 1) first, each "vK . . ..." style: 9 cells of 2 chars separated by nothing.
inline std::string Diagram(const std::vector<std::string>& rows, const std::string& goteHand,
                           const std::string& senteHand, int sideToMove) {
  std::string d = std::string(sjis::kGoteHand) + goteHand + "\r\n";
  d += "+---------------------------+\r\n";
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string line = "|";
    for (int c = 0; c < 9; ++c) line += Cell(rows[r][2 * c], rows[r][2 * c + 1]);
    d += line + "|" + sjis::kNumerals[r % 9] + "\r\n";
  }
  d += "+---------------------------+\r\n";
  d += std::string(sjis::kSenteHand) + senteHand + "\r\n";
  d += sideToMove == 0 ? sjis::kSenteTurn : sjis::kGoteTurn;
  d += "\r\n";
  return d;
}

inline std::string HandPiece(const char* name) { return std::string(name) + sjis::kWideSpace; }

// Every field of two positions equal, the journal compared only up to its top.
inline ::testing::AssertionResult SamePosition(const ShogiPosition& a, const ShogiPosition& b) {
#define SHOGI_FIELD(f) \
  if (std::memcmp(&a.f, &b.f, sizeof a.f) != 0) return ::testing::AssertionFailure() << "field " #f " differs";
  SHOGI_FIELD(exchangeValue) SHOGI_FIELD(exchangeTarget) SHOGI_FIELD(journalTop) SHOGI_FIELD(ply)
  SHOGI_FIELD(sideToMove) SHOGI_FIELD(pieceCount) SHOGI_FIELD(pieces) SHOGI_FIELD(stage) SHOGI_FIELD(progress)
  SHOGI_FIELD(standardStart) SHOGI_FIELD(pieceBoard) SHOGI_FIELD(codeBoard) SHOGI_FIELD(hands)
  SHOGI_FIELD(attack) SHOGI_FIELD(attackers) SHOGI_FIELD(pawnFiles) SHOGI_FIELD(material) SHOGI_FIELD(hash1) SHOGI_FIELD(hash2)
  SHOGI_FIELD(hash3) SHOGI_FIELD(mochigomaPack) SHOGI_FIELD(kingTable) SHOGI_FIELD(targetKing)
  SHOGI_FIELD(psTotal) SHOGI_FIELD(psSente) SHOGI_FIELD(psGote) SHOGI_FIELD(firstOfKind)
  SHOGI_FIELD(countOfKind) SHOGI_FIELD(sliders) SHOGI_FIELD(sliderCount) SHOGI_FIELD(sliderSet)
#undef SHOGI_FIELD
  for (int i = 0; i < a.journalTop; ++i)
    if (a.journalOffset[i] != b.journalOffset[i] || a.journalByte[i] != b.journalByte[i])
      return ::testing::AssertionFailure() << "journal entry " << i << " differs";
  return ::testing::AssertionSuccess();
}

inline std::unique_ptr<ShogiPosition> NewPosition() { return std::make_unique<ShogiPosition>(); }

inline int Sq(int file, int rank) { return 17 * rank + 30 - file; }

}  // namespace shogi::test
