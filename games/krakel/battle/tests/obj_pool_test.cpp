/*
 * Checks a fixed-size object pool that hands out elements of one array and keeps those in use in a
 * doubly linked list, from first to tail. A small record is allocated, released and walked, and
 * after the changes the list is read forwards while its backward links and tail are compared. The
 * walks call a plain function, so its instructions and findings pass through globals that the
 * fixture resets before each test. Those globals also let the callback change the pool in the
 * middle of a walk.
 */
#include <gtest/gtest.h>

#include <vector>

#include "games/krakel/battle/obj_pool.h"

namespace {

// The list links live inside the element, in head. The initialiser only counts its runs in inits,
// which shows that memory starts at zero and that a release does not wipe it: a reused element
// reads 2.
struct Rec {
  ObjHead head;
  int id;
  int inits;
};

constexpr int kCapacity = 6;

std::vector<int> gVisited;
ObjPool* gWalked = nullptr;
int gReleaseEvery = 0;
int gAppendOnId = -1;

void InitRec(void* e) { ++static_cast<Rec*>(e)->inits; }

// Notes the id, then releases or appends as the globals ask, so a test sees what the walk does
// when the list changes under it. Id 42 answers 7, which is not zero and ends the walk.
int Visit(void* e) {
  Rec* r = static_cast<Rec*>(e);
  gVisited.push_back(r->id);
  if (gReleaseEvery && r->id % gReleaseEvery == 0) gWalked->Release(e);
  if (r->id == gAppendOnId) {
    // Switched off before allocating so that the append happens once. The pool must have a free
    // element at this point, because the result is used without a check for null.
    gAppendOnId = -1;
    static_cast<Rec*>(gWalked->Alloc(nullptr))->id = 100;
  }
  return r->id == 42 ? 7 : 0;
}

class Pool : public ::testing::Test {
 protected:
  void SetUp() override {
    pool_ = ObjPoolCreate(kCapacity, sizeof(Rec), ObjPoolHeadOps(InitRec));
    // When this fails, GoogleTest skips the test body but still runs TearDown, so ObjPoolDelete
    // has to accept null.
    ASSERT_NE(pool_, nullptr);
    gWalked = pool_;
    gVisited.clear();
    gReleaseEvery = 0;
    gAppendOnId = -1;
  }
  void TearDown() override { ObjPoolDelete(pool_); }

  Rec* Alloc(int id) {
    Rec* r = static_cast<Rec*>(pool_->Alloc(nullptr));
    if (r) r->id = id;
    return r;
  }
  // The ids in use, oldest first, checked against the backward links.
  std::vector<int> InUse() const {
    std::vector<int> ids;
    const void* prev = nullptr;
    for (void* e = pool_->First(); e; e = pool_->Next(e)) {
      EXPECT_EQ(static_cast<Rec*>(e)->head.prev, prev);
      ids.push_back(static_cast<Rec*>(e)->id);
      prev = e;
    }
    // Holds for an empty list too, where both are null.
    EXPECT_EQ(pool_->tail, prev);
    return ids;
  }
  ObjPool* pool_ = nullptr;
};

TEST_F(Pool, HandsOutElementsInIndexOrderAndRefusesWhenFull) {
  for (int n = 0; n < kCapacity; ++n) {
    Rec* r = Alloc(n);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(pool_->IndexOf(r), n);
    EXPECT_EQ(r->inits, 1);
  }
  EXPECT_EQ(pool_->Alloc(nullptr), nullptr);
  EXPECT_EQ(InUse(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // Still consistent: one released element is handed out again, at the tail.
  ASSERT_EQ(pool_->Release(pool_->GetItem(2)), 1);
  Rec* again = Alloc(9);
  // Index 2 was the only free element, so it comes back, but its place in the list is the tail:
  // list order follows age, not index.
  EXPECT_EQ(pool_->IndexOf(again), 2);
  EXPECT_EQ(again->inits, 2);
  EXPECT_EQ(InUse(), (std::vector<int>{0, 1, 3, 4, 5, 9}));
  EXPECT_EQ(pool_->Alloc(nullptr), nullptr);
}

// The free list works as a stack: a goes in, then b, so b comes out first. The refused second
// release matters because b would otherwise be on the free list twice and be handed to two owners.
TEST_F(Pool, LastReleasedIsFirstReusedAndDoubleReleaseDoesNothing) {
  Rec* a = Alloc(0);
  Rec* b = Alloc(1);
  Alloc(2);
  EXPECT_EQ(pool_->Release(a), 1);
  EXPECT_EQ(pool_->Release(b), 1);
  EXPECT_EQ(pool_->Release(b), 0);
  EXPECT_EQ(pool_->Release(nullptr), 0);
  EXPECT_EQ(InUse(), (std::vector<int>{2}));
  EXPECT_EQ(Alloc(3), b);
  EXPECT_EQ(Alloc(4), a);
  EXPECT_EQ(InUse(), (std::vector<int>{2, 3, 4}));
  // The free list still holds the three never used, then refuses.
  for (int n = 0; n < 3; ++n) EXPECT_NE(Alloc(5 + n), nullptr);
  EXPECT_EQ(Alloc(8), nullptr);
}

// The argument of Alloc is the element to link behind; one that is not in use has no place in the
// list, so the new element goes to the tail instead. Releasing d and then a unlinks once at the
// tail and once at the head.
TEST_F(Pool, AllocAfterAnElementInUseLinksItThere) {
  Rec* a = Alloc(0);
  Alloc(1);
  Rec* c = static_cast<Rec*>(pool_->Alloc(a));
  c->id = 2;
  EXPECT_EQ(InUse(), (std::vector<int>{0, 2, 1}));
  Rec* d = static_cast<Rec*>(pool_->Alloc(pool_->GetItem(5)));  // not in use: goes to the tail
  d->id = 3;
  EXPECT_EQ(InUse(), (std::vector<int>{0, 2, 1, 3}));
  pool_->Release(d);
  pool_->Release(a);
  EXPECT_EQ(InUse(), (std::vector<int>{2, 1}));
}

// The walk has to find its way on from an element that was just released, first every second one,
// then all of them until the list is empty.
TEST_F(Pool, ForEachSurvivesReleasingTheVisitedElement) {
  for (int n = 1; n <= kCapacity; ++n) Alloc(n);
  gReleaseEvery = 2;
  EXPECT_EQ(pool_->ForEach(Visit), 0);
  EXPECT_EQ(gVisited, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(InUse(), (std::vector<int>{1, 3, 5}));
  gVisited.clear();
  gReleaseEvery = 1;
  pool_->ForEach(Visit);
  EXPECT_EQ(gVisited, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(pool_->First(), nullptr);
  EXPECT_EQ(pool_->tail, nullptr);
}

TEST_F(Pool, ForEachStopsAtTheFirstAnswerAndVisitsElementsAddedOnTheWay) {
  Alloc(1);
  Alloc(42);
  Alloc(3);
  EXPECT_EQ(pool_->ForEach(Visit), 7);
  EXPECT_EQ(gVisited, (std::vector<int>{1, 42}));
  // Takes an index, not an id: the element at index 1 is the one carrying 42, and removing it lets
  // the next walk run to the end.
  pool_->Release(pool_->GetItem(1));
  gVisited.clear();
  // 3 is the tail when it is visited, so a next link saved before the callback would be null and
  // 100 would be missed.
  gAppendOnId = 3;
  pool_->ForEach(Visit);
  EXPECT_EQ(gVisited, (std::vector<int>{1, 3, 100}));
}

TEST_F(Pool, IndicesOutsideTheArrayAnswerNothing) {
  EXPECT_EQ(pool_->GetItem(-1), nullptr);
  EXPECT_EQ(pool_->GetItem(kCapacity), nullptr);
  EXPECT_NE(pool_->GetItem(kCapacity - 1), nullptr);
  Rec outside{};
  EXPECT_EQ(pool_->IndexOf(&outside), -1);
  EXPECT_EQ(pool_->IndexOf(pool_->GetItem(kCapacity - 1)), kCapacity - 1);
}

TEST(PoolCreate, RefusesSizesItCannotHold) {
  EXPECT_EQ(ObjPoolCreate(0, sizeof(Rec), ObjPoolHeadOps(InitRec)), nullptr);
  EXPECT_EQ(ObjPoolCreate(40000, sizeof(Rec), ObjPoolHeadOps(InitRec)), nullptr);
  ObjPoolDelete(nullptr);
}

}  // namespace
