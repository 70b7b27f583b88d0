// The opening book reader on any bytes: a book is read whole or refused, never read past its
// end or its arena; the tree that stays (whole or cut short) is searched, walked and picked from
// as a think does.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/opening_book.h"
#include "table/shogi/engine/shogi_position.h"

namespace {

// The arena the game reserves (1 MB), made once: each load starts it afresh.
shogi::OpeningBook& Book() {
  static shogi::OpeningBook* book = [] {
    auto* b = new shogi::OpeningBook;
    b->Reserve(1u << 20);
    return b;
  }();
  return *book;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace shogi;
  OpeningBook& book = Book();
  book.Load(std::string_view(reinterpret_cast<const char*>(data), size));
  if (book.next > book.capacity) std::abort();

  static auto* position = new ShogiPosition;
  static auto* list = new MoveList;
  SetupStandard(*position);
  int counter = 0;
  auto random = [&counter] { return counter++; };
  // From the start, as the think asks: every look-up scans the whole tree that was kept.
  const BookNode* node = book.Find(*position);
  book.PickBest(node);
  book.PickPreferred(node, random);
  book.PickRandom(node, random);
  book.Collect(*list, *position, counter & 1);
  return 0;
}
