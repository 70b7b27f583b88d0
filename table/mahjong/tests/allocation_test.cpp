// The computer seats and the round flow evaluate hands all the time: loading, decomposing,
// finding the waits and evaluating must not touch the heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "table/mahjong/tests/win_fixture.h"

// Counting replacement of the global allocation functions (malloc-backed on both sides). Every
// form is replaced, so no block comes from one allocator and goes back to another (a sanitizer
// build's own operator new serves any form left out).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size) {
  if (void* p = operator new(size, std::nothrow)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TEST(Evaluation, AllocatesNothing) {
  WinFixture f;
  f.situation->riichi = 1;
  f.info.doraKinds[0] = Tile("5p");
  const std::vector<int> tiles = ParseTiles("2223456677788m");
  const int win = Tile("6m");
  f.ApplyOptions();
  counting = true;
  HandAnalyzer& a = f.situation->analyzer;
  a.Clear();
  for (int code : tiles) a.AddTile(code);
  a.Decompose();
  a.FindWaits(f.situation->waitTable);
  f.situation->tsumoMarker = 0;
  f.result.Bind(&f.info, f.situation.get(), win);
  f.result.EvaluateWin(nullptr);
  counting = false;
  EXPECT_GT(f.result.payment, 0);
  EXPECT_EQ(allocations, 0);
}

}  // namespace
