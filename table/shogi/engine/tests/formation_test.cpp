#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "table/shogi/engine/formation.h"
#include "table/shogi/engine/move_gen.h"
#include "table/shogi/engine/opening_book.h"
#include "table/shogi/engine/tests/test_util.h"

namespace shogi {
namespace {

using test::Sq;

// The package side of the formation file: serves the member from a folder (the test data's, or
// the module's own data).
class FolderPackage : public PackageReader {
 public:
  explicit FolderPackage(std::string folder = SHOGI_TEST_DATA) : folder_(std::move(folder)) {}
  bool Read(const char* member, std::string& out) override {
    std::string name(member);
    if (name != "FORM/Form.dat") return false;
    std::ifstream in(folder_ + "/Form.dat", std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
  }

 private:
  std::string folder_;
};

class EmptyPackage : public PackageReader {
 public:
  bool Read(const char*, std::string&) override { return false; }
};

std::unique_ptr<FormationFile> LoadFixture() {
  auto list = std::make_unique<FormationFile>();
  FolderPackage package;
  FormationFile::Load(*list, package);
  return list;
}

TEST(Formation, ReadsTheFile) {
  auto list = LoadFixture();
  ASSERT_EQ(list->count, 3);
  EXPECT_EQ(list->startCount, 2);
  const Formation& a = list->formations[0];
  EXPECT_EQ(a.name, sjis::kYagura);
  EXPECT_EQ(a.bigGroup, sjis::kStaticRook);  // trailing space removed
  EXPECT_EQ(a.group, sjis::kYagura);         // trailing tab removed
  EXPECT_EQ(a.basePoint, 10);
  EXPECT_EQ(a.kingFileWeight, 5);
  EXPECT_EQ(a.targetKing, 164);
  EXPECT_EQ(220 - a.targetKing, Sq(8, 2));
  // "*05" counts 5 and adds to the total; " 05" counts 5 only; "<>" is 0. An unknown grid is ignored.
  EXPECT_EQ(a.grids[kKing][Sq(2, 8)], 5);
  EXPECT_EQ(a.grids[kKing][Sq(5, 9)], 5);
  EXPECT_EQ(a.grids[kKing][Sq(3, 8)], 12);
  EXPECT_EQ(a.grids[kKing][Sq(1, 1)], 0);
  EXPECT_EQ(a.grids[kRook][Sq(4, 8)], 20);
  EXPECT_EQ(a.total, 25);
  EXPECT_EQ(a.grids[8 + kKing][220 - Sq(2, 8)], 5);  // side 1's grid is the half-turn mirror
  EXPECT_EQ(list->formations[1].targetKing, -1);      // three digits are not a square
  EXPECT_EQ(FormationFile::FindByName(*list, sjis::kYagura), &list->formations[0]);
}

TEST(Formation, MissingMemberLeavesTheListEmpty) {
  FormationFile list;
  EmptyPackage package;
  FormationFile::Load(list, package);
  EXPECT_EQ(list.count, 0);
  auto p = test::NewPosition();
  SetupStandard(*p);
  EXPECT_EQ(FormationFile::SelectFor(*p, 0, list, sjis::kAnyStrategy, [] { return 0; }), nullptr);
}

TEST(Formation, SelectsAtTheStartAndLater) {
  auto list = LoadFixture();
  auto p = test::NewPosition();
  SetupStandard(*p);
  std::vector<int> draws = {0, 1, 2};
  size_t next = 0;
  auto random = [&] { return draws[next++ % draws.size()]; };
  // Any strategy: the start formations in turn by the generator.
  EXPECT_EQ(FormationFile::SelectFor(*p, 0, *list, sjis::kAnyStrategy, random)->name, sjis::kYagura);
  EXPECT_EQ(FormationFile::SelectFor(*p, 0, *list, sjis::kAnyStrategy, random)->name,
            list->formations[2].name);
  EXPECT_EQ(FormationFile::SelectFor(*p, 0, *list, sjis::kStaticRook, random)->name, sjis::kYagura);
  // Later in the game, with the king walked to 3八, the ranging-rook formation is complete and
  // its successor does not exist: no formation.
  MoveList list2;
  for (int target : {Sq(4, 8), Sq(3, 8)}) {
    MoveGen::LegalMoves(list2, *p);
    for (int i = 0; i < list2.count; ++i)
      if (list2[i].kind == kKing && list2[i].to == target) {
        MakeMove(*p, list2[i], 1);
        break;
      }
    MakeMove(*p, PassMove(1), 1);
  }
  ASSERT_EQ(p->pieces[0].square, Sq(3, 8));
  EXPECT_DOUBLE_EQ(FormationFile::MatchRatio(list->formations[2], *p, 0), 1.0);
  EXPECT_NEAR(FormationFile::MatchRatio(list->formations[0], *p, 0), 12.0 / 25, 1e-9);
  EXPECT_EQ(FormationFile::SelectFor(*p, 0, *list, sjis::kAnyStrategy, random), nullptr);
  // Without a strategy name the best match overall is taken: the static-rook formation.
  EXPECT_EQ(FormationFile::SelectFor(*p, 0, *list, "", random), &list->formations[0]);
}

// The module's formations: the static-rook castles and the ranging-rook ones with the Mino castle's
// successors. Each is read whole (its king's best square is its target), every successor exists,
// every start formation is found by its strategy and each big group picks one of its own.
TEST(Formation, TheModulesFormationsAreWholeAndReachable) {
  auto list = std::make_unique<FormationFile>();
  FolderPackage package(SHOGI_MODULE_DATA);
  FormationFile::Load(*list, package);
  ASSERT_EQ(list->count, 10);
  EXPECT_EQ(list->startCount, 6);
  auto p = test::NewPosition();
  SetupStandard(*p);
  for (int i = 0; i < list->count; ++i) {
    const Formation& f = list->formations[i];
    SCOPED_TRACE(i);
    EXPECT_GT(f.total, 0);
    const uint8_t* king = f.grids[kKing];
    EXPECT_EQ(std::max_element(king, king + 221) - king, f.targetKing);
    if (!f.next.empty()) EXPECT_NE(FormationFile::FindByName(*list, f.next), nullptr);
    EXPECT_TRUE(f.bigGroup == sjis::kStaticRook || f.bigGroup == sjis::kRangingRook);
    if (!f.startForm) continue;
    const Formation* chosen = FormationFile::SelectFor(*p, 0, *list, f.group, [] { return 0; });
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->group, f.group);
  }
  int draw = 0;
  for (const char* big : {sjis::kStaticRook, sjis::kRangingRook})
    for (int r = 0; r < 3; ++r) {
      const Formation* chosen = FormationFile::SelectFor(*p, 1, *list, big, [&] { return draw++; });
      ASSERT_NE(chosen, nullptr);
      EXPECT_EQ(chosen->bigGroup, big);
      EXPECT_TRUE(chosen->startForm);
    }
}

// A book file with the header, one move 7六歩 (flag 1, 3 wins, 1 loss) and 3四歩 after it.
std::string SmallBook(const char* header) {
  std::string b(32, '\0');
  std::memcpy(b.data(), header, std::strlen(header));
  b += std::string("\x05\x00\x00\x00", 4);
  auto entry = [](int kind, int from, int to, int flag, int wins, int losses) {
    std::string e(10, '\0');
    e[0] = static_cast<char>(kind);
    e[1] = static_cast<char>(from);
    e[2] = static_cast<char>(to);
    e[4] = static_cast<char>(flag);
    e[5] = static_cast<char>(wins);
    e[7] = static_cast<char>(losses);
    return e;
  };
  b += '\x01' + entry(kPawn, Sq(7, 7), Sq(7, 6), 1, 3, 1);
  b += '\x02' + entry(kPawn, Sq(3, 3), Sq(3, 4), 1, 60, 40) + entry(kPawn, Sq(8, 3), Sq(8, 4), 0, 0, 0);
  b += std::string(1, '\0') + std::string(1, '\0');
  return b;
}

TEST(OpeningBook, LoadsFindsAndPicks) {
  OpeningBook book;
  book.Reserve(1 << 16);
  ASSERT_EQ(book.Load(SmallBook("OSTRELL BOOK VER3.0")), 1);
  EXPECT_EQ(book.header, 5);
  auto p = test::NewPosition();
  SetupStandard(*p);
  const BookNode* root = book.Find(*p);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->count, 1);
  const BookEntry* best = book.PickBest(root);
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->to, Sq(7, 6));
  ShogiMove m;
  ASSERT_EQ(OpeningBook::EntryToMove(*best, m, *p), 1);
  MakeMove(*p, m, 1);
  const BookNode* child = book.Find(*p);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->count, 2);
  // 60 wins and 40 losses make a total of 100, whose rate counts as 0.4; the flag-0 entry is
  // never picked.
  EXPECT_EQ(book.PickBest(child)->to, Sq(3, 4));
  EXPECT_EQ(book.PickRandom(child, [] { return 1; })->to, Sq(3, 4));
  MoveList list;
  book.Collect(list, *p, 1);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list[0].to, Sq(3, 4));
  // A position elsewhere is not in the book.
  MakeMove(*p, PassMove(1), 1);
  EXPECT_EQ(book.Find(*p), nullptr);
}

TEST(OpeningBook, RejectsBadFiles) {
  OpeningBook book;
  book.Reserve(1 << 16);
  EXPECT_EQ(book.Load(SmallBook("OSTRELL BOOK VER3.0x")), 0);
  EXPECT_EQ(book.Load(SmallBook("OSTRELL BOOK VER2.0")), 0);
  std::string truncated = SmallBook("OSTRELL BOOK VER3.0");
  EXPECT_EQ(book.Load(truncated.substr(0, truncated.size() - 3)), 0);
  // A move that does not fit the position reached: a lance from an empty square.
  std::string bad = SmallBook("OSTRELL BOOK VER3.0");
  bad[36 + 1 + 1] = static_cast<char>(Sq(5, 5));
  EXPECT_EQ(book.Load(bad), 0);
  // A tiny arena runs out.
  OpeningBook small;
  small.Reserve(64);
  EXPECT_EQ(small.Load(SmallBook("OSTRELL BOOK VER3.0")), 0);
  // Similarity: hands differ gives 0; one opponent pawn elsewhere costs 3.
  auto a = test::NewPosition(), b = test::NewPosition();
  SetupStandard(*a);
  SetupStandard(*b);
  EXPECT_EQ(OpeningBook::Similarity(*a, *b, 0), 100);
  a->hands[0][kPawn] = 1;
  EXPECT_EQ(OpeningBook::Similarity(*a, *b, 0), 0);
  a->hands[0][kPawn] = 0;
  MoveList list;
  MakeMove(*a, PassMove(0), 1);
  MoveGen::LegalMoves(list, *a);
  for (int i = 0; i < list.count; ++i)
    if (list[i].from == Sq(1, 3)) {
      MakeMove(*a, list[i], 1);
      break;
    }
  EXPECT_EQ(OpeningBook::Similarity(*a, *b, 0), 97);
}

}  // namespace
}  // namespace shogi
