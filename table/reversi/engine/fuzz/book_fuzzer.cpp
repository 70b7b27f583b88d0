// The book reader on arbitrary bytes, as the book of a normal-start and of the parallel-start
// role: a book is refused or installed; an installed book is then followed through a game, and
// every move it gives must be legal, its whole line must play, and the position must be left
// as it was.
#include <cstring>
#include <vector>

#include "table/reversi/engine/korvex.h"

namespace {

using namespace Korvex;

bool LinePlays(const uint8_t* line) {
  int played = 0;
  bool ok = true;
  for (int ply = 1; ply <= kLineLength && line[ply] && ok; ++ply) {
    ok = MakeMove(line[ply]) > 0;
    played += ok;
  }
  while (played--) UndoMove();
  return ok;
}

int FirstLegal() {
  for (int s = 10; s <= 80; ++s)
    if (IsLegal(s)) return s;
  return 0;
}

// Plays the book's moves where it has one and the first legal move elsewhere.
void FollowBook(int role) {
  SetupStart(role == kParallelBook);
  while (board.discs < 64) {
    uint8_t sq[kPlaneSize];
    std::memcpy(sq, board.sq, sizeof sq);
    const int side = board.side, top = board.changeTop;
    uint8_t line[kLineLength + 1] = {};
    const int move = BookLookup(role, line);
    if (std::memcmp(sq, board.sq, sizeof sq) != 0 || board.side != side || board.changeTop != top)
      __builtin_trap();
    if (move && (!IsLegal(move) || line[1] != move || !LinePlays(line))) __builtin_trap();
    const int next = move ? move : FirstLegal();
    if (!next) return;
    MakeMove(next);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  // A book is kept by reference: it must stay in place while it is installed.
  const std::vector<uint8_t> bytes(data, data + size);
  for (int role : {kMainBook, kParallelBook}) {
    SeedRandom(1);
    if (SetBook(role, bytes.data(), bytes.size())) FollowBook(role);
    SetBook(role, nullptr, 0);
  }
  return 0;
}
