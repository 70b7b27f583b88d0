#include <gtest/gtest.h>

#include <memory>

#include "table/shogi/engine/formation.h"
#include "table/shogi/engine/shogi_eval.h"
#include "table/shogi/engine/shogi_text.h"
#include "table/shogi/engine/tests/fixed_search.h"
#include "table/shogi/engine/tests/test_util.h"

namespace shogi {
namespace {

using test::HandPiece;
using test::Sq;

std::unique_ptr<ShogiPosition> Read(const std::vector<std::string>& rows, const std::string& goteHand,
                                    const std::string& senteHand, int side = 0) {
  auto p = test::NewPosition();
  EXPECT_EQ(ShogiText::ReadDiagram(*p, test::Diagram(rows, goteHand, senteHand, side)), 1);
  return p;
}

const std::vector<std::string> kKingsOnly = {
    "vk. . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
    ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . .  K"};

TEST(Eval, MajorFreedomCountsRooksInHand) {
  auto sente = Read(kKingsOnly, sjis::kNone, HandPiece(sjis::kNameRook));
  EXPECT_FLOAT_EQ(ShogiEval::MajorFreedom(*sente), 12.0f);
  auto gote = Read(kKingsOnly, HandPiece(sjis::kNameRook), sjis::kNone);
  EXPECT_FLOAT_EQ(ShogiEval::MajorFreedom(*gote), -12.0f);
}

TEST(Eval, StaticExchange) {
  // Side 0's rook takes the undefended gold on 5三 and promotes there: 28 + 32 + 20.
  std::vector<std::string> rows = kKingsOnly;
  rows[2] = ". . . . vG. . . . ";
  rows[4] = ". . . .  R. . . . ";
  auto free = Read(rows, sjis::kNone, sjis::kNone);
  EXPECT_EQ(ShogiEval::StaticExchange(*free, Sq(5, 3), 0), 80);
  int target = -1;
  EXPECT_EQ(ShogiEval::ExchangeValue(*free, target, 0), 80);
  EXPECT_EQ(free->pieces[target].kind, kGold);
  // A silver on 4二 defends it: the rook would be lost, so side 0 does not start.
  rows[1] = ". . . . . vS. . . ";
  auto defended = Read(rows, sjis::kNone, sjis::kNone);
  EXPECT_EQ(ShogiEval::StaticExchange(*defended, Sq(5, 3), 0), 0);
  // Seen from side 1 the silver has nothing to take.
  EXPECT_EQ(ShogiEval::ExchangeValue(*defended, target, 1), 0);
  EXPECT_EQ(target, -1);
}

TEST(Eval, KnightFork) {
  std::vector<std::string> rows = kKingsOnly;
  rows[0] = ". . . . . . . . . ";
  rows[2] = ". . . vG. vk. . . ";
  rows[4] = ". . . .  N. . . . ";
  auto fork = Read(rows, sjis::kNone, sjis::kNone);
  EXPECT_EQ(ShogiEval::KnightFork(*fork, fork->At(Sq(5, 5))), 1);
  rows[2] = ". . . vP. vk. . . ";
  auto pawn = Read(rows, sjis::kNone, sjis::kNone);
  EXPECT_EQ(ShogiEval::KnightFork(*pawn, pawn->At(Sq(5, 5))), 0);
}

TEST(Eval, Declaration) {
  // Side 0's king in the enemy camp with ten pieces there and both rooks and bishops in hand.
  std::vector<std::string> rows = {" G G G G. . . . . ", " S S S S K. . . . ", " N N. . . . . . . ",
                                   ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                                   ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . vk"};
  std::string hand = HandPiece(sjis::kNameRook) + HandPiece(sjis::kNameRook) + HandPiece(sjis::kNameBishop) +
                     HandPiece(sjis::kNameBishop);
  auto p = Read(rows, sjis::kNone, hand);
  EXPECT_EQ(ShogiEval::CanDeclare(*p), 1);
  rows[2] = " N. . . . . . . . ";
  auto nine = Read(rows, sjis::kNone, hand);
  EXPECT_EQ(ShogiEval::CanDeclare(*nine), 0);
}

TEST(Eval, CheckBonusAndMate) {
  // Side 1's king is attacked by the rook while side 0 is to move: +600 towards side 0.
  std::vector<std::string> rows = kKingsOnly;
  rows[5] = " R. . . . . . . . ";
  auto check = Read(rows, sjis::kNone, sjis::kNone, 0);
  std::vector<std::string> quiet = kKingsOnly;
  quiet[5] = ".  R. . . . . . . ";
  auto none = Read(quiet, sjis::kNone, sjis::kNone, 0);
  int diff = ShogiEval::Evaluate(*check, nullptr, nullptr, 0) - ShogiEval::Evaluate(*none, nullptr, nullptr, 0);
  EXPECT_GT(diff, 550);
  EXPECT_LT(diff, 650);
  // A mated side to move is worth the full mate score.
  std::vector<std::string> mated = {"vk. . . . . . . . ", " G. . . . . . . . ", " P. . . . . . . . ",
                                    ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . . . ",
                                    ". . . . . . . . . ", ". . . . . . . . . ", ". . . . . . . .  K"};
  auto m = Read(mated, sjis::kNone, sjis::kNone, 1);
  EXPECT_EQ(ShogiEval::Evaluate(*m, nullptr, nullptr, 0), 30000);
}

// A one-entry cache puts every position in the slot of the one before: a position that differs
// from the cached one in any field the evaluation reads is evaluated afresh, and the cached one
// is answered again once it is back.
TEST(Eval, CachedEvaluationsAnswerOnlyTheSamePosition) {
  auto base = test::MiddleGame(11, 40);
  ShogiEval::UpdateStage(*base);
  base->stage = 0;  // the formations count before the endgame, the more the less progress
  base->progress = 30;
  Formation formation;
  formation.total = 10;
  for (int sq = 0; sq < 221; ++sq) formation.grids[kGold][sq] = 5;
  auto fresh = [&](ShogiPosition p, const Formation* f0) { return ShogiEval::Evaluate(p, f0, nullptr, 0); };
  struct Variant {
    const char* name;
    void (*change)(ShogiPosition&);
    bool withFormation;
  };
  const Variant variants[] = {
      {"progress", [](ShogiPosition& p) { p.progress += 40; }, false},
      {"stage", [](ShogiPosition& p) { p.stage = p.stage == 1 ? 0 : 1; }, false},
      {"material", [](ShogiPosition& p) { p.material += 30; }, false},
      {"piece-square total", [](ShogiPosition& p) { p.psTotal += 900; }, false},
      {"side to move", [](ShogiPosition& p) { p.sideToMove ^= 1; }, false},
      {"formation", [](ShogiPosition&) {}, true},
  };
  ShogiEval::EvalCache cache(1);
  const int baseScore = fresh(*base, nullptr);
  for (const Variant& v : variants) {
    auto other = std::make_unique<ShogiPosition>(*base);
    v.change(*other);
    const Formation* f0 = v.withFormation ? &formation : nullptr;
    const int otherScore = fresh(*other, f0);
    ASSERT_NE(otherScore, baseScore) << v.name << " does not move the evaluation";
    EXPECT_EQ(cache.Evaluate(*base, nullptr, nullptr), baseScore) << v.name;
    EXPECT_EQ(cache.Evaluate(*other, f0, nullptr), otherScore) << v.name;
    EXPECT_EQ(cache.Evaluate(*other, f0, nullptr), otherScore) << v.name;
    EXPECT_EQ(cache.Evaluate(*base, nullptr, nullptr), baseScore) << v.name;
  }
}

}  // namespace
}  // namespace shogi
