/*
 * Checks the storage and ordering parts that the search is built on: the transposition table, the
 * cache of packed moves, the move list operations and the staged move picker. The table tests do
 * not search; Keyed puts chosen key words on a standard board, Record makes a matching cell, and
 * small tables make the probe path predictable by hand. The picker tests set up a real position
 * and drain Next until it returns null, checking which moves come out and from which stages.
 */
#include <gtest/gtest.h>

#include <memory>

#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/move_picker.h"
#include "table/shogi/engine/shogi_text.h"
#include "table/shogi/engine/trans_table.h"
#include "table/shogi/engine/tests/test_util.h"

namespace shogi {
namespace {

using test::Sq;

// The keys deliberately do not belong to the board. The third word picks the home cell, so a test
// can place entries or make them collide, while the other words and the packed hand tell entries
// apart.
std::unique_ptr<ShogiPosition> Keyed(uint32_t h1, uint32_t h2, uint32_t h3, uint32_t pack, int side) {
  auto p = test::NewPosition();
  SetupStandard(*p);
  p->hash1 = h1;
  p->hash2 = h2;
  p->hash3 = h3;
  p->mochigomaPack = pack;
  p->sideToMove = side;
  return p;
}

// MakeCell is not given hash3, so the cell alone does not say where it belongs; Store takes that
// from the position passed with it.
TransCell Record(const ShogiPosition& p, int score, int depth, int mode = 0) {
  TransCell c;
  TransTable::MakeCell(c, p.hash1, p.hash2, p.mochigomaPack, score, -30000, 30000, p.sideToMove, mode, depth,
                       nullptr, nullptr);
  return c;
}

uint32_t Hand(int gold, int silver, int pawn) {
  int32_t h[8] = {0, 0, 0, gold, silver, 0, 0, pawn};
  return PackHand(h);
}

TEST(TransTable, Sizes) {
  TransTable t;
  EXPECT_EQ(t.cellCount, -1);
  t.Create(kTransTableBytes);
  EXPECT_EQ(t.cellCount, 87381);
  MoveCache c;
  c.Create(kMoveCacheBytes);
  EXPECT_EQ(c.capacity, 262144);
}

TEST(TransTable, StoresStopAtNinetyPercent) {
  TransTable t;
  t.Create(10 * kCellBytes);
  t.Clear();
  for (uint32_t i = 0; i < 9; ++i) {
    // Each key has its own home, so the nine entries fill cells 0 to 8 and only cell 9 stays
    // empty.
    auto p = Keyed(100 + i, 7, i, 0, 0);
    t.Store(*p, Record(*p, static_cast<int>(i), 1));
  }
  EXPECT_EQ(t.fill, 9u);
  auto fresh = Keyed(500, 7, 3, 0, 0);
  t.Store(*fresh, Record(*fresh, 1, 1));
  // Find answers an absent key with the empty cell where its walk stopped, here cell 9 after
  // starting at 3. Refusing new keys at nine of ten cells keeps such an empty cell available to
  // end the walk.
  EXPECT_TRUE(t.Find(*fresh, 0)->Empty());
  EXPECT_EQ(t.fill, 9u);
  // An existing cell is still overwritten, at an equal depth, but not by a shallower entry.
  auto old = Keyed(104, 7, 4, 0, 0);
  // The key is that of entry 4, stored at depth 1 with score 4, so this store replaces a cell and
  // leaves the fill alone.
  t.Store(*old, Record(*old, 77, 1));
  EXPECT_EQ(t.Find(*old, 0)->score, 77);
  t.Store(*old, Record(*old, 88, 0));
  EXPECT_EQ(t.Find(*old, 0)->score, 77);
}

TEST(TransTable, ProbeWrapsFromTheLastCell) {
  TransTable t;
  t.Create(10 * kCellBytes);
  t.Clear();
  auto a = Keyed(1, 1, 9, 0, 0), b = Keyed(2, 2, 9, 0, 0);
  t.Store(*a, Record(*a, 5, 1));
  t.Store(*b, Record(*b, 6, 1));
  // Both keys have the last cell, 9, as their home. The first takes it, so the second must
  // continue at cell 0.
  EXPECT_EQ(t.Find(*b, 0), &t.cells[0]);
  EXPECT_EQ(t.Find(*b, 0)->score, 6);
}

// A long chain from one home, across the table's end, of keys whose first words share their top
// byte (so their cell tags agree) and of keys whose top byte is zero: each walk still finds its
// own cell, a key never stored stops at the first empty cell, and a cleared table is empty.
TEST(TransTable, LongChainsOfLookAlikeKeys) {
  TransTable t;
  t.Create(40 * kCellBytes);
  t.Clear();
  // Thirty entries from cell 27 occupy cells 27 to 39 and then 0 to 16.
  const int home = 27, stored = 30;
  auto key = [&](int k) {
    // Each third key has a zero top byte and the rest share 0xAB, so comparing the top byte alone
    // would confuse neighbours in the chain.
    uint32_t h1 = k % 3 == 0 ? static_cast<uint32_t>(k) : 0xAB000000u + static_cast<uint32_t>(k);
    return Keyed(h1, 5, home, 0, 0);
  };
  for (int k = 0; k < stored; ++k) {
    auto p = key(k);
    t.Store(*p, Record(*p, 100 + k, 1));
  }
  for (int k = 0; k < stored; ++k) {
    auto p = key(k);
    // The keys were stored in order, so key k lies k cells past the home: key 12 in cell 39, key
    // 13 in cell 0.
    EXPECT_EQ(t.Find(*p, 0), &t.cells[(home + k) % 40]) << k;
    EXPECT_EQ(t.Probe(*p, 0)->score, 100 + k) << k;
    EXPECT_EQ(t.FindAt(*p, p->hash1, 5, home, 0)->score, 100 + k) << k;
    EXPECT_EQ(t.FindDominated(*p, 0)->score, 100 + k) << k;
  }
  const int firstEmpty = (home + stored) % 40;
  // The stored values of k end at 29, so 0xFF is new in both forms. Each lookup has to pass all
  // thirty cells and stop at cell 17.
  auto absent = Keyed(0xAB0000FFu, 5, home, 0, 0);
  EXPECT_EQ(t.Find(*absent, 0), &t.cells[firstEmpty]);
  auto absentLow = Keyed(0xFFu, 5, home, 0, 0);
  EXPECT_EQ(t.Probe(*absentLow, 0), &t.cells[firstEmpty]);
  t.Clear();
  auto p = key(7);
  EXPECT_EQ(t.Find(*p, 0), &t.cells[home]);
  EXPECT_TRUE(t.Find(*p, 0)->Empty());
}

TEST(TransTable, ProvenWinsCarryOverToRicherHands) {
  TransTable t;
  t.Create(64 * kCellBytes);
  t.Clear();
  auto stored = Keyed(11, 22, 5, Hand(1, 1, 0), 0);
  t.Store(*stored, Record(*stored, 30000, 3, 1));
  auto richer = Keyed(11, 22, 5, Hand(1, 1, 1), 0);
  auto poorer = Keyed(11, 22, 5, Hand(1, 0, 0), 0);
  // The board words are equal and only the hand differs. A mate that works with a gold and a
  // silver also works with a pawn on top, but the poorer hand lacks the silver the proof may need.
  EXPECT_EQ(t.Probe(*richer, 1)->score, 30000);
  EXPECT_TRUE(t.Probe(*poorer, 1)->Empty());
  EXPECT_FALSE(t.FindDominated(*richer, 1)->Empty());
  EXPECT_TRUE(t.FindDominated(*poorer, 1)->Empty());
  // 18 pawns dominate 2 pawns, which the packed hand must not confuse.
  auto two = Keyed(33, 44, 6, Hand(0, 0, 2), 0);
  t.Store(*two, Record(*two, 30000, 3, 1));
  auto eighteen = Keyed(33, 44, 6, Hand(0, 0, 18), 0);
  EXPECT_EQ(t.Probe(*eighteen, 1)->score, 30000);
  // Sixteen needs a fifth bit. If the packed pawn count lost it, sixteen would read as zero and
  // the empty hand below would wrongly inherit the win.
  auto sixteen = Keyed(55, 66, 7, Hand(0, 0, 16), 0);
  t.Store(*sixteen, Record(*sixteen, 30000, 3, 1));
  auto none = Keyed(55, 66, 7, Hand(0, 0, 0), 0);
  EXPECT_TRUE(t.Probe(*none, 1)->Empty());
}

TEST(TransTable, CompareHandsAndCellMoves) {
  EXPECT_EQ(TransTable::CompareHands(Hand(1, 0, 3), Hand(1, 0, 3)), 0);
  EXPECT_EQ(TransTable::CompareHands(Hand(1, 1, 3), Hand(1, 0, 3)), 1);
  EXPECT_EQ(TransTable::CompareHands(Hand(0, 0, 3), Hand(1, 0, 3)), -1);
  int32_t a[8] = {0, 0, 0, 0, 0, 0, 0, 2}, b[8] = {0, 0, 0, 0, 0, 0, 1, 1};
  // The first hand has more pawns and the second has a piece the first lacks, so neither contains
  // the other. That result, -2, is distinct from -1, where the second hand holds everything the
  // first does and more.
  EXPECT_EQ(TransTable::CompareHands(PackHand(a), PackHand(b)), -2);

  auto p = test::NewPosition();
  SetupStandard(*p);
  TransCell c;
  ShogiMove pass = PassMove(1);
  TransTable::MakeCell(c, 1, 2, 0, 0, 0, 0, 1, 0, 1, &pass, nullptr);
  ShogiMove out;
  ASSERT_EQ(TransTable::CellMove(*p, &c, out, 1), 1);
  EXPECT_TRUE(out.IsPass());
  EXPECT_EQ(out.side, 1);
  // The second move was passed as null, and the cell marks such a missing move with kind 255.
  EXPECT_EQ(c.second.kind, 255);
  // A stored move whose piece is no longer there does not convert.
  MoveList list;
  MoveGen::LegalMoves(list, *p);
  TransTable::MakeCell(c, 1, 2, 0, 0, 0, 0, 0, 0, 1, &list[0], nullptr);
  ASSERT_EQ(TransTable::CellMove(*p, &c, out, 1), 1);
  UndoRecord u;
  SaveUndo(*p, u);
  MakeMove(*p, list[0], 1);
  // The pass gives side 0 the turn again, so the stored move fails because its piece has left the
  // square and not because the wrong side is to move.
  MakeMove(*p, PassMove(1), 1);
  EXPECT_EQ(TransTable::CellMove(*p, &c, out, 1), 0);
}

TEST(MoveCache, AppendAndRestore) {
  auto p = test::NewPosition();
  SetupStandard(*p);
  MoveList list, back;
  MoveGen::LegalMoves(list, *p);
  MoveCache cache;
  // A packed move takes four bytes, so this cache has room for 40 and the 30 opening moves fit
  // only once.
  cache.Create(40 * 4);
  int start = 0, length = 0;
  ASSERT_EQ(cache.Append(list, start, length), 1);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 30);
  EXPECT_EQ(cache.Append(list, start, length), 0);  // only 10 packed moves left
  EXPECT_EQ(start, -1);
  ASSERT_EQ(cache.Restore(back, *p, 0, 30), 1);
  ASSERT_EQ(back.count, 30);
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(SameMove(back[i], list[i]));
  // Entries 20 to 49 would run past the 30 that were stored, so the whole range is refused.
  EXPECT_EQ(cache.Restore(back, *p, 20, 30), 0);
}

TEST(MoveList, SortAndCutKeepsRunsOfEqualScores) {
  auto make = [](std::initializer_list<int> scores) {
    MoveList l;
    for (int s : scores) {
      ShogiMove m = PassMove(0);
      m.score = static_cast<int16_t>(s);
      l.Push(m);
    }
    return l;
  };
  MoveList l = make({5, 50, 3, 20, 5});
  EXPECT_EQ(MoveListOps::SortAndCut(l, 10, 0), 2);
  EXPECT_EQ(l[0].score, 50);
  EXPECT_EQ(l[1].score, 20);
  l = make({5, 50, 3, 20, 5});
  // Sorted, the scores are 50, 20, 5, 5, 3. The minimum of three reaches the first 5, and the
  // second is kept because a run of equal scores is not split.
  EXPECT_EQ(MoveListOps::SortAndCut(l, 10, 3), 4);
  EXPECT_EQ(l[3].score, 5);
  l = make({60, 40, 20, 70, -5});
  for (int i = 0; i < l.count; ++i) l[i].special = 0;
  // A higher score gets a lower cost. These results fit 80 minus the score, held between 20 and
  // 60: 40 gives 40, 70 stops at 20 and -5 stops at 60.
  MoveListOps::SetCosts(l);
  EXPECT_EQ(l[0].cost, 20);
  EXPECT_EQ(l[1].cost, 40);
  EXPECT_EQ(l[2].cost, 60);
  EXPECT_EQ(l[3].cost, 20);
  EXPECT_EQ(l[4].cost, 60);
  // Remove then append writes after the last remaining entry; move to front keeps the rest.
  l = make({1, 2, 3});
  // Apart from their scores the three entries are identical, so the middle one needs a target of
  // its own for Remove to pick it out.
  l[1].to = 99;
  l[1].special = 0;
  MoveListOps::Remove(l, l[1]);
  EXPECT_EQ(l.count, 2);
  l.Push(make({9})[0]);
  EXPECT_EQ(l[2].score, 9);
  MoveListOps::MoveToFront(l, 2);
  EXPECT_EQ(l[0].score, 9);
  EXPECT_EQ(l[1].score, 1);
}

// Plays from the start to a position with captures available, for the picker tests.
std::unique_ptr<ShogiPosition> TacticalPosition(ShogiMove& last) {
  auto p = test::NewPosition();
  SetupStandard(*p);
  // The pawn moves open the diagonal between the bishops, so that side 1's bishop can go from 2二
  // to 8八 and capture there.
  const int moves[][2] = {{Sq(7, 7), Sq(7, 6)}, {Sq(3, 3), Sq(3, 4)}, {Sq(2, 7), Sq(2, 6)}, {Sq(2, 2), Sq(8, 8)}};
  for (const auto& mv : moves) {
    MoveList list;
    MoveGen::LegalMoves(list, *p);
    int found = -1;
    // Only the squares are compared and the first match wins, so where a move exists with and
    // without promotion, the generator's order decides which is played.
    for (int i = 0; i < list.count && found < 0; ++i)
      if (list[i].from == mv[0] && list[i].to == mv[1]) found = i;
    EXPECT_GE(found, 0);
    last = list[found];
    MakeMove(*p, last, 1);
    p->journalTop = 0;
  }
  return p;
}

TEST(MovePicker, EachMoveIsYieldedOnce) {
  ShogiMove last;
  auto p = TacticalPosition(last);  // side 1's bishop just took on 8八
  // The hash move is the silver's recapture, which the recapture and capture stages also produce.
  MoveList caps;
  MoveGen::Recaptures(caps, *p, 0, &last);
  ASSERT_GT(caps.count, 0);
  TransCell cell;
  TransTable::MakeCell(cell, p->hash1, p->hash2, p->mochigomaPack, 0, 0, 0, 0, 0, 1, &caps[0], nullptr);
  // The same move enters as the cell's move and as the reply, and the generator stages produce it
  // again, so the picker has to filter out the repeats.
  ShogiMove reply = caps[0];
  auto picker = std::make_unique<MovePicker>();
  picker->Init({p.get(), 0, 0, 1, 0, 2000, 0, 0, &last, &cell, &reply, 0, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, 1, 0, nullptr, 0, 0});
  std::vector<ShogiMove> seen;
  for (ShogiMove* m = picker->Next(); m; m = picker->Next()) {
    for (const ShogiMove& s : seen) ASSERT_FALSE(SameMove(s, *m)) << "stage " << int(m->stage);
    // Each move is copied, so the comparison does not depend on what the picker later does with
    // the storage behind its pointer.
    seen.push_back(*m);
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(SameMove(seen[0], caps[0]));
  EXPECT_EQ(seen[0].stage, 0);
  EXPECT_EQ(seen[0].score, 32767);
  EXPECT_EQ(picker->returned, static_cast<int>(seen.size()));
  bool pass = false;
  for (const ShogiMove& s : seen) {
    // Stage 4 and the stages from 13 up belong to positions in check, as the next test shows; 0 to
    // 3 may appear in both.
    EXPECT_TRUE(s.stage <= 12 && s.stage != 4) << int(s.stage);
    pass = pass || s.IsPass();
  }
  EXPECT_TRUE(pass);
  // Every legal move is among those handed out at a full budget in the opening.
  MoveList legal;
  MoveGen::LegalMoves(legal, *p);
  // The comparison runs one way only, because seen also holds the pass.
  for (int i = 0; i < legal.count; ++i) {
    bool found = false;
    for (const ShogiMove& s : seen) found = found || SameMove(s, legal[i]);
    EXPECT_TRUE(found) << i;
  }
}

TEST(MovePicker, InCheckUsesOnlyTheEvasionStages) {
  std::vector<std::string> rows = {". . . . vk. . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                                   ". . . . vR. . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                                   ". . .  G. . . . . ", ". . . . . . . . . ", ". . . .  K. . . . "};
  auto p = test::NewPosition();
  ASSERT_EQ(ShogiText::ReadDiagram(*p, test::Diagram(rows, sjis::kNone, test::HandPiece(sjis::kNamePawn), 0)), 1);
  // The argument names the side giving check: side 1's rook on 5四 looks down the open file at the
  // king on 5九. Side 0 can move the king, bring the gold to 5六 or 5七, or drop the pawn in between.
  ASSERT_TRUE(IsAttackedAt(*p, 1));
  auto picker = std::make_unique<MovePicker>();
  picker->Init({p.get(), 1, 0, 1, 0, 200, 0, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, 1, 0, nullptr, 0, 0});
  int n = 0;
  for (ShogiMove* m = picker->Next(); m; m = picker->Next(), ++n) {
    EXPECT_TRUE(m->stage <= 4 || m->stage >= 13) << int(m->stage);
    // Passing would leave the king in check, so no pass may be offered here.
    EXPECT_FALSE(m->IsPass());
  }
  EXPECT_GT(n, 0);
}

}  // namespace
}  // namespace shogi
