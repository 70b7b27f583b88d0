// Writes the seeds of the shogi fuzzers: books (the standard start with a short line of replies,
// and one that names a piece that is not there) and diagrams (the standard start and the
// handicap diagrams, with and without a side-to-move line).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "table/shogi/engine/shogi_position.h"
#include "table/shogi/engine/shogi_text.h"
#include "table/shogi/engine/sjis_text.h"

namespace {

void Write(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  if (!out) {
    std::fprintf(stderr, "seedgen: cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

// A book entry: kind, from and to squares (column 1..9 from the right, row 1..9 from the top).
std::string Entry(int kind, int fromCol, int fromRow, int toCol, int toRow, int flag, int wins, int losses) {
  std::string e(10, '\0');
  e[0] = char(kind);
  e[1] = char(shogi::Square(fromRow - 1, 9 - fromCol));
  e[2] = char(shogi::Square(toRow - 1, 9 - toCol));
  e[4] = char(flag);
  e[5] = char(wins);
  e[7] = char(losses);
  return e;
}

std::string Header() {
  std::string b(32, '\0');
  std::memcpy(b.data(), "OSTRELL BOOK VER3.0", 19);
  return b + std::string("\x05\x00\x00\x00", 4);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BOOK_DIR DIAGRAM_DIR\n", argv[0]);
    return 1;
  }
  using namespace shogi;
  const std::filesystem::path books = argv[1], diagrams = argv[2];
  // 7-6 pawn, then 3-4 or 8-4 pawn, then 2-6 pawn after 3-4.
  std::string line = Header() + '\x01' + Entry(kPawn, 7, 7, 7, 6, 1, 30, 10) + '\x02' +
                     Entry(kPawn, 3, 3, 3, 4, 1, 60, 40) + Entry(kPawn, 8, 3, 8, 4, 2, 5, 5) + '\x01' +
                     Entry(kPawn, 2, 7, 2, 6, 1, 9, 1) + std::string(2, '\0');
  Write(books / "line.bin", line);
  Write(books / "missing_piece.bin", Header() + '\x01' + Entry(kRook, 5, 5, 5, 4, 1, 1, 1) + '\0');
  Write(books / "empty.bin", Header() + '\0');

  Write(diagrams / "standard.txt", ShogiText::StandardDiagram());
  for (int n = 1; n <= 9; ++n)
    Write(diagrams / ("handicap" + std::to_string(n) + ".txt"), ShogiText::HandicapDiagram(n) + sjis::kGoteTurnSuffix);
  return 0;
}
