// Board diagrams and the engine's texts: move texts, CSA record lines, player names and piece
// labels. Every text is Shift-JIS.
#pragma once

#include <string>
#include <string_view>

#include "table/shogi/engine/shogi_position.h"

namespace shogi {

struct ShogiEngine;

namespace ShogiText {

// 1 when the text was a complete diagram and the position now holds it; 0 otherwise (the
// position is then partly overwritten).
int ReadDiagram(ShogiPosition& p, std::string_view text);
// Built-in handicap diagram 1..9 (side 1 gives the pieces), both hands empty.
std::string HandicapDiagram(int number);
// The standard start as a diagram without a side-to-move line.
std::string StandardDiagram();

void ResultAndMove(std::string& out, const ShogiMove& m, int withScore, int withCost, int withStage);
void CsaRecord(std::string& out, const ShogiMove& m);
void RecordHeader(std::string& out, const ShogiEngine& engine, int side);
void PieceLabel(std::string& out, const PieceEntry& piece);

// Name of piece-name index promoted x 8 + kind.
const char* PieceName(int index);

}  // namespace ShogiText
}  // namespace shogi
