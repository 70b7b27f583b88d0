// A search whose transposition table cannot be allocated still plays: it runs without one.
#include <gtest/gtest.h>

#include <new>

#include "table/reversi/engine/korvex.h"
#include "table/reversi/engine/tests/position.h"

namespace {
bool refuseLargeBlocks = false;
int refused = 0;
}  // namespace

// The search takes its table with the non-throwing new; refuse it on request.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (refuseLargeBlocks && size >= 256 * 1024) {
    ++refused;
    return nullptr;
  }
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

namespace {

using namespace Korvex;

TEST(TableAllocation, SearchWithoutATableStillFindsTheExactValue) {
  std::mt19937 rng(41);
  refuseLargeBlocks = true;
  for (int n = 0; n < 3;) {
    const char* args[] = {"", "/C"};
    NewGame(2, args);
    ShowPosition(false);
    if (!reversi_test::RandomPosition(rng, 10) || !HasMove()) continue;
    ++n;
    BuildSolveList();
    const int exact = Solve(-64, 64, 0);
    SyncPath();
    Search(5, 0, 32767);
    EXPECT_FALSE(TableHeld());
    ASSERT_TRUE(IsLegal(chosenMove));
    EXPECT_EQ(principal.value, exact);
  }
  // A midgame search without a table plays a legal move too.
  const char* args[] = {"", "/C", "+f5d6c3d3c4f4f6f3e6e7"};
  NewGame(3, args);
  ShowPosition(false);
  SyncPath();
  Search(5, 0, 32767);
  EXPECT_TRUE(IsLegal(chosenMove));
  EXPECT_EQ(refused, 4);  // every search asked for its table and was refused
  refuseLargeBlocks = false;
}

}  // namespace
