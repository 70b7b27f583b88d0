#include <gtest/gtest.h>

#include <memory>

#include "table/shogi/engine/shogi_eval.h"
#include "table/shogi/engine/shogi_text.h"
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

}  // namespace
}  // namespace shogi
